#include "dos/dos_name.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "dos/ascii.h"
#include "dos/made_up_names.h"

// Implementation details: the rules are those DOSBox 0.74 applies when it
// reads a host folder into its cache of names and when it looks a name up
// there (doc/dos_conventions.md states them for a user).
//
// A typed name loses every space, may hold one dot, and is cut to 8
// characters before the dot and 3 after it; a dot with nothing behind it
// goes. Besides letters, digits and the punctuation DOS takes, DOSBox takes
// five bytes above 0x7F (0xA0, 0xBD, 0xE5, 0xF6 and 0xFF) and refuses every
// other; a refused byte counts wherever it stands, even in the part that is
// cut off. DOSBox also takes '*' and '?' in a name it makes, but MS-DOS treats
// them as wildcards and a Windows host cannot hold them, so they are refused
// here.
//
// A host folder is read once, entry by entry in the order the host lists
// it, "." and ".." included. Each name is taken in capitals (A to Z only)
// without its spaces; when more than three characters follow its first dot,
// its leading dots go. It is kept as it is unless a space or a leading dot
// went, more than 8 characters stand before its first dot, or an entry read
// before already shows that name; otherwise it is made up: the characters
// before the first dot (as many as the number leaves room for in 8), '~',
// the number, and the last dot with up to three characters behind it. The
// number is one more than that of a made-up name read before whose
// characters in front of its '~' the new name starts with (with a longer
// stem, as many more as its number is short of 8): DOSBox finds that name by
// halving its list of made-up names in name order, and from the one it
// meets takes the last of the run that agree. So a number depends on every
// name read before and on their order: numbers are skipped at times, and two
// entries can get the same name, of which a lookup finds the one that
// halving the list of all names meets first.
//
// DOSBox-X makes up a name too for a name with a leading dot, and for any
// name DOS could not hold (a second dot, a character DOS refuses, more than
// three characters after the dot), its refused characters turned into '_'.

namespace dos {
namespace {

char upper(char c) { return ascii_upper(c); }

bool allowed_in_typed_name(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '$':
    case '#':
    case '@':
    case '(':
    case ')':
    case '!':
    case '%':
    case '{':
    case '}':
    case '`':
    case '~':
    case '_':
    case '-':
    case '.':
    case '&':
    case '\'':
    case '+':
    case '^':
    case 0xa0:
    case 0xbd:
    case 0xe5:
    case 0xf6:
    case 0xff:
      return true;
    default:
      return false;
  }
}

// The characters DOSBox-X does not keep in a name it shows.
bool refused_by_dosbox_x(unsigned char c) {
  if (c <= ' ' || c == 0x7f) return true;
  switch (c) {
    case '"':
    case '+':
    case '=':
    case ',':
    case ';':
    case ':':
    case '<':
    case '>':
    case '[':
    case ']':
    case '|':
    case '\\':
    case '?':
    case '*':
      return true;
    default:
      return false;
  }
}

// Whether DOS could hold `name` as it stands, as DOSBox-X judges it.
bool holds_as_8_3(const std::string& name) {
  std::string::size_type dot = name.find('.');
  std::string stem = name.substr(0, dot);
  if (stem.empty() || stem.size() > 8) return false;
  if (dot == std::string::npos) {
    return std::none_of(stem.begin(), stem.end(),
                        [](char c) { return refused_by_dosbox_x(static_cast<unsigned char>(c)); });
  }
  std::string ext = name.substr(dot + 1);
  if (ext.size() > 3 || ext.find('.') != std::string::npos) return false;
  std::string both = stem + ext;
  return std::none_of(both.begin(), both.end(),
                      [](char c) { return refused_by_dosbox_x(static_cast<unsigned char>(c)); });
}

// DOSBox drops a trailing dot from a name it keeps or looks up, but leaves
// "." and ".." whole.
void drop_trailing_dot(std::string* name) {
  if (name->size() < 2 || name->back() != '.' || *name == "..") return;
  name->pop_back();
}

// The byte C's tolower gives for a char, negative above 0x7F as a char is.
int lower_as_c(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  return static_cast<signed char>(c);
}

// The short name Wine makes for a host name (four characters, '~', three
// of a hash, the extension). DOSBox finds an entry by it too, so that a
// program run under Wine and then in DOSBox finds what it wrote.
std::string wine_name(const std::string& name) {
  static const char kHashChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  static const std::string kRefused = std::string("*?<>|\"+=,;[] \xe5~.");
  if (name.empty()) return "";
  std::uint32_t hash = 0xbeef;
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    hash = ((hash << 3) ^ (hash >> 5) ^ static_cast<std::uint32_t>(lower_as_c(name[i])) ^
            (static_cast<std::uint32_t>(lower_as_c(name[i + 1])) << 8)) &
           0xffff;
  }
  hash = ((hash << 3) ^ (hash >> 5) ^ static_cast<std::uint32_t>(lower_as_c(name.back()))) & 0xffff;
  std::string::size_type ext = std::string::npos;
  for (std::size_t i = 1; i + 1 < name.size(); ++i) {
    if (name[i] == '.') ext = i;
  }
  auto shown = [](char c) {
    return (static_cast<unsigned char>(c) >= 0x80 || kRefused.find(c) != std::string::npos)
               ? '_'
               : upper(c);
  };
  std::string out;
  for (std::size_t i = 0; i < 4 && i < name.size() && i != ext; ++i) out += shown(name[i]);
  out.append(5 - out.size(), '~');
  out += kHashChars[(hash >> 10) & 0x1f];
  out += kHashChars[(hash >> 5) & 0x1f];
  out += kHashChars[hash & 0x1f];
  if (ext != std::string::npos) {
    out += '.';
    for (std::size_t i = ext + 1; i < ext + 4 && i < name.size(); ++i) out += shown(name[i]);
  }
  return out;
}

bool looks_like_wine_name(const std::string& name) {
  return name.size() >= 8 && name[4] == '~' && name[5] != '.' && name[6] != '.' && name[7] != '.';
}

// The entry of the folder read so far that DOS finds as `name`, or -1.
int look_up(const FolderView& view, std::string name) {
  if (view.sorted.empty()) return -1;
  drop_trailing_dot(&name);
  long at = halving_search(view.sorted.size(), [&](std::size_t position) {
    int order = name.compare(view.dos_names[view.sorted[position]]);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
  });
  if (at >= 0) return static_cast<int>(view.sorted[static_cast<std::size_t>(at)]);
  if (!looks_like_wine_name(name)) return -1;
  for (std::size_t index : view.sorted) {
    if (wine_name(view.host_names[index]) == name) return static_cast<int>(index);
  }
  return -1;
}

}  // namespace

bool dos_name(std::string_view typed, std::string* name) {
  std::string text;
  for (char c : typed) {
    if (c == ' ') continue;
    if (!allowed_in_typed_name(static_cast<unsigned char>(c))) return false;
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

namespace {

// Puts entry `i` of `view` in its place in view->sorted. The list always
// holds the names it was sorted by, so halving finds the place DOSBox's scan
// finds, at a cost a large folder can bear.
void insert_sorted(FolderView* view, std::size_t i) {
  const std::vector<std::string>& names = view->dos_names;
  view->sorted.insert(std::upper_bound(view->sorted.begin(), view->sorted.end(), names[i],
                                       [&](const std::string& key, std::size_t other) {
                                         return key < names[other];
                                       }),
                      i);
}

// The names of the entries read so far, as the halving search of a folder's
// names finds them, where all a reading asks is whether a name is among them.
class NamesRead {
 public:
  explicit NamesRead(const FolderView& view) : view_(view) {}

  // Whether a lookup of `name` (without its trailing dot) would find an
  // entry read so far, by its DOS name or by the name Wine makes of it.
  bool finds(const std::string& name) {
    if (shown_.count(name) != 0) return true;
    if (shown_.empty() || !looks_like_wine_name(name)) return false;
    for (; wine_read_ < shown_.size(); ++wine_read_)
      wine_.insert(wine_name(view_.host_names[wine_read_]));
    return wine_.count(name) != 0;
  }
  // Entry `i` was read. Its DOS name stays where it is: the view's names
  // were given all their room before the first was read.
  void add(std::size_t i) { shown_.insert(view_.dos_names[i]); }

 private:
  const FolderView& view_;
  std::unordered_set<std::string_view> shown_;
  std::unordered_set<std::string> wine_;
  std::size_t wine_read_ = 0;
};

}  // namespace

FolderView view_of_folder(std::vector<std::string> host_names, NameStyle style) {
  FolderView view;
  view.host_names = std::move(host_names);
  std::size_t count = view.host_names.size();
  view.dos_names.reserve(count);
  std::vector<unsigned> numbers(count, 0);
  MadeUpNames made_up(view.dos_names, numbers);
  NamesRead read(view);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name;
    bool spaces = false;
    for (char c : view.host_names[i]) {
      if (c == ' ') {
        spaces = true;
      } else {
        name += upper(c);
      }
    }
    bool make_up = spaces;
    std::string::size_type dot = name.find('.');
    std::size_t stem = name.size();
    if (dot != std::string::npos) {
      bool leading_dot = style == NameStyle::kDosBoxX && dot == 0 && name != "." && name != "..";
      if (name.size() - dot > 4 || leading_dot) {
        name.erase(0, std::min(name.find_first_not_of('.'), name.size()));
        make_up = true;
      }
      dot = name.find('.');
      stem = dot == std::string::npos ? name.size() : dot;
    }
    if (style == NameStyle::kDosBoxX && name != "." && name != ".." && !holds_as_8_3(name)) {
      make_up = true;
      for (char& c : name) {
        if (refused_by_dosbox_x(static_cast<unsigned char>(c))) c = '_';
      }
    }
    if (!make_up && stem <= 8) {
      std::string key = name;
      drop_trailing_dot(&key);
      make_up = read.finds(key);
    }
    make_up = make_up || stem > 8;

    std::string shown = name;
    if (make_up) {
      numbers[i] = made_up.next_number(name);
      std::string digits = std::to_string(numbers[i]);
      std::size_t room = digits.size() + 1 >= 8 ? 0 : 8 - digits.size() - 1;
      shown = name.substr(0, std::min(stem, room)) + "~" + digits;
      if (dot != std::string::npos) shown = (shown + name.substr(name.rfind('.'), 4)).substr(0, 12);
    }
    view.dos_names.push_back(shown);
    drop_trailing_dot(&view.dos_names[i]);
    if (make_up) made_up.insert(i, shown);
    read.add(i);
  }
  // DOSBox keeps every name in name order, two equal names in the order
  // they were read.
  view.sorted.resize(count);
  for (std::size_t i = 0; i < count; ++i) view.sorted[i] = i;
  const std::vector<std::string>& names = view.dos_names;
  std::stable_sort(view.sorted.begin(), view.sorted.end(),
                   [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
  return view;
}

int find_in_folder(const FolderView& view, std::string_view name) {
  int found = look_up(view, std::string(name));
  // A made-up name may stand for "." or "..", which no name leads into.
  if (found >= 0 && (view.host_names[static_cast<std::size_t>(found)] == "." ||
                     view.host_names[static_cast<std::size_t>(found)] == ".."))
    return -1;
  return found;
}

std::vector<std::string> dos_view_of_folder(const std::vector<std::string>& host_names,
                                            NameStyle style) {
  return view_of_folder(host_names, style).dos_names;
}

bool dos_names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

void append_kept_name(FolderView* view, const std::string& name) {
  view->host_names.push_back(name);
  view->dos_names.push_back(name);
  insert_sorted(view, view->dos_names.size() - 1);
}

}  // namespace dos
