#include "dos/dos_name.h"

#include <algorithm>
#include <map>

// Implementation details: the rules are those DOSBox 0.74 applies, measured
// by running it (doc/dos_conventions.md lists them with the cases).
//
// A typed name loses every space, may hold one dot, and is cut to 8
// characters before the dot and 3 after it; a dot with nothing behind it
// goes. The characters DOSBox refuses are refused wherever they stand, even
// in the part that is cut off. DOSBox itself accepts '*' and '?' in a name it
// makes, but MS-DOS treats them as wildcards and a Windows host cannot hold
// them, so they are refused here too. Bytes above 0x7F are refused: DOSBox
// refuses nearly all of them, and a host name made of such a byte would not
// be text on today's hosts.
//
// A host name is "short" when DOSBox takes it as it stands: no space, no
// leading dot, at most 8 bytes before its last dot and 3 after it. Any other
// name, and a short name whose capitals an earlier entry of the folder has
// already taken, gets a made-up name: its first characters in capitals (up
// to the first dot, spaces dropped), '~' and a number, and the first three
// characters behind its last dot. The numbers count up for each stem in the
// order the host lists the folder, as DOSBox counts them when it first reads
// the folder.

namespace dos {
namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool refused_in_name(unsigned char c) {
  if (c < 0x20 || c >= 0x7f) return true;
  switch (c) {
    case '"':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
    case '*':
    case '?':
    case '\\':
    case '/':
      return true;
    default:
      return false;
  }
}

std::string upper_without_spaces(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ') out += upper(c);
  }
  return out;
}

bool is_short_host_name(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.find(' ') != std::string::npos) return false;
  std::string::size_type dot = name.rfind('.');
  if (dot == std::string::npos) return name.size() <= 8;
  return dot <= 8 && name.size() - dot - 1 <= 3;
}

// The capitals of a short host name; a dot with nothing behind it goes.
std::string short_view(const std::string& name) {
  std::string view;
  for (char c : name) view += upper(c);
  if (!view.empty() && view.back() == '.') view.pop_back();
  return view;
}

// The stem and extension a made-up name is built from.
void made_up_parts(const std::string& name, std::string* stem, std::string* ext) {
  std::string::size_type start = name.find_first_not_of('.');
  std::string rest = start == std::string::npos ? "" : name.substr(start);
  std::string::size_type first_dot = rest.find('.');
  std::string::size_type last_dot = rest.rfind('.');
  *stem = upper_without_spaces(rest.substr(0, first_dot)).substr(0, 6);
  *ext = last_dot == std::string::npos
             ? ""
             : upper_without_spaces(std::string_view(rest).substr(last_dot + 1)).substr(0, 3);
}

}  // namespace

bool dos_name(std::string_view typed, std::string* name) {
  std::string text;
  for (char c : typed) {
    if (c == ' ') continue;
    if (refused_in_name(static_cast<unsigned char>(c))) return false;
    text += upper(c);
  }
  std::string::size_type dot = text.find('.');
  std::string base = text.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : text.substr(dot + 1);
  if (ext.find('.') != std::string::npos) return false;
  if (base.empty() && ext.empty()) return false;
  *name = base.substr(0, 8);
  if (!ext.empty()) *name += "." + ext.substr(0, 3);
  return true;
}

std::vector<std::string> dos_view_of_folder(const std::vector<std::string>& host_names) {
  std::vector<std::string> views;
  views.reserve(host_names.size());
  std::map<std::string, bool> taken;
  std::map<std::string, int> numbers;
  for (const std::string& host_name : host_names) {
    if (is_short_host_name(host_name)) {
      std::string view = short_view(host_name);
      if (!taken[view]) {
        taken[view] = true;
        views.push_back(view);
        continue;
      }
    }
    std::string stem;
    std::string ext;
    made_up_parts(host_name, &stem, &ext);
    std::string tail = "~" + std::to_string(++numbers[stem]);
    std::string view = stem.substr(0, 8 - std::min<std::size_t>(tail.size(), 8)) + tail;
    if (!ext.empty()) view += "." + ext;
    views.push_back(view);
  }
  return views;
}

bool dos_names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

}  // namespace dos
