// A plan: the changes of the user's files that one phase of a run makes,
// worked out after the phase's questions and then carried out at once, in
// order. A dry run shows each change, one a line, in place of making it,
// after the same checks that need no writing (a file of the disk that is not
// there, a configuration that must exist), so that what it shows is what the
// real run does.
//
// Each kind of change is a small value holding the paths as the run will
// compose them, and has two operations: carry_out() makes it, show() tells
// it. Each is defined beside the operation it is part of.
#ifndef VANTREL_INSTALLER_PLAN_H_
#define VANTREL_INSTALLER_PLAN_H_

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "installer/driver_lines.h"

namespace installer {

// The install directory, made as the first step of the installation.
struct MakeInstallDir {
  std::string dir;
};

// A file of the install disk (`name` with its leading backslash) copied into
// the install directory.
struct CopyFromDisk {
  std::string name;
  std::string install_dir;
};

// ZAM's driver line appended to config.zam in `host_dir`.
struct AddZamDriver {
  std::string host_dir;
  std::string install_dir;
};

// The Flight Simulator's driver line registered in `config_name` (with its
// leading backslash) in `host_dir`, taking the older locator's line and
// files out first when its line is there.
struct AddFsDriver {
  std::string host_dir;
  std::string config_name;
  std::string install_dir;
};

// vtr.pth in `host_dir`, holding the install directory.
struct WritePathPointer {
  std::string host_dir;
  std::string install_dir;
};

// The driver lines of `form` for the install directory taken out of the
// configuration file `config`.
struct RemoveDriverLines {
  std::string config;
  DriverLineForm form;
  std::string install_dir;
};

// The path pointer file `path`, which names the install directory, removed.
struct RemovePathPointer {
  std::string path;
  std::string install_dir;
};

// A file the installer copied, removed from the install directory.
struct RemoveInstalledFile {
  std::string path;
};

// The install directory removed, once it holds nothing.
struct RemoveInstallDir {
  std::string dir;
};

// No change: a line on the standard error stream that says what the run
// leaves as it is, and why.
struct Note {
  std::string text;
};

using Change =
    std::variant<MakeInstallDir, CopyFromDisk, AddZamDriver, AddFsDriver, WritePathPointer,
                 RemoveDriverLines, RemovePathPointer, RemoveInstalledFile, RemoveInstallDir, Note>;

using Plan = std::vector<Change>;

// Makes every change of `plan` in order, or with `dry_run` shows each.
void carry_out(const Plan& plan, bool dry_run);

// Whether `plan` holds a change, not only notes.
bool changes_anything(const Plan& plan);

// Shows, one a line, how the configuration file `path` changes from
// `before` to `after`; `drops_final_ctrl_z` when the Ctrl-Z that ends
// `before` goes first.
void show_config_change(const std::string& path, std::string_view before, std::string_view after,
                        bool drops_final_ctrl_z);

void carry_out(const MakeInstallDir& change);
void show(const MakeInstallDir& change);
void carry_out(const CopyFromDisk& change);
void show(const CopyFromDisk& change);
void carry_out(const AddZamDriver& change);
void show(const AddZamDriver& change);
void carry_out(const AddFsDriver& change);
void show(const AddFsDriver& change);
void carry_out(const WritePathPointer& change);
void show(const WritePathPointer& change);
void carry_out(const RemoveDriverLines& change);
void show(const RemoveDriverLines& change);
void carry_out(const RemovePathPointer& change);
void show(const RemovePathPointer& change);
void carry_out(const RemoveInstalledFile& change);
void show(const RemoveInstalledFile& change);
void carry_out(const RemoveInstallDir& change);
void show(const RemoveInstallDir& change);
void carry_out(const Note& note);
void show(const Note& note);

}  // namespace installer

#endif  // VANTREL_INSTALLER_PLAN_H_
