#include "installer/config_change.h"

#include <algorithm>

#include "dos/console.h"

// Implementation details: each splice is widened to whole lines, on both
// sides by the same bytes, since everything around it is the same in both
// files; two splices whose lines overlap become one. The old lines of a
// widened splice are removed and its new lines added, so a line that an
// edit only cuts or extends is told as removed and added again, which is
// what a user comparing the two files sees.

namespace installer {
namespace {

// The start of the line that holds position `at`.
std::size_t line_start(std::string_view bytes, std::size_t at) {
  std::size_t lf = at == 0 ? std::string_view::npos : bytes.rfind('\n', at - 1);
  return lf == std::string_view::npos ? 0 : lf + 1;
}

// The end of the line that holds position `at` (behind its line feed).
std::size_t line_end(std::string_view bytes, std::size_t at) {
  std::size_t lf = bytes.find('\n', at);
  return lf == std::string_view::npos ? bytes.size() : lf + 1;
}

bool is_line_start(std::string_view bytes, std::size_t at) {
  return at == 0 || bytes[at - 1] == '\n';
}

// The splice grown to the whole lines it touches on both sides. Its start
// goes back to the start of its line, which is a line start in both files,
// as the bytes before a splice are the same in both. Its end goes on, over
// the bytes the two files share behind it, until it is at a line start (or
// the end) in both: an insertion inside a line, or one that does not end
// its last line, changes the whole line it joins.
Splice widened(std::string_view before, std::string_view after, const Splice& splice) {
  std::size_t from = line_start(before, splice.old_from);
  std::size_t to = splice.old_to;
  std::size_t new_to = splice.new_to;
  while (to < before.size() &&
         (!is_line_start(before, to) || (new_to < after.size() && !is_line_start(after, new_to)))) {
    std::size_t next = line_end(before, to);
    new_to += next - to;
    to = next;
  }
  return {from, to, splice.new_from - (splice.old_from - from), new_to};
}

LineChange line_at(LineChange::Kind kind, std::string_view bytes, std::size_t from,
                   std::size_t number) {
  std::size_t end = line_end(bytes, from);
  std::string_view line = bytes.substr(from, end - from);
  std::size_t cut = 0;
  if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") {
    cut = 2;
  } else if (!line.empty() && line.back() == '\n') {
    cut = 1;
  }
  return {kind, number, std::string(line.substr(0, line.size() - cut)),
          std::string(line.substr(line.size() - cut))};
}

std::size_t line_number(std::string_view bytes, std::size_t at) {
  return 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + at, '\n'));
}

// A last line without a line end that is removed and added again with a CR
// LF only gained its line end.
void tell_ended_lines(std::vector<LineChange>* changes) {
  for (std::size_t i = 0; i < changes->size(); ++i) {
    LineChange& removed = (*changes)[i];
    if (removed.kind != LineChange::Kind::kRemove || !removed.line_end.empty()) continue;
    for (std::size_t j = i + 1; j < changes->size(); ++j) {
      const LineChange& added = (*changes)[j];
      if (added.kind != LineChange::Kind::kAdd) break;
      if (added.text == removed.text && added.line_end == "\r\n") {
        removed.kind = LineChange::Kind::kEnd;
        removed.line_end = added.line_end;
        changes->erase(changes->begin() + static_cast<long>(j));
        break;
      }
    }
  }
}

}  // namespace

std::vector<LineChange> line_changes(std::string_view before, std::string_view after,
                                     const std::vector<Splice>& splices) {
  std::vector<Splice> lines;
  for (const Splice& splice : splices) {
    Splice whole = widened(before, after, splice);
    if (!lines.empty() && whole.old_from < lines.back().old_to) {
      lines.back().old_to = std::max(lines.back().old_to, whole.old_to);
      lines.back().new_to = std::max(lines.back().new_to, whole.new_to);
    } else {
      lines.push_back(whole);
    }
  }
  std::vector<LineChange> changes;
  for (const Splice& whole : lines) {
    for (std::size_t at = whole.old_from; at < whole.old_to; at = line_end(before, at))
      changes.push_back(line_at(LineChange::Kind::kRemove, before, at, line_number(before, at)));
    for (std::size_t at = whole.new_from; at < whole.new_to; at = line_end(after, at))
      changes.push_back(line_at(LineChange::Kind::kAdd, after, at, line_number(after, at)));
  }
  tell_ended_lines(&changes);
  return changes;
}

void tell_config_change(const std::string& path, bool dropped_ctrl_z,
                        const std::vector<LineChange>& changes) {
  if (dropped_ctrl_z) dos::console_write("Would drop the Ctrl-Z at the end of " + path + "\n");
  for (const LineChange& change : changes) {
    std::string number = std::to_string(change.number);
    switch (change.kind) {
      case LineChange::Kind::kRemove:
        dos::console_write("Would remove line " + number + " from " + path + ": " + change.text +
                           "\n");
        break;
      case LineChange::Kind::kEnd:
        dos::console_write("Would end line " + number + " of " + path + " with a line end\n");
        break;
      case LineChange::Kind::kAdd: {
        std::string how = change.line_end == "\r\n" ? ""
                          : change.line_end.empty() ? ", without a line end"
                                                    : ", ending in a line feed alone";
        dos::console_write("Would add line " + number + " to " + path + how + ": " + change.text +
                           "\n");
        break;
      }
    }
  }
}

}  // namespace installer
