// vtrdump: shows what a user fix database really holds, or checks it.
//
// The generator is silent by design, so this is where a user who writes
// MINE.IN by hand sees the fixes that made it into MINE.VTR. The file is read
// whole into memory through the platform layer, in binary mode, and never
// trusted: the reader checks every offset before it follows one. It is a
// tool of the host, so the file it is given is a host file when there is
// one of that name, and else a DOS path, as the simulators would read it.
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "dos/command_line.h"
#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/host/host.h"
#include "dos/machine.h"
#include "dos/path_explainer.h"
#include "dos/shown_text.h"
#include "vtrdump/fix_database_dump.h"
#include "vtrdump/fix_database_reader.h"

namespace {

constexpr int kStatusGood = 0;
constexpr int kStatusProblems = 1;
constexpr int kStatusNotWritten = 3;

// Twenty times the largest database the generator can write (51,956 bytes:
// 1,000 fixes with 33-letter names). The reader keeps a line for each
// problem, and a damaged file can hold a problem every six bytes, so the
// limit also keeps a hostile file from taking gigabytes of memory.
constexpr std::size_t kMaxFileSize = 1u << 20;

constexpr dos::ProgramTexts kProgram = {
    "vtrdump",
    "Show the fixes of a user fix database, in the order of the names: one line\n"
    "a fix with its name, kind, record offset and five words in hexadecimal,\n"
    "then the number of fixes and the index cells that are set, as AL -> ALPHA.\n"
    "\n"
    "  --check   print nothing and exit 0 if the database is well-formed;\n"
    "            otherwise name each problem and exit 1\n"
    "  --dos     read FILE only as a DOS path, as the simulators would\n"
    "  --help    show this help and exit\n"
    "  --version show the version and exit\n"
    "\n"
    "FILE is the host file of that path, such as ~/dos/vtr/MINE.VTR, or if there\n"
    "is none, a DOS path such as c:\\vtr\\mine.vtr, matched without regard to case;\n"
    "the default is MINE.VTR in the current folder. Problems go to the standard\n"
    "error stream. Exit status: 0 well-formed, 1 problems found or the file\n"
    "unreadable, 2 a bad command line, 3 the output could not be written.\n",
    VANTREL_VERSION,
    "[--check] [--dos] [FILE]\n--help | --version",
    "vtrdump(1)",
    "vtrdump.txt",
};

// The name a database is shown by in the reasons: as it was given.
std::string shown(const std::string& path) { return dos::shown_text(path); }

// Writes what is left of the output and returns `status`; when any of the
// output could not be written (a full disk, a closed output), says so and
// returns kStatusNotWritten: a listing that went nowhere is no success.
int end_output(const char* what, int status) {
  if (dos::console_flush()) return status;
  dos::report_reason(std::string("cannot write the ") + what + ": " +
                     dos::error_text(dos::last_error()));
  return kStatusNotWritten;
}

// Whether a failed open of a host path says that it names no host file.
bool is_no_host_file(int error) {
  return error == ENOENT || error == ENOTDIR || error == EINVAL || error == ENAMETOOLONG;
}

// Opens the database `path`: the host file of that path when `host_first`
// and there is one, else the file DOS path `path` leads to. On failure says
// why, with where each reading led, and returns false.
bool open_database(const std::string& path, bool host_first, dos::DosFile* file) {
  std::string no_host_file;
  if (host_first) {
    if (file->open_host_file(path, dos::DataMode::kBinary)) return true;
    int error = dos::last_error();
    if (!is_no_host_file(error)) {
      dos::report_reason("cannot open " + shown(path) + ": " + dos::error_text(error));
      return false;
    }
    no_host_file =
        "there is no host file " + dos::host_path_in_full(path) + ", and as a DOS path, ";
  }
  if (file->open(path, dos::OpenMode::kRead, dos::DataMode::kBinary)) return true;
  int error = dos::last_error();
  std::string why = dos::why_path_failed(path, error);
  if (why.empty()) why = dos::error_text(error);
  dos::report_reason("cannot open " + shown(path) + ": " + no_host_file + why);
  return false;
}

// Reads the whole of `file` into `bytes`; on failure prints why and returns
// false.
bool read_whole_file(const std::string& path, dos::DosFile& file, std::string* bytes) {
  if (!file.read_all(bytes, kMaxFileSize)) {
    dos::report_reason("cannot read " + shown(path) + ": " + dos::error_text(file.error()));
    file.discard();
    return false;
  }
  file.discard();
  if (bytes->size() > kMaxFileSize) {
    dos::report_reason(shown(path) + ": larger than " + std::to_string(kMaxFileSize) +
                       " bytes, too large for a fix database");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  dos::RealHost host;
  dos::Machine machine(host);
  machine.set_program_name(dos::program_name(argv[0], kProgram.name));
  bool check = false;
  bool dos_only = false;
  std::vector<std::string> files;
  dos::CommandLineSyntax syntax;
  syntax.options = {{"--check", &check}, {"--dos", &dos_only}};
  syntax.operands = &files;
  syntax.max_operands = 1;
  switch (dos::read_command_line(argc, argv, kProgram, syntax)) {
    case dos::CommandLineEnd::kRun:
      break;
    case dos::CommandLineEnd::kHelp:
      return end_output("help", kStatusGood);
    case dos::CommandLineEnd::kVersion:
      return end_output("version", kStatusGood);
    case dos::CommandLineEnd::kRefused:
      return dos::kUsageStatus;
  }
  // MINE.VTR, the name fixbuild writes, is the current folder's in any case.
  bool named = !files.empty();
  std::string path = named ? files.front() : "MINE.VTR";

  dos::DosFile file;
  std::string bytes;
  if (!open_database(path, named && !dos_only, &file) || !read_whole_file(path, file, &bytes)) {
    return kStatusProblems;
  }
  vtrdump::FixDatabase database = vtrdump::read_fix_database(bytes);
  if (!check) dos::console_write(vtrdump::format_fix_database(database));
  std::string report;
  for (const std::string& problem : database.problems) {
    report.append(machine.program_name())
        .append(": ")
        .append(shown(path))
        .append(": ")
        .append(problem)
        .append("\n");
  }
  if (!report.empty()) dos::console_error(report);
  return end_output("listing", database.problems.empty() ? kStatusGood : kStatusProblems);
}
