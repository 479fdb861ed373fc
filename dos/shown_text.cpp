/*
 * Builds a printable copy of a text in one pass over its bytes; a newline comes out as \x0A.
 */
#include "dos/shown_text.h"

namespace dos {

std::string shown_text(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    // Where char is signed, 0xC3 would otherwise compare below 0x20.
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    }
  }
  return shown;
}

}  // namespace dos
