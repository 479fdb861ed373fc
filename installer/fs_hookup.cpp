#include "installer/fs_hookup.h"

#include <cerrno>
#include <string>
#include <vector>

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/file_lock.h"
#include "dos/file_system.h"
#include "dos/path_explainer.h"
#include "installer/fs_config.h"
#include "installer/install_ops.h"
#include "installer/installed_files.h"
#include "installer/plan.h"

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
// is reported, never replaced. A dry run reads the file whole, works out
// the same edit and shows it, with the legacy files that are there.

namespace installer {
namespace {

// The older locator's files, removed when its line is found. area10.fld is
// not among them.
const char* const kLegacyFiles[] = {
    "locator.drv", "default.fld", "area01.fld", "area02.fld", "area03.fld",
    "area04.fld",  "area05.fld",  "area06.fld", "area07.fld", "area08.fld",
    "area09.fld",  "area11.fld",  "area12.fld", "area13.fld", "area14.fld",
};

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

  std::string file = read_config(config, path);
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

bool ask_about_fs(RunState& state) {
  dos::console_write("\nDo you have Microsoft Flight Simulator? ");
  read_answer(&state.work);
  if (!answer_is_yes(state.work)) return false;

  dos::console_write("\nEnter the drive\\path where FS is installed\n");
  read_answer(&state.host_dir);
  return true;
}

std::string fs_config_name(const std::string& host_dir) {
  // Version 3 has fs3.exe; any other is taken for version 4.
  return probe_file(compose_path(host_dir, "\\fs3.exe")) ? "\\config.fs3" : "\\config.fs4";
}

void hook_up_fs(RunState& state) {
  if (!ask_about_fs(state)) return;
  // The legacy files have the longest names that go into the simulator's
  // folder: a folder too long to hold them is refused before anything is
  // copied or changed, not halfway through the removals.
  compose_path(state.host_dir, "\\default.fld");

  std::string config_name = fs_config_name(state.host_dir);
  warn_if_relative(state);
  Plan plan;
  for (const char* name : kFsFiles) plan.push_back(CopyFromDisk{name, state.install_dir});
  plan.push_back(AddFsDriver{state.host_dir, config_name, state.install_dir});
  plan.push_back(WritePathPointer{state.host_dir, state.install_dir});
  carry_out(plan, state.dry_run);
}

// What the run says of a Flight Simulator folder without fs3.exe: when the
// folder is not there, the stop at a configuration the user never had;
// otherwise nothing yet.
void stop_if_no_folder(const AddFsDriver& change, const std::string& path) {
  bool version_3 = change.config_name == "\\config.fs3";
  // A folder that is not there has no fs3.exe either, so the reason says
  // why that file was asked for.
  if (!version_3 && !dos::folder_exists(change.host_dir) && dos::last_error() == ENOENT) {
    stop_with_reason("Unable to open " + path + "\n", dos::path_failure_reason(path, ENOENT) +
                                                          "; with no fs3.exe there, version 4 "
                                                          "was assumed");
  }
}

// The warning for a config.fs4 made where version 3 may have been meant.
void warn_version_assumed(const AddFsDriver& change, const std::string& path) {
  if (change.config_name == "\\config.fs3") return;
  dos::report_reason("no fs3.exe was found in " + change.host_dir +
                     ", so version 4 was assumed and " + path +
                     " was made; if this is version 3, give the folder that holds fs3.exe");
}

void carry_out(const AddFsDriver& change) {
  std::string path = compose_path(change.host_dir, change.config_name);
  stop_if_no_folder(change, path);
  bool created = false;
  if (register_driver(path, change.install_dir, &created)) {
    for (const char* name : kLegacyFiles) remove_from_dir(name, change.host_dir);
  }
  if (created) warn_version_assumed(change, path);
}

void show(const AddFsDriver& change) {
  std::string path = compose_path(change.host_dir, change.config_name);
  stop_if_no_folder(change, path);
  std::string file;
  if (!read_whole_file(path, &file)) {
    dos::console_write("Would create " + path + "\n");
    show_config_change(path, "", edit_fs_config("", change.install_dir).bytes, false);
    warn_version_assumed(change, path);
    return;
  }
  FsConfigEdit edit = edit_fs_config(file, change.install_dir);
  std::string after =
      edit.locator_removed ? edit.bytes : file.substr(0, edit.append_at) + edit.bytes;
  show_config_change(path, file, after, !file.empty() && file.back() == '\x1a');
  if (!edit.locator_removed) return;
  for (const char* name : kLegacyFiles) {
    std::string legacy = compose_path(change.host_dir, std::string("\\") + name);
    if (dos::file_exists(legacy)) dos::console_write("Would remove " + legacy + "\n");
  }
}

}  // namespace installer
