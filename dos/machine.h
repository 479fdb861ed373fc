// The DOS machine a program runs on: the host that holds its files, its
// drives and the folder it was started in, the folders it has read, the last
// error, and the console's buffers, each kept by the object that owns it.
// The layer works on one machine at a time, the current one, so that the
// programs' code reads like the DOS sequence it was, with no host passed to
// every call: a program's main makes a machine on the real host for its run,
// and a test or a fuzzer makes one on an in-memory host (or on one that
// fails a chosen call), runs the program's sequence in its own process and
// throws the machine away with everything the run left in it.
#ifndef VANTREL_DOS_MACHINE_H_
#define VANTREL_DOS_MACHINE_H_

#include <string>
#include <utility>

#include "dos/console.h"
#include "dos/copy_loop.h"
#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "dos/file_lock.h"
#include "dos/folder_cache.h"
#include "dos/host/host.h"
#include "dos/leftover_temporaries.h"

namespace dos {

class Machine {
 public:
  // A machine on `host`, current while it lives. Its drives come from
  // `drives` and its start folder is the host's current folder, both read
  // the first time a path is resolved.
  explicit Machine(Host& host, DriveSource drives = DriveSource::kHost);

  // A machine on `host` with the drives and start folder of `environment`.
  Machine(Host& host, DosEnvironment environment);

  // Writes what the console still holds, and makes the machine that was
  // current before this one current again. Machines end in the reverse
  // order of their making; any other order ends the process with a message.
  ~Machine();

  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The host the machine's drives are folders of, as the layer calls it:
  // every call that makes, removes or renames an entry keeps the folder
  // cache true to the change.
  Host& host() { return folder_cache_.host(); }

  // The owners of the run's state; only dos/ uses them (and the fuzzers,
  // which hand the copy block on from one input's machine to the next).

  // The DOS views of the folders the run has read.
  FolderCache& folder_cache() { return folder_cache_; }
  // The drives and the start folder, and which drives the run reported.
  MachineEnvironment& environment() { return environment_; }
  // The buffers of the standard streams.
  Console& console() { return console_; }
  // The last error and its reason.
  LastError& last_error() { return last_error_; }
  // The block that copies between two files move bytes through.
  CopyBlock& copy_block() { return copy_block_; }
  // Whether the run was told that a file system offers no locks.
  NoLocksNotice& no_locks_notice() { return no_locks_notice_; }
  // The temporary files of killed runs that the run has found.
  LeftoverTemporaries& leftover_temporaries() { return leftover_temporaries_; }

  // The locks the run holds (file_lock.h).
  LockHolds& lock_holds() { return lock_holds_; }

  // The name the user ran the program by, in front of its reasons on the
  // standard error stream.
  const std::string& program_name() const { return program_name_; }
  // Names the program as the user ran it.
  void set_program_name(std::string name) { program_name_ = std::move(name); }

 private:
  FolderCache folder_cache_;
  Console console_;
  MachineEnvironment environment_;
  LastError last_error_;
  CopyBlock copy_block_;
  NoLocksNotice no_locks_notice_;
  LockHolds lock_holds_;
  LeftoverTemporaries leftover_temporaries_;
  std::string program_name_ = "dos";
  Machine* previous_;
};

// The machine the layer works on: the newest one alive. Code of the layer
// that runs when no machine is alive is a fault of its caller: the process
// ends at once with a message, so that a test that forgot its machine can
// never work on the real disk instead.
Machine& current_machine();

}  // namespace dos

#endif  // VANTREL_DOS_MACHINE_H_
