/*
 * Builds the texts and file trees that the installer's tests expect, and starts the installer in a
 * sandbox. The disk's contents and the expected copies both come from disk_files(), so the two
 * cannot drift apart. A test lays out its files first and calls run() last. Both write_disk() and
 * run() read disk_ when called, so a test that moves the disk must set it before either.
 */
#include "tests/installer/install_fixture.h"

#include <string>
#include <vector>

#include "tests/support/install_disk.h"

namespace install_test {

std::string regional_name(int row) {
  std::string digits = std::to_string(row);
  // Pads a single digit only: 7 gives area07.vtr, 14 gives area14.vtr.
  return "area" + std::string(digits.size() < 2 ? 1 : 0, '0') + digits + ".vtr";
}

std::string installing_regional(int last) {
  std::string lines;
  for (int row = 1; row <= last; ++row) lines += "Installing: " + regional_name(row) + "\n";
  return lines;
}

std::string base_transcript() {
  return kOpening + installing_regional() + "Installing: fixbuild.exe\n" + kZamQuestion;
}

std::string copies_stay(int files, const std::string& more) {
  return INSTALL_PROGRAM_NAME ": " + std::to_string(files) +
         " files were copied to c:\\vtr (the host folder {host:c/VTR})" + more +
         "; they stay, and " INSTALL_PROGRAM_NAME " --uninstall takes them out\n";
}

void InstallTest::SetUp() {
  sandbox_.make_dir("c");
  sandbox_.make_dir("d");
}

void InstallTest::write_disk(bool with_generator) {
  for (const auto& file : disk_files()) {
    // Skipping only leaves the generator unwritten; one that an earlier call put there is not
    // removed.
    if (file.first == "fixbuild.exe" && !with_generator) continue;
    sandbox_.write_file(disk_ + "/" + file.first, file.second);
  }
}

std::map<std::string, std::string> InstallTest::hookup_files() {
  return test_support::hookup_disk_files();
}

void InstallTest::write_hookup_files() {
  for (const auto& file : hookup_files())
    sandbox_.write_file(disk_ + "/" + file.first, file.second);
}

void InstallTest::write_simulators(const std::string& zam_config, const std::string& fs_config) {
  sandbox_.write_file("c/zam/config.zam", zam_config);
  // Its presence marks version 3; without it the installer assumes version 4 and turns to
  // config.fs4.
  sandbox_.write_file("c/fs/fs3.exe", "FS3");
  sandbox_.write_file("c/fs/config.fs3", fs_config);
}

std::map<std::string, std::string> InstallTest::installed_files() const {
  // Always includes FIXBUILD.EXE, so a test of a disk without the generator must erase it from the
  // result.
  return under_dos_names(disk_files());
}

std::map<std::string, std::string> under_dos_names(
    const std::map<std::string, std::string>& files) {
  std::map<std::string, std::string> renamed;
  // Names that differ only in case fall together, and the one later in map order keeps its bytes.
  for (const auto& file : files) renamed[dos_name(file.first)] = file.second;
  return renamed;
}

std::string dos_name(std::string name) {
  for (char& c : name) {
    // Changes ASCII letters only and never shortens a name: area01.vtr becomes AREA01.VTR.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

std::string locator_kept_note(bool with_files) {
  return std::string(INSTALL_PROGRAM_NAME
                     ": the older locator's line was taken out of c:\\fs\\config.fs3") +
         (with_files ? " and its files out of c:\\fs" : "") + "; a copy is kept in " +
         test_support::programs_record_folder() +
         ", and " INSTALL_PROGRAM_NAME " --uninstall puts " + (with_files ? "them" : "it") +
         " back\n";
}

std::map<std::string, std::string> InstallTest::disk_files() const {
  return test_support::base_disk_files();
}

test_support::RunResult InstallTest::run(const std::string& input,
                                         const InstallOptions& options) const {
  // The options go in one order; the tests of the order itself pass theirs
  // as extra arguments.
  std::vector<std::string> args;
  if (options.flags & kUninstall) args.push_back("--uninstall");
  if (options.flags & kDryRun) args.push_back("--dry-run");
  args.insert(args.end(), options.extra_args.begin(), options.extra_args.end());
  test_support::RunOptions start;
  start.cwd = sandbox_.path(disk_);
  // An empty value means the default mapping, so a test that wants DOSDRIVES unset must do it
  // through options.env.
  const std::string drives = options.drives.empty()
                                 ? "c=" + sandbox_.path("c") + ";d=" + sandbox_.path("d")
                                 : options.drives;
  start.env = {{"DOSDRIVES", drives}};
  // Added after DOSDRIVES so that a test's own entry for it, or its removal, comes later than the
  // mapping above.
  start.env.insert(start.env.end(), options.env.begin(), options.env.end());
  start.input = input;
  start.as_nobody = (options.flags & kAsNobody) != 0;
  return test_support::run_program(INSTALL_PROGRAM, args, start);
}

}  // namespace install_test
