// End-to-end tests of the command line of the three programs: --help and
// --version answer on the standard output and do nothing else, and fixbuild
// and install, which take no arguments, refuse every other one with one
// usage line on the standard error stream, status 2, before they touch a
// file or read an answer.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using test_support::RunResult;

struct Program {
  std::string name;
  std::string path;
  std::string manual;  // the manual page its help points to
};

const Program kFixbuild = {"fixbuild", FIXBUILD_PROGRAM, "fixbuild(1)"};
const Program kInstall = {"install", INSTALL_PROGRAM, "vantrel-install(1)"};
const Program kVtrdump = {"vtrdump", VTRDUMP_PROGRAM, "vtrdump(1)"};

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
    options.cwd = sandbox_.path(program.name == "install" ? "disk" : "c/VTR");
    options.env = {{"DOSDRIVES", "c=" + sandbox_.path("c")}};
    options.input = "\ny\nc:\\zam\ny\nc:\\fs\n";
    return test_support::run_program(path.empty() ? program.path : path, args, options);
  }

  test_support::Sandbox sandbox_;
};

TEST_F(CommandLineTest, HelpShowsTheUsageAndDoesNothingElse) {
  for (const Program& program : {kFixbuild, kInstall, kVtrdump}) {
    for (const char* option : {"--help", "-h"}) {
      auto before = sandbox_.tree();
      RunResult result = run(program, {option});
      std::string label = program.name + " " + option;
      EXPECT_EQ(result.status, 0) << label;
      EXPECT_EQ(result.err, "") << label;
      std::string usage = "Usage: " + program.name + " [";
      EXPECT_EQ(result.out.compare(0, usage.size(), usage), 0) << label << ":\n" << result.out;
      EXPECT_NE(result.out.find(program.manual), std::string::npos) << label << ":\n" << result.out;
      EXPECT_EQ(result.out.back(), '\n') << label;
      EXPECT_EQ(sandbox_.tree(), before) << label;
    }
  }
}

TEST_F(CommandLineTest, VersionIsTheProjectVersion) {
  for (const Program& program : {kFixbuild, kInstall, kVtrdump}) {
    auto before = sandbox_.tree();
    RunResult result = run(program, {"--version"});
    EXPECT_EQ(result.status, 0) << program.name;
    EXPECT_EQ(result.out, program.name + " (Vantrel) " VANTREL_VERSION "\n");
    EXPECT_EQ(result.err, "") << program.name;
    EXPECT_EQ(sandbox_.tree(), before) << program.name;
  }
}

TEST_F(CommandLineTest, ProgramsWithoutArgumentsRefuseEveryOtherOne) {
  const std::vector<std::vector<std::string>> command_lines = {
      {"x"},
      {"MINE.IN"},
      {"--"},
      {"-"},
      {""},
      {"/?"},
      {"--vers"},
      {"-V"},
      {"--HELP"},
      {"--help", "x"},
      {"--version", "--help"},
  };
  for (const Program& program : {kFixbuild, kInstall}) {
    for (const auto& args : command_lines) {
      std::string label = program.name;
      for (const std::string& arg : args) label += " '" + arg + "'";
      auto before = sandbox_.tree();
      RunResult result = run(program, args);
      EXPECT_EQ(result.status, 2) << label;
      EXPECT_EQ(result.out, "") << label;
      EXPECT_EQ(result.err, "Usage: " + program.name + " [--help | --version]\n") << label;
      EXPECT_EQ(sandbox_.tree(), before) << label;
    }
  }
}

TEST_F(CommandLineTest, UsageNamesTheProgramAsItWasStarted) {
  // The Debian package starts the installer through a link named
  // vantrel-install: the usage must not tell its user to type install.
  std::string link = sandbox_.path("vantrel-install");
  if (!test_support::make_symlink(INSTALL_PROGRAM, link)) {
    GTEST_SKIP() << "this host cannot make a symbolic link";
  }
  RunResult help = run(kInstall, {"--help"}, link);
  EXPECT_EQ(help.out.substr(0, help.out.find('\n')), "Usage: vantrel-install [--help | --version]");
  RunResult version = run(kInstall, {"--version"}, link);
  EXPECT_EQ(version.out, "vantrel-install (Vantrel) " VANTREL_VERSION "\n");
  RunResult bad = run(kInstall, {"c:\\vtr"}, link);
  EXPECT_EQ(bad.err, "Usage: vantrel-install [--help | --version]\n");
  EXPECT_EQ(bad.status, 2);
}

}  // namespace
