/*
 * Runs the whole-folder and whole-file functions against folders on the real host, a host held in
 * memory and a host that fails a chosen call. Most tests lay out entries by their host names, call
 * a function with a DOS path, then look at the result, the last error and what the host holds
 * afterwards. The last error belongs to the latest failure, so it is read before another call can
 * replace it. Tables of cases give the output variable a wrong value first, so that an answer left
 * unset shows up as a failure.
 */
#include "dos/file_system.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/file_change.h"
#include "dos/machine.h"
#include "dos/testing/failing_host.h"
#include "dos/testing/memory_host.h"
#include "dos/testing/test_drives.h"

namespace dos {
namespace {

using FileSystemTest = DrivesTest;

// The typed name is in lower case and the folder appears as VTR: a new entry gets its DOS name in
// capitals.
TEST_F(FileSystemTest, MakeDirectoryTellsAMissingParentFromAnExistingName) {
  EXPECT_TRUE(make_directory("c:\\vtr"));
  EXPECT_TRUE(sandbox_.exists("c/VTR"));

  // The other spelling resolves to the folder just made, so new_folder_target() sets EEXIST itself
  // and the host is never asked to make anything.
  EXPECT_FALSE(make_directory("C:\\VTR"));
  EXPECT_EQ(last_error(), EEXIST);

  // One call makes one folder. With d:\games missing, it must not be made on the way to nav.
  EXPECT_FALSE(make_directory("d:\\games\\nav"));
  EXPECT_EQ(last_error(), ENOENT);
  EXPECT_FALSE(sandbox_.exists("d/games"));

  // The backslash at the end adds no empty last name; the folder made is still NAV.
  EXPECT_TRUE(make_directory("D:\\Nav\\"));
  EXPECT_TRUE(sandbox_.exists("d/NAV"));
}

TEST_F(FileSystemTest, RemoveFileDeletesTheExistingEntryWhateverItsCase) {
  sandbox_.write_file("c/FS/LOCATOR.DRV", "x");
  EXPECT_TRUE(remove_file("c:\\fs\\locator.drv"));
  EXPECT_FALSE(sandbox_.exists("c/FS/LOCATOR.DRV"));
  // Resolution asks for an existing entry, so a second removal is an error and not a quiet
  // success.
  EXPECT_FALSE(remove_file("c:\\fs\\locator.drv"));
  EXPECT_EQ(last_error(), ENOENT);
}

TEST_F(FileSystemTest, FileSizeAndRestoreFileEndWorkOnTheExistingEntry) {
  // Seven bytes: "a", CR, LF and the four letters of "driv", which is the size expected below.
  sandbox_.write_file("c/ZAM/CONFIG.ZAM", "a\r\ndriv");
  std::uint64_t size = 0;
  EXPECT_TRUE(file_size("c:\\zam\\config.zam", &size));
  EXPECT_EQ(size, 7u);
  // With no tail, the seek goes to 3, nothing is written and the file is cut at 3 + 0 bytes, which
  // leaves the first line with its CR LF.
  EXPECT_TRUE(restore_file_end("c:\\zam\\config.zam", 3, ""));
  EXPECT_EQ(sandbox_.read_file("c/ZAM/CONFIG.ZAM"), "a\r\n");
  // The two tail bytes go in at offset 2, over the LF and one byte past the present end. The final
  // length is 2 + 2 = 4, so this call makes the file longer.
  EXPECT_TRUE(restore_file_end("c:\\zam\\config.zam", 2, "\n\x1a"));
  EXPECT_EQ(sandbox_.read_file("c/ZAM/CONFIG.ZAM"), "a\r\n\x1a");

  EXPECT_FALSE(file_size("c:\\zam\\missing", &size));
  EXPECT_EQ(last_error(), ENOENT);
  // The path must resolve to an existing entry before the file is opened, so a restore never
  // creates the file it was to repair.
  EXPECT_FALSE(restore_file_end("c:\\zam\\missing", 0, ""));
  EXPECT_EQ(last_error(), ENOENT);
  EXPECT_FALSE(sandbox_.exists("c/ZAM/missing"));
}

TEST_F(FileSystemTest, CanMakeDirectoryAnswersAsMakeDirectoryWouldWithoutMakingIt) {
  sandbox_.make_dir("c/vtr");
  EXPECT_TRUE(can_make_directory("c:\\nav"));
  EXPECT_FALSE(sandbox_.exists("c/NAV"));
  EXPECT_FALSE(can_make_directory("C:\\VTR"));
  EXPECT_EQ(last_error(), EEXIST);
  EXPECT_FALSE(can_make_directory("d:\\games\\nav"));
  EXPECT_EQ(last_error(), ENOENT);
  // DISK comes from the fixture and vtr from this test; a trial that left a folder behind would
  // add a third entry.
  EXPECT_EQ(sandbox_.tree("c"), (std::map<std::string, std::string>{{"DISK/", ""}, {"vtr/", ""}}));
}

TEST_F(FileSystemTest, RemoveDirectoryRemovesOnlyAnEmptyFolder) {
  sandbox_.write_file("c/vtr/MINE.VTR", "mine");
  sandbox_.make_dir("c/nav");
  // Hosts report a folder in use as ENOTEMPTY or EEXIST; remove_directory() turns the second into
  // the first, so one check serves both.
  EXPECT_FALSE(remove_directory("c:\\vtr"));
  EXPECT_EQ(last_error(), ENOTEMPTY);
  EXPECT_TRUE(sandbox_.exists("c/vtr/MINE.VTR"));
  EXPECT_TRUE(remove_directory("C:\\NAV\\"));
  EXPECT_FALSE(sandbox_.exists("c/nav"));
  EXPECT_FALSE(remove_directory("c:\\nav"));
  EXPECT_EQ(last_error(), ENOENT);
  // A file is not taken by a folder's removal. The code is not checked here, only that the call
  // fails and the file stays.
  EXPECT_FALSE(remove_directory("c:\\vtr\\mine.vtr"));
  EXPECT_TRUE(sandbox_.exists("c/vtr/MINE.VTR"));
}

TEST_F(FileSystemTest, FolderNamesAreTheNamesDosShows) {
  sandbox_.write_file("c/vtr/area01.vtr", "x");
  sandbox_.write_file("c/vtr/LongFileName.txt", "x");
  sandbox_.make_dir("c/vtr/sub");
  std::vector<std::string> names;
  ASSERT_TRUE(folder_names("c:\\VTR", &names));
  // The names come in the order the host lists them, which differs between hosts, so they are
  // sorted before the comparison.
  std::sort(names.begin(), names.end());
  // LongFileName.txt does not fit eight letters and three, so it shows as its first six letters
  // with ~1. The "." and ".." entries of the host's listing are left out.
  EXPECT_EQ(names, (std::vector<std::string>{"AREA01.VTR", "LONGFI~1.TXT", "SUB"}));
  EXPECT_FALSE(folder_names("c:\\missing", &names));
  EXPECT_EQ(last_error(), ENOENT);
}

TEST_F(FileSystemTest, FileExistsForAFileAndNotForAFolder) {
  sandbox_.write_file("c/vtr/AREA01.VTR", "x");
  EXPECT_TRUE(file_exists("c:\\vtr\\area01.vtr"));
  EXPECT_FALSE(file_exists("c:\\vtr\\area02.vtr"));
  EXPECT_EQ(last_error(), ENOENT);
  // The folder resolves and can be looked at, so it fails on its kind, with EISDIR, where the
  // missing file above gave ENOENT.
  EXPECT_FALSE(file_exists("c:\\vtr"));
  EXPECT_EQ(last_error(), EISDIR);
}

struct FolderPair {
  const char* a;
  const char* b;
  bool same;
};

TEST_F(FileSystemTest, SameFolderFollowsWhereThePathsLead) {
  sandbox_.make_dir("c/vtr");
  sandbox_.make_dir("c/LongFolderName");
  sandbox_.make_dir("d/nav");
  sandbox_.write_file("c/vtr/AREA01.VTR", "x");
  // Two rows rest on names or kinds: VantrelLocator is cut to its first eight letters, VANTRELL,
  // and so matches vantrell, while a file compared with itself is no folder and gives false. The
  // last two rows lead nowhere, so even identical paths share no folder, yet the call itself
  // succeeds. The row without a drive letter relies on C: being the current drive.
  const FolderPair pairs[] = {
      {"c:\\vtr", "c:\\vtr", true},
      {"c:\\vtr", "C:\\VTR", true},
      {"c:\\vtr\\", "c:\\vtr", true},
      {"c:\\vtr\\\\", "c:\\.\\disk\\..\\vtr", true},
      {"c:\\longfo~1", "C:\\LONGFO~1\\", true},
      {"\\vtr", "c:\\vtr", true},
      {"..\\vtr", "c:\\vtr", true},
      {"c:\\vtr", "d:\\nav", false},
      {"c:\\vtr", "c:\\disk", false},
      {"c:\\vtr\\area01.vtr", "c:\\vtr\\AREA01.VTR", false},
      // Folders that are not there: the same name in the same folder.
      {"c:\\gone", "C:\\Gone\\", true},
      {"c:\\VantrelLocator", "c:\\vantrell", true},
      {"c:\\gone", "d:\\gone", false},
      {"c:\\gone", "c:\\vtr", false},
      {"c:\\gone\\deeper", "c:\\gone\\deeper", false},
      {"e:\\vtr", "e:\\vtr", false},
  };
  for (const FolderPair& pair : pairs) {
    bool same = !pair.same;
    EXPECT_TRUE(same_folder(pair.a, pair.b, &same)) << pair.a << " and " << pair.b;
    EXPECT_EQ(same, pair.same) << pair.a << " and " << pair.b;
    // The answer must not depend on the order of the paths. The variable is set wrong again
    // because the first call has already written the right value.
    same = !pair.same;
    EXPECT_TRUE(same_folder(pair.b, pair.a, &same)) << pair.b << " and " << pair.a;
    EXPECT_EQ(same, pair.same) << pair.b << " and " << pair.a;
  }
}

// Every look the paths take at a folder, failed in turn: each must end in a
// failure, never in "not the same folder". (The machine's own start, its
// streams and its start folder, is not part of the comparison.)
TEST(SameFolderTest, AHostThatCannotTellIsAFailureNotADifference) {
  int looks = 0;
  // Round n fails the nth host call, on a fresh host and machine so that nothing read in an
  // earlier round spares a look. The loop ends at the first round that makes fewer than n calls;
  // 100 is only a ceiling.
  for (long call = 1; call <= 100; ++call) {
    MemoryHost memory;
    memory.add_dir("/c/vtr");
    memory.set_env("DOSDRIVES", "c=/c");
    FailingHost failing(memory, call, EIO);
    Machine machine(failing);
    bool same = true;
    bool told = same_folder("c:\\vtr", "C:\\VTR\\", &same);
    const std::string& failed = failing.failed_call();
    if (failed.empty()) {
      EXPECT_TRUE(told && same);
      break;
    }
    // rfind() at position 0 asks whether the text starts with the call's name. Failures of other
    // calls are passed over.
    if (failed.rfind("stat_path", 0) != 0 && failed.rfind("list_dir", 0) != 0) continue;
    ++looks;
    EXPECT_FALSE(told) << failed;
    // EIO is not among the codes leads_nowhere() accepts, so same_folder() must return false and
    // leave the code in place.
    EXPECT_EQ(last_error(), EIO) << failed;
    EXPECT_FALSE(same) << failed;
  }
  // Without this, the test would pass with nothing checked if no failed call matched the two
  // names.
  EXPECT_GT(looks, 0);
}

#ifndef _WIN32
TEST_F(FileSystemTest, SameFolderFollowsALink) {
  sandbox_.make_dir("c/real");
  if (!test_support::make_symlink(sandbox_.path("c/real"), sandbox_.path("c/link")))
    GTEST_SKIP() << "no symbolic link can be made here";
  bool same = false;
  // stat_path() follows the link, so both paths give the device and inode of c/real.
  EXPECT_TRUE(same_folder("c:\\link", "c:\\real", &same) && same);
  same = false;
  // Neither folder exists, so the parents are compared by device and inode and the last names as
  // text; the routes through link and real still agree.
  EXPECT_TRUE(same_folder("c:\\link\\new", "c:\\real\\new", &same) && same);
}
#endif

struct KindCase {
  const char* path;
  FolderKind kind;
};

// Drive D: is a folder of drive C: here, as a DOSBox configuration can
// mount it.
TEST(FolderKindTest, TellsADrivesRootAndAMountPointFromAFolderOfItsOwn) {
  MemoryHost memory;
  memory.add_dir("/c/games/nav");
  memory.add_dir("/c/vtr");
  memory.add_dir("/c/mnt");
  // A device other than its parent's is what makes folder_kind() report a mount point.
  memory.set_device("/c/mnt", 2);
  memory.add_file("/c/config.sys", "files=20\r\n");
  // D: lies inside C:, so c:\games must count as a drive's root although it is reached through C:,
  // while the folders below it stay ordinary ones.
  memory.set_env("DOSDRIVES", "c=/c;d=/c/games");
  Machine machine(memory);
  const KindCase cases[] = {
      {"c:\\", FolderKind::kDriveRoot},
      {"C:\\.\\", FolderKind::kDriveRoot},
      {"c:\\vtr\\..", FolderKind::kDriveRoot},
      {"d:\\", FolderKind::kDriveRoot},
      {"c:\\games", FolderKind::kDriveRoot},
      {"c:\\vtr", FolderKind::kOwn},
      {"C:\\VTR\\", FolderKind::kOwn},
      {"d:\\nav", FolderKind::kOwn},
      {"c:\\games\\nav", FolderKind::kOwn},
      {"c:\\mnt", FolderKind::kMountPoint},
      {"c:\\vtr\\..\\mnt", FolderKind::kMountPoint},
  };
  for (const KindCase& c : cases) {
    FolderKind kind = FolderKind::kLink;
    EXPECT_TRUE(folder_kind(c.path, &kind)) << c.path;
    EXPECT_EQ(kind, c.kind) << c.path;
  }
  FolderKind kind = FolderKind::kOwn;
  EXPECT_FALSE(folder_kind("c:\\gone", &kind));
  EXPECT_EQ(last_error(), ENOENT);
  // The path resolves, so the failure comes from the check of the kind, ENOTDIR, and not from a
  // missing entry.
  EXPECT_FALSE(folder_kind("c:\\config.sys", &kind));
  EXPECT_EQ(last_error(), ENOTDIR);
  EXPECT_FALSE(folder_kind("e:\\", &kind));
  EXPECT_EQ(last_error(), ENOENT);
}

#ifndef _WIN32
TEST_F(FileSystemTest, FolderKindTellsALinkToAFolder) {
  sandbox_.make_dir("c/real");
  sandbox_.make_dir("d/nav");
  if (!test_support::make_symlink(sandbox_.path("c/real"), sandbox_.path("c/link")) ||
      !test_support::make_symlink(sandbox_.path("d"), sandbox_.path("c/drive")))
    GTEST_SKIP() << "no symbolic link can be made here";
  // The entry itself is looked at for being a link and its target for being a drive's folder, and
  // the drive is asked about first. In c:\drive\nav the link is only on the way, so nav is a
  // folder of its own.
  const KindCase cases[] = {
      {"c:\\link", FolderKind::kLink},
      {"c:\\link\\", FolderKind::kLink},
      {"c:\\real", FolderKind::kOwn},
      // A link to a drive's folder is that drive's root all the same.
      {"c:\\drive", FolderKind::kDriveRoot},
      {"c:\\drive\\nav", FolderKind::kOwn},
  };
  for (const KindCase& c : cases) {
    FolderKind kind = FolderKind::kMountPoint;
    EXPECT_TRUE(folder_kind(c.path, &kind)) << c.path;
    EXPECT_EQ(kind, c.kind) << c.path;
  }
}
#endif

#ifndef _WIN32
// A removal is a write: a run as root takes nothing through another user's
// link, which could lead it to any file or folder of the system; every
// change of a whole entry refuses it alike, and root's own link is followed.
TEST_F(FileSystemTest, ARunAsRootRemovesNothingThroughAnotherUsersLink) {
  if (!host_.is_superuser()) GTEST_SKIP() << "only a run as root refuses the link";
  sandbox_.write_file("elsewhere/AREA01.VTR", "root's");
  sandbox_.make_dir("elsewhere/SUB");
  ASSERT_TRUE(test_support::make_symlink(sandbox_.path("elsewhere"), sandbox_.path("c/VTR")));
  // lchown() changes the owner of the link itself; chown() would follow it and give away the
  // folder behind it.
  ASSERT_EQ(lchown(sandbox_.path("c/VTR").c_str(), 65534, 65534), 0);
  struct Change {
    const char* dos_path;
    bool (*change)(std::string_view);
  };
  const Change changes[] = {
      {"c:\\vtr\\area01.vtr", remove_file},
      {"c:\\vtr\\sub", remove_directory},
      {"c:\\vtr\\new", make_directory},
      {"c:\\vtr\\area01.vtr",
       [](std::string_view dos_path) { return restore_file_end(dos_path, 0, ""); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.dos_path);
    EXPECT_FALSE(c.change(c.dos_path));
    EXPECT_EQ(last_error(), EPERM);
    // The reason names the DOS path as it was typed and the host path of the link, so both must
    // appear exactly.
    EXPECT_EQ(last_reason(), std::string(c.dos_path) + " leads through " + sandbox_.path("c/VTR") +
                                 ", a link that user 65534 owns, which a run as root does not "
                                 "follow to write: run the program as that user");
  }
  EXPECT_EQ(sandbox_.tree("elsewhere"),
            (std::map<std::string, std::string>{{"AREA01.VTR", "root's"}, {"SUB/", ""}}));
  // Only the link's owner changes, so the removals that now succeed show that ownership alone
  // caused the refusals.
  ASSERT_EQ(lchown(sandbox_.path("c/VTR").c_str(), 0, 0), 0);
  EXPECT_TRUE(remove_file("c:\\vtr\\area01.vtr")) << "root's own link is followed";
  EXPECT_TRUE(remove_directory("c:\\vtr\\sub"));
  EXPECT_EQ(sandbox_.tree("elsewhere"), (std::map<std::string, std::string>{}));
}
#endif

using ReadOnlyDriveTest = RealMachineTest;

TEST_F(ReadOnlyDriveTest, ACdRomDriveCanBeReadButNotWritten) {
  test_support::Sandbox sandbox;
  sandbox.write_file("cd/FS.VTR", "x");
  DriveMap map;
  // Index 3 is drive D:, counting from A: as 0.
  map.folders[3] = sandbox.path("cd");
  map.read_only[3] = true;
  set_environment(make_environment(map, sandbox.path("cd")));
  std::uint64_t size = 0;
  EXPECT_TRUE(file_size("d:\\fs.vtr", &size));
  EXPECT_FALSE(make_directory("d:\\vtr"));
  EXPECT_FALSE(remove_file("d:\\fs.vtr"));
  EXPECT_FALSE(remove_directory("d:\\"));
  EXPECT_FALSE(can_make_directory("d:\\vtr"));
  EXPECT_FALSE(restore_file_end("d:\\fs.vtr", 0, ""));
  // This reads the code of the last refusal alone, the one from restore_file_end(); the calls
  // before it are checked only for failing.
  EXPECT_EQ(last_error(), EACCES);
  DosFile file;
  EXPECT_TRUE(file.open("d:\\fs.vtr", OpenMode::kRead, DataMode::kBinary));
  EXPECT_TRUE(file.close());
  EXPECT_FALSE(file.open("d:\\fs.vtr", OpenMode::kUpdate, DataMode::kBinary));
  FileChange change;
  EXPECT_FALSE(change.lock("d:\\fs.vtr"));
  // The refused open and lock must leave no new file behind either, so the whole tree is compared.
  EXPECT_EQ(sandbox.tree("cd"), (std::map<std::string, std::string>{{"FS.VTR", "x"}}));
}

}  // namespace
}  // namespace dos
