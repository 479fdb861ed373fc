// The byte layout of the user fix database MINE.VTR, written once: the
// generator writes by these constants, and readers of the file (vtrdump, the
// tests) read by them. doc/fix_database.md describes the same layout in prose.
//
// All integers are little-endian; offsets are absolute from the start of the
// file, unsigned 32-bit. The file is a header (leading field, marker, data
// area offset D, two-letter index), the name entries in sorted order, then the
// fix records in input order: D + 10 x N bytes in all.
#ifndef VANTREL_FORMAT_FIX_DATABASE_LAYOUT_H_
#define VANTREL_FORMAT_FIX_DATABASE_LAYOUT_H_

#include <cstddef>
#include <cstdint>

namespace vtr {

// The leading field: fixed content, no meaning to readers.
constexpr std::size_t kLeadingFieldOffset = 0;
constexpr std::size_t kLeadingFieldSize = 34;
// Its content: plain text, the rest of the field NUL bytes.
constexpr char kLeadingField[kLeadingFieldSize] = "VTR USER FIX DATABASE";
// The marker: a 16-bit word with all bits set.
constexpr std::size_t kMarkerOffset = 34;
constexpr std::uint16_t kMarker = 0xFFFF;
// D, the file offset of the first fix record (2956 + name area size).
constexpr std::size_t kDataOffsetOffset = 36;
// The two-letter index: 27 x 27 cells of 32-bit entry offsets, row-major.
constexpr std::size_t kIndexOffset = 40;
constexpr int kIndexLetters = 27;  // '@' for a non-letter, then 'A' to 'Z'
constexpr int kIndexCells = kIndexLetters * kIndexLetters;
constexpr std::size_t kIndexCellSize = 4;
constexpr std::size_t kIndexSize = kIndexCells * kIndexCellSize;
// The name entries start right behind the header.
constexpr std::size_t kNameAreaOffset = kIndexOffset + kIndexSize;  // 2956
// A name entry: kind byte, 32-bit record offset, the name, a NUL.
constexpr std::size_t kEntryKindOffset = 0;
constexpr std::size_t kEntryRecordOffset = 1;
constexpr std::size_t kEntryNameOffset = 5;
constexpr std::size_t kEntryOverhead = 6;  // bytes besides the name's own
constexpr std::uint8_t kKindUserFix = 6;
// A fix record: five 16-bit words.
constexpr int kRecordWords = 5;
constexpr std::size_t kRecordSize = 10;

// The fixed limits of the fix table.
constexpr int kMaxFixes = 1000;
constexpr std::size_t kMaxNameLength = 33;
constexpr std::size_t kDataAreaSize = kMaxFixes * kRecordSize;  // 10,000

// The cell number for index letters `first` and `second` ('@' to 'Z').
constexpr int index_cell(char first, char second) {
  return kIndexLetters * (first - '@') + (second - '@');
}

static_assert(kNameAreaOffset == 2956, "the header is 2,956 bytes");
static_assert(index_cell('A', 'L') == 39, "cell (A, L) is number 39");

}  // namespace vtr

#endif  // VANTREL_FORMAT_FIX_DATABASE_LAYOUT_H_
