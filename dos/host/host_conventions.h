// What follows from a host's family (HostConventions): how a user of its
// usual shell sets an environment variable, and where DOSBox and its forks
// keep the user's own configuration on it.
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

}  // namespace dos

#endif  // VANTREL_DOS_HOST_HOST_CONVENTIONS_H_
