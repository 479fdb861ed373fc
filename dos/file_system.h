// Folders and files as whole things: making and removing a folder, listing
// it, removing a file, telling whether two DOS paths lead to the same
// folder, and telling a folder that is more than a folder of its own.
#ifndef VANTREL_DOS_FILE_SYSTEM_H_
#define VANTREL_DOS_FILE_SYSTEM_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Makes the one folder `dos_path` names; its parent must exist, and a run
// as root gives it the owner of its parent when that is another user's
// (new_entry_owner.h). On failure
// the last error is ENOENT when a folder above it does not exist and EEXIST
// when the name exists already (in any case), as DOS's mkdir reports them,
// and EPERM with a reason for another user's link met by a run as root
// (follows_no_others_link, write_target.h).
bool make_directory(std::string_view dos_path);

// Whether make_directory(dos_path) would make the folder, found out without
// making it: false with the last error it would leave.
bool can_make_directory(std::string_view dos_path);

// Removes the one empty folder `dos_path` names. A folder that holds
// anything stays, with the last error ENOTEMPTY; a removal is a write, and
// refuses another user's link as make_directory does.
bool remove_directory(std::string_view dos_path);

// Sets *names to the names DOS shows for the entries of the folder
// `dos_path` names (dos_view_of_folder), in the order the host lists them.
bool folder_names(std::string_view dos_path, std::vector<std::string>* names);

// Whether `dos_path` names an existing file that is no folder. False with
// the last error ENOENT when there is none, EISDIR for a folder, and the
// host's own code when it cannot tell.
bool file_exists(std::string_view dos_path);

// Deletes the file `dos_path` names, whatever the case of its existing name;
// refuses another user's link as make_directory does.
bool remove_file(std::string_view dos_path);

// Sets *size to the size in bytes of the file `dos_path` names.
bool file_size(std::string_view dos_path, std::uint64_t* size);

// Cuts the file `dos_path` names back to its first `size` bytes and puts
// `tail` behind them: an append that failed halfway (a full disk) is taken
// off again this way, and the bytes it wrote over (a final Ctrl-Z) are given
// back, so that the file holds exactly what it held.
bool restore_file_end(std::string_view dos_path, std::uint64_t size, std::string_view tail);

// Sets *path to the host path of the existing file or folder `dos_path`
// names, for a record or a message; false, with the last error set, when
// there is none.
bool host_path_of(std::string_view dos_path, std::string* path);

// Sets *name to the host's own name of the existing file `dos_path` names
// (a file DOS sees as LOCATOR.DRV may be locator.drv on the host).
bool host_name_of(std::string_view dos_path, std::string* name);

// Sets *same to whether both paths lead to the same folder: the same
// existing host folder however each was typed (either case, doubled
// backslashes, "." and "..", a made-up ~N name, a link); or, where neither
// folder exists, the same new name in the same existing folder. A path that
// leads nowhere (a missing folder above it, an unmapped drive, a name DOS
// refuses) leads to no folder another path can share. False, with the last
// error set, only when the host cannot tell (a disk error, a folder it may
// not look into).
bool same_folder(std::string_view dos_path_a, std::string_view dos_path_b, bool* same);

// What a folder is beside a folder of its own, for a removal that must take
// only what a run made.
enum class FolderKind {
  kOwn,         // a folder of its own
  kDriveRoot,   // the host folder of a drive
  kLink,        // a link to a folder elsewhere
  kMountPoint,  // where another file system is mounted
};

// Sets *kind for the existing folder `dos_path` names: kDriveRoot when it is
// the root of its drive or the host folder of any mapped drive, however it
// was reached; kLink when its entry is a symbolic link (on Windows any
// reparse point, a junction or a mounted volume); kMountPoint when it is on
// another device than the folder above it; kOwn otherwise.
bool folder_kind(std::string_view dos_path, FolderKind* kind);

}  // namespace dos

#endif  // VANTREL_DOS_FILE_SYSTEM_H_
