/*
 * Builds the bytes of a fix database in memory, and the fix list text that matches it. Both take
 * their record words from test_word, so list and database agree when the fixes are numbered in
 * list order. make_database sizes the string once, then fills it in place through the put
 * functions, which overwrite bytes and never grow it.
 */
#include "tests/support/fix_database_bytes.h"

#include <cstring>

#include "format/fix_database_layout.h"

namespace test_support {

// Fix 2, word 3 gives 2 * 16 + 3 + 1 = 36, or 0x0024. The cast keeps 16 bits, so fix 4096 repeats
// the words of fix 0.
std::uint16_t test_word(int fix, int word) {
  return static_cast<std::uint16_t>(fix * 16 + word + 1);
}

std::string fix_list_text(const std::vector<std::string>& names) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += "U   ";
    for (int w = 0; w < vtr::kRecordWords; ++w) {
      unsigned value = test_word(static_cast<int>(i), w);
      text += ' ';
      // The highest four bits come first, so 0x0024 is written as "0024" with its leading zeros.
      for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
    }
    text += "\r\n" + names[i] + "\r\n";
  }
  return text;
}

void put_word(std::string* bytes, std::size_t offset, std::uint16_t value) {
  (*bytes)[offset] = static_cast<char>(value & 0xFF);
  (*bytes)[offset + 1] = static_cast<char>(value >> 8);
}

void put_dword(std::string* bytes, std::size_t offset, std::uint32_t value) {
  put_word(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
  put_word(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

std::size_t cell_offset(const std::string& letters) {
  return vtr::kIndexOffset +
         vtr::kIndexCellSize * static_cast<std::size_t>(vtr::index_cell(letters[0], letters[1]));
}

std::string make_database(const std::vector<TestFix>& fixes,
                          const std::vector<std::pair<std::string, int>>& cells) {
  std::size_t name_area = 0;
  for (const TestFix& fix : fixes) name_area += fix.name.size() + vtr::kEntryOverhead;
  // The records start right after the last name entry, so this sum must count each entry exactly
  // as pos advances below.
  std::size_t data = vtr::kNameAreaOffset + name_area;
  std::string bytes(data + vtr::kRecordSize * fixes.size(), '\0');
  bytes.replace(vtr::kLeadingFieldOffset, std::strlen(vtr::kLeadingField), vtr::kLeadingField);
  put_word(&bytes, vtr::kMarkerOffset, vtr::kMarker);
  put_dword(&bytes, vtr::kDataOffsetOffset, static_cast<std::uint32_t>(data));
  std::vector<std::size_t> entry_offsets;
  std::size_t pos = vtr::kNameAreaOffset;
  for (const TestFix& fix : fixes) {
    entry_offsets.push_back(pos);
    // The record's place follows the fix number, not the entry's position, so numbers must lie in
    // 0 to fixes.size() - 1 to stay inside the string.
    std::size_t record = data + vtr::kRecordSize * static_cast<std::size_t>(fix.fix);
    bytes[pos + vtr::kEntryKindOffset] = static_cast<char>(vtr::kKindUserFix);
    put_dword(&bytes, pos + vtr::kEntryRecordOffset, static_cast<std::uint32_t>(record));
    bytes.replace(pos + vtr::kEntryNameOffset, fix.name.size(), fix.name);
    pos += fix.name.size() + vtr::kEntryOverhead;
    for (int w = 0; w < vtr::kRecordWords; ++w) {
      put_word(&bytes, record + 2 * static_cast<std::size_t>(w), test_word(fix.fix, w));
    }
  }
  for (const auto& [letters, entry] : cells) {
    put_dword(&bytes, cell_offset(letters),
              static_cast<std::uint32_t>(entry_offsets[static_cast<std::size_t>(entry)]));
  }
  return bytes;
}

}  // namespace test_support
