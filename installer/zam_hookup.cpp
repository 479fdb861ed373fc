#include "installer/zam_hookup.h"

#include <cstdint>
#include <string>

#include "dos/console.h"
#include "dos/dos_file.h"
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
  dos::DosFile config;
  if (!config.open(state.work, dos::OpenMode::kUpdate, dos::DataMode::kText)) {
    stop_unable_to_open(state.work);
  }
  int last = config.seek_before_end() ? config.read_char() : dos::DosFile::kEnd;
  std::string file_end = last == dos::DosFile::kEnd ? "" : std::string(1, static_cast<char>(last));
  config.seek_end();
  std::uint64_t kept_size = 0;
  bool size_known = dos::file_size(state.work, &kept_size);
  config.write_text(zam_config_addition(file_end, state.install_dir));
  if (!config.close()) {
    // A full disk can take the first part of the line: cut it off again, so
    // that ZAM never reads half a driver line.
    if (size_known) dos::truncate_file(state.work, kept_size);
    stop_unable_to_write(state.work);
  }

  write_path_pointer(state.host_dir, state.install_dir);
}

}  // namespace installer
