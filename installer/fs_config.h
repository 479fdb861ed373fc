// The edit of the Flight Simulator's configuration file (config.fs3 or
// config.fs4), worked out on the file's bytes before anything is written.
//
// The file is DOS text. The simulator's old locator driver is registered by a
// line that starts with "locator.drv"; the installer looks for it among the
// first entries of a line table, drops the last such line, and adds its own
// driver line, always on a line of its own and always last in the text the
// simulator reads. Every other byte of the file stays as it was, in its
// order.
#ifndef VANTREL_INSTALLER_FS_CONFIG_H_
#define VANTREL_INSTALLER_FS_CONFIG_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "installer/config_change.h"

namespace installer {

// The entries the line table holds.
constexpr std::size_t kConfigTableSize = 20;

// The buffer each entry is read with, terminator included: an entry holds at
// most 79 characters (a CR LF counts as one), and the rest of a longer line
// is the next entry.
constexpr std::size_t kConfigLineBufferSize = 80;

// One entry: the bytes [begin, end) of the file, line end included when it
// fits; `starts_line` is false for the continuation of a long line.
struct ConfigEntry {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool starts_line = true;
};

// The first entries of the file's text, in order.
struct ConfigTable {
  std::array<ConfigEntry, kConfigTableSize> entries;
  std::size_t count = 0;
};

// Reads the table from `text`, the file's bytes as the update stream sees
// them (a Ctrl-Z that was the last byte already dropped): at most
// kConfigTableSize entries, stopping at the first Ctrl-Z.
ConfigTable read_config_table(std::string_view text);

// The index of the last entry that starts a line whose first 11 characters
// are "locator.drv" in any case, or kConfigTableSize when there is none.
std::size_t find_locator_entry(const ConfigTable& table, std::string_view text);

// The driver line for `install_dir`, as DOS text on disk.
std::string fs_driver_line(std::string_view install_dir);

// What the installer writes to the configuration file.
struct FsConfigEdit {
  // True when the locator line was found: `bytes` is the whole new file and
  // replaces the old one. Otherwise `bytes` is written at offset `append_at`.
  bool locator_removed = false;
  std::size_t append_at = 0;
  std::string bytes;
  // The file ended in a Ctrl-Z, which the edit drops.
  bool drops_ctrl_z = false;
  // The lines the edit changes in the file without that Ctrl-Z, as a dry
  // run tells them.
  std::vector<LineChange> lines;
};

// Works out the edit of the file whose bytes are `file` ("" for a file that
// does not exist yet) for the driver line of `install_dir`.
FsConfigEdit edit_fs_config(std::string_view file, std::string_view install_dir);

}  // namespace installer

#endif  // VANTREL_INSTALLER_FS_CONFIG_H_
