#include "installer/fs_config.h"

#include "dos/ascii.h"
#include "installer/driver_lines.h"

// Implementation details: the table follows the DOS runtime's text reading
// with an 80-byte line buffer (CR LF is one character, a bare LF ends a line
// too, a lone CR is an ordinary character, the first Ctrl-Z ends the text),
// but each entry is kept as the span of file bytes it came from. The edit
// then only cuts one span out of the file, so every other line, the lines
// past the table's 20 entries and whatever follows a Ctrl-Z included, is kept
// byte for byte; the DOS program wrote back only the table and lost the rest.
//
// Two more mends over the DOS program: only an entry that starts a line can
// match, so a long line whose 80th character happens to begin "locator.drv"
// is not cut in two; and the matching line is removed whole, so no tail of a
// long locator line is left behind as a line of its own.

namespace installer {
namespace {

constexpr char kCtrlZ = '\x1a';
constexpr std::string_view kLocatorName = "locator.drv";

// The end of the text: the first Ctrl-Z, or the end of the bytes.
std::size_t text_end(std::string_view text) {
  std::size_t z = text.find(kCtrlZ);
  return z == std::string_view::npos ? text.size() : z;
}

char fold_letter(char c) { return dos::ascii_lower(c); }

// Whether the entry's first characters are the locator driver's name; a CR
// LF counts as one character, but it never matches a letter of the name, so
// comparing bytes gives the same answer.
bool names_locator(std::string_view entry) {
  if (entry.size() < kLocatorName.size()) return false;
  for (std::size_t i = 0; i < kLocatorName.size(); ++i) {
    if (fold_letter(entry[i]) != kLocatorName[i]) return false;
  }
  return true;
}

// The end of the line that starts at `pos`: behind its line end, or at the
// end of the text.
std::size_t line_end(std::string_view text, std::size_t pos, std::size_t end) {
  std::size_t nl = text.substr(0, end).find('\n', pos);
  return nl == std::string_view::npos ? end : nl + 1;
}

}  // namespace

ConfigTable read_config_table(std::string_view text) {
  ConfigTable table;
  const std::size_t end = text_end(text);
  const std::size_t limit = kConfigLineBufferSize - 1;
  std::size_t pos = 0;
  bool at_line_start = true;
  while (table.count < kConfigTableSize && pos < end) {
    ConfigEntry& entry = table.entries[table.count++];
    entry.begin = pos;
    entry.starts_line = at_line_start;
    std::size_t chars = 0;
    bool newline = false;
    while (chars < limit && pos < end && !newline) {
      if (text[pos] == '\r' && pos + 1 < end && text[pos + 1] == '\n') ++pos;
      newline = text[pos] == '\n';
      ++pos;
      ++chars;
    }
    entry.end = pos;
    at_line_start = newline;
  }
  return table;
}

std::size_t find_locator_entry(const ConfigTable& table, std::string_view text) {
  std::size_t found = kConfigTableSize;
  for (std::size_t i = 0; i < table.count; ++i) {
    const ConfigEntry& entry = table.entries[i];
    if (entry.starts_line && names_locator(text.substr(entry.begin, entry.end - entry.begin))) {
      found = i;
    }
  }
  return found;
}

std::string fs_driver_line(std::string_view install_dir) {
  return driver_line_text(kFsDriverLine, install_dir) + "\r\n";
}

FsConfigEdit edit_fs_config(std::string_view file, std::string_view install_dir) {
  // Opening the file for update drops a Ctrl-Z that is its last byte, so that
  // the driver line is not hidden behind it.
  std::string_view text = file;
  if (!text.empty() && text.back() == kCtrlZ) text.remove_suffix(1);

  FsConfigEdit edit;
  ConfigTable table = read_config_table(text);
  std::size_t found = find_locator_entry(table, text);
  edit.drops_ctrl_z = text.size() < file.size();
  if (found == kConfigTableSize) {
    edit.append_at = text.size();
    // The driver line starts a line of its own.
    if (!text.empty() && text.back() != '\n') edit.bytes += "\r\n";
    edit.bytes += fs_driver_line(install_dir);
    std::string after = std::string(text) + edit.bytes;
    edit.lines = line_changes(text, after, {{text.size(), text.size(), text.size(), after.size()}});
    return edit;
  }
  // The rewrite ends the text with the driver line. What follows a Ctrl-Z
  // inside the file stays, but behind the driver line: put after it, the
  // line would be hidden from the simulator, which stops reading at the
  // Ctrl-Z, while the old locator's line and files are gone.
  std::size_t end_of_text = text_end(text);
  std::size_t begin = table.entries[found].begin;
  std::size_t end = line_end(text, begin, end_of_text);
  edit.locator_removed = true;
  edit.bytes.reserve(text.size() + install_dir.size() + 16);
  edit.bytes.append(text.substr(0, begin)).append(text.substr(end, end_of_text - end));
  std::size_t inserted_at = edit.bytes.size();
  if (!edit.bytes.empty() && edit.bytes.back() != '\n') edit.bytes += "\r\n";
  edit.bytes += fs_driver_line(install_dir);
  std::size_t inserted_end = edit.bytes.size();
  edit.bytes.append(text.substr(end_of_text));
  edit.lines = line_changes(
      text, edit.bytes,
      {{begin, end, begin, begin}, {end_of_text, end_of_text, inserted_at, inserted_end}});
  return edit;
}

}  // namespace installer
