// The installer's run: the question-and-answer installation that copies the
// locator from the install disks into the install directory and hooks it up
// to the simulators the user has.
#ifndef VANTREL_INSTALLER_INSTALL_H_
#define VANTREL_INSTALLER_INSTALL_H_

namespace installer {

// Runs the installation on the current DOS machine, its answers read from
// the console; returns the exit status, 0 or 1 for a run that was stopped.
int run_install();

}  // namespace installer

#endif  // VANTREL_INSTALLER_INSTALL_H_
