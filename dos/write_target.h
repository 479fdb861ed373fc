// The host file that a change of a DOS path's file lands in. Links are
// followed, as the user's own DOSBox follows them: a file reached through a
// link is changed where it really lives, and its lock is the real file's.
// A run as root, which every permission lets through, follows no link of
// another user's on the way: that user could point it at any file of the
// system.
#ifndef VANTREL_DOS_WRITE_TARGET_H_
#define VANTREL_DOS_WRITE_TARGET_H_

#include <string>
#include <string_view>

#include "dos/dos_path.h"
#include "dos/host/host.h"

namespace dos {

// Where a write goes.
struct WriteTarget {
  std::string path;  // the host path, its links resolved
  bool exists = false;
  FileInfo info;  // what the existing file is (its links followed)
};

// Finds the file `dos_path` names for writing. False, with the last error
// set, when it cannot be written there: EACCES on a drive DOS programs may
// only read, EISDIR for a folder, EPERM for another user's link met by a run
// as root (with a reason that names the link and its owner).
bool find_write_target(std::string_view dos_path, PathUse use, WriteTarget* out);

// As above, from `found`, the resolution of `dos_path` that the caller has
// made already.
bool find_write_target(std::string_view dos_path, const HostPath& found, WriteTarget* out);

// Whether the run may change what `target`, the host path `dos_path`
// resolved to, names, as far as links go: false, with the last error EPERM
// and a reason that names the link and its owner, when the run is root's and
// the way below the drive's folder passes another user's link. Every write,
// a removal included, asks this before it touches the host.
bool follows_no_others_link(std::string_view dos_path, const HostPath& target);

}  // namespace dos

#endif  // VANTREL_DOS_WRITE_TARGET_H_
