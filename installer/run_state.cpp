#include "installer/run_state.h"

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/path_explainer.h"

namespace installer {

void RunState::announce(std::string_view line) const {
  if (!dry_run) dos::console_write(line);
}

void RunState::tell(std::string_view line) const {
  if (dry_run) dos::console_write(line);
}

bool RunState::keep_record() {
  // Until the install directory is there, there is nothing to record.
  if (record.name.empty() && !dos::folder_exists(record.install_dir)) return false;
  if (save_record(record)) return true;
  if (!record_trouble_told) {
    record_trouble_told = true;
    std::string place = record_place(record);
    std::string why = place.empty()
                          ? std::string(": there is no data folder for it (no home folder)")
                          : " in " + place + " (" + dos::error_text(dos::last_error()) + ")";
    dos::report_reason("the record of this installation cannot be kept" + why +
                       "; a removal takes out what it finds, but cannot put back what the "
                       "installation takes away");
  }
  return false;
}

}  // namespace installer
