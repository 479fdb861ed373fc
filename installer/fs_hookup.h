// The hookup into Microsoft Flight Simulator: its driver and database are
// copied into the install directory, the driver is registered in the
// simulator's configuration file (replacing the older locator driver and
// removing that driver's files), and vtr.pth in the simulator's directory
// points back to the install directory.
#ifndef VANTREL_INSTALLER_FS_HOOKUP_H_
#define VANTREL_INSTALLER_FS_HOOKUP_H_

#include <string>

#include "installer/run_state.h"

namespace installer {

// Asks whether the user has the Flight Simulator and, on yes, for its
// directory, which goes into state.host_dir; true on yes.
// A removal that knows the directory from its record offers it as the
// default answer.
bool ask_about_fs(RunState& state, const std::string& default_dir = "");

// The name of the simulator's configuration file in `host_dir`, with its
// leading backslash: config.fs3 beside fs3.exe, else config.fs4.
std::string fs_config_name(const std::string& host_dir);

// Asks whether the user has the Flight Simulator and, on yes, hooks the
// locator into it.
void hook_up_fs(RunState& state);

}  // namespace installer

#endif  // VANTREL_INSTALLER_FS_HOOKUP_H_
