// fixbuild's failures: a list it cannot read or that does not fit the
// tables, its two files of the wrong kind or out of the user's reach, a list
// reached through a link, the standard output closed or full. (A full disk is
// a row of the table in full_disk_test.cpp.) Each case asserts the exact
// report and status, and that MINE.IN and any earlier MINE.VTR are left as
// they were.
//
// CI runs as root, where permission bits stop nobody: the cases that need a
// file or folder the user may not read or write run fixbuild as nobody and
// skip, visibly, where the test does not run as root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/file.h>
#endif

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "format/fix_database_layout.h"
#include "tests/generator/vtrdump_check.h"
#include "tests/support/fix_database_bytes.h"
#include "tests/support/fixbuild_run.h"
#include "tests/support/sandbox.h"
#ifdef _WIN32
#include "tests/support/file_holder.h"
#endif

namespace {

using Tree = std::map<std::string, std::string>;

const std::string& kBanner = test_support::kFixbuildBanner;
const std::string kList = "U    0001 0002 0003 0004 0005\r\nALPHA\r\nU    6 7 8 9 A\r\nBRAVO\r\n";

test_support::RunResult run_fixbuild(const test_support::Sandbox& sandbox,
                                     test_support::RunOptions options = {}) {
  return test_support::run_fixbuild(FIXBUILD_PROGRAM, sandbox, options);
}

// The database a normal run makes of kList.
std::string database_of_list() {
  test_support::Sandbox sandbox;
  sandbox.write_file("c/VTR/MINE.IN", kList);
  EXPECT_EQ(run_fixbuild(sandbox).status, 0);
  expect_vtrdump_accepts(sandbox, "the database of kList");
  return sandbox.read_file("c/VTR/MINE.VTR");
}

struct Fault {
  const char* name;
  void (*set_up)(const test_support::Sandbox& sandbox);
  bool as_nobody;
  std::string err;
};

void list_is_a_folder(const test_support::Sandbox& sandbox) {
  sandbox.write_file("c/VTR/MINE.IN/notes.txt", "mine");
  sandbox.write_file("c/VTR/MINE.VTR", "old");
}

void database_is_a_folder(const test_support::Sandbox& sandbox) {
  sandbox.write_file("c/VTR/MINE.IN", kList);
  sandbox.write_file("c/VTR/MINE.VTR/notes.txt", "mine");
}

void list_is_unreadable(const test_support::Sandbox& sandbox) {
  sandbox.write_file("c/VTR/MINE.IN", kList);
  sandbox.write_file("c/VTR/MINE.VTR", "old");
  sandbox.open_to_everyone();
  ASSERT_EQ(chmod(sandbox.path("c/VTR/MINE.IN").c_str(), 0200), 0);
}

void folder_is_read_only(const test_support::Sandbox& sandbox) {
  sandbox.write_file("c/VTR/MINE.IN", kList);
  sandbox.open_to_everyone();
  ASSERT_EQ(chmod(sandbox.path("c/VTR").c_str(), 0555), 0);
}

void database_is_read_only(const test_support::Sandbox& sandbox) {
  sandbox.write_file("c/VTR/MINE.IN", kList);
  sandbox.write_file("c/VTR/MINE.VTR", "old");
  sandbox.open_to_everyone();
  ASSERT_EQ(chmod(sandbox.path("c/VTR/MINE.VTR").c_str(), 0444), 0);
}

std::ostream& operator<<(std::ostream& out, const Fault& fault) { return out << fault.name; }

class FixbuildFaultTest : public ::testing::TestWithParam<Fault> {};

TEST_P(FixbuildFaultTest, ReportsTheFileAndLeavesEverythingAsItWas) {
  const Fault& fault = GetParam();
  if (fault.as_nobody && !test_support::running_as_root()) {
    GTEST_SKIP() << "running fixbuild as nobody needs root";
  }
  test_support::Sandbox sandbox;
  fault.set_up(sandbox);
  Tree before = sandbox.tree("c/VTR");
  test_support::RunOptions options;
  options.as_nobody = fault.as_nobody;
  auto result = run_fixbuild(sandbox, options);
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.err, sandbox.with_host_paths(fault.err));
  EXPECT_EQ(result.status, 1);
  // Back to the usual modes, so that the tree can be read.
  ASSERT_EQ(chmod(sandbox.path("c/VTR").c_str(), 0755), 0);
  ASSERT_EQ(chmod(sandbox.path("c/VTR/MINE.IN").c_str(), 0755), 0);
  EXPECT_EQ(sandbox.tree("c/VTR"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FixbuildFaultTest,
    ::testing::Values(Fault{"ListIsAFolder", list_is_a_folder, false,
                            "Unable to open input file MINE.IN\n: Is a directory\n"},
                      Fault{"DatabaseIsAFolder", database_is_a_folder, false,
                            "Unable to open output file MINE.VTR\n: Is a directory\n"},
                      Fault{"ListUnreadable", list_is_unreadable, true,
                            "Unable to open input file MINE.IN\n: Permission denied\n"},
                      Fault{"FolderReadOnly", folder_is_read_only, true,
                            "Unable to open output file MINE.VTR\n: Permission denied\n"},
                      // The folder would take the new file beside it; the
                      // file itself says no.
                      Fault{"DatabaseReadOnly", database_is_read_only, true,
                            FIXBUILD_PROGRAM_NAME
                            ": MINE.VTR: the host file {host:c/VTR/MINE.VTR} is marked "
                            "read-only; to clear the mark: chmod u+w {host:c/VTR/MINE.VTR}\n"
                            "Unable to open output file MINE.VTR\n: Permission denied\n"}),
    [](const ::testing::TestParamInfo<Fault>& param) { return std::string(param.param.name); });

#ifndef _WIN32
// FIFOs and links to devices are POSIX things.
// A MINE.IN that is no plain file gives what its writer sends, often
// nothing: a FIFO whose writer never opens it, a link to a device. Its read
// would make an empty list of it and replace the user's database, so fixbuild
// stops at once, as for a missing list, and says why. (The tree is not read
// whole here: a read of the FIFO would wait for ever.)
TEST(FixbuildRunFaultTest, AListThatIsNoPlainFileIsNotReadAndTheDatabaseStays) {
  struct Case {
    const char* name;
    bool (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"a FIFO whose writer never opens it",
       [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }},
      {"a link to a device",
       [](const std::string& path) { return test_support::make_symlink("/dev/null", path); }},
  };
  const std::string reason = FIXBUILD_PROGRAM_NAME
      ": MINE.IN is not a plain file, and only a plain file is read as the list of "
      "fixes\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::Sandbox sandbox;
    sandbox.write_file("c/VTR/MINE.VTR", "the user's database");
    ASSERT_TRUE(c.make(sandbox.path("c/VTR/MINE.IN")));
    auto result = run_fixbuild(sandbox);
    EXPECT_EQ(result.out, kBanner);
    EXPECT_EQ(result.err, reason + "Unable to open input file MINE.IN\n: Invalid argument\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(sandbox.read_file("c/VTR/MINE.VTR"), "the user's database");
    EXPECT_EQ(test_support::leftovers_in(sandbox.path("c/VTR")), std::vector<std::string>{});

    result = test_support::run_fixbuild(FIXBUILD_PROGRAM, sandbox, {}, {"--check"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              reason + FIXBUILD_PROGRAM_NAME ": cannot open MINE.IN: Invalid argument\n");
    EXPECT_EQ(result.status, 2);
  }
}
#endif

// A folder that takes no new file, with a MINE.VTR that may be written: the
// database is written into the file itself, as it always was.
TEST(FixbuildRunFaultTest, AReadOnlyFolderWithAWritableDatabaseIsWrittenInPlace) {
  if (!test_support::running_as_root()) GTEST_SKIP() << "running fixbuild as nobody needs root";
  test_support::Sandbox sandbox;
  sandbox.write_file("c/VTR/MINE.IN", kList);
  sandbox.write_file("c/VTR/MINE.VTR", "old");
  sandbox.open_to_everyone();
  ASSERT_EQ(chmod(sandbox.path("c/VTR").c_str(), 0555), 0);
  test_support::RunOptions options;
  options.as_nobody = true;
  auto result = run_fixbuild(sandbox, options);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  ASSERT_EQ(chmod(sandbox.path("c/VTR").c_str(), 0755), 0);
  EXPECT_EQ(sandbox.tree("c/VTR"), (Tree{{"MINE.IN", kList}, {"MINE.VTR", database_of_list()}}));
}

TEST(FixbuildRunFaultTest, ReadsAListReachedThroughALink) {
  test_support::Sandbox sandbox;
  sandbox.write_file("c/lists/mine.txt", kList);
  sandbox.make_dir("c/VTR");
  if (!test_support::make_symlink("../lists/mine.txt", sandbox.path("c/VTR/MINE.IN")))
    GTEST_SKIP() << "this host does not let the test make a symbolic link";
  auto result = run_fixbuild(sandbox);
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox.read_file("c/VTR/MINE.VTR"), database_of_list());
  EXPECT_EQ(sandbox.read_file("c/lists/mine.txt"), kList);
}

// With the standard output closed, full, or a pipe whose reader went away
// (`fixbuild | head` once head has ended), the banner is lost; the database
// is written all the same, with nothing left beside it, and a closed output
// never becomes the file MINE.VTR or MINE.IN is opened on.
TEST(FixbuildRunFaultTest, AClosedOrFullStandardOutputChangesNothingElse) {
  const std::string expected = database_of_list();
  for (const test_support::BrokenOutput& output : test_support::broken_outputs()) {
    SCOPED_TRACE(output.name);
    test_support::Sandbox sandbox;
    sandbox.write_file("c/VTR/MINE.IN", kList);
    test_support::RunOptions options;
    output.apply_to(&options);
    auto result = run_fixbuild(sandbox, options);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(sandbox.tree("c/VTR"), (Tree{{"MINE.IN", kList}, {"MINE.VTR", expected}}));
  }
}

// What a run must leave in C:\VTR: MINE.VTR's bytes, or nothing.
std::string database_state(const test_support::Sandbox& sandbox) {
  return sandbox.exists("c/VTR/MINE.VTR") ? sandbox.read_file("c/VTR/MINE.VTR") : "(none)";
}

TEST(FixbuildFailureTest, FailsWithOneReportAndLeavesTheDatabaseAlone) {
  namespace fs = std::filesystem;
  std::vector<std::string> too_many(vtr::kMaxFixes + 1, "X");
  struct Case {
    const char* label;
    std::string list;               // "" for no MINE.IN
    const char* existing_database;  // nullptr for none
    bool read_only_database;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"no list, no database", "", nullptr, false,
       "Unable to open input file MINE.IN\n: No such file or directory\n"},
      {"no list, a read-only database", "", "old", true,
       "Unable to open input file MINE.IN\n: No such file or directory\n"},
      {"a read-only database", test_support::fix_list_text({"ALPHA"}), "old", true,
       FIXBUILD_PROGRAM_NAME
       ": MINE.VTR: the host file {host:c/VTR/MINE.VTR} is marked read-only; to clear "
       "the mark: chmod u+w {host:c/VTR/MINE.VTR}\n"
       "Unable to open output file MINE.VTR\n: Permission denied\n"},
      {"the 1,001st fix", test_support::fix_list_text(too_many), "old", false,
       "Too many fixes in MINE.IN at line 2001: at most 1000 fit\n"},
      {"a name of 34 characters", test_support::fix_list_text({"A", std::string(34, 'N')}), "old",
       false, "Fix name too long in MINE.IN at line 4: at most 33 characters fit\n"},
      {"a read error", "(read error)", "old", false,
       "Unable to read input file MINE.IN\n: Input/output error\n"},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    // Windows has no other user to run as, and no /proc/self/mem.
    if (c.read_only_database || c.list == "(read error)") continue;
#endif
    test_support::Sandbox sandbox;
    sandbox.make_dir("c/VTR");
    if (c.list == "(read error)") {
      // Reading the start of a process's own memory file fails with EIO: a
      // real read error on a list that opened fine.
      fs::create_symlink("/proc/self/mem", sandbox.path("c/VTR/MINE.IN"));
    } else if (!c.list.empty()) {
      sandbox.write_file("c/VTR/MINE.IN", c.list);
    }
    if (c.existing_database) sandbox.write_file("c/VTR/MINE.VTR", c.existing_database);
    // Read-only stops only a user who is not root, and CI runs as root: there
    // these runs are made as nobody, in a sandbox opened to everyone; any
    // other user is stopped as they are.
    sandbox.open_to_everyone();
    if (c.read_only_database) {
      fs::permissions(sandbox.path("c/VTR/MINE.VTR"),
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    std::string before = database_state(sandbox);
    test_support::RunOptions options;
    options.as_nobody = c.read_only_database && test_support::running_as_root();
    auto result = run_fixbuild(sandbox, options);
    EXPECT_EQ(result.status, 1) << c.label;
    EXPECT_EQ(result.out, kBanner) << c.label;
    EXPECT_EQ(result.err, sandbox.with_host_paths(c.err)) << c.label;
    EXPECT_EQ(database_state(sandbox), before) << c.label;
  }
}

#ifdef _WIN32
// Windows refuses a file that another program holds open without sharing
// it, and one marked read-only, to every user: fixbuild fails as the
// original did, after a reason that says what to do at the file.
TEST(FixbuildFailureTest, AFileHeldOpenOrMarkedReadOnlyIsNamedWithWhatToDo) {
  namespace fs = std::filesystem;
  struct Case {
    const char* label;
    const char* file;  // held open, or marked read-only
    bool held;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"the database held open", "c/VTR/MINE.VTR", true, 255,
       FIXBUILD_PROGRAM_NAME
       ": MINE.VTR: the host file {host:c/VTR/MINE.VTR} is open in another program; "
       "close it there and run again\nUnable to write output file MINE.VTR\n: Permission "
       "denied\n"},
      {"the list held open", "c/VTR/MINE.IN", true, 1,
       FIXBUILD_PROGRAM_NAME
       ": MINE.IN: the host file {host:c/VTR/MINE.IN} is open in another program; close "
       "it there and run again\nUnable to open input file MINE.IN\n: Permission denied\n"},
      {"the database marked read-only", "c/VTR/MINE.VTR", false, 1,
       FIXBUILD_PROGRAM_NAME
       ": MINE.VTR: the host file {host:c/VTR/MINE.VTR} is marked read-only; to clear "
       "the mark: attrib -r {host:c/VTR/MINE.VTR}\nUnable to open output file MINE.VTR\n: "
       "Permission denied\n"},
  };
  for (const Case& c : cases) {
    test_support::Sandbox sandbox;
    sandbox.write_file("c/VTR/MINE.IN", kList);
    sandbox.write_file("c/VTR/MINE.VTR", "old");
    test_support::RunResult result;
    if (c.held) {
      test_support::FileHolder holder;
      std::string why;
      ASSERT_TRUE(holder.hold(sandbox.path(c.file), &why)) << why;
      result = run_fixbuild(sandbox);
    } else {
      fs::permissions(fs::u8path(sandbox.path(c.file)), fs::perms::owner_write,
                      fs::perm_options::remove);
      result = run_fixbuild(sandbox);
      fs::permissions(fs::u8path(sandbox.path(c.file)), fs::perms::owner_write,
                      fs::perm_options::add);
    }
    EXPECT_EQ(result.status, c.status) << c.label;
    EXPECT_EQ(result.out, kBanner) << c.label;
    EXPECT_EQ(result.err, sandbox.with_host_paths(c.err)) << c.label;
    EXPECT_EQ(database_state(sandbox), "old") << c.label;
    EXPECT_EQ(test_support::leftovers_in(sandbox.path("c/VTR")), std::vector<std::string>{})
        << c.label;
  }
}
#endif

}  // namespace

#ifndef _WIN32
namespace {

// Another run's lock on MINE.VTR: fixbuild waits a short while, then says
// that another run is writing it, and the lock file with its reason. The
// test holds the lock as that run would.
TEST(FixbuildRunFaultTest, ALockHeldByAnotherRunIsNamed) {
  test_support::Sandbox sandbox;
  sandbox.write_file("c/VTR/MINE.IN", kList);
  sandbox.write_file("c/VTR/MINE.VTR", "old");
  const std::string lock_path = sandbox.path("c/VTR/MINE.VTR.lock");
  int lock = open(lock_path.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  auto result = run_fixbuild(sandbox);
  close(lock);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.err, FIXBUILD_PROGRAM_NAME ": another run is changing " +
                            sandbox.path("c/VTR/MINE.VTR") + ": it holds the lock " + lock_path +
                            "\nUnable to open output file MINE.VTR\n: another run is writing it\n");
  EXPECT_EQ(sandbox.read_file("c/VTR/MINE.VTR"), "old");
}

}  // namespace
#endif
