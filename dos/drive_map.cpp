#include "dos/drive_map.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_error.h"
#include "dos/dosbox_config.h"
#include "dos/machine.h"

namespace dos {
namespace {

Host& host() { return current_machine().host(); }

// A DOSBox configuration is a few kilobytes of text; anything this large is
// not one, and reading it would only cost memory.
constexpr std::size_t kMaxConfigSize = 1 << 20;

std::string trim_blanks(const std::string& text) {
  std::string::size_type first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  std::string::size_type last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

DriveMap default_map(const std::string& home) {
  DriveMap map;
  if (!home.empty()) map.folders[2] = host().paths().join(home, "dos");
  return map;
}

HostEntry look(const std::string& path) {
  FileInfo info;
  if (!host().stat_path(path, &info)) return HostEntry::kMissing;
  return info.is_dir ? HostEntry::kFolder : HostEntry::kFile;
}

std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  NameList listed;
  if (!host().list_dir(folder, &listed)) return names;
  for (std::string_view name : listed) names.emplace_back(name);
  return names;
}

constexpr char kNotAPlainFile[] = "it is not a plain file";

// Reads the whole of file `path`; on failure sets *problem. Only a plain file
// is read: a FIFO whose writer sends nothing would hold the program for
// ever, and opening a device may do something to it.
bool read_whole_file(const std::string& path, std::string* text, std::string* problem) {
  FileInfo info;
  if (!host().stat_path(path, &info)) {
    *problem = error_text(errno);
    return false;
  }
  if (!info.is_regular) {
    *problem = kNotAPlainFile;
    return false;
  }
  int fd = host().open_file(path, OpenFlags::kRead);
  if (fd == -1) {
    *problem = error_text(errno);
    return false;
  }
  // The name may have been given to a FIFO since it was looked at.
  bool looked = host().file_info(fd, &info);
  if (!looked || !info.is_regular) {
    *problem = looked ? kNotAPlainFile : error_text(errno);
    host().close_file(fd);
    return false;
  }
  char buffer[8192];
  long got;
  while ((got = host().read_file(fd, buffer, sizeof buffer)) > 0) {
    text->append(buffer, static_cast<std::size_t>(got));
    if (text->size() > kMaxConfigSize) {
      host().close_file(fd);
      *problem = "it is too large to be a DOSBox configuration";
      return false;
    }
  }
  int read_error = errno;
  host().close_file(fd);
  if (got < 0) {
    *problem = error_text(read_error);
    return false;
  }
  return true;
}

// The map of DOSBox configuration `path`, or the default with the reason in
// config_problem.
DriveMap map_from_config(const std::string& path, const std::string& home) {
  std::string text;
  std::string problem;
  if (read_whole_file(path, &text, &problem)) {
    Emulator emulator = emulator_of_config(path);
    DosBoxMounts mounts = read_dosbox_mounts(text, home, look, emulator, folder_names);
    if (text.find('\0') != std::string::npos || !mounts.has_sections) {
      problem = "it is not a DOSBox configuration";
    } else if (!mounts.mounts_any) {
      // DOSBox writes such a file itself the first time it runs, for users
      // who mount their drives by hand: the default is no surprise then, and
      // the drive messages say why it is in use.
      DriveMap map = default_map(home);
      map.config_file = path;
      return map;
    } else {
      DriveMap map;
      map.source = MapSource::kDosBoxConfig;
      map.config_file = path;
      map.folders = mounts.folders;
      map.read_only = mounts.read_only;
      map.unfollowed = mounts.unfollowed;
      map.images = mounts.images;
      map.from_home = mounts.from_home;
      if (emulator == Emulator::kDosBoxX) map.name_style = NameStyle::kDosBoxX;
      return map;
    }
  }
  DriveMap map = default_map(home);
  map.config_file = path;
  map.config_problem = problem;
  return map;
}

// `text` without the double quotes around it, if it has them: a folder
// with spaces is written so in a setting, as on a command line.
std::string unquoted(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    return text.substr(1, text.size() - 2);
  return text;
}

// Whether version `a` is newer than `b`: runs of digits compare as numbers,
// anything else as text ("0.74-10" after "0.74-9", "2024.03.01" after "0.83").
bool newer_version(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  std::size_t j = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      std::size_t a_end = a.find_first_not_of("0123456789", i);
      std::size_t b_end = b.find_first_not_of("0123456789", j);
      std::string x = a.substr(i, a_end == std::string::npos ? std::string::npos : a_end - i);
      std::string y = b.substr(j, b_end == std::string::npos ? std::string::npos : b_end - j);
      x.erase(0, std::min(x.find_first_not_of('0'), x.size()));
      y.erase(0, std::min(y.find_first_not_of('0'), y.size()));
      if (x.size() != y.size()) return x.size() > y.size();
      if (x != y) return x > y;
      i += a_end == std::string::npos ? a.size() - i : a_end - i;
      j += b_end == std::string::npos ? b.size() - j : b_end - j;
    } else {
      if (a[i] != b[j]) return a[i] > b[j];
      ++i;
      ++j;
    }
  }
  return i < a.size();
}

// The file `pattern` names: itself, or for a '*' in its name the file of
// the newest version present. False when there is none.
bool present_file(const std::string& pattern, std::string* file, FileInfo* info) {
  std::string folder = host().paths().parent_of(pattern);
  std::string name = pattern.substr(std::min(pattern.size(), folder.size() + 1));
  std::string::size_type star = name.find('*');
  if (star == std::string::npos) {
    *file = pattern;
    return host().stat_path(pattern, info);
  }
  std::string prefix = name.substr(0, star);
  std::string suffix = name.substr(star + 1);
  NameList names;
  if (!host().list_dir(folder, &names)) return false;
  std::string best;
  for (std::string_view candidate : names) {
    if (candidate.size() <= prefix.size() + suffix.size() ||
        candidate.compare(0, prefix.size(), prefix) != 0 ||
        candidate.compare(candidate.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    std::string version(
        candidate.substr(prefix.size(), candidate.size() - prefix.size() - suffix.size()));
    if (best.empty() || newer_version(version, best)) best = version;
  }
  if (best.empty()) return false;
  *file = host().paths().join(folder, prefix + best + suffix);
  return host().stat_path(*file, info);
}

}  // namespace

int drive_index(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  return -1;
}

DriveMap parse_drive_map(const char* value, const std::string& home,
                         const std::string& start_folder) {
  if (value == nullptr) return default_map(home);
  DriveMap map;
  map.source = MapSource::kDosDrives;
  std::string text = value;
  std::string::size_type start = 0;
  while (start <= text.size()) {
    std::string::size_type end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string entry = trim_blanks(text.substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;  // "c=/a;;d=/b" and a trailing ";" are harmless
    std::string::size_type equals = entry.find('=');
    std::string letter = equals == std::string::npos ? "" : trim_blanks(entry.substr(0, equals));
    std::string folder =
        equals == std::string::npos ? "" : unquoted(trim_blanks(entry.substr(equals + 1)));
    // "c:=/x" is a natural way to write it too.
    if (letter.size() == 2 && letter[1] == ':') letter.resize(1);
    // "~" is the home folder, as in the mount lines a DOSBox user knows;
    // without one it cannot be read.
    if (letter.size() != 1 || drive_index(letter[0]) < 0 || folder.empty() ||
        !expand_home_folder(home, &folder)) {
      map.bad_entries.push_back(entry);
      continue;
    }
    int drive = drive_index(letter[0]);
    // DOSBox keeps the first mount of a letter and refuses the next.
    if (!map.folders[drive].empty()) {
      map.repeated_entries.push_back(entry);
      continue;
    }
    if (!host().paths().is_absolute(folder) && !start_folder.empty())
      folder = host().paths().join(start_folder, folder);
    map.folders[drive] = folder;
  }
  return map;
}

DriveMap read_drive_map(const char* dosdrives, const std::string& home,
                        const std::string& start_folder,
                        const std::vector<std::vector<std::string>>& config_files) {
  if (dosdrives != nullptr) {
    std::string value = unquoted(trim_blanks(dosdrives));
    // Entries always hold '='; a value without one names a configuration.
    if (value.empty() || value.find('=') != std::string::npos)
      return parse_drive_map(dosdrives, home, start_folder);
    // Without a home folder "~/dosbox.conf" stays as written, and the
    // reason names the file that was looked for.
    expand_home_folder(home, &value);
    if (!host().paths().is_absolute(value) && !start_folder.empty())
      value = host().paths().join(start_folder, value);
    return map_from_config(value, home);
  }
  // Of the installations that have a file, the user changed last the one of
  // the emulator in use.
  std::string chosen;
  std::int64_t chosen_change = 0;
  std::vector<std::string> others;
  for (const std::vector<std::string>& installation : config_files) {
    for (const std::string& pattern : installation) {
      std::string file;
      FileInfo info;
      if (!present_file(pattern, &file, &info)) continue;
      if (chosen.empty() || info.modified > chosen_change) {
        if (!chosen.empty()) others.push_back(chosen);
        chosen = file;
        chosen_change = info.modified;
      } else {
        others.push_back(file);
      }
      break;
    }
  }
  if (chosen.empty()) return default_map(home);
  DriveMap map = map_from_config(chosen, home);
  map.passed_over = others;
  return map;
}

}  // namespace dos
