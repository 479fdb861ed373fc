#include "installer/fs_hookup.h"

#include <cerrno>
#include <string>
#include <vector>

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/file_change.h"
#include "dos/file_system.h"
#include "dos/machine.h"
#include "dos/path_explainer.h"
#include "installer/answers.h"
#include "installer/config_file.h"
#include "installer/disk_copy.h"
#include "installer/driver_lines.h"
#include "installer/fs_config.h"
#include "installer/install_record.h"
#include "installer/installed_files.h"
#include "installer/path_pointer.h"
#include "installer/run_stop.h"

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
// is reported, never replaced. The edit knows the lines it changes, which a
// dry run tells as it makes it.

namespace installer {
namespace {

// The older locator's files, removed when its line is found. area10.fld is
// not among them.
const char* const kLegacyFiles[] = {
    "locator.drv", "default.fld", "area01.fld", "area02.fld", "area03.fld",
    "area04.fld",  "area05.fld",  "area06.fld", "area07.fld", "area08.fld",
    "area09.fld",  "area11.fld",  "area12.fld", "area13.fld", "area14.fld",
};

// Deletes `dir`\`name`. A missing file is no failure; any other failure
// does not stop the run, but is told on the standard error stream.
void remove_from_dir(const RunState& state, const std::string& name, const std::string& dir) {
  std::string path = compose_path(dir, "\\" + name);
  // Named before it goes: a name that is gone leads to no host file.
  std::string shown = state.dry_run ? dos::with_host_path(path) : path;
  if (dos::remove_file(path)) {
    state.tell("Would remove " + shown + "\n");
  } else if (dos::last_error() != ENOENT) {
    // A file that is not there is what most simulators have; one that is
    // there and stays is worth a word, though the run goes on as it did.
    dos::report_reason("could not remove " + path + ": " + dos::error_text(dos::last_error()));
  }
}

// Registers the driver in the configuration file `path`; true when the
// locator's line was found and removed. *created tells whether the file
// was made.
bool register_driver(RunState& state, const std::string& path, bool* created) {
  *created = false;
  // One lock from the read to the last write: another run's line must not
  // be lost between them.
  dos::FileChange change;
  if (!change.lock(path)) stop_unable_to_open(path);
  dos::DosFile config;
  if (!open_config(&config, path, dos::DataMode::kBinary)) {
    FsConfigEdit edit = edit_fs_config("", state.install_dir);
    if (!rewrite_config(change, path, edit.bytes)) stop_unable_to_open(path);
    *created = true;
    state.count_config_change(path);
    if (state.dry_run) state.tell("Would create " + dos::with_host_path(path) + "\n");
    if (state.dry_run) tell_config_change(path, false, edit.lines);
    state.record.config(path, "", false).after = edit.bytes;
    return false;
  }

  std::string file = read_config(config, path);
  FsConfigEdit edit = edit_fs_config(file, state.install_dir);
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
  } else {
    config.close();
    if (!rewrite_config(change, path, edit.bytes)) stop_unable_to_write(path);
  }
  state.count_config_change(path);
  if (state.dry_run) tell_config_change(path, edit.drops_ctrl_z, edit.lines);
  RecordedConfig& recorded = state.record.config(path, file);
  if (edit.locator_removed) {
    recorded.after = edit.bytes;
    for (const LineChange& line : edit.lines) {
      if (line.kind != LineChange::Kind::kRemove) continue;
      recorded.locator_line = line.number;
      break;
    }
  } else {
    recorded.after = file.substr(0, edit.append_at) + edit.bytes;
  }
  tell_earlier_lines(
      path, edit.locator_removed ? edit.bytes : file.substr(0, edit.append_at) + edit.bytes,
      edit.lines, kFsDriverLine, state.install_dir);
  return edit.locator_removed;
}

// Keeps a copy of each of the older locator's files that is there, in the
// run's record, before they go; true when the record with them is kept.
bool keep_legacy_files(RunState& state) {
  // The locator's files are small; a file larger than this is no file of it.
  constexpr std::size_t kMaxLegacySize = std::size_t{16} << 20;
  for (const char* name : kLegacyFiles) {
    std::string path = compose_path(state.host_dir, std::string("\\") + name);
    dos::DosFile file;
    std::string bytes;
    std::string host_name;
    if (!file.open(path, dos::OpenMode::kRead, dos::DataMode::kBinary) || !file.is_regular_file() ||
        !file.read_all(&bytes, kMaxLegacySize) || bytes.size() > kMaxLegacySize ||
        !dos::host_name_of(path, &host_name))
      continue;
    state.record.removed.push_back(RecordedFile{path, host_name, bytes});
  }
  return state.keep_record();
}

// Stops the run where a Flight Simulator folder without fs3.exe is not
// there at all: at a configuration the user never had.
void stop_if_no_folder(const std::string& host_dir, bool version_3, const std::string& path) {
  // A folder that is not there has no fs3.exe either, so the reason says
  // why that file was asked for.
  if (!version_3 && !dos::folder_exists(host_dir) && dos::last_error() == ENOENT) {
    stop_with_reason("Unable to open " + path + "\n", dos::path_failure_reason(path, ENOENT) +
                                                          "; with no fs3.exe there, version 4 "
                                                          "was assumed");
  }
}

// The file `name` (such as \config.fs4) of folder `dir` in words: a folder
// typed with a final backslash composes a path with two, which DOS reads as
// one, and so should the user; the separator typed last is the one kept.
std::string file_in_words(const std::string& dir, const std::string& name) {
  std::string::size_type end = dir.find_last_not_of("\\/");
  std::string folder = dir.substr(0, end == std::string::npos ? 0 : end + 1);
  if (folder.size() == dir.size()) return dir + name;
  return folder + dir[folder.size()] + name.substr(1);
}

// Registers the driver in the simulator's configuration file, taking the
// older locator out when its line is there.
void add_fs_driver(RunState& state, const std::string& config_name) {
  std::string path = compose_path(state.host_dir, config_name);
  bool version_3 = config_name == "\\config.fs3";
  stop_if_no_folder(state.host_dir, version_3, path);
  bool created = false;
  if (register_driver(state, path, &created)) {
    // A removal of the installation puts back what goes here; the player is
    // told, as today's run takes it away as the DOS installer did.
    if (keep_legacy_files(state)) {
      bool files = !state.record.removed.empty();
      dos::report_reason("the older locator's line was taken out of " + path +
                         (files ? " and its files out of " + state.host_dir : std::string()) +
                         "; a copy is kept in " + record_place(state.record) + ", and " +
                         dos::current_machine().program_name() + " --uninstall puts " +
                         (files ? "them" : "it") + " back");
    }
    for (const char* name : kLegacyFiles) remove_from_dir(state, name, state.host_dir);
  }
  // A config.fs4 made where version 3 may have been meant.
  if (created && !version_3) {
    dos::report_reason("no fs3.exe was found in " + state.host_dir +
                       ", so version 4 was assumed and " +
                       file_in_words(state.host_dir, config_name) +
                       " was made; if this is version 3, give the folder that holds fs3.exe");
  }
}

}  // namespace

bool ask_about_fs(RunState& state, const std::string& default_dir) {
  dos::console_write("\nDo you have Microsoft Flight Simulator? ");
  read_answer(&state.work);
  if (!answer_is_yes(state.work)) return false;

  dos::console_write("\nEnter the drive\\path where FS is installed\n");
  if (!default_dir.empty()) dos::console_write("(The default is " + default_dir + ")? ");
  read_answer(&state.host_dir);
  if (state.host_dir.empty()) state.host_dir = default_dir;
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
  refuse_if_too_long(state.host_dir, "\\default.fld");

  std::string config_name = fs_config_name(state.host_dir);
  warn_if_relative(state);
  state.record.fs_dir = state.host_dir;
  for (const char* name : kFsFiles) copy_file(state, name);
  add_fs_driver(state, config_name);
  write_path_pointer(state);
  state.keep_record();
}

}  // namespace installer
