// Why a DOS path could not be used, in words for the line on the standard
// error stream beside a program's own message: how far the path got on its
// way to a host file and why it stopped there (a drive that is not mapped,
// the host folder that lacks a name, the made-up name DOS shows for a long
// host name typed as it is, a host path typed for a DOS path with the DOS
// path that reaches its folder, a CD-ROM drive, a file marked read-only or
// open in another program), else the host's own words. Host paths and typed names in the words show
// their control characters escaped (shown_text.h). The programs' own messages stay as the DOS
// programs printed them; this is what the user needs to put it right.
#ifndef VANTREL_DOS_PATH_EXPLAINER_H_
#define VANTREL_DOS_PATH_EXPLAINER_H_

#include <string>
#include <string_view>

namespace dos {

// Why `dos_path` failed with `error`: the reason the layer recorded with
// that very failure (last_reason()), else where the path led, such as "the
// host folder H has no NAME" or "drive E: is not mapped to a host folder".
std::string why_path_failed(std::string_view dos_path, int error);

// The reason line for `dos_path` that failed with `error`: the path and
// why_path_failed(), or the layer's own reason as it stands; "" where the
// path's drive cannot be used, which the layer tells where it finds it.
std::string path_failure_reason(std::string_view dos_path, int error);

// The reason line for a write of the file `dos_path` names that failed with
// `error`: the path, the host file it led to and the host's words; or the
// layer's own reason as it stands (a copy in place that could not start).
std::string write_failure_reason(std::string_view dos_path, int error);

// The reason line for the file `dos_path` names, which refused an operation
// with `error` for a cause that the user puts right at the file itself: it
// is marked read-only (with the command of the host's shell that clears the
// mark), or open in another program that lets no other at it (to close it
// there and run again); "" for any other cause.
std::string file_refusal_reason(std::string_view dos_path, int error);

// `host_path` as the host reads it, shown: an absolute path as it is, a
// relative one behind the current folder.
std::string host_path_in_full(std::string_view host_path);

// `dos_path` with the host entry it leads to beside it, for the lines that
// tell a change: "c:\vtr (the host folder /home/ann/dos/VTR)", or "(the
// host file ...)" for anything but a folder (an entry not there yet, or no
// longer); `dos_path` alone where it leads to no host path.
std::string with_host_path(std::string_view dos_path);

// Whether `dos_path` is on a drive DOS programs may only read (a CD-ROM).
bool on_read_only_drive(std::string_view dos_path);

// Whether the folder `dos_path` names exists, to tell a missing folder from
// a missing file in it; false when it cannot be told.
bool folder_exists(std::string_view dos_path);

}  // namespace dos

#endif  // VANTREL_DOS_PATH_EXPLAINER_H_
