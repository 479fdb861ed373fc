// A plain model of a line-by-line edit of a text file, for the tests that
// hold what the installer tells of a change to what it does: a line is what
// ends at a line feed, or at the end of the file.
#ifndef VANTREL_TESTS_SUPPORT_LINE_EDIT_H_
#define VANTREL_TESTS_SUPPORT_LINE_EDIT_H_

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// An edit: line numbers count from 1, in the file before it for the lines
// removed and ended, in the file after it for the lines added.
struct LineEdit {
  std::vector<std::size_t> removed;
  std::vector<std::size_t> ended;  // a last line without a line end gets a CR LF
  std::vector<std::pair<std::size_t, std::string>> added;  // number, bytes with line end
};

// The lines of `bytes`, each with its line end.
std::vector<std::string> file_lines(const std::string& bytes);

// `before` with `edit` made: the removed lines go, the ended ones get their
// CR LF, and each added line takes its number while the kept lines fill the
// other numbers in order. "<...>" when the edit does not fit the file.
std::string edit_lines(const std::string& before, LineEdit edit);

}  // namespace test_support

#endif  // VANTREL_TESTS_SUPPORT_LINE_EDIT_H_
