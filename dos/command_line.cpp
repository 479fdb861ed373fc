#include "dos/command_line.h"

#include "dos/console.h"

// Implementation details: the name in the usage line is the one the user
// typed, so that the Debian package's vantrel-install does not tell its
// user to type install, which is the system's own command there. On a host
// whose argv[0] is a full path, both separators end the folder part.

namespace dos {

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

bool command_line_ends_run(int argc, char** argv, const ProgramTexts& texts, int* status) {
  if (argc <= 1) return false;
  std::string name = program_name(argv[0], texts.name);
  std::string usage = "Usage: " + name + " [--help | --version]\n";
  std::string_view arg = argv[1];
  if (argc == 2 && (arg == "--help" || arg == "-h")) {
    console_write(usage);
    console_write(texts.summary);
    *status = 0;
  } else if (argc == 2 && arg == "--version") {
    console_write(version_line(name, texts.version));
    *status = 0;
  } else {
    console_error(usage);
    *status = 2;
  }
  console_flush();
  return true;
}

}  // namespace dos
