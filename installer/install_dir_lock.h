// The lock of an install directory, which a whole run (an installation or a
// removal, not a dry run) holds from the answer that names the directory to
// the run's end: an installation and a removal of one directory at once
// would leave configurations that load drivers that are gone. The lock file
// is beside the directory, in its parent (VTR.lock for c:\vtr), since the
// directory may not exist yet and goes at the end of a removal; it is made,
// waited for and removed as the lock of a file is (dos/file_lock.h). It
// covers the installed files: their copies take no lock of their own while
// it keeps other runs out, and a killed run's temporary files of them are
// cleared by the next run that holds it. Every other file the run changes,
// the simulators' configurations and vtr.pth, which another program's run
// can change too, is locked on its own, as is the generator's MINE.VTR in
// the install directory, which the generator writes under its own lock.
#ifndef VANTREL_INSTALLER_INSTALL_DIR_LOCK_H_
#define VANTREL_INSTALLER_INSTALL_DIR_LOCK_H_

#include <string>

#include "dos/file_lock.h"
#include "installer/run_state.h"

namespace installer {

// Takes the lock of state.install_dir for the rest of a real run, or stops
// the run with "Unable to open <dir>" and the reason, which names the other
// run that holds it.
void lock_install_dir(RunState& state);

// Removes the temporary files that killed runs' copies left in the install
// directory `dir`: all at once, in one listing, while `lock`, its lock,
// keeps other runs out; else each installed file's under that file's lock.
void clear_install_dir_leftovers(const std::string& dir, const dos::FileLock& lock);

}  // namespace installer

#endif  // VANTREL_INSTALLER_INSTALL_DIR_LOCK_H_
