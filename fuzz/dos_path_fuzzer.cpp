// Any drive map, any tree of folders and files, any typed DOS path, through
// path resolution. A resolution either fails with a last error, or gives a
// host path that lies inside the folder of the drive the path is on (the
// start folder, for a machine started outside every drive), never above that
// root, whatever ".." the path or the tree holds; an existing result exists
// in the tree, and a new one lies in an existing folder.
//
// Input: byte 0 picks what may be found (bit 0: a new name may end the path),
// whether DOSDRIVES is set (bit 1 clear) and whose names the folders show
// (bit 2: DOSBox-X's); then lines: the DOSDRIVES
// value, the start folder, the tree's entries (a trailing "/" makes a
// folder), and last the typed path; each line cut to 160 characters.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "dos/drive_map.h"
#include "fuzz/fuzz_folder.h"

namespace {

// Trees and paths far beyond what a DOS machine holds teach the fuzzer
// nothing new and slow every run: the programs' paths fit 80 characters.
constexpr std::size_t kMaxEntries = 32;
constexpr std::size_t kMaxLine = 160;

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type at = 0;
  for (;;) {
    std::string::size_type lf = text.find('\n', at);
    std::size_t length = lf == std::string::npos ? text.size() - at : lf - at;
    lines.push_back(text.substr(at, std::min(length, kMaxLine)));
    if (lf == std::string::npos) return lines;
    at = lf + 1;
  }
}

// `path` as absolute names, "." and ".." taken by their names alone, as the
// in-memory host takes them; relative paths are below `current`.
std::vector<std::string> names_of(const std::string& path, const std::string& current) {
  std::string full = !path.empty() && path[0] == '/' ? path : current + "/" + path;
  std::vector<std::string> names;
  std::string name;
  for (std::size_t i = 0; i <= full.size(); ++i) {
    if (i < full.size() && full[i] != '/') {
      name += full[i];
      continue;
    }
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    name.clear();
  }
  return names;
}

bool starts_with(const std::vector<std::string>& names, const std::vector<std::string>& root) {
  if (names.size() < root.size()) return false;
  for (std::size_t i = 0; i < root.size(); ++i) {
    if (names[i] != root[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  dos::PathUse use = (data[0] & 1) ? dos::PathUse::kExistingOrNew : dos::PathUse::kExisting;
  bool has_setting = (data[0] & 2) == 0;
  std::vector<std::string> lines =
      split_lines(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (lines.size() < 3) return 0;
  const std::string& setting = lines[0];
  std::string start = "/" + lines[1];
  const std::string& typed = lines.back();

  fuzz::Run run;
  dos::MemoryHost& host = fuzz::host();
  host.set_home_dir("/home/u");
  host.add_dir("/home/u/dos");
  // An entry the tree cannot take (a name below a file) is left out, and so
  // is an input whose start folder the tree cannot take.
  for (std::size_t i = 2; i + 1 < lines.size() && i < 2 + kMaxEntries; ++i) {
    const std::string& entry = lines[i];
    if (entry.empty()) continue;
    if (entry.back() == '/') {
      host.add_dir("/" + entry);
    } else {
      host.add_file("/" + entry, "x");
    }
  }
  if (!host.add_dir(start)) return 0;
  dos::DriveMap drives =
      dos::parse_drive_map(has_setting ? setting.c_str() : nullptr, host.home_dir(), start);
  if (data[0] & 4) drives.name_style = dos::NameStyle::kDosBoxX;
  dos::set_environment(dos::make_environment(drives, start));
  const dos::DosEnvironment& env = dos::environment();

  dos::set_last_error(0);
  dos::HostPath found;
  bool resolved = dos::resolve_path(typed, use, &found);
  if (!resolved) {
    FUZZ_CHECK(dos::last_error() != 0, "a failed resolution without a last error");
    return 0;
  }

  int drive = env.current_drive;
  if (typed.size() >= 2 && typed[1] == ':' && dos::drive_index(typed[0]) >= 0) {
    drive = dos::drive_index(typed[0]);
  }
  const std::string& root = drive < 0 ? env.start_folder : env.drives.folders[drive];
  FUZZ_CHECK(!root.empty(), "resolved on a drive with no folder");
  std::vector<std::string> root_names = names_of(root, start);
  std::vector<std::string> names = names_of(found.path, "/");
  FUZZ_CHECK(starts_with(names, root_names),
             "'" + typed + "' gave " + found.path + ", outside the drive's folder " + root);

  dos::FileInfo info;
  if (found.exists) {
    FUZZ_CHECK(host.stat_path(found.path, &info), found.path + " said to exist");
  } else {
    FUZZ_CHECK(use == dos::PathUse::kExistingOrNew, "a new name where it must exist");
    FUZZ_CHECK(!host.stat_path(found.path, &info), found.path + " said to be new");
    FUZZ_CHECK(names.size() > root_names.size(), "the drive's root itself is new");
    FUZZ_CHECK(host.stat_path(host.paths().parent_of(found.path), &info) && info.is_dir,
               found.path + " is new in no existing folder");
  }
  return 0;
}
