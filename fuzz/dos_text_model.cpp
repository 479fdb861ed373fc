#include "fuzz/dos_text_model.h"

#include <algorithm>
#include <cstring>

namespace fuzz {

std::string decode_dos_text(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\x1a') break;
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      text += '\n';
      ++i;
      continue;
    }
    text += c;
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
