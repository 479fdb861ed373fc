#include "dos/path_explainer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "dos/ascii.h"
#include "dos/dos_error.h"
#include "dos/dos_name.h"
#include "dos/dos_path.h"
#include "dos/drive_messages.h"
#include "dos/machine.h"
#include "dos/shown_text.h"

// Implementation details: the path is resolved by resolve_path itself, one
// name longer at a time, so that the words follow exactly the rules an open
// follows (spaces, dots, the current folder, the names DOS makes up) and
// tell where the first name that fails stops. A path has a handful of names,
// so looking at a folder again for each costs nothing a user would see. A
// name typed as the host shows it, where DOS shows a made-up name, is the
// common slip of a user of today: the words give the name to type. So is a
// folder typed as a file manager shows it; the DOS path for it is built from
// the drive that holds it and the views of the folders below, and given
// only when a resolution of it leads back to that very folder.

namespace dos {
namespace {

std::string letter_of(int drive) { return std::string(1, static_cast<char>('A' + drive)); }

std::string lower(std::string text) {
  for (char& c : text) c = ascii_lower(c);
  return text;
}

// Why the start of a path on `drive` (-1: none, the start folder), its root
// or its current folder, cannot be reached with `error`.
std::string why_start_failed(int drive, int error) {
  // Without a drive the path starts in the folder the program was started
  // in, and the error says what is wrong with it.
  if (drive < 0) return error_text(error);
  const std::string& folder = environment().drives.folders[drive];
  std::string words = "drive " + letter_of(drive) + ": is ";
  if (folder.empty()) return words + "not mapped to a host folder";
  words += "mapped to " + shown_text(folder);
  if (error == ENOENT) return words + ", which is no folder";
  return words + ": " + error_text(error);
}

// The words that give the name to type where host folder `dir` holds
// `typed` but for the case of its letters, and DOS shows it under a name
// other than `wanted`; "" where it holds no such entry.
std::string name_to_type(const std::string& dir, const std::string& typed,
                         const std::string& wanted, bool last) {
  NameList names;
  if (!current_machine().host().list_dir(dir, &names)) return "";
  std::vector<std::string> shown = dos_view_of_folder(names, environment().drives.name_style);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (dos_names_equal(names[i], typed) && shown[i] != wanted) {
      return std::string("DOS sees the host ") + (last ? "file " : "folder ") +
             shown_text(std::string(names[i])) + " as " + shown[i] + ", so type " +
             lower(shown[i]) + " for it";
    }
  }
  return "";
}

// What read-only `drive` is, for a reason: the drive of the disk image it
// holds (the installer's disk), or a CD-ROM drive.
std::string read_only_drive(int drive) {
  const std::vector<std::string>& images = environment().drives.images[drive];
  if (!images.empty()) return "holds the disk image " + shown_text(images.front());
  return "is a CD-ROM drive";
}

// Why the name `typed` was not found in host folder `dir`, when the walk
// failed there with `walk_error` and the caller's operation with `error`.
std::string why_name_failed(const std::string& dir, const std::string& typed, bool last,
                            int walk_error, int error, int cd_rom_drive) {
  std::string wanted;
  if (!dos_name(typed, &wanted)) return "DOS takes no name '" + shown_text(typed) + "'";
  std::string folder = shown_text(dir);
  FileInfo info;
  if (current_machine().host().stat_path(dir, &info) && !info.is_dir) {
    return "the host file " + folder + " is no folder";
  }
  if (walk_error != ENOENT) {
    return "the host folder " + folder + " cannot be read: " + error_text(walk_error);
  }
  std::string to_type = name_to_type(dir, typed, wanted, last);
  if (!to_type.empty()) return to_type;
  if (last && error != ENOENT) {
    return "nothing new can be made in the host folder " + folder + ": " + error_text(error);
  }
  std::string words = "the host folder " + folder + " has no " + shown_text(wanted);
  // A folder that is missing on a CD-ROM drive could not have been made.
  if (!last && cd_rom_drive >= 0) {
    words += "; drive " + letter_of(cd_rom_drive) + ": " + read_only_drive(cd_rom_drive) +
             ", where DOS programs can make no folder";
  }
  return words;
}

// The host folder that `typed` names when it is read as an absolute host
// path (the host's own root, "/" or "C:\"), where its names but perhaps the
// last lead to host folders that exist; "" otherwise. *depth gets how many
// names the folder takes.
std::string host_folder_typed(std::string_view dos_path, const TypedPath& typed,
                              std::size_t* depth) {
  const HostPaths& paths = current_machine().host().paths();
  if (!paths.is_absolute(std::string(dos_path)) || !typed.from_root) return "";
  bool windows = paths.family == HostFamily::kWindows;
  if (windows != (typed.drive >= 0)) return "";
  // The root as typed: the words show the folder as the user wrote it.
  std::string folder = windows ? std::string(dos_path.substr(0, 3)) : "/";
  *depth = 0;
  for (const std::string& name : typed.names) {
    std::string next = paths.join(folder, name);
    FileInfo info;
    if (!current_machine().host().stat_path(next, &info) || !info.is_dir) break;
    folder = next;
    ++*depth;
  }
  if (*depth == 0 || *depth + 1 < typed.names.size()) return "";
  return folder;
}

// The DOS path that reaches host folder `folder`: its drive and the names
// DOS shows for the host names below the drive's folder; "" where no drive
// holds it or DOS shows one of them under no name that leads there.
std::string dos_path_reaching(const std::string& folder) {
  Host& host = current_machine().host();
  const DriveMap& drives = environment().drives;
  std::vector<std::string> below;
  int drive = drive_holding(drives, folder, &below);
  if (drive < 0) return "";
  std::string dos_path = lower(letter_of(drive)) + ":\\";
  std::string dir = drives.folders[drive];
  for (std::size_t i = 0; i < below.size(); ++i) {
    NameList names;
    if (!host.list_dir(dir, &names)) return "";
    std::vector<std::string> shown = dos_view_of_folder(names, drives.name_style);
    auto at = std::find(names.begin(), names.end(), below[i]);
    if (at == names.end()) return "";
    dos_path += (i == 0 ? "" : "\\") + lower(shown[static_cast<std::size_t>(at - names.begin())]);
    dir = host.paths().join(dir, below[i]);
  }
  // Only a path that an open would follow to that very folder is worth
  // giving: a view read between two changes of the folder may differ.
  HostPath reached;
  if (!resolve_path(dos_path, PathUse::kExisting, &reached)) return "";
  std::string reached_real = host.real_path(reached.path);
  std::string folder_real = host.real_path(folder);
  if (reached_real.empty() || reached_real != folder_real) return "";
  return dos_path;
}

// The words for `typed`, whose DOS reading failed at name `failed_at`, when
// it is a host path that names a folder DOS reaches by a path of its own:
// the user typed where the folder is on the host, not on the drive. The
// DOS reading must fail inside that folder's names; a failure below them is
// one of the DOS path. "" otherwise.
std::string typed_as_host_path(std::string_view dos_path, const TypedPath& typed,
                               std::size_t failed_at) {
  std::size_t depth = 0;
  std::string host_folder = host_folder_typed(dos_path, typed, &depth);
  if (host_folder.empty() || failed_at >= depth) return "";
  std::string dos_folder = dos_path_reaching(host_folder);
  if (dos_folder.empty()) return "";
  return shown_text(host_folder) + " is a host path; DOS reaches that folder as " + dos_folder;
}

// `path` as one word of the host's usual shell: as it is where the shell
// reads it so, else quoted.
std::string shell_word(const std::string& path) {
  bool windows = current_machine().host().conventions().family == HostFamily::kWindows;
  const char* plain = windows ? "\\:._-" : "/._-+,:@%~";
  bool quote = path.empty();
  for (char c : path) {
    char letter = ascii_lower(c);
    bool alphanumeric = (letter >= 'a' && letter <= 'z') || (c >= '0' && c <= '9');
    if (!alphanumeric && std::strchr(plain, c) == nullptr) quote = true;
  }
  if (!quote) return path;
  // No Windows name holds a double quote; a POSIX one may hold a single one.
  if (windows) return '"' + path + '"';
  std::string word = "'";
  for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// Why the host file `path`, which `info` describes, refused the operation
// with `error` for a cause that the user puts right at the file itself, and
// how: "" for any other cause.
std::string why_file_refused(const std::string& path, const FileInfo& info, int error) {
  std::string shown = shown_text(path);
  if (error == kFileInUse) {
    return "the host file " + shown + " is open in another program; close it there and run again";
  }
  // Readable, but not to be written by its owner: the user marked it so, and
  // can undo it.
  if ((error == EACCES || error == EPERM) && !info.is_dir && (info.mode & 0600) == 0400) {
    bool windows = current_machine().host().conventions().family == HostFamily::kWindows;
    return "the host file " + shown +
           " is marked read-only; to clear the mark: " + (windows ? "attrib -r " : "chmod u+w ") +
           shell_word(shown);
  }
  return "";
}

// Why the host entry `path`, which the whole path leads to, refused the
// operation with `error`.
std::string why_entry_failed(const std::string& path, int error) {
  std::string shown = shown_text(path);
  FileInfo info;
  if (current_machine().host().stat_path(path, &info)) {
    if (info.is_dir) return "the host folder " + shown + " is no file";
    std::string refused = why_file_refused(path, info, error);
    if (!refused.empty()) return refused;
  } else if (error == kFileInUse) {
    return why_file_refused(path, FileInfo{}, error);
  }
  return "the host file " + shown + ": " + error_text(error);
}

}  // namespace

namespace {

// Why `dos_path` failed with `error`, and whether it stopped at its start
// (its drive, or the folder the program was started in).
struct Explanation {
  std::string words;
  bool at_start = false;
};

Explanation explain(std::string_view dos_path, int error) {
  if (error == last_error() && !last_reason().empty()) return {last_reason()};
  TypedPath typed;
  if (!split_dos_path(dos_path, &typed)) return {"DOS takes no path that starts with a space"};
  const DosEnvironment& env = environment();
  int drive = typed.drive >= 0 ? typed.drive : env.current_drive;
  int cd_rom_drive = drive >= 0 && env.drives.read_only[drive] ? drive : -1;
  if (cd_rom_drive >= 0 && is_permission_error(error)) {
    bool image = !env.drives.images[drive].empty();
    return {"drive " + letter_of(drive) + ": " + read_only_drive(drive) +
            ", which DOS programs may only read" +
            (image ? "" : " (" + shown_text(drive_map_source(env.drives)) + ")")};
  }
  std::string start = typed.drive >= 0 ? letter_of(typed.drive) + ":" : "";
  if (typed.from_root) start += '\\';
  HostPath reached;
  if (!resolve_path(start, PathUse::kExisting, &reached)) {
    int start_error = last_error();
    std::string as_host_path = typed_as_host_path(dos_path, typed, 0);
    if (!as_host_path.empty()) return {as_host_path};
    return {why_start_failed(drive, start_error), true};
  }
  std::string walked = start;
  for (std::size_t i = 0; i < typed.names.size(); ++i) {
    walked += (i == 0 ? "" : "\\") + typed.names[i];
    HostPath next;
    if (!resolve_path(walked, PathUse::kExisting, &next)) {
      int walk_error = last_error();
      std::string as_host_path = typed_as_host_path(dos_path, typed, i);
      if (!as_host_path.empty()) return {as_host_path};
      return {why_name_failed(reached.path, typed.names[i], i + 1 == typed.names.size(), walk_error,
                              error, cd_rom_drive)};
    }
    reached = next;
  }
  return {why_entry_failed(reached.path, error)};
}

}  // namespace

std::string why_path_failed(std::string_view dos_path, int error) {
  return explain(dos_path, error).words;
}

std::string path_failure_reason(std::string_view dos_path, int error) {
  bool layer_told = error == last_error() && !last_reason().empty();
  Explanation why = explain(dos_path, error);
  // The layer's reason is a sentence of its own, which names its file; a
  // drive that cannot be used the layer tells where it looks at it.
  if (layer_told) return why.words;
  if (why.at_start) return "";
  return shown_text(dos_path) + ": " + why.words;
}

std::string write_failure_reason(std::string_view dos_path, int error) {
  if (error == 0) return "";
  // The layer's reason is a sentence of its own, which names its file.
  if (error == last_error() && !last_reason().empty()) return last_reason();
  std::string refused = file_refusal_reason(dos_path, error);
  if (!refused.empty()) return refused;
  HostPath found;
  std::string where;
  if (resolve_path(dos_path, PathUse::kExistingOrNew, &found)) {
    where = " (the host file " + shown_text(found.path) + ")";
  }
  return shown_text(dos_path) + where + ": " + error_text(error);
}

std::string file_refusal_reason(std::string_view dos_path, int error) {
  if (error != kFileInUse && !is_permission_error(error)) return "";
  HostPath found;
  if (!resolve_path(dos_path, PathUse::kExisting, &found)) return "";
  FileInfo info;
  bool known = current_machine().host().stat_path(found.path, &info);
  if (!known && error != kFileInUse) return "";
  std::string refused = why_file_refused(found.path, known ? info : FileInfo{}, error);
  return refused.empty() ? "" : shown_text(dos_path) + ": " + refused;
}

std::string host_path_in_full(std::string_view host_path) {
  Host& host = current_machine().host();
  std::string path(host_path);
  std::string current = host.paths().is_absolute(path) ? "" : host.current_dir();
  return shown_text(current.empty() ? path : host.paths().join(current, path));
}

std::string with_host_path(std::string_view dos_path) {
  std::string words(dos_path);
  HostPath found;
  if (!resolve_path(dos_path, PathUse::kExistingOrNew, &found)) return words;
  FileInfo info;
  bool folder = current_machine().host().stat_path(found.path, &info) && info.is_dir;
  return words + (folder ? " (the host folder " : " (the host file ") +
         host_path_in_full(found.path) + ")";
}

bool on_read_only_drive(std::string_view dos_path) {
  const DosEnvironment& env = environment();
  TypedPath typed;
  split_dos_path(dos_path, &typed);
  int drive = typed.drive >= 0 ? typed.drive : env.current_drive;
  return drive >= 0 && env.drives.read_only[drive];
}

bool folder_exists(std::string_view dos_path) {
  HostPath found;
  if (!resolve_path(dos_path, PathUse::kExisting, &found)) return false;
  FileInfo info;
  return current_machine().host().stat_path(found.path, &info) && info.is_dir;
}

}  // namespace dos
