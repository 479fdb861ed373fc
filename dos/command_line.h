// The command line as the programs take it. fixbuild and install were DOS
// programs without arguments; what they take now, and what vtrdump takes,
// is read here in one way for all: --help and --version, which every
// program of the add-on answers alike (and /? on Windows, as its users
// type it), the options a program declares, and at most as many operands
// as it takes. On a Windows host a program that takes no operands takes
// each option also as Windows users type it, /check for --check. Anything
// else is refused as GNU tools refuse it, before the program does anything
// at all.
#ifndef VANTREL_DOS_COMMAND_LINE_H_
#define VANTREL_DOS_COMMAND_LINE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// What a program says about itself on request.
struct ProgramTexts {
  std::string_view name;     // the program's name, when the host gives none
  std::string_view summary;  // the help text that follows the usage lines
  std::string_view version;  // the version number, such as "1.0"
  // What follows the program's name in its usage line; each further line
  // of it is a usage line of its own.
  std::string_view synopsis = "[--help | --version]";
  // The manual that the help's last line names: the manual page, such as
  // "fixbuild(1)", and on Windows the text file the zip holds beside the
  // program, such as "vantrel-fixbuild.txt".
  std::string_view manual_page = "";
  std::string_view windows_manual = "";
};

// An option that a program takes besides --help and --version: a word that
// turns something on.
struct ProgramOption {
  std::string_view word;  // as typed, such as "--check"
  bool* given;            // set to true when the word is on the command line
};

// An option that a program takes with a value, once or more: "--disk a:"
// or "--disk=a:".
struct ProgramValueOption {
  std::string_view word;             // as typed, such as "--disk"
  std::vector<std::string>* values;  // each value given, in their order
};

// What a program takes on its command line besides --help and --version.
struct CommandLineSyntax {
  std::vector<ProgramOption> options;
  std::vector<ProgramValueOption> value_options;
  // The arguments that are not options (after "--", all of them), in their
  // order; a program that takes none leaves it empty.
  std::vector<std::string>* operands = nullptr;
  std::size_t max_operands = 0;
};

// How reading the command line ended.
enum class CommandLineEnd {
  kRun,      // the program runs, with its options and operands set
  kHelp,     // the help was written to the standard output
  kVersion,  // the version line was written to the standard output
  kRefused,  // a usage error was written to the standard error stream
};

// The status a program ends with after a usage error.
constexpr int kUsageStatus = 2;

// The name the program was started by: `argv0` without its folder and
// without a ".exe" ending, or `fallback` when that leaves nothing.
std::string program_name(const char* argv0, std::string_view fallback);

// The line that --version prints: the program's name and its version.
std::string version_line(std::string_view name, std::string_view version);

// Reads the command line by `syntax`. The options are taken in their order
// wherever they stand, and the first of --help (-h, and /? on Windows) and
// --version answers at once. On a Windows host, when the program takes no
// operands, "/word" in any case is the option "--word" (/uninstall, /help).
// An unknown option, or more operands than the program takes, is refused
// with "NAME: unrecognized option 'X'" or "NAME: extra operand 'X'" (a
// value option without its value: "NAME: option 'X' requires an argument") and
// "Try 'NAME --help' for more information.", NAME being the name the
// program was started by and X the word as typed. The host's family is
// that of the current machine. Output is left in the console's buffer.
CommandLineEnd read_command_line(int argc, char** argv, const ProgramTexts& texts,
                                 const CommandLineSyntax& syntax);

// Reads the command line by `syntax` for a program that needs nothing more
// than its ending. Returns false when the program runs; otherwise true with
// the status to end with: 0 after the help or the version, kUsageStatus
// after a usage error.
bool command_line_ends_run(int argc, char** argv, const ProgramTexts& texts,
                           const CommandLineSyntax& syntax, int* status);

// The same for a program that takes no arguments but --help and --version.
bool command_line_ends_run(int argc, char** argv, const ProgramTexts& texts, int* status);

}  // namespace dos

#endif  // VANTREL_DOS_COMMAND_LINE_H_
