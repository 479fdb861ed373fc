#include "installer/zam_config.h"

#include "installer/driver_lines.h"

namespace installer {

std::string zam_config_addition(std::string_view file_end, std::string_view install_dir) {
  std::string text;
  // Whatever ends the file (a lone CR, a Ctrl-Z, nothing at all) but a
  // newline would run the driver line into the last line.
  if (file_end.empty() || file_end.back() != '\n') text += '\n';
  text += driver_line_text(kZamDriverLine, install_dir);
  text += '\n';
  return text;
}

ZamConfigEdit edit_zam_config(std::string_view file, std::string_view install_dir) {
  ZamConfigEdit edit;
  edit.addition = zam_config_addition(file, install_dir);
  std::string after(file);
  for (char c : edit.addition) {
    if (c == '\n') after += '\r';
    after += c;
  }
  edit.lines = line_changes(file, after, {{file.size(), file.size(), file.size(), after.size()}});
  return edit;
}

}  // namespace installer
