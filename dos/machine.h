// The DOS machine a program runs on: the host that holds its files, its
// drives and the folder it was started in, the last error, and the console's
// buffers. The layer works on one machine at a time, the current one, so
// that the programs' code reads like the DOS sequence it was, with no host
// passed to every call: a program's main makes a machine on the real host
// for its run, and a test or a fuzzer makes one on an in-memory host (or on
// one that fails a chosen call), runs the program's sequence in its own
// process and throws the machine away with everything the run left in it.
#ifndef VANTREL_DOS_MACHINE_H_
#define VANTREL_DOS_MACHINE_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_path.h"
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

// A lock the machine holds (file_lock.h), by the host path of its file.
struct HeldLock {
  int count = 0;          // how many takes it has had, less the gives back
  std::string lock_path;  // the lock file, "" when there is none
  LockHandle lock_file;
  bool itself_held = false;  // the file itself is locked too
  LockHandle itself;
  int ticket = -1;  // the lock file's removal at exit
};

// A folder's listing the machine keeps between lookups (dos_path.cpp), with
// what the folder looked like when it was read, so that one look at the
// folder tells whether the listing still holds.
struct HeldFolder {
  FileInfo stamp;
  NameStyle style = NameStyle::kDosBox;
  FolderView view;
  // The folder's stamp was older than its file system's clock could still
  // give a change: an unchanged stamp means an unchanged folder. A listing
  // that is not sure is read again before its next use.
  bool sure = false;
  // The run's own changes since the folder was read: view.host_names holds
  // them, its DOS names are still to be worked out again.
  bool names_changed = false;
  // Entries the run made that DOS shows under a name it makes up (its
  // temporary files): their numbers, and those of the names after them,
  // follow the order the host lists the folder in, which only a new listing
  // tells. While one is there, the folder is read again at its next use.
  std::vector<std::string> made_up;
  // Names DOS shows as they are that the run put at the end of
  // view.host_names since the folder was read: the host may list them
  // anywhere, and where it does changes no other name.
  std::vector<std::string> appended;
};

// Whether `listed`, a new listing of a folder, holds what `held` holds in
// the same order, but for its appended names, which may stand anywhere: the
// held view is then the folder's view.
bool same_entries(const std::vector<std::string>& listed, const HeldFolder& held);

// Whether a folder looked at `now` is as it was when `held` was taken of it:
// the same folder, with the same stamp, size and links.
bool same_folder_stamp(const FileInfo& now, const FileInfo& held);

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
  // every call that makes, removes or renames an entry drops the listing
  // the machine holds of the folders it changes.
  Host& host() { return *watched_; }

  // What the layer keeps for the machine between calls; only dos/ uses it.
  struct Console {
    std::string output;
    // The standard output was closed when the program started.
    bool output_closed = false;
    // The first failure of a write of the standard output, 0 while none.
    int output_error = 0;
    char input[4096];
    long input_pos = 0;
    long input_len = 0;
    bool input_ended = false;
    // Why the standard input could not be read, 0 while it could.
    int input_error = 0;
  };
  DriveSource drive_source;
  bool streams_guarded = false;
  std::unique_ptr<DosEnvironment> environment;
  // Each drive problem is explained once a run (index 26: no drive).
  bool drive_reported[27] = {};
  int last_error = 0;
  // The layer's reason for the last error in words, "" when it gave none.
  std::string last_reason;
  // The name the user ran the program by, in front of its reasons on the
  // standard error stream.
  std::string program_name = "dos";
  // Whether the run was told once that a file system offers no locks.
  bool no_locks_reported = false;
  // The locks the run holds, by the host path of their file.
  std::map<std::string, HeldLock> locks;
  // The block a copy between two files moves at a time, taken at the first
  // such copy and kept for the run: taking a mebibyte afresh for every copy
  // costs more than many small copies do.
  std::unique_ptr<unsigned char[]> copy_block;
  // The folders read, by the host path they were read by. The run's own
  // changes of a folder drop its listing (see host()).
  std::map<std::string, HeldFolder> folders;
  // Why the host could not give the start folder, 0 when it could.
  int start_error = 0;
  Console console;

 private:
  std::unique_ptr<Host> watched_;
  Machine* previous_;
};

// The machine the layer works on: the newest one alive. Code of the layer
// that runs when no machine is alive is a fault of its caller: the process
// ends at once with a message, so that a test that forgot its machine can
// never work on the real disk instead.
Machine& current_machine();

// Makes sure the standard streams are open before the machine's first file
// is opened or its console used (Host::guard_standard_streams), noting first
// whether the standard output was closed.
void guard_standard_streams(Machine& machine);

}  // namespace dos

#endif  // VANTREL_DOS_MACHINE_H_
