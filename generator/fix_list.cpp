#include "generator/fix_list.h"

#include <cstring>

// Implementation details: the reading rules are those of the DOS program
// this one replaces, kept byte for byte because users' lists were written
// against them. Lines come from the stream's fgets-like read_line with an
// 80-byte limit, so a long line is read as several lines; only a name line
// that begins with 30 spaces is blank; the numbers of a U line start at its
// sixth character, each at its first decimal digit. What changed is the end
// of a list that does not fit the tables: the old program ran past them, we
// refuse the list and say where.

namespace vtr {
namespace {

// A name line is blank when this many characters at its start are spaces.
constexpr int kBlankWidth = 30;
// The numbers of a U line begin at its sixth character.
constexpr std::size_t kWordsColumn = 5;

// What kListBytes gives as the value of a byte that is no hexadecimal digit.
constexpr unsigned kNotHex = 16;

// How the U line's bytes read. ASCII only: bytes 0x80 to 0xFF separate
// numbers like any other character, whatever the host's locale.
struct ListBytes {
  unsigned char hex_value[256];    // 0 to 15, or kNotHex
  bool ends_skip[256];             // a decimal digit, or the terminator
};

constexpr ListBytes make_list_bytes() {
  ListBytes bytes{};
  for (int c = 0; c < 256; ++c) {
    unsigned value = kNotHex;
    if (c >= '0' && c <= '9') value = static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') value = static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') value = static_cast<unsigned>(c - 'a' + 10);
    bytes.hex_value[c] = static_cast<unsigned char>(value);
    bytes.ends_skip[c] = c == '\0' || (c >= '0' && c <= '9');
  }
  return bytes;
}

constexpr ListBytes kListBytes = make_list_bytes();

// The lines of the list, each as read_line gives it, with the line of the
// file each one starts on (a piece of a long line starts on that line too).
class ListLines {
 public:
  explicit ListLines(dos::DosFile& input) : input_(input) {}

  // Reads the next line into `buffer` (kListLineSize bytes); returns the
  // file line it starts on, or 0 at the end of the text or on a read error.
  int read(char* buffer) {
    std::size_t count = 0;
    if (input_.read_line(buffer, kListLineSize, &count) == nullptr) return 0;
    int line = next_line_;
    if (buffer[count - 1] == '\n') ++next_line_;
    return line;
  }

 private:
  dos::DosFile& input_;
  int next_line_ = 1;
};

// The fix number as the five digits of a sort key, counting up from 00000.
class FixNumberText {
 public:
  const char* digits() const { return digits_; }

  void advance() {
    for (int i = 4; i >= 0 && ++digits_[i] > '9'; --i) digits_[i] = '0';
  }

 private:
  char digits_[5] = {'0', '0', '0', '0', '0'};
};

bool is_blank(const char* name_line) {
  for (int i = 0; i < kBlankWidth; ++i) {
    // The newline and the terminator are content too, so a shorter line is
    // never blank.
    if (name_line[i] != ' ') return false;
  }
  return true;
}

// Cuts newlines and spaces from the end of `name`, `length` long; returns
// its new length. Tabs and a lone CR stay, as they always did.
std::size_t trim_name(char* name, std::size_t length) {
  while (length > 0 && (name[length - 1] == '\n' || name[length - 1] == ' ')) {
    name[--length] = '\0';
  }
  return length;
}

// The name, a space and the fix number in five digits ("%s %05d"). The line
// buffer is longer than a slot, so the slot is filled from it in one piece.
void write_sort_key(char* slot, const char* name_line, std::size_t length, const char* digits) {
  static_assert(kListLineSize >= kSortKeySize, "a slot is copied whole from a line");
  std::memcpy(slot, name_line, kSortKeySize);
  slot[length] = ' ';
  std::memcpy(slot + length + 1, digits, 5);
  slot[length + 6] = '\0';
}

}  // namespace

std::uint16_t parse_hex_word(const char** cursor) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
  // A number begins with a decimal digit: letters before it are skipped, so
  // a number written only in letters is no number at all.
  while (!kListBytes.ends_skip[*p]) ++p;
  // Kept in more than 16 bits and cut at the end: only the last four digits
  // of a longer number remain, as they did in the 16-bit original.
  unsigned value = 0;
  for (unsigned digit = kListBytes.hex_value[*p]; digit != kNotHex;
       digit = kListBytes.hex_value[*++p]) {
    value = value << 4 | digit;
  }
  *cursor = reinterpret_cast<const char*>(p);
  return static_cast<std::uint16_t>(value & 0xFFFF);
}

ListResult read_fix_list(dos::DosFile& input, FixTable* table, DataArea* data) {
  ListLines lines(input);
  FixNumberText number_text;
  // Cleared once: sort keys are copied from the name line in one piece,
  // bytes behind its end included.
  char u_line[kListLineSize] = {};
  char name[kListLineSize] = {};
  for (;;) {
    int u_line_number = lines.read(u_line);
    if (u_line_number == 0 || u_line[0] != 'U') break;
    int name_line_number = lines.read(name);
    if (name_line_number == 0) break;
    if (is_blank(name)) continue;

    if (table->count == kMaxFixes) return {ListEnd::kTooManyFixes, u_line_number};
    // Both lines are C strings from here on, as they were to the DOS
    // program: a NUL byte in a line ends it.
    std::size_t name_length = trim_name(name, std::strlen(name));
    if (name_length > kMaxNameLength) return {ListEnd::kNameTooLong, name_line_number};

    int number = table->count++;
    table->kind[number] = kKindUserFix;
    table->record_offset[number] = static_cast<std::uint32_t>(data->used);
    // A U line shorter than six characters has no numbers: its words are 0.
    const char* cursor = u_line;
    while (cursor < u_line + kWordsColumn && *cursor != '\0') ++cursor;
    unsigned char* record = data->bytes + data->used;
    for (int i = 0; i < kRecordWords; ++i) {
      std::uint16_t word = parse_hex_word(&cursor);
      record[2 * i] = static_cast<unsigned char>(word & 0xFF);
      record[2 * i + 1] = static_cast<unsigned char>(word >> 8);
    }
    data->used += kRecordSize;
    table->name_area_size += static_cast<std::uint32_t>(name_length + kEntryOverhead);
    write_sort_key(table->sort_key[number], name, name_length, number_text.digits());
    number_text.advance();
  }
  // read_line ends the same way at the end of the file and on an error.
  if (input.error() != 0) return {ListEnd::kReadError, 0};
  return {ListEnd::kComplete, 0};
}

}  // namespace vtr
