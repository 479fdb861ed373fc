#include "dos/dosbox_config.h"

#include <algorithm>
#include <vector>

// Implementation details: the rules are those DOSBox 0.74 follows, measured
// by starting it with mount lines in [autoexec] and making a folder on each
// letter (doc/dos_conventions.md lists the cases):
//
// - Only the [autoexec] section runs; its name is read in any case. A line
//   may start with blanks and with '@'; a line starting with '#' is a
//   comment. Words are separated by spaces only (a tab is part of a word).
// - "mount" (any case) takes the letter first, with or without a colon, in
//   either case, then the folder; a folder in double quotes may hold spaces.
//   A letter that is mounted already keeps its first mount. "mount -u X"
//   unmounts X. Words after the folder are options, their names in any
//   case: "-t cdrom" makes the drive read-only, "-t floppy" and "-t dir"
//   change nothing, another type (even "CDROM") makes DOSBox refuse the
//   mount; "-label" and "-freesize" take a value and change nothing;
//   anything else there is ignored. A word starting with '-' in place of the
//   folder makes DOSBox refuse the mount. CD-ROM letters must follow each
//   other ("D:, E:"); DOSBox refuses one that would leave a gap.
// - "~" at the start of a folder is the home folder. A folder that does not
//   exist, or a file, is refused.
// - "imgmount" mounts a disk image, and a relative folder depends on the
//   folder DOSBox was started in: both take the letter, but the layer
//   cannot follow them, so the letter stays unmapped here.

namespace dos {
namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

// The words of a command line, split at spaces; a word that starts with a
// double quote runs to the closing quote and loses the quotes.
std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] == '"') {
      std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) close = line.size();
      word = std::string(line.substr(i + 1, close - i - 1));
      i = close + 1;
      while (i < line.size() && line[i] != ' ') ++i;  // what clings to the quote goes
    } else {
      std::size_t end = line.find(' ', i);
      if (end == std::string_view::npos) end = line.size();
      word = std::string(line.substr(i, end - i));
      i = end;
    }
    words.push_back(word);
  }
  return words;
}

int drive_of(const std::string& word) {
  if (word.size() != 1 && !(word.size() == 2 && word[1] == ':')) return -1;
  char c = word[0];
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  return -1;
}

bool is_absolute_folder(const std::string& folder) {
  if (!folder.empty() && (folder[0] == '/' || folder[0] == '\\')) return true;
  return folder.size() >= 2 && folder[1] == ':' &&
         ((folder[0] >= 'a' && folder[0] <= 'z') || (folder[0] >= 'A' && folder[0] <= 'Z'));
}

void unmount(DosBoxMounts* mounts, int drive) {
  mounts->folders[drive].clear();
  mounts->unfollowed[drive].clear();
  mounts->read_only[drive] = false;
}

bool is_mounted(const DosBoxMounts& mounts, int drive) {
  return !mounts.folders[drive].empty() || !mounts.unfollowed[drive].empty();
}

// DOSBox's CD-ROM drives must have letters in one run: a new one goes just
// below or just above those mounted so far.
bool cd_letter_fits(const DosBoxMounts& mounts, int drive) {
  int lowest = 26;
  int highest = -1;
  for (int d = 0; d < 26; ++d) {
    if (!mounts.read_only[d]) continue;
    lowest = std::min(lowest, d);
    highest = std::max(highest, d);
  }
  return highest < 0 || drive == lowest - 1 || drive == highest + 1;
}

void run_mount(const std::vector<std::string>& words, const std::string& line,
               const std::string& home, const std::function<bool(const std::string&)>& is_folder,
               DosBoxMounts* mounts) {
  if (words.size() < 3) return;  // "mount" alone, or a letter alone, shows the mounts
  if (words[1] == "-u") {
    int drive = drive_of(words[2]);
    // A CD-ROM drive between two others stays: DOSBox refuses to leave a
    // gap in their letters.
    bool inside_cd_run = drive > 0 && drive < 25 && mounts->read_only[drive] &&
                         mounts->read_only[drive - 1] && mounts->read_only[drive + 1];
    if (drive >= 0 && !inside_cd_run) unmount(mounts, drive);
    return;
  }
  int drive = drive_of(words[1]);
  if (drive < 0 || is_mounted(*mounts, drive)) return;
  std::string folder = words[2];
  if (folder.empty() || folder[0] == '-') return;
  bool read_only = false;
  for (std::size_t i = 3; i < words.size(); ++i) {
    if (equal_ignoring_case(words[i], "-t")) {
      if (i + 1 >= words.size()) break;
      const std::string& type = words[++i];
      if (type == "cdrom") {
        read_only = true;
      } else if (type != "dir" && type != "floppy") {
        return;
      }
    } else if (equal_ignoring_case(words[i], "-label") ||
               equal_ignoring_case(words[i], "-freesize")) {
      ++i;
    }
  }
  if (read_only && !cd_letter_fits(*mounts, drive)) return;
  if (folder == "~" || folder.compare(0, 2, "~/") == 0 || folder.compare(0, 2, "~\\") == 0) {
    if (home.empty()) return;
    folder = home + folder.substr(1);
  }
  mounts->mounts_any = true;
  if (!is_absolute_folder(folder)) {
    mounts->unfollowed[drive] = line;
    return;
  }
  if (!is_folder(folder)) {
    // DOSBox refuses the mount; the letter stays free for a later line.
    return;
  }
  mounts->folders[drive] = folder;
  mounts->read_only[drive] = read_only;
}

}  // namespace

DosBoxMounts read_dosbox_mounts(std::string_view text, const std::string& home,
                                const std::function<bool(const std::string&)>& is_folder) {
  DosBoxMounts mounts;
  bool in_autoexec = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::size_t first = raw.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    std::string_view line = raw.substr(first);
    std::size_t last = line.find_last_not_of(" \t");
    line = line.substr(0, last + 1);
    if (line.front() == '[') {
      mounts.has_sections = true;
      std::size_t close = line.find(']');
      in_autoexec = close != std::string_view::npos &&
                    equal_ignoring_case(line.substr(1, close - 1), "autoexec");
      continue;
    }
    if (!in_autoexec || line.front() == '#') continue;
    std::string_view command = line;
    if (command.front() == '@') command.remove_prefix(1);
    std::vector<std::string> words = split_words(command);
    if (words.empty()) continue;
    if (equal_ignoring_case(words[0], "mount")) {
      run_mount(words, std::string(line), home, is_folder, &mounts);
    } else if (equal_ignoring_case(words[0], "imgmount") && words.size() >= 3) {
      int drive = drive_of(words[1]);
      if (drive >= 0 && !is_mounted(mounts, drive)) {
        mounts.unfollowed[drive] = std::string(line);
        mounts.mounts_any = true;
      }
    }
  }
  return mounts;
}

}  // namespace dos
