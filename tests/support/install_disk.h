// The install disk the installer's tests lay out, once for all of them: the
// fourteen regional databases, the generator, and the drivers and databases
// of the two hookups, each file holding bytes of its own. Beside it, what
// the packages' sample disk shows of itself.
#ifndef VANTREL_TESTS_SUPPORT_INSTALL_DISK_H_
#define VANTREL_TESTS_SUPPORT_INSTALL_DISK_H_

#include <map>
#include <string>

namespace test_support {

// The base installation's files by name (area01.vtr ... area14.vtr,
// fixbuild.exe), as the disk holds them.
std::map<std::string, std::string> base_disk_files();

// The files the two hookups copy (vtr.drv, zam.vtr, fsvtr.drv, fs.vtr).
std::map<std::string, std::string> hookup_disk_files();

// Every file of the disk: the base installation's and the hookups'.
std::map<std::string, std::string> whole_disk_files();

// The line that the sample disk's fixbuild.exe, which the packages carry,
// prints when DOS starts it.
inline const char kSampleStandInLine[] =
    "This is the Vantrel sample disk's stand-in for fixbuild.exe; it builds nothing.\r\n";

}  // namespace test_support

#endif  // VANTREL_TESTS_SUPPORT_INSTALL_DISK_H_
