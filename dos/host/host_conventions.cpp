#include "dos/host/host_conventions.h"

namespace dos {
namespace {

// DOSBox 0.74 keeps its file in ~/.dosbox, named after its release; DOSBox
// Staging and DOSBox-X follow XDG_CONFIG_HOME when it is an absolute path;
// the Flatpak of DOSBox Staging has a home of its own; DOSBox-X writes a file
// for each release it runs, read after the unversioned names.
std::vector<std::vector<std::string>> posix_files(Host& host) {
  std::string home = host.home_dir();
  std::string config_home;
  if (!host.get_env("XDG_CONFIG_HOME", &config_home) || config_home.empty() ||
      config_home[0] != '/')
    config_home = home.empty() ? "" : host.paths().join(home, ".config");
  std::vector<std::vector<std::string>> files;
  if (!home.empty()) {
    std::string dosbox = host.paths().join(home, ".dosbox");
    files.push_back({host.paths().join(dosbox, "dosbox-0.74-3.conf"),
                     host.paths().join(dosbox, "dosbox-0.74-2.conf"),
                     host.paths().join(dosbox, "dosbox-0.74.conf")});
  }
  if (!config_home.empty())
    files.push_back(
        {host.paths().join(host.paths().join(config_home, "dosbox"), "dosbox-staging.conf")});
  if (!home.empty()) {
    files.push_back({host.paths().join(home,
                                       ".var/app/io.github.dosbox-staging/config/dosbox/"
                                       "dosbox-staging.conf")});
  }
  if (!config_home.empty()) {
    std::string dosbox_x = host.paths().join(config_home, "dosbox-x");
    files.push_back({host.paths().join(dosbox_x, "dosbox-x.conf"),
                     host.paths().join(dosbox_x, "dosbox.conf"),
                     host.paths().join(dosbox_x, "dosbox-x-*.conf")});
  }
  return files;
}

// On Windows each of them keeps its file in the user's local application
// data: DOSBox 0.74 named after its release, DOSBox-X one for each release
// it runs, read after the unversioned names.
std::vector<std::vector<std::string>> windows_files(Host& host) {
  std::vector<std::vector<std::string>> files;
  std::string local;
  if (host.get_env("LOCALAPPDATA", &local) && !local.empty()) {
    std::string dosbox = host.paths().join(local, "DOSBox");
    std::string dosbox_x = host.paths().join(local, "DOSBox-X");
    files.push_back({host.paths().join(dosbox, "dosbox-0.74-3.conf"),
                     host.paths().join(dosbox, "dosbox-0.74-2.conf"),
                     host.paths().join(dosbox, "dosbox-0.74.conf")});
    files.push_back({host.paths().join(dosbox, "dosbox-staging.conf")});
    files.push_back({host.paths().join(dosbox_x, "dosbox-x.conf"),
                     host.paths().join(dosbox_x, "dosbox.conf"),
                     host.paths().join(dosbox_x, "dosbox-x-*.conf")});
  }
  return files;
}

}  // namespace

bool HostPaths::is_separator(char c) const {
  return c == '/' || (family == HostFamily::kWindows && c == '\\');
}

std::string HostPaths::join(const std::string& dir, const std::string& name) const {
  if (dir.empty()) return name;
  // Made in one block: every path the layer hands the host is joined here.
  std::string joined;
  joined.reserve(dir.size() + 1 + name.size());
  joined.append(dir);
  if (!is_separator(dir.back())) joined += family == HostFamily::kWindows ? '\\' : '/';
  joined.append(name);
  return joined;
}

std::string HostPaths::parent_of(const std::string& path) const {
  std::string::size_type slash = path.find_last_of(family == HostFamily::kWindows ? "/\\" : "/");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  // A Windows root keeps its separator: the parent of C:\x is C:\, not C:,
  // which would be the current folder of drive C.
  if (family == HostFamily::kWindows && slash == 2 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, slash);
}

bool HostPaths::is_absolute(const std::string& path) const {
  if (!path.empty() && is_separator(path[0])) return true;
  if (family != HostFamily::kWindows || path.size() < 2 || path[1] != ':') return false;
  char letter = path[0];
  return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
}

std::string shell_setting(Host& host, const std::string& name, const std::string& value) {
  // cmd.exe keeps quotes in the value, so its example has none.
  if (host.conventions().family == HostFamily::kWindows) return "set " + name + "=" + value;
  return name + "='" + value + "'";
}

std::vector<std::vector<std::string>> dosbox_config_files(Host& host) {
  return host.conventions().family == HostFamily::kWindows ? windows_files(host)
                                                           : posix_files(host);
}

std::string user_data_folder(Host& host) {
  HostPaths paths = host.paths();
  std::string base;
  if (paths.family == HostFamily::kWindows) {
    if (!host.get_env("LOCALAPPDATA", &base) || base.empty()) return "";
    return paths.join(base, "Vantrel");
  }
  if (!host.get_env("XDG_DATA_HOME", &base) || base.empty() || base[0] != '/') {
    std::string home = host.home_dir();
    if (home.empty()) return "";
    base = paths.join(paths.join(home, ".local"), "share");
  }
  return paths.join(base, "vantrel");
}

}  // namespace dos
