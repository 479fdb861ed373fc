#include "installer/config_change.h"

#include <algorithm>

#include "dos/console.h"
#include "dos/path_explainer.h"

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
  std::vector<LineChange> changes;
  for (std::size_t next = 0; next < splices.size();) {
    // The window of whole lines, in both files, that holds this splice and
    // any that share a line with it. Its start is a line start in both, as
    // the bytes before a splice are the same in both; its end goes on over
    // the bytes they share until it is a line start (or the end) in both.
    const Splice& first = splices[next];
    std::size_t from = line_start(before, first.old_from);
    std::size_t new_from = first.new_from - (first.old_from - from);
    std::size_t to = first.old_to;
    std::size_t new_to = first.new_to;
    for (++next;;) {
      while (next < splices.size() && line_start(before, splices[next].old_from) < to) {
        to = std::max(to, splices[next].old_to);
        new_to = splices[next].new_to + (to - splices[next].old_to);
        ++next;
      }
      bool ends_lines =
          to == before.size() || (is_line_start(before, to) && is_line_start(after, new_to));
      if (ends_lines || to == before.size()) break;
      std::size_t end = line_end(before, to);
      new_to += end - to;
      to = end;
    }
    for (std::size_t at = from; at < to; at = line_end(before, at))
      changes.push_back(line_at(LineChange::Kind::kRemove, before, at, line_number(before, at)));
    for (std::size_t at = new_from; at < new_to; at = line_end(after, at))
      changes.push_back(line_at(LineChange::Kind::kAdd, after, at, line_number(after, at)));
  }
  tell_ended_lines(&changes);
  return changes;
}

void tell_config_change(const std::string& config, bool dropped_ctrl_z,
                        const std::vector<LineChange>& changes) {
  std::string path = dos::with_host_path(config);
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
