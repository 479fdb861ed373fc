// DOS paths and how they reach host files. A DOS path is text as the user
// typed it or the program composed it: an optional drive letter and colon,
// then names separated by backslashes (a forward slash separates too). Only
// at the moment a file is opened, probed, removed or a folder made does the
// layer turn that text into a host path, here.
#ifndef VANTREL_DOS_DOS_PATH_H_
#define VANTREL_DOS_DOS_PATH_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_name.h"
#include "dos/drive_map.h"

namespace dos {

class Host;

// A DOS path split as DOS reads it, before any name in it is made a DOS name
// or looked for.
struct TypedPath {
  int drive = -1;          // the drive its letter names; -1 when it names none
  bool from_root = false;  // its names start at the drive's root
  // Its names as typed, spaces and dots and all; doubled and trailing
  // separators give none.
  std::vector<std::string> names;
};

// Splits `dos_path` into *typed; false when DOS takes it for no path at all
// (it starts with a space).
bool split_dos_path(std::string_view dos_path, TypedPath* typed);

// Whether `dos_path` names its drive and starts at that drive's root, so
// that it leads to the same folder from wherever a program runs.
bool is_from_drive_root(std::string_view dos_path);

// The DOS machine the program runs on: its drives and where it was started.
struct DosEnvironment {
  DriveMap drives;
  // The host folder the program was started in.
  std::string start_folder;
  // The current drive's index, or -1 when the start folder lies in no mapped
  // drive and is itself the root of the current drive.
  int current_drive = -1;
  // The current directory on the current drive, as host names below its root.
  std::vector<std::string> current_dir;
};

// The mapped drive of `drives` whose host folder holds host folder `folder`,
// both with their links resolved, the deepest where several do; *below gets
// the host names from the drive's folder down to `folder`. -1 when no mapped
// drive holds it.
int drive_holding(const DriveMap& drives, const std::string& folder,
                  std::vector<std::string>* below);

// Builds the environment for `drives` and `start_folder`, finding the
// current drive: the mapped drive whose folder holds the start folder.
DosEnvironment make_environment(DriveMap drives, const std::string& start_folder);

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

// One machine's environment, read at its first use, with why the host could
// not give the start folder and which drives the run has reported.
class MachineEnvironment {
 public:
  // An environment whose drives come from `source`.
  explicit MachineEnvironment(DriveSource source) : source_(source) {}

  // Whether the environment was read or set already.
  bool known() const { return environment_ != nullptr; }

  // The environment, read from `host` the first time: its drive map as the
  // source asks and the host's current folder as the start folder.
  const DosEnvironment& get(Host& host);

  // Replaces the environment, and forgets which drives were reported.
  void set(DosEnvironment env);

  // Why the host could not give the start folder, 0 when it could.
  int start_error() const { return start_error_; }

  // Whether `drive` (-1: the drive of the start folder) is still to be
  // reported; from this call on it counts as reported.
  bool first_report_of(int drive);

 private:
  DriveSource source_;
  std::unique_ptr<DosEnvironment> environment_;
  int start_error_ = 0;
  bool reported_[27] = {};  // index 26: the drive of the start folder
};

// The environment of the current machine (MachineEnvironment::get).
const DosEnvironment& environment();

// Replaces the environment of the current machine (tests use it).
void set_environment(DosEnvironment env);

// What a resolution may find at the last name of the path.
enum class PathUse {
  kExisting,       // the file or folder must exist
  kExistingOrNew,  // it may be missing, then it gets its DOS name
};

// A host path found for a DOS path.
struct HostPath {
  std::string path;
  // The host folder of the drive (or the start folder) the path starts in.
  std::string root;
  bool exists = false;
  // On a drive DOS programs may only read (a CD-ROM mount).
  bool read_only = false;
};

// Finds the host path for `dos_path`: each component becomes its DOS name
// (dos_name.h) and matches the entry DOS sees under that name, component by
// component; a missing last component gets its DOS name, in capitals. "."
// and ".." never leave the drive. On failure (a name DOS refuses, a missing
// folder) sets the last error (ENOENT as DOS's "path not found") and
// returns false.
bool resolve_path(std::string_view dos_path, PathUse use, HostPath* out);

}  // namespace dos

#endif  // VANTREL_DOS_DOS_PATH_H_
