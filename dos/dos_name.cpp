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
//
// Working out the numbers is most of the cost of reading a large folder,
// and most lookups need none of them: a made-up name and a name Wine makes
// both hold a '~', so a name without one can only be found as a name kept
// as it is, and whether a name without '~' is kept depends only on the
// kept names without '~' read before it (the first of equal ones is kept).
// A view therefore holds those in a table from the start and numbers the
// folder only when a question needs the made-up names. For the same reason
// an entry taken out leaves that table true but for the entries' numbers,
// unless the entry's name was one that a later entry also takes.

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
std::string wine_name(std::string_view name) {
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

// The entry DOS finds as `key` (a name without its trailing dot) among
// `dos_names`, the DOS names of the entries of `host_names` whose indices
// `sorted` holds in DOSBox's order, or -1.
int look_up(const NameList& host_names, const std::vector<std::string>& dos_names,
            const std::vector<std::size_t>& sorted, const std::string& key) {
  if (sorted.empty()) return -1;
  long at = halving_search(sorted.size(), [&](std::size_t position) {
    int order = key.compare(dos_names[sorted[position]]);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
  });
  if (at >= 0) return static_cast<int>(sorted[static_cast<std::size_t>(at)]);
  if (!looks_like_wine_name(key)) return -1;
  for (std::size_t index : sorted) {
    if (wine_name(host_names[index]) == key) return static_cast<int>(index);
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

// A host name as DOSBox takes it before it looks at the names read before:
// in capitals, without its spaces, and without its leading dots where they
// go.
struct TakenName {
  std::string name;
  // Where name's first dot stands, or npos.
  std::string::size_type dot = std::string::npos;
  // The characters in front of that dot.
  std::size_t stem = 0;
  // DOSBox makes up a name for it whatever the names read before.
  bool made_up = false;
};

TakenName take_host_name(std::string_view host_name, NameStyle style) {
  TakenName taken;
  std::string& name = taken.name;
  for (char c : host_name) {
    if (c == ' ') {
      taken.made_up = true;
    } else {
      name += upper(c);
    }
  }
  std::string::size_type dot = name.find('.');
  std::size_t stem = name.size();
  if (dot != std::string::npos) {
    bool leading_dot = style == NameStyle::kDosBoxX && dot == 0 && name != "." && name != "..";
    if (name.size() - dot > 4 || leading_dot) {
      name.erase(0, std::min(name.find_first_not_of('.'), name.size()));
      taken.made_up = true;
    }
    dot = name.find('.');
    stem = dot == std::string::npos ? name.size() : dot;
  }
  if (style == NameStyle::kDosBoxX && name != "." && name != ".." && !holds_as_8_3(name)) {
    taken.made_up = true;
    for (char& c : name) {
      if (refused_by_dosbox_x(static_cast<unsigned char>(c))) c = '_';
    }
  }
  taken.dot = dot;
  taken.stem = stem;
  taken.made_up = taken.made_up || stem > 8;
  return taken;
}

// The name a lookup compares with a name DOSBox keeps as it is.
std::string lookup_key(std::string name) {
  drop_trailing_dot(&name);
  return name;
}

// The names of the entries read so far, as the halving search of a folder's
// names finds them, where all a reading asks is whether a name is among them.
class NamesRead {
 public:
  NamesRead(const NameList& host_names, const std::vector<std::string>& dos_names)
      : host_names_(host_names), dos_names_(dos_names) {}

  // Whether a lookup of `name` (without its trailing dot) would find an
  // entry read so far, by its DOS name or by the name Wine makes of it.
  bool finds(const std::string& name) {
    if (shown_.count(name) != 0) return true;
    if (shown_.empty() || !looks_like_wine_name(name)) return false;
    for (; wine_read_ < shown_.size(); ++wine_read_)
      wine_.insert(wine_name(host_names_[wine_read_]));
    return wine_.count(name) != 0;
  }
  // Entry `i` was read. Its DOS name stays where it is: the view's names
  // were given all their room before the first was read.
  void add(std::size_t i) { shown_.insert(dos_names_[i]); }

 private:
  const NameList& host_names_;
  const std::vector<std::string>& dos_names_;
  std::unordered_set<std::string_view> shown_;
  std::unordered_set<std::string> wine_;
  std::size_t wine_read_ = 0;
};

// The DOS name of every entry, read in order as DOSBox reads them, the
// first `read` of `host_names` by the folder's reading and the rest as
// append_kept_name put them, as they are.
std::vector<std::string> read_dos_names(const NameList& host_names, std::size_t read,
                                        NameStyle style) {
  std::size_t count = host_names.size();
  std::vector<std::string> dos_names;
  dos_names.reserve(count);
  std::vector<unsigned> numbers(count, 0);
  MadeUpNames made_up(dos_names, numbers);
  NamesRead names_read(host_names, dos_names);
  for (std::size_t i = 0; i < count; ++i) {
    if (i >= read) {
      dos_names.emplace_back(host_names[i]);
      continue;
    }
    TakenName taken = take_host_name(host_names[i], style);
    const std::string& name = taken.name;
    bool make_up = taken.made_up || names_read.finds(lookup_key(name));
    std::string shown = name;
    if (make_up) {
      numbers[i] = made_up.next_number(name);
      std::string digits = std::to_string(numbers[i]);
      std::size_t room = digits.size() + 1 >= 8 ? 0 : 8 - digits.size() - 1;
      shown = name.substr(0, std::min(taken.stem, room)) + "~" + digits;
      if (taken.dot != std::string::npos)
        shown = (shown + name.substr(name.rfind('.'), 4)).substr(0, 12);
    }
    dos_names.push_back(shown);
    drop_trailing_dot(&dos_names[i]);
    if (make_up) made_up.insert(i, shown);
    names_read.add(i);
  }
  return dos_names;
}

// Puts entry `i` in its place in `sorted`, which holds every other entry
// in the order of `dos_names`. The list always holds the names it was
// sorted by, so halving finds the place DOSBox's scan finds, at a cost a
// large folder can bear.
void insert_sorted(const std::vector<std::string>& dos_names, std::vector<std::size_t>* sorted,
                   std::size_t i) {
  sorted->insert(std::upper_bound(sorted->begin(), sorted->end(), dos_names[i],
                                  [&](const std::string& key, std::size_t other) {
                                    return key < dos_names[other];
                                  }),
                 i);
}

}  // namespace

const FolderView::AllNames& FolderView::all_names() const {
  if (all_) return *all_;
  all_.emplace();
  all_->dos_names = read_dos_names(host_names, read_, style_);
  // DOSBox keeps every name in name order, two equal names in the order
  // they were read.
  const std::vector<std::string>& names = all_->dos_names;
  std::vector<std::size_t>& sorted = all_->sorted;
  sorted.resize(names.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
  return *all_;
}

const std::vector<std::string>& FolderView::dos_names() const { return all_names().dos_names; }

FolderView view_of_folder(NameList host_names, NameStyle style) {
  FolderView view;
  view.host_names = std::move(host_names);
  view.style_ = style;
  view.read_ = view.host_names.size();
  // A name without '~' that no entry read before shows is kept as it is
  // unless it must be made up in any folder: the names read before that a
  // made-up name or a name Wine makes could stand for all hold a '~'.
  for (std::size_t i = 0; i < view.read_; ++i) {
    // Longer than 8.3's twelve characters, a name has a space, or a stem or
    // an extension too long, or both: DOS shows it under a made-up name.
    if (view.host_names[i].size() > 12) continue;
    TakenName taken = take_host_name(view.host_names[i], style);
    if (taken.made_up || taken.name.find('~') != std::string::npos) continue;
    if (!view.kept_.try_emplace(lookup_key(std::move(taken.name)), i).second) view.shadowed_ = true;
  }
  return view;
}

int find_in_folder(const FolderView& view, std::string_view name) {
  std::string key = lookup_key(std::string(name));
  int found = -1;
  if (!view.all_ && key.find('~') == std::string::npos) {
    auto kept = view.kept_.find(key);
    if (kept != view.kept_.end()) found = static_cast<int>(kept->second);
  } else {
    const FolderView::AllNames& all = view.all_names();
    found = look_up(view.host_names, all.dos_names, all.sorted, key);
  }
  // A made-up name may stand for "." or "..", which no name leads into.
  if (found >= 0 && (view.host_names[static_cast<std::size_t>(found)] == "." ||
                     view.host_names[static_cast<std::size_t>(found)] == ".."))
    return -1;
  return found;
}

std::vector<std::string> dos_view_of_folder(const NameList& host_names, NameStyle style) {
  return read_dos_names(host_names, host_names.size(), style);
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
  std::size_t entry = view->host_names.size() - 1;
  view->kept_.try_emplace(name, entry);
  if (view->all_) {
    view->all_->dos_names.push_back(name);
    insert_sorted(view->all_->dos_names, &view->all_->sorted, entry);
  }
}

void remove_entry(FolderView* view, std::size_t entry) {
  NameList& names = view->host_names;
  names.erase(names.begin() + static_cast<std::ptrdiff_t>(entry));
  // A name another entry shadowed is shown by that entry now, and the made
  // up names behind it may change: only a new reading tells them.
  if (view->shadowed_) {
    *view = view_of_folder(std::move(names), view->style_);
    return;
  }
  // Every other name without '~' is its entry's alone: only the numbers
  // of the entries behind it move up.
  if (entry < view->read_) --view->read_;
  view->all_.reset();
  for (auto kept = view->kept_.begin(); kept != view->kept_.end();) {
    if (kept->second == entry) {
      kept = view->kept_.erase(kept);
      continue;
    }
    if (kept->second > entry) --kept->second;
    ++kept;
  }
}

}  // namespace dos
