// The drive map: which host folder plays which DOS drive letter, and where
// that came from. The setting DOSDRIVES ("c=/home/ann/dos;d=/mnt/cd")
// decides alone when it holds entries; a DOSDRIVES that names a file reads
// the mount lines of that DOSBox configuration (a per-game dosbox.conf).
// Without DOSDRIVES the map comes from the user's own DOSBox configuration
// (dosbox_config.h), and where there is none, C: is the folder "dos" in the
// user's home folder.
#ifndef VANTREL_DOS_DRIVE_MAP_H_
#define VANTREL_DOS_DRIVE_MAP_H_

#include <array>
#include <string>
#include <vector>

#include "dos/dos_name.h"

namespace dos {

// Where a drive map came from.
enum class MapSource { kDosDrives, kDosBoxConfig, kDefault };

// Host folders by drive letter (index 0 is A:), "" for an unmapped letter.
struct DriveMap {
  std::array<std::string, 26> folders;
  // Drives DOS programs may only read (a CD-ROM mount).
  std::array<bool, 26> read_only{};
  // For a letter the configuration maps in a way the layer cannot follow,
  // the line that does it.
  std::array<std::string, 26> unfollowed;
  // For a letter the configuration gives disk images, their host paths in
  // order (DosBoxMounts::images); for the drive of the installer's disks,
  // the image in it.
  std::array<std::vector<std::string>, 26> images;
  // For a letter mapped by a folder relative to where DOSBox starts, the
  // folder it is when DOSBox starts in the home folder, if it exists.
  std::array<std::string, 26> from_home;
  MapSource source = MapSource::kDefault;
  // The names DOS shows on the drives: DOSBox-X's where the map came from
  // its configuration, DOSBox's otherwise.
  NameStyle name_style = NameStyle::kDosBox;
  // The configuration file the map was read from (kDosBoxConfig), or the
  // one that was found but gave no map (kDefault).
  std::string config_file;
  // The other emulators' configuration files that were found and passed
  // over for config_file, which was changed after them.
  std::vector<std::string> passed_over;
  // Entries of DOSDRIVES that could not be read, as written.
  std::vector<std::string> bad_entries;
  // Entries of DOSDRIVES for a letter given before; the first one counts.
  std::vector<std::string> repeated_entries;
  // Why a configuration could not be used, when the map fell back to the
  // default because of it ("" otherwise).
  std::string config_problem;
};

// Reads a DOSDRIVES value of letter=folder entries; `value` null means the
// setting is not there, and then C: is `home`/dos (nothing is mapped when
// `home` is empty too). A leading "~" is `home`, as in a DOSBox mount line,
// and other relative folders are taken against `start_folder`.
DriveMap parse_drive_map(const char* value, const std::string& home,
                         const std::string& start_folder);

// The drive map of this host: from `dosdrives` (null when DOSDRIVES is not
// set; a file it names may start with "~" for `home`), else from the DOSBox
// configuration of `config_files` (as dosbox_config_files() gives them) that
// was changed last, the others found in passed_over, else the default.
DriveMap read_drive_map(const char* dosdrives, const std::string& home,
                        const std::string& start_folder,
                        const std::vector<std::vector<std::string>>& config_files);

// The index of drive letter `c` (either case), or -1 if it is not a letter.
int drive_index(char c);

}  // namespace dos

#endif  // VANTREL_DOS_DRIVE_MAP_H_
