#include "installer/install.h"

#include <cerrno>
#include <new>
#include <string>

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/file_system.h"
#include "dos/path_reasons.h"
#include "installer/fs_hookup.h"
#include "installer/install_ops.h"
#include "installer/run_state.h"
#include "installer/zam_hookup.h"

namespace {

// The regional databases, in the order they are installed.
const char* const kRegionalFiles[] = {
    "\\area01.vtr", "\\area02.vtr", "\\area03.vtr", "\\area04.vtr", "\\area05.vtr",
    "\\area06.vtr", "\\area07.vtr", "\\area08.vtr", "\\area09.vtr", "\\area10.vtr",
    "\\area11.vtr", "\\area12.vtr", "\\area13.vtr", "\\area14.vtr",
};

// Makes the one directory level; only a missing parent stops the run, and an
// existing directory is what a second run finds.
void make_install_dir(const std::string& install_dir) {
  if (dos::make_directory(install_dir)) return;
  int error = dos::last_error();
  if (error == ENOENT) {
    installer::stop_with_reason("Unable to make the directory " + install_dir + "\n",
                                dos::path_failure_reason(install_dir, error));
  }
  // The DOS program went on, and stops later at the first copy; the reason
  // is told now, unless that stop tells it (a CD-ROM drive).
  if (error != EEXIST && !dos::on_read_only_drive(install_dir)) {
    dos::report_reason("the directory " + install_dir +
                       " could not be made: " + dos::path_failure_reason(install_dir, error));
  }
}

// The run's sequence, top to bottom; a step that cannot do its work stops
// the run through stop_run().
void install(installer::RunState& state) {
  using namespace installer;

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
}

}  // namespace

namespace installer {

int run_install() {
  RunState state;
  try {
    install(state);
  } catch (const RunStopped& stopped) {
    return stopped.status;
  } catch (const std::bad_alloc&) {
    // The step that ran out gave back what it held on the way out; the
    // steps that can need much memory (a copy) report it as their own
    // failure before it gets here.
    dos::report_reason("out of memory");
    return 1;
  }
  return 0;
}

}  // namespace installer
