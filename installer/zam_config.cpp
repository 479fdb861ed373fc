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

}  // namespace installer
