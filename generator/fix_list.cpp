#include "generator/fix_list.h"

#include <algorithm>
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

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// The value of hexadecimal digit `c`, or -1. ASCII only: bytes 0x80 to 0xFF
// separate numbers like any other character, whatever the host's locale.
int hex_digit_value(char c) {
  if (is_decimal_digit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The lines of the list, each as read_line gives it, with the line of the
// file each one starts on (a piece of a long line starts on that line too).
class ListLines {
 public:
  explicit ListLines(dos::DosFile& input) : input_(input) {}

  // Reads the next line into `buffer` (kListLineSize bytes); returns the file
  // line it starts on, or 0 at the end of the text or on a read error.
  int read(char* buffer) {
    // Cleared first, so that a newline found behind a NUL byte of the text
    // is this line's own.
    std::memset(buffer, 0, kListLineSize);
    if (input_.read_line(buffer, kListLineSize) == nullptr) return 0;
    int line = next_line_;
    if (std::memchr(buffer, '\n', kListLineSize - 1) != nullptr) ++next_line_;
    return line;
  }

 private:
  dos::DosFile& input_;
  int next_line_ = 1;
};

bool is_blank(const char* name_line) {
  for (int i = 0; i < kBlankWidth; ++i) {
    // The newline and the terminator are content too, so a shorter line is
    // never blank.
    if (name_line[i] != ' ') return false;
  }
  return true;
}

// Cuts newlines and spaces from the end of `name`; returns its new length.
// Tabs and a lone CR stay, as they always did.
std::size_t trim_name(char* name) {
  std::size_t length = std::strlen(name);
  while (length > 0 && (name[length - 1] == '\n' || name[length - 1] == ' ')) {
    name[--length] = '\0';
  }
  return length;
}

void append_word(DataArea* data, std::uint16_t word) {
  data->bytes[data->used] = static_cast<unsigned char>(word & 0xFF);
  data->bytes[data->used + 1] = static_cast<unsigned char>(word >> 8);
  data->used += 2;
}

// The name, a space and the fix number in five digits ("%s %05d").
void write_sort_key(char* slot, const char* name, std::size_t length, int number) {
  std::memset(slot, 0, kSortKeySize);
  std::memcpy(slot, name, length);
  slot[length] = ' ';
  for (std::size_t i = length + 5; i > length; --i) {
    slot[i] = static_cast<char>('0' + number % 10);
    number /= 10;
  }
}

}  // namespace

std::uint16_t parse_hex_word(const char** cursor) {
  const char* p = *cursor;
  // A number begins with a decimal digit: letters before it are skipped, so
  // a number written only in letters is no number at all.
  while (*p != '\0' && !is_decimal_digit(*p)) ++p;
  std::uint16_t value = 0;
  for (int digit = hex_digit_value(*p); digit >= 0; digit = hex_digit_value(*++p)) {
    value = static_cast<std::uint16_t>(value * 16 + digit);
  }
  *cursor = p;
  return value;
}

ListResult read_fix_list(dos::DosFile& input, FixTable* table, DataArea* data) {
  ListLines lines(input);
  char u_line[kListLineSize];
  char name[kListLineSize];
  for (;;) {
    int u_line_number = lines.read(u_line);
    if (u_line_number == 0 || u_line[0] != 'U') break;
    int name_line_number = lines.read(name);
    if (name_line_number == 0) break;
    if (is_blank(name)) continue;

    if (table->count == kMaxFixes) return {ListEnd::kTooManyFixes, u_line_number};
    std::size_t length = trim_name(name);
    if (length > kMaxNameLength) return {ListEnd::kNameTooLong, name_line_number};

    int number = table->count++;
    table->kind[number] = kKindUserFix;
    table->record_offset[number] = static_cast<std::uint32_t>(data->used);
    // A U line shorter than six characters has no numbers: its words are 0.
    const char* cursor = u_line + std::min(std::strlen(u_line), kWordsColumn);
    for (int i = 0; i < kRecordWords; ++i) append_word(data, parse_hex_word(&cursor));
    table->name_area_size += static_cast<std::uint32_t>(length + kEntryOverhead);
    write_sort_key(table->sort_key[number], name, length, number);
  }
  // read_line ends the same way at the end of the file and on an error.
  if (input.error() != 0) return {ListEnd::kReadError, 0};
  return {ListEnd::kComplete, 0};
}

}  // namespace vtr
