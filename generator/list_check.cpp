#include "generator/list_check.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/shown_text.h"

// Implementation details: how a line "looks" is how a person reads it. The
// numbers of a U line look like words, separated by spaces, tabs or commas;
// a word looks like one number when it is hexadecimal digits that begin
// with a decimal digit (a leading + and a trailing h, as in +2 and 3h, read
// as written too), and five digits or more look like their value, so 0FFFF
// is FFFF as the guide advises. A name looks like the characters one sees:
// a space or a tab at its end is not seen, though a tab is kept, and a
// character of UTF-8 text looks like one character where DOS shows each of
// its bytes as one. Everything the reader takes otherwise is told, from the
// places the reader recorded, never found again here.

namespace vtr {
namespace {

using Role = ReadPiece::Role;

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_letter(char c) { return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool is_letter_or_digit(char c) {
  return is_decimal_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// What a person puts between two numbers.
bool is_word_break(char c) { return c == ' ' || c == '\t' || c == ','; }

std::string_view without_newline(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string quoted(std::string_view text) { return "'" + dos::shown_text(text) + "'"; }

std::string hex_word(std::uint16_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(4, '0');
  for (std::size_t i = 4; i-- > 0; value = static_cast<std::uint16_t>(value >> 4))
    text[i] = kDigits[value & 0xF];
  return text;
}

// `bytes` written as \xNN each, as vtrdump shows bytes above 7F.
std::string hex_bytes(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    char shown[5];
    std::snprintf(shown, sizeof shown, "\\x%02X",
                  static_cast<unsigned>(static_cast<unsigned char>(c)));
    text += shown;
  }
  return text;
}

std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Whether a person would take `text` for a U line: a U of either case after
// any spaces, then a space or a digit, and a later word that begins with a
// digit ("U2 TOWER" is a name).
bool looks_like_u_line(std::string_view text) {
  std::size_t at = text.find_first_not_of(" \t");
  if (at == std::string_view::npos || (text[at] != 'U' && text[at] != 'u')) return false;
  ++at;
  if (at == text.size() || !(is_word_break(text[at]) || is_decimal_digit(text[at]))) return false;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (is_decimal_digit(text[i]) && is_word_break(text[i - 1])) return true;
  }
  return false;
}

// Whether a person would take `word` for a number (or a try at one): it
// holds a decimal digit, or it is all hexadecimal letters.
bool looks_like_number(std::string_view word) {
  return std::any_of(word.begin(), word.end(), is_decimal_digit) ||
         std::all_of(word.begin(), word.end(), is_hex_letter);
}

// A word of a U line, text[begin, end), and the numbers the reader found in it.
struct Word {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::vector<const ReadNumber*> numbers;
};

bool reads_as_written(std::string_view text, const Word& word) {
  if (word.numbers.size() != 1) return false;
  std::size_t begin = word.begin;
  std::size_t end = word.end;
  if (text[begin] == '+') ++begin;
  if (end - begin > 1 && (text[end - 1] == 'h' || text[end - 1] == 'H')) --end;
  const ReadNumber& number = *word.numbers.front();
  if (number.digits != begin || number.end != end) return false;
  // Leading zeros beyond four digits change nothing.
  for (std::size_t i = begin; i + 4 < end; ++i) {
    if (text[i] != '0') return false;
  }
  return true;
}

// What is wrong with one word, or "" when it reads as written.
std::string word_trap(std::string_view text, const Word& word) {
  std::string_view shown = text.substr(word.begin, word.end - word.begin);
  if (word.numbers.empty()) {
    // Without a digit, only a word of hexadecimal letters looks like a
    // number; other text between the numbers reads as nothing, as it looks.
    return looks_like_number(shown)
               ? quoted(shown) + " is skipped: a number begins with a digit 0 to 9"
               : "";
  }
  if (reads_as_written(text, word)) return "";
  std::string trap = quoted(shown) + " reads as";
  for (const ReadNumber* number : word.numbers) trap += " " + hex_word(number->value);
  const ReadNumber& first = *word.numbers.front();
  if (first.digits > word.begin && is_hex_letter(text[first.digits - 1])) {
    trap += ": a number begins with a digit 0 to 9";
  } else if (word.numbers.size() == 1 && first.digits == word.begin && first.end == word.end) {
    trap += ": only the last four digits count";
  }
  return trap;
}

// What a U line was read as, when that is not what it looks like.
std::string u_line_clause(const ReadPiece& piece) {
  std::string_view text = without_newline(piece.text);
  std::string traps;
  auto add_trap = [&traps](const std::string& trap) {
    if (!traps.empty()) traps += "; ";
    traps += trap;
  };
  std::string_view skipped = text.substr(1, std::min(text.size(), kWordsColumn) - 1);
  if (std::any_of(skipped.begin(), skipped.end(), is_letter_or_digit)) {
    add_trap(quoted(skipped) + " in columns 2 to 5 is skipped");
  }
  const ReadNumber& fifth = piece.numbers[kRecordWords - 1];
  bool five_read = fifth.digits < fifth.end;
  std::size_t unread_from = std::string_view::npos;
  Word word;
  for (std::size_t at = std::min(text.size(), kWordsColumn); at < text.size();) {
    if (is_word_break(text[at])) {
      ++at;
      continue;
    }
    word.numbers.clear();
    word.begin = at;
    while (at < text.size() && !is_word_break(text[at])) ++at;
    word.end = at;
    if (five_read && word.begin >= fifth.end) {
      if (looks_like_number(text.substr(word.begin, word.end - word.begin)) &&
          unread_from == std::string_view::npos) {
        unread_from = word.begin;
      }
      continue;
    }
    for (const ReadNumber& number : piece.numbers) {
      if (number.digits < number.end && number.digits >= word.begin && number.digits < word.end) {
        word.numbers.push_back(&number);
      }
    }
    std::string trap = word_trap(text, word);
    if (!trap.empty()) add_trap(trap);
  }
  if (unread_from != std::string_view::npos) {
    std::string_view rest = text.substr(unread_from);
    rest.remove_suffix(rest.size() - rest.find_last_not_of(" \t") - 1);
    add_trap(quoted(rest) + " is not read: a U line has five numbers");
  }
  if (traps.empty()) return "";
  std::string clause = "read as";
  for (const ReadNumber& number : piece.numbers) clause.append(" ").append(hex_word(number.value));
  return clause.append(": ").append(traps);
}

// What is said of the blanks at the end of a name line: those dropped,
// and those kept in `name` as read; "" when there are none.
std::string end_blanks_note(std::string_view name, bool spaces_dropped) {
  std::string_view kept = name.substr(name.find_last_not_of(" \t") + 1);
  if (kept.empty()) return spaces_dropped ? "the spaces at its end are dropped" : "";
  std::size_t spaces = static_cast<std::size_t>(std::count(kept.begin(), kept.end(), ' '));
  std::size_t tabs = kept.size() - spaces;
  std::string blanks = tabs == 1 ? "tab" : "tabs";
  if (spaces > 0) blanks = std::string(spaces == 1 ? "space" : "spaces") + " and " + blanks;
  std::string stay = kept.size() == 1 ? " stays" : " stay";
  if (spaces_dropped) {
    return "the spaces at its end are dropped, the " + blanks + " before them" + stay +
           " part of the name";
  }
  return "the " + blanks + " at its end" + stay + " part of the name";
}

// The length of the UTF-8 character that begins at name[at], a byte above
// 7F; 1 when the bytes there are no such character.
std::size_t utf8_length(std::string_view name, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(name[i]); };
  std::size_t length = byte(at) >= 0xF0 ? 4 : byte(at) >= 0xE0 ? 3 : 2;
  if (byte(at) < 0xC2 || byte(at) > 0xF4 || at + length > name.size()) return 1;
  for (std::size_t i = at + 1; i < at + length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// What is said of each character of `name` that is stored as bytes above
// 7F, once for each such character, in the order of the name.
std::vector<std::string> high_byte_notes(std::string_view name) {
  std::vector<std::string> notes;
  std::vector<std::string_view> told;
  for (std::size_t at = 0; at < name.size();) {
    if (static_cast<unsigned char>(name[at]) < 0x80) {
      ++at;
      continue;
    }
    std::string_view character = name.substr(at, utf8_length(name, at));
    at += character.size();
    if (std::find(told.begin(), told.end(), character) != told.end()) continue;
    told.push_back(character);
    std::string count = std::to_string(character.size());
    notes.push_back(
        character.size() == 1
            ? "the byte " + hex_bytes(character) + " is shown by DOS as its code page has it"
            : quoted(character) + " is stored as the " + count + " bytes " + hex_bytes(character) +
                  ", which DOS shows as " + count + " characters");
  }
  return notes;
}

// What a name line was read as, when that is not what it looks like;
// `u_line` is the file line of its U line, `rest_of_line` whether the
// piece is the rest of a long line.
std::string name_clause(const ReadPiece& piece, int u_line, bool rest_of_line) {
  std::string_view text = without_newline(piece.text);
  auto of_fix = [u_line] { return " of the fix of line " + std::to_string(u_line); };
  if (piece.role == Role::kBlankNameLine) {
    return std::string(rest_of_line ? "its rest begins" : "begins") + " with " +
           std::to_string(kBlankWidth) + " spaces, so the fix of line " + std::to_string(u_line) +
           " is dropped";
  }
  auto name = [&] { return quoted(text.substr(0, piece.name_length)); };
  if (rest_of_line) {
    if (text.empty()) {
      return std::to_string(kListLineSize - 1) +
             " characters long: its line end is read as a line of its own, the empty name" +
             of_fix() + ", so the pairs are out of step from here";
    }
    return "its rest is read as the name " + name() + of_fix();
  }
  if (piece.name_length == 0) return "read as the empty name" + of_fix();
  if (looks_like_u_line(text)) {
    return "read as the name " + name() + of_fix() +
           ", not as a U line: the pairs are out of step from here";
  }
  std::string_view stored = text.substr(0, piece.name_length);
  std::vector<std::string> notes = high_byte_notes(stored);
  std::string blanks = end_blanks_note(stored, piece.name_length < text.size());
  if (!blanks.empty()) notes.insert(notes.begin(), blanks);
  if (notes.empty()) return "";
  std::string clause = "read as the name " + name() + ": " + notes.front();
  for (std::size_t i = 1; i < notes.size(); ++i) clause += "; " + notes[i];
  return clause;
}

// Where the list ended, when anything that looks like part of a list is
// lost there: the line that ended it, `rest_of_line` when that is the rest
// of a long line, and the lines after it.
std::string end_clause(const ReadPiece& piece, bool rest_of_line,
                       const std::vector<std::string>& unread) {
  std::size_t u_lines = 0;
  bool lost = looks_like_u_line(piece.text);
  for (const std::string& line : unread) {
    if (looks_like_u_line(line)) ++u_lines;
    if (!is_blank(line)) lost = true;
  }
  if (!lost) return "";
  std::string_view text = without_newline(piece.text);
  std::string clause;
  if (!rest_of_line) {
    clause = "the list ends here: " + (text.empty() ? std::string("an empty line") : quoted(text)) +
             " is read where a U line is due";
  } else if (text.empty()) {
    clause = "its line end is read where a U line is due, so the list ends here";
  } else {
    clause = "its rest, " + quoted(text) + ", is read where a U line is due, so the list ends here";
  }
  if (!unread.empty()) {
    clause += "; " + counted(unread.size(), "more line is", "more lines are") + " not read";
    if (unread.size() == 1) {
      clause += u_lines == 1 ? ", a U line" : "";
    } else if (u_lines == 0) {
      clause += ", none of them a U line";
    } else {
      clause +=
          ", " + std::to_string(u_lines) + " of them " + (u_lines == 1 ? "a U line" : "U lines");
    }
  }
  return clause;
}

// Said of a file line read in pieces, when its later pieces were read as
// lines of the list. (A line of exactly the limit is told by the name its
// line end gives.)
std::string long_line_clause(const ReadPiece* pieces, std::size_t count) {
  if (count == 2 && pieces[1].text == "\n") return "";
  return "longer than " + std::to_string(kListLineSize - 1) + " characters: read in pieces of " +
         std::to_string(kListLineSize - 1) +
         ", each as a line of its own, so the pairs are out of step from here";
}

}  // namespace

std::string explain_reading(const ListReading& reading, const ListResult& result,
                            const char* list_name) {
  // Each clause with its line, in the order said; told by line, and a
  // line's clauses in that order.
  std::vector<std::pair<int, std::string>> said;
  auto say = [&](int line, std::string clause) {
    if (!clause.empty()) said.emplace_back(line, std::move(clause));
  };
  std::size_t count = reading.pieces.size();
  // The name line that the fix beyond the limit would have had is not read
  // as a name: the list stops at its U line.
  if (result.end == ListEnd::kTooManyFixes && count > 0) --count;

  int u_line = 0;
  for (std::size_t i = 0; i < count;) {
    // One file line at a time, with all its pieces.
    const ReadPiece* pieces = &reading.pieces[i];
    int line = pieces->line;
    std::size_t on_line = 0;
    for (; i < count && reading.pieces[i].line == line; ++i) ++on_line;
    bool pairs_read = std::any_of(pieces + 1, pieces + on_line, [](const ReadPiece& piece) {
      return piece.role != Role::kListEnd;
    });
    if (pairs_read) say(line, long_line_clause(pieces, on_line));
    for (const ReadPiece* piece = pieces; piece != pieces + on_line; ++piece) {
      switch (piece->role) {
        case Role::kULine:
          u_line = piece->line;
          if (piece != pieces) {
            say(line,
                "its rest, " + quoted(without_newline(piece->text)) + ", is read as a U line");
          }
          say(line, u_line_clause(*piece));
          break;
        case Role::kNameLine:
        case Role::kBlankNameLine:
          say(line, name_clause(*piece, u_line, piece != pieces));
          break;
        case Role::kListEnd:
          say(line, end_clause(*piece, piece != pieces, reading.unread_lines));
          break;
      }
    }
  }
  if (result.end == ListEnd::kComplete && count > 0 &&
      reading.pieces[count - 1].role == Role::kULine) {
    say(reading.pieces[count - 1].line,
        "the file ends before the name line of this U line: the U line is dropped");
  }
  std::string refusal = refusal_text(result, list_name);
  if (!refusal.empty()) say(result.line, "fixbuild stops here: " + refusal);

  std::stable_sort(said.begin(), said.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text;
  for (std::size_t i = 0; i < said.size(); ++i) {
    if (i > 0 && said[i].first == said[i - 1].first) {
      text += "; ";
    } else {
      if (i > 0) text += '\n';
      text.append("line ").append(std::to_string(said[i].first)).append(": ");
    }
    text += said[i].second;
  }
  if (!said.empty()) text += '\n';
  return text;
}

}  // namespace vtr
