// The operations the installer's dialogue is built from: reading an answer,
// testing it for yes, probing for a file, copying a file from the install
// disk, removing a file, and writing the path pointer file that tells a host
// simulator where the locator was installed.
//
// Paths are DOS text, composed by plain concatenation and never longer than
// kMaxTextLength characters. An operation that cannot do its work prints one
// message on the standard output and stops the run, which then ends with
// status 1; work done before it stays in place.
#ifndef VANTREL_INSTALLER_INSTALL_OPS_H_
#define VANTREL_INSTALLER_INSTALL_OPS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_file.h"
#include "installer/run_state.h"

namespace installer {

// What stop_run() throws; run_install() catches it, and the run ends with
// `status`.
struct RunStopped {
  int status;
};

// Prints `message` and stops the run, which ends with status 1.
[[noreturn]] void stop_run(std::string_view message);

// Prints `message`, then `reason` (if any) on the standard error stream,
// and stops the run, which ends with status 1.
[[noreturn]] void stop_with_reason(std::string_view message, const std::string& reason);

// Ends the run with "Unable to open <path>", and the reason beside it on
// the standard error stream.
[[noreturn]] void stop_unable_to_open(const std::string& path);

// Ends the run with "Unable to write <path>", and the reason beside it.
[[noreturn]] void stop_unable_to_write(const std::string& path);

// Whether the current folder holds any of the install disk's files.
bool current_folder_holds_disk_files();

// Warns, on the standard error stream, when the install directory is not
// written from a drive's root (vtr, \vtr, c:vtr): the simulators read it
// from their own current folder. Once a run.
void warn_if_relative(RunState& state);

// Reads one line of the standard input into `buffer`, without its line end;
// empty at the end of the input. Ends the run on an answer that does not fit,
// and, with the reason on the standard error stream, on an input that cannot
// be read.
void read_answer(std::string* buffer);

// Prints the title, between blank lines, and `question` with the default
// line, and reads the install directory into state->install_dir (c:\vtr for
// an empty answer). A directory too long to hold the generator's name, the
// longest that goes into it, is refused before anything is done.
void ask_install_dir(RunState& state, std::string_view title, std::string_view question);

// Whether `answer` begins with Y or y.
bool answer_is_yes(const std::string& answer);

// `dir` followed directly by `name`; ends the run when the result does not fit.
std::string compose_path(std::string_view dir, std::string_view name);

// Whether the file `path` names is a plain file that can be opened for
// reading; false when there is no such file. One that is there but cannot
// be opened (a disk error, no permission) ends the run with "Unable to
// open": taking it for missing would hook up the wrong simulator version.
bool probe_file(const std::string& path);

// The largest simulator configuration file the installer edits: real ones
// are a few KiB, so a larger file is not one.
constexpr std::uint64_t kMaxConfigSize = std::uint64_t{1} << 20;

// Opens the configuration file `path` for update in `data` mode; false when
// it does not exist. Ends the run when it exists but cannot be opened, is not
// a plain file or is larger than kMaxConfigSize.
bool open_config(dos::DosFile* file, const std::string& path, dos::DataMode data);

// The rest of the open configuration file `config`, read whole; ends the
// run when it cannot be read or is larger than kMaxConfigSize.
std::string read_config(dos::DosFile& config, const std::string& path);

// Reads the whole of the configuration or path pointer file `path` into
// *bytes; false when it does not exist. Ends the run when it exists but
// cannot be opened or read, is not a plain file or is larger than
// kMaxConfigSize.
bool read_whole_file(const std::string& path, std::string* bytes);

// Puts `bytes` in place of the file `path` names; false when the
// replacement cannot even be started. A failed write ends the run.
bool replace_config(const std::string& path, const std::string& bytes);

// Opens the install disk's file `source` for reading; ends the run when it
// cannot be opened or is no plain file.
void open_disk_file(const std::string& source, dos::DosFile* in);

// Copies `name` (it begins with a backslash) from the current directory into
// `install_dir`, byte for byte, printing its "Installing: " line first.
void copy_file(const std::string& name, const std::string& install_dir);

// Deletes `dir`\`name`. A missing file is no failure; any other failure
// does not stop the run, but is told on the standard error stream.
void remove_from_dir(const std::string& name, const std::string& dir);

// Writes `host_dir`\vtr.pth holding the characters of `install_dir`.
void write_path_pointer(const std::string& host_dir, const std::string& install_dir);

}  // namespace installer

#endif  // VANTREL_INSTALLER_INSTALL_OPS_H_
