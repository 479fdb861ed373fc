#include "installer/uninstall.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <variant>
#include <vector>

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/dos_name.h"
#include "dos/file_change.h"
#include "dos/file_lock.h"
#include "dos/file_system.h"
#include "dos/path_explainer.h"
#include "installer/answers.h"
#include "installer/config_change.h"
#include "installer/config_file.h"
#include "installer/driver_lines.h"
#include "installer/fs_hookup.h"
#include "installer/install_dir_lock.h"
#include "installer/install_record.h"
#include "installer/installed_files.h"
#include "installer/path_pointer.h"
#include "installer/run_stop.h"
#include "installer/zam_hookup.h"

// Implementation details: every question comes first, and the plan is made
// from what the files hold then, so that a run that finds nothing says so
// before it changes anything. The simulators are unhooked before any file
// goes: a run stopped part-way leaves an add-on that still works, never a
// driver line that names a missing file. A directory counts as the install
// directory when it leads to the same folder (dos::same_folder), since the
// installer wrote each line with the directory exactly as it was typed.
//
// Each configuration file is read again under its lock when it is changed,
// and the lines are found again in what it holds then; the new content goes
// through a replacement, so the file holds its old bytes or its new ones.
// What the installer's own edit did around its line (a final Ctrl-Z it
// dropped, a line end it added to a last line) cannot be told from the
// user's text, and stays.
//
// The install directory goes only when it is a folder the installation
// could have made: a drive's root is the drive's host folder, which DOSBox
// mounts, and a link or a mount point was there before the installation
// went into it. Their files go; the folder stays. A folder that holds
// nothing at all goes too, since an installation stopped before its first
// copy leaves one, and nothing of the user's goes with it.

namespace installer {
namespace {

// The changes of a removal, each planned from what the files hold after the
// questions and made in order.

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

// The configuration file `config` given back the bytes it had before the
// installation, which it still holds as the installation left it.
struct RestoreConfig {
  std::string config;
  RecordedConfig recorded;
  DriverLineForm form;
  std::string install_dir;
};

// The older locator's line, which the installation took out of `config`,
// put back where it stood.
struct PutBackLocatorLine {
  std::string config;
  RecordedConfig recorded;
};

// A file of the older locator that the installation removed, put back.
struct PutBackFile {
  RecordedFile file;
};

// No change: a line on the standard error stream that says what the run
// leaves as it is, and why.
struct Note {
  std::string text;
};

using Removal = std::variant<RemoveDriverLines, RestoreConfig, PutBackLocatorLine, PutBackFile,
                             RemovePathPointer, RemoveInstalledFile, RemoveInstallDir, Note>;
using Plan = std::vector<Removal>;

// Whether `dir` leads to the install directory. A host that cannot tell
// ends the run: taking the line for another directory's would keep half of
// what the installer wrote, and taking it for this one's could remove the
// user's own.
bool is_install_dir(std::string_view dir, const std::string& install_dir) {
  bool same = false;
  if (!dos::same_folder(dir, install_dir, &same)) {
    std::string path(dir);
    dos::report_reason("cannot tell where " + path +
                       " leads: " + dos::error_text(dos::last_error()));
    stop_unable_to_open(path);
  }
  return same;
}

InstallDirTest leads_to(const std::string& install_dir) {
  return [install_dir](std::string_view dir) { return is_install_dir(dir, install_dir); };
}

// Ends the run after a removal that failed, with the reason.
[[noreturn]] void stop_unable_to_remove(const std::string& path) {
  // The layer's own reason names what it refused; the code alone would not.
  dos::report_reason(!dos::last_reason().empty()
                         ? dos::last_reason()
                         : "cannot remove " + path + ": " + dos::error_text(dos::last_error()));
  stop_run("Unable to remove " + path + "\n");
}

// Whether `named`, what a vtr.pth holds, is the install directory.
bool names_install_dir(const std::string& named, const std::string& install_dir) {
  return !named.empty() && is_install_dir(named, install_dir);
}

// The record's entry for the configuration file `config`, however its
// folder is typed; nullptr when the record has none.
const RecordedConfig* recorded_config(const InstallRecord& record, const std::string& config) {
  std::string host_path;
  if (!dos::host_path_of(config, &host_path)) return nullptr;
  for (const RecordedConfig& recorded : record.configs) {
    std::string recorded_path;
    if (dos::host_path_of(recorded.path, &recorded_path) && recorded_path == host_path)
      return &recorded;
  }
  return nullptr;
}

// What unhooking a simulator in `host_dir` changes: its configuration file
// `config_name` and its vtr.pth. A configuration that holds what the
// installation left gets back what it held before; else the driver lines
// go, and the older locator's line comes back.
void plan_unhooking(const std::string& host_dir, const char* config_name,
                    const DriverLineForm& form, const std::string& install_dir,
                    const InstallRecord& record, Plan* plan) {
  std::string config = compose_path(host_dir, config_name);
  std::string file;
  if (read_whole_file(config, &file)) {
    const RecordedConfig* recorded = recorded_config(record, config);
    bool has_lines = !remove_driver_lines(file, form, leads_to(install_dir)).removed.empty();
    if (recorded != nullptr && file == recorded->after) {
      plan->push_back(RestoreConfig{config, *recorded, form, install_dir});
    } else if (has_lines) {
      plan->push_back(RemoveDriverLines{config, form, install_dir});
      if (recorded != nullptr && recorded->locator_line != 0)
        plan->push_back(PutBackLocatorLine{config, *recorded});
    }
  }
  std::string pointer = compose_path(host_dir, kPathPointerFile);
  std::string named;
  if (!read_whole_file(pointer, &named)) return;
  if (names_install_dir(named, install_dir)) {
    plan->push_back(RemovePathPointer{pointer, install_dir});
  } else {
    plan->push_back(Note{pointer + " stays: it names " + named + ", another installation"});
  }
}

// The older locator's files that the installation removed from `fs_dir`,
// put back.
void plan_putting_back(const std::string& fs_dir, const InstallRecord& record, Plan* plan) {
  bool same = false;
  if (record.removed.empty() || !dos::same_folder(fs_dir, record.fs_dir, &same) || !same) return;
  for (const RecordedFile& file : record.removed) plan->push_back(PutBackFile{file});
}

// The install directory `dir` removed once it holds nothing, unless it is
// more than the installation made: a drive's root, a link or a mount point
// stays, with a note when `told` (the removal took files out of it).
void plan_dir_removal(const std::string& dir, bool told, Plan* plan) {
  dos::FolderKind kind = dos::FolderKind::kOwn;
  if (!dos::folder_kind(dir, &kind)) stop_unable_to_open(dir);
  const char* why = nullptr;
  switch (kind) {
    case dos::FolderKind::kOwn:
      plan->push_back(RemoveInstallDir{dir});
      return;
    case dos::FolderKind::kDriveRoot:
      why = "it is the root of a drive";
      break;
    case dos::FolderKind::kLink:
      why = "it is a link to a folder elsewhere";
      break;
    case dos::FolderKind::kMountPoint:
      why = "another disk is mounted on it";
      break;
  }
  if (told) plan->push_back(Note{"the directory " + dir + " stays: " + why});
}

// What removing the installed files changes: each of them that is there,
// and the directory when nothing else is in it.
// The installed drivers that a configuration this removal leaves as it is
// still loads (ZAM's when `zam_unhooked` is false, the Flight Simulator's
// when `fs_unhooked` is), by their names with the leading backslash, each
// with the note that says which configuration loads it.
std::vector<std::pair<std::string, std::string>> drivers_still_loaded(
    const InstallRecord& record, bool zam_unhooked, bool fs_unhooked,
    const std::string& install_dir) {
  std::vector<std::pair<std::string, std::string>> kept;
  for (const RecordedConfig& config : record.configs) {
    bool zam = config.path.size() >= 10 &&
               dos::dos_names_equal(config.path.substr(config.path.size() - 10), "config.zam");
    if (zam ? zam_unhooked : fs_unhooked) continue;
    std::string file;
    if (!read_whole_file(config.path, &file)) continue;
    const DriverLineForm& form = zam ? kZamDriverLine : kFsDriverLine;
    if (remove_driver_lines(file, form, leads_to(install_dir)).removed.empty()) continue;
    std::string driver = zam ? "\\vtr.drv" : "\\fsvtr.drv";
    kept.emplace_back(
        driver, compose_path(install_dir, driver) + " stays: " + config.path + " still loads it");
  }
  return kept;
}

void plan_file_removal(const std::string& install_dir, const dos::FileLock& install_dir_lock,
                       const std::vector<std::pair<std::string, std::string>>& kept, Plan* plan) {
  if (is_install_dir(".", install_dir)) {
    plan->push_back(Note{install_dir +
                         " is the folder the installer was started in: its files are the "
                         "install disk's, and none is removed"});
    return;
  }
  // What a change of an installed file left there is a killed run's, and as
  // much the installation's as the file.
  clear_install_dir_leftovers(install_dir, install_dir_lock);
  std::vector<std::string> found;
  std::vector<std::string> staying;
  for (const std::string& name : installed_files()) {
    std::string path = compose_path(install_dir, name);
    auto keep = std::find_if(kept.begin(), kept.end(),
                             [&](const auto& driver) { return driver.first == name; });
    if (keep != kept.end()) {
      plan->push_back(Note{keep->second});
      std::string dos;
      dos::dos_name(name.substr(1), &dos);
      staying.push_back(dos);
      continue;
    }
    if (dos::file_exists(path)) {
      plan->push_back(RemoveInstalledFile{path});
      std::string dos;
      dos::dos_name(name.substr(1), &dos);
      found.push_back(dos);
    } else if (dos::last_error() != ENOENT && dos::last_error() != EISDIR) {
      stop_unable_to_open(path);
    }
  }
  std::vector<std::string> names;
  if (found.empty()) {
    // An installation stopped before its first copy, or a removal stopped
    // after its last, leaves the folder empty. One that cannot be listed is
    // not known to be.
    if (dos::folder_names(install_dir, &names) && names.empty()) {
      plan_dir_removal(install_dir, false, plan);
    }
    return;
  }
  if (!dos::folder_names(install_dir, &names)) stop_unable_to_open(install_dir);
  bool only_installed = std::all_of(names.begin(), names.end(), [&](const std::string& name) {
    return std::find(found.begin(), found.end(), name) != found.end();
  });
  bool only_drivers_stay =
      !staying.empty() && std::all_of(names.begin(), names.end(), [&](const std::string& name) {
        return std::find(found.begin(), found.end(), name) != found.end() ||
               std::find(staying.begin(), staying.end(), name) != staying.end();
      });
  if (only_installed) {
    plan_dir_removal(install_dir, true, plan);
  } else if (only_drivers_stay) {
    plan->push_back(Note{"the directory " + install_dir + " stays, with the drivers that stay"});
  } else {
    plan->push_back(Note{"the directory " + install_dir +
                         " stays: it holds files the installer did not put there"});
  }
}

void carry_out(const RunState& state, const RemoveDriverLines& change) {
  // One lock from the read to the rewrite: a line that another run adds
  // meanwhile must not be lost.
  dos::FileChange rewrite;
  if (!rewrite.lock(change.config)) stop_unable_to_open(change.config);
  std::string file;
  if (!read_whole_file(change.config, &file)) return;
  DriverLineRemoval removal = remove_driver_lines(file, change.form, leads_to(change.install_dir));
  if (removal.removed.empty()) return;
  if (!rewrite_config(rewrite, change.config, removal.bytes)) stop_unable_to_write(change.config);
  std::size_t count = removal.removed.size();
  state.announce(count == 1 ? "Removed the driver line from " + change.config + "\n"
                            : "Removed " + std::to_string(count) + " driver lines from " +
                                  change.config + "\n");
  for (const RemovedLine& line : removal.removed) {
    if (state.dry_run)
      state.tell("Would remove line " + std::to_string(line.number) + " from " +
                 dos::with_host_path(change.config) + ": " + line.text + "\n");
  }
}

// The lines a dry run tells for a configuration that goes from `now` to
// `then`: the part between what the two have in common at their ends.
std::vector<LineChange> changes_between(const std::string& now, const std::string& then) {
  std::size_t front = 0;
  while (front < now.size() && front < then.size() && now[front] == then[front]) ++front;
  std::size_t back = 0;
  while (back < now.size() - front && back < then.size() - front &&
         now[now.size() - 1 - back] == then[then.size() - 1 - back])
    ++back;
  return line_changes(now, then, {{front, now.size() - back, front, then.size() - back}});
}

// `path` as a dry run names it, with its host file or folder beside it,
// worked out while it is there.
std::string named(const RunState& state, const std::string& path) {
  return state.dry_run ? dos::with_host_path(path) : path;
}

// Tells the driver lines that went from `config`, as the removal does.
void announce_removed_lines(const RunState& state, const std::string& config, std::size_t count) {
  state.announce(count == 1
                     ? "Removed the driver line from " + config + "\n"
                     : "Removed " + std::to_string(count) + " driver lines from " + config + "\n");
}

void carry_out(const RunState& state, const RestoreConfig& change) {
  dos::FileChange rewrite;
  if (!rewrite.lock(change.config)) stop_unable_to_open(change.config);
  std::string file;
  if (!read_whole_file(change.config, &file)) return;
  DriverLineRemoval removal = remove_driver_lines(file, change.form, leads_to(change.install_dir));
  const RecordedConfig& recorded = change.recorded;
  // Changed since the plan was made: only the driver lines go, and another
  // run may have taken them out already.
  if (file != recorded.after && removal.removed.empty()) return;
  std::string then = file == recorded.after ? recorded.before : removal.bytes;
  if (!recorded.existed && file == recorded.after) {
    std::string told = named(state, change.config);
    if (!dos::remove_file(change.config)) stop_unable_to_remove(change.config);
    announce_removed_lines(state, change.config, removal.removed.size());
    state.tell("Would remove " + told + "\n");
    return;
  }
  if (!rewrite_config(rewrite, change.config, then)) stop_unable_to_write(change.config);
  announce_removed_lines(state, change.config, removal.removed.size());
  if (recorded.locator_line != 0 && file == recorded.after)
    state.announce("Put back the older locator's line in " + change.config + "\n");
  if (state.dry_run) tell_config_change(change.config, false, changes_between(file, then));
}

// Where the line `number` of `before` goes back into `file`: where it was,
// when the lines before it are still those it followed; else behind the
// first line that is the one it followed; else at the end.
std::string with_line_put_back(const std::string& file, const std::string& before,
                               std::size_t number, std::size_t* at) {
  std::size_t start = 0;
  for (std::size_t line = 1; line < number && start < before.size(); ++line) {
    std::size_t lf = before.find('\n', start);
    start = lf == std::string::npos ? before.size() : lf + 1;
  }
  std::size_t end = before.find('\n', start);
  std::string line =
      before.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
  std::string prefix = before.substr(0, start);
  if (file.compare(0, prefix.size(), prefix) == 0) {
    *at = prefix.size();
  } else {
    std::size_t previous = prefix.empty() ? 0 : prefix.rfind('\n', prefix.size() - 2);
    std::string followed = prefix.substr(previous == std::string::npos ? 0 : previous + 1);
    std::size_t found = followed.empty() ? std::string::npos : file.find(followed);
    bool at_line_start = found != std::string::npos && (found == 0 || file[found - 1] == '\n');
    *at = at_line_start ? found + followed.size() : file.size();
  }
  std::string result = file.substr(0, *at);
  if (!result.empty() && result.back() != '\n') result += "\r\n";
  if (!line.empty() && line.back() != '\n') line += "\r\n";
  std::size_t inserted = result.size();
  result += line + file.substr(*at);
  *at = inserted;
  return result;
}

void carry_out(const RunState& state, const PutBackLocatorLine& change) {
  dos::FileChange rewrite;
  if (!rewrite.lock(change.config)) stop_unable_to_open(change.config);
  std::string file;
  if (!read_whole_file(change.config, &file)) return;
  std::size_t at = 0;
  std::string then =
      with_line_put_back(file, change.recorded.before, change.recorded.locator_line, &at);
  if (!rewrite_config(rewrite, change.config, then)) stop_unable_to_write(change.config);
  state.announce("Put back the older locator's line in " + change.config + "\n");
  if (state.dry_run) tell_config_change(change.config, false, changes_between(file, then));
}

void carry_out(RunState& state, const PutBackFile& change) {
  const RecordedFile& file = change.file;
  if (dos::file_exists(file.path) || dos::last_error() != ENOENT) {
    // Never over a file of that name: the copy stays in the record.
    state.kept_copies.push_back(file);
    dos::report_reason(file.path + " is there now, so the older locator's copy of it stays in " +
                       record_place(state.record));
    return;
  }
  dos::FileChange change_of_file;
  dos::DosFile* out = change_of_file.lock(file.path, file.host_name)
                          ? change_of_file.write_anew(dos::DataMode::kBinary)
                          : nullptr;
  if (out == nullptr) stop_unable_to_open(file.path);
  out->write_text(file.bytes);
  if (!change_of_file.commit()) stop_unable_to_write(file.path);
  state.announce("Put back " + file.path + "\n");
  state.tell("Would put back " + named(state, file.path) + "\n");
}

void carry_out(const RunState& state, const RemovePathPointer& change) {
  dos::FileLock lock;
  if (!lock.take(change.path)) stop_unable_to_open(change.path);
  std::string named;
  if (!read_whole_file(change.path, &named) || !names_install_dir(named, change.install_dir))
    return;
  std::string told = installer::named(state, change.path);
  if (!dos::remove_file(change.path) && dos::last_error() != ENOENT) {
    stop_unable_to_remove(change.path);
  }
  state.announce("Removed " + change.path + "\n");
  state.tell("Would remove " + told + "\n");
}

void carry_out(const RunState& state, const RemoveInstalledFile& change) {
  state.announce("Removing: " + change.path + "\n");
  std::string told = named(state, change.path);
  if (!dos::remove_file(change.path) && dos::last_error() != ENOENT) {
    stop_unable_to_remove(change.path);
  }
  state.tell("Would remove " + told + "\n");
}

void carry_out(const RunState& state, const RemoveInstallDir& change) {
  std::string told = named(state, change.dir);
  if (dos::remove_directory(change.dir)) {
    state.announce("Removed the directory " + change.dir + "\n");
    state.tell("Would remove the directory " + told + "\n");
  } else if (dos::last_error() == ENOTEMPTY) {
    dos::report_reason("the directory " + change.dir +
                       " stays: it holds files the installer did not put there");
  } else if (dos::last_error() != ENOENT) {
    stop_unable_to_remove("the directory " + change.dir);
  }
}

void carry_out(const RunState&, const Note& note) { dos::report_reason(note.text); }

}  // namespace

void uninstall(RunState& state) {
  if (state.disks != nullptr) state.disks->insert_first();
  ask_install_dir(state, "Vantrel removal", "Enter the drive\\path where VTR is installed");
  lock_install_dir(state);
  bool recorded = load_record(state.install_dir, &state.record);
  if (!recorded) {
    state.record = InstallRecord{};
    state.record.install_dir = state.install_dir;
  }

  // Each simulator's configuration file has the longest name that is looked
  // for in its folder: a folder too long for it is refused at once.
  std::string zam_dir;
  if (ask_about_zam(state, state.record.zam_dir)) {
    zam_dir = state.host_dir;
    refuse_if_too_long(zam_dir, "\\config.zam");
  }
  std::string fs_dir;
  if (ask_about_fs(state, state.record.fs_dir)) {
    fs_dir = state.host_dir;
    refuse_if_too_long(fs_dir, "\\config.fs3");
  }

  Plan plan;
  if (!zam_dir.empty()) {
    plan_unhooking(zam_dir, "\\config.zam", kZamDriverLine, state.install_dir, state.record, &plan);
  }
  if (!fs_dir.empty()) {
    plan_unhooking(fs_dir, fs_config_name(fs_dir).c_str(), kFsDriverLine, state.install_dir,
                   state.record, &plan);
    plan_putting_back(fs_dir, state.record, &plan);
  }
  plan_file_removal(
      state.install_dir, state.install_dir_lock,
      drivers_still_loaded(state.record, !zam_dir.empty(), !fs_dir.empty(), state.install_dir),
      &plan);
  bool changes = false;
  for (const Removal& removal : plan) {
    std::visit([&state](const auto& r) { carry_out(state, r); }, removal);
    changes = changes || !std::holds_alternative<Note>(removal);
  }
  if (!changes) dos::console_write("Nothing of Vantrel was found to remove.\n");
  if (!recorded) {
    if (changes) {
      dos::report_reason("there was no record of the installation into " + state.install_dir +
                         " (one made by the DOS installer or by another user, or whose record "
                         "was deleted): what it found was taken out, but what the installation "
                         "took away could not be put back");
    }
    return;
  }
  // What could not be put back stays in the record, and only that.
  if (state.kept_copies.empty()) {
    remove_record(state.record);
  } else {
    InstallRecord kept;
    kept.name = state.record.name;
    kept.install_dir = state.record.install_dir;
    kept.fs_dir = state.record.fs_dir;
    kept.removed = state.kept_copies;
    state.record = kept;
    state.keep_record();
  }
}

}  // namespace installer
