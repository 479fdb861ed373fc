#include "installer/install.h"

#include <new>
#include <string>

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "dos/drive_messages.h"
#include "dos/host/dry_run_host.h"
#include "dos/machine.h"
#include "installer/answers.h"
#include "installer/disk_copy.h"
#include "installer/fs_hookup.h"
#include "installer/install_dir_lock.h"
#include "installer/installed_files.h"
#include "installer/run_state.h"
#include "installer/run_stop.h"
#include "installer/uninstall.h"
#include "installer/zam_hookup.h"

namespace {

using namespace installer;

// The run's sequence, top to bottom; a step that cannot do its work stops
// the run through stop_run().
void install(RunState& state) {
  // The DOS paths of a dry run's lines mean what the drive map makes them.
  if (state.dry_run) {
    state.tell("Would take the drives from " + dos::describe_drive_map(dos::environment().drives) +
               "\n");
  }
  // The disks' drive takes the first disk after the drive map is told, which
  // it changes.
  if (state.disks != nullptr) state.disks->insert_first();
  ask_install_dir(state, "Vantrel installation and setup",
                  "Enter the drive\\path where VTR is to be installed");
  lock_install_dir(state);

  make_install_dir(state);
  // A lock file that a killed run left says that it may have left a copy's
  // temporary file too.
  if (state.install_dir_lock.found_lock_file())
    clear_install_dir_leftovers(state.install_dir, state.install_dir_lock);
  // A second installation into the directory adds to the record of the first.
  if (!load_record(state.install_dir, &state.record)) state.record = InstallRecord{};
  state.record.install_dir = state.install_dir;
  state.keep_record();
  for (const char* name : kRegionalFiles) copy_file(state, name);

  if (!probe_file(std::string(kGeneratorFile).substr(1))) {
    dos::console_write("\nPut disk 2 in the drive and press enter when ready");
    read_answer(&state.work);
    if (state.disks != nullptr) state.disks->insert_next();
  }
  copy_file(state, kGeneratorFile);
  state.keep_record();

  hook_up_zam(state);
  hook_up_fs(state);
}

// Runs `sequence` to its end or to the step that stops it.
int run_steps(void (*sequence)(RunState&), RunState& state) {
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

// Runs `sequence`; a run that stops before its end says what of its
// changes stays, as a signal's end would have had it said.
int run_sequence(void (*sequence)(RunState&), bool dry_run, dos::DiskDrive* disks) {
  RunState state;
  state.dry_run = dry_run;
  state.disks = disks;
  int status = run_steps(sequence, state);
  dos::current_machine().host().set_exit_note("");
  std::string stays = state.what_stays();
  if (status != 0 && !stays.empty()) dos::report_reason(stays);
  return status;
}

// Runs `sequence` on the current machine, or, for a dry run, on a machine
// of the same drives whose host writes nothing; the sequence puts the first
// of `disks` in their drive.
int run(void (*sequence)(RunState&), bool dry_run, dos::DiskDrive* disks) {
  if (disks != nullptr && !disks->has_disks()) disks = nullptr;
  if (!dry_run) return run_sequence(sequence, false, disks);
  dos::Machine& machine = dos::current_machine();
  dos::DryRunHost host(machine.host());
  dos::Machine dry_machine(host, dos::environment());
  dry_machine.set_program_name(machine.program_name());
  return run_sequence(sequence, true, disks);
}

}  // namespace

namespace installer {

int run_install(bool dry_run, dos::DiskDrive* disks) { return run(install, dry_run, disks); }

int run_uninstall(bool dry_run, dos::DiskDrive* disks) { return run(uninstall, dry_run, disks); }

}  // namespace installer
