#include "generator/fix_database.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Implementation details: the sort orders the slot numbers, not the slots,
// and then moves each key into its place along the cycles of that order, one
// 40-byte temporary at a time. The slot numbers are first dealt into 256 bins
// by the keys' first byte; each bin is then sorted with eight more bytes of
// each key taken as one big-endian integer, so that a comparison is one
// integer comparison, and keys that agree in those bytes are sorted again by
// their next eight (a few by comparing the rest directly). Keys are unique,
// since each ends in its own fix number, so equal names keep their input
// order and two keys always differ at or before the first NUL of either:
// what follows a NUL never decides.
//
// The index is filled in memory while the name entries are written, then
// written over the zero cells of the header by one seek back. Its filling
// rule compares with signed values, bytes 0x80 to 0xFF counting as negative,
// as the DOS program did: readers of the file depend on the cells it set.

namespace vtr {
namespace {

// The key ends in a space and five digits behind the name.
constexpr std::size_t kKeySuffixSize = 6;
// Key bytes compared at once, as one big-endian integer.
constexpr std::size_t kBytesPerRound = 8;
// Runs of keys that agree in those bytes, up to this long, are finished by
// comparing the rest of the keys directly.
constexpr std::ptrdiff_t kShortRun = 8;

void put_u16(unsigned char* at, std::uint16_t value) {
  at[0] = static_cast<unsigned char>(value & 0xFF);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void put_u32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

// A slot in the sort, with eight of its key's bytes.
struct SortItem {
  std::uint64_t bytes;
  std::uint16_t slot;
  bool operator<(const SortItem& other) const { return bytes < other.bytes; }
};

// Eight bytes of slot `slot`'s key from `depth` on, as a big-endian
// integer; past the slot's end, zeros.
std::uint64_t key_bytes(const FixTable& table, std::uint16_t slot, std::size_t depth) {
  unsigned char at[kBytesPerRound] = {};
  std::memcpy(at, table.sort_key[slot] + depth, std::min(kBytesPerRound, kSortKeySize - depth));
  std::uint64_t bytes = 0;
  for (unsigned char byte : at) bytes = bytes << 8 | byte;
  return bytes;
}

// Sorts the items in [first, last), whose keys agree in their first `depth`
// bytes, by the rest of their keys, comparing bytes.
void sort_by_rest(const FixTable& table, SortItem* first, SortItem* last, std::size_t depth) {
  auto rest_less = [&table, depth](const SortItem& a, const SortItem& b) {
    return std::memcmp(table.sort_key[a.slot] + depth, table.sort_key[b.slot] + depth,
                       kSortKeySize - depth) < 0;
  };
  for (SortItem* item = first + 1; item < last; ++item) {
    SortItem held = *item;
    SortItem* place = item;
    for (; place > first && rest_less(held, place[-1]); --place) *place = place[-1];
    *place = held;
  }
}

// Sorts the items in [first, last), whose keys agree in their first `depth`
// bytes, by the keys' bytes from `depth` on.
void sort_by_key_bytes(const FixTable& table, SortItem* first, SortItem* last, std::size_t depth) {
  for (SortItem* item = first; item != last; ++item) {
    item->bytes = key_bytes(table, item->slot, depth);
  }
  std::sort(first, last);
  std::size_t next_depth = depth + kBytesPerRound;
  if (next_depth >= kSortKeySize) return;
  while (first != last) {
    SortItem* run_end = first + 1;
    while (run_end != last && run_end->bytes == first->bytes) ++run_end;
    if (run_end - first <= kShortRun) {
      // Few keys agree this far, as a rule: they compare directly.
      sort_by_rest(table, first, run_end, next_depth);
    } else {
      sort_by_key_bytes(table, first, run_end, next_depth);
    }
    first = run_end;
  }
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
  int count = table->count;
  int starts[257] = {};
  for (int i = 0; i < count; ++i) ++starts[static_cast<unsigned char>(table->sort_key[i][0]) + 1];
  for (int bin = 1; bin <= 256; ++bin) starts[bin] += starts[bin - 1];
  SortItem items[kMaxFixes];
  int next[256];
  std::memcpy(next, starts, sizeof next);
  for (int i = 0; i < count; ++i) {
    items[next[static_cast<unsigned char>(table->sort_key[i][0])]++].slot =
        static_cast<std::uint16_t>(i);
  }
  for (int bin = 1; bin < 256; ++bin) {
    if (starts[bin + 1] - starts[bin] > 1) {
      sort_by_key_bytes(*table, items + starts[bin], items + starts[bin + 1], 1);
    }
  }
  std::uint16_t order[kMaxFixes];
  for (int i = 0; i < count; ++i) order[i] = items[i].slot;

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

  // The header and the name entries go out in one write.
  static unsigned char front[kNameAreaOffset + kMaxFixes * (kMaxNameLength + kEntryOverhead)];
  std::memset(front, 0, kNameAreaOffset);
  std::memcpy(front + kLeadingFieldOffset, kLeadingField, kLeadingFieldSize);
  put_u16(front + kMarkerOffset, kMarker);
  put_u32(front + kDataOffsetOffset, data_offset);

  LetterIndex index;
  std::uint32_t entry_offset = kNameAreaOffset;
  for (int k = 0; k < table->count; ++k) {
    const char* key = table->sort_key[k];
    std::size_t name_length = std::strlen(key) - kKeySuffixSize;
    int number = 0;
    for (std::size_t i = name_length + 1; i < name_length + kKeySuffixSize; ++i) {
      number = number * 10 + (key[i] - '0');
    }

    unsigned char* entry = front + entry_offset;
    entry[kEntryKindOffset] = table->kind[number];
    put_u32(entry + kEntryRecordOffset, table->record_offset[number]);
    std::memcpy(entry + kEntryNameOffset, key, name_length);
    entry[kEntryNameOffset + name_length] = '\0';

    index.add(name_length > 0 ? key[0] : '\0', name_length > 1 ? key[1] : '\0', entry_offset);
    entry_offset += static_cast<std::uint32_t>(name_length + kEntryOverhead);
  }

  bool ok = output.write(front, entry_offset);
  ok = output.write(data.bytes, kRecordSize * static_cast<std::size_t>(table->count)) && ok;
  ok = output.seek(kIndexOffset) && ok;
  ok = output.write(index.bytes(), kIndexSize) && ok;
  return ok;
}

}  // namespace vtr
