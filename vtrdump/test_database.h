// Test fixture: builds the bytes of a user fix database from names, so that
// a test can state a database in a line and then damage one field of it.
#ifndef VANTREL_VTRDUMP_TEST_DATABASE_H_
#define VANTREL_VTRDUMP_TEST_DATABASE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "format/fix_database_layout.h"

namespace vtrdump {

// A name entry to write: the name and its fix number.
struct TestFix {
  std::string name;
  int fix;
};

inline void put_word(std::string* bytes, std::size_t offset, std::uint16_t value) {
  (*bytes)[offset] = static_cast<char>(value & 0xFF);
  (*bytes)[offset + 1] = static_cast<char>(value >> 8);
}

inline void put_dword(std::string* bytes, std::size_t offset, std::uint32_t value) {
  put_word(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
  put_word(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

// The file offset of index cell `letters` ("AL").
inline std::size_t cell_offset(const std::string& letters) {
  return vtr::kIndexOffset +
         vtr::kIndexCellSize * static_cast<std::size_t>(vtr::index_cell(letters[0], letters[1]));
}

// A database holding `fixes` in this order, one record per fix (fix n's
// words are 0xn1 to 0xn5), with the index cells named in `cells` pointing
// at the entry of that position in `fixes`, and every other cell 0.
inline std::string make_database(const std::vector<TestFix>& fixes,
                                 const std::vector<std::pair<std::string, int>>& cells) {
  std::size_t name_area = 0;
  for (const TestFix& fix : fixes) name_area += fix.name.size() + vtr::kEntryOverhead;
  std::size_t data = vtr::kNameAreaOffset + name_area;
  std::string bytes(data + vtr::kRecordSize * fixes.size(), '\0');
  put_word(&bytes, vtr::kMarkerOffset, vtr::kMarker);
  put_dword(&bytes, vtr::kDataOffsetOffset, static_cast<std::uint32_t>(data));
  std::vector<std::size_t> entry_offsets;
  std::size_t pos = vtr::kNameAreaOffset;
  for (const TestFix& fix : fixes) {
    entry_offsets.push_back(pos);
    std::size_t record = data + vtr::kRecordSize * static_cast<std::size_t>(fix.fix);
    bytes[pos] = static_cast<char>(vtr::kKindUserFix);
    put_dword(&bytes, pos + vtr::kEntryRecordOffset, static_cast<std::uint32_t>(record));
    bytes.replace(pos + vtr::kEntryNameOffset, fix.name.size(), fix.name);
    pos += fix.name.size() + vtr::kEntryOverhead;
    for (int w = 0; w < vtr::kRecordWords; ++w) {
      put_word(&bytes, record + 2 * static_cast<std::size_t>(w),
               static_cast<std::uint16_t>(fix.fix * 16 + w + 1));
    }
  }
  for (const auto& [letters, entry] : cells) {
    put_dword(&bytes, cell_offset(letters),
              static_cast<std::uint32_t>(entry_offsets[static_cast<std::size_t>(entry)]));
  }
  return bytes;
}

}  // namespace vtrdump

#endif  // VANTREL_VTRDUMP_TEST_DATABASE_H_
