#include "dos/write_target.h"

#include <cerrno>
#include <vector>

#include "dos/dos_error.h"
#include "dos/machine.h"

namespace dos {
namespace {

// The first entry below the drive's folder on the way to `path` that is a
// link of a user other than root, or "" when there is none. The drive's
// folder itself is the user's own choice and is not looked at.
std::string others_link_on_the_way(Host& host, const HostPath& target, unsigned* owner) {
  std::string rest = target.path.substr(target.root.size());
  std::string on_the_way = target.root;
  std::string name;
  auto look = [&]() -> bool {
    if (name.empty()) return false;
    on_the_way = host.paths().join(on_the_way, name);
    name.clear();
    FileInfo info;
    if (!host.link_info(on_the_way, &info) || !info.is_link || info.owner == 0) return false;
    *owner = info.owner;
    return true;
  };
  for (char c : rest) {
    if (!host.paths().is_separator(c)) {
      name += c;
    } else if (look()) {
      return on_the_way;
    }
  }
  return look() ? on_the_way : "";
}

}  // namespace

bool follows_no_others_link(std::string_view dos_path, const HostPath& target) {
  Host& host = current_machine().host();
  if (!host.is_superuser()) return true;
  unsigned owner = 0;
  std::string link = others_link_on_the_way(host, target, &owner);
  if (link.empty()) return true;
  set_last_error(EPERM, std::string(dos_path) + " leads through " + link + ", a link that user " +
                            std::to_string(owner) +
                            " owns, which a run as root does not follow to write: run the "
                            "program as that user");
  return false;
}

bool find_write_target(std::string_view dos_path, PathUse use, WriteTarget* out) {
  HostPath found;
  return resolve_path(dos_path, use, &found) && find_write_target(dos_path, found, out);
}

bool find_write_target(std::string_view dos_path, const HostPath& target, WriteTarget* out) {
  Host& host = current_machine().host();
  if (target.read_only) {
    set_last_error(EACCES);
    return false;
  }
  if (!follows_no_others_link(dos_path, target)) return false;
  out->path = target.path;
  out->exists = target.exists;
  out->info = FileInfo{};
  if (!target.exists) return true;
  std::string real = host.real_path(target.path);
  if (!real.empty()) out->path = real;
  if (!host.stat_path(out->path, &out->info)) {
    // A link that leads nowhere: the new file takes the link's place.
    if (errno != ENOENT) {
      set_last_error(errno);
      return false;
    }
    out->exists = false;
    return true;
  }
  if (out->info.is_dir) {
    set_last_error(EISDIR);
    return false;
  }
  return true;
}

}  // namespace dos
