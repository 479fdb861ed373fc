#include "installer/zam_hookup.h"

#include <string>

#include "dos/console.h"
#include "dos/dos_file.h"
#include "dos/file_lock.h"
#include "dos/file_system.h"
#include "installer/answers.h"
#include "installer/config_file.h"
#include "installer/disk_copy.h"
#include "installer/driver_lines.h"
#include "installer/installed_files.h"
#include "installer/path_pointer.h"
#include "installer/run_stop.h"
#include "installer/zam_config.h"

// Implementation details: config.zam is opened for update in text mode, as
// the DOS program did: a Ctrl-Z that is its last byte goes at the open, while
// one before the last byte stays and the driver line follows it at the
// physical end. The file is read whole, in binary, before it is opened, for
// the edit (zam_config.h): the last character the open leaves, and the
// number of the line the driver goes on, which a dry run tells.

namespace installer {
namespace {

// Appends the driver line to config.zam in the simulator's directory.
void add_zam_driver(RunState& state) {
  std::string path = compose_path(state.host_dir, "\\config.zam");
  // Held until the line is in, or cut off again after a failure.
  dos::FileLock lock;
  if (!lock.take(path)) stop_unable_to_open(path);
  // Read before the open, which drops a final Ctrl-Z: a run stopped here
  // leaves every byte.
  std::string original;
  if (!read_whole_file(path, &original)) stop_unable_to_open(path);
  std::string file = original;
  if (!file.empty() && file.back() == '\x1a') file.pop_back();
  ZamConfigEdit edit = edit_zam_config(file, state.install_dir);
  dos::DosFile config;
  if (!open_config(&config, path, dos::DataMode::kText)) stop_unable_to_open(path);
  config.seek_end();
  config.write_text(edit.addition);
  if (!config.close()) {
    // A full disk can take the first part of the line: cut it off again, so
    // that ZAM never reads half a driver line, and give back the Ctrl-Z the
    // open took, so that the file holds exactly what it held.
    dos::restore_file_end(path, file.size(), config.dropped_ctrl_z() ? "\x1a" : "");
    stop_unable_to_write(path);
  }
  state.count_config_change(path);
  if (state.dry_run) tell_config_change(path, config.dropped_ctrl_z(), edit.lines);
  RecordedConfig& recorded = state.record.config(path, original);
  recorded.after = file;
  for (char c : edit.addition) {
    if (c == '\n') recorded.after += '\r';
    recorded.after += c;
  }
  tell_earlier_lines(path, file + edit.addition, edit.lines, kZamDriverLine, state.install_dir);
}

}  // namespace

bool ask_about_zam(RunState& state, const std::string& default_dir) {
  dos::console_write("\nDo you have Tesmara's ZAM? ");
  read_answer(&state.work);
  if (!answer_is_yes(state.work)) return false;

  dos::console_write("\nEnter the drive\\path where ZAM is installed\n");
  if (!default_dir.empty()) dos::console_write("(The default is " + default_dir + ")? ");
  read_answer(&state.host_dir);
  if (state.host_dir.empty()) state.host_dir = default_dir;
  return true;
}

void hook_up_zam(RunState& state) {
  if (!ask_about_zam(state)) return;

  warn_if_relative(state);
  state.record.zam_dir = state.host_dir;
  for (const char* name : kZamFiles) copy_file(state, name);
  add_zam_driver(state);
  write_path_pointer(state);
  state.keep_record();
}

}  // namespace installer
