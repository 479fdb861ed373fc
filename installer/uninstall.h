// The removal: the installer's dialogue with its first question turned
// round, then the simulators unhooked and the installed files removed.
// Only what the installer put there goes: the driver lines of this install
// directory, however it was typed; vtr.pth where it names this directory;
// the nineteen files the installer copies, and the directory once empty,
// unless it is a drive's root, a link or a mount point.
#ifndef VANTREL_INSTALLER_UNINSTALL_H_
#define VANTREL_INSTALLER_UNINSTALL_H_

#include "installer/run_state.h"

namespace installer {

// The removal's sequence; a step that cannot do its work stops the run
// through stop_run().
void uninstall(RunState& state);

}  // namespace installer

#endif  // VANTREL_INSTALLER_UNINSTALL_H_
