/*
 * Checks how a program's name and its command line are read, for hosts of both families, without
 * using the real standard streams. Tables of cases go through read(), which sets up a fresh
 * in-memory host and machine, declares one small program's options, runs read_command_line and
 * gives back the ending, the options set and the text written. The tests then compare these with
 * the expected values, building the expected refusals with refusal(). The family and the number of
 * operands allowed are the two settings that change how a slash word is read.
 */
#include "dos/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dos/console.h"
#include "dos/host/host_wrapper.h"
#include "dos/machine.h"
#include "dos/testing/memory_host.h"

namespace dos {
namespace {

// The folder part goes first, then the ending: "C:\vtr\INSTALL.EXE" becomes "INSTALL.EXE", then
// "INSTALL", with its capitals kept. The ending is cut only from a name longer than four
// characters, so ".exe" stays whole, and a path that ends in a separator leaves nothing and gives
// the fallback.
TEST(CommandLineTest, ProgramNameIsWhatTheUserTyped) {
  struct Case {
    const char* argv0;
    const char* name;
  };
  const Case cases[] = {
      {"install", "install"},
      {"/usr/bin/vantrel-install", "vantrel-install"},
      {"./build/dev/installer/install", "install"},
      {"C:\\vtr\\INSTALL.EXE", "INSTALL"},
      {"Z:\\build\\install.exe", "install"},
      {"C:\\Vantrel\\vantrel-fixbuild.exe", "vantrel-fixbuild"},
      {"fixbuild.exe.old", "fixbuild.exe.old"},
      {".exe", ".exe"},
      {"/usr/bin/", "fallback"},
      {"", "fallback"},
      {nullptr, "fallback"},
  };
  for (const Case& c : cases) {
    // A null argv0 is replaced in the message because a null character pointer must not be
    // streamed.
    EXPECT_EQ(program_name(c.argv0, "fallback"), c.name) << (c.argv0 ? c.argv0 : "(null)");
  }
}

// The in-memory host as a host of the Windows family.
class WindowsFamilyHost final : public HostWrapper {
 public:
  explicit WindowsFamilyHost(Host& target) : HostWrapper(target) {}
  // read_command_line decides by the family in these conventions whether /? and the slash forms
  // count, so this override is enough to test them on any system.
  const HostConventions& conventions() override { return kWindowsConventions; }
};

// How one command line was read: its end, the options it set, its operands
// and what it wrote.
struct Reading {
  CommandLineEnd end;
  bool check = false;
  bool dry_run = false;
  std::vector<std::string> disks;
  // Set only when the reading ends in kRun; after the help, the version or a refusal it stays
  // empty. The flags and disks above are filled as soon as their words are met.
  std::vector<std::string> operands;
  std::string out;
  std::string err;
};

// The values follow the order of the fields in ProgramTexts: name, summary, version, synopsis,
// then the two manuals.
constexpr ProgramTexts kTexts = {"prog",    "Does things.\n", "1.0", "[--check] [--dry-run]",
                                 "prog(1)", "prog.txt"};

std::string without_carriage_returns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// Reads "prog ARGS" on a host of `family` for a program that takes --check,
// --dry-run, --disk with a value and at most `max_operands` operands.
Reading read(HostFamily family, std::vector<std::string> args, std::size_t max_operands) {
  MemoryHost memory;
  WindowsFamilyHost windows(memory);
  // Both choices end in the same MemoryHost, so the output is collected from it whichever family
  // is asked for.
  Host& host = family == HostFamily::kWindows ? static_cast<Host&>(windows) : memory;
  Reading reading;
  {
    Machine machine(host);
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so "prog" is inserted before they are taken; a
    // later insertion could move the strings and leave the pointers dangling.
    for (std::string& arg : args) argv.push_back(arg.data());
    CommandLineSyntax syntax;
    syntax.options = {{"--check", &reading.check}, {"--dry-run", &reading.dry_run}};
    syntax.value_options = {{"--disk", &reading.disks}};
    syntax.operands = &reading.operands;
    syntax.max_operands = max_operands;
    reading.end = read_command_line(static_cast<int>(argv.size()), argv.data(), kTexts, syntax);
    // read_command_line leaves the help and the version in the console's buffer; the flush passes
    // them to the host before its output is looked at.
    console_flush();
  }
  // Each newline reaches a Windows console as CR LF; the console's own test
  // checks those bytes.
  reading.out = without_carriage_returns(memory.output());
  reading.err = without_carriage_returns(memory.error_output());
  return reading;
}

std::string refusal(const std::string& first_line) {
  return "prog: " + first_line + "\nTry 'prog --help' for more information.\n";
}

// A value is the next word whatever it looks like, so the second --check here is a disk and not
// the option. "--disk=" gives one empty value. "--disks" begins with the option's word, but an s
// follows where the end or an equals sign must be. "/DISK=Disk2.IMG" is matched in small letters,
// while its value is cut from the word as typed and keeps its capitals.
TEST(CommandLineTest, AValueOptionTakesTheNextWordOrWhatFollowsItsEqualsSign) {
  struct Case {
    HostFamily family;
    std::vector<std::string> args;
    CommandLineEnd end;
    std::vector<std::string> disks;
    std::string err;
  };
  const Case cases[] = {
      {HostFamily::kPosix, {"--disk", "a:"}, CommandLineEnd::kRun, {"a:"}, ""},
      {HostFamily::kPosix,
       {"--disk=disk1.img", "--check", "--disk", "--check"},
       CommandLineEnd::kRun,
       {"disk1.img", "--check"},
       ""},
      {HostFamily::kPosix, {"--disk="}, CommandLineEnd::kRun, {""}, ""},
      {HostFamily::kPosix,
       {"--disk"},
       CommandLineEnd::kRefused,
       {},
       refusal("option '--disk' requires an argument")},
      {HostFamily::kPosix,
       {"--disks", "a:"},
       CommandLineEnd::kRefused,
       {},
       refusal("unrecognized option '--disks'")},
      {HostFamily::kWindows,
       {"/disk", "A:", "/DISK=Disk2.IMG"},
       CommandLineEnd::kRun,
       {"A:", "Disk2.IMG"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
    Reading reading = read(c.family, c.args, 0);
    EXPECT_EQ(reading.end, c.end);
    if (c.end == CommandLineEnd::kRun) {
      EXPECT_EQ(reading.disks, c.disks);
    }
    EXPECT_EQ(reading.err, c.err);
  }
}

// A refusal quotes the word as typed, not its "--" form. A single "/" is too short to be a slash
// form, and after "--" no word is turned into one, so both count as operands, of which none are
// allowed.
TEST(CommandLineTest, WindowsTakesTheSlashFormsOfAProgramWithoutOperands) {
  struct Case {
    std::vector<std::string> args;
    CommandLineEnd end;
    bool check;
    bool dry_run;
    std::string err;
  };
  const Case cases[] = {
      {{"/check"}, CommandLineEnd::kRun, true, false, ""},
      {{"/CHECK", "/Dry-Run"}, CommandLineEnd::kRun, true, true, ""},
      {{"--check", "/dry-run"}, CommandLineEnd::kRun, true, true, ""},
      {{"/help"}, CommandLineEnd::kHelp, false, false, ""},
      {{"/?"}, CommandLineEnd::kHelp, false, false, ""},
      {{"/VERSION"}, CommandLineEnd::kVersion, false, false, ""},
      {{"/uninstall"},
       CommandLineEnd::kRefused,
       false,
       false,
       refusal("unrecognized option '/uninstall'")},
      {{"/check="},
       CommandLineEnd::kRefused,
       false,
       false,
       refusal("unrecognized option '/check='")},
      {{"/"}, CommandLineEnd::kRefused, false, false, refusal("extra operand '/'")},
      {{"--", "/check"}, CommandLineEnd::kRefused, false, false, refusal("extra operand '/check'")},
      // The GNU forms keep their case.
      {{"--CHECK"},
       CommandLineEnd::kRefused,
       false,
       false,
       refusal("unrecognized option '--CHECK'")},
  };
  for (const Case& c : cases) {
    std::string label = c.args.front() + (c.args.size() > 1 ? " " + c.args.back() : "");
    Reading reading = read(HostFamily::kWindows, c.args, 0);
    EXPECT_EQ(reading.end, c.end) << label;
    EXPECT_EQ(reading.check, c.check) << label;
    EXPECT_EQ(reading.dry_run, c.dry_run) << label;
    EXPECT_EQ(reading.err, c.err) << label;
  }
}

// Allowing one operand turns the slash forms off even on Windows. The test for /? looks at the
// typed word and the family alone, so it still gives the help there.
TEST(CommandLineTest, ASlashWordIsAnOperandWhereAnOperandCanBeMeant) {
  // On Windows for a program that takes a file (/check is \check on the
  // current drive there), and on every other host always; /? is the help on
  // Windows alone.
  struct Case {
    HostFamily family;
    std::vector<std::string> args;
    std::size_t max_operands;
    CommandLineEnd end;
    std::vector<std::string> operands;
    std::string err;
  };
  const Case cases[] = {
      {HostFamily::kWindows, {"/check"}, 1, CommandLineEnd::kRun, {"/check"}, ""},
      {HostFamily::kWindows, {"/?"}, 1, CommandLineEnd::kHelp, {}, ""},
      {HostFamily::kPosix, {"/check"}, 1, CommandLineEnd::kRun, {"/check"}, ""},
      {HostFamily::kPosix, {"/?"}, 1, CommandLineEnd::kRun, {"/?"}, ""},
      {HostFamily::kPosix,
       {"/check"},
       0,
       CommandLineEnd::kRefused,
       {},
       refusal("extra operand '/check'")},
      {HostFamily::kPosix, {"/?"}, 0, CommandLineEnd::kRefused, {}, refusal("extra operand '/?'")},
  };
  for (const Case& c : cases) {
    std::string label = (c.family == HostFamily::kWindows ? "Windows " : "POSIX ") +
                        c.args.front() + " of " + std::to_string(c.max_operands);
    Reading reading = read(c.family, c.args, c.max_operands);
    EXPECT_EQ(reading.end, c.end) << label;
    EXPECT_FALSE(reading.check) << label;
    EXPECT_EQ(reading.operands, c.operands) << label;
    EXPECT_EQ(reading.err, c.err) << label;
  }
}

TEST(CommandLineTest, TheHelpEndsWithTheManualOfTheHost) {
  // The whole output is compared, so the usage line, the summary and their order are checked along
  // with the last line.
  const std::string usage = "Usage: prog [--check] [--dry-run]\nDoes things.\n";
  EXPECT_EQ(read(HostFamily::kPosix, {"--help"}, 0).out,
            usage + "The manual page prog(1) tells more.\n");
  EXPECT_EQ(read(HostFamily::kWindows, {"--help"}, 0).out,
            usage + "The manual prog.txt, in the program's folder, tells more.\n");
}

}  // namespace
}  // namespace dos
