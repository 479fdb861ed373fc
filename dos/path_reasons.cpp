#include "dos/path_reasons.h"

#include <cerrno>
#include <vector>

#include "dos/ascii.h"
#include "dos/dos_error.h"
#include "dos/dos_name.h"
#include "dos/dos_path.h"
#include "dos/drive_messages.h"
#include "dos/machine.h"

// Implementation details: the path is walked again as resolve_path walks
// it, name by name, so that the reason can say where it stopped. A name the
// user typed as the host shows it, where DOS shows a made-up name, is the
// common slip of a user of today: the reason gives the name to type.

namespace dos {
namespace {

std::string letter_of(int drive) { return std::string(1, static_cast<char>('A' + drive)); }

std::string lower(std::string text) {
  for (char& c : text) {
    c = ascii_lower(c);
  }
  return text;
}

// The entry of host folder `dir` whose host name is `typed` but for the
// case of its letters, with the name DOS shows for it; false when there is
// none or DOS shows it under that very name.
bool long_name_typed(Host& host, const std::string& dir, const std::string& typed, NameStyle style,
                     std::string* host_name, std::string* shown) {
  std::vector<std::string> names;
  if (!host.list_dir(dir, &names)) return false;
  std::vector<std::string> views = dos_view_of_folder(names, style);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].size() == typed.size() && dos_names_equal(names[i], typed)) {
      *host_name = names[i];
      *shown = views[i];
      return true;
    }
  }
  return false;
}

}  // namespace

std::string path_failure_reason(std::string_view dos_path, int error) {
  Machine& machine = current_machine();
  Host& host = machine.host();
  // Told already where it happened.
  if (error == EBUSY || (error == EPERM && host.is_superuser())) return "";
  const DosEnvironment& env = environment();
  TypedPath typed;
  split_dos_path(dos_path, &typed);
  int drive = typed.drive >= 0 ? typed.drive : env.current_drive;
  std::string shown_path(dos_path);
  if (drive >= 0 && env.drives.read_only[drive] &&
      (error == EACCES || error == EROFS || error == EPERM)) {
    return shown_path + ": drive " + letter_of(drive) +
           ": is a CD-ROM drive, which DOS programs may only read (" +
           drive_map_source(env.drives) + ")";
  }
  std::string root = drive < 0 ? env.start_folder : env.drives.folders[drive];
  FileInfo info;
  // An unmapped drive, or one whose folder is gone, has been told.
  if (root.empty() || !host.stat_path(root, &info) || !info.is_dir) return "";

  // The walk, from the drive's root or its current folder.
  std::vector<std::string> host_names;
  if (!typed.from_root && drive == env.current_drive) host_names = env.current_dir;
  std::string dir = root;
  for (const std::string& name : host_names) dir = host.paths().join(dir, name);
  bool relative = !typed.from_root;
  std::string shown_dir =
      drive >= 0 && !relative ? letter_of(drive) + ":\\" : std::string("the current folder");
  for (std::size_t i = 0; i < typed.names.size(); ++i) {
    const std::string& name = typed.names[i];
    bool last = i + 1 == typed.names.size();
    if (name == "." || name == "..") return "";  // unusual enough to leave to the host's words
    std::string wanted;
    if (!dos_name(name, &wanted)) {
      return shown_path + ": DOS cannot hold the name '" + name + "'";
    }
    std::vector<std::string> names;
    if (!host.list_dir(dir, &names)) {
      return shown_path + ": the host folder " + dir + " cannot be read: " + error_text(errno);
    }
    FolderView view = view_of_folder(std::move(names), env.drives.name_style);
    int index = find_in_folder(view, wanted);
    std::string found = index < 0 ? "" : view.host_names[static_cast<std::size_t>(index)];
    if (found.empty()) {
      std::string host_name;
      std::string shown;
      if (long_name_typed(host, dir, name, env.drives.name_style, &host_name, &shown) &&
          shown != wanted) {
        return shown_path + ": DOS sees the host " + (last ? "file " : "folder ") + host_name +
               " as " + shown + ", so type " + lower(shown) + " for it";
      }
      if (last && error != ENOENT) {
        return shown_path + ": a new file cannot be made in the host folder " + dir + ": " +
               error_text(error);
      }
      std::string reason = shown_path + ": there is no " + (last ? "file " : "folder ") + wanted +
                           " in " + shown_dir + " (the host folder " + dir + ")";
      // A folder that is missing on a CD-ROM drive could not have been made.
      if (!last && drive >= 0 && env.drives.read_only[drive]) {
        reason += "; drive " + letter_of(drive) +
                  ": is a CD-ROM drive, where DOS programs can make no folder";
      }
      return reason;
    }
    dir = host.paths().join(dir, found);
    shown_dir = relative && shown_dir == "the current folder"
                    ? wanted
                    : shown_dir + (shown_dir.back() == '\\' ? "" : "\\") + wanted;
  }
  // Everything was found: the host refused the file itself.
  if (host.stat_path(dir, &info)) {
    if (info.is_dir) return shown_path + ": the host entry " + dir + " is a folder";
    if ((error == EACCES || error == EPERM) && (info.mode & 0200) == 0) {
      return shown_path + ": the host file " + dir + " is marked read-only";
    }
  }
  return shown_path + ": the host file " + dir + ": " + error_text(error);
}

std::string write_failure_reason(std::string_view dos_path, int error) {
  if (error == 0) return "";
  HostPath found;
  std::string where;
  if (resolve_path(dos_path, PathUse::kExistingOrNew, &found))
    where = " (the host file " + found.path + ")";
  return std::string(dos_path) + where + ": " + error_text(error);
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
