// The add-on's driver lines in a simulator's configuration file, and the
// file without those of one install directory, worked out on the file's
// bytes before anything is written.
//
// The installer registers its driver with a line of its own: a fixed text,
// the install directory as it was typed, and another fixed text. Since it
// appends at the physical end of the file, its lines can stand behind a
// Ctrl-Z inside the file, so every line of the file is looked at. A line is
// one of them when it is exactly such a line and its directory leads to the
// install directory, however it was typed; it goes whole, with its line
// end, and every other byte of the file stays.
//
// The installer never looks for an earlier line before it adds its own, as
// the DOS program never did, so a second installation leaves a second line;
// once it is in, the hookup says so, naming the line that was there already.
#ifndef VANTREL_INSTALLER_DRIVER_LINES_H_
#define VANTREL_INSTALLER_DRIVER_LINES_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/config_change.h"

namespace installer {

// The text around the install directory in a driver line.
struct DriverLineForm {
  std::string_view before_dir;
  std::string_view after_dir;
};

// ZAM's line in config.zam: driver=c:\vtr\vtr.drv.
constexpr DriverLineForm kZamDriverLine = {"driver=", "\\vtr.drv"};

// The Flight Simulator's line in config.fs3 or config.fs4: c:\vtr\fsvtr.drv.
constexpr DriverLineForm kFsDriverLine = {"", "\\fsvtr.drv"};

// The driver line of `form` for `install_dir`, without its line end.
std::string driver_line_text(const DriverLineForm& form, std::string_view install_dir);

// Sets *dir to the directory of `line` (a line's text without its line end)
// when the line has `form` around a directory that is not empty.
bool driver_line_dir(std::string_view line, const DriverLineForm& form, std::string_view* dir);

// One line the removal takes out.
struct RemovedLine {
  std::size_t number;  // counting from 1, every line of the file
  std::string text;    // without its line end
};

// The file without the driver lines, and the lines it lost.
struct DriverLineRemoval {
  std::string bytes;
  std::vector<RemovedLine> removed;
};

// Whether a driver line's directory is the install directory.
using InstallDirTest = std::function<bool(std::string_view dir)>;

// Takes out of `file` every line of `form` whose directory passes `is_install_dir`.
DriverLineRemoval remove_driver_lines(std::string_view file, const DriverLineForm& form,
                                      const InstallDirTest& is_install_dir);

// The line a hookup says once it has added line `added` (counting from 1)
// to the configuration file `path`, which now holds `file`, when the file
// held a driver line of `form` before it: which line, and what a removal
// does with both; "" when it held none. `install_dir` is the directory of
// the added line, and `is_install_dir` tells the lines of that directory.
std::string earlier_line_notice(const std::string& path, std::string_view file, std::size_t added,
                                const DriverLineForm& form, std::string_view install_dir,
                                const InstallDirTest& is_install_dir);

// Says earlier_line_notice() on the standard error stream when there is
// anything to say, for the edit whose `changes` added a line of `form` for
// `install_dir` to the configuration file `path`, which now holds `file`.
void tell_earlier_lines(const std::string& path, std::string_view file,
                        const std::vector<LineChange>& changes, const DriverLineForm& form,
                        const std::string& install_dir);

}  // namespace installer

#endif  // VANTREL_INSTALLER_DRIVER_LINES_H_
