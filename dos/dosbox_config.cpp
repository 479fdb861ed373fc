#include "dos/dosbox_config.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "dos/ascii.h"

// Implementation details: the rules are those of DOSBox 0.74's configuration
// reader, shell and MOUNT command, checked by starting DOSBox with such lines
// (doc/dos_conventions.md states them for a user).
//
// - The reader trims each line and skips one that starts with '#' or '%'.
//   A header "[name]" whose name DOSBox knows (in any case) starts that
//   section; one it does not know leaves the reader in the section it was in,
//   so that [autoexec] runs on past a [glide] that DOSBox 0.74 has no use
//   for. DOSBox Staging knows more sections, and DOSBox-X ends [autoexec] at
//   any other header (it keeps a '%' line there, and reads "#DOSBOX-X:" as
//   nothing).
// - The lines of [autoexec] run as a batch file: control characters but tab
//   go, a line starting with ':' is a label, %%, %1 and %NAME% are expanded,
//   '@' in front is dropped, and the shell takes redirections (> < and what
//   follows a '|') off the line before the command sees it. The command's
//   name ends at a blank, '/', '=' or a tab; MOUNT and IMGMOUNT are
//   programs on Z:, so "z:\mount.com", "Z:MOUNT" and "mount.com" run MOUNT
//   too. EXIT ends DOSBox and every later line with it.
// - MOUNT splits its line at spaces (a word in double quotes may hold them),
//   takes "-u X" (unmount), "-t TYPE", "-freesize N" and "-size S" out
//   wherever they stand (their names in any case), and then reads the letter
//   and the folder from what is left; words after the folder change nothing.
//   The type must be dir, floppy or cdrom as written. A folder that is not
//   there is refused and the letter stays free for a later line; "~" is the
//   home folder. A letter mounted already keeps its first mount; Z: is
//   DOSBox's own.
// - CD-ROM drives (a folder with -t cdrom, or an ISO image) must have
//   letters in one run, at most seven: a new one goes just below or just
//   above the run. MOUNT counts a CD-ROM letter in the run before it finds
//   the letter taken, and unmounting a CD-ROM inside the run is refused.
// - IMGMOUNT mounts a disk image that must exist, tried as a host path and
//   then as a DOS path on a drive mounted before; DOSBox 0.74 takes one
//   image a letter for a floppy or a hard disk, DOSBox Staging and DOSBox-X
//   a list, swapped in turn. The layer reads no image as a drive (only the
//   installer takes one as its disk), so the letter stays unmapped here
//   with its images kept. DOSBox Staging expands '*' and '?' in an image's
//   file name to the files of its folder, in its natural order: letters
//   without regard to case, a run of digits by its number ("disk2.img"
//   before "disk10.img"); the layer matches the wildcards without regard to
//   case, as DOS does. An image or a folder relative to where DOSBox was
//   started is unknown to a program run later: such letters are taken but
//   stay unmapped here. A relative
//   folder that is not there when DOSBox starts in the home folder (as from
//   a desktop menu) leaves the letter to a later line, as DOSBox does then.

namespace dos {
namespace {

constexpr int kDriveZ = 25;
constexpr std::size_t kMaxCdDrives = 7;

char lower_ascii(char c) { return ascii_lower(c); }
char upper_ascii(char c) { return ascii_upper(c); }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  }
  return true;
}

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string trim(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && is_space(text[first])) ++first;
  std::size_t last = text.size();
  while (last > first && is_space(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

bool knows_section(Emulator emulator, const std::string& name) {
  static const char* const kDosBox[] = {"sdl",    "dosbox",   "render", "cpu",     "mixer",
                                        "midi",   "sblaster", "gus",    "speaker", "joystick",
                                        "serial", "dos",      "ipx",    "autoexec"};
  static const char* const kStaging[] = {
      "autoexec", "capture",    "composite", "cpu",    "dos",        "dosbox",
      "ethernet", "fluidsynth", "gus",       "imfc",   "innovation", "ipx",
      "joystick", "midi",       "mixer",     "mouse",  "mt32",       "reelmagic",
      "render",   "sblaster",   "sdl",       "serial", "speaker",    "voodoo"};
  auto known = [&](const auto& names) {
    return std::any_of(std::begin(names), std::end(names), [&](const char* known_name) {
      return equal_ignoring_case(name, known_name);
    });
  };
  return emulator == Emulator::kDosBoxStaging ? known(kStaging) : known(kDosBox);
}

// The lines of the [autoexec] section, as the emulator's reader collects them.
std::vector<std::string> autoexec_lines(std::string_view text, Emulator emulator,
                                        bool* has_sections) {
  std::vector<std::string> lines;
  bool in_autoexec = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    if (emulator == Emulator::kDosBoxX) {
      if (raw.size() > 10 && raw.substr(0, 10) == "#DOSBOX-X:") raw.remove_prefix(10);
      if (raw.size() > 14 && raw.substr(0, 14) == "#DOSBOX-X-ADV:") raw.remove_prefix(14);
    }
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '%' && !(emulator == Emulator::kDosBoxX && in_autoexec)) continue;
    if (line[0] == '[') {
      *has_sections = true;
      std::size_t close = line.find(']');
      if (close == std::string::npos) continue;
      std::string name = line.substr(1, close - 1);
      if (emulator == Emulator::kDosBoxX) {
        in_autoexec = equal_ignoring_case(name, "autoexec");
      } else if (knows_section(emulator, name)) {
        in_autoexec = equal_ignoring_case(name, "autoexec");
      }
      continue;
    }
    if (in_autoexec) lines.push_back(line);
  }
  return lines;
}

// A line of the batch file as the shell reads it: control characters but
// tab and escape dropped, the %-expansions made.
std::string batch_line(const std::string& line, const std::map<std::string, std::string>& env) {
  std::string kept;
  for (char c : line) {
    auto byte = static_cast<unsigned char>(c);
    if (byte > 31 || c == '\x1b' || c == '\t' || c == '\b') kept += c;
  }
  std::string out;
  for (std::size_t i = 0; i < kept.size();) {
    if (kept[i] != '%') {
      out += kept[i++];
      continue;
    }
    ++i;
    if (i < kept.size() && kept[i] == '%') {
      out += '%';
      ++i;
    } else if (i < kept.size() && kept[i] == '0') {
      out += "AUTOEXEC.BAT";
      ++i;
    } else if (i < kept.size() && kept[i] >= '1' && kept[i] <= '9') {
      ++i;  // the batch file has no arguments
    } else {
      std::size_t close = kept.find('%', i);
      if (close == std::string::npos) continue;  // a lone '%' goes
      std::string name = kept.substr(i, close - i);
      for (char& c : name) c = upper_ascii(c);
      auto it = env.find(name);
      if (it != env.end()) out += it->second;
      i = close + 1;
    }
  }
  return out;
}

// `line` without its redirections and anything behind a '|', as the shell
// takes them off before the command runs.
std::string without_redirections(const std::string& line) {
  std::string out;
  bool quote = false;
  for (std::size_t i = 0; i < line.size();) {
    char c = line[i++];
    if (quote && c != '"') {
      out += c;
      continue;
    }
    if (c == '"') {
      quote = !quote;
      out += c;
    } else if (c == '>' || c == '<') {
      if (c == '>' && i < line.size() && line[i] == '>') ++i;
      while (i < line.size() && is_space(line[i])) ++i;
      const char* stops = c == '>' ? " <|" : " >|";
      while (i < line.size() && std::string_view(stops).find(line[i]) == std::string_view::npos)
        ++i;
    } else if (c == '|') {
      break;
    } else {
      out += c;
    }
  }
  return out;
}

// The shell's own commands: a line that starts with one of them runs no
// program, whatever follows.
bool is_shell_command(const std::string& name) {
  static const char* const kCommands[] = {
      "dir", "chdir",  "attrib", "call",  "cd",    "choice", "cls",  "copy", "date",
      "del", "delete", "erase",  "echo",  "exit",  "goto",   "help", "if",   "loadhigh",
      "lh",  "mkdir",  "md",     "path",  "pause", "rmdir",  "rd",   "rem",  "rename",
      "ren", "set",    "shift",  "subst", "time",  "type",   "ver"};
  return std::any_of(std::begin(kCommands), std::end(kCommands),
                     [&](const char* command) { return equal_ignoring_case(name, command); });
}

struct ShellLine {
  std::string name;  // the command as typed
  std::string args;  // what follows it
  bool shell_command = false;
};

// Splits a line as the shell does: the command's name ends at a blank, '/',
// a tab or '='; at a '.' or a backslash the name so far is taken when it is
// one of the shell's own commands ("cd\games").
ShellLine split_shell_line(const std::string& line) {
  ShellLine split;
  std::size_t i = 0;
  for (; i < line.size(); ++i) {
    char c = line[i];
    if (c == ' ' || c == '/' || c == '\t' || c == '=') break;
    if ((c == '.' || c == '\\') && is_shell_command(split.name)) {
      split.shell_command = true;
      break;
    }
    split.name += c;
  }
  split.args = line.substr(i);
  split.shell_command = split.shell_command || is_shell_command(split.name);
  return split;
}

// The words of a program's command line, as DOSBox splits it: at spaces; a
// double quote where a word would start opens a word that runs to the next
// double quote and may hold spaces.
std::vector<std::string> program_words(const std::string& args) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool in_quote = false;
  for (char c : args) {
    if (in_quote) {
      if (c != '"') {
        word += c;
      } else {
        in_quote = false;
        words.push_back(word);
        word.clear();
      }
    } else if (in_word) {
      if (c != ' ') {
        word += c;
      } else {
        in_word = false;
        words.push_back(word);
        word.clear();
      }
    } else if (c == '"') {
      in_quote = true;
    } else if (c != ' ') {
      word += c;
      in_word = true;
    }
  }
  if (in_word || in_quote) words.push_back(word);
  return words;
}

// Finds option `name` (any case) followed by a value; takes both out of
// `words` when `remove` is set.
bool take_option(std::vector<std::string>* words, const char* name, std::string* value,
                 bool remove) {
  for (std::size_t i = 0; i < words->size(); ++i) {
    if (!equal_ignoring_case((*words)[i], name)) continue;
    if (i + 1 >= words->size()) return false;
    *value = (*words)[i + 1];
    if (remove)
      words->erase(words->begin() + static_cast<long>(i),
                   words->begin() + static_cast<long>(i) + 2);
    return true;
  }
  return false;
}

bool has_word(const std::vector<std::string>& words, const char* name) {
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& word) { return equal_ignoring_case(word, name); });
}

// The letter a MOUNT or IMGMOUNT word names ("d" or "D:"), or -1.
int drive_of(const std::string& word) {
  if (word.empty() || word.size() > 2 || (word.size() == 2 && word[1] != ':')) return -1;
  char c = upper_ascii(word[0]);
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

bool is_absolute_folder(const std::string& folder) {
  if (!folder.empty() && (folder[0] == '/' || folder[0] == '\\')) return true;
  return folder.size() >= 2 && folder[1] == ':' &&
         ((folder[0] >= 'a' && folder[0] <= 'z') || (folder[0] >= 'A' && folder[0] <= 'Z'));
}

// What DOSBox's machine holds while the lines run.
struct Machine {
  DosBoxMounts mounts;
  // Letters the CD-ROM interface holds, in order; it may hold one whose
  // mount was refused afterwards.
  std::vector<int> cd_run;
  std::array<bool, 26> cd_drive{};  // the mounted drive is a CD-ROM
  // Letters given a relative folder that is not there when DOSBox starts in
  // the home folder: DOSBox refuses them then, so a later line may take the
  // letter, but the line is kept for the messages.
  std::array<bool, 26> tentative{};
  int current_drive = kDriveZ;
  Emulator emulator = Emulator::kDosBox;
  std::string home;
  std::function<HostEntry(const std::string&)> look;
  FolderNames names;
  std::map<std::string, std::string> env = {{"PATH", "Z:\\"}, {"COMSPEC", "Z:\\COMMAND.COM"}};
};

bool is_mounted(const Machine& machine, int drive) {
  return drive == kDriveZ || !machine.mounts.folders[drive].empty() ||
         (!machine.mounts.unfollowed[drive].empty() && !machine.tentative[drive]);
}

// Adds `drive` to the CD-ROM interface; false when DOSBox refuses it.
bool add_cd_drive(Machine* machine, int drive) {
  std::vector<int>& run = machine->cd_run;
  if (run.size() + 1 > kMaxCdDrives) return false;
  if (!run.empty() && drive != run.front() - 1 && drive != run.back() + 1) return false;
  if (!run.empty() && drive == run.front() - 1) {
    run.insert(run.begin(), drive);
  } else {
    run.push_back(drive);
  }
  return true;
}

void unmount(Machine* machine, char which) {
  int drive = (which >= '0' && which <= '3') ? which - '0' : upper_ascii(which) - 'A';
  if (drive < 0 || drive >= 26 || drive == kDriveZ || !is_mounted(*machine, drive)) return;
  if (machine->cd_drive[drive]) {
    std::vector<int>& run = machine->cd_run;
    auto at = std::find(run.begin(), run.end(), drive);
    // Only the first or the last of the run can go.
    if (at != run.begin() && at != run.end() - 1) return;
    if (at != run.end()) run.erase(at);
  }
  machine->mounts.folders[drive].clear();
  machine->mounts.unfollowed[drive].clear();
  machine->mounts.images[drive].clear();
  machine->mounts.from_home[drive].clear();
  machine->mounts.relative[drive] = false;
  machine->mounts.read_only[drive] = false;
  machine->cd_drive[drive] = false;
  if (machine->current_drive == drive) machine->current_drive = kDriveZ;
}

void run_mount(Machine* machine, std::vector<std::string> words, const std::string& line) {
  std::string value;
  if (words.empty()) return;  // the list of mounts
  if (take_option(&words, "-u", &value, false)) {
    unmount(machine, value.empty() ? '\0' : value[0]);
    return;
  }
  if (take_option(&words, "-z", &value, false) || has_word(words, "-cd")) return;
  std::string type = "dir";
  take_option(&words, "-t", &type, true);
  if (type != "dir" && type != "floppy" && type != "cdrom") return;
  take_option(&words, "-freesize", &value, true);
  take_option(&words, "-size", &value, true);
  int drive = drive_of(words.empty() ? "" : words[0]);
  if (drive < 0 || words.size() < 2 || words[1].empty()) return;
  std::string folder = words[1];
  if (!expand_home_folder(machine->home, &folder)) return;
  bool relative = !is_absolute_folder(folder);
  // A relative word that starts with '-' is an option DOSBox takes for a
  // folder, and one that starts with a tab or another control character is
  // junk in front of one: neither is there where DOSBox starts.
  if (relative && (folder[0] == '-' || static_cast<unsigned char>(folder[0]) < 0x20)) return;
  if (!relative && machine->look(folder) != HostEntry::kFolder) return;
  DosBoxMounts& mounts = machine->mounts;
  std::string from_home = machine->home.empty() ? "" : machine->home + "/" + folder;
  if (relative && (from_home.empty() || machine->look(from_home) != HostEntry::kFolder)) {
    // Refused where DOSBox starts from a menu; where it starts elsewhere,
    // who knows.
    if (!is_mounted(*machine, drive)) {
      mounts.mounts_any = true;
      mounts.unfollowed[drive] = line;
      mounts.relative[drive] = true;
      machine->tentative[drive] = true;
    }
    return;
  }
  bool cdrom = type == "cdrom";
  if (cdrom && !add_cd_drive(machine, drive)) return;
  if (is_mounted(*machine, drive)) return;
  mounts.mounts_any = true;
  machine->cd_drive[drive] = cdrom;
  machine->tentative[drive] = false;
  mounts.relative[drive] = relative;
  if (relative) {
    mounts.unfollowed[drive] = line;
    mounts.from_home[drive] = from_home;
    mounts.read_only[drive] = cdrom;
    return;
  }
  mounts.unfollowed[drive].clear();
  mounts.folders[drive] = folder;
  mounts.read_only[drive] = cdrom;
}

// Whether `name` matches `pattern`, whose '*' stands for any run of
// characters and '?' for any one, letters without regard to case.
bool matches_wildcards(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip) {
      if (matches_wildcards(pattern.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  if (pattern[0] != '?' && lower_ascii(pattern[0]) != lower_ascii(name[0])) return false;
  return matches_wildcards(pattern.substr(1), name.substr(1));
}

// DOSBox Staging's natural order: letters without regard to case, a run of
// digits in both names by its number, and a name that is the start of the
// other first.
bool in_natural_order(const std::string& a, const std::string& b) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      std::size_t end_i = i;
      std::size_t end_j = j;
      while (end_i < a.size() && digit(a[end_i])) ++end_i;
      while (end_j < b.size() && digit(b[end_j])) ++end_j;
      // Compared as digit strings without their leading zeros, so that a
      // number of any length keeps its order.
      std::string_view x = std::string_view(a).substr(i, end_i - i);
      std::string_view y = std::string_view(b).substr(j, end_j - j);
      x.remove_prefix(std::min(x.find_first_not_of('0'), x.size()));
      y.remove_prefix(std::min(y.find_first_not_of('0'), y.size()));
      if (x != y) return x.size() != y.size() ? x.size() < y.size() : x < y;
      i = end_i;
      j = end_j;
      continue;
    }
    char x = lower_ascii(a[i++]);
    char y = lower_ascii(b[j++]);
    if (x != y) return x < y;
  }
  return i == a.size() && j != b.size();
}

// The files that `image`, a host path with wildcards in its file name,
// stands for, in DOSBox Staging's order; none when its folder has none.
std::vector<std::string> expand_wildcards(const Machine& machine, const std::string& image) {
  std::vector<std::string> files;
  std::size_t slash = image.find_last_of("/\\");
  if (slash == std::string::npos || !machine.names) return files;
  std::string pattern = image.substr(slash + 1);
  if (image.substr(0, slash).find_first_of("*?") != std::string::npos) return files;
  std::string folder = slash == 0 ? image.substr(0, 1) : image.substr(0, slash);
  for (const std::string& name : machine.names(folder)) {
    std::string path = image.substr(0, slash + 1) + name;
    if (matches_wildcards(pattern, name) && machine.look(path) == HostEntry::kFile)
      files.push_back(path);
  }
  std::sort(files.begin(), files.end(), in_natural_order);
  return files;
}

// The host path of `rest` (a DOS path from the root, "\\disks\\disk1.img")
// on mounted `drive`, or "" when the drive has no host folder here.
std::string on_drive_folder(const Machine& machine, int drive, std::string rest) {
  const std::string& folder = machine.mounts.folders[drive];
  if (folder.empty()) return "";
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  if (rest.empty() || rest[0] != '/') rest = "/" + rest;
  bool ends_in_slash = folder.back() == '/' || folder.back() == '\\';
  return (ends_in_slash ? folder.substr(0, folder.size() - 1) : folder) + rest;
}

void run_imgmount(Machine* machine, std::vector<std::string> words, const std::string& line) {
  std::string value;
  if (take_option(&words, "-u", &value, false)) {
    unmount(machine, value.empty() ? '\0' : value[0]);
    return;
  }
  std::string type = "hdd";
  std::string file_system = "fat";
  take_option(&words, "-t", &type, true);
  take_option(&words, "-fs", &file_system, true);
  if (type == "cdrom") type = "iso";
  if (type != "floppy" && type != "hdd" && type != "iso") return;
  if (type == "iso") file_system = "iso";
  take_option(&words, "-size", &value, true);
  // "-fs none" attaches an image to a BIOS disk number, no drive letter.
  if (file_system != "fat" && file_system != "iso") return;
  int drive = drive_of(words.empty() ? "" : words[0]);
  if (drive < 0) return;
  std::size_t images = 0;
  std::vector<std::string> host_images;
  bool all_known = true;
  for (std::size_t i = 1; i < words.size() && !words[i].empty(); ++i, ++images) {
    std::string image = words[i];
    if (!expand_home_folder(machine->home, &image)) return;
    // An image named relative to where DOSBox started cannot be checked
    // here.
    if (!is_absolute_folder(image)) {
      all_known = false;
      continue;
    }
    if (machine->emulator == Emulator::kDosBoxStaging &&
        image.find_first_of("*?") != std::string::npos) {
      std::vector<std::string> expanded = expand_wildcards(*machine, image);
      if (expanded.empty()) return;
      images += expanded.size() - 1;
      host_images.insert(host_images.end(), expanded.begin(), expanded.end());
      continue;
    }
    HostEntry entry = machine->look(image);
    if (entry == HostEntry::kFile) {
      host_images.push_back(image);
      continue;
    }
    int on_drive = image[1] == ':' ? drive_of(image.substr(0, 2)) : -1;
    if (entry == HostEntry::kMissing && on_drive >= 0 && on_drive != kDriveZ &&
        is_mounted(*machine, on_drive)) {
      std::string on_host = on_drive_folder(*machine, on_drive, image.substr(2));
      if (on_host.empty()) all_known = false;
      host_images.push_back(on_host);
      continue;
    }
    return;
  }
  bool takes_list = machine->emulator != Emulator::kDosBox || file_system == "iso";
  if (images == 0 || (images > 1 && !takes_list)) return;
  if (is_mounted(*machine, drive)) return;
  bool iso = file_system == "iso";
  if (iso && !add_cd_drive(machine, drive)) return;
  machine->mounts.mounts_any = true;
  machine->mounts.unfollowed[drive] = line;
  if (all_known && !iso) machine->mounts.images[drive] = host_images;
  machine->mounts.relative[drive] = false;
  machine->tentative[drive] = false;
  machine->cd_drive[drive] = iso;
}

// The program a command name runs: 1 for MOUNT, 2 for IMGMOUNT, 0 for any
// other. Both live on Z:, which the search path holds.
int program_of(const Machine& machine, const std::string& name) {
  std::string path = name;
  int drive = machine.current_drive;
  if (path.size() >= 2 && path[1] == ':') {
    drive = drive_of(path.substr(0, 2));
    path = path.substr(2);
  }
  bool has_folder = path.find('\\') != std::string::npos;
  if (drive != kDriveZ && (has_folder || name.size() != path.size())) return 0;
  while (path.compare(0, 2, ".\\") == 0) path = path.substr(2);
  if (!path.empty() && path[0] == '\\') path = path.substr(1);
  if (equal_ignoring_case(path, "mount") || equal_ignoring_case(path, "mount.com")) return 1;
  if (equal_ignoring_case(path, "imgmount") || equal_ignoring_case(path, "imgmount.com")) return 2;
  return 0;
}

// Runs one line of [autoexec]; false when it ends DOSBox.
bool run_line(Machine* machine, const std::string& config_line) {
  std::string line = batch_line(config_line, machine->env);
  if (line.empty() || line[0] == ':') return true;
  if (line[0] == '@') line[0] = ' ';
  line = trim(without_redirections(trim(line)));
  ShellLine split = split_shell_line(line);
  if (split.name.empty()) return true;
  if (split.shell_command) {
    if (equal_ignoring_case(split.name, "exit")) return false;
    if (equal_ignoring_case(split.name, "set")) {
      std::string assignment = trim(split.args);
      std::size_t equals = assignment.find('=');
      if (equals != std::string::npos) {
        std::string name = assignment.substr(0, equals);
        for (char& c : name) c = upper_ascii(c);
        machine->env[name] = assignment.substr(equals + 1);
      }
    }
    return true;
  }
  // "c:" and "c:\" make C: the current drive, if it is there.
  if ((split.name.size() == 2 || (split.name.size() == 3 && split.name[2] == '\\')) &&
      split.name[1] == ':') {
    int drive = drive_of(split.name.substr(0, 2));
    if (drive >= 0 && is_mounted(*machine, drive)) machine->current_drive = drive;
    return true;
  }
  int program = program_of(*machine, split.name);
  if (program == 1) run_mount(machine, program_words(split.args), config_line);
  if (program == 2) run_imgmount(machine, program_words(split.args), config_line);
  return true;
}

}  // namespace

bool expand_home_folder(const std::string& home, std::string* path) {
  if (path->empty() || (*path)[0] != '~') return true;
  if (path->size() > 1 && (*path)[1] != '/' && (*path)[1] != '\\') return true;  // ~user: as is
  if (home.empty()) return false;
  *path = home + path->substr(1);
  return true;
}

Emulator emulator_of_config(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& c : name) c = lower_ascii(c);
  if (name.compare(0, 8, "dosbox-x") == 0) return Emulator::kDosBoxX;
  if (name.compare(0, 14, "dosbox-staging") == 0) return Emulator::kDosBoxStaging;
  return Emulator::kDosBox;
}

DosBoxMounts read_dosbox_mounts(std::string_view text, const std::string& home,
                                const std::function<HostEntry(const std::string&)>& look,
                                Emulator emulator, const FolderNames& names) {
  Machine machine;
  machine.home = home;
  machine.look = look;
  machine.names = names;
  machine.emulator = emulator;
  for (const std::string& line : autoexec_lines(text, emulator, &machine.mounts.has_sections)) {
    if (!run_line(&machine, line)) break;
  }
  return machine.mounts;
}

}  // namespace dos
