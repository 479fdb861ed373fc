#include "dos/new_entry_owner.h"

// Implementation details: the entry is compared with its folder rather than
// with the process's user, which the host does not name: a folder that is
// root's own (a system-wide DOS folder) keeps its entries as the host makes
// them, group and all, and so does a file system that makes every entry its
// mount's user's.

namespace dos {

bool owner_for_new_entry(Host& host, const std::string& path, FileInfo* owner) {
  // Only root may give an entry away; anyone else's entries are their own.
  if (!host.is_superuser()) return false;
  FileInfo made;
  FileInfo folder;
  if (!host.link_info(path, &made) || !host.stat_path(host.paths().parent_of(path), &folder))
    return false;
  if (made.owner == folder.owner) return false;
  owner->owner = folder.owner;
  owner->group = folder.group;
  return true;
}

}  // namespace dos
