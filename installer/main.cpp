// install: copies the locator from the install disks into the install
// directory and hooks it up to the simulators the user has.
#include <cerrno>
#include <string>

#include "dos/command_line.h"
#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/file_system.h"
#include "installer/fs_hookup.h"
#include "installer/install_ops.h"
#include "installer/run_state.h"
#include "installer/zam_hookup.h"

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
    "written (the message names it; the work done before it stays); 2 a bad\n"
    "command line. The manual vantrel-install(1), install.txt on Windows,\n"
    "tells more.\n",
    VANTREL_VERSION,
};

// The regional databases, in the order they are installed.
const char* const kRegionalFiles[] = {
    "\\area01.vtr", "\\area02.vtr", "\\area03.vtr", "\\area04.vtr", "\\area05.vtr",
    "\\area06.vtr", "\\area07.vtr", "\\area08.vtr", "\\area09.vtr", "\\area10.vtr",
    "\\area11.vtr", "\\area12.vtr", "\\area13.vtr", "\\area14.vtr",
};

// Makes the one directory level; only a missing parent stops the run, and an
// existing directory is what a second run finds.
void make_install_dir(const std::string& install_dir) {
  if (!dos::make_directory(install_dir) && dos::last_error() == ENOENT) {
    installer::stop_run("Unable to make the directory " + install_dir + "\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (int status = 0; dos::command_line_ends_run(argc, argv, kProgram, &status)) return status;

  using namespace installer;
  RunState state;

  dos::console_write("\n\nVantrel installation and setup\n\n");
  dos::console_write("Enter the drive\\path where VTR is to be installed\n");
  dos::console_write("(The default is c:\\vtr)? ");
  read_answer(&state.install_dir);
  if (state.install_dir.empty()) state.install_dir = "c:\\vtr";
  // The generator's name is the longest that goes into the install directory:
  // a directory too long to hold it is refused before anything is made.
  compose_path(state.install_dir, "\\fixbuild.exe");
  make_install_dir(state.install_dir);

  for (const char* name : kRegionalFiles) copy_file(name, state.install_dir);

  if (!probe_file("fixbuild.exe")) {
    dos::console_write("\nPut disk 2 in the drive and press enter when ready");
    read_answer(&state.work);
  }
  copy_file("\\fixbuild.exe", state.install_dir);

  hook_up_zam(state);
  hook_up_fs(state);
  return 0;
}
