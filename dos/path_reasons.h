// Why a DOS path could not be used, for the line on the standard error
// stream beside a program's own message: the reason in the host's words and
// what the path led to (the drive's host folder, the name that is missing,
// the made-up name DOS shows for a long host name the user typed). The
// programs' own messages stay as the DOS programs printed them; this is
// what the user needs to put it right.
#ifndef VANTREL_DOS_PATH_REASONS_H_
#define VANTREL_DOS_PATH_REASONS_H_

#include <string>
#include <string_view>

namespace dos {

// The reason `dos_path` failed with `error`, or "" when the layer has told
// it already on the standard error stream (an unmapped drive, another run's
// lock, another user's link) and there is nothing to add.
std::string path_failure_reason(std::string_view dos_path, int error);

// The reason a write of the file `dos_path` names failed with `error`: the
// host's words, and the host file the path led to.
std::string write_failure_reason(std::string_view dos_path, int error);

// Whether `dos_path` is on a drive DOS programs may only read (a CD-ROM).
bool on_read_only_drive(std::string_view dos_path);

// Whether the folder `dos_path` names exists, to tell a missing folder from
// a missing file in it; false when it cannot be told.
bool folder_exists(std::string_view dos_path);

}  // namespace dos

#endif  // VANTREL_DOS_PATH_REASONS_H_
