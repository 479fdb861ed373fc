// Any bytes as MINE.IN, through the fix list reader and the database writer
// together. Either the list is refused cleanly, exactly where a plain model
// of the reading rules says it does not fit the tables, or the database
// written must pass an independent reader (header, marker, data offset,
// length D + 10 x N, entries that end exactly at D, each pointing at its own
// record, names in sorted order, index cells at entry starts) and hold what
// the model read: every fix's name and words, and the index its filling rule
// gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_file.h"
#include "dos/machine.h"
#include "fuzz/dos_text_model.h"
#include "fuzz/fuzz_folder.h"
#include "generator/fix_database.h"
#include "generator/fix_list.h"
#include "generator/list_check.h"

namespace {

// The model's limits and sizes, written out rather than taken from the
// generator's headers, so that a wrong constant there shows here.
constexpr int kMaxFixes = 1000;
constexpr std::size_t kMaxName = 33;
constexpr int kLineSize = 80;
constexpr std::size_t kHeaderSize = 2956;
constexpr std::size_t kRecord = 10;

struct ModelFix {
  std::string name;
  unsigned char record[kRecord];
};

struct ModelList {
  vtr::ListEnd end = vtr::ListEnd::kComplete;
  int line = 0;  // where a limit was crossed, counted from 1
  std::vector<ModelFix> fixes;
};

// The text of a line up to its first NUL, as C string functions see it.
std::string c_string(const std::string& line) { return line.substr(0, line.find('\0')); }

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The five words of a U line: from its sixth character, each number starts at
// a decimal digit and keeps its last four hexadecimal digits.
void read_words(const std::string& u_line, unsigned char* record) {
  std::string text = c_string(u_line);
  std::size_t at = std::min<std::size_t>(text.size(), 5);
  for (int w = 0; w < 5; ++w) {
    while (at < text.size() && !(text[at] >= '0' && text[at] <= '9')) ++at;
    unsigned value = 0;
    for (; at < text.size() && is_hex_digit(text[at]); ++at) {
      char c = text[at];
      int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
      value = (value * 16 + static_cast<unsigned>(digit)) & 0xFFFF;
    }
    record[2 * w] = static_cast<unsigned char>(value & 0xFF);
    record[2 * w + 1] = static_cast<unsigned char>(value >> 8);
  }
}

// Whether the first line is UTF-16 text: a byte order mark either way
// round, or a NUL in every other place of the line without its newline.
bool is_utf16(std::string line) {
  if (line.rfind("\xFF\xFE", 0) == 0 || line.rfind("\xFE\xFF", 0) == 0) return true;
  if (line.back() == '\n') line.pop_back();
  if (line.size() < 2) return false;
  for (std::size_t first = 0; first < 2; ++first) {
    bool nuls = true;
    for (std::size_t i = first; i < line.size(); i += 2) nuls = nuls && line[i] == '\0';
    if (nuls) return true;
  }
  return false;
}

ModelList read_model(const std::string& bytes) {
  std::string text = fuzz::decode_dos_text(bytes);
  std::vector<std::string> lines = fuzz::split_lines(text, kLineSize);
  ModelList list;
  if (!lines.empty() && is_utf16(lines.front())) {
    list.end = vtr::ListEnd::kUtf16;
    list.line = 1;
    return list;
  }
  // A UTF-8 byte order mark at the start is read as if it were not there.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) lines = fuzz::split_lines(text.substr(3), kLineSize);
  // The file line each piece starts on.
  std::vector<int> line_numbers;
  int next = 1;
  for (const std::string& line : lines) {
    line_numbers.push_back(next);
    if (line.back() == '\n') ++next;
  }

  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::string& u_line = lines[i];
    const std::string& name_line = lines[i + 1];
    if (u_line[0] != 'U') break;
    if (name_line.size() >= 30 && name_line.find_first_not_of(' ') >= 30) continue;
    std::string name = c_string(name_line);
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    if (list.fixes.size() == kMaxFixes) {
      list.end = vtr::ListEnd::kTooManyFixes;
      list.line = line_numbers[i];
      return list;
    }
    if (name.size() > kMaxName) {
      list.end = vtr::ListEnd::kNameTooLong;
      list.line = line_numbers[i + 1];
      return list;
    }
    ModelFix fix;
    fix.name = name;
    read_words(u_line, fix.record);
    list.fixes.push_back(fix);
  }
  return list;
}

std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::string sort_key(const std::string& name, std::size_t fix) {
  char number[8];
  std::snprintf(number, sizeof number, " %05zu", fix);
  return name + number;
}

int index_letter(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 'A' && c <= 'Z') return c;
  return '@';
}

int compared_value(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  return c < 0x80 ? c : c - 256;
}

struct Entry {
  std::size_t offset;
  std::string name;
  std::size_t fix;
};

// Reads `db` as a reader outside the generator would, checking its structure
// as it goes, and returns its entries in file order.
std::vector<Entry> read_database(const std::string& db) {
  FUZZ_CHECK(db.size() >= kHeaderSize, "shorter than the header");
  FUZZ_CHECK(
      static_cast<unsigned char>(db[34]) == 0xFF && static_cast<unsigned char>(db[35]) == 0xFF,
      "no marker");
  std::size_t d = u32_at(db, 36);
  FUZZ_CHECK(d >= kHeaderSize && d <= db.size(), "data offset outside the file");
  FUZZ_CHECK((db.size() - d) % kRecord == 0, "length is not D + 10 x N");
  std::size_t n = (db.size() - d) / kRecord;

  std::vector<Entry> entries;
  std::vector<bool> fixes(n, false);
  std::string previous_key;
  for (std::size_t at = kHeaderSize; at < d;) {
    FUZZ_CHECK(at + 6 <= d, "an entry runs into the records");
    FUZZ_CHECK(db[at] == 6, "entry kind is not 6");
    std::size_t record = u32_at(db, at + 1);
    FUZZ_CHECK(record >= d && record < db.size() && (record - d) % kRecord == 0,
               "record offset not at a record");
    std::size_t nul = db.find('\0', at + 5);
    FUZZ_CHECK(nul != std::string::npos && nul < d, "name without its NUL in the name area");
    Entry entry{at, db.substr(at + 5, nul - at - 5), (record - d) / kRecord};
    FUZZ_CHECK(!fixes[entry.fix], "two entries share a record");
    fixes[entry.fix] = true;
    std::string key = sort_key(entry.name, entry.fix);
    FUZZ_CHECK(entries.empty() || previous_key < key,
               "names out of order at entry " + std::to_string(entries.size()));
    previous_key = std::move(key);
    entries.push_back(std::move(entry));
    at = nul + 1;
  }
  FUZZ_CHECK(entries.size() == n, "entries and records differ in number");

  std::vector<bool> starts(d, false);
  for (const Entry& entry : entries) starts[entry.offset] = true;
  for (int cell = 0; cell < 729; ++cell) {
    std::uint32_t value = u32_at(db, 40 + 4 * static_cast<std::size_t>(cell));
    FUZZ_CHECK(value == 0 || (value < d && starts[value]),
               "index cell " + std::to_string(cell) + " not at an entry");
  }
  return entries;
}

// The index cells the filling rule gives for `entries` in sorted order.
std::vector<std::uint32_t> model_index(const std::vector<Entry>& entries) {
  std::vector<std::uint32_t> cells(729, 0);
  int first = '@', second = '@';
  for (const Entry& entry : entries) {
    unsigned char c0 = entry.name.empty() ? 0 : static_cast<unsigned char>(entry.name[0]);
    unsigned char c1 = entry.name.size() < 2 ? 0 : static_cast<unsigned char>(entry.name[1]);
    if (compared_value(c0) > first) {
      first = index_letter(c0);
      second = index_letter(c1);
    } else if (compared_value(c1) > second) {
      second = index_letter(c1);
    } else {
      continue;
    }
    cells[static_cast<std::size_t>(27 * (first - '@') + (second - '@'))] =
        static_cast<std::uint32_t>(entry.offset);
  }
  return cells;
}

void check_database(const std::string& db, const ModelList& model) {
  std::vector<Entry> entries = read_database(db);
  FUZZ_CHECK(entries.size() == model.fixes.size(), "not every fix was written");
  std::size_t d = u32_at(db, 36);
  for (const Entry& entry : entries) {
    const ModelFix& fix = model.fixes[entry.fix];
    FUZZ_CHECK(entry.name == fix.name, "fix " + std::to_string(entry.fix) + " has the wrong name");
    FUZZ_CHECK(db.compare(d + kRecord * entry.fix, kRecord,
                          reinterpret_cast<const char*>(fix.record), kRecord) == 0,
               "fix " + std::to_string(entry.fix) + " has the wrong words");
  }
  std::vector<std::uint32_t> cells = model_index(entries);
  for (std::size_t cell = 0; cell < cells.size(); ++cell) {
    FUZZ_CHECK(u32_at(db, 40 + 4 * cell) == cells[cell],
               "index cell " + std::to_string(cell) + " differs from the filling rule");
  }
}

// One reading of MINE.IN into tables as big as the program's static ones,
// which start zeroed. The fuzzer keeps its two readings' tables from one
// input to the next: some 55 KiB taken and given back twice an input, or
// even cleared whole, cost the sanitizers more than a short list's reading.
struct Reading {
  std::unique_ptr<vtr::FixTable> table = std::make_unique<vtr::FixTable>();
  std::vector<unsigned char> area = std::vector<unsigned char>(vtr::kDataAreaSize, 0);
  vtr::DataArea data;

  vtr::ListResult read(vtr::ListReading* account) {
    clear();
    data.bytes = area.data();
    dos::DosFile input;
    FUZZ_CHECK(input.open("MINE.IN", dos::OpenMode::kRead, dos::DataMode::kText), "cannot open");
    return vtr::read_fix_list(input, table.get(), &data, account);
  }

  // Makes the tables all zero again. A reading, and the writer after it,
  // write only the rows and records of the fixes read, so those are all
  // that the last input left.
  void clear() {
    for (int i = 0; i < table->count; ++i) {
      table->kind[i] = 0;
      table->record_offset[i] = 0;
      std::memset(table->sort_key[i], 0, sizeof table->sort_key[i]);
    }
    table->count = 0;
    table->name_area_size = 0;
    std::fill_n(area.begin(), data.used, 0);
    data = vtr::DataArea();
  }
};

// The two readings; never destroyed at exit, as libFuzzer may stop the
// process from anywhere.
Reading& plain_reading() {
  static Reading* reading = new Reading();
  return *reading;
}

Reading& accounted_reading() {
  static Reading* reading = new Reading();
  return *reading;
}

// The account of the accounted reading, emptied after each input but kept
// with the room it grew to: growing it piece by piece again for every long
// list cost as much as reading it.
vtr::ListReading& kept_account() {
  static vtr::ListReading* account = new vtr::ListReading();
  return *account;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  ModelList model = read_model(bytes);
  fuzz::Run run;
  fuzz::put_file("MINE.IN", bytes);

  Reading& plain = plain_reading();
  vtr::ListResult list = plain.read(nullptr);
  FUZZ_CHECK(list.end == model.end, "the list ended otherwise than the model says");

  // Read again with the account of the reading, as fixbuild --check reads:
  // the same rules give the same end and the same fixes, and the account
  // can be told whatever the bytes.
  Reading& accounted = accounted_reading();
  vtr::ListReading& account = kept_account();
  vtr::ListResult checked = accounted.read(&account);
  FUZZ_CHECK(checked.end == list.end && checked.line == list.line,
             "the account of the reading ends otherwise");
  FUZZ_CHECK(accounted.table->count == plain.table->count &&
                 accounted.data.used == plain.data.used && accounted.area == plain.area,
             "the account of the reading read other fixes");
  vtr::explain_reading(account, checked, "MINE.IN");
  // Emptied within the input that filled it: a line kept in it from one
  // input to the next leaves the input with more blocks taken than given
  // back, and libFuzzer runs every such input again to look for a leak.
  account.pieces.clear();
  account.unread_lines.clear();

  auto& table = plain.table;
  vtr::DataArea& data_area = plain.data;
  if (list.end != vtr::ListEnd::kComplete) {
    FUZZ_CHECK(list.line == model.line, "refused at line " + std::to_string(list.line) +
                                            ", the model says " + std::to_string(model.line));
    return 0;
  }
  FUZZ_CHECK(table->count == static_cast<int>(model.fixes.size()), "fix count differs");

  // The database goes to the stream a FileChange gives its new content (a
  // host descriptor's), without the lock, the temporary file and the rename
  // around it, which no byte of the database depends on.
  int fd = fuzz::create_file("MINE.VTR");
  FUZZ_CHECK(fd >= 0, "cannot create");
  dos::DosFile output;
  FUZZ_CHECK(output.open_descriptor(dos::current_machine().host(), fd, dos::DataMode::kBinary),
             "cannot open the new file's stream");
  FUZZ_CHECK(vtr::write_fix_database(output, table.get(), data_area), "write failed");
  FUZZ_CHECK(output.close(), "the database's stream failed");
  FUZZ_CHECK(dos::current_machine().host().close_file(fd), "cannot close");
  check_database(fuzz::get_file("MINE.VTR"), model);
  return 0;
}
