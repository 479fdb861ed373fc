// Fixture for the installer's end-to-end tests: a sandbox whose folder disk/
// plays the install disk (the installer is started there) and whose folders
// c/ and d/ play drives C: and D:, with the dialogue's texts to build the
// expected transcripts from.
#ifndef VANTREL_TESTS_INSTALLER_INSTALL_FIXTURE_H_
#define VANTREL_TESTS_INSTALLER_INSTALL_FIXTURE_H_

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/sandbox.h"

namespace install_test {

inline const std::string kOpening =
    "\n\nVantrel installation and setup\n\n"
    "Enter the drive\\path where VTR is to be installed\n"
    "(The default is c:\\vtr)? ";
inline const std::string kDisk2 = "\nPut disk 2 in the drive and press enter when ready";
inline const std::string kZamQuestion = "\nDo you have Tesmara's ZAM? ";
inline const std::string kZamDirQuestion = "\nEnter the drive\\path where ZAM is installed\n";
inline const std::string kFsQuestion = "\nDo you have Microsoft Flight Simulator? ";
// Each hookup's dialogue up to the copies of its two files: ZAM's from its
// directory question (its first question ends the base transcript), the
// simulator's from its first question.
inline const std::string kZamCopies =
    kZamDirQuestion + "Installing: vtr.drv\nInstalling: zam.vtr\n";
inline const std::string kFsCopies = kFsQuestion +
                                     "\nEnter the drive\\path where FS is installed\n" +
                                     "Installing: fsvtr.drv\nInstalling: fs.vtr\n";

// The simulators' configurations the fault tests start from: ZAM's, and
// the Flight Simulator's with the older locator's line.
inline const std::string kZamConfig = "video=vga\r\nsound=sb\r\n";
inline const std::string kFsConfig = "[config]\r\nLOCATOR.DRV\r\nscenery=on\r\n";

// The fourteen regional file names, area01.vtr first.
std::string regional_name(int row);

// A name of ours in capitals, as DOS makes it for a new file or folder.
std::string dos_name(std::string name);

// `files` under the names DOS gives their copies.
std::map<std::string, std::string> under_dos_names(const std::map<std::string, std::string>& files);

// The "Installing: " lines of the regional files, rows 1 to `last`.
std::string installing_regional(int last = 14);

// The transcript of a base installation with the generator on disk 1, up to
// the question about ZAM.
std::string base_transcript();

// The line on the standard error stream of a run that stopped after it had
// copied `files` files (more than one) into c:\vtr, the sandbox's c/VTR, and
// made the changes `more` (", and a driver line was added to ..."): what
// stays, with the host folder written {host:c/VTR} for
// Sandbox::with_host_paths().
std::string copies_stay(int files, const std::string& more = "");

// What a run of the installer is asked beside a plain installation, one bit
// each, for InstallOptions::flags.
enum InstallFlag : unsigned {
  kUninstall = 1u << 0,  // --uninstall
  kDryRun = 1u << 1,     // --dry-run
  // As the user nobody, for a run that permission bits must stop (after
  // Sandbox::open_to_everyone()): CI runs as root, whom no bit stops.
  kAsNobody = 1u << 2,
};

// How a test starts the installer: its options, the user it runs as, and
// the drives it sees. Every member has an initializer, so that `{kUninstall}`
// names the flags alone without a warning for the members left out.
struct InstallOptions {
  unsigned flags = 0;  // InstallFlag bits
  // Arguments after the options of `flags`, as they are: for the tests of
  // the command line itself.
  std::vector<std::string> extra_args = {};
  // What DOSDRIVES holds, such as a DOSBox configuration; empty for drives C:
  // and D: on the sandbox's c/ and d/.
  std::string drives = "";
  // Changes of the environment after that of DOSDRIVES, as
  // RunOptions::env takes them: a run that reads the user's own DOSBox
  // configuration removes DOSDRIVES and sets HOME.
  std::vector<std::pair<std::string, std::optional<std::string>>> env = {};
};

// What the installer says when it takes the older locator out of
// c:\fs\config.fs3 (and, `with_files`, its files out of c:\fs): where the
// copy is kept, in the data folder of the programs the tests start.
std::string locator_kept_note(bool with_files);

// Names the instances of a table of cases by their `name` field.
template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Lays out the disk: each regional file holds its own bytes, and the
  // generator is there when `with_generator`.
  void write_disk(bool with_generator = true);

  // The files of a complete base installation, by name, as the disk holds them.
  std::map<std::string, std::string> disk_files() const;

  // The drivers and databases the two hookups copy, by name, as the disk
  // holds them.
  static std::map<std::string, std::string> hookup_files();

  // Puts the hookups' files on the disk.
  void write_hookup_files();

  // ZAM in c/zam with `zam_config`, and a version 3 simulator in c/fs with
  // `fs_config`.
  void write_simulators(const std::string& zam_config = kZamConfig,
                        const std::string& fs_config = kFsConfig);

  // The same files under the names the installer gives its copies: DOS
  // makes every new name in capitals.
  std::map<std::string, std::string> installed_files() const;

  // Runs the installer in disk/ with `input` on its standard input, as
  // `options` say.
  test_support::RunResult run(const std::string& input, const InstallOptions& options = {}) const;

  test_support::Sandbox sandbox_;
  std::string disk_ = "disk";
};

}  // namespace install_test

#endif  // VANTREL_TESTS_INSTALLER_INSTALL_FIXTURE_H_
