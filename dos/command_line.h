// The command line as the programs take it. fixbuild and install were DOS
// programs without arguments, and they still take none: the only words they
// answer are --help and --version, which every program of the add-on
// answers alike, and anything else is refused before the program does
// anything at all.
#ifndef VANTREL_DOS_COMMAND_LINE_H_
#define VANTREL_DOS_COMMAND_LINE_H_

#include <string>
#include <string_view>

namespace dos {

// What a program says about itself on request.
struct ProgramTexts {
  std::string_view name;     // the program's name, when the host gives none
  std::string_view summary;  // the help text that follows the usage line
  std::string_view version;  // the version number, such as "1.0"
};

// The name the program was started by: `argv0` without its folder and
// without a ".exe" ending, or `fallback` when that leaves nothing.
std::string program_name(const char* argv0, std::string_view fallback);

// The line that --version prints: the program's name and its version.
std::string version_line(std::string_view name, std::string_view version);

// Answers the command line of a program that takes no arguments. Returns
// false when there are none: the program runs. Otherwise returns true with
// the status to end with: 0 after printing the usage line and the summary
// (--help or -h) or the version line (--version) on the standard output,
// both with the name the program was started by;
// 2 after printing a one-line usage message on the standard error stream,
// for anything else.
bool command_line_ends_run(int argc, char** argv, const ProgramTexts& texts, int* status);

}  // namespace dos

#endif  // VANTREL_DOS_COMMAND_LINE_H_
