#include "installer/install_dir_lock.h"

#include <cerrno>
#include <vector>

#include "dos/dos_error.h"
#include "dos/file_change.h"
#include "dos/file_system.h"
#include "dos/machine.h"
#include "installer/answers.h"
#include "installer/installed_files.h"
#include "installer/run_stop.h"

// Implementation details: a dry run changes nothing, so it neither takes
// the lock nor waits for one; a real run that holds the directory's lock
// takes the locks of the files it changes after it, always in that order,
// so that two runs never wait for each other. A lock that cannot be had for
// any other reason than another run's hold (a missing parent, a drive that
// takes no file) is left to the step that meets the same trouble with its
// own refusal: a directory that cannot be made or changed is not changed.
//
// Under the directory's lock no other run writes an installed file there,
// so each temporary file of one is a killed run's; the generator, which a
// user may run in the directory meanwhile, writes MINE.VTR under its own
// lock, and its temporary files stay.

namespace installer {

void lock_install_dir(RunState& state) {
  if (state.dry_run) return;
  if (!state.install_dir_lock.take_folder(state.install_dir) && dos::last_error() == EBUSY) {
    stop_unable_to_open(state.install_dir);
  }
}

void clear_install_dir_leftovers(const std::string& dir, const dos::FileLock& lock) {
  std::vector<std::string> names = installed_files();
  if (!lock.excludes()) {
    // A file whose lock cannot be had is left as it is.
    for (const std::string& name : names) dos::clear_change_leftovers(compose_path(dir, name));
    return;
  }
  std::string folder;
  // A directory that is not there holds nothing to clear.
  if (!dos::host_path_of(dir, &folder)) return;
  for (std::string& name : names) name.erase(0, 1);
  dos::Machine& machine = dos::current_machine();
  machine.leftover_temporaries().clear_folder(machine.host(), folder, names);
}

}  // namespace installer
