#include "vtrdump/fix_database_reader.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vtrdump {

// Implementation details: the reader shares nothing with the generator but
// the layout constants, so that a mistake of the writer shows up here as a
// difference instead of being repeated. Every read goes through the bounds
// checks below; offsets taken from the file are widened to 64 bits before
// any sum, so no value in the file can wrap an index around.

namespace {

using vtr::kIndexCells;
using vtr::kNameAreaOffset;
using vtr::kRecordSize;

std::uint16_t word_at(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

std::uint32_t dword_at(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(word_at(bytes, offset)) |
         static_cast<std::uint32_t>(word_at(bytes, offset + 2)) << 16;
}

std::string number(std::uint64_t value) { return std::to_string(value); }

std::string at(std::size_t offset) { return "offset " + number(offset) + ": "; }

std::string quoted(std::string_view name) { return "'" + escape_name(name) + "'"; }

std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
  return text;
}

// The index letter of a name byte: its capital for a letter, '@' for any
// other byte.
int index_letter(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c;
  if (c >= 'a' && c <= 'z') return c - ('a' - 'A');
  return '@';
}

// The value the filling rule compares: small letters count as capitals, and
// bytes 0x80 to 0xFF are negative, as the DOS compiler's signed char made
// them. So such a byte never moves the index to a later letter.
int compare_value(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - ('a' - 'A');
  return c < 0x80 ? c : c - 0x100;
}

// The byte at `i` of a name, or the NUL that ends it.
unsigned char name_byte(std::string_view name, std::size_t i) {
  return i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
}

// The index the generator fills for these entries in this order: a cell is
// set to an entry when its first letter moves past the current row, or its
// second past the current column within the row.
std::array<std::uint32_t, kIndexCells> filled_index(const std::vector<NameEntry>& entries) {
  std::array<std::uint32_t, kIndexCells> index{};
  int first = '@';
  int second = '@';
  for (const NameEntry& entry : entries) {
    unsigned char c0 = name_byte(entry.name, 0);
    unsigned char c1 = name_byte(entry.name, 1);
    if (compare_value(c0) > first) {
      first = index_letter(c0);
      second = index_letter(c1);
    } else if (compare_value(c1) > second) {
      second = index_letter(c1);
    } else {
      continue;
    }
    index[static_cast<std::size_t>(
        vtr::index_cell(static_cast<char>(first), static_cast<char>(second)))] =
        static_cast<std::uint32_t>(entry.offset);
  }
  return index;
}

// The sort key the generator orders by: the name, a space, the fix number
// in at least five digits; compared byte by byte as unsigned values.
std::string sort_key(const NameEntry& entry) {
  char digits[24];
  std::snprintf(digits, sizeof digits, " %05zu", entry.fix_number);
  return std::string(entry.name) + digits;
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  FixDatabase read() {
    if (!read_header()) return std::move(db_);
    if (read_data_offset()) {
      read_entries();
      check_order();
      check_records_used();
      if (db_.entries_complete) check_index();
    }
    return std::move(db_);
  }

 private:
  void problem(std::string text) { db_.problems.push_back(std::move(text)); }

  bool read_header() {
    if (bytes_.size() < kNameAreaOffset) {
      problem("the file is " + number(bytes_.size()) + " bytes long, shorter than the " +
              number(kNameAreaOffset) + "-byte header");
      return false;
    }
    db_.has_header = true;
    db_.marker = word_at(bytes_, vtr::kMarkerOffset);
    db_.data_offset = dword_at(bytes_, vtr::kDataOffsetOffset);
    for (std::size_t cell = 0; cell < db_.index.size(); ++cell) {
      db_.index[cell] = dword_at(bytes_, vtr::kIndexOffset + cell * vtr::kIndexCellSize);
    }
    if (db_.marker != vtr::kMarker) {
      problem(at(vtr::kMarkerOffset) + "the marker is 0x" + hex4(db_.marker) + ", not 0x" +
              hex4(vtr::kMarker));
    }
    return true;
  }

  // Checks D against the header and the file's length; false when the name
  // entries and the records cannot be told apart.
  bool read_data_offset() {
    std::uint64_t data = db_.data_offset;
    std::string what = at(vtr::kDataOffsetOffset) + "the data area offset D = " + number(data);
    if (data < kNameAreaOffset) {
      problem(what + " lies inside the header, which ends at " + number(kNameAreaOffset));
      return false;
    }
    if (data > bytes_.size()) {
      problem(what + " lies beyond the end of the file (" + number(bytes_.size()) + " bytes)");
      return false;
    }
    std::uint64_t record_bytes = bytes_.size() - data;
    db_.record_count = static_cast<std::size_t>(record_bytes / kRecordSize);
    if (record_bytes % kRecordSize != 0) {
      problem(what + " leaves " + number(record_bytes) +
              " bytes for the fix records, not a whole number of " + number(kRecordSize) +
              "-byte records");
    }
    return true;
  }

  void read_entries() {
    std::size_t data = db_.data_offset;
    std::string_view area = bytes_.substr(0, data);
    std::size_t pos = kNameAreaOffset;
    while (pos < data) {
      std::size_t name_start = pos + vtr::kEntryNameOffset;
      std::size_t nul = name_start < data ? area.find('\0', name_start) : area.npos;
      if (nul == area.npos) {
        problem(at(pos) +
                "the name entry runs past the end of the name area at D = " + number(data));
        return;
      }
      NameEntry entry;
      entry.offset = pos;
      entry.kind = static_cast<std::uint8_t>(bytes_[pos + vtr::kEntryKindOffset]);
      entry.record_offset = dword_at(bytes_, pos + vtr::kEntryRecordOffset);
      entry.name = bytes_.substr(name_start, nul - name_start);
      read_record(&entry);
      db_.entries.push_back(entry);
      pos = nul + 1;
    }
    db_.entries_complete = true;
  }

  void read_record(NameEntry* entry) {
    std::string what = at(entry->offset) + "the name entry " + quoted(entry->name);
    if (entry->kind != vtr::kKindUserFix) {
      problem(what + " has kind " + number(entry->kind) + ", not " + number(vtr::kKindUserFix));
    }
    std::uint64_t record = entry->record_offset;
    std::uint64_t data = db_.data_offset;
    std::uint64_t end = data + db_.record_count * kRecordSize;
    if (record < data || record + kRecordSize > end) {
      problem(what + " has the record offset " + number(record) +
              ", outside the data area of whole records (" + number(data) + " to " + number(end) +
              ")");
      return;
    }
    if ((record - data) % kRecordSize != 0) {
      problem(what + " has the record offset " + number(record) + ", which is not D plus a " +
              "multiple of " + number(kRecordSize));
      return;
    }
    entry->has_record = true;
    entry->fix_number = static_cast<std::size_t>((record - data) / kRecordSize);
    for (int i = 0; i < vtr::kRecordWords; ++i) {
      entry->words[static_cast<std::size_t>(i)] =
          word_at(bytes_, static_cast<std::size_t>(record) + 2 * static_cast<std::size_t>(i));
    }
  }

  // Neighbours must be in ascending order of their sort keys; an entry
  // without a record has no key, so the pairs around it are not compared.
  void check_order() {
    for (std::size_t i = 1; i < db_.entries.size(); ++i) {
      const NameEntry& before = db_.entries[i - 1];
      const NameEntry& entry = db_.entries[i];
      if (!before.has_record || !entry.has_record) continue;
      if (sort_key(before) < sort_key(entry)) continue;
      problem(at(entry.offset) + "the names are out of order: " + quoted(entry.name) + " (fix " +
              number(entry.fix_number) + ") comes after " + quoted(before.name) + " (fix " +
              number(before.fix_number) + ")");
    }
  }

  // Each record belongs to exactly one name entry.
  void check_records_used() {
    std::vector<std::pair<std::size_t, const NameEntry*>> owners;
    for (const NameEntry& entry : db_.entries) {
      if (entry.has_record) owners.emplace_back(entry.fix_number, &entry);
    }
    std::stable_sort(owners.begin(), owners.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < owners.size(); ++i) {
      if (owners[i].first != owners[i - 1].first) continue;
      problem(at(owners[i].second->offset) + "the name entry " + quoted(owners[i].second->name) +
              " has the same record offset, " + number(owners[i].second->record_offset) +
              ", as the entry at offset " + number(owners[i - 1].second->offset));
    }
    if (db_.entries_complete && db_.entries.size() != db_.record_count) {
      problem("the file holds " + number(db_.entries.size()) + " name entries but " +
              number(db_.record_count) + " fix records");
    }
  }

  std::string describe_cell_value(std::uint32_t value) const {
    if (value == 0) return "0";
    return number(value) + " (" + quoted(entry_at(db_, value)->name) + ")";
  }

  void check_index() {
    std::array<std::uint32_t, kIndexCells> expected = filled_index(db_.entries);
    for (int cell = 0; cell < kIndexCells; ++cell) {
      std::uint32_t value = db_.index[static_cast<std::size_t>(cell)];
      std::uint32_t want = expected[static_cast<std::size_t>(cell)];
      if (value == want) continue;
      std::string what =
          at(vtr::kIndexOffset + static_cast<std::size_t>(cell) * vtr::kIndexCellSize) +
          "the index cell " + index_cell_name(cell) + " holds ";
      if (value != 0 && entry_at(db_, value) == nullptr) {
        problem(what + number(value) + ", not the start of a name entry");
      } else {
        problem(what + describe_cell_value(value) + ", the filling rule gives " +
                describe_cell_value(want));
      }
    }
  }

  std::string_view bytes_;
  FixDatabase db_;
};

}  // namespace

FixDatabase read_fix_database(std::string_view bytes) { return Reader(bytes).read(); }

const NameEntry* entry_at(const FixDatabase& database, std::uint32_t offset) {
  auto it = std::lower_bound(
      database.entries.begin(), database.entries.end(), offset,
      [](const NameEntry& entry, std::uint32_t value) { return entry.offset < value; });
  if (it == database.entries.end() || it->offset != offset) return nullptr;
  return &*it;
}

std::string index_cell_name(int cell) {
  return {static_cast<char>('@' + cell / vtr::kIndexLetters),
          static_cast<char>('@' + cell % vtr::kIndexLetters)};
}

std::string escape_name(std::string_view name) {
  // A damaged file can hold a name of any length, and one entry can be named
  // in many lines (up to one an index cell); showing the start of a long name
  // keeps every report line short.
  constexpr std::size_t kShownBytes = 64;
  std::string out;
  std::size_t shown = std::min(name.size(), kShownBytes);
  for (std::size_t i = 0; i < shown; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool edge_space = c == ' ' && (i == 0 || i + 1 == name.size());
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c > 0x7E || edge_space) {
      char text[8];
      std::snprintf(text, sizeof text, "\\x%02X", c);
      out += text;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (shown < name.size()) out += "... (" + number(name.size()) + " bytes)";
  return out;
}

}  // namespace vtrdump
