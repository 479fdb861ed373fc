#include "installer/install.h"

#include <new>
#include <string>

#include "dos/console.h"
#include "dos/dos_error.h"
#include "installer/answers.h"
#include "installer/disk_copy.h"
#include "installer/fs_hookup.h"
#include "installer/installed_files.h"
#include "installer/plan.h"
#include "installer/run_state.h"
#include "installer/run_stop.h"
#include "installer/uninstall.h"
#include "installer/zam_hookup.h"

namespace {

using namespace installer;

// The run's sequence, top to bottom, each phase's changes planned after its
// questions; a step that cannot do its work stops the run through
// stop_run().
void install(RunState& state) {
  ask_install_dir(state, "Vantrel installation and setup",
                  "Enter the drive\\path where VTR is to be installed");

  Plan plan{MakeInstallDir{state.install_dir}};
  for (const char* name : kRegionalFiles) plan.push_back(CopyFromDisk{name, state.install_dir});
  carry_out(plan, state.dry_run);

  if (!probe_file(std::string(kGeneratorFile).substr(1))) {
    dos::console_write("\nPut disk 2 in the drive and press enter when ready");
    read_answer(&state.work);
  }
  carry_out(Plan{CopyFromDisk{kGeneratorFile, state.install_dir}}, state.dry_run);

  hook_up_zam(state);
  hook_up_fs(state);
}

// Runs `sequence` to its end or to the step that stops it.
int run(void (*sequence)(RunState&), bool dry_run) {
  RunState state;
  state.dry_run = dry_run;
  try {
    sequence(state);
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

}  // namespace

namespace installer {

int run_install(bool dry_run) { return run(install, dry_run); }

int run_uninstall(bool dry_run) { return run(uninstall, dry_run); }

}  // namespace installer
