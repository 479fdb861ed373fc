#include "dos/dos_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos_error.h"
#include "dos/machine.h"
#include "dos/testing/failing_host.h"
#include "dos/testing/memory_host.h"
#include "dos/testing/test_drives.h"

namespace dos {
namespace {

using PathTest = DrivesTest;

#ifdef _WIN32
// Windows finds a name in any case by itself, so the layer keeps the case it
// was given; spell what exists the way the folders spell it, so that the
// cases below say which entry was found on every host.
std::string as_on_disk(const std::string& root, const std::string& relative) {
  namespace fs = std::filesystem;
  fs::path dir = fs::u8path(root);
  std::string result;
  std::string rest = relative;
  while (!rest.empty()) {
    std::string::size_type slash = rest.find('\\');
    std::string name = rest.substr(0, slash);
    rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
      std::string candidate = entry.path().filename().u8string();
      if (dos_names_equal(candidate, name)) name = candidate;
    }
    dir /= fs::u8path(name);
    result += (result.empty() ? "" : "/") + name;
  }
  return result;
}
#else
std::string as_on_disk(const std::string&, const std::string& relative) { return relative; }
#endif

// Resolves `dos_path` and returns the host path relative to the sandbox, or
// "FAIL" with the error.
std::string resolve(const test_support::Sandbox& sandbox, const char* dos_path,
                    PathUse use = PathUse::kExisting) {
  HostPath found;
  if (!resolve_path(dos_path, use, &found)) return "FAIL " + std::string(error_text(last_error()));
  std::string root = sandbox.path("x");
  root.pop_back();
  std::string rel = found.path.compare(0, root.size(), root) == 0
                        ? as_on_disk(sandbox.root(), found.path.substr(root.size()))
                        : "OUTSIDE " + found.path;
  return rel + (found.exists ? "" : " (new)");
}

// The split is text alone: no machine, no folder looked at.
TEST(TypedPathTest, SplitsAPathAsDosReadsIt) {
  struct Case {
    const char* dos_path;
    int drive;
    bool from_root;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"c:\\vtr\\area01.vtr", 2, true, {"vtr", "area01.vtr"}},
      {"D:/games/nav", 3, true, {"games", "nav"}},
      {"C:vtr", 2, false, {"vtr"}},
      {"\\\\vtr//x\\", -1, true, {"vtr", "x"}},
      {"vtr\\ a b \\..\\.", -1, false, {"vtr", " a b ", "..", "."}},
      {"1:\\x", -1, false, {"1:", "x"}},
      {"c:", 2, false, {}},
      {"", -1, false, {}},
  };
  for (const Case& c : cases) {
    TypedPath typed;
    ASSERT_TRUE(split_dos_path(c.dos_path, &typed)) << c.dos_path;
    EXPECT_EQ(typed.drive, c.drive) << c.dos_path;
    EXPECT_EQ(typed.from_root, c.from_root) << c.dos_path;
    EXPECT_EQ(typed.names, c.names) << c.dos_path;
  }
  TypedPath typed;
  EXPECT_FALSE(split_dos_path(" c:\\vtr", &typed)) << "DOS takes it for no path at all";
}

TEST(TypedPathTest, OnlyADriveAndABackslashLeadFromTheDrivesRoot) {
  for (const char* from_root : {"c:\\vtr", "C:/vtr", "d:\\"}) {
    EXPECT_TRUE(is_from_drive_root(from_root)) << from_root;
  }
  for (const char* relative : {"c:vtr", "\\vtr", "vtr", "c:", "", " c:\\vtr", "1:\\vtr"}) {
    EXPECT_FALSE(is_from_drive_root(relative)) << relative;
  }
}

TEST_F(PathTest, MatchesEveryComponentWithoutRegardToCase) {
  sandbox_.write_file("c/FS/CONFIG.FS3", "x");
  sandbox_.write_file("c/DISK/AREA01.VTR", "x");
  EXPECT_EQ(resolve(sandbox_, "c:\\fs\\config.fs3"), "c/FS/CONFIG.FS3");
  EXPECT_EQ(resolve(sandbox_, "C:/Fs/Config.Fs3"), "c/FS/CONFIG.FS3");
  EXPECT_EQ(resolve(sandbox_, "area01.vtr"), "c/DISK/AREA01.VTR");
  EXPECT_EQ(resolve(sandbox_, "c:\\disk\\area01.vtr"), "c/DISK/AREA01.VTR");
}

TEST_F(PathTest, NamesThatDifferOnlyInCaseAreOneDosName) {
#ifdef _WIN32
  GTEST_SKIP() << "names on Windows never differ by case alone";
#endif
  // DOS sees the first entry the host lists under the name itself and the
  // others under made-up names, whichever case was typed.
  sandbox_.write_file("c/fs/config.fs3", "x");
  sandbox_.write_file("c/fs/CONFIG.FS3", "x");
  sandbox_.write_file("c/fs/Config.fs3", "x");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(sandbox_.path("c/fs")))
    names.push_back(entry.path().filename().string());
  std::string first = "c/fs/" + names[0];
  EXPECT_EQ(resolve(sandbox_, "c:\\fs\\config.fs3"), first);
  EXPECT_EQ(resolve(sandbox_, "c:\\fs\\Config.fs3"), first);
  EXPECT_EQ(resolve(sandbox_, "c:\\fs\\config~1.fs3"), "c/fs/" + names[1]);
  EXPECT_EQ(resolve(sandbox_, "c:\\fs\\config~2.fs3"), "c/fs/" + names[2]);
}

TEST_F(PathTest, TypedNamesBecomeTheirDosNames) {
  sandbox_.write_file("c/VANTRELL/AREA01.VTR", "x");
  sandbox_.write_file("c/VTR/LONGNAME.TXT", "x");
  EXPECT_EQ(resolve(sandbox_, "c:\\VantrelLocator\\area01.vtr"), "c/VANTRELL/AREA01.VTR");
  EXPECT_EQ(resolve(sandbox_, "c:\\vtr \\long name.txt"), "c/VTR/LONGNAME.TXT");
  EXPECT_EQ(resolve(sandbox_, "c:\\vtr.\\longname.txtx"), "c/VTR/LONGNAME.TXT");
  for (const char* refused : {"c:\\a.b.c", "c:\\x[1]", "c:\\vtr\\a;b", "c:\\a*b", "c:\\a?",
                              "c:\\x\\a:b", "c:\\a|b", "c:\\a\tb", "c:\\\x81", " c:\\vtr"}) {
    EXPECT_EQ(resolve(sandbox_, refused, PathUse::kExistingOrNew), "FAIL No such file or directory")
        << refused;
  }
  // DOS drops every space of a path: a name of spaces alone is no name.
  EXPECT_EQ(resolve(sandbox_, "c:\\   \\vtr\\ l o n g n a m e . t x t"), "c/VTR/LONGNAME.TXT");
  EXPECT_EQ(resolve(sandbox_, "c:\\   "), "c");
}

TEST_F(PathTest, LongHostNamesAreSeenOnlyUnderTheirShortNames) {
  sandbox_.write_file("c/LongFolderName/a.txt", "x");
  sandbox_.write_file("c/my folder/x", "x");
  EXPECT_EQ(resolve(sandbox_, "c:\\LongFolderName\\a.txt"), "FAIL No such file or directory");
  EXPECT_EQ(resolve(sandbox_, "c:\\longfo~1\\a.txt"), "c/LongFolderName/a.txt");
  EXPECT_EQ(resolve(sandbox_, "c:\\my folder\\x"), "FAIL No such file or directory");
  EXPECT_EQ(resolve(sandbox_, "c:\\myfold~1\\x"), "c/my folder/x");
  // A long name is no obstacle to making the DOS name beside it.
  EXPECT_EQ(resolve(sandbox_, "c:\\LongFolderName", PathUse::kExistingOrNew), "c/LONGFOLD (new)");
}

TEST_F(PathTest, NewNamesGetTheirDosNameInCapitals) {
  sandbox_.make_dir("c/vtr");
  EXPECT_EQ(resolve(sandbox_, "c:\\vtr\\New.Txt", PathUse::kExistingOrNew), "c/vtr/NEW.TXT (new)");
  EXPECT_EQ(resolve(sandbox_, "c:\\Nav", PathUse::kExistingOrNew), "c/NAV (new)");
  EXPECT_EQ(resolve(sandbox_, "c:\\vtr\\verylongname.extension", PathUse::kExistingOrNew),
            "c/vtr/VERYLONG.EXT (new)");
  EXPECT_EQ(resolve(sandbox_, "c:\\vtr\\New.Txt"), "FAIL No such file or directory");
  EXPECT_EQ(resolve(sandbox_, "c:\\none\\x", PathUse::kExistingOrNew),
            "FAIL No such file or directory");
}

TEST_F(PathTest, RelativePathsStartInTheCurrentDirectoryOfTheCurrentDrive) {
  sandbox_.write_file("c/config.fs3", "x");
  sandbox_.write_file("c/DISK/sub/f", "x");
  sandbox_.write_file("d/f", "x");
  EXPECT_EQ(resolve(sandbox_, "\\config.fs3"), "c/config.fs3");
  EXPECT_EQ(resolve(sandbox_, "sub\\f"), "c/DISK/sub/f");
  EXPECT_EQ(resolve(sandbox_, ".\\sub\\.\\f"), "c/DISK/sub/f");
  EXPECT_EQ(resolve(sandbox_, "..\\config.fs3"), "c/config.fs3");
  EXPECT_EQ(resolve(sandbox_, ""), "c/DISK");
  // A drive letter without a backslash starts in that drive's current
  // directory: the start folder on the start drive, the root on another.
  EXPECT_EQ(resolve(sandbox_, "c:sub\\f"), "c/DISK/sub/f");
  EXPECT_EQ(resolve(sandbox_, "C:..\\config.fs3"), "c/config.fs3");
  EXPECT_EQ(resolve(sandbox_, "c:config.fs3"), "FAIL No such file or directory");
  EXPECT_EQ(resolve(sandbox_, "d:f"), "d/f");
  // Three dots are two folders up, four dots three; none leaves the drive.
  EXPECT_EQ(resolve(sandbox_, "sub\\...\\config.fs3"), "c/config.fs3");
  EXPECT_EQ(resolve(sandbox_, "....\\config.fs3"), "c/config.fs3");
  EXPECT_EQ(resolve(sandbox_, "c:\\disk\\sub\\. .\\sub\\f"), "c/DISK/sub/f");
}

TEST_F(PathTest, DoubledAndTrailingSeparatorsAreNothing) {
  sandbox_.write_file("c/VTR/area01.vtr", "x");
  EXPECT_EQ(resolve(sandbox_, "c:\\vtr\\\\area01.vtr"), "c/VTR/area01.vtr");
  EXPECT_EQ(resolve(sandbox_, "c:\\vtr\\"), "c/VTR");
}

TEST_F(PathTest, DotDotNeverClimbsAboveTheDriveRoot) {
  sandbox_.write_file("outside", "secret");
  sandbox_.write_file("c/outside", "x");
  EXPECT_EQ(resolve(sandbox_, "..\\..\\..\\..\\outside"), "c/outside");
  EXPECT_EQ(resolve(sandbox_, "c:\\..\\outside"), "c/outside");
  EXPECT_EQ(resolve(sandbox_, "d:\\..\\..\\c\\outside"), "FAIL No such file or directory");
  EXPECT_EQ(resolve(sandbox_, "c:\\..\\..\\new", PathUse::kExistingOrNew), "c/NEW (new)");
}

TEST_F(PathTest, ALinkIsFollowedWhereverItLeadsButDotDotWalksBackTheDosPath) {
  // Users link folders into their DOS drives, and DOSBox follows the links.
  sandbox_.write_file("elsewhere/GAME/SAVE.DAT", "x");
  sandbox_.write_file("c/README", "x");
  if (!test_support::make_symlink(sandbox_.path("elsewhere"), sandbox_.path("c/LINKED")))
    GTEST_SKIP() << "this host does not let the test make a symbolic link";
  EXPECT_EQ(resolve(sandbox_, "c:\\linked\\game\\save.dat"), "c/LINKED/GAME/SAVE.DAT");
  // ".." takes back the last name typed, not the host's parent of the link's
  // target: it never leaves the drive.
  EXPECT_EQ(resolve(sandbox_, "c:\\linked\\game\\..\\..\\readme"), "c/README");
  EXPECT_EQ(resolve(sandbox_, "c:\\linked\\..\\..\\elsewhere", PathUse::kExistingOrNew),
            "c/ELSEWHER (new)");
}

TEST_F(PathTest, StartFolderOutsideTheDrivesIsTheCurrentDrivesRoot) {
  sandbox_.write_file("disk/area01.vtr", "x");
  sandbox_.write_file("disk/sub/f", "x");
  start_in("disk");
  EXPECT_EQ(resolve(sandbox_, "AREA01.VTR"), "disk/area01.vtr");
  EXPECT_EQ(resolve(sandbox_, "\\sub\\f"), "disk/sub/f");
  EXPECT_EQ(resolve(sandbox_, "..\\disk\\area01.vtr"), "FAIL No such file or directory");
  EXPECT_EQ(resolve(sandbox_, "..\\area01.vtr"), "disk/area01.vtr");
}

TEST_F(PathTest, DeepestMappedDriveHoldingTheStartFolderIsCurrent) {
  sandbox_.write_file("c/cd/f", "x");
  std::string map = "c=" + sandbox_.path("c") + ";e=" + sandbox_.path("c/cd");
  set_environment(make_environment(parse_drive_map(map.c_str(), "", ""), sandbox_.path("c/cd")));
  EXPECT_EQ(environment().current_drive, 4);
  EXPECT_EQ(resolve(sandbox_, "\\f"), "c/cd/f");
}

TEST_F(PathTest, UnmappedOrMissingDriveFailsAsAMissingFolderAndSaysHowToMapIt) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(resolve(sandbox_, "e:\\vtr"), "FAIL No such file or directory");
  EXPECT_EQ(resolve(sandbox_, "e:\\again"), "FAIL No such file or directory");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("drive E: is not mapped"), std::string::npos) << err;
  EXPECT_NE(err.find("DOSDRIVES"), std::string::npos) << err;
  EXPECT_EQ(err.find("again"), std::string::npos) << "reported once: " << err;

  std::string map = "c=" + sandbox_.path("c") + ";d=" + sandbox_.path("gone");
  set_environment(make_environment(parse_drive_map(map.c_str(), "", ""), sandbox_.path("c")));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(resolve(sandbox_, "d:\\x", PathUse::kExistingOrNew), "FAIL No such file or directory");
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("drive D: is mapped to " + sandbox_.path("gone")), std::string::npos) << err;
}

TEST_F(PathTest, AFileInTheMiddleOfAPathIsNoFolder) {
  sandbox_.write_file("c/file", "x");
  EXPECT_EQ(resolve(sandbox_, "c:\\file\\x", PathUse::kExistingOrNew),
            "FAIL No such file or directory");
}

// A machine on an in-memory host with drive C: at /c, started in `start`.
struct MemoryMachine {
  explicit MemoryMachine(Host& on, const std::string& start) : machine(on) {
    set_environment(make_environment(parse_drive_map("c=/c", "", start), start));
  }
  Machine machine;
};

TEST(PathOnAHostTest, TheDeepestDriveHoldingAHostFolderHoldsIt) {
  MemoryHost host;
  host.add_dir("/x/cd/sub");
  host.add_dir("/x/a/b");
  host.add_dir("/xy");
  host.add_dir("/y");
  MemoryMachine dos(host, "/x");
  DriveMap drives = parse_drive_map("c=/x;e=/x/cd;d=/x/cd/;f=/gone", "", "/x");
  struct Case {
    const char* folder;
    int drive;
    std::vector<std::string> below;
  };
  const Case cases[] = {
      {"/x", 2, {}},
      {"/x/a/b", 2, {"a", "b"}},
      {"/x/a/../cd/sub", 3, {"sub"}},  // the first letter of equal depth
      {"/x/cd", 3, {}},
      {"/xy", -1, {}},  // a name that starts as a drive's does not lie in it
      {"/y", -1, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> below;
    EXPECT_EQ(drive_holding(drives, c.folder, &below), c.drive) << c.folder;
    EXPECT_EQ(below, c.below) << c.folder;
  }
}

TEST(PathOnAHostTest, ABackslashInAPosixFolderNameIsPartOfTheName) {
  // On POSIX "..\\x" is one folder name. Taken for ".." and "x", the
  // current directory would lead above the drive's root.
  MemoryHost host;
  host.add_dir("/c/..\\x");
  host.add_file("/x/secret", "outside the drive");
  host.add_file("/c/..\\x/inside", "in the drive");
  MemoryMachine dos(host, "/c/..\\x");
  HostPath found;
  ASSERT_TRUE(resolve_path("inside", PathUse::kExisting, &found));
  EXPECT_EQ(found.path, "/c/..\\x/inside");
  EXPECT_FALSE(resolve_path("secret", PathUse::kExisting, &found));
}

TEST(PathOnAHostTest, ANewNameNeverWritesOverAHostEntryDosSeesUnderAnother) {
  // DOSBox-X sees the host file "AB+C" under a made-up name, so "AB+C" is
  // not found; made anew, it would be that very file.
  MemoryHost host;
  host.add_file("/c/AB+C", "the user's");
  MemoryMachine dos(host, "/c");
  DriveMap drives = parse_drive_map("c=/c", "", "/c");
  drives.name_style = NameStyle::kDosBoxX;
  set_environment(make_environment(drives, "/c"));
  HostPath found;
  EXPECT_FALSE(resolve_path("c:\\ab+c", PathUse::kExistingOrNew, &found));
  EXPECT_EQ(last_error(), EEXIST);
  ASSERT_TRUE(resolve_path("c:\\new.txt", PathUse::kExistingOrNew, &found));
  EXPECT_EQ(found.path, "/c/NEW.TXT");
  EXPECT_FALSE(found.exists);
}

TEST(PathOnAHostTest, AMachineWithoutDrivesHasItsStartFolderAlone) {
  // A drive map read from the setting would make C: the host's root, with
  // the start folder inside it, and warn about the setting's two bad entries.
  MemoryHost host;
  host.set_env("DOSDRIVES", "c=/;c=/y;bogus");
  host.add_file("/c/MINE.IN", "");
  host.set_current_dir("/c");
  {
    Machine machine(host, DriveSource::kNone);
    HostPath found;
    ASSERT_TRUE(resolve_path("mine.in", PathUse::kExisting, &found));
    EXPECT_EQ(found.path, "/c/MINE.IN");
    EXPECT_FALSE(resolve_path("..\\c\\mine.in", PathUse::kExisting, &found))
        << "the start folder is the drive's root";
  }
  EXPECT_EQ(host.error_output(), "");
}

TEST(PathOnAHostTest, AHostFailureIsReportedAsItIsNeverAsAMissingName) {
  // A disk error on the drive's root or on a folder on the way must not read
  // as "not found", nor an existing file as a new one: the installer creates
  // a configuration file it takes for missing, and would put a new one in
  // place of the user's. Nor does a failed look for a new name read as a
  // name taken.
  MemoryHost memory;
  memory.add_file("/c/fs/config.fs3", "[config]\r\n");
  for (const char* dos_path : {"c:\\fs\\config.fs3", "c:\\fs\\vtr.pth"}) {
    SCOPED_TRACE(dos_path);
    const bool exists = std::string(dos_path).find("config") != std::string::npos;
    FailingHost counting(memory, 0, EIO);
    long setup = 0;
    {
      MemoryMachine dos(counting, "/c");
      setup = counting.calls();
      HostPath found;
      ASSERT_TRUE(resolve_path(dos_path, PathUse::kExistingOrNew, &found));
    }
    ASSERT_GT(counting.calls(), setup);
    for (long call = setup + 1; call <= counting.calls(); ++call) {
      FailingHost failing(memory, call, EIO);
      MemoryMachine dos(failing, "/c");
      HostPath found;
      set_last_error(0);
      if (resolve_path(dos_path, PathUse::kExistingOrNew, &found)) {
        // The failed call was not needed to find the file.
        EXPECT_EQ(found.exists, exists) << failing.failed_call();
      } else {
        EXPECT_EQ(last_error(), EIO) << failing.failed_call();
      }
      EXPECT_EQ(memory.error_output(), "") << "no drive message for a disk error";
    }
  }
}

}  // namespace
}  // namespace dos
