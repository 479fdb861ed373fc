#include "generator/fix_list.h"

#include <cstring>
#include <string>

// Implementation details: the reading rules are those of the DOS program
// this one replaces, kept byte for byte because users' lists were written
// against them. Lines come from the stream's fgets-like read_line with an
// 80-byte limit, so a long line is read as several lines; only a name line
// that begins with 30 spaces is blank; the numbers of a U line start at its
// sixth character, each at its first decimal digit. What changed is the end
// of a list that does not fit the tables: the old program ran past them, we
// refuse the list and say where. And a fault mended: a list saved by
// Notepad as "UTF-8 with BOM" read as no fixes at all, since its first line
// began with the mark and not with U, and a UTF-16 one likewise; now the
// mark is passed over and UTF-16 text is refused, so that neither replaces
// a good MINE.VTR with an empty one.

namespace vtr {
namespace {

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

// A UTF-8 byte order mark, which Notepad writes at the start of a file saved
// as "UTF-8 with BOM". No DOS text begins with it.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr std::size_t kUtf8MarkSize = 3;

// Whether `line`, the first line of a file (`count` characters), is UTF-16
// text: its byte order mark, either way round, or a NUL in every other
// place, as the ASCII characters of UTF-16 text without a mark have.
bool is_utf16(const char* line, std::size_t count) {
  if (count >= 2 &&
      ((line[0] == '\xFF' && line[1] == '\xFE') || (line[0] == '\xFE' && line[1] == '\xFF')))
    return true;
  if (line[count - 1] == '\n') --count;
  if (count < 2) return false;
  for (std::size_t first = 0; first < 2; ++first) {
    std::size_t i = first;
    while (i < count && line[i] == '\0') i += 2;
    if (i >= count) return true;
  }
  return false;
}

// The lines of the list, each as read_line gives it, with the line of the
// file each one starts on (a piece of a long line starts on that line too).
// A UTF-8 byte order mark at the very start is passed over as if it were
// not there: the first line is read as it would be without it.
class ListLines {
 public:
  explicit ListLines(dos::DosFile& input) : input_(input) {}

  // Reads the next line into `buffer` (kListLineSize bytes). Returns it, or
  // nullptr at the end of the text, on a read error, or when the text is
  // UTF-16 (utf16()); *line_number is the file line it starts on, *count
  // its characters before the terminator (NUL bytes of the file among them).
  const char* read(char* buffer, int* line_number, std::size_t* count) {
    const char* line = input_.read_line(buffer, kListLineSize, count);
    if (line == nullptr) return nullptr;
    if (!started_) {
      started_ = true;
      if (is_utf16(line, *count)) {
        utf16_ = true;
        return nullptr;
      }
      if (!pass_utf8_mark(buffer, count)) return nullptr;
    }
    *line_number = next_line_;
    if (line[*count - 1] == '\n') ++next_line_;
    return line;
  }

  bool utf16() const { return utf16_; }

 private:
  // Takes the mark off the first line, reading what the limit then leaves
  // room for; false when nothing but the mark was read.
  bool pass_utf8_mark(char* buffer, std::size_t* count) {
    if (*count < kUtf8MarkSize || std::memcmp(buffer, kUtf8Mark, kUtf8MarkSize) != 0) return true;
    bool was_cut = buffer[*count - 1] != '\n' && *count == kListLineSize - 1;
    *count -= kUtf8MarkSize;
    std::memmove(buffer, buffer + kUtf8MarkSize, *count + 1);
    std::size_t more = 0;
    if (was_cut && input_.read_line(buffer + *count, kUtf8MarkSize + 1, &more) != nullptr) {
      *count += more;
    }
    return *count > 0;
  }

  dos::DosFile& input_;
  int next_line_ = 1;
  bool started_ = false;
  bool utf16_ = false;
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

// Reads the rest of the text after the line that ended the list, file line
// `end_line`, keeping the first piece of each later file line.
void read_unread_lines(ListLines& lines, char* buffer, int end_line, ListReading* reading) {
  int last_line = end_line;
  int line_number = 0;
  std::size_t count = 0;
  while (const char* line = lines.read(buffer, &line_number, &count)) {
    if (line_number == last_line) continue;
    last_line = line_number;
    reading->unread_lines.emplace_back(line);
  }
}

}  // namespace

std::uint16_t parse_hex_word(const char** cursor) {
  const char* digits = nullptr;
  return parse_hex_word(cursor, &digits);
}

std::uint16_t parse_hex_word(const char** cursor, const char** digits) {
  const char* p = *cursor;
  // A number begins with a decimal digit: letters before it are skipped, so
  // a number written only in letters is no number at all.
  while (*p != '\0' && !is_decimal_digit(*p)) ++p;
  *digits = p;
  // Only the last four digits of a longer number remain, as they did in the
  // 16-bit original.
  unsigned value = 0;
  for (int digit; (digit = hex_digit_value(*p)) >= 0; ++p) value = (value << 4 | digit) & 0xFFFF;
  *cursor = p;
  return static_cast<std::uint16_t>(value);
}

ListResult read_fix_list(dos::DosFile& input, FixTable* table, DataArea* data,
                         ListReading* reading) {
  ListLines lines(input);
  KeySuffix suffix;
  char buffer[kListLineSize];
  // The account of the reading is kept only when it is asked for: the rules
  // below are the same either way, and a plain run takes no memory for it.
  auto note = [&](ReadPiece::Role role, const char* line, int number, std::size_t count) {
    if (reading == nullptr) return static_cast<ReadPiece*>(nullptr);
    ReadPiece& piece = reading->pieces.emplace_back();
    piece.role = role;
    piece.line = number;
    piece.ends_line = line[count - 1] == '\n';
    piece.text = line;
    return &piece;
  };
  for (;;) {
    int u_line_number = 0;
    std::size_t u_line_count = 0;
    const char* u_line = lines.read(buffer, &u_line_number, &u_line_count);
    if (u_line == nullptr) break;
    if (u_line[0] != 'U') {
      if (reading != nullptr) {
        note(ReadPiece::Role::kListEnd, u_line, u_line_number, u_line_count);
        read_unread_lines(lines, buffer, u_line_number, reading);
      }
      break;
    }
    ReadPiece* u_piece = note(ReadPiece::Role::kULine, u_line, u_line_number, u_line_count);
    // The line lasts only until the next read: its words are taken now and
    // kept if the name makes the pair a fix. Both lines are C strings from
    // here on, as they were to the DOS program: a NUL byte in a line ends it.
    std::uint16_t words[kRecordWords];
    // A U line shorter than six characters has no numbers: its words are 0.
    const char* cursor = u_line;
    while (cursor < u_line + kWordsColumn && *cursor != '\0') ++cursor;
    for (int i = 0; i < kRecordWords; ++i) {
      const char* digits = nullptr;
      words[i] = parse_hex_word(&cursor, &digits);
      if (u_piece != nullptr) {
        u_piece->numbers[i] = {static_cast<std::size_t>(digits - u_line),
                               static_cast<std::size_t>(cursor - u_line), words[i]};
      }
    }

    int name_line_number = 0;
    std::size_t name_count = 0;
    const char* name = lines.read(buffer, &name_line_number, &name_count);
    if (name == nullptr) break;
    if (is_blank(name)) {
      note(ReadPiece::Role::kBlankNameLine, name, name_line_number, name_count);
      continue;
    }
    ReadPiece* name_piece = note(ReadPiece::Role::kNameLine, name, name_line_number, name_count);

    if (table->count == kMaxFixes) return {ListEnd::kTooManyFixes, u_line_number};
    std::size_t name_length = trimmed_length(name, std::strlen(name));
    if (name_piece != nullptr) name_piece->name_length = name_length;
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
  if (lines.utf16()) return {ListEnd::kUtf16, 1};
  // read_line ends the same way at the end of the file and on an error.
  if (input.error() != 0) return {ListEnd::kReadError, 0};
  return {ListEnd::kComplete, 0};
}

std::string refusal_text(const ListResult& result, const char* list_name) {
  std::string at = std::string(" in ") + list_name + " at line " + std::to_string(result.line);
  switch (result.end) {
    case ListEnd::kTooManyFixes:
      return "Too many fixes" + at + ": at most " + std::to_string(kMaxFixes) + " fit";
    case ListEnd::kNameTooLong:
      return "Fix name too long" + at + ": at most " + std::to_string(kMaxNameLength) +
             " characters fit";
    case ListEnd::kUtf16:
      return std::string(list_name) +
             " is saved as UTF-16, which holds no DOS text; save it as plain text (in "
             "Notepad: File, Save As, Encoding ANSI or UTF-8) and run fixbuild again";
    case ListEnd::kComplete:
    case ListEnd::kReadError:
      break;
  }
  return "";
}

}  // namespace vtr
