// install: copies the locator from the install disks into the install
// directory and hooks it up to the simulators the user has, on the real host.
#include "dos/command_line.h"
#include "dos/host.h"
#include "dos/machine.h"
#include "installer/install.h"

namespace {

constexpr dos::ProgramTexts kProgram = {
    "install",
    "Installs the Vantrel add-on from its install disk: run it in the folder\n"
    "that holds the disk's files. It asks for the install directory (c:\\vtr by\n"
    "default), copies the fourteen regional databases and fixbuild.exe into it,\n"
    "then asks whether you have ZAM and Microsoft Flight Simulator and hooks\n"
    "the add-on into each one you have. Answers are read from the standard\n"
    "input; the DOS drives you name are host folders (see DRIVES in the manual).\n"
    "\n"
    "Exit status: 0 installed; 1 a file or folder could not be opened, made or\n"
    "written, or an answer could not be read (the message says which; the work\n"
    "done before it stays); 2 a bad command line. The manual vantrel-install(1),\n"
    "install.txt on Windows, tells more.\n",
    VANTREL_VERSION,
};

}  // namespace

int main(int argc, char** argv) {
  dos::RealHost host;
  dos::Machine machine(host);
  machine.program_name = dos::program_name(argv[0], kProgram.name);
  if (int status = 0; dos::command_line_ends_run(argc, argv, kProgram, &status)) return status;
  return installer::run_install();
}
