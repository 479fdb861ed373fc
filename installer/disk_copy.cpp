#include "installer/disk_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/dos_path.h"
#include "dos/file_change.h"
#include "dos/file_system.h"
#include "dos/path_explainer.h"
#include "installer/answers.h"
#include "installer/run_stop.h"

// Implementation details: the copy is the host's own where it has one (a
// clone of the blocks, or the kernel's copy), else a loop of large blocks.
// It goes to a new file beside the destination that takes the destination's
// place when it is complete. Unlike the DOS program, a copy that fails while
// reading, writing or closing (a full disk) stops the run, and an earlier
// copy stays as it was.

namespace installer {
namespace {

// Whether the current folder holds any of the install disk's files, told by
// five of them.
bool current_folder_holds_disk_files() {
  for (const char* name : {"area01.vtr", "area02.vtr", "fixbuild.exe", "vtr.drv", "fsvtr.drv"}) {
    std::uint64_t size = 0;
    if (dos::file_size(name, &size) || dos::last_error() != ENOENT) return true;
  }
  return false;
}

// Why `source` is not on the disk the user named, with what the disk holds
// when that is a short list.
std::string missing_from_named_disk(const RunState& state, const std::string& source) {
  constexpr std::size_t kListed = 16;
  std::vector<std::string> files = state.disks->files();
  std::string words = state.disks->disk_name() + " holds no " + source;
  if (files.empty()) return words + ": it holds no files";
  if (files.size() > kListed)
    return words + " among its " + std::to_string(files.size()) + " files";
  words += "; it holds ";
  for (std::size_t i = 0; i < files.size(); ++i) words += (i == 0 ? "" : ", ") + files[i];
  return words;
}

// Opens the install disk's file `source` for a copy; ends the run when it is
// not there or is no plain file: a FIFO or a device (/dev/zero behind a
// link) has no end, or no content that belongs on the disk. A disk whose
// image was refused ends it before the file is looked for.
void open_disk_file(const RunState& state, const std::string& source, dos::DosFile* in) {
  if (state.disks != nullptr && !state.disks->refusal().empty())
    stop_with_reason("Unable to open " + source + "\n", state.disks->refusal());
  if (!in->open(source, dos::OpenMode::kRead, dos::DataMode::kBinary)) {
    if (dos::last_error() == ENOENT && state.disks != nullptr) {
      stop_with_reason("Unable to open " + source + "\n", missing_from_named_disk(state, source));
    }
    if (dos::last_error() == ENOENT && !current_folder_holds_disk_files()) {
      stop_with_reason("Unable to open " + source + "\n",
                       "the current folder holds none of the install disk's files: start the "
                       "installer in the folder of the add-on's disk");
    }
    stop_unable_to_open(source);
  }
  if (!in->is_regular_file()) {
    stop_with_reason("Unable to open " + source + "\n",
                     source + " on the install disk is not a plain file");
  }
}

}  // namespace

bool probe_file(const std::string& path) {
  // Only a plain file counts: a FIFO or a device of that name is no program
  // of the simulator, and opening one never waits.
  dos::DosFile file;
  if (!file.open(path, dos::OpenMode::kRead, dos::DataMode::kBinary)) {
    if (dos::last_error() == ENOENT || dos::last_error() == EISDIR) return false;
    stop_unable_to_open(path);
  }
  dos::set_last_error(0);
  bool found = file.is_regular_file();
  if (!found && dos::last_error() != 0) stop_unable_to_open(path);
  file.close();
  return found;
}

void copy_file(RunState& state, const std::string& name) {
  std::string destination = compose_path(state.install_dir, name);
  std::string source = name.substr(1);
  state.announce("Installing: " + source + "\n");

  dos::DosFile in;
  open_disk_file(state, source, &in);
  // The destination is resolved once, for both the look and the change.
  dos::HostPath found;
  bool resolved = dos::resolve_path(destination, dos::PathUse::kExistingOrNew, &found);
  // Installing into the disk's own folder would truncate the source before
  // it is read; the file is already where it belongs.
  if (resolved && in.is_same_file_as(found)) return;

  // The copies are the install directory's own files: the run's lock of
  // the directory keeps other runs from them.
  dos::FileChange change(state.install_dir_lock);
  dos::DosFile* out = resolved && change.lock(destination, found)
                          ? change.write_anew(dos::DataMode::kBinary)
                          : nullptr;
  if (out == nullptr) {
    if (dos::last_error() == ENOMEM) stop_unable_to_write(destination);
    stop_unable_to_open(destination);
  }
  bool copied = change.copy_from(in);
  if (in.error() == dos::kChangedWhileCopied) {
    // A torn copy: the earlier copy stays.
    change.rollback();
    stop_with_reason("Unable to write " + destination + "\n",
                     source + " on the install disk changed while it was copied");
  }
  if (in.error() != 0) {
    // The disk's file failed, not the copy: the earlier copy stays.
    change.rollback();
    stop_with_reason(
        "Unable to read " + source + "\n",
        "cannot read " + source + " on the install disk: " + dos::error_text(in.error()));
  }
  in.close();
  if (!copied) {
    change.rollback();
    stop_unable_to_write(destination);
  }
  if (!change.commit()) stop_unable_to_write(destination);
  state.count_copy();
  if (state.dry_run) {
    std::string on_image = state.disks != nullptr ? state.disks->image_file(source) : "";
    if (!on_image.empty()) on_image = " (" + on_image + ")";
    state.tell("Would copy " + source + on_image + " to " + dos::with_host_path(destination) +
               "\n");
  }
  std::vector<std::string>& recorded = state.record.copied;
  if (std::find(recorded.begin(), recorded.end(), destination) == recorded.end())
    recorded.push_back(destination);
}

void make_install_dir(RunState& state) {
  const std::string& dir = state.install_dir;
  // Only a missing parent stops the run, and an existing directory is what
  // a second run finds.
  if (dos::make_directory(dir)) {
    state.count_made_dir();
    if (state.dry_run) state.tell("Would make the directory " + dos::with_host_path(dir) + "\n");
    return;
  }
  int error = dos::last_error();
  if (error == ENOENT) {
    stop_with_reason("Unable to make the directory " + dir + "\n",
                     dos::path_failure_reason(dir, error));
  }
  // The DOS program went on, and stops later at the first copy; the reason
  // is told now, unless that stop tells it (a CD-ROM drive).
  if (error != EEXIST && !dos::on_read_only_drive(dir)) {
    dos::report_reason("the directory " + dir +
                       " could not be made: " + dos::path_failure_reason(dir, error));
  }
}

}  // namespace installer
