#include "dos/testing/host_tree.h"

#include <string>
#include <vector>

// Implementation details: a link is followed (the tree shows what a reader
// of the path gets), and the map sorts each folder's entries, so that two
// hosts that list a folder in different orders give the same tree.

namespace dos {
namespace {

bool read_file_bytes(Host& host, const std::string& path, std::string* bytes) {
  int fd = host.open_file(path, OpenFlags::kRead);
  if (fd == -1) return false;
  bytes->clear();
  char block[4096];
  long got;
  while ((got = host.read_file(fd, block, sizeof block)) > 0)
    bytes->append(block, static_cast<std::size_t>(got));
  bool closed = host.close_file(fd);
  return got == 0 && closed;
}

bool read_below(Host& host, const std::string& dir, const std::string& relative,
                std::map<std::string, std::string>* tree) {
  NameList listed;
  if (!host.list_dir(dir, &listed)) return false;
  for (const std::string& name : listed.to_strings()) {
    if (name == "." || name == "..") continue;
    std::string path = host.paths().join(dir, name);
    FileInfo info;
    if (!host.stat_path(path, &info)) return false;
    if (info.is_dir) {
      (*tree)[relative + name + "/"] = "";
      if (!read_below(host, path, relative + name + "/", tree)) return false;
    } else if (!read_file_bytes(host, path, &(*tree)[relative + name])) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool read_host_tree(Host& host, const std::string& dir, std::map<std::string, std::string>* tree) {
  tree->clear();
  return read_below(host, dir, "", tree);
}

}  // namespace dos
