// How a configuration file changes, line by line: what a dry run shows for
// an edit that it works out but does not make. A line is what ends at a
// line feed, or at the end of the file.
#ifndef VANTREL_INSTALLER_CONFIG_CHANGE_H_
#define VANTREL_INSTALLER_CONFIG_CHANGE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// One step of the change.
struct LineChange {
  enum class Kind {
    kRemove,  // the line goes
    kAdd,     // a new line
    kEnd,     // the last line, which had no line end, gets a CR LF
  };
  Kind kind;
  // The line's number, counting from 1: in the file before the change for
  // kRemove and kEnd, in the file after it for kAdd.
  std::size_t number;
  std::string text;      // without its line end
  std::string line_end;  // "\r\n", "\n" or "" (a last line without one)
};

// The fewest lines removed and added that turn `before` into `after`, in
// the order of the lines, with a last line that only gains its line end
// told as kEnd.
std::vector<LineChange> line_changes(std::string_view before, std::string_view after);

}  // namespace installer

#endif  // VANTREL_INSTALLER_CONFIG_CHANGE_H_
