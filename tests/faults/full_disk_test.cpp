// Full disks under the two programs that write files, the installer and
// fixbuild, in one table: a row a case, with what is full, the program and
// its answers, and all that the run must leave: the exact standard output
// and error, the status, and the bytes of every file in the sandbox.
//
// Every full disk is a real one. A small tmpfs mounted on a folder; an ext4
// image through a loop device where a case needs what a tmpfs lacks (blocks
// to reserve before an in-place write, a root folder of root's); or the
// always-full device linked in the place of one file, whose every write fails
// for want of space. Mounting needs root: those rows skip, visibly, where the
// test does not run as root, and the device rows where the host has no such
// device or lets the test make no link.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/generator/vtrdump_check.h"
#include "tests/installer/install_fixture.h"
#include "tests/support/fix_database_bytes.h"
#include "tests/support/fixbuild_run.h"
#include "tests/support/install_disk.h"
#include "tests/support/legacy_files.h"
#include "tests/support/numbered_lines.h"
#include "tests/support/sandbox.h"
#include "tests/support/small_disk.h"
#ifndef _WIN32
#include "tests/support/ext4_image.h"
#endif

namespace {

using install_test::base_transcript;
using install_test::copies_stay;
using install_test::installing_regional;
using install_test::kFsConfig;
using install_test::kFsCopies;
using install_test::kOpening;
using install_test::kZamConfig;
using install_test::kZamCopies;
using test_support::kFixbuildBanner;
using test_support::numbered_lines;
using Tree = std::map<std::string, std::string>;

enum class Program { kInstall, kFixbuild };

// What is full, and where.
struct Full {
  enum Kind { kTmpfs, kExt4, kDevice } kind;
  const char* where;   // the folder the disk is mounted on, or the file the device stands in for
  int kib;             // the disk's size
  bool filled;         // whether the disk is filled before the run,
  std::uint64_t room;  // up to this many bytes
};

Full tmpfs(const char* folder, int kib) { return {Full::kTmpfs, folder, kib, false, 0}; }
Full ext4(const char* folder, int kib) { return {Full::kExt4, folder, kib, false, 0}; }
Full device_as(const char* file) { return {Full::kDevice, file, 0, false, 0}; }

Full filled(Full disk, std::uint64_t room = 0) {
  disk.filled = true;
  disk.room = room;
  return disk;
}

struct FullDisk {
  const char* name;
  Program program;
  Full full;
  Tree before;        // the sandbox's files as laid out, by path; a folder ends in "/"
  const char* input;  // the installer's answers
  std::string out;
  // A host path in the message is written {host:sandbox path}.
  std::string err;
  int status;
  // The files the run makes or changes, with their bytes after it; every
  // other file keeps its bytes, and no other file is made.
  Tree changed;
  // The last step of the lay-out, before the disk is filled.
  void (*arrange)(const test_support::Sandbox& sandbox) = nullptr;
  bool as_nobody = false;
};

std::ostream& operator<<(std::ostream& out, const FullDisk& c) { return out << c.name; }

// The trees of `parts`, a later one's bytes taking the place of an earlier's.
Tree files(std::initializer_list<Tree> parts) {
  Tree all;
  for (const Tree& part : parts) {
    for (const auto& file : part) all[file.first] = file.second;
  }
  return all;
}

// `files` with every folder above them, as Sandbox::tree() lists folders.
Tree with_folders(Tree files) {
  std::vector<std::string> folders;
  for (const auto& file : files) {
    for (auto slash = file.first.find('/');
         slash != std::string::npos && slash + 1 < file.first.size();
         slash = file.first.find('/', slash + 1))
      folders.push_back(file.first.substr(0, slash + 1));
  }
  for (const std::string& folder : folders) files[folder] = "";
  return files;
}

// Expects `actual` to hold exactly the files and folders of `expected`, byte
// for byte; each file that differs is named with where, so that a large
// file is never printed whole.
void expect_files(const Tree& actual, const Tree& expected) {
  for (const auto& file : expected) {
    auto found = actual.find(file.first);
    if (found == actual.end()) {
      ADD_FAILURE() << file.first << " is missing";
    } else if (found->second != file.second) {
      const std::string& is = found->second;
      const std::string& should = file.second;
      auto at =
          std::mismatch(is.begin(), is.begin() + std::min(is.size(), should.size()), should.begin())
              .first -
          is.begin();
      ADD_FAILURE() << file.first << " holds " << is.size() << " bytes where " << should.size()
                    << " were expected, different from byte " << at
                    << (is.size() + should.size() < 400
                            ? ": " + ::testing::PrintToString(is) + " where " +
                                  ::testing::PrintToString(should) + " was expected"
                            : "");
    }
  }
  for (const auto& file : actual) {
    if (expected.count(file.first) == 0) {
      ADD_FAILURE() << file.first << " is there and should not be (" << file.second.size()
                    << " bytes)";
    }
  }
}

// The installer's answers (where they end, the input ends, and every later
// question is answered no), and its texts.
const char kBaseOnly[] = "\n";
const char kNoHookups[] = "\nn\nn\n";
const char kZamOnly[] = "\ny\nc:\\zam\n";
const char kFsOnly[] = "\nn\ny\nc:\\fs\n";
const char kFullRun[] = "\ny\nc:\\zam\ny\nc:\\fs\n";
const std::string kZamDriverLine = "driver=c:\\vtr\\vtr.drv\r\n";
const std::string kNoLocator = "[config]\r\nscenery=on\r\n";
const std::string kFsDriverLine = "c:\\vtr\\fsvtr.drv\r\n";

// The reason the installer gives when DOS file `dos_path`, the host file
// `host_file` of the sandbox, takes no more bytes.
std::string no_room_for(const std::string& dos_path, const std::string& host_file) {
  return INSTALL_PROGRAM_NAME ": " + dos_path + " (the host file {host:" + host_file +
         "}): No space left on device\n";
}

// A line-ended configuration of exactly `size` bytes.
std::string config_of_size(std::size_t size) { return std::string(size - 2, 'x') + "\r\n"; }

// The install disk in disk/: the base installation's files and the hookups'.
Tree install_disk() {
  Tree disk;
  for (const auto& file : test_support::base_disk_files()) disk["disk/" + file.first] = file.second;
  for (const auto& file : test_support::hookup_disk_files())
    disk["disk/" + file.first] = file.second;
  return disk;
}

// An earlier installation's copies of the fourteen regional files, under
// the names they had on the disk.
Tree earlier_installation() {
  Tree earlier;
  for (int row = 1; row <= 14; ++row)
    earlier["c/VTR/" + install_test::regional_name(row)] = "an earlier copy";
  return earlier;
}

// The installer's copies in C:\VTR of the disk's files `names`, under the
// names DOS gives new files.
Tree copies_of(const std::vector<std::string>& names) {
  const Tree disk = install_disk();
  Tree copies;
  for (const std::string& name : names)
    copies["c/VTR/" + install_test::dos_name(name)] = disk.at("disk/" + name);
  return copies;
}

// The copies of the regional files up to row `last`.
Tree regional_copies(int last) {
  std::vector<std::string> names;
  for (int row = 1; row <= last; ++row) names.push_back(install_test::regional_name(row));
  return copies_of(names);
}

// The copies of a base installation: the fourteen regional files and the
// generator.
Tree base_copies() { return files({regional_copies(14), copies_of({"fixbuild.exe"})}); }

// ZAM in c/zam with `config` as config.zam.
Tree zam_folder(const std::string& config) { return {{"c/zam/config.zam", config}}; }

// A version 3 simulator in c/fs with `config` as config.fs3 and the older
// locator's files.
Tree fs3_folder(const std::string& config) {
  Tree fs{{"c/fs/fs3.exe", "FS3"}, {"c/fs/config.fs3", config}};
  for (const char* name : test_support::kLegacyFiles) fs[std::string("c/fs/") + name] = name;
  return fs;
}

// The two simulators as a full run finds them.
Tree simulators(const std::string& zam_config = kZamConfig,
                const std::string& fs_config = kFsConfig) {
  return files({zam_folder(zam_config), fs3_folder(fs_config)});
}

// What a full run leaves before it reaches the simulator: the base
// installation, ZAM's files and vtr.pth, the driver line.
Tree zam_hooked_up() {
  return files({base_copies(),
                copies_of({"vtr.drv", "zam.vtr"}),
                {{"c/zam/config.zam", kZamConfig + kZamDriverLine}, {"c/zam/VTR.PTH", "c:\\vtr"}}});
}

// The generator's list and databases.
const std::string kList = test_support::fix_list_text({"ALPHA", "BRAVO"});
const std::string kEarlierDatabase =
    test_support::make_database({{"EARLIER", 0}, {"OLDER", 1}}, {{"EA", 0}, {"OL", 1}});
const char kNoSpace[] = "Unable to write output file MINE.VTR\n: No space left on device\n";

// A list of a thousand fixes with names of about 30 characters, 66 KB, for
// a database of 52 KB.
std::string list_of_a_thousand() {
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back(std::to_string(i) + std::string(28, 'N'));
  return test_support::fix_list_text(names);
}

// AREA01.LNK made a second name of the installed copy AREA01.VTR, so that
// the copy is written in place.
void link_the_installed_copy(const test_support::Sandbox& sandbox) {
  const auto link = std::filesystem::u8path(sandbox.path("c/VTR/AREA01.LNK"));
  std::error_code error;
  std::filesystem::remove(link, error);
  std::filesystem::create_hard_link(std::filesystem::u8path(sandbox.path("c/VTR/AREA01.VTR")), link,
                                    error);
  ASSERT_FALSE(error) << error.message();
}

// A folder that takes no new file from nobody (the image's root, root's with
// mode 0755), holding a MINE.VTR of nobody's: fixbuild, run as nobody, must
// write the database in place.
void give_the_database_to_nobody(const test_support::Sandbox& sandbox) {
#ifndef _WIN32
  constexpr unsigned kNobody = 65534;
  sandbox.open_to_everyone();
  ASSERT_EQ(chmod(sandbox.path("c/VTR").c_str(), 0755), 0);
  ASSERT_EQ(chown(sandbox.path("c/VTR/MINE.VTR").c_str(), kNobody, kNobody), 0);
#else
  (void)sandbox;
#endif
}

class FullDiskTest : public ::testing::TestWithParam<FullDisk> {
 protected:
  // Mounts a disk on `full.where`; false, with the reason in *why, where
  // this host cannot.
  bool mount(const Full& full, std::string* why) {
    if (full.kind == Full::kTmpfs) return tmpfs_.mount(sandbox_.path(full.where), full.kib, why);
#ifdef _WIN32
    *why = "an ext4 image needs a Linux loop device";
    return false;
#else
    return ext4_.mount(sandbox_.path(full.where), full.kib, why);
#endif
  }

  test_support::RunResult run(const FullDisk& c) const {
    test_support::RunOptions options;
    options.as_nobody = c.as_nobody;
    if (c.program == Program::kFixbuild)
      return test_support::run_fixbuild(FIXBUILD_PROGRAM, sandbox_, options);
    options.cwd = sandbox_.path("disk");
    options.env = {{"DOSDRIVES", "c=" + sandbox_.path("c")}};
    options.input = c.input;
    return test_support::run_program(INSTALL_PROGRAM, {}, options);
  }

  // The sandbox's files and folders without the disk's own: the filler and
  // ext4's lost+found.
  Tree sandbox_files(const Full& full) const {
    Tree found = sandbox_.tree();
    found.erase(std::string(full.where) + "/zz-filler");
    found.erase(std::string(full.where) + "/lost+found/");
    return found;
  }

  test_support::Sandbox sandbox_;
  test_support::SmallDisk tmpfs_;
#ifndef _WIN32
  test_support::Ext4Image ext4_;
#endif
};

TEST_P(FullDiskTest, StopsTheRunAndKeepsEveryFile) {
  const FullDisk& c = GetParam();
  const Full& full = c.full;
  std::string why;
  if (full.kind != Full::kDevice) {
    sandbox_.make_dir(full.where);
    if (!mount(full, &why)) GTEST_SKIP() << why;
  }
  for (const auto& file : c.before) {
    if (file.first.back() == '/') {
      sandbox_.make_dir(file.first);
    } else {
      sandbox_.write_file(file.first, file.second);
    }
  }
  if (full.kind == Full::kDevice) {
    const std::string device = test_support::full_device();
    if (device.empty()) GTEST_SKIP() << "no always-full device on this host";
    if (!test_support::make_symlink(device, sandbox_.path(full.where)))
      GTEST_SKIP() << "this host does not let the test make a symbolic link";
  }
  if (c.arrange != nullptr) c.arrange(sandbox_);
  if (full.filled) test_support::fill_disk(sandbox_.path(full.where), full.room);

  auto result = run(c);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, sandbox_.with_host_paths(c.err));
  EXPECT_EQ(result.status, c.status);
  if (full.kind == Full::kDevice) {
    // The link is the user's, and stays; it goes before the tree is read,
    // for the device has no end.
    const auto link = std::filesystem::u8path(sandbox_.path(full.where));
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << full.where << " is no longer a link";
    std::filesystem::remove(link);
  }
  Tree expected = with_folders(files({c.before, c.changed}));
  if (full.kind != Full::kDevice) expected[std::string(full.where) + "/"] = "";
  expect_files(sandbox_files(full), expected);
  if (c.program == Program::kFixbuild && expected.count("c/VTR/MINE.VTR") != 0)
    expect_vtrdump_accepts(sandbox_, "the MINE.VTR left");
}

// The installer's rows write the copies, configuration lines and path
// pointers of a full run; fixbuild's write MINE.VTR beside the earlier one or
// in its place.
INSTANTIATE_TEST_SUITE_P(
    WritePoints, FullDiskTest,
    ::testing::Values(
        // A small copy fails when it is closed, a large one on its first
        // block.
        FullDisk{
            "InstallSmallCopyToTheDevice",
            Program::kInstall,
            device_as("c/VTR/area02.vtr"),
            files({install_disk(), {{"disk/area02.vtr", std::string(100, 'x')}, {"c/VTR/", ""}}}),
            kBaseOnly,
            kOpening + installing_regional(2) + "Unable to write c:\\vtr\\area02.vtr\n",
            no_room_for("c:\\vtr\\area02.vtr", "c/VTR/area02.vtr") + INSTALL_PROGRAM_NAME
                ": 1 file was copied to c:\\vtr (the host folder {host:c/VTR}); it stays, "
                "and "
                "install --uninstall takes it out\n",
            1,
            regional_copies(1),
        },
        FullDisk{
            "InstallLargeCopyToTheDevice",
            Program::kInstall,
            device_as("c/VTR/area02.vtr"),
            files({install_disk(),
                   {{"disk/area02.vtr", std::string(2 * 1024 * 1024, 'x')}, {"c/VTR/", ""}}}),
            kBaseOnly,
            kOpening + installing_regional(2) + "Unable to write c:\\vtr\\area02.vtr\n",
            no_room_for("c:\\vtr\\area02.vtr", "c/VTR/area02.vtr") + INSTALL_PROGRAM_NAME
                ": 1 file was copied to c:\\vtr (the host folder {host:c/VTR}); it stays, "
                "and "
                "install --uninstall takes it out\n",
            1,
            regional_copies(1),
        },
        // area05.vtr is bigger than the whole disk the install directory is
        // on.
        FullDisk{
            "InstallRegionalFileBiggerThanTheDisk",
            Program::kInstall,
            tmpfs("c/VTR", 64),
            files({install_disk(),
                   simulators(),
                   {{"disk/area05.vtr", std::string(256 * 1024, '5')}}}),
            kFullRun,
            kOpening + installing_regional(5) + "Unable to write c:\\vtr\\area05.vtr\n",
            no_room_for("c:\\vtr\\area05.vtr", "c/VTR/AREA05.VTR") + copies_stay(4),
            1,
            regional_copies(4),
        },
        // The new copy goes beside the earlier one, which stays whole.
        FullDisk{
            "InstallOverAnEarlierInstallation",
            Program::kInstall,
            filled(tmpfs("c/VTR", 64)),
            files({install_disk(), simulators(), earlier_installation()}),
            kFullRun,
            kOpening + installing_regional(1) + "Unable to write c:\\vtr\\area01.vtr\n",
            no_room_for("c:\\vtr\\area01.vtr", "c/VTR/area01.vtr"),
            1,
            {},
        },
        // A file with a second name is written in place, and the room is
        // taken before the first old byte is overwritten: the disk has room
        // for the new area01.vtr and half as much again, enough for a
        // temporary file but not for a second copy in the file itself.
        FullDisk{
            "InstallInPlaceCopyOfALinkedFile",
            Program::kInstall,
            filled(ext4("c/VTR", 4096), 512 * 1024 + 256 * 1024),
            files({install_disk(),
                   {{"disk/area01.vtr", std::string(512 * 1024, '1')},
                    {"c/VTR/AREA01.VTR", "old bytes\n"},
                    {"c/VTR/AREA01.LNK", "old bytes\n"}}}),
            kNoHookups,
            kOpening + installing_regional(1) + "Unable to write c:\\vtr\\area01.vtr\n",
            no_room_for("c:\\vtr\\area01.vtr", "c/VTR/AREA01.VTR"),
            1,
            {},
            link_the_installed_copy,
        },
        // Six bytes of the driver line would fit the last page of 4090
        // bytes: the part that fits must go again.
        FullDisk{
            "InstallZamDriverLine",
            Program::kInstall,
            filled(tmpfs("c/zam", 256)),
            files({install_disk(), simulators(config_of_size(4090))}),
            kFullRun,
            base_transcript() + kZamCopies + "Unable to write c:\\zam\\config.zam\n",
            no_room_for("c:\\zam\\config.zam", "c/zam/config.zam") + copies_stay(17),
            1,
            files({base_copies(), copies_of({"vtr.drv", "zam.vtr"})}),
        },
        // Opening config.zam for update takes its final Ctrl-Z; the failed
        // append must give it back.
        FullDisk{
            "InstallZamDriverLineAfterCtrlZ",
            Program::kInstall,
            filled(tmpfs("c/zam", 256)),
            files({install_disk(), simulators(config_of_size(4089) + "\x1a")}),
            kFullRun,
            base_transcript() + kZamCopies + "Unable to write c:\\zam\\config.zam\n",
            no_room_for("c:\\zam\\config.zam", "c/zam/config.zam") + copies_stay(17),
            1,
            files({base_copies(), copies_of({"vtr.drv", "zam.vtr"})}),
        },
        // The driver line fits the page of config.zam; vtr.pth gets no page,
        // and no half-made one is left.
        FullDisk{
            "InstallZamPathPointer",
            Program::kInstall,
            filled(tmpfs("c/zam", 256)),
            files({install_disk(), simulators()}),
            kFullRun,
            base_transcript() + kZamCopies + "Unable to write c:\\zam\\vtr.pth\n",
            no_room_for("c:\\zam\\vtr.pth", "c/zam/VTR.PTH") +
                copies_stay(17, ", and a driver line was added to c:\\zam\\config.zam"),
            1,
            files({base_copies(),
                   copies_of({"vtr.drv", "zam.vtr"}),
                   {{"c/zam/config.zam", kZamConfig + kZamDriverLine}}}),
        },
        // The device takes the path pointer and fails when the stream is
        // flushed.
        FullDisk{
            "InstallZamPathPointerToTheDevice",
            Program::kInstall,
            device_as("c/zam/vtr.pth"),
            files({install_disk(), zam_folder(kZamConfig)}),
            kZamOnly,
            base_transcript() + kZamCopies + "Unable to write c:\\zam\\vtr.pth\n",
            no_room_for("c:\\zam\\vtr.pth", "c/zam/vtr.pth") +
                copies_stay(17, ", and a driver line was added to c:\\zam\\config.zam"),
            1,
            files({base_copies(),
                   copies_of({"vtr.drv", "zam.vtr"}),
                   {{"c/zam/config.zam", kZamConfig + kZamDriverLine}}}),
        },
        // In the place of config.zam the device is no configuration at all,
        // and is refused at the open.
        FullDisk{
            "InstallZamConfigurationThatIsTheDevice",
            Program::kInstall,
            device_as("c/zam/config.zam"),
            files({install_disk(), {{"c/zam/", ""}}}),
            kZamOnly,
            base_transcript() + kZamCopies + "Unable to open c:\\zam\\config.zam\n",
            INSTALL_PROGRAM_NAME
                ": c:\\zam\\config.zam: the host file {host:c/zam/config.zam}: Invalid "
                "argument\n" +
                copies_stay(17),
            1,
            files({base_copies(), copies_of({"vtr.drv", "zam.vtr"})}),
        },
        FullDisk{
            "InstallFsDriverLine",
            Program::kInstall,
            filled(tmpfs("c/fs", 256)),
            files({install_disk(), simulators(kZamConfig, config_of_size(4090))}),
            kFullRun,
            base_transcript() + kZamCopies + kFsCopies + "Unable to write c:\\fs\\config.fs3\n",
            no_room_for("c:\\fs\\config.fs3", "c/fs/config.fs3") +
                copies_stay(19,
                            ", a driver line was added to c:\\zam\\config.zam, and "
                            "c:\\zam\\vtr.pth was written"),
            1,
            files({zam_hooked_up(), copies_of({"fsvtr.drv", "fs.vtr"})}),
        },
        FullDisk{
            "InstallFsDriverLineAfterCtrlZ",
            Program::kInstall,
            filled(tmpfs("c/fs", 256)),
            files({install_disk(), simulators(kZamConfig, config_of_size(4089) + "\x1a")}),
            kFullRun,
            base_transcript() + kZamCopies + kFsCopies + "Unable to write c:\\fs\\config.fs3\n",
            no_room_for("c:\\fs\\config.fs3", "c/fs/config.fs3") +
                copies_stay(19,
                            ", a driver line was added to c:\\zam\\config.zam, and "
                            "c:\\zam\\vtr.pth was written"),
            1,
            files({zam_hooked_up(), copies_of({"fsvtr.drv", "fs.vtr"})}),
        },
        // 4096 bytes without a line end fill the file's last page, so the
        // line end and the driver line need a new one.
        FullDisk{
            "InstallFsDriverLineBehindAFullPage",
            Program::kInstall,
            filled(tmpfs("c/fs", 256)),
            files({install_disk(), simulators(kZamConfig, numbered_lines(1, 455) + "x")}),
            kFsOnly,
            base_transcript() + kFsCopies + "Unable to write c:\\fs\\config.fs3\n",
            no_room_for("c:\\fs\\config.fs3", "c/fs/config.fs3") + copies_stay(17),
            1,
            files({base_copies(), copies_of({"fsvtr.drv", "fs.vtr"})}),
        },
        // The locator line goes, so the configuration is written anew beside
        // the old one: the old file and the older locator's files stay, and
        // no temporary file is left.
        FullDisk{
            "InstallFsRewrite",
            Program::kInstall,
            filled(tmpfs("c/fs", 256)),
            files({install_disk(), simulators(kZamConfig, numbered_lines(1, 3) + "locator.drv\r\n" +
                                                              numbered_lines(5, 2000))}),
            kFsOnly,
            base_transcript() + kFsCopies + "Unable to write c:\\fs\\config.fs3\n",
            no_room_for("c:\\fs\\config.fs3", "c/fs/config.fs3") + copies_stay(17),
            1,
            files({base_copies(), copies_of({"fsvtr.drv", "fs.vtr"})}),
        },
        FullDisk{
            "InstallFsPathPointer",
            Program::kInstall,
            filled(tmpfs("c/fs", 256)),
            files({install_disk(), simulators(kZamConfig, kNoLocator)}),
            kFullRun,
            base_transcript() + kZamCopies + kFsCopies + "Unable to write c:\\fs\\vtr.pth\n",
            no_room_for("c:\\fs\\vtr.pth", "c/fs/VTR.PTH") +
                copies_stay(
                    19,
                    ", driver lines were added to c:\\zam\\config.zam and c:\\fs\\config.fs3, and "
                    "c:\\zam\\vtr.pth was written"),
            1,
            files({zam_hooked_up(),
                   copies_of({"fsvtr.drv", "fs.vtr"}),
                   {{"c/fs/config.fs3", kNoLocator + kFsDriverLine}}}),
        },
        // The new database goes to a file beside the earlier one, which stays
        // whole and valid.
        FullDisk{
            "FixbuildBesideTheEarlierDatabase",
            Program::kFixbuild,
            filled(tmpfs("c/VTR", 64)),
            {{"c/VTR/MINE.IN", kList}, {"c/VTR/MINE.VTR", kEarlierDatabase}},
            "",
            kFixbuildBanner,
            kNoSpace,
            255,
            {},
        },
        // A disk that runs out of room part-way through the database: what
        // was written went beside MINE.VTR, and is removed again.
        FullDisk{
            "FixbuildDatabaseBiggerThanTheRoomLeft",
            Program::kFixbuild,
            tmpfs("c/VTR", 100),
            {{"c/VTR/MINE.IN", list_of_a_thousand()}},
            "",
            kFixbuildBanner,
            kNoSpace,
            255,
            {},
        },
        FullDisk{
            "FixbuildDatabaseToTheDevice",
            Program::kFixbuild,
            device_as("c/VTR/MINE.VTR"),
            {{"c/VTR/MINE.IN", kList}},
            "",
            kFixbuildBanner,
            kNoSpace,
            255,
            {},
        },
        // In place, in a folder that takes no new file: the new database is
        // bigger than the room the earlier one has.
        FullDisk{
            "FixbuildInPlaceWrite",
            Program::kFixbuild,
            filled(ext4("c/VTR", 2048)),
            {{"c/VTR/MINE.IN", list_of_a_thousand()}, {"c/VTR/MINE.VTR", kEarlierDatabase}},
            "",
            kFixbuildBanner,
            kNoSpace,
            255,
            {},
            give_the_database_to_nobody,
            true,
        }),
    install_test::case_name<FullDisk>);

}  // namespace
