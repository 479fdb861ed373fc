#include "generator/fix_database.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

// Implementation details: the sort orders the fix numbers by their keys and
// leaves the keys where they are. Keys are unique, since each ends in its own
// fix number, so equal names keep their input order and the order is the
// same whatever sort makes it.
//
// The index is filled in memory while the name entries are written, then
// written over the zero cells of the header by one seek back. Its filling
// rule compares with signed values, bytes 0x80 to 0xFF counting as negative,
// as the DOS program did: readers of the file depend on the cells it set.

namespace vtr {
namespace {

void put_u16(unsigned char* at, std::uint16_t value) {
  at[0] = static_cast<unsigned char>(value & 0xFF);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void put_u32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

// The index letter of a name's character: the capital for a letter, '@' for
// any other byte.
int index_letter(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c >= 'A' && c <= 'Z') return c;
  return '@';
}

// The value the index rule compares: capitals for small letters, every
// other byte as a signed char.
int comparison_value(char c) {
  signed char value = static_cast<signed char>(c);
  return value >= 'a' && value <= 'z' ? value - 'a' + 'A' : value;
}

// The two-letter index as it is filled, in file byte order.
class LetterIndex {
 public:
  // Notes the name entry at file offset `entry` for a name whose first two
  // characters are `c0` and `c1` (the terminator for a shorter name).
  void add(char c0, char c1, std::uint32_t entry) {
    if (comparison_value(c0) > first_) {
      first_ = index_letter(c0);
      second_ = index_letter(c1);
    } else if (comparison_value(c1) > second_) {
      second_ = index_letter(c1);
    } else {
      return;
    }
    put_u32(
        cells_ + kIndexCellSize * index_cell(static_cast<char>(first_), static_cast<char>(second_)),
        entry);
  }

  const unsigned char* bytes() const { return cells_; }

 private:
  int first_ = '@';
  int second_ = '@';
  unsigned char cells_[kIndexSize] = {};
};

}  // namespace

std::vector<int> sort_fix_names(const FixTable& table) {
  std::vector<int> order(static_cast<std::size_t>(table.count));
  std::iota(order.begin(), order.end(), 0);
  // strcmp compares the bytes as unsigned char.
  std::sort(order.begin(), order.end(), [&table](int a, int b) {
    return std::strcmp(table.sort_key[a], table.sort_key[b]) < 0;
  });
  return order;
}

bool write_fix_database(dos::DosFile& output, FixTable* table, const DataArea& data) {
  std::uint32_t data_offset = static_cast<std::uint32_t>(kNameAreaOffset) + table->name_area_size;
  for (int i = 0; i < table->count; ++i) table->record_offset[i] += data_offset;

  unsigned char header[kNameAreaOffset] = {};
  std::memcpy(header + kLeadingFieldOffset, kLeadingField, kLeadingFieldSize);
  put_u16(header + kMarkerOffset, kMarker);
  put_u32(header + kDataOffsetOffset, data_offset);
  output.write(header, sizeof header);

  LetterIndex index;
  std::uint32_t entry_offset = kNameAreaOffset;
  for (int number : sort_fix_names(*table)) {
    const char* name = table->sort_key[number];
    std::size_t name_length = std::strlen(name) - kSortKeySuffixSize;
    unsigned char entry[kEntryNameOffset + kMaxNameLength + 1] = {};
    entry[kEntryKindOffset] = table->kind[number];
    put_u32(entry + kEntryRecordOffset, table->record_offset[number]);
    std::memcpy(entry + kEntryNameOffset, name, name_length);
    output.write(entry, name_length + kEntryOverhead);

    index.add(name_length > 0 ? name[0] : '\0', name_length > 1 ? name[1] : '\0', entry_offset);
    entry_offset += static_cast<std::uint32_t>(name_length + kEntryOverhead);
  }
  output.write(data.bytes, kRecordSize * static_cast<std::size_t>(table->count));

  // The stream keeps the first error, and both calls fail once there is one.
  return output.seek(kIndexOffset) && output.write(index.bytes(), kIndexSize);
}

}  // namespace vtr
