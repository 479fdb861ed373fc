#include "installer/fs_hookup.h"

#include <cerrno>
#include <string>
#include <vector>

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/file_lock.h"
#include "dos/file_system.h"
#include "dos/path_reasons.h"
#include "installer/fs_config.h"
#include "installer/install_ops.h"

// Implementation details: the configuration file is read whole, in binary,
// and the edit is worked out on its bytes (fs_config.h), so that the file is
// not touched before the installer knows what it will hold.
//
// Without a locator line the driver line is appended in place, as the DOS
// program did, starting on the trailing Ctrl-Z when there is one: that is
// the Ctrl-Z the DOS runtime dropped when it opened the file for update.
// With a locator line the whole new content goes through a replacement:
// written beside the old file and renamed into its place, so that a full
// disk or a folder the user may not write to leaves the old file as it was.
// The DOS program emptied the file first and wrote it back, and a failure
// there lost the user's configuration. The legacy files go only once the new
// configuration is in place. A missing file is created the same way, but
// only when it really does not exist: an existing file that cannot be opened
// is reported, never replaced.

namespace installer {
namespace {

// The older locator's files, removed when its line is found. area10.fld is
// not among them.
const char* const kLegacyFiles[] = {
    "locator.drv", "default.fld", "area01.fld", "area02.fld", "area03.fld",
    "area04.fld",  "area05.fld",  "area06.fld", "area07.fld", "area08.fld",
    "area09.fld",  "area11.fld",  "area12.fld", "area13.fld", "area14.fld",
};

constexpr std::size_t kReadBlockSize = std::size_t{64} * 1024;

// Puts `bytes` in place of the file `path` names; false when the
// replacement cannot even be started. A failed write ends the run.
bool replace_config(const std::string& path, const std::string& bytes) {
  dos::DosFile file;
  if (!file.open(path, dos::OpenMode::kReplace, dos::DataMode::kBinary)) return false;
  if (!file.write_text(bytes) || !file.close()) {
    file.discard();
    stop_unable_to_write(path);
  }
  return true;
}

// Registers the driver in the configuration file `path`; true when the
// locator's line was found and removed. *created tells whether the file
// was made.
bool register_driver(const std::string& path, const std::string& install_dir, bool* created) {
  *created = false;
  // One lock from the read to the last write: another run's line must not
  // be lost between them.
  dos::FileLock lock;
  if (!lock.take(path)) stop_unable_to_open(path);
  dos::DosFile config;
  if (!open_config(&config, path, dos::DataMode::kBinary)) {
    if (!replace_config(path, edit_fs_config("", install_dir).bytes)) stop_unable_to_open(path);
    *created = true;
    return false;
  }

  std::string file;
  std::vector<char> block(kReadBlockSize);
  for (std::size_t got;
       file.size() <= kMaxConfigSize && (got = config.read(block.data(), block.size())) > 0;)
    file.append(block.data(), got);
  // A file that cannot be read whole must not be written back in part.
  if (config.error() != 0 || file.size() > kMaxConfigSize) stop_unable_to_open(path);

  FsConfigEdit edit = edit_fs_config(file, install_dir);
  if (!edit.locator_removed) {
    config.seek(edit.append_at);
    config.write_text(edit.bytes);
    if (!config.close()) {
      // A full disk can take the first part of the line: cut it off again,
      // and give back the trailing Ctrl-Z it was written over, so that the
      // file holds exactly what it held.
      dos::restore_file_end(path, edit.append_at, std::string_view(file).substr(edit.append_at));
      stop_unable_to_write(path);
    }
    return false;
  }
  config.close();
  if (!replace_config(path, edit.bytes)) stop_unable_to_write(path);
  return true;
}

}  // namespace

void hook_up_fs(RunState& state) {
  dos::console_write("\nDo you have Microsoft Flight Simulator? ");
  read_answer(&state.work);
  if (!answer_is_yes(state.work)) return;

  dos::console_write("\nEnter the drive\\path where FS is installed\n");
  read_answer(&state.host_dir);
  // The legacy files have the longest names that go into the simulator's
  // folder: a folder too long to hold them is refused before anything is
  // copied or changed, not halfway through the removals.
  compose_path(state.host_dir, "\\default.fld");

  // Version 3 has fs3.exe; any other is taken for version 4.
  bool version_3 = probe_file(compose_path(state.host_dir, "\\fs3.exe"));
  const char* config_name = version_3 ? "\\config.fs3" : "\\config.fs4";

  copy_file("\\fsvtr.drv", state.install_dir);
  copy_file("\\fs.vtr", state.install_dir);

  state.work = compose_path(state.host_dir, config_name);
  // A folder that is not there has no fs3.exe either: the file the run
  // stops at is one the user never had, so the reason says why it was asked
  // for.
  if (!version_3 && !dos::folder_exists(state.host_dir) && dos::last_error() == ENOENT) {
    stop_with_reason("Unable to open " + state.work + "\n",
                     dos::path_failure_reason(state.work, ENOENT) +
                         "; with no fs3.exe there, version 4 was assumed");
  }
  warn_if_relative(state);
  bool created = false;
  if (register_driver(state.work, state.install_dir, &created)) {
    for (const char* name : kLegacyFiles) remove_from_dir(name, state.host_dir);
  }
  if (created && !version_3) {
    dos::report_reason("no fs3.exe was found in " + state.host_dir +
                       ", so version 4 was assumed and " + state.work +
                       " was made; if this is version 3, give the folder that holds fs3.exe");
  }

  write_path_pointer(state.host_dir, state.install_dir);
}

}  // namespace installer
