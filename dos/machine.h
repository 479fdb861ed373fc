// The DOS machine a program runs on: the host that holds its files, its
// drives and the folder it was started in, the folders it has read, the last
// error, and the console's buffers. The layer works on one machine at a
// time, the current one, so that the programs' code reads like the DOS
// sequence it was, with no host passed to every call: a program's main
// makes a machine on the real host for its run, and a test or a fuzzer makes
// one on an in-memory host (or on one that fails a chosen call), runs the
// program's sequence in its own process and throws the machine away with
// everything the run left in it.
#ifndef VANTREL_DOS_MACHINE_H_
#define VANTREL_DOS_MACHINE_H_

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "dos/console.h"
#include "dos/copy_loop.h"
#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "dos/file_lock.h"
#include "dos/folder_cache.h"
#include "dos/host/host.h"

namespace dos {

// Where a machine's drives come from.
enum class DriveSource {
  // DOSDRIVES or the user's DOSBox configuration, as drive_map.h says.
  kHost,
  // Nowhere: no drive is mapped and the start folder is the root of the
  // current drive. For a program that takes no DOS paths and works in the
  // folder it was started in alone; it reads no setting and no
  // configuration, so nothing it says is about drives.
  kNone,
};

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

  // The DOS views of the folders the run has read; only dos/ uses it.
  FolderCache& folder_cache() { return folder_cache_; }

  // The buffers of the standard streams; only dos/ uses it.
  Console& console() { return console_; }

  // The last error and its reason; only dos/ uses it.
  LastError& last_error() { return last_error_; }

  // The block copies between two files move bytes through; only dos/ and
  // the fuzzers, which hand it from one input's machine to the next, use it.
  CopyBlock& copy_block() { return copy_block_; }

  // Whether the run was told that a file system offers no locks; only dos/
  // uses it.
  NoLocksNotice& no_locks_notice() { return no_locks_notice_; }

  // The name the user ran the program by, in front of its reasons on the
  // standard error stream.
  const std::string& program_name() const { return program_name_; }

  // Names the program as the user ran it.
  void set_program_name(std::string name) { program_name_ = std::move(name); }

  DriveSource drive_source;
  std::unique_ptr<DosEnvironment> environment;
  // Each drive problem is explained once a run (index 26: no drive).
  bool drive_reported[27] = {};
  // Why the host could not give the start folder, 0 when it could.
  int start_error = 0;

 private:
  FolderCache folder_cache_;
  Console console_;
  LastError last_error_;
  CopyBlock copy_block_;
  NoLocksNotice no_locks_notice_;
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
