#include "dos/drive_map.h"

#include "dos/machine.h"

namespace dos {

int drive_index(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  return -1;
}

static std::string trim_blanks(const std::string& text) {
  std::string::size_type first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  std::string::size_type last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

DriveMap parse_drive_map(const char* value, const std::string& home,
                         const std::string& start_folder) {
  Host& host = current_machine().host();
  DriveMap map;
  if (value == nullptr) {
    if (!home.empty()) map.folders[2] = host.join(home, "dos");
    return map;
  }
  std::string text = value;
  std::string::size_type start = 0;
  while (start <= text.size()) {
    std::string::size_type end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string entry = trim_blanks(text.substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;  // "c=/a;;d=/b" and a trailing ";" are harmless
    std::string::size_type equals = entry.find('=');
    std::string letter = equals == std::string::npos ? "" : trim_blanks(entry.substr(0, equals));
    std::string folder = equals == std::string::npos ? "" : trim_blanks(entry.substr(equals + 1));
    // "c:=/x" is a natural way to write it too.
    if (letter.size() == 2 && letter[1] == ':') letter.resize(1);
    if (letter.size() != 1 || drive_index(letter[0]) < 0 || folder.empty()) {
      map.bad_entries.push_back(entry);
      continue;
    }
    if (!host.is_absolute(folder) && !start_folder.empty()) folder = host.join(start_folder, folder);
    map.folders[drive_index(letter[0])] = folder;
  }
  return map;
}

}  // namespace dos
