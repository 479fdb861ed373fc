/*
 * Applies a LineEdit to a text held in memory: the text is split into lines, removals and line
 * ends are settled by old line numbers, then kept and added lines are woven together by new ones.
 * An edit that does not fit returns a "<...>" text instead of a file.
 */
#include "tests/support/line_edit.h"

#include <algorithm>

namespace test_support {

std::vector<std::string> file_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t lf = bytes.find('\n', at);
    std::size_t end = lf == std::string::npos ? bytes.size() : lf + 1;
    lines.push_back(bytes.substr(at, end - at));
    at = end;
  }
  return lines;
}

std::string edit_lines(const std::string& before, LineEdit edit) {
  std::vector<std::string> lines = file_lines(before);
  std::vector<bool> removed(lines.size(), false);
  for (std::size_t number : edit.removed) {
    if (number < 1 || number > lines.size()) return "<line " + std::to_string(number) + " removed>";
    removed[number - 1] = true;
  }
  for (std::size_t number : edit.ended) {
    if (number != lines.size() || lines.back().back() == '\n') return "<line not ended>";
    lines.back() += "\r\n";
  }
  // The weaving below only moves forward through the additions, so they must be in rising order of
  // number.
  std::sort(edit.added.begin(), edit.added.end());
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!removed[i]) kept.push_back(lines[i]);
  }
  std::string after;
  std::size_t next_kept = 0;
  std::size_t next_added = 0;
  for (std::size_t number = 1; next_kept < kept.size() || next_added < edit.added.size();
       ++number) {
    if (next_added < edit.added.size() && edit.added[next_added].first == number) {
      after += edit.added[next_added++].second;
    } else if (next_kept < kept.size()) {
      after += kept[next_kept++];
    } else {
      // Reached when the kept lines have run out before the added line's number comes up. A second
      // addition with the same number also ends here, since number has already passed it.
      return "<line " + std::to_string(edit.added[next_added].first) + " added past the end>";
    }
  }
  return after;
}

}  // namespace test_support
