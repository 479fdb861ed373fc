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

namespace dos {

// What the mount lines of one configuration make of each drive letter.
struct DosBoxMounts {
  // Host folders by drive letter (index 0 is A:), "" where nothing is mounted.
  std::array<std::string, 26> folders;
  // Drives mounted with "-t cdrom": DOS programs cannot write to them.
  std::array<bool, 26> read_only{};
  // For a letter mapped in a way we cannot follow (a disk image, a folder
  // relative to where DOSBox was started), the line that maps it; the
  // letter then has no folder.
  std::array<std::string, 26> unfollowed;
  // Whether the text has a section header at all: a file without one is no
  // DOSBox configuration.
  bool has_sections = false;
  // Whether any line mounted a letter (followed or not).
  bool mounts_any = false;
};

// Reads the mount lines of configuration `text`. `home` stands for "~" in a
// folder; `is_folder` tells whether a host folder exists, since DOSBox
// refuses to mount one that does not.
DosBoxMounts read_dosbox_mounts(std::string_view text, const std::string& home,
                                const std::function<bool(const std::string&)>& is_folder);

}  // namespace dos

#endif  // VANTREL_DOS_DOSBOX_CONFIG_H_
