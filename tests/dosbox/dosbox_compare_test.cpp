// DOSBox itself against the layer, on random but realistic input: the paths a
// user types over random host folders, and the drives of random user
// configurations. Each case is what DOSBox reached against what the layer
// reaches; every case must agree. The seed is fixed, so CI runs the same
// cases each time; VANTREL_DOSBOX_SEED=N runs others, and the seed is printed
// with the figures so that a failing run can be repeated.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dos/dos_path.h"
#include "dos/dosbox_config.h"
#include "dos/drive_map.h"
#include "dos/host/host.h"
#include "dos/machine.h"
#include "tests/dosbox/dosbox_run.h"
#include "tests/support/sandbox.h"

namespace dosbox_test {
namespace {

constexpr unsigned kSeed = 20261222;

unsigned seed() {
  const char* value = std::getenv("VANTREL_DOSBOX_SEED");
  return value != nullptr && *value != '\0'
             ? static_cast<unsigned>(std::strtoul(value, nullptr, 10))
             : kSeed;
}

class DosBoxComparisonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dosbox_ = find_dosbox();
    if (dosbox_.empty()) {
      GTEST_SKIP() << "dosbox is not installed (apt-get install dosbox): "
                      "the comparisons with DOSBox do not run";
    }
    random_.seed(seed());
  }

  int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
  bool chance(int percent) { return pick(100) < percent; }
  template <typename T, std::size_t N>
  const T& one_of(const T (&items)[N]) {
    return items[pick(static_cast<int>(N))];
  }

  std::string dosbox_;
  std::mt19937 random_;
};

std::string in_random_case(std::string name, std::mt19937& random) {
  for (char& c : name) {
    if (random() % 2 == 0) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return name;
}

// --- Typed paths over random folders -------------------------------------

// Names as users' folders hold them: long names that share their first
// characters, spaces, several dots, leading dots, capitals that collide, a
// byte above 0x7F now and then. No character a command line would take for
// itself (quotes, redirections, '%').
std::string random_host_name(DosBoxComparisonTest* test, std::mt19937& random) {
  static const char* const kStems[] = {
      "Microsoft Flight Sim", "FS5", "Micros", "Hv", "H",   "game", "Games",
      "LongFolder",           "abc", "ABC",    "x",  "vtr", "zam"};
  static const char kTail[] = "abcXYZ012 ~^+-_$!";
  auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  std::string name = kStems[pick(static_cast<int>(std::size(kStems)))];
  if (pick(2) == 0) {
    for (int n = pick(7); n > 0; --n) name += kTail[pick(static_cast<int>(sizeof kTail - 1))];
  }
  if (pick(3) == 0) name = in_random_case(name, random);
  static const int kDots[] = {0, 0, 1, 1, 1, 2, 3};
  for (int dots = kDots[pick(7)]; dots > 0; --dots) {
    name += '.';
    for (int n = pick(6); n > 0; --n) name += "abcXYZ12^ "[pick(10)];
  }
  if (pick(7) == 0) name = std::string(static_cast<std::size_t>(1 + pick(2)), '.') + name;
  if (pick(10) == 0) name += ' ';
  if (pick(25) == 0) name += '\xe5';
  if (pick(30) == 0) name += '[';
  (void)test;
  if (name == "." || name == "..") name = "z";
  return name;
}

// What a file holds: its number, which tells which file a path reached.
std::string mark_of(int id) { return "#" + std::to_string(id); }

// The number of the file DOSBox's TYPE printed, or -1 when it found none.
int id_of(const std::string& output) {
  if (output.size() < 2 || output[0] != '#') return -1;
  return std::atoi(output.c_str() + 1);
}

// The number of the file the layer reaches for `typed`, or -1.
int id_reached(const std::string& typed) {
  dos::HostPath found;
  if (!dos::resolve_path(typed, dos::PathUse::kExisting, &found)) return -1;
  struct stat info;
  if (stat(found.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  std::ifstream in(found.path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return id_of(bytes.str());
}

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

TEST_F(DosBoxComparisonTest, TypedPathsReachWhatDosBoxReaches) {
  constexpr int kFolders = 28;
  test_support::Sandbox drive;
  std::mt19937& random = random_;
  int next_id = 0;
  // Per folder: its subfolders' host names, each with its files' host names.
  struct Sub {
    std::string host;
    std::vector<std::string> files;
  };
  std::vector<std::vector<std::string>> top_files(kFolders);
  std::vector<std::vector<Sub>> subs(kFolders);
  std::map<int, std::string> file_of_id;
  for (int f = 0; f < kFolders; ++f) {
    std::string folder = "c/T" + std::to_string(f);
    drive.make_dir(folder);
    std::vector<std::string> taken;
    auto fresh_name = [&]() {
      for (;;) {
        std::string name = random_host_name(this, random);
        if (std::find(taken.begin(), taken.end(), name) == taken.end()) {
          taken.push_back(name);
          return name;
        }
      }
    };
    for (int n = 6 + pick(4); n > 0; --n) {
      std::string name = fresh_name();
      drive.write_file(folder + "/" + name, mark_of(next_id));
      file_of_id[next_id++] = folder + "/" + name;
      top_files[f].push_back(name);
    }
    for (int n = 1 + pick(2); n > 0; --n) {
      Sub sub{fresh_name(), {}};
      std::string sub_folder = folder + "/" + sub.host;
      // Its marker file, an 8.3 name, tells DOSBox's listing which it is.
      drive.write_file(sub_folder + "/ID" + std::to_string(subs[f].size()), "");
      std::vector<std::string> inner_taken;
      for (int m = 3 + pick(2); m > 0; --m) {
        std::string name = random_host_name(this, random);
        if (std::find(inner_taken.begin(), inner_taken.end(), name) != inner_taken.end()) continue;
        inner_taken.push_back(name);
        drive.write_file(sub_folder + "/" + name, mark_of(next_id));
        file_of_id[next_id++] = sub_folder + "/" + name;
        sub.files.push_back(name);
      }
      subs[f].push_back(sub);
    }
  }
  const std::map<char, std::string> drives = {{'C', drive.path("c")}};

  // DOSBox's names: of each folder, of its subfolders, then of theirs.
  std::vector<std::string> listings_asked;
  for (int f = 0; f < kFolders; ++f) {
    listings_asked.push_back("dir /b c:\\T" + std::to_string(f));
    listings_asked.push_back("dir /b /ad c:\\T" + std::to_string(f));
  }
  test_support::Sandbox scratch1;
  std::vector<std::string> listings = run_dosbox(dosbox_, drives, listings_asked, scratch1);
  std::vector<std::vector<std::string>> shown(kFolders);
  std::vector<std::vector<std::string>> shown_dirs(kFolders);
  std::vector<std::string> sub_listings_asked;
  std::vector<std::pair<int, std::string>> sub_listed;  // folder, DOS name of the subfolder
  for (int f = 0; f < kFolders; ++f) {
    shown[f] = bare_names(listings[2 * static_cast<std::size_t>(f)]);
    for (const std::string& name : bare_names(listings[2 * static_cast<std::size_t>(f) + 1])) {
      if (name == "." || name == "..") continue;
      shown_dirs[f].push_back(name);
      sub_listings_asked.push_back("dir /b \"c:\\T" + std::to_string(f) + "\\" + name + "\"");
      sub_listed.emplace_back(f, name);
    }
  }
  test_support::Sandbox scratch2;
  std::vector<std::string> sub_listings = run_dosbox(dosbox_, drives, sub_listings_asked, scratch2);

  // The paths a user types: DOS's names in any case, the host's long names
  // as they are, names that are not there.
  std::vector<std::string> typed;
  for (int f = 0; f < kFolders; ++f) {
    std::string folder = "c:\\T" + std::to_string(f) + "\\";
    for (const std::string& name : shown[f]) typed.push_back(folder + in_random_case(name, random));
    for (const std::string& name : top_files[f]) typed.push_back(folder + name);
    typed.push_back(folder + random_host_name(this, random) + "Q");
  }
  for (std::size_t s = 0; s < sub_listed.size(); ++s) {
    int f = sub_listed[s].first;
    std::vector<std::string> inner = bare_names(sub_listings[s]);
    std::string folder =
        "c:\\T" + std::to_string(f) + "\\" + in_random_case(sub_listed[s].second, random) + "\\";
    const Sub* sub = nullptr;
    for (const std::string& name : inner) {
      if (name.compare(0, 2, "ID") == 0)
        sub = &subs[f][static_cast<std::size_t>(std::atoi(name.c_str() + 2))];
    }
    for (const std::string& name : inner) {
      if (name.compare(0, 2, "ID") != 0) typed.push_back(folder + in_random_case(name, random));
    }
    if (sub != nullptr) {
      for (const std::string& name : sub->files) typed.push_back(folder + name);
      // And the subfolder by its host name, which DOS does not show.
      typed.push_back("c:\\T" + std::to_string(f) + "\\" + sub->host + "\\" +
                      (sub->files.empty() ? "x" : sub->files[0]));
    }
  }
  std::vector<std::string> commands;
  for (const std::string& path : typed) commands.push_back("type " + quoted(path));
  test_support::Sandbox scratch3;
  std::vector<std::string> outputs = run_dosbox(dosbox_, drives, commands, scratch3);

  dos::RealHost host;
  dos::Machine machine(host);
  dos::set_environment(dos::make_environment(
      dos::parse_drive_map(("c=" + drive.path("c")).c_str(), "", ""), drive.path("c")));
  int agree = 0;
  int reported = 0;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    int theirs = id_of(outputs[i]);
    int ours = id_reached(typed[i]);
    if (theirs == ours) {
      ++agree;
    } else if (++reported <= 20) {
      ADD_FAILURE() << "'" << typed[i] << "': DOSBox reached "
                    << (theirs < 0 ? "nothing" : file_of_id[theirs]) << ", the layer "
                    << (ours < 0 ? "nothing" : file_of_id[ours]);
    }
  }
  std::cout << "seed " << seed() << ": " << agree << " of " << typed.size()
            << " typed paths reach the same file as in DOSBox\n";
  EXPECT_EQ(agree, static_cast<int>(typed.size()));
}

// --- Drives of random configurations -------------------------------------

// What one letter is, as DOSBox's MOUNT lists it or the layer reads it.
std::string seen_by_dosbox(const std::string& info, const std::string& home) {
  auto folder = [&](std::string path) {
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    if (!path.empty() && path[0] != '/') path = home + "/" + path;  // relative to where it started
    return path;
  };
  if (info.compare(0, 16, "local directory ") == 0) return folder(info.substr(16));
  if (info.compare(0, 6, "CDRom ") == 0) return folder(info.substr(6)) + " (CD-ROM)";
  if (info.compare(0, 9, "isoDrive ") == 0 || info.compare(0, 9, "fatDrive ") == 0)
    return "an image";
  return "?" + info;
}

std::string seen_by_layer(const dos::DosBoxMounts& mounts, int drive) {
  if (!mounts.folders[drive].empty())
    return mounts.folders[drive] + (mounts.read_only[drive] ? " (CD-ROM)" : "");
  if (mounts.unfollowed[drive].empty()) return "";
  // A relative folder: where DOSBox, started in the home folder, finds it,
  // or nothing when it is not there.
  if (mounts.relative[drive]) {
    if (mounts.from_home[drive].empty()) return "";
    return mounts.from_home[drive] + (mounts.read_only[drive] ? " (CD-ROM)" : "");
  }
  return "an image";
}

// The letters of DOSBox's MOUNT listing, with what each is.
std::map<int, std::string> listed_drives(const std::string& listing, const std::string& home) {
  std::map<int, std::string> drives;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line.erase(0, std::min(line.find_first_not_of('-'), line.size()));
    if (line.size() < 8 || line[0] < 'A' || line[0] > 'Y' || line[1] != ' ') continue;
    std::string info = line.substr(7, 58);
    info.erase(info.find_last_not_of(' ') + 1);
    drives[line[0] - 'A'] = seen_by_dosbox(info, home);
  }
  return drives;
}

dos::HostEntry look(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return dos::HostEntry::kMissing;
  return S_ISDIR(info.st_mode) ? dos::HostEntry::kFolder : dos::HostEntry::kFile;
}

// The smallest ISO 9660 image DOSBox mounts: a volume descriptor and the
// root folder.
std::string tiny_iso() {
  constexpr std::size_t kSector = 2048;
  std::string image(20 * kSector, '\0');
  auto both16 = [](unsigned v) {
    return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8),
                       static_cast<char>(v >> 8), static_cast<char>(v & 0xff)};
  };
  auto both32 = [](unsigned v) {
    std::string le;
    std::string be;
    for (int i = 0; i < 4; ++i) {
      le += static_cast<char>((v >> (8 * i)) & 0xff);
      be += static_cast<char>((v >> (8 * (3 - i))) & 0xff);
    }
    return le + be;
  };
  auto record = [&](char name) {
    std::string r = std::string(2, '\0') + both32(18) + both32(kSector) + std::string(7, '\0') +
                    std::string{'\x02', '\0', '\0'} + both16(1) + std::string{'\x01', name};
    r[0] = static_cast<char>(r.size());
    return r;
  };
  std::string volume(kSector, '\0');
  volume.replace(0, 7,
                 std::string("\x01"
                             "CD001\x01",
                             7));
  volume.replace(40, 7, "VANTREL");
  volume.replace(80, 8, both32(20));
  volume.replace(120, 4, both16(1));
  volume.replace(124, 4, both16(1));
  volume.replace(128, 4, both16(kSector));
  std::string root = record('\0');
  volume.replace(156, root.size(), root);
  image.replace(16 * kSector, kSector, volume);
  image.replace(17 * kSector, 7,
                std::string("\xff"
                            "CD001\x01",
                            7));
  std::string entries = record('\0') + record('\x01');
  image.replace(18 * kSector, entries.size(), entries);
  return image;
}

// One user's configuration, in the scratch folder DOSBox runs in.
struct ConfigurationCase {
  std::string autoexec;
  std::unique_ptr<test_support::Sandbox> scratch;
  std::string listing;  // DOSBox's MOUNT at the end
};

TEST_F(DosBoxComparisonTest, ConfigurationsMapTheDrivesDosBoxMounts) {
  constexpr int kConfigurations = 150;
  constexpr int kAtOnce = 4;  // DOSBox runs side by side, to stay within a minute
  static const char* const kFolders[] = {"~/dosgames", "\"~/Flight Sim\"", "~/cdrom",    "~/floppy",
                                         "~/x",        "~/dosc",           "~/missing",  "dosgames",
                                         "games",      "../gone",          "~/games/sub"};
  static const char* const kLetters[] = {"c", "C", "d", "D:", "e", "f", "g", "h", "i", "k"};
  static const char* const kTypes[] = {"-t cdrom", "-t floppy", "-t dir", "-t CDROM", "-t iso"};
  static const char* const kMount[] = {"mount",         "MOUNT",   "Mount",     "@mount",
                                       "z:\\mount.com", "Z:MOUNT", "mount.com", "c:\\mount"};
  static const char* const kOther[] = {
      "[glide]",         "[ne2000]", "[4dos]", "[config]", "[render]", "# mount c ~/x",
      "rem mount e ~/x", "cls",      "c:",     "echo hi",  "mount",    "[autoexec]"};
  std::vector<ConfigurationCase> cases(kConfigurations);
  for (ConfigurationCase& c : cases) {
    for (int lines = 6 + pick(9); lines > 0; --lines) {
      int kind = pick(100);
      std::string letter = one_of(kLetters);
      std::string folder = one_of(kFolders);
      if (kind < 60) {
        std::string line = std::string(one_of(kMount)) + " ";
        std::string option = chance(30) ? std::string(one_of(kTypes)) : "";
        if (chance(10)) option += " -freesize 1024";
        if (chance(10)) option += " -label games";
        int where = pick(3);  // the options before, between or after the letter and the folder
        if (where == 0) line += option + " " + letter + " " + folder;
        if (where == 1) line += letter + " " + option + " " + folder;
        if (where == 2) line += letter + " " + folder + " " + option;
        if (chance(8)) line += ">nul";
        if (chance(5)) line = "mount " + letter + " \t" + folder;
        c.autoexec += line + "\n";
      } else if (kind < 70) {
        c.autoexec += std::string(chance(50) ? "mount -u " : "mount -U ") + letter + "\n";
      } else if (kind < 80) {
        c.autoexec += "imgmount " + letter + (chance(50) ? " ~/game.iso" : " ~/missing.iso") +
                      (chance(70) ? " -t iso" : " -t cdrom") + "\n";
      } else {
        c.autoexec += std::string(one_of(kOther)) + "\n";
      }
    }
    c.scratch = std::make_unique<test_support::Sandbox>();
    for (const char* folder : {"home/dosgames", "home/Flight Sim", "home/cdrom", "home/floppy",
                               "home/x", "home/dosc", "home/games/sub"})
      c.scratch->make_dir(folder);
    c.scratch->write_file("home/game.iso", tiny_iso());
  }
  std::vector<std::thread> runs;
  for (int first = 0; first < kAtOnce; ++first) {
    runs.emplace_back([&, first]() {
      for (std::size_t n = static_cast<std::size_t>(first); n < cases.size(); n += kAtOnce) {
        ConfigurationCase& c = cases[n];
        c.listing = run_dosbox_configured(dosbox_, dosbox_configuration(c.autoexec), {"mount"},
                                          *c.scratch)[0];
      }
    });
  }
  for (std::thread& run : runs) run.join();

  int agree = 0;
  int letters = 0;
  int reported = 0;
  for (ConfigurationCase& c : cases) {
    std::string home = c.scratch->path("home");
    std::map<int, std::string> theirs = listed_drives(c.listing, home);
    dos::DosBoxMounts mounts =
        dos::read_dosbox_mounts(dosbox_configuration(c.autoexec), home, look);
    for (int drive = 0; drive < 24; ++drive) {
      std::string dosbox = theirs.count(drive) ? theirs[drive] : "";
      std::string layer = seen_by_layer(mounts, drive);
      if (dosbox.empty() && layer.empty()) continue;
      ++letters;
      if (dosbox == layer) {
        ++agree;
      } else if (++reported <= 20) {
        ADD_FAILURE() << static_cast<char>('A' + drive) << ": DOSBox '" << dosbox
                      << "', the layer '" << layer << "' with\n"
                      << c.autoexec;
      }
    }
  }
  std::cout << "seed " << seed() << ": " << agree << " of " << letters
            << " letters that DOSBox or the layer maps agree\n";
  EXPECT_EQ(agree, letters);
}

}  // namespace
}  // namespace dosbox_test
