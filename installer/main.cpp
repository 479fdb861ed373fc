// install: copies the locator from the install disks into the install
// directory and hooks it up to the simulators the user has, or with
// --uninstall takes it out again, on the real host.
#include "dos/command_line.h"
#include "dos/host/host.h"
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
    "  --uninstall  take the add-on out again: after the same questions, the\n"
    "               driver lines and vtr.pth files of that directory go, then\n"
    "               the files the installer copied; nothing else is touched\n"
    "  --dry-run    ask the same questions and show every change the run\n"
    "               would make, one a line, without making any\n"
    "\n"
    "Exit status: 0 done (or, with --dry-run, it would be); 1 a file or folder\n"
    "could not be opened, made, written or removed, or an answer could not be\n"
    "read (the message says which; the work done before it stays); 2 a bad\n"
    "command line.\n",
    VANTREL_VERSION,
    "[--uninstall] [--dry-run] | --help | --version",
    "vantrel-install(1)",
    "vantrel-install.txt",
};

}  // namespace

int main(int argc, char** argv) {
  dos::RealHost host;
  dos::Machine machine(host);
  machine.set_program_name(dos::program_name(argv[0], kProgram.name));
  bool uninstall = false;
  bool dry_run = false;
  dos::CommandLineSyntax syntax;
  syntax.options = {{"--uninstall", &uninstall}, {"--dry-run", &dry_run}};
  if (int status = 0; dos::command_line_ends_run(argc, argv, kProgram, syntax, &status)) {
    return status;
  }
  return uninstall ? installer::run_uninstall(dry_run) : installer::run_install(dry_run);
}
