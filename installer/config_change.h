// How a configuration file changes, line by line: what a dry run tells of
// an edit as it makes it. The edit itself says where it changed the file
// (its splices); the lines it touched follow from those, numbered as a
// user counts them. A line is what ends at a line feed, or at the end of
// the file.
#ifndef VANTREL_INSTALLER_CONFIG_CHANGE_H_
#define VANTREL_INSTALLER_CONFIG_CHANGE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// One piece of an edit: bytes [old_from, old_to) of the file before it
// became bytes [new_from, new_to) of the file after it. Outside its splices
// the file after the edit holds the bytes of the file before, in order.
struct Splice {
  std::size_t old_from;
  std::size_t old_to;
  std::size_t new_from;
  std::size_t new_to;
};

// One line the edit changes.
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

// The lines that `splices` (in file order) change in turning `before` into
// `after`: the old lines they touch go and the new ones come, in the order
// of the lines, with a last line that only gains its line end told as kEnd.
std::vector<LineChange> line_changes(std::string_view before, std::string_view after,
                                     const std::vector<Splice>& splices);

// Tells, one a line on the standard output, the changes of the
// configuration file `config` (a DOS path, named with its host file) as a
// dry run shows them; `dropped_ctrl_z` when the Ctrl-Z that ended it went
// first.
void tell_config_change(const std::string& config, bool dropped_ctrl_z,
                        const std::vector<LineChange>& changes);

}  // namespace installer

#endif  // VANTREL_INSTALLER_CONFIG_CHANGE_H_
