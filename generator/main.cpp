// fixbuild: turns the user fix list MINE.IN in the current folder into the
// user fix database MINE.VTR beside it, on the real host; or, with --check,
// says where it would read the list otherwise than it looks. No arguments
// but those and --help and --version, no settings.
#include "dos/command_line.h"
#include "dos/host/host.h"
#include "dos/machine.h"
#include "generator/fixbuild.h"

namespace {

constexpr dos::ProgramTexts kProgram = {
    "fixbuild",
    "Reads the user fix list MINE.IN in the current folder and writes the user\n"
    "fix database MINE.VTR beside it: run it in the folder that holds MINE.IN.\n"
    "It prints its banner, and more only when something fails or, at a terminal,\n"
    "when MINE.IN reads otherwise than it looks; vtrdump shows what MINE.VTR holds.\n"
    "\n"
    "  --check   write nothing: name each line of MINE.IN that is read otherwise\n"
    "            than it looks, and exit 0 if there is none, 1 if there is, 2 if\n"
    "            MINE.IN cannot be read\n"
    "  --help    show this help and exit\n"
    "  --version show the version and exit\n"
    "\n"
    "Exit status: 0 MINE.VTR written; 1 MINE.IN missing or unreadable, a list\n"
    "that does not fit (more than 1000 fixes, or a name longer than 33\n"
    "characters) or saved as UTF-16, or MINE.VTR not writable; 255 MINE.VTR not\n"
    "written whole; 2 a bad command line.\n",
    VANTREL_VERSION,
    "[--check | --help | --version]",
    "fixbuild(1)",
    "vantrel-fixbuild.txt",
};

}  // namespace

int main(int argc, char** argv) {
  dos::RealHost host;
  // Both its files are in the folder it was started in, so a drive map
  // could only cost it: a broken DOSDRIVES would be warned about, and a
  // DOSBox configuration read, for nothing.
  dos::Machine machine(host, dos::DriveSource::kNone);
  machine.set_program_name(dos::program_name(argv[0], kProgram.name));
  bool check = false;
  dos::CommandLineSyntax syntax;
  syntax.options = {{"--check", &check}};
  if (int status = 0; dos::command_line_ends_run(argc, argv, kProgram, syntax, &status)) {
    return status;
  }
  return check ? vtr::run_fixbuild_check() : vtr::run_fixbuild();
}
