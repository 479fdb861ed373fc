#include "dos/dos_path.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>

#include "dos/dos_error.h"
#include "dos/drive_messages.h"
#include "dos/folder_cache.h"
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

// Whether `name` is dots alone, two or more of them: DOS takes "..." for
// two folders up, "...." for three.
bool is_dots_up(const std::string& name) {
  return name.size() >= 2 && name.find_first_not_of('.') == std::string::npos;
}

}  // namespace

int drive_holding(const DriveMap& drives, const std::string& folder,
                  std::vector<std::string>* below) {
  Host& host = current_machine().host();
  std::string folder_real = host.real_path(folder);
  if (folder_real.empty()) folder_real = folder;
  std::vector<std::string> folder_parts = split_host_path(host, folder_real);
  int holding = -1;
  std::size_t best_depth = 0;
  for (int drive = 0; drive < 26; ++drive) {
    if (drives.folders[drive].empty()) continue;
    std::string drive_real = host.real_path(drives.folders[drive]);
    if (drive_real.empty()) continue;
    std::vector<std::string> drive_parts = split_host_path(host, drive_real);
    if (drive_parts.size() > folder_parts.size()) continue;
    if (!std::equal(drive_parts.begin(), drive_parts.end(), folder_parts.begin())) continue;
    // The deepest mapping wins, so that d=/x/cd inside c=/x plays drive D:.
    if (holding >= 0 && drive_parts.size() <= best_depth) continue;
    best_depth = drive_parts.size();
    holding = drive;
    below->assign(folder_parts.begin() + static_cast<long>(drive_parts.size()), folder_parts.end());
  }
  return holding;
}

DosEnvironment make_environment(DriveMap drives, const std::string& start_folder) {
  DosEnvironment env;
  env.drives = std::move(drives);
  env.start_folder = start_folder;
  env.current_drive = drive_holding(env.drives, start_folder, &env.current_dir);
  return env;
}

const DosEnvironment& MachineEnvironment::get(Host& host) {
  if (environment_) return *environment_;
  std::string start = host.current_dir();
  if (start.empty()) {
    int error = errno != 0 ? errno : ENOENT;
    // Said in plain words: "File name too long" would leave the user
    // looking for a long name in what they typed.
    start_error_ = error == ENAMETOOLONG ? kStartFolderTooLong : error;
  }
  DriveMap drives;
  if (source_ == DriveSource::kHost) {
    std::string value;
    bool has_value = host.get_env("DOSDRIVES", &value);
    drives = read_drive_map(has_value ? value.c_str() : nullptr, host.home_dir(), start,
                            dosbox_config_files(host));
    report_map_problems(drives);
  }
  environment_ = std::make_unique<DosEnvironment>(make_environment(std::move(drives), start));
  return *environment_;
}

void MachineEnvironment::set(DosEnvironment env) {
  environment_ = std::make_unique<DosEnvironment>(std::move(env));
  std::fill(std::begin(reported_), std::end(reported_), false);
}

bool MachineEnvironment::first_report_of(int drive) {
  bool& reported = reported_[drive < 0 ? 26 : drive];
  if (reported) return false;
  reported = true;
  return true;
}

const DosEnvironment& environment() {
  Machine& machine = current_machine();
  // Reading the drive map opens files, and none may get the number of a
  // closed standard stream.
  if (!machine.environment().known()) machine.console().guard_streams();
  return machine.environment().get(machine.host());
}

void set_environment(DosEnvironment env) { current_machine().environment().set(std::move(env)); }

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
  // Room for every name at once: a path is resolved for each file a run
  // opens, looks at or removes.
  typed->names.reserve(
      static_cast<std::size_t>(std::count_if(dos_path.begin(), dos_path.end(), is_separator)) + 1);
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
  parts.reserve(env.current_dir.size() + typed.names.size());
  if (!typed.from_root && parsed->drive == env.current_drive) {
    for (const std::string& host_name : env.current_dir) parts.push_back({host_name, true});
  }
  for (std::string& name : typed.names) {
    // DOS drops every space of a path before it reads the names.
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    if (name.empty() || name == ".") continue;
    if (is_dots_up(name)) {
      for (std::size_t up = 1; up < name.size() && !parts.empty(); ++up) parts.pop_back();
      continue;
    }
    std::string dos;
    if (!dos_name(name, &dos)) return false;
    parts.push_back({std::move(dos), false});
  }
  return true;
}

// The host folder that is the root of `drive` (the start folder where there
// is no drive), or "" when the host could not say where the program was
// started, with the last error set; "" for an unmapped drive too.
std::string drive_root(const DosEnvironment& env, int drive) {
  std::string root = drive < 0 ? env.start_folder : env.drives.folders[drive];
  if (drive < 0 && root.empty()) {
    int error = current_machine().environment().start_error();
    set_last_error(error != 0 ? error : ENOENT);
  }
  return root;
}

// Whether `root`, the root of `drive`, is a folder to use; false with the
// last error set when it is not: an unmapped drive or a missing folder is
// reported once, as a missing folder would be; the host's own failure to
// look is its failure.
bool is_usable_drive_root(const DosEnvironment& env, int drive, const std::string& root) {
  FileInfo info;
  bool root_found = !root.empty() && current_machine().host().stat_path(root, &info);
  if (!root_found && !root.empty() && !is_missing(errno)) {
    set_last_error(errno);
    return false;
  }
  if (!root_found || !info.is_dir) {
    report_drive(env.drives, drive, root);
    set_last_error(ENOENT);
    return false;
  }
  return true;
}

// How far a walk got.
enum class Walk {
  kFound,     // every name was found; *host_path is the entry
  kLastFree,  // all but the last were folders; *host_path is the new entry
  kFailed,    // the last error is set
};

// Whether host path `path` is a folder on a walk's way; false with the last
// error set when it is not: a folder the host cannot look at is its
// failure, not a missing folder.
bool is_folder_on_the_way(Host& host, const std::string& path) {
  FileInfo info;
  bool looked = host.stat_path(path, &info);
  if (!looked && !is_missing(errno)) {
    set_last_error(errno);
    return false;
  }
  if (!looked || !info.is_dir) {
    set_last_error(ENOENT);
    return false;
  }
  return true;
}

// Walks from `root` down `parts`, each typed name found in the DOS view of
// its folder, each folder on the way looked at once: a name that is missing,
// or is no folder where one is needed, is a missing file; a folder the host
// cannot list or look at is the host's failure. A last name that may be new
// is looked for on the host as well (FolderCache::find_new).
//
// A folder's view looks at the folder before a typed name is found in it,
// and tells a missing folder, a file in its place and the host's failure
// apart as is_folder_on_the_way() does; so a folder is looked at here only
// where no view of it follows (a host name next), or where its view could
// not tell (a new last name is missing from a missing folder too).
Walk walk_folders(const std::string& root, const std::vector<PathPart>& parts, NameStyle style,
                  PathUse use, std::string* host_path) {
  Host& host = current_machine().host();
  FolderCache& cache = current_machine().folder_cache();
  *host_path = root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    std::string found = parts[i].name;
    Lookup lookup = parts[i].is_host_name ? Lookup::kFound
                    : last && use != PathUse::kExisting
                        ? cache.find_new(*host_path, parts[i].name, style, &found)
                        : cache.find(*host_path, parts[i].name, style, &found);
    if (lookup == Lookup::kFailed) {
      set_last_error(errno);
      return Walk::kFailed;
    }
    if (lookup == Lookup::kMissing && !last) {
      set_last_error(ENOENT);
      return Walk::kFailed;
    }
    // The drive's folder is resolve_path()'s to look at.
    if (last && lookup == Lookup::kMissing && i > 0 && !is_folder_on_the_way(host, *host_path))
      return Walk::kFailed;
    *host_path = host.paths().join(*host_path, found);
    if (last) return lookup == Lookup::kFound ? Walk::kFound : Walk::kLastFree;
    if (parts[i + 1].is_host_name && !is_folder_on_the_way(host, *host_path)) return Walk::kFailed;
  }
  return Walk::kFound;
}

}  // namespace

bool resolve_path(std::string_view dos_path, PathUse use, HostPath* out) {
  const DosEnvironment& env = environment();
  ParsedPath parsed;
  if (!parse_dos_path(dos_path, env, &parsed)) return set_last_error(ENOENT), false;
  std::string root = drive_root(env, parsed.drive);
  if (root.empty() && parsed.drive < 0) return false;
  // A typed name first is looked for in the root's view, which looks at the
  // root itself: the root is looked at here first only where no view of it
  // follows. Where the walk then fails, or finds no first name (which a
  // missing root gives too), a root that is no folder to use is the reason.
  const std::vector<PathPart>& parts = parsed.parts;
  bool root_in_view = !root.empty() && !parts.empty() && !parts[0].is_host_name;
  if (!root_in_view && !is_usable_drive_root(env, parsed.drive, root)) return false;
  std::string host_path;
  Walk walk = walk_folders(root, parts, env.drives.name_style, use, &host_path);
  bool root_unsure = walk == Walk::kFailed || (walk == Walk::kLastFree && parts.size() == 1);
  if (root_in_view && root_unsure && !is_usable_drive_root(env, parsed.drive, root)) return false;
  if (walk == Walk::kFailed) return false;
  bool exists = walk == Walk::kFound;
  if (!exists && use == PathUse::kExisting) return set_last_error(ENOENT), false;
  out->path = std::move(host_path);
  out->root = std::move(root);
  out->exists = exists;
  out->read_only = parsed.drive >= 0 && env.drives.read_only[parsed.drive];
  return true;
}

}  // namespace dos
