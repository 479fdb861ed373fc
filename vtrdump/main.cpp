// vtrdump: shows what a user fix database really holds, or checks it.
//
// The generator is silent by design, so this is where a user who writes
// MINE.IN by hand sees the fixes that made it into MINE.VTR. The file is read
// whole into memory through the platform layer, in binary mode, and never
// trusted: the reader checks every offset before it follows one.
#include <string>
#include <string_view>
#include <vector>

#include "dos/command_line.h"
#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/host.h"
#include "dos/machine.h"
#include "vtrdump/fix_database_dump.h"
#include "vtrdump/fix_database_reader.h"

namespace {

constexpr int kStatusGood = 0;
constexpr int kStatusProblems = 1;
constexpr int kStatusUsage = 2;
constexpr int kStatusNotWritten = 3;

// Twenty times the largest database the generator can write (51,956 bytes:
// 1,000 fixes with 33-letter names). The reader keeps a line for each
// problem, and a damaged file can hold a problem every six bytes, so the
// limit also keeps a hostile file from taking gigabytes of memory.
constexpr std::size_t kMaxFileSize = 1u << 20;

constexpr std::string_view kUsage =
    "Usage: vtrdump [--check] [FILE]\n"
    "       vtrdump --help | --version\n"
    "Show the fixes of a user fix database: one line a fix in the file's order\n"
    "with its name, kind, record offset and five words in hexadecimal, then the\n"
    "number of fixes and the index cells that are set, as AL -> ALPHA.\n"
    "\n"
    "  --check   print nothing and exit 0 if the database is well-formed;\n"
    "            otherwise name each problem and exit 1\n"
    "  --help    show this help and exit\n"
    "  --version show the version and exit\n"
    "\n"
    "FILE is a DOS path such as c:\\vtr\\mine.vtr or a name in the current folder,\n"
    "matched without regard to case; the default is MINE.VTR. Problems go to the\n"
    "standard error stream. Exit status: 0 well-formed, 1 problems found or the\n"
    "file unreadable, 2 a bad command line, 3 the output could not be written.\n"
    "The manual vtrdump(1), vtrdump.txt on Windows, tells more.\n";

int usage_error(const std::string& message) {
  dos::console_error("vtrdump: " + message + "\nTry 'vtrdump --help' for more information.\n");
  return kStatusUsage;
}

// Writes what is left of the output and returns `status`; when any of the
// output could not be written (a full disk, a closed output), says so and
// returns kStatusNotWritten: a listing that went nowhere is no success.
int end_output(const char* what, int status) {
  if (dos::console_flush()) return status;
  dos::console_error(std::string("vtrdump: cannot write the ") + what + ": " +
                     dos::error_text(dos::last_error()) + "\n");
  return kStatusNotWritten;
}

// Reads the whole file into `bytes`; on failure prints why and returns false.
bool read_whole_file(const std::string& path, std::string* bytes) {
  dos::DosFile file;
  if (!file.open(path, dos::OpenMode::kRead, dos::DataMode::kBinary)) {
    dos::console_error("vtrdump: cannot open " + path + ": " + dos::error_text(dos::last_error()) +
                       "\n");
    return false;
  }
  char chunk[64 * 1024];
  while (bytes->size() <= kMaxFileSize) {
    std::size_t got = file.read(chunk, sizeof chunk);
    if (got == 0) break;
    bytes->append(chunk, got);
  }
  if (file.error() != 0) {
    dos::console_error("vtrdump: cannot read " + path + ": " + dos::error_text(file.error()) +
                       "\n");
    file.discard();
    return false;
  }
  file.discard();
  if (bytes->size() > kMaxFileSize) {
    dos::console_error("vtrdump: " + path + ": larger than " + std::to_string(kMaxFileSize) +
                       " bytes, too large for a fix database\n");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  dos::RealHost host;
  dos::Machine machine(host);
  machine.program_name = "vtrdump";
  bool check = false;
  bool options_done = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg == "--help" || arg == "-h")) {
      dos::console_write(kUsage);
      return end_output("help", kStatusGood);
    } else if (!options_done && arg == "--version") {
      dos::console_write(dos::version_line("vtrdump", VANTREL_VERSION));
      return end_output("version", kStatusGood);
    } else if (!options_done && arg == "--check") {
      check = true;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      return usage_error("unknown option '" + std::string(arg) + "'");
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.size() > 1)
    return usage_error("one database at a time, " + std::to_string(files.size()) + " given");
  std::string path = files.empty() ? "MINE.VTR" : files.front();

  std::string bytes;
  if (!read_whole_file(path, &bytes)) return kStatusProblems;
  vtrdump::FixDatabase database = vtrdump::read_fix_database(bytes);
  if (!check) dos::console_write(vtrdump::format_fix_database(database));
  std::string report;
  for (const std::string& problem : database.problems) {
    report.append("vtrdump: ").append(path).append(": ").append(problem).append("\n");
  }
  if (!report.empty()) dos::console_error(report);
  return end_output("listing", database.problems.empty() ? kStatusGood : kStatusProblems);
}
