// The installer's run state: the answers that live from the start of the run
// to its end and that every step of the dialogue shares, whether the run has
// given its one warning about the install directory, whether the run is a
// dry run, and what the run has made, copied and changed so far.
//
// A dry run is the same run on a host that writes nothing (dos/host/
// dry_run_host.h): every step does its work, meets the refusals the real
// run would meet, and tells each change it made in a line that begins
// "Would", in place of the lines of the DOS program's dialogue that
// announce a change.
//
// A real run counts each change as it makes it, so that a run that stops
// before its end, by a failure or by a signal, can say what stays and how
// to take it out; a dry run made nothing and counts nothing.
#ifndef VANTREL_INSTALLER_RUN_STATE_H_
#define VANTREL_INSTALLER_RUN_STATE_H_

#include <string>
#include <string_view>
#include <vector>

#include "dos/disk_drive.h"
#include "dos/file_lock.h"
#include "installer/install_record.h"

namespace installer {

// What a real run has made, copied and changed so far.
struct RunChanges {
  // The run made the install directory.
  bool made_install_dir = false;
  // The install disk's files the run copied into the install directory.
  int files_copied = 0;
  // The install directory with the host folder it is, as the words name it.
  std::string install_dir_shown;
  // The simulators' configuration files the run gave a driver line, in order.
  std::vector<std::string> configs_changed;
  // The path pointer files the run wrote, in order.
  std::vector<std::string> pointers_written;
};

// The directories of the run and the buffer for the other answers.
struct RunState {
  // Where the locator goes: the first answer, or c:\vtr.
  std::string install_dir;
  // The directory of the simulator being hooked up.
  std::string host_dir;
  // The yes/no answers and the one that ends the wait for disk 2.
  std::string work;
  // Whether the run has warned that the install directory is not written
  // from a drive's root.
  bool relative_dir_told = false;
  // The run is made on a host that writes nothing, and tells its changes.
  bool dry_run = false;
  // What the installation did that a removal gives back, kept as it goes.
  InstallRecord record;
  // Whether the run has said that it cannot keep its record.
  bool record_trouble_told = false;
  // The removal's copies of files it could not put back, which the record
  // keeps.
  std::vector<RecordedFile> kept_copies;
  // What the run has made, copied and changed so far.
  RunChanges changes;
  // The install directory's lock, which a real run holds to its end
  // (install_dir_lock.h).
  dos::FileLock install_dir_lock;
  // The drive of the disks the user named, or null: the disk is the
  // current folder.
  dos::DiskDrive* disks = nullptr;

  // Prints `line`, a line of the dialogue that announces a change about to
  // be made ("Installing: area01.vtr"), in a real run.
  void announce(std::string_view line) const;

  // Prints `line`, a change just made as a dry run tells it ("Would copy
  // ..."), in a dry run.
  void tell(std::string_view line) const;

  // Writes the record as it stands; true when it is kept. A record that
  // cannot be written is said once on the standard error stream, and the
  // run goes on without it.
  bool keep_record();
  // Counts the install directory as made by this run.
  void count_made_dir();

  // Counts one file copied into the install directory.
  void count_copy();

  // Counts the configuration file `path` as given a driver line.
  void count_config_change(const std::string& path);

  // Counts the path pointer file `path` as written.
  void count_path_pointer(const std::string& path);

  // What stays of the run's changes and how to take it out, in words for
  // the standard error stream ("16 files were copied to c:\vtr (the host
  // folder ...); they stay, and install --uninstall takes them out"); ""
  // when the run has changed nothing.
  std::string what_stays() const;
};

}  // namespace installer

#endif  // VANTREL_INSTALLER_RUN_STATE_H_
