// The drives of a DOSBox configuration file: the mount lines of its
// [autoexec] section, followed as DOSBox runs them when it starts. A DOSBox
// user has their drives there already, so the layer takes its drive map from
// the same file DOSBox reads (drive_map.h says which).
#ifndef VANTREL_DOS_DOSBOX_CONFIG_H_
#define VANTREL_DOS_DOSBOX_CONFIG_H_

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// The emulators whose configuration files the layer reads. They differ in
// the sections they know, which decides where [autoexec] ends, and DOSBox-X
// in the names it shows (dos_name.h).
enum class Emulator { kDosBox, kDosBoxStaging, kDosBoxX };

// The emulator that writes configuration files named as `path` is
// ("dosbox-x-2024.03.01.conf" is DOSBox-X's); DOSBox for any other name.
Emulator emulator_of_config(const std::string& path);

// Puts the home folder `home` for a leading "~" of folder *path, one alone or
// before a slash or backslash, as DOSBox's MOUNT does; "~user" and every
// other folder stay as they are. False when *path needs the home folder and
// `home` is empty.
bool expand_home_folder(const std::string& home, std::string* path);

// What a host path of a mount line names.
enum class HostEntry { kMissing, kFolder, kFile };

// What the mount lines of one configuration make of each drive letter.
struct DosBoxMounts {
  // Host folders by drive letter (index 0 is A:), "" where nothing is mounted.
  std::array<std::string, 26> folders;
  // Drives mounted with "-t cdrom" (a folder, or a relative one that is
  // unfollowed): DOS programs cannot write to them.
  std::array<bool, 26> read_only{};
  // For a letter mapped in a way we cannot follow (a disk image, a folder
  // relative to where DOSBox was started), the line that maps it; the
  // letter then has no folder.
  std::array<std::string, 26> unfollowed;
  // For a letter IMGMOUNT gives disk images, their host paths in the order
  // of the line, the first one the disk in the drive when DOSBox starts; an
  // image named as a DOS path is the host file on the drive it names. Empty
  // where one of them is named relative to where DOSBox was started.
  std::array<std::vector<std::string>, 26> images;
  // For a letter mapped by a relative folder, the folder it is when DOSBox
  // starts in the home folder (as it does from a desktop menu), where that
  // folder exists; "" otherwise.
  std::array<std::string, 26> from_home;
  // Letters whose line names a relative folder.
  std::array<bool, 26> relative{};
  // Whether the text has a section header at all: a file without one is no
  // DOSBox configuration.
  bool has_sections = false;
  // Whether any line mounted a letter (followed or not).
  bool mounts_any = false;
};

// The names in a host folder, for the wildcards of an image's path; none
// when the folder cannot be read.
using FolderNames = std::function<std::vector<std::string>(const std::string& folder)>;

// Reads the mount lines of configuration `text` as `emulator` runs them.
// `home` stands for "~" in a folder; `look` tells what a host path names,
// since DOSBox refuses to mount a folder or an image that is not there, and
// `names` lists a folder where DOSBox Staging expands a wildcard ("*.img");
// without it such an image is unknown.
DosBoxMounts read_dosbox_mounts(std::string_view text, const std::string& home,
                                const std::function<HostEntry(const std::string&)>& look,
                                Emulator emulator = Emulator::kDosBox,
                                const FolderNames& names = nullptr);

}  // namespace dos

#endif  // VANTREL_DOS_DOSBOX_CONFIG_H_
