// The generator's run on an in-memory host, by whether a person watches its
// standard error stream: the same database and status either way, and one
// line of advice, to a terminal alone, when the list reads otherwise than
// it looks.
#include "generator/fixbuild.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/machine.h"
#include "dos/testing/memory_host.h"

namespace vtr {
namespace {

const std::string kWords = "U    2A1C 9B40 0312 0000 0001\r\n";

// What a run of fixbuild left.
struct RunLeft {
  int status = -1;
  std::string out;
  std::string err;
  std::string database;
};

// Runs fixbuild on `list`, as "name" started it, in a folder of its own;
// its standard error stream is a terminal when `terminal`.
RunLeft run_fixbuild_on(const std::string& list, bool terminal, const char* name = "fixbuild") {
  dos::MemoryHost memory;
  memory.add_file("/vtr/MINE.IN", list);
  memory.set_current_dir("/vtr");
  memory.set_terminal(dos::kStderr, terminal);
  RunLeft run;
  {
    dos::Machine machine(memory, dos::DriveSource::kNone);
    machine.set_program_name(name);
    run.status = run_fixbuild();
  }
  run.out = memory.output();
  run.err = memory.error_output();
  run.database = memory.file("/vtr/MINE.VTR");
  return run;
}

TEST(FixbuildTest, AdvisesTheCheckOnATerminalAlone) {
  struct Case {
    const char* name;
    std::string list;
    std::string advice;  // the standard error stream when it is a terminal
  };
  const std::vector<Case> cases = {
      {"a clean list", kWords + "HOME FIELD\r\n", ""},
      {"a tab after the name", kWords + "HOME FIELD\t\r\n",
       "fixbuild: 1 line of MINE.IN was read otherwise than it looks: run 'fixbuild --check' to "
       "see where\n"},
      {"a letter O for a zero and lines after the end",
       "U    2A1C 9B4O 0312 0000 0001\r\nHOME FIELD\r\n\r\n" + kWords + "OLD MILL\r\n",
       "fixbuild: 2 lines of MINE.IN were read otherwise than they look: run 'fixbuild --check' "
       "to see where\n"},
  };
  for (const Case& c : cases) {
    RunLeft watched = run_fixbuild_on(c.list, true);
    RunLeft scripted = run_fixbuild_on(c.list, false);
    EXPECT_EQ(watched.status, 0) << c.name;
    EXPECT_EQ(watched.err, c.advice) << c.name;
    EXPECT_EQ(scripted.status, 0) << c.name;
    EXPECT_EQ(scripted.err, "") << c.name;
    EXPECT_EQ(watched.out, scripted.out) << c.name;
    EXPECT_FALSE(scripted.database.empty()) << c.name;
    EXPECT_EQ(watched.database, scripted.database) << c.name;
  }
}

TEST(FixbuildTest, TheAdviceNamesTheProgramAsItWasStarted) {
  RunLeft run = run_fixbuild_on(kWords + "HOME FIELD\t\r\n", true, "vantrel-fixbuild");
  EXPECT_EQ(run.err,
            "vantrel-fixbuild: 1 line of MINE.IN was read otherwise than it looks: run "
            "'vantrel-fixbuild --check' to see where\n");
}

TEST(FixbuildTest, ARefusedListGetsItsReasonAlone) {
  // The reason says what to mend; the advice waits for a list that is written.
  RunLeft run =
      run_fixbuild_on(kWords + "HOME FIELD\t\r\n" + kWords + std::string(34, 'N') + "\r\n", true);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Fix name too long in MINE.IN at line 4: at most 33 characters fit\n");
}

}  // namespace
}  // namespace vtr
