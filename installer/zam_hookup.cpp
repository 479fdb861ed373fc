#include "installer/zam_hookup.h"

#include <cstdint>
#include <string>

#include "dos/console.h"
#include "dos/dos_file.h"
#include "dos/file_lock.h"
#include "dos/file_system.h"
#include "installer/install_ops.h"
#include "installer/zam_config.h"

// Implementation details: config.zam is opened for update in text mode, as
// the DOS program did: a Ctrl-Z that is its last byte goes at the open, while
// one before the last byte stays and the driver line follows it at the
// physical end. Only the last character is read: it is all the edit
// (zam_config.h) needs to know of the file.

namespace installer {

void hook_up_zam(RunState& state) {
  dos::console_write("\nDo you have Tesmara's ZAM? ");
  read_answer(&state.work);
  if (!answer_is_yes(state.work)) return;

  dos::console_write("\nEnter the drive\\path where ZAM is installed\n");
  read_answer(&state.host_dir);

  copy_file("\\vtr.drv", state.install_dir);
  copy_file("\\zam.vtr", state.install_dir);

  state.work = compose_path(state.host_dir, "\\config.zam");
  warn_if_relative(state);
  // Held until the line is in, or cut off again after a failure.
  dos::FileLock lock;
  if (!lock.take(state.work)) stop_unable_to_open(state.work);
  // The size before the open, which may drop a final Ctrl-Z: a failed
  // append must give back exactly that many bytes. A file whose size cannot
  // be read is not written to.
  std::uint64_t old_size = 0;
  if (!dos::file_size(state.work, &old_size)) stop_unable_to_open(state.work);
  dos::DosFile config;
  if (!open_config(&config, state.work, dos::DataMode::kText)) stop_unable_to_open(state.work);
  int last = config.seek_before_end() ? config.read_char() : dos::DosFile::kEnd;
  std::string file_end = last == dos::DosFile::kEnd ? "" : std::string(1, static_cast<char>(last));
  config.seek_end();
  std::uint64_t kept_size = config.dropped_ctrl_z() ? old_size - 1 : old_size;
  config.write_text(zam_config_addition(file_end, state.install_dir));
  if (!config.close()) {
    // A full disk can take the first part of the line: cut it off again, so
    // that ZAM never reads half a driver line, and give back the Ctrl-Z the
    // open took, so that the file holds exactly what it held.
    dos::restore_file_end(state.work, kept_size, config.dropped_ctrl_z() ? "\x1a" : "");
    stop_unable_to_write(state.work);
  }

  write_path_pointer(state.host_dir, state.install_dir);
}

}  // namespace installer
