#include "dos/dos_path.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/machine.h"

namespace dos {
namespace {

// The names of host path `path`. Only the host's own separators split it: on
// POSIX a backslash is part of a name, and a folder named "..\x" must not
// give the names ".." and "x", which would lead above a drive's root.
std::vector<std::string> split_host_path(Host& host, const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (host.is_separator(c)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

void report_bad_entries(Host& host, const DriveMap& drives) {
  for (const std::string& entry : drives.bad_entries) {
    const ExampleFolders& example = host.example_folders();
    console_error("dos: cannot read DOSDRIVES entry '" + entry +
                  "'; write entries as letter=folder separated by ';', for example "
                  "DOSDRIVES='c=" +
                  example.dos + ";d=" + example.cd + "'\n");
  }
}

// Each drive problem is explained once a run: the installer may touch a
// missing drive fifteen times while it removes files.
void report_drive(Machine& machine, int drive, const std::string& folder) {
  int slot = drive < 0 ? 26 : drive;
  if (machine.drive_reported[slot]) return;
  machine.drive_reported[slot] = true;
  std::string letter(1, static_cast<char>('A' + drive));
  if (folder.empty()) {
    const ExampleFolders& example = machine.host().example_folders();
    console_error("dos: drive " + letter +
                  ": is not mapped to a host folder; map it with "
                  "DOSDRIVES, for example DOSDRIVES='c=" +
                  example.dos + ";" + std::string(1, static_cast<char>('a' + drive)) + "=" +
                  example.other + "'\n");
  } else {
    console_error("dos: drive " + letter + ": is mapped to " + folder +
                  ", which is not a folder; create it or change DOSDRIVES\n");
  }
}

// DOS refuses these in a name; on some hosts they would mean something else
// (a ':' names a stream or a drive on Windows).
bool is_valid_name(const std::string& name) {
  for (unsigned char c : name) {
    if (c < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
        c == '|')
      return false;
  }
  return true;
}

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

enum class Lookup { kFound, kMissing, kFailed };

// Whether a failed call's errno says only that the name is not there: the
// host's own failures (a disk error) must be reported as they are, never be
// taken for a missing file, which a program may then create afresh.
bool is_missing(int code) { return code == ENOENT || code == ENOTDIR; }

// Finds the entry of folder `dir` that DOS would take for `name`, and fills
// `info` for it. An entry the listing shows but the host cannot look at (a
// link that leads nowhere, a device it will not describe) is an entry all
// the same: `info` then says no folder, and *info_error why it is unknown.
Lookup find_entry(Host& host, const std::string& dir, const std::string& name,
                  std::string* found, FileInfo* info, int* info_error) {
  *info_error = 0;
  if (host.stat_path(host.join(dir, name), info)) {
    *found = name;
    return Lookup::kFound;
  }
  int stat_error = errno;
  std::vector<std::string> names;
  if (!host.list_dir(dir, &names)) return is_missing(errno) ? Lookup::kMissing : Lookup::kFailed;
  bool any = false;
  for (const std::string& candidate : names) {
    if (!dos_names_equal(candidate, name)) continue;
    if (!any || candidate < *found) *found = candidate;
    any = true;
  }
  if (!any) return Lookup::kMissing;
  if (*found != name && host.stat_path(host.join(dir, *found), info)) return Lookup::kFound;
  if (*found != name) stat_error = errno;
  *info = FileInfo();
  *info_error = is_missing(stat_error) ? 0 : stat_error;
  return Lookup::kFound;
}

}  // namespace

bool dos_names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

DosEnvironment make_environment(DriveMap drives, const std::string& start_folder) {
  Host& host = current_machine().host();
  DosEnvironment env;
  env.drives = std::move(drives);
  env.start_folder = start_folder;
  std::string start_real = host.real_path(start_folder);
  if (start_real.empty()) start_real = start_folder;
  std::vector<std::string> start_parts = split_host_path(host, start_real);
  std::size_t best_depth = 0;
  for (int drive = 0; drive < 26; ++drive) {
    const std::string& folder = env.drives.folders[drive];
    if (folder.empty()) continue;
    std::string folder_real = host.real_path(folder);
    if (folder_real.empty()) continue;
    std::vector<std::string> folder_parts = split_host_path(host, folder_real);
    if (folder_parts.size() > start_parts.size()) continue;
    if (!std::equal(folder_parts.begin(), folder_parts.end(), start_parts.begin())) continue;
    // The deepest mapping wins, so that d=/x/cd inside c=/x plays drive D:.
    if (env.current_drive >= 0 && folder_parts.size() <= best_depth) continue;
    best_depth = folder_parts.size();
    env.current_drive = drive;
    env.current_dir.assign(start_parts.begin() + static_cast<long>(folder_parts.size()),
                           start_parts.end());
  }
  return env;
}

const DosEnvironment& environment() {
  Machine& machine = current_machine();
  if (!machine.environment) {
    Host& host = machine.host();
    host.guard_standard_streams();
    std::string value;
    bool has_value = host.get_env("DOSDRIVES", &value);
    std::string start = host.current_dir();
    if (start.empty()) machine.start_error = errno != 0 ? errno : ENOENT;
    DriveMap drives = parse_drive_map(has_value ? value.c_str() : nullptr, host.home_dir(), start);
    report_bad_entries(host, drives);
    machine.environment =
        std::make_unique<DosEnvironment>(make_environment(std::move(drives), start));
  }
  return *machine.environment;
}

void set_environment(DosEnvironment env) {
  Machine& machine = current_machine();
  machine.environment = std::make_unique<DosEnvironment>(std::move(env));
  std::fill(std::begin(machine.drive_reported), std::end(machine.drive_reported), false);
}

bool resolve_path(std::string_view dos_path, PathUse use, HostPath* out) {
  Machine& machine = current_machine();
  Host& host = machine.host();
  const DosEnvironment& env = environment();
  int drive = env.current_drive;
  bool drive_given = false;
  if (dos_path.size() >= 2 && dos_path[1] == ':' && drive_index(dos_path[0]) >= 0) {
    drive = drive_index(dos_path[0]);
    drive_given = true;
    dos_path.remove_prefix(2);
  }
  bool from_root = !dos_path.empty() && (dos_path[0] == '\\' || dos_path[0] == '/');

  // The current directory is where the program was started, and only a path
  // without a drive letter starts there: the programs never change directory,
  // and a path that names a drive ("c:vtr") starts at that drive's root.
  std::vector<std::string> parts;
  if (!drive_given && !from_root) parts = env.current_dir;
  std::string name;
  auto take_name = [&]() -> bool {
    if (name.empty() || name == ".") {
      // empty names (doubled or trailing separators) are nothing, as in DOS
    } else if (name == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!is_valid_name(name)) {
      return false;
    } else {
      parts.push_back(name);
    }
    name.clear();
    return true;
  };
  for (char c : dos_path) {
    if (c == '\\' || c == '/') {
      if (!take_name()) return set_last_error(ENOENT), false;
    } else {
      name += c;
    }
  }
  if (!take_name()) return set_last_error(ENOENT), false;

  std::string root = drive < 0 ? env.start_folder : env.drives.folders[drive];
  if (drive < 0 && root.empty()) {
    // The host could not say where the program was started.
    set_last_error(machine.start_error != 0 ? machine.start_error : ENOENT);
    return false;
  }
  FileInfo info;
  bool root_found = !root.empty() && host.stat_path(root, &info);
  if (!root_found && !root.empty() && !is_missing(errno)) {
    set_last_error(errno);
    return false;
  }
  if (!root_found || !info.is_dir) {
    report_drive(machine, drive, root);
    set_last_error(ENOENT);
    return false;
  }

  std::string host_path = root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    std::string found;
    int info_error = 0;
    Lookup lookup = find_entry(host, host_path, parts[i], &found, &info, &info_error);
    if (lookup == Lookup::kFailed) {
      set_last_error(errno);
      return false;
    }
    if (lookup == Lookup::kFound) {
      host_path = host.join(host_path, found);
      if (!last && !info.is_dir) {
        // A folder on the way that the host cannot look at is its failure,
        // not a missing folder.
        set_last_error(info_error != 0 ? info_error : ENOENT);
        return false;
      }
      continue;
    }
    if (!last || use == PathUse::kExisting) {
      set_last_error(ENOENT);
      return false;
    }
    out->path = host.join(host_path, parts[i]);
    out->exists = false;
    return true;
  }
  out->path = host_path;
  out->exists = true;
  return true;
}

}  // namespace dos
