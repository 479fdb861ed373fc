// The path pointer file: vtr.pth in a simulator's directory, holding the
// characters of the install directory and nothing else, tells that simulator
// where the locator was installed. Each hookup writes one; the removal takes
// out those that name its install directory.
#ifndef VANTREL_INSTALLER_PATH_POINTER_H_
#define VANTREL_INSTALLER_PATH_POINTER_H_

#include <string>

namespace installer {

// The path pointer file's name, with its leading backslash as it is composed.
inline const char* const kPathPointerFile = "\\vtr.pth";

// Writes `host_dir`\vtr.pth holding the characters of `install_dir`.
void write_path_pointer(const std::string& host_dir, const std::string& install_dir);

}  // namespace installer

#endif  // VANTREL_INSTALLER_PATH_POINTER_H_
