// The record of an installation, kept outside every DOS drive in the user's
// data folder (dos/user_files.h), one for each install directory: where it
// went, which simulator folders were hooked up, the files it copied, each
// configuration file as it was before the installation changed it and as
// the installation left it, and what it took away of the older locator
// (its line and its files, whose copies the record keeps). The removal
// reads it to put everything back and to offer the recorded folders as
// the defaults of its questions. It is never needed for the run to be
// right: a run that cannot read or write it goes on as without one, and
// says so once.
#ifndef VANTREL_INSTALLER_INSTALL_RECORD_H_
#define VANTREL_INSTALLER_INSTALL_RECORD_H_

#include <cstddef>
#include <string>
#include <vector>

namespace installer {

// A configuration file the installation changed.
struct RecordedConfig {
  std::string path;     // as the run composed it
  bool existed = true;  // it was there before the first installation
  std::string before;   // its bytes before the first installation changed it
  std::string after;    // its bytes as the last installation left them
  // The line of the older locator that the installation took out, by its
  // number in `before` (counting from 1); 0 when it took none out.
  std::size_t locator_line = 0;
};

// A file of the older locator that the installation removed.
struct RecordedFile {
  std::string path;       // as the run composed it (c:\fs\locator.drv)
  std::string host_name;  // the name it had on the host (locator.drv)
  std::string bytes;      // what it held
};

struct InstallRecord {
  // Where it is kept among the user's files, worked out from the install
  // directory's host folder while that is there; "" until then.
  std::string name;
  std::string install_dir;          // as typed
  std::string zam_dir;              // as typed; "" when ZAM was not hooked up
  std::string fs_dir;               // the same for the Flight Simulator
  std::vector<std::string> copied;  // the files copied, as composed
  std::vector<RecordedConfig> configs;
  std::vector<RecordedFile> removed;

  // The entry of the configuration file `path`, made with `before` (its
  // bytes now, before this run changes it) when there is none yet, so that
  // a second installation keeps what the first found.
  RecordedConfig& config(const std::string& path, const std::string& before, bool existed = true);
};

// The record of the installation into `install_dir` (a DOS path to an
// existing folder); false when there is none, or it cannot be read.
bool load_record(const std::string& install_dir, InstallRecord* record);

// Keeps `record` for the installation into record.install_dir; false, with
// the last error set, when it cannot be written.
bool save_record(InstallRecord& record);

// Removes `record`, kept before.
void remove_record(const InstallRecord& record);

// The folder where `record` is kept, for the user to read; "" where the
// host has no data folder.
std::string record_place(InstallRecord& record);

// The record as text, and back: what save_record() and load_record() keep.
std::string record_text(const InstallRecord& record);
bool parse_record(const std::string& text, InstallRecord* record);

}  // namespace installer

#endif  // VANTREL_INSTALLER_INSTALL_RECORD_H_
