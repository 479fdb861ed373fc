// The lock of an install directory, which a whole run (an installation or a
// removal, not a dry run) holds from the answer that names the directory to
// the run's end: an installation and a removal of one directory at once
// would leave configurations that load drivers that are gone. The lock file
// is beside the directory, in its parent (VTR.lock for c:\vtr), since the
// directory may not exist yet and goes at the end of a removal; it is made,
// waited for and removed as the lock of a file is (dos/file_lock.h).
#ifndef VANTREL_INSTALLER_INSTALL_DIR_LOCK_H_
#define VANTREL_INSTALLER_INSTALL_DIR_LOCK_H_

#include "installer/run_state.h"

namespace installer {

// Takes the lock of state.install_dir for the rest of a real run, or stops
// the run with "Unable to open <dir>" and the reason, which names the other
// run that holds it.
void lock_install_dir(RunState& state);

}  // namespace installer

#endif  // VANTREL_INSTALLER_INSTALL_DIR_LOCK_H_
