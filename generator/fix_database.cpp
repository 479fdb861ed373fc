#include "generator/fix_database.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Implementation details: the sort orders an index of the key slots and then
// moves each key into its place along the cycles of that order, one 40-byte
// temporary at a time. The keys compare as whole slots (they are NUL-filled
// behind their text), eight bytes at a time as big-endian words, which is
// the unsigned byte order of the strings. Keys are unique, since each ends
// in its own fix number, so equal names keep their input order.
//
// The index is filled in memory while the name entries are written, then
// written over the zero cells of the header by one seek back. Its filling
// rule compares with signed values, bytes 0x80 to 0xFF counting as negative,
// as the DOS program did: readers of the file depend on the cells it set.

namespace vtr {
namespace {

constexpr std::size_t kKeyWords = kSortKeySize / 8;
static_assert(kSortKeySize % 8 == 0, "key slots compare as 64-bit words");
// The key ends in a space and five digits behind the name.
constexpr std::size_t kKeySuffixSize = 6;

void put_u16(unsigned char* at, std::uint16_t value) {
  at[0] = static_cast<unsigned char>(value & 0xFF);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void put_u32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t key_word(const char* key, std::size_t word) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(key) + 8 * word;
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = value << 8 | at[i];
  return value;
}

bool key_less(const char* a, const char* b) {
  for (std::size_t word = 0; word < kKeyWords; ++word) {
    std::uint64_t wa = key_word(a, word);
    std::uint64_t wb = key_word(b, word);
    if (wa != wb) return wa < wb;
  }
  return false;
}

// The index letter of byte `c`: its capital for a letter, '@' for any other.
int index_letter(char c) {
  if (c >= 'A' && c <= 'Z') return c;
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  return '@';
}

// The value the index rule compares: capitals for small letters, every other
// byte as a signed char.
int comparison_value(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  return static_cast<signed char>(c);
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
    put_u32(cells_ + kIndexCellSize * index_cell(static_cast<char>(first_),
                                                 static_cast<char>(second_)),
            entry);
  }

  const unsigned char* bytes() const { return cells_; }

 private:
  int first_ = '@';
  int second_ = '@';
  unsigned char cells_[kIndexSize] = {};
};

}  // namespace

void sort_fix_names(FixTable* table) {
  std::uint16_t order[kMaxFixes];
  int count = table->count;
  for (int i = 0; i < count; ++i) order[i] = static_cast<std::uint16_t>(i);
  std::sort(order, order + count, [table](std::uint16_t a, std::uint16_t b) {
    return key_less(table->sort_key[a], table->sort_key[b]);
  });

  // Slot i receives the key of slot order[i]; following each cycle once
  // moves every key a single time.
  bool placed[kMaxFixes] = {};
  char held[kSortKeySize];
  for (int start = 0; start < count; ++start) {
    if (placed[start] || order[start] == start) continue;
    std::memcpy(held, table->sort_key[start], kSortKeySize);
    int slot = start;
    while (order[slot] != start) {
      std::memcpy(table->sort_key[slot], table->sort_key[order[slot]], kSortKeySize);
      placed[slot] = true;
      slot = order[slot];
    }
    std::memcpy(table->sort_key[slot], held, kSortKeySize);
    placed[slot] = true;
  }
}

bool write_fix_database(dos::DosFile& output, FixTable* table, const DataArea& data) {
  sort_fix_names(table);
  std::uint32_t data_offset = static_cast<std::uint32_t>(kNameAreaOffset) + table->name_area_size;
  for (int i = 0; i < table->count; ++i) table->record_offset[i] += data_offset;

  unsigned char header[kNameAreaOffset] = {};
  std::memcpy(header + kLeadingFieldOffset, kLeadingField, kLeadingFieldSize);
  put_u16(header + kMarkerOffset, kMarker);
  put_u32(header + kDataOffsetOffset, data_offset);
  bool ok = output.write(header, sizeof header);

  LetterIndex index;
  std::uint32_t entry_offset = kNameAreaOffset;
  for (int k = 0; k < table->count; ++k) {
    const char* key = table->sort_key[k];
    std::size_t name_length = std::strlen(key) - kKeySuffixSize;
    int number = 0;
    for (std::size_t i = name_length + 1; i < name_length + kKeySuffixSize; ++i) {
      number = number * 10 + (key[i] - '0');
    }

    unsigned char entry[kMaxNameLength + kEntryOverhead];
    entry[kEntryKindOffset] = table->kind[number];
    put_u32(entry + kEntryRecordOffset, table->record_offset[number]);
    std::memcpy(entry + kEntryNameOffset, key, name_length);
    entry[kEntryNameOffset + name_length] = '\0';
    ok = output.write(entry, name_length + kEntryOverhead) && ok;

    index.add(name_length > 0 ? key[0] : '\0', name_length > 1 ? key[1] : '\0', entry_offset);
    entry_offset += static_cast<std::uint32_t>(name_length + kEntryOverhead);
  }

  ok = output.write(data.bytes, kRecordSize * static_cast<std::size_t>(table->count)) && ok;
  ok = output.seek(kIndexOffset) && ok;
  ok = output.write(index.bytes(), kIndexSize) && ok;
  return ok;
}

}  // namespace vtr
