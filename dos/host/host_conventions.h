// What follows from a host's family (HostConventions): how a user of its
// usual shell sets an environment variable, where DOSBox and its forks keep
// the user's own configuration on it, and where the add-on keeps its own.
#ifndef VANTREL_DOS_HOST_HOST_CONVENTIONS_H_
#define VANTREL_DOS_HOST_HOST_CONVENTIONS_H_

#include <string>
#include <vector>

#include "dos/host/host.h"

namespace dos {

// How a user of `host`'s usual shell sets variable `name` to `value`, for
// messages that show it.
std::string shell_setting(Host& host, const std::string& name, const std::string& value);

// The files where DOSBox and its forks keep the user's configuration on
// `host`: one list for each kind of installation (DOSBox 0.74, DOSBox
// Staging and its Flatpak, DOSBox-X), each in the order that installation
// reads them. A '*' in a file's name stands for a version number, of which
// the newest present counts.
std::vector<std::vector<std::string>> dosbox_config_files(Host& host);

// The folder where the add-on keeps what it needs between runs, outside
// every DOS drive: vantrel in $XDG_DATA_HOME (an absolute path), else in
// ~/.local/share; Vantrel in %LOCALAPPDATA% on Windows. "" where the host
// gives neither.
std::string user_data_folder(Host& host);

}  // namespace dos

#endif  // VANTREL_DOS_HOST_HOST_CONVENTIONS_H_
