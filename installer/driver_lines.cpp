#include "installer/driver_lines.h"

#include <utility>

#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "dos/file_system.h"

// Implementation details: a line is what ends at a line feed, or at the end
// of the file; its text drops the LF and a CR in front of it, which is how
// the installer's CR LF and a DOS program's bare LF both end a line. The
// fixed texts are compared exactly: the installer writes them in small
// letters, and a line the user typed otherwise is the user's own.
//
// The notice of an earlier line speaks of the file as it is after the edit,
// so that its line number is the one the user finds there. Lines of this
// install directory come first in it, since the removal of this directory
// takes them out with the new one; lines of other directories only say that
// the simulator now loads a driver from each.

namespace installer {
namespace {

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The text of `line`, its bytes up to and including its LF if it has one.
std::string_view line_text(std::string_view line) {
  if (ends_with(line, "\n")) line.remove_suffix(1);
  if (ends_with(line, "\r")) line.remove_suffix(1);
  return line;
}

// "a driver line" for one, "2 driver lines" for more.
std::string driver_lines_counted(std::size_t count) {
  return count == 1 ? "a driver line" : std::to_string(count) + " driver lines";
}

// The drive `dos_path` is on, -1 for none.
int drive_of(std::string_view dos_path) {
  dos::TypedPath typed;
  if (!dos::split_dos_path(dos_path, &typed)) return -1;
  return typed.drive >= 0 ? typed.drive : dos::environment().current_drive;
}

}  // namespace

std::string driver_line_text(const DriverLineForm& form, std::string_view install_dir) {
  std::string line(form.before_dir);
  line.append(install_dir).append(form.after_dir);
  return line;
}

bool driver_line_dir(std::string_view line, const DriverLineForm& form, std::string_view* dir) {
  if (line.size() <= form.before_dir.size() + form.after_dir.size()) return false;
  if (!starts_with(line, form.before_dir) || !ends_with(line, form.after_dir)) return false;
  *dir = line.substr(form.before_dir.size(),
                     line.size() - form.before_dir.size() - form.after_dir.size());
  return true;
}

DriverLineRemoval remove_driver_lines(std::string_view file, const DriverLineForm& form,
                                      const InstallDirTest& is_install_dir) {
  DriverLineRemoval removal;
  removal.bytes.reserve(file.size());
  std::size_t number = 0;
  for (std::size_t at = 0; at < file.size();) {
    std::size_t lf = file.find('\n', at);
    std::size_t end = lf == std::string_view::npos ? file.size() : lf + 1;
    std::string_view line = file.substr(at, end - at);
    std::string_view text = line_text(line);
    std::string_view dir;
    ++number;
    if (driver_line_dir(text, form, &dir) && is_install_dir(dir)) {
      removal.removed.push_back({number, std::string(text)});
    } else {
      removal.bytes.append(line);
    }
    at = end;
  }
  return removal;
}

std::string earlier_line_notice(const std::string& path, std::string_view file, std::size_t added,
                                const DriverLineForm& form, std::string_view install_dir,
                                const InstallDirTest& is_install_dir) {
  std::vector<RemovedLine> own;
  std::vector<RemovedLine> others;
  for (RemovedLine& line :
       remove_driver_lines(file, form, [](std::string_view) { return true; }).removed) {
    if (line.number == added) continue;
    std::string_view dir;
    driver_line_dir(line.text, form, &dir);
    (is_install_dir(dir) ? own : others).push_back(std::move(line));
  }
  const std::vector<RemovedLine>& earlier = own.empty() ? others : own;
  if (earlier.empty()) return "";
  std::size_t count = earlier.size();
  const RemovedLine& last = earlier.back();
  std::string quoted = count == 1 ? "(line " : "(the last is line ";
  quoted += std::to_string(last.number) + ": " + last.text + ")";
  if (own.empty()) {
    return path + " already had " + driver_lines_counted(count) + " for " +
           (count == 1 ? "another install directory " : "other install directories ") + quoted +
           ", so the simulator now loads " + std::to_string(count + 1) +
           " drivers; --uninstall of each directory takes out its own line";
  }
  std::string dir(install_dir);
  return path + " already had " + driver_lines_counted(count) + " for " + dir + " " + quoted +
         ", so it now has " + (count == 1 ? "two" : std::to_string(count + 1)) +
         "; --uninstall of " + dir + (count == 1 ? " takes both out" : " takes all of them out");
}

void tell_earlier_lines(const std::string& path, std::string_view file,
                        const std::vector<LineChange>& changes, const DriverLineForm& form,
                        const std::string& install_dir) {
  std::size_t added = 0;
  for (const LineChange& change : changes) {
    if (change.kind == LineChange::Kind::kAdd) added = change.number;
  }
  // A notice is no reason to stop: a directory the host cannot tell is
  // taken for another one, which words the notice without a promise. A
  // line on another drive is taken for another one unlooked-at, so that an
  // old line on a drive the map has lost does not report that drive.
  int drive = drive_of(install_dir);
  InstallDirTest same = [&install_dir, drive](std::string_view dir) {
    bool same_dir = false;
    return drive_of(dir) == drive && dos::same_folder(dir, install_dir, &same_dir) && same_dir;
  };
  std::string notice = earlier_line_notice(path, file, added, form, install_dir, same);
  if (!notice.empty()) dos::report_reason(notice);
}

}  // namespace installer
