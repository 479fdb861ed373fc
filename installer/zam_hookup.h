// The hookup into the companion simulator ZAM: its driver and database are
// copied into the install directory, the driver is registered at the end of
// ZAM's config.zam, and vtr.pth in ZAM's directory points back to the install
// directory.
#ifndef VANTREL_INSTALLER_ZAM_HOOKUP_H_
#define VANTREL_INSTALLER_ZAM_HOOKUP_H_

#include <string>

#include "installer/run_state.h"

namespace installer {

// Asks whether the user has ZAM and, on yes, for its directory, which goes
// into state.host_dir; true on yes. A removal that knows the directory from
// its record offers it as the default answer.
bool ask_about_zam(RunState& state, const std::string& default_dir = "");

// Asks whether the user has ZAM and, on yes, hooks the locator into it.
void hook_up_zam(RunState& state);

}  // namespace installer

#endif  // VANTREL_INSTALLER_ZAM_HOOKUP_H_
