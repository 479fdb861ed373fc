#include "installer/config_change.h"

#include <algorithm>

// Implementation details: the lines are compared by Myers' algorithm, which
// finds a shortest edit in time that grows with the number of differing
// lines: the installer's edits change a few lines of a file of any length.
// The search keeps, for each number of differences, the furthest point it
// reached on each diagonal, and the way back is read from those. Past
// kMaxDifferences, which no edit of the installer comes near, the middle of
// the file between its common first and last lines is told as removed and
// added whole: still exact, only longer.

namespace installer {
namespace {

constexpr long kMaxDifferences = 1000;

std::vector<std::string_view> split_lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t lf = bytes.find('\n', at);
    std::size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
    lines.push_back(bytes.substr(at, end - at));
    at = end;
  }
  return lines;
}

std::string_view line_end_of(std::string_view line) {
  if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n")
    return line.substr(line.size() - 2);
  if (!line.empty() && line.back() == '\n') return line.substr(line.size() - 1);
  return {};
}

LineChange change(LineChange::Kind kind, std::size_t index, std::string_view line) {
  std::string_view end = line_end_of(line);
  return {kind, index + 1, std::string(line.substr(0, line.size() - end.size())), std::string(end)};
}

using Lines = std::vector<std::string_view>;

// The furthest x reached on each diagonal k = x - y after d differences,
// for k from -d to d.
using Frontier = std::vector<long>;

// Fills `trace` with the frontier after each number of differences until
// both ends are reached; false past kMaxDifferences.
bool search(const Lines& a, const Lines& b, std::vector<Frontier>* trace) {
  const long n = static_cast<long>(a.size());
  const long m = static_cast<long>(b.size());
  Frontier previous;
  for (long d = 0; d <= std::min(n + m, kMaxDifferences); ++d) {
    Frontier next(static_cast<std::size_t>(2 * d + 1));
    auto at = [&](const Frontier& f, long k, long of) {
      return f[static_cast<std::size_t>(k + of)];
    };
    for (long k = -d; k <= d; k += 2) {
      long x;
      if (d == 0) {
        x = 0;
      } else if (k == -d || (k != d && at(previous, k - 1, d - 1) < at(previous, k + 1, d - 1))) {
        x = at(previous, k + 1, d - 1);  // a line of b added
      } else {
        x = at(previous, k - 1, d - 1) + 1;  // a line of a removed
      }
      long y = x - k;
      while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) {
        ++x;
        ++y;
      }
      next[static_cast<std::size_t>(k + d)] = x;
      if (x >= n && y >= m) {
        trace->push_back(std::move(next));
        return true;
      }
    }
    trace->push_back(next);
    previous = std::move(next);
  }
  return false;
}

// The removals and additions of the shortest edit found, in file order.
std::vector<LineChange> walk_back(const Lines& a, const Lines& b,
                                  const std::vector<Frontier>& trace) {
  std::vector<LineChange> changes;
  long x = static_cast<long>(a.size());
  long y = static_cast<long>(b.size());
  for (long d = static_cast<long>(trace.size()) - 1; d > 0; --d) {
    const Frontier& previous = trace[static_cast<std::size_t>(d - 1)];
    auto at = [&](long k) { return previous[static_cast<std::size_t>(k + d - 1)]; };
    long k = x - y;
    bool added = k == -d || (k != d && at(k - 1) < at(k + 1));
    long previous_k = added ? k + 1 : k - 1;
    long previous_x = at(previous_k);
    long previous_y = previous_x - previous_k;
    x = previous_x;
    y = previous_y;
    if (added) {
      changes.push_back(change(LineChange::Kind::kAdd, static_cast<std::size_t>(y),
                               b[static_cast<std::size_t>(y)]));
    } else {
      changes.push_back(change(LineChange::Kind::kRemove, static_cast<std::size_t>(x),
                               a[static_cast<std::size_t>(x)]));
    }
  }
  std::reverse(changes.begin(), changes.end());
  return changes;
}

// Everything between the common first and last lines, removed and added.
std::vector<LineChange> whole_middle(const Lines& a, const Lines& b) {
  std::size_t first = 0;
  while (first < a.size() && first < b.size() && a[first] == b[first]) ++first;
  std::size_t last = 0;
  while (last < a.size() - first && last < b.size() - first &&
         a[a.size() - 1 - last] == b[b.size() - 1 - last])
    ++last;
  std::vector<LineChange> changes;
  for (std::size_t i = first; i < a.size() - last; ++i)
    changes.push_back(change(LineChange::Kind::kRemove, i, a[i]));
  for (std::size_t j = first; j < b.size() - last; ++j)
    changes.push_back(change(LineChange::Kind::kAdd, j, b[j]));
  return changes;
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

std::vector<LineChange> line_changes(std::string_view before, std::string_view after) {
  Lines a = split_lines(before);
  Lines b = split_lines(after);
  std::vector<Frontier> trace;
  std::vector<LineChange> changes =
      search(a, b, &trace) ? walk_back(a, b, trace) : whole_middle(a, b);
  tell_ended_lines(&changes);
  return changes;
}

}  // namespace installer
