/*
 * Builds the install disk's contents as maps from file name to bytes, the whole disk being the
 * union of the two smaller sets.
 */
#include "tests/support/install_disk.h"

#include <cstdio>

namespace test_support {

std::map<std::string, std::string> base_disk_files() {
  std::map<std::string, std::string> files;
  for (int row = 1; row <= 14; ++row) {
    char name[16];
    // Two digits with a leading zero: row 1 gives area01.vtr.
    std::snprintf(name, sizeof name, "area%02d.vtr", row);
    files[name] = "region " + std::to_string(row) + "\r\n";
  }
  // A NUL among the generator's bytes: a copy must be byte for byte.
  files["fixbuild.exe"] = std::string("MZ\x90\0\x03\0generator", 15);
  return files;
}

std::map<std::string, std::string> hookup_disk_files() {
  return {{"vtr.drv", "ZAM driver"},
          {"zam.vtr", "ZAM database"},
          {"fsvtr.drv", "FS driver"},
          {"fs.vtr", "FS database"}};
}

std::map<std::string, std::string> whole_disk_files() {
  std::map<std::string, std::string> files = base_disk_files();
  // merge would keep the base file if a name were in both maps; none is.
  files.merge(hookup_disk_files());
  return files;
}

}  // namespace test_support
