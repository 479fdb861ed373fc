// End-to-end tests of the command line of the three programs: --help and
// --version answer on the standard output and do nothing else, and every
// option or operand a program does not take is refused in one form, on the
// standard error stream with status 2, before the program touches a file or
// reads an answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using test_support::RunResult;

struct Program {
  std::string name;  // as built: vantrel-install and vantrel-fixbuild on Windows
  std::string path;
  std::string manual_line;  // the help's last line, which names the manual of this host
};

#ifdef _WIN32
std::string manual_line(const std::string& manual) {
  return "The manual " + manual + ", in the program's folder, tells more.\n";
}
const Program kFixbuild = {FIXBUILD_PROGRAM_NAME, FIXBUILD_PROGRAM,
                           manual_line("vantrel-fixbuild.txt")};
const Program kInstall = {INSTALL_PROGRAM_NAME, INSTALL_PROGRAM,
                          manual_line("vantrel-install.txt")};
const Program kVtrdump = {"vtrdump", VTRDUMP_PROGRAM, manual_line("vtrdump.txt")};
#else
std::string manual_line(const std::string& page) {
  return "The manual page " + page + " tells more.\n";
}
const Program kFixbuild = {FIXBUILD_PROGRAM_NAME, FIXBUILD_PROGRAM, manual_line("fixbuild(1)")};
const Program kInstall = {INSTALL_PROGRAM_NAME, INSTALL_PROGRAM, manual_line("vantrel-install(1)")};
const Program kVtrdump = {"vtrdump", VTRDUMP_PROGRAM, manual_line("vtrdump(1)")};
#endif

// A refused command line, and the first line of the refusal; the second is
// always "Try 'NAME --help' for more information.".
struct Refusal {
  std::vector<std::string> args;
  std::string first_line;
};

// A drive C: with a fix list and its database in C:\VTR, and an install disk
// in disk/, so that a program that did start its work would leave a trace.
class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() {
    sandbox_.write_file("c/VTR/MINE.IN", "U    0001 0002 0003 0004 0005\r\nALPHA\r\n");
    sandbox_.write_file("c/VTR/MINE.VTR", "not a database");
    for (const char* name : {"area01.vtr", "fixbuild.exe", "vtr.drv"}) {
      sandbox_.write_file(std::string("disk/") + name, "from the disk\r\n");
    }
  }

  // Runs `program` by `path` in C:\VTR (install in disk/) with answers on
  // its standard input that would install into c:\vtr.
  RunResult run(const Program& program, const std::vector<std::string>& args,
                const std::string& path = "") const {
    test_support::RunOptions options;
    options.cwd = sandbox_.path(program.path == kInstall.path ? "disk" : "c/VTR");
    options.env = {{"DOSDRIVES", "c=" + sandbox_.path("c")}};
    options.input = "\ny\nc:\\zam\ny\nc:\\fs\n";
    return test_support::run_program(path.empty() ? program.path : path, args, options);
  }

  // Runs `program` with each of `refusals` and expects the refusal in the
  // one form, and nothing done.
  void expect_refusals(const Program& program, const std::vector<Refusal>& refusals) const;

  test_support::Sandbox sandbox_;
};

TEST_F(CommandLineTest, HelpShowsTheUsageAndDoesNothingElse) {
  // Whatever follows it: the help answers when it is met, as GNU tools do.
  const std::vector<std::vector<std::string>> command_lines = {
      {"--help"}, {"-h"}, {"--help", "x"}, {"--help", "--bogus"}};
  for (const Program& program : {kFixbuild, kInstall, kVtrdump}) {
    for (const auto& args : command_lines) {
      auto before = sandbox_.tree();
      RunResult result = run(program, args);
      std::string label =
          program.name + " " + args.front() + " (" + std::to_string(args.size()) + ")";
      EXPECT_EQ(result.status, 0) << label;
      EXPECT_EQ(result.err, "") << label;
      std::string usage = "Usage: " + program.name + " [";
      EXPECT_EQ(result.out.compare(0, usage.size(), usage), 0) << label << ":\n" << result.out;
      std::string last_line = result.out.substr(result.out.rfind('\n', result.out.size() - 2) + 1);
      EXPECT_EQ(last_line, program.manual_line) << label << ":\n" << result.out;
      EXPECT_EQ(sandbox_.tree(), before) << label;
    }
  }
}

TEST_F(CommandLineTest, SlashFormsAreTheOptionsOnWindowsOnly) {
  // On Windows /? is how a user asks for the help, and a program that takes
  // no operand takes each option as /word too, in any case; elsewhere each
  // is a path like any other. vtrdump takes a file, which /check could be.
  struct Case {
    Program program;
    std::vector<std::string> slash_form;
    std::vector<std::string> option;
  };
  const Case cases[] = {
      {kFixbuild, {"/?"}, {"--help"}},
      {kInstall, {"/?"}, {"--help"}},
      {kVtrdump, {"/?"}, {"--help"}},
      {kFixbuild, {"/check"}, {"--check"}},
      {kFixbuild, {"/CHECK"}, {"--check"}},
      {kFixbuild, {"/version"}, {"--version"}},
      {kInstall, {"/dry-run"}, {"--dry-run"}},
      {kInstall, {"/Dry-Run", "/UNINSTALL"}, {"--dry-run", "--uninstall"}},
      {kInstall, {"/uninstall", "--dry-run"}, {"--uninstall", "--dry-run"}},
      {kInstall, {"/help"}, {"--help"}},
  };
  for (const Case& c : cases) {
    std::string label = c.program.name;
    for (const std::string& arg : c.slash_form) label += " " + arg;
    auto before = sandbox_.tree();
    RunResult slash = run(c.program, c.slash_form);
    EXPECT_EQ(sandbox_.tree(), before) << label;
#ifdef _WIN32
    RunResult option = run(c.program, c.option);
    EXPECT_EQ(slash.status, option.status) << label;
    EXPECT_EQ(slash.out, option.out) << label;
    EXPECT_EQ(slash.err, option.err) << label;
#else
    if (c.program.path == kVtrdump.path) {
      EXPECT_EQ(slash.status, 1) << label;
      EXPECT_EQ(slash.err.rfind("vtrdump: cannot open /?: ", 0), 0u) << label << ": " << slash.err;
    } else {
      EXPECT_EQ(slash.status, 2) << label;
      EXPECT_EQ(slash.err, c.program.name + ": extra operand '" + c.slash_form.front() +
                               "'\nTry '" + c.program.name + " --help' for more information.\n")
          << label;
    }
#endif
  }
}

#ifdef _WIN32
TEST_F(CommandLineTest, SlashFormsOnWindowsAreRefusedAsOptions) {
  expect_refusals(kInstall, {
                                {{"/bogus"}, "unrecognized option '/bogus'"},
                                {{"/check"}, "unrecognized option '/check'"},
                                {{"/dry-run", "/"}, "extra operand '/'"},
                                {{"--", "/dry-run"}, "extra operand '/dry-run'"},
                            });
  expect_refusals(kFixbuild, {{{"/uninstall"}, "unrecognized option '/uninstall'"}});
  // vtrdump reads /check as its file, which is not there.
  RunResult result = run(kVtrdump, {"/check"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("vtrdump: cannot open /check: ", 0), 0u) << result.err;
}
#endif

TEST_F(CommandLineTest, VersionIsTheProjectVersion) {
  for (const Program& program : {kFixbuild, kInstall, kVtrdump}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"--version", "--help"}, {"--version", "x"}}) {
      auto before = sandbox_.tree();
      RunResult result = run(program, args);
      EXPECT_EQ(result.status, 0) << program.name;
      EXPECT_EQ(result.out, program.name + " (Vantrel) " VANTREL_VERSION "\n");
      EXPECT_EQ(result.err, "") << program.name;
      EXPECT_EQ(sandbox_.tree(), before) << program.name;
    }
  }
}

TEST_F(CommandLineTest, EveryProgramRefusesWhatItDoesNotTakeInOneForm) {
  // fixbuild and install take no operands; among the options, fixbuild
  // takes --check and install none but --help and --version.
  const std::vector<Refusal> common = {
      {{"x"}, "extra operand 'x'"},
      // The first operand too many is the one named, as GNU tools name it.
      {{"x", "y", "z"}, "extra operand 'x'"},
      {{"MINE.IN"}, "extra operand 'MINE.IN'"},
      {{"-"}, "extra operand '-'"},
      {{""}, "extra operand ''"},
      {{"--", "--help"}, "extra operand '--help'"},
      {{"\x1b]0;title\x07"}, "extra operand '\\x1B]0;title\\x07'"},
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"--vers"}, "unrecognized option '--vers'"},
      {{"-V"}, "unrecognized option '-V'"},
      {{"--HELP"}, "unrecognized option '--HELP'"},
      {{"--help=x"}, "unrecognized option '--help=x'"},
      {{"x", "--bogus"}, "unrecognized option '--bogus'"},
      {{"--bogus", "--help"}, "unrecognized option '--bogus'"},
  };
  for (const Program& program : {kFixbuild, kInstall}) expect_refusals(program, common);
  expect_refusals(kInstall, {{{"--check"}, "unrecognized option '--check'"}});
  expect_refusals(kFixbuild, {{{"--check", "x"}, "extra operand 'x'"}});
  expect_refusals(kVtrdump, {
                                {{"--bogus"}, "unrecognized option '--bogus'"},
                                {{"-x", "MINE.VTR"}, "unrecognized option '-x'"},
                                {{"--check=yes"}, "unrecognized option '--check=yes'"},
                                {{"A.VTR", "B.VTR"}, "extra operand 'B.VTR'"},
                                {{"A.VTR", "B.VTR", "C.VTR"}, "extra operand 'B.VTR'"},
                                {{"A.VTR", "--", "-B.VTR"}, "extra operand '-B.VTR'"},
                            });
}

TEST_F(CommandLineTest, UsageNamesTheProgramAsItWasStarted) {
  // The Debian package starts the installer through a link named
  // vantrel-install: the usage must not tell its user to type install.
  std::string link = sandbox_.path("vantrel-install");
  if (!test_support::make_symlink(INSTALL_PROGRAM, link)) {
    GTEST_SKIP() << "this host cannot make a symbolic link";
  }
  RunResult help = run(kInstall, {"--help"}, link);
  EXPECT_EQ(
      help.out.substr(0, help.out.find('\n')),
      "Usage: vantrel-install [--disk SOURCE]... [--uninstall] [--dry-run] | --help | --version");
  RunResult version = run(kInstall, {"--version"}, link);
  EXPECT_EQ(version.out, "vantrel-install (Vantrel) " VANTREL_VERSION "\n");
  RunResult bad = run(kInstall, {"c:\\vtr"}, link);
  EXPECT_EQ(bad.err,
            "vantrel-install: extra operand 'c:\\vtr'\n"
            "Try 'vantrel-install --help' for more information.\n");
  EXPECT_EQ(bad.status, 2);
}

#ifdef _WIN32
TEST_F(CommandLineTest, OnWindowsTheNameIsThatOfTheFileTheProgramWasStartedFrom) {
  // A user who keeps the installer under another name is told that name.
  std::string copy = sandbox_.path("Setup.exe");
  std::filesystem::copy_file(std::filesystem::u8path(INSTALL_PROGRAM),
                             std::filesystem::u8path(copy));
  RunResult version = run(kInstall, {"--version"}, copy);
  EXPECT_EQ(version.out, "Setup (Vantrel) " VANTREL_VERSION "\n");
  RunResult bad = run(kInstall, {"/bogus"}, copy);
  EXPECT_EQ(bad.err,
            "Setup: unrecognized option '/bogus'\nTry 'Setup --help' for more information.\n");
  EXPECT_EQ(bad.status, 2);
}
#endif

void CommandLineTest::expect_refusals(const Program& program,
                                      const std::vector<Refusal>& refusals) const {
  for (const Refusal& refusal : refusals) {
    std::string label = program.name;
    for (const std::string& arg : refusal.args) label += " '" + arg + "'";
    auto before = sandbox_.tree();
    RunResult result = run(program, refusal.args);
    EXPECT_EQ(result.status, 2) << label;
    EXPECT_EQ(result.out, "") << label;
    EXPECT_EQ(result.err, program.name + ": " + refusal.first_line + "\nTry '" + program.name +
                              " --help' for more information.\n")
        << label;
    EXPECT_EQ(sandbox_.tree(), before) << label;
  }
}

}  // namespace
