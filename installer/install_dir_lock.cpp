#include "installer/install_dir_lock.h"

#include <cerrno>
#include <memory>

#include "dos/dos_error.h"
#include "dos/file_lock.h"
#include "installer/run_stop.h"

// Implementation details: a dry run changes nothing, so it neither takes
// the lock nor waits for one; a real run that holds the directory's lock
// takes the locks of the files it changes after it, always in that order,
// so that two runs never wait for each other. A lock that cannot be had for
// any other reason than another run's hold (a missing parent, a drive that
// takes no file) is left to the step that meets the same trouble with its
// own refusal: a directory that cannot be made or changed is not changed.

namespace installer {

void lock_install_dir(RunState& state) {
  if (state.dry_run) return;
  auto lock = std::make_unique<dos::FileLock>();
  if (lock->take_folder(state.install_dir)) {
    state.install_dir_lock = std::move(lock);
  } else if (dos::last_error() == EBUSY) {
    stop_unable_to_open(state.install_dir);
  }
}

}  // namespace installer
