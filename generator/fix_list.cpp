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

// The value of a hexadecimal digit, or -1 for any other byte. ASCII only:
// bytes 0x80 to 0xFF separate numbers like any other character, whatever the
// host's locale.
int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// The lines of the list, each as read_line gives it, with the line of the
// file each one starts on (a piece of a long line starts on that line too).
class ListLines {
 public:
  explicit ListLines(dos::DosFile& input) : input_(input) {}

  // Reads the next line into `buffer` (kListLineSize bytes). Returns it, or
  // nullptr at the end of the text or on a read error; *line_number is the
  // file line it starts on, *count its characters before the terminator
  // (NUL bytes of the file among them).
  const char* read(char* buffer, int* line_number, std::size_t* count) {
    const char* line = input_.read_line(buffer, kListLineSize, count);
    if (line == nullptr) return nullptr;
    *line_number = next_line_;
    if (line[*count - 1] == '\n') ++next_line_;
    return line;
  }

 private:
  dos::DosFile& input_;
  int next_line_ = 1;
};

// The end of a sort key: a space, the fix number in five digits counting up
// from 00000, and the terminator.
class KeySuffix {
 public:
  static constexpr std::size_t kSize = kSortKeySuffixSize + 1;  // with the terminator

  const char* text() const { return text_; }

  void advance() {
    for (int i = 5; i >= 1 && ++text_[i] > '9'; --i) text_[i] = '0';
  }

 private:
  char text_[kSize] = {' ', '0', '0', '0', '0', '0', '\0'};
};

bool is_blank(const char* name_line) {
  for (int i = 0; i < kBlankWidth; ++i) {
    // The newline and the terminator are content too, so a shorter line is
    // never blank.
    if (name_line[i] != ' ') return false;
  }
  return true;
}

// The length of `name`, `length` long, without the newline and the spaces
// at its end. A line holds a newline only as its last character. Tabs and a
// lone CR stay, as they always did.
std::size_t trimmed_length(const char* name, std::size_t length) {
  if (length > 0 && name[length - 1] == '\n') --length;
  while (length > 0 && name[length - 1] == ' ') --length;
  return length;
}

// The name, a space and the fix number in five digits ("%s %05d").
void write_sort_key(char* slot, const char* name, std::size_t length, const KeySuffix& suffix) {
  std::memcpy(slot, name, length);
  std::memcpy(slot + length, suffix.text(), KeySuffix::kSize);
}

}  // namespace

std::uint16_t parse_hex_word(const char** cursor) {
  const char* p = *cursor;
  // A number begins with a decimal digit: letters before it are skipped, so
  // a number written only in letters is no number at all.
  while (*p != '\0' && !is_decimal_digit(*p)) ++p;
  // Only the last four digits of a longer number remain, as they did in the
  // 16-bit original.
  unsigned value = 0;
  for (int digit; (digit = hex_digit_value(*p)) >= 0; ++p) value = (value << 4 | digit) & 0xFFFF;
  *cursor = p;
  return static_cast<std::uint16_t>(value);
}

ListResult read_fix_list(dos::DosFile& input, FixTable* table, DataArea* data) {
  ListLines lines(input);
  KeySuffix suffix;
  char buffer[kListLineSize];
  for (;;) {
    int u_line_number = 0;
    std::size_t u_line_count = 0;
    const char* u_line = lines.read(buffer, &u_line_number, &u_line_count);
    if (u_line == nullptr || u_line[0] != 'U') break;
    // The line lasts only until the next read: its words are taken now and
    // kept if the name makes the pair a fix. Both lines are C strings from
    // here on, as they were to the DOS program: a NUL byte in a line ends it.
    std::uint16_t words[kRecordWords];
    // A U line shorter than six characters has no numbers: its words are 0.
    const char* cursor = u_line;
    while (cursor < u_line + kWordsColumn && *cursor != '\0') ++cursor;
    for (std::uint16_t& word : words) word = parse_hex_word(&cursor);

    int name_line_number = 0;
    std::size_t name_count = 0;
    const char* name = lines.read(buffer, &name_line_number, &name_count);
    if (name == nullptr) break;
    if (is_blank(name)) continue;

    if (table->count == kMaxFixes) return {ListEnd::kTooManyFixes, u_line_number};
    std::size_t name_length = trimmed_length(name, std::strlen(name));
    if (name_length > kMaxNameLength) return {ListEnd::kNameTooLong, name_line_number};

    int number = table->count++;
    table->kind[number] = kKindUserFix;
    table->record_offset[number] = static_cast<std::uint32_t>(data->used);
    unsigned char* record = data->bytes + data->used;
    for (int i = 0; i < kRecordWords; ++i) {
      record[2 * i] = static_cast<unsigned char>(words[i] & 0xFF);
      record[2 * i + 1] = static_cast<unsigned char>(words[i] >> 8);
    }
    data->used += kRecordSize;
    table->name_area_size += static_cast<std::uint32_t>(name_length + kEntryOverhead);
    write_sort_key(table->sort_key[number], name, name_length, suffix);
    suffix.advance();
  }
  // read_line ends the same way at the end of the file and on an error.
  if (input.error() != 0) return {ListEnd::kReadError, 0};
  return {ListEnd::kComplete, 0};
}

}  // namespace vtr
