#include "dos/path_trace.h"

#include <cerrno>

#include "dos/dos_error.h"
#include "dos/dos_name.h"
#include "dos/dos_path.h"
#include "dos/machine.h"
#include "dos/shown_text.h"

// Implementation details: the trace resolves longer and longer beginnings
// of the path with resolve_path itself, so that it follows exactly the
// rules a file's open follows, and tells the first one that fails. A path
// has a handful of names, so looking at a folder again for each costs
// nothing that a user would see.

namespace dos {
namespace {

bool is_dos_separator(char c) { return c == '\\' || c == '/'; }

std::string shown_host_path(const std::string& path) { return shown_text(path); }

// Why the beginning of the path, its drive or the current folder, cannot
// be reached; `drive_text` is the drive as typed ("c:"), or "" for the
// current drive.
std::string start_problem(std::string_view drive_text, int error) {
  const DosEnvironment& env = environment();
  int drive = drive_text.empty() ? env.current_drive : drive_index(drive_text[0]);
  // Without a drive the path starts in the current folder, and the error
  // says what is wrong with it.
  if (drive < 0) return error_text(error);
  std::string letter(1, static_cast<char>('A' + drive));
  const std::string& folder = env.drives.folders[drive];
  if (folder.empty()) return "drive " + letter + ": is not mapped to a host folder";
  std::string mapped = "drive " + letter + ": is mapped to " + shown_host_path(folder);
  if (error == ENOENT) return mapped + ", which is no folder";
  return mapped + ": " + error_text(error);
}

}  // namespace

std::string host_path_in_full(std::string_view host_path) {
  Host& host = current_machine().host();
  std::string path(host_path);
  if (host.paths().is_absolute(path)) return shown_host_path(path);
  std::string current = host.current_dir();
  return shown_host_path(current.empty() ? path : host.paths().join(current, path));
}

DosPathTrace trace_dos_path(std::string_view dos_path) {
  Host& host = current_machine().host();
  std::size_t start = 0;
  if (dos_path.size() >= 2 && dos_path[1] == ':' && drive_index(dos_path[0]) >= 0) start = 2;
  std::string_view drive_text = dos_path.substr(0, start);
  if (start < dos_path.size() && is_dos_separator(dos_path[start])) ++start;

  HostPath reached;
  if (!resolve_path(dos_path.substr(0, start), PathUse::kExisting, &reached)) {
    return {false, start_problem(drive_text, last_error())};
  }
  while (start < dos_path.size()) {
    std::size_t end = start;
    while (end < dos_path.size() && !is_dos_separator(dos_path[end])) ++end;
    std::string_view name = dos_path.substr(start, end - start);
    HostPath next;
    if (!resolve_path(dos_path.substr(0, end), PathUse::kExisting, &next)) {
      int error = last_error();
      std::string dos;
      if (!dos_name(name, &dos)) return {false, "DOS takes no name '" + shown_text(name) + "'"};
      std::string folder = shown_host_path(reached.path);
      FileInfo info;
      if (host.stat_path(reached.path, &info) && !info.is_dir) {
        return {false, "the host file " + folder + " is no folder"};
      }
      if (error != ENOENT) return {false, "the host folder " + folder + ": " + error_text(error)};
      return {false, "the host folder " + folder + " has no " + shown_text(dos)};
    }
    reached = next;
    start = end + 1;
  }
  FileInfo info;
  bool is_folder = host.stat_path(reached.path, &info) && info.is_dir;
  return {true,
          (is_folder ? "the host folder " : "the host file ") + shown_host_path(reached.path)};
}

}  // namespace dos
