// Reading a user fix database (MINE.VTR) from its bytes, trusting none of
// them: the reader takes the header, walks the name entries, finds each fix's
// record and works out the two-letter index that the filling rule gives for
// the names as they stand, and it names every way in which the bytes differ
// from a well-formed database. It never reads outside the bytes it is given,
// whatever they hold.
#ifndef VANTREL_VTRDUMP_FIX_DATABASE_READER_H_
#define VANTREL_VTRDUMP_FIX_DATABASE_READER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/fix_database_layout.h"

namespace vtrdump {

// One name entry as the file holds it.
struct NameEntry {
  std::size_t offset = 0;  // file offset of the entry's kind byte
  std::uint8_t kind = 0;
  std::uint32_t record_offset = 0;
  std::string_view name;       // the bytes before the NUL, inside the file's bytes
  bool has_record = false;     // record_offset starts a whole record of the data area
  std::size_t fix_number = 0;  // the record's number, when has_record
  std::array<std::uint16_t, vtr::kRecordWords> words{};  // the record, when has_record
};

// What the reader found in a database.
struct FixDatabase {
  // Whether the file is long enough for the header; nothing else is read
  // when it is not.
  bool has_header = false;
  std::uint16_t marker = 0;
  std::uint32_t data_offset = 0;  // D
  std::array<std::uint32_t, vtr::kIndexCells> index{};
  // The name entries in file order, as far as they could be walked.
  std::vector<NameEntry> entries;
  // Whether the entries fill the name area exactly, from its start to D.
  bool entries_complete = false;
  // The whole records between D and the end of the file.
  std::size_t record_count = 0;
  // Every problem found, one sentence each: the header, the entries, then the
  // index.
  std::vector<std::string> problems;
};

// Reads the database held in `bytes` and checks it.
FixDatabase read_fix_database(std::string_view bytes);

// The name entry that starts at file offset `offset`, or nullptr.
const NameEntry* entry_at(const FixDatabase& database, std::uint32_t offset);

// The two index letters of cell number `cell`, as in "AL" or "@A".
std::string index_cell_name(int cell);

// `name` made safe and unambiguous to print: a backslash, a byte outside
// printable ASCII and a space at either end are written as \\ and \xNN; a
// name longer than 64 bytes shows its first 64 and its length.
std::string escape_name(std::string_view name);

}  // namespace vtrdump

#endif  // VANTREL_VTRDUMP_FIX_DATABASE_READER_H_
