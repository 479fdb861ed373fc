#include "vtrdump/fix_database_dump.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vtrdump {

// Implementation details: names are padded to the longest one so that the
// columns line up, but only up to the longest name the generator writes: a
// damaged file may hold a name of megabytes, and padding every line to it
// would multiply the output; an empty name shows as "" so that its line still starts
// with something. A fix whose record cannot be found shows ---- for its
// words, and a cell that points at no entry shows the bare offset: the
// listing describes damaged files too, the problems come separately.

namespace {

std::string shown_name(std::string_view name) {
  return name.empty() ? std::string("\"\"") : escape_name(name);
}

}  // namespace

std::string format_fix_database(const FixDatabase& database) {
  if (!database.has_header) return "";
  std::vector<std::string> names;
  std::size_t width = 0;
  for (const NameEntry& entry : database.entries) {
    names.push_back(shown_name(entry.name));
    width = std::max(width, std::min(names.back().size(), vtr::kMaxNameLength));
  }

  std::string out;
  char text[64];
  for (std::size_t i = 0; i < database.entries.size(); ++i) {
    const NameEntry& entry = database.entries[i];
    out += names[i];
    if (names[i].size() < width) out.append(width - names[i].size(), ' ');
    std::snprintf(text, sizeof text, "  %3u  %08X ", static_cast<unsigned>(entry.kind),
                  static_cast<unsigned>(entry.record_offset));
    out += text;
    for (std::uint16_t word : entry.words) {
      if (entry.has_record) {
        std::snprintf(text, sizeof text, " %04X", static_cast<unsigned>(word));
        out += text;
      } else {
        out += " ----";
      }
    }
    out += '\n';
  }

  std::size_t count = database.entries.size();
  out += std::to_string(count) + (count == 1 ? " fix\n" : " fixes\n");

  for (int cell = 0; cell < vtr::kIndexCells; ++cell) {
    std::uint32_t value = database.index[static_cast<std::size_t>(cell)];
    if (value == 0) continue;
    out += index_cell_name(cell) + " -> ";
    if (const NameEntry* entry = entry_at(database, value)) {
      out += shown_name(entry->name);
    } else {
      std::snprintf(text, sizeof text, "offset %08X, no name entry there",
                    static_cast<unsigned>(value));
      out += text;
    }
    out += '\n';
  }
  return out;
}

}  // namespace vtrdump
