#include "dos/file_system.h"

#include <cerrno>
#include <cstdio>

#include "dos/dos_error.h"
#include "dos/dos_name.h"
#include "dos/dos_path.h"
#include "dos/machine.h"
#include "dos/new_entry_owner.h"
#include "dos/write_target.h"

namespace dos {
namespace {

Host& host() { return current_machine().host(); }

// Finds where make_directory() makes `dos_path`, refusing what it refuses.
bool new_folder_target(std::string_view dos_path, HostPath* target) {
  if (!resolve_path(dos_path, PathUse::kExistingOrNew, target)) return false;
  if (target->exists) {
    set_last_error(EEXIST);
    return false;
  }
  if (target->read_only) {
    set_last_error(EACCES);
    return false;
  }
  return follows_no_others_link(dos_path, *target);
}

// Finds the existing file or folder `dos_path` names for a removal or a
// change in place, refusing what every write refuses: a drive DOS programs
// may only read, and another user's link on the way of a run as root,
// whose removal would take whatever that user pointed it at.
bool existing_target_to_change(std::string_view dos_path, HostPath* target) {
  if (!resolve_path(dos_path, PathUse::kExisting, target)) return false;
  if (target->read_only) {
    set_last_error(EACCES);
    return false;
  }
  return follows_no_others_link(dos_path, *target);
}

// Whether a failed resolution's code says only that the path leads
// nowhere: missing, on an unmapped drive, refused by DOS, or a new name
// that an entry DOS sees otherwise has on the host.
bool leads_nowhere(int code) { return code == ENOENT || code == ENOTDIR || code == EEXIST; }

// Whether `info` is the host folder of a mapped drive. A drive whose folder
// cannot be looked at is no folder this one can be.
bool is_a_drive_folder(const FileInfo& info) {
  for (const std::string& folder : environment().drives.folders) {
    FileInfo drive;
    if (!folder.empty() && host().stat_path(folder, &drive) && drive.device == info.device &&
        drive.inode == info.inode) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool make_directory(std::string_view dos_path) {
  HostPath target;
  if (!new_folder_target(dos_path, &target)) return false;
  if (!host().make_dir(target.path)) {
    set_last_error(errno);
    return false;
  }
  // A host that refuses the owner (a share that maps root to another user)
  // leaves the folder as it made it: whole, and the run's to use.
  FileInfo owner;
  if (owner_for_new_entry(host(), target.path, &owner)) host().set_folder_owner(target.path, owner);
  return true;
}

bool can_make_directory(std::string_view dos_path) {
  HostPath target;
  return new_folder_target(dos_path, &target);
}

bool remove_directory(std::string_view dos_path) {
  HostPath target;
  if (!existing_target_to_change(dos_path, &target)) return false;
  if (!host().remove_dir(target.path)) {
    // Some hosts say EEXIST for a folder that holds something.
    set_last_error(errno == EEXIST ? ENOTEMPTY : errno);
    return false;
  }
  return true;
}

bool folder_names(std::string_view dos_path, std::vector<std::string>* names) {
  HostPath target;
  if (!resolve_path(dos_path, PathUse::kExisting, &target)) return false;
  NameList host_names;
  if (!host().list_dir(target.path, &host_names)) {
    set_last_error(errno);
    return false;
  }
  // The views depend on the whole listing, "." and ".." included; the
  // names are the folder's entries alone.
  std::vector<std::string> views = dos_view_of_folder(host_names);
  names->clear();
  for (std::size_t i = 0; i < host_names.size(); ++i) {
    if (host_names[i] != "." && host_names[i] != "..") names->push_back(views[i]);
  }
  return true;
}

bool file_exists(std::string_view dos_path) {
  HostPath target;
  if (!resolve_path(dos_path, PathUse::kExisting, &target)) return false;
  FileInfo info;
  if (!host().stat_path(target.path, &info)) {
    set_last_error(errno);
    return false;
  }
  if (info.is_dir) {
    set_last_error(EISDIR);
    return false;
  }
  return true;
}

bool remove_file(std::string_view dos_path) {
  HostPath target;
  if (!existing_target_to_change(dos_path, &target)) return false;
  if (!host().remove_file(target.path)) {
    set_last_error(errno);
    return false;
  }
  return true;
}

bool file_size(std::string_view dos_path, std::uint64_t* size) {
  HostPath target;
  if (!resolve_path(dos_path, PathUse::kExisting, &target)) return false;
  FileInfo info;
  if (!host().stat_path(target.path, &info)) {
    set_last_error(errno);
    return false;
  }
  *size = info.size;
  return true;
}

bool restore_file_end(std::string_view dos_path, std::uint64_t size, std::string_view tail) {
  HostPath target;
  if (!existing_target_to_change(dos_path, &target)) return false;
  int fd = host().open_file(target.path, OpenFlags::kReadWrite);
  if (fd == -1) {
    set_last_error(errno);
    return false;
  }
  // The tail goes back into room that the file had: cutting first would give
  // that room to anyone else on a full disk.
  bool ok = host().seek_file(fd, static_cast<std::int64_t>(size), SEEK_SET) >= 0 &&
            host().write_file(fd, tail.data(), tail.size()) &&
            host().truncate_file(fd, size + tail.size());
  if (!ok) set_last_error(errno);
  host().close_file(fd);
  return ok;
}

bool host_path_of(std::string_view dos_path, std::string* path) {
  HostPath target;
  if (!resolve_path(dos_path, PathUse::kExisting, &target)) return false;
  *path = std::move(target.path);
  return true;
}

bool host_name_of(std::string_view dos_path, std::string* name) {
  std::string path;
  if (!host_path_of(dos_path, &path)) return false;
  HostPaths paths = host().paths();
  std::string::size_type at = path.size();
  while (at > 0 && !paths.is_separator(path[at - 1])) --at;
  *name = path.substr(at);
  return true;
}

bool same_folder(std::string_view dos_path_a, std::string_view dos_path_b, bool* same) {
  *same = false;
  HostPath a;
  HostPath b;
  if (!resolve_path(dos_path_a, PathUse::kExistingOrNew, &a) ||
      !resolve_path(dos_path_b, PathUse::kExistingOrNew, &b)) {
    return leads_nowhere(last_error());
  }
  if (a.exists != b.exists) return true;
  // A new name is the DOS name, in capitals, joined to the host path of its
  // existing folder; the folder may have been reached by two routes.
  std::string folder_a = a.exists ? a.path : host().paths().parent_of(a.path);
  std::string folder_b = b.exists ? b.path : host().paths().parent_of(b.path);
  if (a.path.substr(folder_a.size()) != b.path.substr(folder_b.size())) return true;
  FileInfo info_a;
  FileInfo info_b;
  if (!host().stat_path(folder_a, &info_a) || !host().stat_path(folder_b, &info_b)) {
    set_last_error(errno);
    return leads_nowhere(errno);
  }
  *same = info_a.is_dir && info_a.device == info_b.device && info_a.inode == info_b.inode;
  return true;
}

bool folder_kind(std::string_view dos_path, FolderKind* kind) {
  HostPath target;
  if (!resolve_path(dos_path, PathUse::kExisting, &target)) return false;
  FileInfo entry;
  FileInfo folder;
  FileInfo parent;
  if (!host().link_info(target.path, &entry) || !host().stat_path(target.path, &folder)) {
    set_last_error(errno);
    return false;
  }
  if (!folder.is_dir) {
    set_last_error(ENOTDIR);
    return false;
  }
  if (target.path == target.root || is_a_drive_folder(folder)) {
    *kind = FolderKind::kDriveRoot;
  } else if (entry.is_link) {
    *kind = FolderKind::kLink;
  } else if (!host().stat_path(host().paths().parent_of(target.path), &parent)) {
    set_last_error(errno);
    return false;
  } else {
    *kind = parent.device == folder.device ? FolderKind::kOwn : FolderKind::kMountPoint;
  }
  return true;
}

}  // namespace dos
