// The drive map: which host folder plays which DOS drive letter. It is read
// from the one setting the layer knows, DOSDRIVES ("c=/home/ann/dos;d=/mnt/cd"),
// and without it drive C: is the folder "dos" in the user's home folder.
#ifndef VANTREL_DOS_DRIVE_MAP_H_
#define VANTREL_DOS_DRIVE_MAP_H_

#include <array>
#include <string>
#include <vector>

namespace dos {

// Host folders by drive letter (index 0 is A:), "" for an unmapped letter.
struct DriveMap {
  std::array<std::string, 26> folders;
  // Entries of the setting that could not be read, as written.
  std::vector<std::string> bad_entries;
};

// Reads a DOSDRIVES value; `value` null means the setting is not there, and
// then C: is `home`/dos (nothing is mapped when `home` is empty too).
// Relative folders are taken against `start_folder`.
DriveMap parse_drive_map(const char* value, const std::string& home,
                         const std::string& start_folder);

// The index of drive letter `c` (either case), or -1 if it is not a letter.
int drive_index(char c);

}  // namespace dos

#endif  // VANTREL_DOS_DRIVE_MAP_H_
