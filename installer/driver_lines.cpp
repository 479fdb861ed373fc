#include "installer/driver_lines.h"

// Implementation details: a line is what ends at a line feed, or at the end
// of the file; its text drops the LF and a CR in front of it, which is how
// the installer's CR LF and a DOS program's bare LF both end a line. The
// fixed texts are compared exactly: the installer writes them in small
// letters, and a line the user typed otherwise is the user's own.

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

}  // namespace installer
