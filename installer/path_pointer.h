// The path pointer file: vtr.pth in a simulator's directory, holding the
// characters of the install directory and nothing else, tells that simulator
// where the locator was installed. Each hookup writes one; the removal takes
// out those that name its install directory.
#ifndef VANTREL_INSTALLER_PATH_POINTER_H_
#define VANTREL_INSTALLER_PATH_POINTER_H_

#include "installer/run_state.h"

namespace installer {

// The path pointer file's name, with its leading backslash as it is composed.
inline const char* const kPathPointerFile = "\\vtr.pth";

// Writes vtr.pth in the simulator's directory (state.host_dir), holding the
// characters of the install directory.
void write_path_pointer(RunState& state);

}  // namespace installer

#endif  // VANTREL_INSTALLER_PATH_POINTER_H_
