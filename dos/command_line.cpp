#include "dos/command_line.h"

#include "dos/console.h"
#include "dos/host/host.h"
#include "dos/machine.h"
#include "dos/shown_text.h"

// Implementation details: the name in the usage lines and in a refusal is
// the one the user typed, so that the Debian package's vantrel-install does
// not tell its user to type install, which is the system's own command
// there. On a host whose argv[0] is a full path, both separators end the
// folder part. The options are read as GNU's getopt reads them, operands
// and options in any order and "--" ending the options, without its
// abbreviations: a word means only itself. A Windows user's /word is read
// as --word before anything else looks at it, and only where no operand
// can be meant: on Windows /check is also a path, \check on the current
// drive, so vtrdump, which takes a file, takes only /? that way. Like the
// switches of cmd's own commands, a slash form has no case; the GNU forms
// keep theirs. The host's family, not the compiler's target, decides, so
// that the tests can read a command line by Windows conventions anywhere.

namespace dos {
namespace {

// The option that `arg` is as typed on a host that takes slash forms: "/X"
// is "--x"; anything else, and "/" alone, is itself.
std::string option_word(std::string_view arg, bool slash_forms) {
  if (!slash_forms || arg.size() < 2 || arg[0] != '/') return std::string(arg);
  std::string word = "--";
  for (char c : arg.substr(1)) word += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return word;
}

// Whether `arg` asks for the help. Windows and DOS users ask with /?, which
// on other hosts is a path like any other.
bool asks_for_help(std::string_view arg, std::string_view typed, bool windows) {
  return arg == "--help" || arg == "-h" || (windows && typed == "/?");
}

// The usage lines: "Usage: NAME" and the first line of the synopsis, then
// each further line of it under the first, after the name.
std::string usage_lines(const std::string& name, std::string_view synopsis) {
  std::string lines;
  std::string_view lead = "Usage: ";
  for (;;) {
    std::string_view::size_type newline = synopsis.find('\n');
    lines.append(lead).append(name).append(" ").append(synopsis.substr(0, newline)).append("\n");
    if (newline == std::string_view::npos) return lines;
    synopsis.remove_prefix(newline + 1);
    lead = "       ";
  }
}

// The help's last line, which names the manual the user has on this host.
std::string manual_line(const ProgramTexts& texts, bool windows) {
  if (windows) {
    return "The manual " + std::string(texts.windows_manual) +
           ", in the program's folder, tells more.\n";
  }
  return "The manual page " + std::string(texts.manual_page) + " tells more.\n";
}

// The value option that `arg` is, as "--word" or "--word=value", or nullptr.
const ProgramValueOption* find_value_option(const CommandLineSyntax& syntax, std::string_view arg) {
  for (const ProgramValueOption& option : syntax.value_options) {
    std::string_view word = option.word;
    if (arg.substr(0, word.size()) != word) continue;
    if (arg.size() == word.size() || arg[word.size()] == '=') return &option;
  }
  return nullptr;
}

CommandLineEnd refuse(const std::string& name, const std::string& what, std::string_view arg) {
  console_error(name + ": " + what + " '" + shown_text(arg) + "'\nTry '" + name +
                " --help' for more information.\n");
  return CommandLineEnd::kRefused;
}

}  // namespace

std::string program_name(const char* argv0, std::string_view fallback) {
  std::string_view name = argv0 == nullptr ? "" : argv0;
  std::string_view::size_type slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (name.size() > 4) {
    std::string_view ending = name.substr(name.size() - 4);
    if (ending == ".exe" || ending == ".EXE") name.remove_suffix(4);
  }
  return std::string(name.empty() ? fallback : name);
}

std::string version_line(std::string_view name, std::string_view version) {
  return std::string(name) + " (Vantrel) " + std::string(version) + "\n";
}

CommandLineEnd read_command_line(int argc, char** argv, const ProgramTexts& texts,
                                 const CommandLineSyntax& syntax) {
  std::string name = program_name(argc > 0 ? argv[0] : nullptr, texts.name);
  bool windows = current_machine().host().conventions().family == HostFamily::kWindows;
  bool slash_forms = windows && syntax.max_operands == 0;
  std::vector<std::string_view> operands;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view typed = argv[i];
    std::string word = option_word(typed, slash_forms && !options_done);
    std::string_view arg = word;
    bool is_option = !options_done && arg.size() > 1 && arg[0] == '-';
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && asks_for_help(arg, typed, windows)) {
      console_write(usage_lines(name, texts.synopsis));
      console_write(texts.summary);
      console_write(manual_line(texts, windows));
      return CommandLineEnd::kHelp;
    } else if (is_option && arg == "--version") {
      console_write(version_line(name, texts.version));
      return CommandLineEnd::kVersion;
    } else if (const ProgramValueOption* value_option =
                   is_option ? find_value_option(syntax, arg) : nullptr) {
      std::string_view value;
      if (arg.size() > value_option->word.size()) {
        value = typed.substr(typed.find('=') + 1);
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        console_error(name + ": option '" + shown_text(typed) + "' requires an argument\nTry '" +
                      name + " --help' for more information.\n");
        return CommandLineEnd::kRefused;
      }
      value_option->values->emplace_back(value);
    } else if (is_option) {
      bool known = false;
      for (const ProgramOption& option : syntax.options) {
        if (option.word == arg) known = *option.given = true;
      }
      if (!known) return refuse(name, "unrecognized option", typed);
    } else {
      operands.push_back(typed);
    }
  }
  if (operands.size() > syntax.max_operands) {
    return refuse(name, "extra operand", operands[syntax.max_operands]);
  }
  if (syntax.operands != nullptr) syntax.operands->assign(operands.begin(), operands.end());
  return CommandLineEnd::kRun;
}

bool command_line_ends_run(int argc, char** argv, const ProgramTexts& texts,
                           const CommandLineSyntax& syntax, int* status) {
  CommandLineEnd end = read_command_line(argc, argv, texts, syntax);
  if (end == CommandLineEnd::kRun) return false;
  *status = end == CommandLineEnd::kRefused ? kUsageStatus : 0;
  console_flush();
  return true;
}

bool command_line_ends_run(int argc, char** argv, const ProgramTexts& texts, int* status) {
  return command_line_ends_run(argc, argv, texts, CommandLineSyntax{}, status);
}

}  // namespace dos
