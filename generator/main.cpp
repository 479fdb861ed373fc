// fixbuild: turns the user fix list MINE.IN in the current folder into the
// user fix database MINE.VTR beside it, on the real host. No arguments but
// --help and --version, no settings.
#include "dos/command_line.h"
#include "dos/host.h"
#include "dos/machine.h"
#include "generator/fixbuild.h"

namespace {

constexpr dos::ProgramTexts kProgram = {
    "fixbuild",
    "Reads the user fix list MINE.IN in the current folder and writes the user\n"
    "fix database MINE.VTR beside it. It takes no arguments: run it in the\n"
    "folder that holds MINE.IN. It prints its banner, and more only when\n"
    "something fails; vtrdump shows what MINE.VTR holds.\n"
    "\n"
    "Exit status: 0 MINE.VTR written; 1 MINE.IN missing or unreadable, a list\n"
    "that does not fit (more than 1000 fixes, or a name longer than 33\n"
    "characters) or MINE.VTR not writable; 255 MINE.VTR not written whole;\n"
    "2 a bad command line. The manual fixbuild(1), fixbuild.txt on Windows,\n"
    "tells how MINE.IN is read.\n",
    VANTREL_VERSION,
};

}  // namespace

int main(int argc, char** argv) {
  dos::RealHost host;
  // Both its files are in the folder it was started in, so a drive map
  // could only cost it: a broken DOSDRIVES would be warned about, and a
  // DOSBox configuration read, for nothing.
  dos::Machine machine(host, dos::DriveSource::kNone);
  machine.program_name = dos::program_name(argv[0], kProgram.name);
  if (int status = 0; dos::command_line_ends_run(argc, argv, kProgram, &status)) return status;
  return vtr::run_fixbuild();
}
