#include "dos/dos_path.h"

#include <algorithm>
#include <cerrno>
#include <map>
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
    if (host.paths().is_separator(c)) {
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

// The DOS view of folder `dir`: the one the machine holds when it was sure
// and one look at the folder shows it unchanged since, else the folder read
// again (and held, where its file system's stamps tell its changes). A new
// listing that holds what the held view holds keeps that view: working out
// the names of a large folder costs more than reading it. Null, with errno
// set, when the folder cannot be read.
const FolderView* folder_view(Host& host, const std::string& dir, NameStyle style) {
  std::map<std::string, HeldFolder>& folders = current_machine().folders;
  auto held = folders.find(dir);
  bool reusable =
      held != folders.end() && held->second.made_up.empty() && held->second.style == style;
  FileInfo stamp;
  if (reusable && held->second.sure) {
    // A look that fails is the host's failure, as a failed listing is.
    if (!host.stat_path(dir, &stamp)) return nullptr;
    HeldFolder& folder = held->second;
    if (same_folder_stamp(stamp, folder.stamp)) {
      if (folder.names_changed) {
        folder.view = view_of_folder(std::move(folder.view.host_names), style);
        folder.names_changed = false;
        folder.appended.clear();
      }
      return &folder.view;
    }
  }
  // The clock is read before the folder is looked at and the folder before
  // it is listed: a change after the look gets a later stamp unless it falls
  // within the clock's tick of the look.
  FolderClock clock;
  bool keep = host.folder_clock(dir, &clock);
  if (keep && !host.stat_path(dir, &stamp)) return nullptr;
  std::vector<std::string> names;
  if (!host.list_dir(dir, &names)) {
    if (held != folders.end()) folders.erase(held);
    return nullptr;
  }
  HeldFolder& folder = folders[dir];
  if (!reusable || folder.names_changed || !same_entries(names, folder)) {
    folder.view = view_of_folder(std::move(names), style);
    folder.appended.clear();
  }
  folder.stamp = stamp;
  folder.style = style;
  folder.sure = keep && stamp.is_dir && stamp.modified < clock.now - clock.tick;
  folder.names_changed = false;
  folder.made_up.clear();
  return &folder.view;
}

// Finds the entry of folder `dir` that DOS sees as `name` (a DOS name, in
// capitals), by the names `style` makes up.
Lookup find_entry(Host& host, const std::string& dir, const std::string& name, NameStyle style,
                  std::string* found) {
  const FolderView* view = folder_view(host, dir, style);
  if (view == nullptr) return is_missing(errno) ? Lookup::kMissing : Lookup::kFailed;
  int index = find_in_folder(*view, name);
  if (index < 0) return Lookup::kMissing;
  *found = view->host_names[static_cast<std::size_t>(index)];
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

bool split_dos_path(std::string_view dos_path, TypedPath* typed) {
  // DOS takes a path that starts with a space for no name at all. (An empty
  // one is the current directory here: the folder an empty answer names.)
  if (!dos_path.empty() && dos_path[0] == ' ') return false;
  *typed = TypedPath();
  if (dos_path.size() >= 2 && dos_path[1] == ':' && drive_index(dos_path[0]) >= 0) {
    typed->drive = drive_index(dos_path[0]);
    dos_path.remove_prefix(2);
  }
  auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  typed->from_root = !dos_path.empty() && is_separator(dos_path[0]);
  std::string name;
  for (char c : dos_path) {
    if (!is_separator(c)) {
      name += c;
      continue;
    }
    if (!name.empty()) typed->names.push_back(name);
    name.clear();
  }
  if (!name.empty()) typed->names.push_back(name);
  return true;
}

bool is_from_drive_root(std::string_view dos_path) {
  TypedPath typed;
  return split_dos_path(dos_path, &typed) && typed.drive >= 0 && typed.from_root;
}

namespace {

// One name of a path on its way to the host: a host name where it comes from
// the current directory, a DOS name where it was typed.
struct PathPart {
  std::string name;
  bool is_host_name;
};

// A DOS path as DOS reads it, before any folder is looked at.
struct ParsedPath {
  int drive = -1;  // the drive it is on; -1: no drive, the start folder
  std::vector<PathPart> parts;
};

// Reads `dos_path` as DOS does: its drive (the current one unless a letter
// names another), then its names, each made the name DOS makes of it, with
// "." dropped and dots up taking back names. A relative path starts in its
// drive's current directory: on the drive the program was started on, the
// folder it was started in ("c:vtr" too, when that is C:), on any other
// drive the root, since the programs never change directory. False when a
// name is one DOS refuses.
bool parse_dos_path(std::string_view dos_path, const DosEnvironment& env, ParsedPath* parsed) {
  TypedPath typed;
  if (!split_dos_path(dos_path, &typed)) return false;
  parsed->drive = typed.drive >= 0 ? typed.drive : env.current_drive;
  std::vector<PathPart>& parts = parsed->parts;
  if (!typed.from_root && parsed->drive == env.current_drive) {
    for (const std::string& host_name : env.current_dir) parts.push_back({host_name, true});
  }
  for (std::string name : typed.names) {
    // DOS drops every space of a path before it reads the names.
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    if (name.empty() || name == ".") continue;
    if (is_dots_up(name)) {
      for (std::size_t up = 1; up < name.size() && !parts.empty(); ++up) parts.pop_back();
      continue;
    }
    std::string dos;
    if (!dos_name(name, &dos)) return false;
    parts.push_back({dos, false});
  }
  return true;
}

// The host folder that is the root of `drive` (the start folder where there
// is no drive), or "" with the last error set when there is none to use: an
// unmapped drive or a missing folder is reported once, as a missing folder
// would be; the host's own failure to look is its failure.
std::string find_drive_root(const DosEnvironment& env, int drive) {
  Machine& machine = current_machine();
  std::string root = drive < 0 ? env.start_folder : env.drives.folders[drive];
  if (drive < 0 && root.empty()) {
    // The host could not say where the program was started.
    set_last_error(machine.start_error != 0 ? machine.start_error : ENOENT);
    return "";
  }
  FileInfo info;
  bool root_found = !root.empty() && machine.host().stat_path(root, &info);
  if (!root_found && !root.empty() && !is_missing(errno)) {
    set_last_error(errno);
    return "";
  }
  if (!root_found || !info.is_dir) {
    report_drive(env.drives, drive, root);
    set_last_error(ENOENT);
    return "";
  }
  return root;
}

// How far a walk got.
enum class Walk {
  kFound,     // every name was found; *host_path is the entry
  kLastFree,  // all but the last were folders; *host_path is the folder
  kFailed,    // the last error is set
};

// Walks from `root` down `parts`, each typed name found in the DOS view of
// its folder, each folder on the way looked at: a name that is missing, or
// is no folder where one is needed, is a missing file; a folder the host
// cannot list or look at is the host's failure.
Walk walk_folders(const std::string& root, const std::vector<PathPart>& parts, NameStyle style,
                  std::string* host_path) {
  Host& host = current_machine().host();
  *host_path = root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    std::string found = parts[i].name;
    Lookup lookup = parts[i].is_host_name
                        ? Lookup::kFound
                        : find_entry(host, *host_path, parts[i].name, style, &found);
    if (lookup == Lookup::kFailed) {
      set_last_error(errno);
      return Walk::kFailed;
    }
    if (lookup == Lookup::kMissing) {
      if (!last) {
        set_last_error(ENOENT);
        return Walk::kFailed;
      }
      return Walk::kLastFree;
    }
    *host_path = host.paths().join(*host_path, found);
    if (last) break;
    // A folder on the way that the host cannot look at is its failure, not a
    // missing folder.
    FileInfo info;
    bool looked = host.stat_path(*host_path, &info);
    if (!looked && !is_missing(errno)) {
      set_last_error(errno);
      return Walk::kFailed;
    }
    if (!looked || !info.is_dir) {
      set_last_error(ENOENT);
      return Walk::kFailed;
    }
  }
  return Walk::kFound;
}

// Whether host path `path`, where DOS sees no entry, is free on the host too:
// the new name may be taken by an entry DOS sees under another name (".L" on
// the host shows as a made-up name), and making the new file would write over
// that entry. Sets the last error when it is not.
bool new_name_is_free(const std::string& path) {
  FileInfo info;
  bool taken = current_machine().host().stat_path(path, &info);
  if (taken || !is_missing(errno)) {
    set_last_error(taken ? EEXIST : errno);
    return false;
  }
  return true;
}

}  // namespace

bool resolve_path(std::string_view dos_path, PathUse use, HostPath* out) {
  const DosEnvironment& env = environment();
  ParsedPath parsed;
  if (!parse_dos_path(dos_path, env, &parsed)) return set_last_error(ENOENT), false;
  std::string root = find_drive_root(env, parsed.drive);
  if (root.empty()) return false;
  std::string host_path;
  Walk walk = walk_folders(root, parsed.parts, env.drives.name_style, &host_path);
  if (walk == Walk::kLastFree && use != PathUse::kExisting) {
    std::string folder = host_path;
    host_path = current_machine().host().paths().join(folder, parsed.parts.back().name);
    if (!new_name_is_free(host_path)) {
      if (last_error() != EEXIST) return false;
      // Another program may have made the file since the folder was read
      // (a second installer writing the same file): a new reading of the
      // folder shows whether DOS sees it now. One it still does not see is
      // an entry DOS shows under another name, not to be written over.
      current_machine().folders.erase(folder);
      walk = walk_folders(root, parsed.parts, env.drives.name_style, &host_path);
      if (walk == Walk::kLastFree) return set_last_error(EEXIST), false;
    }
  }
  if (walk == Walk::kFailed) return false;
  bool exists = walk == Walk::kFound;
  if (!exists && use == PathUse::kExisting) return set_last_error(ENOENT), false;
  out->path = host_path;
  out->root = root;
  out->exists = exists;
  out->read_only = parsed.drive >= 0 && env.drives.read_only[parsed.drive];
  return true;
}

}  // namespace dos
