#include "dos/dos_path.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "dos/dos_error.h"
#include "dos/drive_messages.h"
#include "dos/host/host_conventions.h"
#include "dos/machine.h"

namespace dos {
namespace {

// The names of host path `path`. Only the host's own separators split it: on
// POSIX a backslash is part of a name, and a folder named "..\\x" must not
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

enum class Lookup { kFound, kMissing, kFailed };

// Whether a failed call's errno says only that the name is not there: the
// host's own failures (a disk error) must be reported as they are, never be
// taken for a missing file, which a program may then create afresh.
bool is_missing(int code) { return code == ENOENT || code == ENOTDIR; }

// Finds the entry of folder `dir` that DOS sees as `name` (a DOS name, in
// capitals), by the names `style` makes up.
Lookup find_entry(Host& host, const std::string& dir, const std::string& name, NameStyle style,
                  std::string* found) {
  std::vector<std::string> names;
  if (!host.list_dir(dir, &names)) return is_missing(errno) ? Lookup::kMissing : Lookup::kFailed;
  FolderView view = view_of_folder(std::move(names), style);
  int index = find_in_folder(view, name);
  if (index < 0) return Lookup::kMissing;
  *found = view.host_names[static_cast<std::size_t>(index)];
  return Lookup::kFound;
}

// Whether `name` is dots alone, two or more of them: DOS takes "..." for
// two folders up, "...." for three.
bool is_dots_up(const std::string& name) {
  return name.size() >= 2 && name.find_first_not_of('.') == std::string::npos;
}

}  // namespace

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
    guard_standard_streams(machine);
    Host& host = machine.host();
    std::string start = host.current_dir();
    if (start.empty()) {
      int error = errno != 0 ? errno : ENOENT;
      // Said in plain words: "File name too long" would leave the user
      // looking for a long name in what they typed.
      machine.start_error = error == ENAMETOOLONG ? kStartFolderTooLong : error;
    }
    DriveMap drives;
    if (machine.drive_source == DriveSource::kHost) {
      std::string value;
      bool has_value = host.get_env("DOSDRIVES", &value);
      drives = read_drive_map(has_value ? value.c_str() : nullptr, host.home_dir(), start,
                              dosbox_config_files(host));
      report_map_problems(drives);
    }
    machine.environment =
        std::make_unique<DosEnvironment>(make_environment(std::move(drives), start));
  }
  return *machine.environment;
}

void set_environment(DosEnvironment env) {
  current_machine().environment = std::make_unique<DosEnvironment>(std::move(env));
  forget_reported_drives();
}

bool resolve_path(std::string_view dos_path, PathUse use, HostPath* out) {
  Machine& machine = current_machine();
  Host& host = machine.host();
  const DosEnvironment& env = environment();
  // DOS takes a path that starts with a space for no name at all. (An empty
  // one is the current directory here: the folder an empty answer names.)
  if (!dos_path.empty() && dos_path[0] == ' ') return set_last_error(ENOENT), false;
  int drive = env.current_drive;
  bool drive_given = false;
  if (dos_path.size() >= 2 && dos_path[1] == ':' && drive_index(dos_path[0]) >= 0) {
    drive = drive_index(dos_path[0]);
    drive_given = true;
    dos_path.remove_prefix(2);
  }
  bool from_root = !dos_path.empty() && (dos_path[0] == '\\' || dos_path[0] == '/');

  // A relative path starts in its drive's current directory: on the drive
  // the program was started on, the folder it was started in ("c:vtr" too,
  // when that is C:), on any other drive the root, since the programs never
  // change directory. The current directory's names are host names already;
  // the typed ones are DOS names, to be found in the DOS view of each folder.
  struct Part {
    std::string name;
    bool is_host_name;
  };
  std::vector<Part> parts;
  if (!from_root && (!drive_given || drive == env.current_drive)) {
    for (const std::string& host_name : env.current_dir) parts.push_back({host_name, true});
  }
  std::string name;
  auto take_name = [&]() -> bool {
    // DOS drops every space of a path before it reads the names.
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    if (name.empty() || name == ".") {
      // empty names (doubled or trailing separators) are nothing, as in DOS
    } else if (is_dots_up(name)) {
      for (std::size_t up = 1; up < name.size() && !parts.empty(); ++up) parts.pop_back();
    } else {
      std::string dos;
      if (!dos_name(name, &dos)) return false;
      parts.push_back({dos, false});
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
    report_drive(env.drives, drive, root);
    set_last_error(ENOENT);
    return false;
  }

  bool read_only = drive >= 0 && env.drives.read_only[drive];
  std::string host_path = root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    std::string found = parts[i].name;
    Lookup lookup = parts[i].is_host_name
                        ? Lookup::kFound
                        : find_entry(host, host_path, parts[i].name, env.drives.name_style, &found);
    if (lookup == Lookup::kFailed) {
      set_last_error(errno);
      return false;
    }
    if (lookup == Lookup::kFound) {
      host_path = host.join(host_path, found);
      if (!last) {
        // A folder on the way that the host cannot look at is its failure,
        // not a missing folder.
        bool looked = host.stat_path(host_path, &info);
        if (!looked && !is_missing(errno)) {
          set_last_error(errno);
          return false;
        }
        if (!looked || !info.is_dir) {
          set_last_error(ENOENT);
          return false;
        }
      }
      continue;
    }
    if (!last || use == PathUse::kExisting) {
      set_last_error(ENOENT);
      return false;
    }
    out->path = host.join(host_path, parts[i].name);
    // The new name may be taken on the host by an entry DOS sees under
    // another name (".L" on the host shows as a made-up name): making the
    // new file would write over that entry.
    bool taken = host.stat_path(out->path, &info);
    if (taken || !is_missing(errno)) {
      set_last_error(taken ? EEXIST : errno);
      return false;
    }
    out->root = root;
    out->exists = false;
    out->read_only = read_only;
    return true;
  }
  out->path = host_path;
  out->root = root;
  out->exists = true;
  out->read_only = read_only;
  return true;
}

}  // namespace dos
