// The fix table and its reader. The user fix list MINE.IN is a DOS text file
// of pairs of lines: a U line that carries a fix's five 16-bit words as
// hexadecimal numbers, then a line with the fix's name. Each accepted pair
// becomes one row of the fix table, ten bytes in the data area and a sort key
// (the name, a space and the fix number in five digits) that carries the
// fix's number through the sort of the database writer. The tables have
// fixed sizes; a list that does not fit them is refused, never cut.
#ifndef VANTREL_GENERATOR_FIX_LIST_H_
#define VANTREL_GENERATOR_FIX_LIST_H_

#include <cstddef>
#include <cstdint>

#include "dos/dos_file.h"
#include "format/fix_database_layout.h"

namespace vtr {

// What a sort key holds behind the name: a space and the fix number in five
// digits.
constexpr std::size_t kSortKeySuffixSize = 6;
// A sort key slot: a 33-character name, the suffix and a NUL.
constexpr std::size_t kSortKeySize = kMaxNameLength + kSortKeySuffixSize + 1;
// Lines of the list are read with this limit, terminator included: a longer
// line comes back in pieces, each read as a line of its own.
constexpr int kListLineSize = 80;

// The fix table. Row i belongs to fix number i, its place in input order
// among the accepted fixes; the sort orders the fix numbers by their keys.
struct FixTable {
  int count = 0;
  // The bytes the name entries will take in the database: the total of
  // (name length + 6) over all fixes.
  std::uint32_t name_area_size = 0;
  std::uint8_t kind[kMaxFixes];
  // The offset of the fix's record in the data area when read; the writer
  // makes it a file offset.
  std::uint32_t record_offset[kMaxFixes];
  // NUL-terminated; unique, since each ends in its own fix number.
  char sort_key[kMaxFixes][kSortKeySize];
};

// The data area: the fixes' records, kRecordSize bytes each, in input order.
struct DataArea {
  unsigned char* bytes = nullptr;  // kDataAreaSize bytes, owned by the driver
  std::size_t used = 0;
};

// How the reading of a list ended.
enum class ListEnd {
  kComplete,      // the end of the file, or a line that ends the list
  kReadError,     // the file could not be read; the stream's error() says why
  kTooManyFixes,  // the list holds more than kMaxFixes fixes
  kNameTooLong,   // a name is longer than kMaxNameLength after trimming
};

struct ListResult {
  ListEnd end = ListEnd::kComplete;
  // For the two limits: the line of the file where the limit was crossed
  // (the U line of the fix that did not fit, or the line of the long name),
  // counted from 1.
  int line = 0;
};

// Reads the list from `input` (open in text mode) into the empty `table` and
// `data`. Anything but kComplete means the list must not be written.
ListResult read_fix_list(dos::DosFile& input, FixTable* table, DataArea* data);

// Parses the hexadecimal number that starts at the first decimal digit at or
// after *cursor, keeping its last four digits, and moves *cursor behind it;
// 0 with *cursor at the terminator when the text has no further digit.
std::uint16_t parse_hex_word(const char** cursor);

}  // namespace vtr

#endif  // VANTREL_GENERATOR_FIX_LIST_H_
