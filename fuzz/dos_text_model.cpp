#include "fuzz/dos_text_model.h"

#include <algorithm>
#include <cstring>

namespace fuzz {

std::string decode_dos_text(const std::string& bytes) {
  // The text ends at the first Ctrl-Z; up to there every CR LF is one
  // newline and every other byte stays. Runs between CRs are copied whole.
  std::size_t end = std::min(bytes.find('\x1a'), bytes.size());
  std::string text;
  text.reserve(end);
  for (std::size_t at = 0; at < end;) {
    std::size_t cr = std::min(bytes.find('\r', at), end);
    text.append(bytes, at, cr - at);
    if (cr == end) break;
    bool lf_follows = cr + 1 < end && bytes[cr + 1] == '\n';
    text += lf_follows ? '\n' : '\r';
    at = cr + (lf_follows ? 2 : 1);
  }
  return text;
}

std::vector<std::string> split_lines(const std::string& text, int size) {
  std::vector<std::string> lines;
  std::size_t limit = static_cast<std::size_t>(size - 1);
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(text.size(), at + limit);
    // Searching only up to the limit keeps long lines linear.
    const void* newline = std::memchr(text.data() + at, '\n', end - at);
    if (newline != nullptr)
      end = static_cast<std::size_t>(static_cast<const char*>(newline) - text.data()) + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

}  // namespace fuzz
