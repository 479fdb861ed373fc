#include "installer/install_ops.h"

#include <cerrno>

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/dos_path.h"
#include "dos/file_system.h"
#include "dos/path_explainer.h"
#include "installer/installed_files.h"
#include "installer/plan.h"
#include "installer/run_state.h"

// Implementation details: the DOS program kept every answer and path in an
// 80-character buffer and let longer text run over the next one. Here a text
// that would not fit is refused before anything is done with it, so a long
// answer is never cut into a different path.
//
// The copy is the host's own where it has one (a clone of the blocks, or the
// kernel's copy), else a loop of large blocks. It goes to a new file beside
// the destination that takes the destination's place when it is complete.
// Unlike the DOS program, a copy that fails while reading, writing or
// closing (a full disk) stops the run, and an earlier copy stays as it was.

namespace installer {
namespace {}  // namespace

void stop_run(std::string_view message) {
  dos::console_write(message);
  throw RunStopped{1};
}

void stop_with_reason(std::string_view message, const std::string& reason) {
  dos::console_write(message);
  // After the message, which the reason's line flushes out first.
  if (!reason.empty()) dos::report_reason(reason);
  throw RunStopped{1};
}

void stop_unable_to_open(const std::string& path) {
  int error = dos::last_error();
  stop_with_reason("Unable to open " + path + "\n", dos::path_failure_reason(path, error));
}

void stop_unable_to_write(const std::string& path) {
  int error = dos::last_error();
  stop_with_reason("Unable to write " + path + "\n", dos::write_failure_reason(path, error));
}

void read_answer(std::string* buffer) {
  // One character more than fits is enough to refuse the answer; the rest
  // of it is never read, however long it is.
  std::string line;
  if (dos::console_read_line(&line, kMaxTextLength + 1) == dos::LineRead::kFailed) {
    // Taken for the end of the input, a broken one would answer every
    // question no and end as if all were installed. The DOS dialogue has no
    // message for it, so the reason goes on the standard error stream.
    dos::report_reason(std::string("cannot read the answer from the standard input: ") +
                       dos::error_text(dos::last_error()));
    throw RunStopped{1};
  }
  if (line.size() > kMaxTextLength) {
    stop_run("That answer is longer than " + std::to_string(kMaxTextLength) + " characters\n");
  }
  *buffer = line;
}

void ask_install_dir(RunState& state, std::string_view title, std::string_view question) {
  dos::console_write("\n\n" + std::string(title) + "\n\n");
  dos::console_write(std::string(question) + "\n");
  dos::console_write("(The default is c:\\vtr)? ");
  read_answer(&state.install_dir);
  if (state.install_dir.empty()) state.install_dir = "c:\\vtr";
  compose_path(state.install_dir, kGeneratorFile);
}

bool answer_is_yes(const std::string& answer) {
  return !answer.empty() && (answer[0] == 'Y' || answer[0] == 'y');
}

std::string compose_path(std::string_view dir, std::string_view name) {
  std::string path;
  path.reserve(dir.size() + name.size());
  path.append(dir).append(name);
  if (path.size() > kMaxTextLength) {
    stop_run("The path " + path + " is longer than " + std::to_string(kMaxTextLength) +
             " characters\n");
  }
  return path;
}

bool probe_file(const std::string& path) {
  // Only a plain file counts: a FIFO or a device of that name is no program
  // of the simulator, and opening one never waits.
  dos::DosFile file;
  if (!file.open(path, dos::OpenMode::kRead, dos::DataMode::kBinary)) {
    if (dos::last_error() == ENOENT || dos::last_error() == EISDIR) return false;
    stop_unable_to_open(path);
  }
  dos::set_last_error(0);
  bool found = file.is_regular_file();
  if (!found && dos::last_error() != 0) stop_unable_to_open(path);
  file.close();
  return found;
}

bool open_config(dos::DosFile* file, const std::string& path, dos::DataMode data) {
  // Measured before the open, which may already drop a final Ctrl-Z: a file
  // that is refused keeps every byte.
  std::uint64_t size = 0;
  if (dos::file_size(path, &size) && size > kMaxConfigSize) stop_unable_to_open(path);
  if (!file->open(path, dos::OpenMode::kUpdate, data)) {
    if (dos::last_error() == ENOENT) return false;
    stop_unable_to_open(path);
  }
  return true;
}

// Opens the install disk's file `source` for a copy; ends the run when it is
// not there or is no plain file: a FIFO or a device (/dev/zero behind a
// link) has no end, or no content that belongs on the disk.
void open_disk_file(const std::string& source, dos::DosFile* in) {
  if (!in->open(source, dos::OpenMode::kRead, dos::DataMode::kBinary)) {
    if (dos::last_error() == ENOENT && !current_folder_holds_disk_files()) {
      stop_with_reason("Unable to open " + source + "\n",
                       "the current folder holds none of the install disk's files: start the "
                       "installer in the folder of the add-on's disk");
    }
    stop_unable_to_open(source);
  }
  // Only a plain file is copied: a FIFO or a device (/dev/zero behind a
  // link) has no end, or no content that belongs on the disk.
  if (!in->is_regular_file()) {
    stop_with_reason("Unable to open " + source + "\n",
                     source + " on the install disk is not a plain file");
  }
}

void copy_file(const std::string& name, const std::string& install_dir) {
  std::string destination = compose_path(install_dir, name);
  std::string source = name.substr(1);
  dos::console_write("Installing: " + source + "\n");

  dos::DosFile in;
  open_disk_file(source, &in);
  // Installing into the disk's own folder would truncate the source before
  // it is read; the file is already where it belongs.
  if (in.is_same_file_as(destination)) return;

  dos::DosFile out;
  if (!out.open(destination, dos::OpenMode::kWrite, dos::DataMode::kBinary)) {
    if (dos::last_error() == ENOMEM) stop_unable_to_write(destination);
    stop_unable_to_open(destination);
  }
  bool ok = out.copy_from(in);
  if (in.error() == dos::kChangedWhileCopied) {
    // A torn copy: the earlier copy stays.
    out.discard();
    stop_with_reason("Unable to write " + destination + "\n",
                     source + " on the install disk changed while it was copied");
  }
  if (in.error() != 0) {
    // The disk's file failed, not the copy: the earlier copy stays.
    out.discard();
    stop_with_reason(
        "Unable to read " + source + "\n",
        "cannot read " + source + " on the install disk: " + dos::error_text(in.error()));
  }
  in.close();
  if (!out.close()) ok = false;
  if (!ok) stop_unable_to_write(destination);
}

void remove_from_dir(const std::string& name, const std::string& dir) {
  std::string path = compose_path(dir, "\\" + name);
  // A file that is not there is what most simulators have; one that is
  // there and stays is worth a word, though the run goes on as it did.
  if (!dos::remove_file(path) && dos::last_error() != ENOENT) {
    dos::report_reason("could not remove " + path + ": " + dos::error_text(dos::last_error()));
  }
}

bool current_folder_holds_disk_files() {
  for (const char* name : {"area01.vtr", "area02.vtr", "fixbuild.exe", "vtr.drv", "fsvtr.drv"}) {
    std::uint64_t size = 0;
    if (dos::file_size(name, &size) || dos::last_error() != ENOENT) return true;
  }
  return false;
}

void warn_if_relative(RunState& state) {
  const std::string& install_dir = state.install_dir;
  if (state.relative_dir_told) return;
  if (dos::is_from_drive_root(install_dir)) return;
  state.relative_dir_told = true;
  dos::report_reason("the install directory " + install_dir +
                     " has no drive letter and backslash in front: it goes into the simulators' "
                     "files as typed, and a simulator finds it from its own current folder, not "
                     "from where the installer ran");
}

void write_path_pointer(const std::string& host_dir, const std::string& install_dir) {
  std::string path = compose_path(host_dir, "\\vtr.pth");
  dos::DosFile file;
  if (!file.open(path, dos::OpenMode::kWrite, dos::DataMode::kBinary)) stop_unable_to_open(path);
  file.write_text(install_dir);
  if (!file.close()) stop_unable_to_write(path);
}

std::string read_config(dos::DosFile& config, const std::string& path) {
  std::string bytes;
  // A file that cannot be read whole must not be written back in part.
  if (!config.read_all(&bytes, kMaxConfigSize) || bytes.size() > kMaxConfigSize)
    stop_unable_to_open(path);
  return bytes;
}

bool read_whole_file(const std::string& path, std::string* bytes) {
  dos::DosFile file;
  if (!file.open(path, dos::OpenMode::kRead, dos::DataMode::kBinary)) {
    if (dos::last_error() == ENOENT) return false;
    stop_unable_to_open(path);
  }
  // Only a plain file is read: a FIFO or a device is no configuration and
  // may never end.
  if (!file.is_regular_file()) stop_unable_to_open(path);
  *bytes = read_config(file, path);
  file.close();
  return true;
}

bool replace_config(const std::string& path, const std::string& bytes) {
  dos::DosFile file;
  if (!file.open(path, dos::OpenMode::kReplace, dos::DataMode::kBinary)) return false;
  if (!file.write_text(bytes) || !file.close()) {
    file.discard();
    stop_unable_to_write(path);
  }
  return true;
}

// The base installation's changes.

void carry_out(const MakeInstallDir& change) {
  // Only a missing parent stops the run, and an existing directory is what
  // a second run finds.
  if (dos::make_directory(change.dir)) return;
  int error = dos::last_error();
  if (error == ENOENT) {
    stop_with_reason("Unable to make the directory " + change.dir + "\n",
                     dos::path_failure_reason(change.dir, error));
  }
  // The DOS program went on, and stops later at the first copy; the reason
  // is told now, unless that stop tells it (a CD-ROM drive).
  if (error != EEXIST && !dos::on_read_only_drive(change.dir)) {
    dos::report_reason("the directory " + change.dir +
                       " could not be made: " + dos::path_failure_reason(change.dir, error));
  }
}

void show(const MakeInstallDir& change) {
  if (dos::can_make_directory(change.dir)) {
    dos::console_write("Would make the directory " + change.dir + "\n");
  } else if (dos::last_error() == ENOENT) {
    stop_with_reason("Unable to make the directory " + change.dir + "\n",
                     dos::path_failure_reason(change.dir, ENOENT));
  }
}

void carry_out(const CopyFromDisk& change) { copy_file(change.name, change.install_dir); }

void show(const CopyFromDisk& change) {
  std::string destination = compose_path(change.install_dir, change.name);
  std::string source = change.name.substr(1);
  dos::DosFile in;
  open_disk_file(source, &in);
  if (in.is_same_file_as(destination)) return;
  dos::console_write("Would copy " + source + " to " + destination + "\n");
}

void carry_out(const WritePathPointer& change) {
  write_path_pointer(change.host_dir, change.install_dir);
}

void show(const WritePathPointer& change) {
  std::string path = compose_path(change.host_dir, "\\vtr.pth");
  dos::console_write("Would write " + path + " holding " + change.install_dir + "\n");
}

}  // namespace installer
