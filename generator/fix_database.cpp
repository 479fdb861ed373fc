#include "generator/fix_database.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Implementation details: the sort orders the slot numbers, not the slots,
// and then moves each key into its place along the cycles of that order, one
// 40-byte temporary at a time. The slot numbers are first dealt into 256 bins
// by the keys' first byte; each bin is then sorted by the next twelve bytes,
// which each item carries beside its slot number as big-endian integers (so
// that integer order is byte order): most comparisons are one integer
// comparison and touch no key, and only keys that agree in all twelve bytes
// are compared by the rest. Keys are unique, since each ends in its own fix
// number, so equal names keep their input order and two keys always differ
// at or before the first NUL of either: what follows a NUL never decides.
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

void put_u16(unsigned char* at, std::uint16_t value) {
  at[0] = static_cast<unsigned char>(value & 0xFF);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void put_u32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

// Eight bytes of `key` from `depth` on, as a big-endian integer, so that
// integer order is byte order.
std::uint64_t key_bytes(const char* key, std::size_t depth) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(key) + depth;
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < kBytesPerRound; ++i) bytes = bytes << 8 | at[i];
  return bytes;
}

// The key bytes that the bins have decided: the first.
constexpr std::size_t kBinnedBytes = 1;
// The key bytes that a sort item carries, behind those: eight, then four.
constexpr std::size_t kItemBytes = kBytesPerRound + 4;
static_assert(kBinnedBytes + 2 * kBytesPerRound <= kSortKeySize, "items are read within a slot");

// A slot in the sort, with the twelve key bytes behind its bin's byte.
struct SortItem {
  std::uint64_t high;
  std::uint32_t low;
  std::uint16_t slot;
};

// Orders the items of one bin by their keys: by the bytes they carry, and
// only where those agree (keys that share a long start) by the rest.
class ItemOrder {
 public:
  explicit ItemOrder(const FixTable& table) : table_(table) {}

  bool operator()(const SortItem& a, const SortItem& b) const {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    constexpr std::size_t kRest = kBinnedBytes + kItemBytes;
    return std::memcmp(table_.sort_key[a.slot] + kRest, table_.sort_key[b.slot] + kRest,
                       kSortKeySize - kRest) < 0;
  }

 private:
  const FixTable& table_;
};

// What the index rule makes of each byte, looked up once a name.
struct IndexBytes {
  // The index letter: the capital for a letter, '@' for any other byte.
  char letter[256];
  // The value the rule compares: capitals for small letters, every other
  // byte as a signed char.
  signed char value[256];
};

constexpr IndexBytes make_index_bytes() {
  IndexBytes bytes{};
  for (int i = 0; i < 256; ++i) {
    int c = i < 128 ? i : i - 256;  // the byte as a signed char
    bool small = c >= 'a' && c <= 'z';
    bool capital = c >= 'A' && c <= 'Z';
    bytes.letter[i] = static_cast<char>(small ? c - 'a' + 'A' : capital ? c : '@');
    bytes.value[i] = static_cast<signed char>(small ? c - 'a' + 'A' : c);
  }
  return bytes;
}

constexpr IndexBytes kIndexBytes = make_index_bytes();

int index_letter(char c) { return kIndexBytes.letter[static_cast<unsigned char>(c)]; }

int comparison_value(char c) { return kIndexBytes.value[static_cast<unsigned char>(c)]; }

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

// sort_fix_names, leaving items[k].slot the slot that the key now in slot
// k came from.
void sort_keys(FixTable* table, SortItem* items) {
  int count = table->count;
  int starts[257] = {};
  for (int i = 0; i < count; ++i) ++starts[static_cast<unsigned char>(table->sort_key[i][0]) + 1];
  for (int bin = 1; bin <= 256; ++bin) starts[bin] += starts[bin - 1];
  int next[256];
  std::memcpy(next, starts, sizeof next);
  for (int i = 0; i < count; ++i) {
    const char* key = table->sort_key[i];
    SortItem& item = items[next[static_cast<unsigned char>(key[0])]++];
    item.high = key_bytes(key, kBinnedBytes);
    item.low = static_cast<std::uint32_t>(key_bytes(key, kBinnedBytes + kBytesPerRound) >> 32);
    item.slot = static_cast<std::uint16_t>(i);
  }
  for (int bin = 0; bin < 256; ++bin) {
    if (starts[bin + 1] - starts[bin] > 1) {
      std::sort(items + starts[bin], items + starts[bin + 1], ItemOrder(*table));
    }
  }

  // Slot i receives the key of slot items[i].slot; following each cycle
  // once moves every key a single time.
  bool placed[kMaxFixes] = {};
  char held[kSortKeySize];
  for (int start = 0; start < count; ++start) {
    if (placed[start] || items[start].slot == start) continue;
    std::memcpy(held, table->sort_key[start], kSortKeySize);
    int slot = start;
    while (items[slot].slot != start) {
      int from = items[slot].slot;
      std::memcpy(table->sort_key[slot], table->sort_key[from], kSortKeySize);
      placed[slot] = true;
      slot = from;
    }
    std::memcpy(table->sort_key[slot], held, kSortKeySize);
    placed[slot] = true;
  }
}

}  // namespace

void sort_fix_names(FixTable* table) {
  SortItem items[kMaxFixes];
  sort_keys(table, items);
}

bool write_fix_database(dos::DosFile& output, FixTable* table, const DataArea& data) {
  // The key in slot k came from slot items[k].slot, which is its fix's row:
  // the fix number, without reading the key's digits.
  SortItem items[kMaxFixes];
  sort_keys(table, items);
  std::uint32_t data_offset = static_cast<std::uint32_t>(kNameAreaOffset) + table->name_area_size;
  for (int i = 0; i < table->count; ++i) table->record_offset[i] += data_offset;

  // The header and the name entries go out in one write. Each entry takes
  // its name as a whole key slot, cheaper to copy than the name alone; the
  // key's suffix behind the name's NUL is then covered by the next entry, and
  // the room behind the last one holds the last suffix.
  static unsigned char
      front[kNameAreaOffset + kMaxFixes * (kMaxNameLength + kEntryOverhead) + kSortKeySize];
  std::memset(front, 0, kNameAreaOffset);
  std::memcpy(front + kLeadingFieldOffset, kLeadingField, kLeadingFieldSize);
  put_u16(front + kMarkerOffset, kMarker);
  put_u32(front + kDataOffsetOffset, data_offset);

  LetterIndex index;
  std::uint32_t entry_offset = kNameAreaOffset;
  for (int k = 0; k < table->count; ++k) {
    const char* key = table->sort_key[k];
    std::size_t name_length = std::strlen(key) - kKeySuffixSize;
    int number = items[k].slot;

    unsigned char* entry = front + entry_offset;
    entry[kEntryKindOffset] = table->kind[number];
    put_u32(entry + kEntryRecordOffset, table->record_offset[number]);
    std::memcpy(entry + kEntryNameOffset, key, kSortKeySize);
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
