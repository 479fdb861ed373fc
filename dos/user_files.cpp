#include "dos/user_files.h"

#include <cerrno>
#include <vector>

#include "dos/dos_error.h"
#include "dos/host/host_conventions.h"
#include "dos/machine.h"
#include "dos/new_entry_owner.h"
#include "dos/shown_text.h"

namespace dos {
namespace {

// The host folders from the data folder down to the one that holds `name`,
// and the file's own host path; false when the host has no data folder.
bool host_path_of(Host& host, std::string_view name, std::vector<std::string>* folders,
                  std::string* path) {
  std::string at = user_data_folder(host);
  if (at.empty()) return false;
  folders->push_back(at);
  std::string::size_type start = 0;
  for (;;) {
    std::string::size_type slash = name.find('/', start);
    std::string part(name.substr(start, slash - start));
    at = host.paths().join(at, part);
    if (slash == std::string_view::npos) break;
    folders->push_back(at);
    start = slash + 1;
  }
  *path = at;
  return true;
}

bool fail(int error) {
  set_last_error(error);
  return false;
}

}  // namespace

bool read_user_file(std::string_view name, std::string* bytes) {
  Host& host = current_machine().host();
  std::vector<std::string> folders;
  std::string path;
  if (!host_path_of(host, name, &folders, &path)) return fail(ENOENT);
  int fd = host.open_file(path, OpenFlags::kRead);
  if (fd == -1) return fail(errno);
  bytes->clear();
  char block[65536];
  long got;
  while ((got = host.read_file(fd, block, sizeof block)) > 0)
    bytes->append(block, static_cast<std::size_t>(got));
  int error = errno;
  host.close_file(fd);
  return got == 0 || fail(error);
}

bool write_user_file(std::string_view name, std::string_view bytes) {
  Host& host = current_machine().host();
  std::vector<std::string> folders;
  std::string path;
  if (!host_path_of(host, name, &folders, &path)) return fail(ENOENT);
  // A run writes its record again after each of its changes, mostly with
  // what it holds already; a file renamed over another is flushed to the
  // disk first by some file systems (ext4), which costs more than the run.
  std::string held;
  if (read_user_file(name, &held) && held == bytes) return true;
  // The data folder's own parents too, as the first run of a new user
  // finds none of them.
  HostPaths paths = host.paths();
  for (std::string above = paths.parent_of(folders.front());
       above != folders.front() && above != paths.parent_of(above);
       above = paths.parent_of(above)) {
    FileInfo info;
    if (host.stat_path(above, &info)) break;
    folders.insert(folders.begin(), above);
  }
  for (const std::string& folder : folders) {
    FileInfo info;
    if (host.stat_path(folder, &info)) continue;
    if (errno != ENOENT || !host.make_dir(folder)) return fail(errno);
    // Made by a run as root in a player's home (sudo keeps HOME): the
    // player's, as everything else such a run makes there.
    FileInfo owner;
    if (owner_for_new_entry(host, folder, &owner)) host.set_folder_owner(folder, owner);
  }
  std::string stem(name.substr(name.rfind('/') + 1));
  std::string temp;
  int ticket = -1;
  int fd = host.create_temp_file(folders.back(), stem + ".new-", &temp, &ticket);
  if (fd == -1) return fail(errno);
  FileInfo owner;
  if (owner_for_new_entry(host, temp, &owner)) host.set_owner(fd, owner);
  // Not synced: a record lost in a crash costs only what it would give back
  // (its run goes on without one), never a file of the user's.
  bool ok = host.write_file(fd, bytes.data(), bytes.size());
  int error = errno;
  if (!host.close_file(fd) && ok) {
    ok = false;
    error = errno;
  }
  if (ok && !host.rename_replace(temp, path)) {
    ok = false;
    error = errno;
  }
  if (!ok) host.remove_file(temp);
  host.forget_at_exit(ticket);
  return ok || fail(error);
}

bool remove_user_file(std::string_view name) {
  Host& host = current_machine().host();
  std::vector<std::string> folders;
  std::string path;
  if (!host_path_of(host, name, &folders, &path)) return true;
  if (!host.remove_file(path) && errno != ENOENT) return fail(errno);
  // The folders it leaves empty go, the data folder itself among them.
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    if (!host.remove_dir(*folder)) break;
  }
  return true;
}

std::string user_file_path(std::string_view name) {
  Host& host = current_machine().host();
  std::vector<std::string> folders;
  std::string path;
  if (!host_path_of(host, name, &folders, &path)) return "";
  return shown_text(path);
}

}  // namespace dos
