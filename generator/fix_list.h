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
#include <string>
#include <vector>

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
// The numbers of a U line begin at its sixth character, this offset.
constexpr std::size_t kWordsColumn = 5;
// A name line is blank, and drops its pair, when this many characters at
// its start are spaces.
constexpr int kBlankWidth = 30;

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
  kUtf16,         // the file is UTF-16 text, which holds no DOS text at all
};

struct ListResult {
  ListEnd end = ListEnd::kComplete;
  // Where the list was refused: the U line of the fix that did not fit, the
  // line of the long name, or line 1 of UTF-16 text; counted from 1.
  int line = 0;
};

// One number of a U line as the reader took it, by its place in the line.
struct ReadNumber {
  std::size_t digits = 0;  // its first digit; its end when no digit was left
  std::size_t end = 0;     // just behind its last digit
  std::uint16_t value = 0;
};

// What the reader made of one line it read, for an account of the reading.
// A line longer than the limit is read in pieces, each a line to the reader
// with a ReadPiece of its own.
struct ReadPiece {
  enum class Role {
    kULine,          // a U line
    kNameLine,       // the name line of the U line before it, which made a fix
    kBlankNameLine,  // a name line that begins with the 30 spaces that drop a pair
    kListEnd,        // not a U line where one was due: the list ends here
  };
  Role role = Role::kULine;
  int line = 0;            // the file line it lies on, from 1
  bool ends_line = false;  // it holds the file line's newline
  // What the reader saw: the piece up to its first NUL, its newline kept.
  std::string text;
  ReadNumber numbers[kRecordWords];  // kULine only
  std::size_t name_length = 0;       // kNameLine: without the spaces at its end
};

// The account of a reading: every piece the reader read, in order; and when
// the list ended before the end of the text, the first piece of each file
// line after the one it ended at.
struct ListReading {
  std::vector<ReadPiece> pieces;
  std::vector<std::string> unread_lines;
};

// Reads the list from `input` (open in text mode) into the empty `table` and
// `data`. Anything but kComplete means the list must not be written. With a
// `reading`, also gives the account of what was read; the rules are the
// same either way.
ListResult read_fix_list(dos::DosFile& input, FixTable* table, DataArea* data,
                         ListReading* reading = nullptr);

// Why a list that the reader refused (kTooManyFixes, kNameTooLong, kUtf16)
// cannot be written, in the words of fixbuild, which reads it as
// `list_name`; one line, without its line end.
std::string refusal_text(const ListResult& result, const char* list_name);

// Parses the hexadecimal number that starts at the first decimal digit at or
// after *cursor, keeping its last four digits, and moves *cursor behind it;
// 0 with *cursor at the terminator when the text has no further digit.
std::uint16_t parse_hex_word(const char** cursor);

// The same, also setting *digits to the number's first digit (to *cursor's
// new place when the text has none).
std::uint16_t parse_hex_word(const char** cursor, const char** digits);

}  // namespace vtr

#endif  // VANTREL_GENERATOR_FIX_LIST_H_
