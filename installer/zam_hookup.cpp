#include "installer/zam_hookup.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/console.h"
#include "dos/dos_file.h"
#include "dos/file_lock.h"
#include "dos/file_system.h"
#include "installer/answers.h"
#include "installer/config_file.h"
#include "installer/installed_files.h"
#include "installer/plan.h"
#include "installer/run_stop.h"
#include "installer/zam_config.h"

// Implementation details: config.zam is opened for update in text mode, as
// the DOS program did: a Ctrl-Z that is its last byte goes at the open, while
// one before the last byte stays and the driver line follows it at the
// physical end. Only the last character is read: it is all the edit
// (zam_config.h) needs to know of the file. A dry run reads the file whole
// instead, to show the line the edit adds under its number.

namespace installer {
namespace {

// `text` as a text stream writes it: each newline a CR LF.
std::string as_written(std::string_view text) {
  std::string bytes;
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

}  // namespace

bool ask_about_zam(RunState& state) {
  dos::console_write("\nDo you have Tesmara's ZAM? ");
  read_answer(&state.work);
  if (!answer_is_yes(state.work)) return false;

  dos::console_write("\nEnter the drive\\path where ZAM is installed\n");
  read_answer(&state.host_dir);
  return true;
}

void hook_up_zam(RunState& state) {
  if (!ask_about_zam(state)) return;

  warn_if_relative(state);
  Plan plan;
  for (const char* name : kZamFiles) plan.push_back(CopyFromDisk{name, state.install_dir});
  plan.push_back(AddZamDriver{state.host_dir, state.install_dir});
  plan.push_back(WritePathPointer{state.host_dir, state.install_dir});
  carry_out(plan, state.dry_run);
}

void carry_out(const AddZamDriver& change) {
  std::string path = compose_path(change.host_dir, "\\config.zam");
  // Held until the line is in, or cut off again after a failure.
  dos::FileLock lock;
  if (!lock.take(path)) stop_unable_to_open(path);
  // The size before the open, which may drop a final Ctrl-Z: a failed
  // append must give back exactly that many bytes. A file whose size cannot
  // be read is not written to.
  std::uint64_t old_size = 0;
  if (!dos::file_size(path, &old_size)) stop_unable_to_open(path);
  dos::DosFile config;
  if (!open_config(&config, path, dos::DataMode::kText)) stop_unable_to_open(path);
  int last = config.seek_before_end() ? config.read_char() : dos::DosFile::kEnd;
  std::string file_end = last == dos::DosFile::kEnd ? "" : std::string(1, static_cast<char>(last));
  config.seek_end();
  std::uint64_t kept_size = config.dropped_ctrl_z() ? old_size - 1 : old_size;
  config.write_text(zam_config_addition(file_end, change.install_dir));
  if (!config.close()) {
    // A full disk can take the first part of the line: cut it off again, so
    // that ZAM never reads half a driver line, and give back the Ctrl-Z the
    // open took, so that the file holds exactly what it held.
    dos::restore_file_end(path, kept_size, config.dropped_ctrl_z() ? "\x1a" : "");
    stop_unable_to_write(path);
  }
}

void show(const AddZamDriver& change) {
  std::string path = compose_path(change.host_dir, "\\config.zam");
  std::string file;
  if (!read_whole_file(path, &file)) stop_unable_to_open(path);
  bool drops_ctrl_z = !file.empty() && file.back() == '\x1a';
  std::string_view kept(file);
  if (drops_ctrl_z) kept.remove_suffix(1);
  std::string file_end = kept.empty() ? "" : std::string(1, kept.back());
  std::string after(kept);
  after += as_written(zam_config_addition(file_end, change.install_dir));
  show_config_change(path, file, after, drops_ctrl_z);
}

}  // namespace installer
