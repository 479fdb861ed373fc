// The install disk's files copied into the install directory. The disk is
// the current folder; the install directory is made before the first copy,
// and each file is copied byte for byte under its name, an earlier copy
// staying as it was when a copy fails. The probe for a file that decides a
// step (the generator on disk 1, fs3.exe beside the Flight Simulator) takes,
// like a copy, only a plain file, and ends the run at one it cannot open.
#ifndef VANTREL_INSTALLER_DISK_COPY_H_
#define VANTREL_INSTALLER_DISK_COPY_H_

#include <string>

#include "installer/run_state.h"

namespace installer {

// Whether the file `path` names is a plain file that can be opened for
// reading; false when there is no such file. One that is there but cannot
// be opened (a disk error, no permission) ends the run with "Unable to
// open": taking it for missing would hook up the wrong simulator version.
bool probe_file(const std::string& path);

// Makes the install directory, the one folder state.install_dir names, and
// counts it in state.changes when this run made it.
void make_install_dir(RunState& state);

// Copies `name` (it begins with a backslash) from the current directory into
// the install directory, byte for byte, announcing its "Installing: " line
// first; counts the copy in state.changes and notes it in the run's record.
void copy_file(RunState& state, const std::string& name);

}  // namespace installer

#endif  // VANTREL_INSTALLER_DISK_COPY_H_
