// The installer's run state: the answers that live from the start of the run
// to its end and that every step of the dialogue shares, whether the run has
// given its one warning about the install directory, and whether the run is
// a dry run.
#ifndef VANTREL_INSTALLER_RUN_STATE_H_
#define VANTREL_INSTALLER_RUN_STATE_H_

#include <string>

namespace installer {

// The directories of the run and the buffer for the other answers.
struct RunState {
  // Where the locator goes: the first answer, or c:\vtr.
  std::string install_dir;
  // The directory of the simulator being hooked up.
  std::string host_dir;
  // The yes/no answers and the one that ends the wait for disk 2.
  std::string work;
  // Whether the run has warned that the install directory is not written
  // from a drive's root.
  bool relative_dir_told = false;
  // The run only shows the changes it would make, and makes none.
  bool dry_run = false;
};

}  // namespace installer

#endif  // VANTREL_INSTALLER_RUN_STATE_H_
