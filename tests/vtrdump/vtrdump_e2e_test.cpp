// vtrdump end to end: the real program in a fresh folder that plays drive
// C:, started in C:\VTR.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/fix_database_bytes.h"
#include "tests/support/sandbox.h"
#include "tests/support/silent_fifo.h"

namespace {

using test_support::make_database;
using test_support::put_dword;
using test_support::RunResult;

class VtrdumpTest : public ::testing::Test {
 protected:
  void SetUp() override { sandbox_.make_dir("c/VTR"); }

  RunResult run(const std::vector<std::string>& args, test_support::RunOptions options = {}) {
    options.cwd = sandbox_.path("c/VTR");
    options.env = {{"DOSDRIVES", "c=" + sandbox_.path("c")}};
    return test_support::run_program(VTRDUMP_EXE, args, options);
  }

  // ALPHA (fix 1) and BETA (fix 0), indexed as the generator does.
  const std::string good_ = make_database({{"ALPHA", 1}, {"BETA", 0}}, {{"AL", 0}, {"BE", 1}});
  const std::string good_listing_ =
      "ALPHA    6  00000BAB  0011 0012 0013 0014 0015\n"
      "BETA     6  00000BA1  0001 0002 0003 0004 0005\n"
      "2 fixes\n"
      "AL -> ALPHA\n"
      "BE -> BETA\n";
  test_support::Sandbox sandbox_;
};

TEST_F(VtrdumpTest, ListsMineVtrOfTheCurrentFolderWhateverItsCase) {
  sandbox_.write_file("c/VTR/mine.vtr", good_);
  auto before = sandbox_.tree();
  RunResult r = run({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, good_listing_);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(sandbox_.tree(), before);  // it only reads
}

TEST_F(VtrdumpTest, TakesADosPathOrAName) {
  sandbox_.write_file("c/FIXES/OTHER.VTR", good_);
  for (const char* path : {"c:\\fixes\\other.vtr", "..\\FIXES\\Other.vtr", "c:/fixes/OTHER.VTR"}) {
    RunResult r = run({path});
    EXPECT_EQ(r.status, 0) << path;
    EXPECT_EQ(r.out, good_listing_) << path;
  }
  sandbox_.write_file("c/VTR/-odd.vtr", good_);
  RunResult r = run({"--", "-odd.vtr"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, good_listing_);
}

TEST_F(VtrdumpTest, TakesAHostPathBeforeADosPath) {
  // A file outside every drive, and one in the current folder under a long
  // name that DOS sees only as TMPAB1~1.VTR: the paths a user types or
  // completes in the shell name them, and no DOS path could.
  sandbox_.write_file("elsewhere/Fixes.vtr", good_);
  sandbox_.write_file("c/VTR/tmpab12cd.VTR", good_);
  for (const std::string& path :
       {sandbox_.path("elsewhere/Fixes.vtr"), std::string("../../elsewhere/Fixes.vtr"),
        std::string("tmpab12cd.VTR"), std::string("c:\\vtr\\tmpab1~1.vtr")}) {
    RunResult r = run({path});
    EXPECT_EQ(r.status, 0) << path;
    EXPECT_EQ(r.out, good_listing_) << path;
    EXPECT_EQ(r.err, "") << path;
  }
}

TEST_F(VtrdumpTest, DosReadsTheFileOnlyAsADosPath) {
  sandbox_.write_file("c/VTR/tmpab12cd.VTR", good_);
  RunResult found = run({"--dos", "tmpab1~1.vtr"});
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.out, good_listing_);
  // The host file of that name is no DOS file: DOS cuts the name it was
  // given to TMPAB12C.VTR and finds none, and shows the file as TMPAB1~1.VTR.
  RunResult missed = run({"tmpab12cd.VTR", "--dos"});
  EXPECT_EQ(missed.status, 1);
  EXPECT_EQ(missed.out, "");
  EXPECT_EQ(missed.err,
            "vtrdump: cannot open tmpab12cd.VTR: DOS sees the host file tmpab12cd.VTR as "
            "TMPAB1~1.VTR, so type tmpab1~1.vtr for it\n");
}

TEST_F(VtrdumpTest, CheckIsSilentForAWellFormedDatabase) {
  sandbox_.write_file("c/VTR/MINE.VTR", good_);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--check", "MINE.VTR"}, {"--check"}, {"MINE.VTR", "--check"}}) {
    RunResult r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(VtrdumpTest, NamesEachProblemAndFails) {
  std::string bad = good_;
  bad[34] = 0;                 // the marker
  bad[2956] = 5;               // ALPHA's kind
  put_dword(&bad, 196, 2957);  // cell AL off the entry
  sandbox_.write_file("c/VTR/MINE.VTR", bad);
  const std::string problems =
      "vtrdump: MINE.VTR: offset 34: the marker is 0xFF00, not 0xFFFF\n"
      "vtrdump: MINE.VTR: offset 2956: the name entry 'ALPHA' has kind 5, not 6\n"
      "vtrdump: MINE.VTR: offset 196: the index cell AL holds 2957, not the start of a name "
      "entry\n";

  RunResult check = run({"--check", "MINE.VTR"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "");
  EXPECT_EQ(check.err, problems);

  // Listing a damaged file still shows what it holds.
  RunResult dump = run({});
  EXPECT_EQ(dump.status, 1);
  EXPECT_EQ(dump.out,
            "ALPHA    5  00000BAB  0011 0012 0013 0014 0015\n"
            "BETA     6  00000BA1  0001 0002 0003 0004 0005\n"
            "2 fixes\n"
            "AL -> offset 00000B8D, no name entry there\n"
            "BE -> BETA\n");
  EXPECT_EQ(dump.err, problems);
}

TEST_F(VtrdumpTest, ReportsAnyBytesCleanly) {
  // Not a database at all: text, and a header cut short.
  for (const std::string& bytes : {std::string("U 0001\r\nALPHA\r\n"), good_.substr(0, 2956)}) {
    sandbox_.write_file("c/VTR/MINE.VTR", bytes);
    RunResult r = run({"--check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("vtrdump: MINE.VTR: "), std::string::npos) << r.err;
  }
}

TEST_F(VtrdumpTest, FailsOnAFileItCannotRead) {
  // Each says where the name led: as a host path, which host file was
  // tried, and as a DOS path, how far it got.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  sandbox_.make_dir("c/VTR/FOLDER.VTR");
  // A sparse file just over the size limit costs no disk.
  sandbox_.write_file("c/VTR/HUGE.VTR", "");
  ASSERT_EQ(truncate(sandbox_.path("c/VTR/HUGE.VTR").c_str(), (1 << 20) + 1), 0);
  const std::string vtr = sandbox_.path("c/VTR");
  const std::vector<Case> cases = {
      {"missing",
       {},
       "vtrdump: cannot open MINE.VTR: the host folder " + vtr + " has no MINE.VTR\n"},
      {"missing, both readings",
       {"none.vtr"},
       "vtrdump: cannot open none.vtr: there is no host file " + sandbox_.path("c/VTR/none.vtr") +
           ", and as a DOS path, the host folder " + vtr + " has no NONE.VTR\n"},
      {"missing folder",
       {"--dos", "c:\\none\\MINE.VTR"},
       "vtrdump: cannot open c:\\none\\MINE.VTR: the host folder " + sandbox_.path("c") +
           " has no NONE\n"},
      {"a file for a folder",
       {"--dos", "c:\\vtr\\huge.vtr\\MINE.VTR"},
       "vtrdump: cannot open c:\\vtr\\huge.vtr\\MINE.VTR: the host file " +
           sandbox_.path("c/VTR/HUGE.VTR") + " is no folder\n"},
      {"a name DOS refuses",
       {"--dos", "a[1].vtr"},
       "vtrdump: cannot open a[1].vtr: DOS takes no name 'a[1].vtr'\n"},
      {"a host folder", {"FOLDER.VTR"}, "vtrdump: cannot open FOLDER.VTR: Is a directory\n"},
      {"a DOS folder",
       {"--dos", "folder.vtr"},
       "vtrdump: cannot open folder.vtr: the host folder " + sandbox_.path("c/VTR/FOLDER.VTR") +
           " is no file\n"},
      {"a control character",
       {"--dos", "c:\\\x1b[2J"},
       "vtrdump: cannot open c:\\\\x1B[2J: DOS takes no name '\\x1B[2J'\n"},
      {"too large",
       {"huge.vtr"},
       "vtrdump: huge.vtr: larger than 1048576 bytes, too large for a fix database\n"},
  };
  for (const Case& c : cases) {
    RunResult r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
  }
  // After the line that tells how to map the drive, the reason.
  RunResult unmapped = run({"--dos", "d:\\MINE.VTR"});
  EXPECT_EQ(unmapped.status, 1);
  const std::string reason =
      "\nvtrdump: cannot open d:\\MINE.VTR: drive D: is not mapped to a host folder\n";
  ASSERT_GT(unmapped.err.size(), reason.size());
  EXPECT_EQ(unmapped.err.substr(unmapped.err.size() - reason.size()), reason) << unmapped.err;
}

TEST_F(VtrdumpTest, NeverWaitsOnADosBoxConfigurationThatIsNoPlainFile) {
  // No DOSDRIVES: the drives come from the DOSBox configuration in the home
  // folder, here a FIFO whose writer sends nothing, so C: is the default.
  sandbox_.make_dir("home/.dosbox");
  sandbox_.write_file("home/dos/VTR/MINE.VTR", good_);
  std::string config = sandbox_.path("home/.dosbox/dosbox-0.74-3.conf");
  test_support::SilentFifo fifo;
  std::string why;
  if (!fifo.make(config, &why)) GTEST_SKIP() << why;
  test_support::RunOptions options;
  options.cwd = sandbox_.path("home/dos/VTR");
  options.env = {{"DOSDRIVES", std::nullopt},
                 {"HOME", sandbox_.path("home")},
                 {"XDG_CONFIG_HOME", std::nullopt}};
  RunResult r = test_support::run_program(VTRDUMP_EXE, {}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, good_listing_);
  EXPECT_EQ(r.err, "vtrdump: cannot take the drives from " + config +
                       ": it is not a plain file; using the default drive map (C: is the folder "
                       "dos in your home folder)\n");
}

TEST_F(VtrdumpTest, FailsWhenItsOutputCannotBeWritten) {
  // Output sent nowhere is no listing: a closed standard output (the host
  // puts it on the null device, which must not pass for success), a full
  // one, here the always-full /dev/full, and a pipe whose reader went away
  // (`vtrdump | head` once head has ended), which must not kill the run
  // before it says so. The file's problems are named before, as always.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool damaged;
    bool closed;
    std::string err;
    bool reader_gone = false;
  };
  std::string damaged = good_;
  damaged[34] = 0;
  const std::string problem = "vtrdump: MINE.VTR: offset 34: the marker is 0xFF00, not 0xFFFF\n";
  const std::string no_space = "No space left on device\n";
  const std::string full = test_support::full_device();
  const std::vector<Case> cases = {
      {"closed", {}, false, true, "vtrdump: cannot write the listing: Bad file descriptor\n"},
      {"full", {}, false, false, "vtrdump: cannot write the listing: " + no_space},
      {"full, damaged",
       {},
       true,
       false,
       problem + "vtrdump: cannot write the listing: " + no_space},
      {"help", {"--help"}, false, false, "vtrdump: cannot write the help: " + no_space},
      {"version", {"--version"}, false, false, "vtrdump: cannot write the version: " + no_space},
#ifndef _WIN32
      {"reader gone", {}, false, false, "vtrdump: cannot write the listing: Broken pipe\n", true},
#endif
  };
  for (const Case& c : cases) {
    if (!c.closed && !c.reader_gone && full.empty()) continue;  // no always-full device here
    sandbox_.write_file("c/VTR/MINE.VTR", c.damaged ? damaged : good_);
    test_support::RunOptions options;
    options.close_stdout = c.closed;
    options.stdout_path = c.closed || c.reader_gone ? "" : full;
    options.stdout_reader_gone = c.reader_gone;
    RunResult r = run(c.args, options);
    EXPECT_EQ(r.status, 3) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
  }
}

TEST_F(VtrdumpTest, CheckNeedsNoStandardOutput) {
  sandbox_.write_file("c/VTR/MINE.VTR", good_);
  test_support::RunOptions options;
  options.close_stdout = true;
  RunResult r = run({"--check"}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST_F(VtrdumpTest, HelpSaysTheListingIsInTheOrderOfTheNames) {
  RunResult r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Usage: vtrdump [--check] [--dos] [FILE]\n"
                        "       vtrdump --help | --version\n"
                        "Show the fixes of a user fix database, in the order of the names: ",
                        0),
            0u)
      << r.out;
  EXPECT_EQ(r.err, "");
}

// A lone "-" is a file's name, as for any tool that reads no standard
// input: not an option, and no usage error.
TEST_F(VtrdumpTest, ALoneDashIsAFileName) {
  sandbox_.write_file("c/VTR/-", good_);
  RunResult r = run({"-"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, good_listing_);
  EXPECT_EQ(r.err, "");
}

}  // namespace
