#include "installer/install_record.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "dos/file_system.h"
#include "dos/user_files.h"

// Implementation details: a record is one text file of lines, each a key
// and its values separated by tabs, with backslashes, tabs, CRs and line
// feeds in a value written as \\, \t, \r and \n; the bytes of a file go in
// as one value. It is named after the install directory's host folder, so
// that however the directory is typed (c:\vtr, C:\VTR\) its record is found.

namespace installer {
namespace {

constexpr char kFirstLine[] = "vantrel installation record 1";

std::string escaped(std::string_view value) {
  // Room for the most it can grow to: the record is written out again after
  // every change of a run, each path in it escaped anew.
  std::string text;
  text.reserve(2 * value.size());
  for (char c : value) {
    switch (c) {
      case '\\':
        text += "\\\\";
        break;
      case '\t':
        text += "\\t";
        break;
      case '\r':
        text += "\\r";
        break;
      case '\n':
        text += "\\n";
        break;
      default:
        text += c;
    }
  }
  return text;
}

bool unescaped(std::string_view text, std::string* value) {
  value->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      *value += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\':
        *value += '\\';
        break;
      case 't':
        *value += '\t';
        break;
      case 'r':
        *value += '\r';
        break;
      case 'n':
        *value += '\n';
        break;
      default:
        return false;
    }
  }
  return true;
}

// The name of the record of `install_dir` among the user files, "" when
// the directory leads to no folder.
std::string record_name(const std::string& install_dir) {
  std::string folder;
  if (!dos::host_path_of(install_dir, &folder)) return "";
  // FNV-1a, 64 bits: a name of fixed length for any host path.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : folder) hash = (hash ^ c) * 1099511628211ull;
  char name[64];
  std::snprintf(name, sizeof name, "installations/%016llx.record",
                static_cast<unsigned long long>(hash));
  return name;
}

bool is_number(const std::string& text) {
  return !text.empty() && text.size() < 10 &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

void add_line(std::string* text, std::initializer_list<std::string_view> values) {
  bool first = true;
  for (std::string_view value : values) {
    if (!first) *text += '\t';
    *text += first ? std::string(value) : escaped(value);
    first = false;
  }
  *text += '\n';
}

}  // namespace

RecordedConfig& InstallRecord::config(const std::string& path, const std::string& before,
                                      bool existed) {
  for (RecordedConfig& config : configs) {
    if (config.path == path) return config;
  }
  configs.push_back(RecordedConfig{path, existed, before, "", 0});
  return configs.back();
}

std::string record_text(const InstallRecord& record) {
  std::string text = std::string(kFirstLine) + "\n";
  add_line(&text, {"install-dir", record.install_dir});
  add_line(&text, {"zam-dir", record.zam_dir});
  add_line(&text, {"fs-dir", record.fs_dir});
  for (const std::string& path : record.copied) add_line(&text, {"copied", path});
  for (const RecordedConfig& config : record.configs) {
    add_line(&text, {"config", config.path, config.existed ? "1" : "0",
                     std::to_string(config.locator_line), config.before, config.after});
  }
  for (const RecordedFile& file : record.removed)
    add_line(&text, {"removed", file.path, file.host_name, file.bytes});
  return text;
}

bool parse_record(const std::string& text, InstallRecord* record) {
  *record = InstallRecord{};
  record->name.clear();
  std::size_t at = text.find('\n');
  if (at == std::string::npos || text.compare(0, at, kFirstLine) != 0) return false;
  for (++at; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;
    std::vector<std::string> values;
    for (std::size_t start = at;;) {
      std::size_t tab = text.find('\t', start);
      if (tab == std::string::npos || tab > end) tab = end;
      std::string value;
      if (!unescaped(std::string_view(text).substr(start, tab - start), &value)) return false;
      values.push_back(value);
      if (tab == end) break;
      start = tab + 1;
    }
    at = end + 1;
    const std::string& key = values[0];
    if (key == "install-dir" && values.size() == 2) {
      record->install_dir = values[1];
    } else if (key == "zam-dir" && values.size() == 2) {
      record->zam_dir = values[1];
    } else if (key == "fs-dir" && values.size() == 2) {
      record->fs_dir = values[1];
    } else if (key == "copied" && values.size() == 2) {
      record->copied.push_back(values[1]);
    } else if (key == "config" && values.size() == 6 && is_number(values[3])) {
      record->configs.push_back(
          RecordedConfig{values[1], values[2] == "1", values[4], values[5], std::stoul(values[3])});
    } else if (key == "removed" && values.size() == 4) {
      record->removed.push_back(RecordedFile{values[1], values[2], values[3]});
    } else {
      return false;
    }
  }
  return true;
}

bool load_record(const std::string& install_dir, InstallRecord* record) {
  std::string name = record_name(install_dir);
  std::string text;
  if (name.empty() || !dos::read_user_file(name, &text) || !parse_record(text, record))
    return false;
  record->name = name;
  return true;
}

bool save_record(InstallRecord& record) {
  if (record.name.empty()) record.name = record_name(record.install_dir);
  return !record.name.empty() && dos::write_user_file(record.name, record_text(record));
}

void remove_record(const InstallRecord& record) {
  if (!record.name.empty()) dos::remove_user_file(record.name);
}

std::string record_place(InstallRecord&) { return dos::user_file_path("installations"); }

}  // namespace installer
