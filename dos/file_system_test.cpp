#include "dos/file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/test_drives.h"

namespace dos {
namespace {

using FileSystemTest = DrivesTest;

TEST_F(FileSystemTest, MakeDirectoryTellsAMissingParentFromAnExistingName) {
  EXPECT_TRUE(make_directory("c:\\vtr"));
  EXPECT_TRUE(sandbox_.exists("c/VTR"));

  EXPECT_FALSE(make_directory("C:\\VTR"));
  EXPECT_EQ(last_error(), EEXIST);

  EXPECT_FALSE(make_directory("d:\\games\\nav"));
  EXPECT_EQ(last_error(), ENOENT);
  EXPECT_FALSE(sandbox_.exists("d/games"));

  EXPECT_TRUE(make_directory("D:\\Nav\\"));
  EXPECT_TRUE(sandbox_.exists("d/NAV"));
}

TEST_F(FileSystemTest, RemoveFileDeletesTheExistingEntryWhateverItsCase) {
  sandbox_.write_file("c/FS/LOCATOR.DRV", "x");
  EXPECT_TRUE(remove_file("c:\\fs\\locator.drv"));
  EXPECT_FALSE(sandbox_.exists("c/FS/LOCATOR.DRV"));
  EXPECT_FALSE(remove_file("c:\\fs\\locator.drv"));
  EXPECT_EQ(last_error(), ENOENT);
}

TEST_F(FileSystemTest, FileSizeAndRestoreFileEndWorkOnTheExistingEntry) {
  sandbox_.write_file("c/ZAM/CONFIG.ZAM", "a\r\ndriv");
  std::uint64_t size = 0;
  EXPECT_TRUE(file_size("c:\\zam\\config.zam", &size));
  EXPECT_EQ(size, 7u);
  EXPECT_TRUE(restore_file_end("c:\\zam\\config.zam", 3, ""));
  EXPECT_EQ(sandbox_.read_file("c/ZAM/CONFIG.ZAM"), "a\r\n");
  EXPECT_TRUE(restore_file_end("c:\\zam\\config.zam", 2, "\n\x1a"));
  EXPECT_EQ(sandbox_.read_file("c/ZAM/CONFIG.ZAM"), "a\r\n\x1a");

  EXPECT_FALSE(file_size("c:\\zam\\missing", &size));
  EXPECT_EQ(last_error(), ENOENT);
  EXPECT_FALSE(restore_file_end("c:\\zam\\missing", 0, ""));
  EXPECT_EQ(last_error(), ENOENT);
  EXPECT_FALSE(sandbox_.exists("c/ZAM/missing"));
}

TEST_F(FileSystemTest, SameFileSeesThroughCaseAndForm) {
  sandbox_.write_file("c/DISK/AREA01.VTR", "x");
  sandbox_.write_file("c/DISK/area02.vtr", "x");
  EXPECT_TRUE(same_file("area01.vtr", "c:\\disk\\AREA01.VTR"));
  EXPECT_TRUE(same_file("c:\\DISK\\..\\disk\\.\\area01.vtr", "\\disk\\area01.vtr"));
  EXPECT_FALSE(same_file("area01.vtr", "area02.vtr"));
  EXPECT_FALSE(same_file("area01.vtr", "c:\\vtr\\area01.vtr"));
}

using ReadOnlyDriveTest = RealMachineTest;

TEST_F(ReadOnlyDriveTest, ACdRomDriveCanBeReadButNotWritten) {
  test_support::Sandbox sandbox;
  sandbox.write_file("cd/FS.VTR", "x");
  DriveMap map;
  map.folders[3] = sandbox.path("cd");
  map.read_only[3] = true;
  set_environment(make_environment(map, sandbox.path("cd")));
  std::uint64_t size = 0;
  EXPECT_TRUE(file_size("d:\\fs.vtr", &size));
  EXPECT_FALSE(make_directory("d:\\vtr"));
  EXPECT_FALSE(remove_file("d:\\fs.vtr"));
  EXPECT_FALSE(restore_file_end("d:\\fs.vtr", 0, ""));
  EXPECT_EQ(last_error(), EACCES);
  DosFile file;
  EXPECT_TRUE(file.open("d:\\fs.vtr", OpenMode::kRead, DataMode::kBinary));
  EXPECT_TRUE(file.close());
  for (OpenMode mode : {OpenMode::kWrite, OpenMode::kUpdate, OpenMode::kReplace})
    EXPECT_FALSE(file.open("d:\\fs.vtr", mode, DataMode::kBinary));
  EXPECT_EQ(sandbox.tree("cd"), (std::map<std::string, std::string>{{"FS.VTR", "x"}}));
}

}  // namespace
}  // namespace dos
