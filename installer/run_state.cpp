#include "installer/run_state.h"

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/machine.h"
#include "dos/path_explainer.h"
#include "dos/shown_text.h"

// Implementation details: each count gives the host's exit clean-up the
// line as it now stands, so that a signal that ends the run at any moment
// after a change still says what stays (a run that ends any other way
// says it itself, and takes the line back). The words are worked out again
// at each count, which costs nothing beside the copy it follows.

namespace installer {
namespace {

// `items` joined as a sentence joins them: "a, b and c".
std::string joined(const std::vector<std::string>& items) {
  std::string words;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) words += i + 1 == items.size() ? " and " : ", ";
    words += items[i];
  }
  return words;
}

// Gives the host's exit clean-up the line for what stays now.
void leave_exit_note(const RunState& state) {
  dos::Machine& machine = dos::current_machine();
  machine.host().set_exit_note(machine.program_name() + ": " + state.what_stays() + "\n");
}

}  // namespace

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

void RunState::count_made_dir() {
  if (dry_run) return;
  changes.made_install_dir = true;
  changes.install_dir_shown = dos::with_host_path(install_dir);
  leave_exit_note(*this);
}

void RunState::count_copy() {
  if (dry_run) return;
  ++changes.files_copied;
  if (changes.install_dir_shown.empty())
    changes.install_dir_shown = dos::with_host_path(install_dir);
  leave_exit_note(*this);
}

void RunState::count_config_change(const std::string& path) {
  if (dry_run) return;
  changes.configs_changed.push_back(path);
  leave_exit_note(*this);
}

void RunState::count_path_pointer(const std::string& path) {
  if (dry_run) return;
  changes.pointers_written.push_back(path);
  leave_exit_note(*this);
}

std::string RunState::what_stays() const {
  std::vector<std::string> parts;
  int files = changes.files_copied;
  if (files > 0) {
    parts.push_back(std::to_string(files) + (files == 1 ? " file was" : " files were") +
                    " copied to " + changes.install_dir_shown);
  } else if (changes.made_install_dir) {
    parts.push_back("the directory " + changes.install_dir_shown + " was made");
  }
  const std::vector<std::string>& configs = changes.configs_changed;
  if (!configs.empty()) {
    parts.push_back((configs.size() == 1 ? "a driver line was" : "driver lines were") +
                    std::string(" added to ") + joined(configs));
  }
  const std::vector<std::string>& pointers = changes.pointers_written;
  if (!pointers.empty()) {
    parts.push_back(joined(pointers) + (pointers.size() == 1 ? " was" : " were") + " written");
  }
  if (parts.empty()) return "";
  // The lists inside the parts have an "and" of their own: the parts are
  // set apart by commas, one before their last "and" too.
  std::string words = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i)
    words += (i + 1 == parts.size() ? ", and " : ", ") + parts[i];
  bool one_thing = parts.size() == 1 && files <= 1 && configs.size() <= 1 && pointers.size() <= 1;
  std::string uninstall = dos::current_machine().program_name() + " --uninstall";
  words += one_thing ? "; it stays, and " + uninstall + " takes it out"
                     : "; they stay, and " + uninstall + " takes them out";
  return dos::shown_text(words);
}

}  // namespace installer
