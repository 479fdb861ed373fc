// The installer's runs: the question-and-answer installation that copies the
// locator from the install disks into the install directory and hooks it up
// to the simulators the user has, and the removal that takes it out again.
// Either can be a dry run, which asks the same questions and shows every
// change it would make in place of making it.
#ifndef VANTREL_INSTALLER_INSTALL_H_
#define VANTREL_INSTALLER_INSTALL_H_

namespace dos {
class DiskDrive;
}

namespace installer {

// Runs the installation on the current DOS machine, its answers read from
// the console, from the disks in `disks` (null: the current folder is the
// disk); returns the exit status, 0 or 1 for a run that was stopped.
int run_install(bool dry_run = false, dos::DiskDrive* disks = nullptr);

// Runs the removal the same way, started on the first of `disks`; returns
// the exit status, 0 or 1.
int run_uninstall(bool dry_run = false, dos::DiskDrive* disks = nullptr);

}  // namespace installer

#endif  // VANTREL_INSTALLER_INSTALL_H_
