#include "dos/drive_map.h"

#include <cerrno>
#include <cstring>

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
  if (!home.empty()) map.folders[2] = host().join(home, "dos");
  return map;
}

HostEntry look(const std::string& path) {
  FileInfo info;
  if (!host().stat_path(path, &info)) return HostEntry::kMissing;
  return info.is_dir ? HostEntry::kFolder : HostEntry::kFile;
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
    DosBoxMounts mounts = read_dosbox_mounts(text, home, look, emulator);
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
    std::string folder = equals == std::string::npos ? "" : trim_blanks(entry.substr(equals + 1));
    // "c:=/x" is a natural way to write it too.
    if (letter.size() == 2 && letter[1] == ':') letter.resize(1);
    if (letter.size() != 1 || drive_index(letter[0]) < 0 || folder.empty()) {
      map.bad_entries.push_back(entry);
      continue;
    }
    int drive = drive_index(letter[0]);
    // DOSBox keeps the first mount of a letter and refuses the next.
    if (!map.folders[drive].empty()) {
      map.repeated_entries.push_back(entry);
      continue;
    }
    if (!host().is_absolute(folder) && !start_folder.empty())
      folder = host().join(start_folder, folder);
    map.folders[drive] = folder;
  }
  return map;
}

DriveMap read_drive_map(const char* dosdrives, const std::string& home,
                        const std::string& start_folder,
                        const std::vector<std::string>& config_files) {
  if (dosdrives != nullptr) {
    std::string value = trim_blanks(dosdrives);
    // Entries always hold '='; a value without one names a configuration.
    if (value.empty() || value.find('=') != std::string::npos)
      return parse_drive_map(dosdrives, home, start_folder);
    if (!host().is_absolute(value) && !start_folder.empty())
      value = host().join(start_folder, value);
    return map_from_config(value, home);
  }
  for (const std::string& file : config_files) {
    FileInfo info;
    if (host().stat_path(file, &info)) return map_from_config(file, home);
  }
  return default_map(home);
}

}  // namespace dos
