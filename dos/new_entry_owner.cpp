#include "dos/new_entry_owner.h"

// Implementation details: the entry is compared with its folder rather than
// with the process's user, which the host does not name: a folder that is
// root's own (a system-wide DOS folder) keeps its entries as the host makes
// them, group and all, and so does a file system that makes every entry its
// mount's user's.

namespace dos {
namespace {

// Whether `made`, an entry just made in host folder `dir`, is to be given
// the folder's owner and group, which *owner then holds.
bool owner_from_folder(Host& host, const FileInfo& made, const std::string& dir, FileInfo* owner) {
  FileInfo folder;
  if (!host.stat_path(dir, &folder) || made.owner == folder.owner) return false;
  owner->owner = folder.owner;
  owner->group = folder.group;
  return true;
}

}  // namespace

bool owner_for_new_entry(Host& host, const std::string& path, FileInfo* owner) {
  // Only root may give an entry away; anyone else's entries are their own.
  if (!host.is_superuser()) return false;
  FileInfo made;
  return host.link_info(path, &made) &&
         owner_from_folder(host, made, host.paths().parent_of(path), owner);
}

bool owner_for_new_file(Host& host, int fd, const std::string& dir, FileInfo* owner) {
  if (!host.is_superuser()) return false;
  FileInfo made;
  return host.file_info(fd, &made) && owner_from_folder(host, made, dir, owner);
}

}  // namespace dos
