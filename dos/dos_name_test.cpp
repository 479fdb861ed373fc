#include "dos/dos_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "dos/made_up_names.h"

namespace dos {
namespace {

// `name` for a failure message: bytes above 0x7F as \xNN, so that the
// message stays text whatever the names hold.
std::string printable(const std::string& name) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += "\\x";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0xf];
    }
  }
  return out;
}

// What DOSBox 0.74 made of each typed name (MKDIR and the DOS create call
// in a scratch folder), "" where it refused the name.
struct NameCase {
  const char* typed;
  const char* dos;
};

TEST(DosNameTest, MakesTheNamesDosBoxMakes) {
  const NameCase cases[] = {
      {"VantrelLocator", "VANTRELL"},
      {"verylongname.extension", "VERYLONG.EXT"},
      {"12345678.1234", "12345678.123"},
      {"trail.", "TRAIL"},
      {"vtr ", "VTR"},
      {"Mixed", "MIXED"},
      {"area01.vtr", "AREA01.VTR"},
      {"sp ace", "SPACE"},
      {"e. z", "E.Z"},
      {"abcd efghij", "ABCDEFGH"},
      {"lo ng name.t x t", "LONGNAME.TXT"},
      {".x", ".X"},
      {"ab+c", "AB+C"},
      {"tilde~x", "TILDE~X"},
      {"a{b}$%'", "A{B}$%'"},
      // Of the bytes above 0x7F, DOSBox takes these five alone.
      {"\xe5X", "\xe5X"},
      {"\xa0", "\xa0"},
      {"x\xbd\xf6\xff", "X\xbd\xf6\xff"},
      {"\x81", ""},
      {"\x8e", ""},
      {"\xe9t\xe9", ""},
      {"a.b.c", ""},
      {"x.y.", ""},
      {"trail..", ""},
      {"ab. .", ""},
      {"x[1]", ""},
      {"verylong[name", ""},
      {"abc.de[f", ""},
      {"a,b", ""},
      {"a;b", ""},
      {"a=b", ""},
      {"a\"b", ""},
      {"a<b", ""},
      {"a>b", ""},
      {"a|b", ""},
      {"a:b", ""},
      {"a\tb", ""},
      {"a\x7f", ""},
      {"a*b", ""},
      {"a?", ""},
      {"   ", ""},
      {" .", ""},
  };
  for (const NameCase& c : cases) {
    std::string name = "unchanged";
    bool ok = dos_name(c.typed, &name);
    EXPECT_EQ(ok ? name : "", c.dos) << "typed '" << printable(c.typed) << "'";
  }
}

// What DOSBox 0.74 showed for whole host folders, listed in the order it
// read them ("." and ".." where the host listed them): DIR's names, and
// TYPE of each of them reached the entry it stands beside. The names of a
// folder depend on every name read before them.
struct ViewCase {
  std::vector<std::string> host;
  std::vector<std::string> dos;
};

TEST(ViewOfFolderTest, ShowsHostNamesAsDosBoxShowsThem) {
  const ViewCase cases[] = {
      // More than three characters behind the first dot: made up, with the
      // text behind the last dot. A leading dot with a short extension stays.
      // H~1.1RY, read before Hv, counts for HV: its number is 2, not 1.
      {{"FS5.1.old", "H.1RYwka", "woC.d.^c", ".", ".k", "..", "Hv  "},
       {"FS5~1.OLD", "H~1.1RY", "WOC~1.^C", ".", ".K", "..", "HV~2"}},
      // The host name MICROS~1 is a name DOS could hold, but MICROS~1 is taken.
      {{"Microsoft Games", "Microsoft Flight Simulator 4", ".", "Microsoft Flight Simulator 5",
        "..", "MICROS~1"},
       {"MICROS~1", "MICROS~2", ".", "MICROS~3", "..", "MICROS~4"}},
      // Names one in capitals: the first read keeps it.
      {{".", "mixed", "Mixed", "..", "MIXED"}, {".", "MIXED", "MIXED~1", "..", "MIXED~2"}},
      {{"LongFolderJ", "LongFolderF", "LongFolderC", ".", "LongFolderK", "LongFolderB",
        "LongFolderA", "LongFolderI", "LongFolderH", "..", "LongFolderG", "LongFolderE",
        "LongFolderD"},
       {"LONGFO~1", "LONGFO~2", "LONGFO~3", ".", "LONGFO~4", "LONGFO~5", "LONGFO~6", "LONGFO~7",
        "LONGFO~8", "..", "LONGFO~9", "LONGF~10", "LONGF~11"}},
      // Two entries with one name (DIR shows HV~1 twice; TYPE reaches Hv).
      {{"Hv ", "...Hv Z1caD .XZYX.c", ".", "Hv. ", ".."},
       {"HV~1", "HVZ1CA~1.C", ".", "HV~1", ".."}},
      // ABCD counts AB~1.TOO, read before it; "..." is ".." without its
      // trailing dot, which ".." read before has.
      {{".", "my.long.file.name", "sp ace.txt", "Ab.TOOLONG", "UPPERNAME.TXT.BAK", "ab cd", "..",
        "..."},
       {".", "MY~1.NAM", "SPACE~1.TXT", "AB~1.TOO", "UPPERN~1.BAK", "ABCD~2", "..", "~1"}},
      // Names DOS could not hold that DOSBox keeps all the same; DIR shows
      // them, but no typed name reaches them.
      {{".", "a.b.c", "\xe5x", "x[1]", "abc.", "Mixed", "..", "lower.txt", "ab+c", "\xa0",
        "caf\xc3\xa9"},
       {".", "A.B.C", "\xe5X", "X[1]", "ABC", "MIXED", "..", "LOWER.TXT", "AB+C", "\xa0",
        "CAF\xc3\xa9"}},
      // FLIGHT. keeps a dot that a lookup drops: DIR shows it not at all.
      {{".hidden", ".", "with space", "flight..", "..", "LongFolderName", "UPPER.TEXT",
        "verylongname.extension"},
       {"HIDDEN~1", ".", "WITHSP~1", "FLIGHT.", "..", "LONGFO~1", "UPPER~1.TEX", "VERYLO~1.EXT"}},
      // One count a stem, whatever the extension.
      {{"longname1.txt", "longname3.txt", ".", "longname2.doc", ".."},
       {"LONGNA~1.TXT", "LONGNA~2.TXT", ".", "LONGNA~3.DOC", ".."}},
  };
  for (const ViewCase& c : cases) {
    std::string listed;
    for (const std::string& name : c.host) listed += "'" + printable(name) + "' ";
    FolderView view = view_of_folder(NameList(c.host), NameStyle::kDosBox);
    EXPECT_EQ(view.dos_names(), c.dos) << listed;
    EXPECT_EQ(dos_view_of_folder(NameList(c.host)), c.dos) << listed;
  }
}

// What DOSBox's TYPE reached for a typed DOS name in such a folder.
struct LookupCase {
  std::vector<std::string> host;
  const char* typed;
  const char* found;  // "" for none
};

TEST(FindInFolderTest, FindsWhatDosBoxFinds) {
  const std::vector<std::string> twins = {"Hv ", "...Hv Z1caD .XZYX.c", ".", "Hv. ", ".."};
  const std::vector<std::string> wine = {"LongFolderName.txt", "Microsoft Flight Simulator 4",
                                         "ab.txt"};
  const LookupCase cases[] = {
      {twins, "HV~1", "Hv "},
      {twins, "HVZ1CA~1.C", "...Hv Z1caD .XZYX.c"},
      {twins, "HV~2", ""},
      {twins, "HV", ""},
      // The names Wine makes find their entries too.
      {wine, "LONG~WNR.TXT", "LongFolderName.txt"},
      {wine, "MICR~LV3", "Microsoft Flight Simulator 4"},
      {wine, "AB~~~2XQ.TXT", "ab.txt"},
      {wine, "LONG~WNS.TXT", ""},
      {wine, "LONGFO~1.TXT", "LongFolderName.txt"},
      // No name leads to "." or "..", not even one made up for them.
      {{"...", ".", ".."}, "~1", ""},
  };
  for (const LookupCase& c : cases) {
    FolderView view = view_of_folder(NameList(c.host), NameStyle::kDosBox);
    int found = find_in_folder(view, c.typed);
    EXPECT_EQ(found < 0 ? "" : view.host_names[static_cast<std::size_t>(found)], c.found)
        << printable(c.typed);
  }
}

// DOSBox's reading of a folder done the plain way, one entry at a time, as
// its drive cache does it: both lists kept in order by inserting into them,
// every search by halving, the made-up name's run walked name by name. The
// view the layer builds at a cost a folder of 100,000 entries can bear must
// give the same names and find the same entries.
class PlainDosBoxFolder {
 public:
  explicit PlainDosBoxFolder(const std::vector<std::string>& host) : host_(host) {
    for (std::size_t i = 0; i < host.size(); ++i) read_entry(i);
  }
  const std::vector<std::string>& dos_names() const { return dos_; }
  // The host name DOSBox finds for typed `name`, "" for none.
  std::string find(std::string name) const {
    if (name.size() >= 2 && name.back() == '.' && name != "..") name.pop_back();
    long at = halve(all_, [&](std::size_t i) { return name.compare(dos_[i]); });
    std::size_t index = 0;
    if (at >= 0) {
      index = all_[static_cast<std::size_t>(at)];
    } else {
      return "";  // the names Wine makes are left to FindsWhatDosBoxFinds
    }
    return host_[index] == "." || host_[index] == ".." ? "" : host_[index];
  }

 private:
  // DOSBox's halving over one of its lists, by entry.
  template <typename Compare>
  static long halve(const std::vector<std::size_t>& list, Compare compare) {
    return halving_search(list.size(), [&](std::size_t at) { return compare(list[at]); });
  }
  static int against_made_up(const std::string& name, const std::string& made_up) {
    std::size_t tilde = made_up.find('~');
    if (tilde == std::string::npos) return name.compare(made_up);
    std::size_t end = made_up.find('.', tilde);
    std::size_t digits = (end == std::string::npos ? made_up.size() : end) - tilde;
    std::size_t count = tilde;
    std::size_t stem = std::min<std::size_t>(std::min(name.find('.'), name.size()), 8);
    if (stem > count + digits) count = stem - digits;
    return name.substr(0, count).compare(made_up.substr(0, count));
  }
  void read_entry(std::size_t i) {
    std::string name;
    bool spaces = false;
    for (char c : host_[i]) {
      if (c == ' ') {
        spaces = true;
      } else {
        name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      }
    }
    std::size_t dot = name.find('.');
    bool make_up = spaces;
    if (dot != std::string::npos && name.size() - dot > 4) {
      name.erase(0, std::min(name.find_first_not_of('.'), name.size()));
      make_up = true;
    }
    dot = name.find('.');
    std::size_t stem = std::min(dot, name.size());
    std::string key = name;
    if (key.size() >= 2 && key.back() == '.' && key != "..") key.pop_back();
    make_up = make_up || stem > 8 ||
              halve(all_, [&](std::size_t j) { return key.compare(dos_[j]); }) >= 0;
    std::string shown = name;
    numbers_.push_back(0);
    if (make_up) {
      long at = halve(made_up_, [&](std::size_t j) { return against_made_up(name, dos_[j]); });
      unsigned number = 1;
      if (at >= 0) {
        auto k = static_cast<std::size_t>(at);
        while (k + 1 < made_up_.size() && against_made_up(name, dos_[made_up_[k + 1]]) == 0) ++k;
        number = numbers_[made_up_[k]] + 1;
      }
      numbers_[i] = number;
      std::string digits = std::to_string(number);
      std::size_t room = digits.size() + 1 >= 8 ? 0 : 8 - digits.size() - 1;
      shown = name.substr(0, std::min(stem, room)) + "~" + digits;
      if (dot != std::string::npos) shown = (shown + name.substr(name.rfind('.'), 4)).substr(0, 12);
    }
    dos_.push_back(shown);
    auto place = [&](std::vector<std::size_t>* list) {
      auto after =
          std::find_if(list->begin(), list->end(), [&](std::size_t j) { return shown < dos_[j]; });
      if (!list->empty() && !(shown < dos_[list->back()])) after = list->end();
      list->insert(after, i);
    };
    if (make_up) place(&made_up_);
    if (dos_[i].size() >= 2 && dos_[i].back() == '.' && dos_[i] != "..") dos_[i].pop_back();
    shown = dos_[i];
    place(&all_);
  }

  std::vector<std::string> host_;
  std::vector<std::string> dos_;
  std::vector<unsigned> numbers_;
  std::vector<std::size_t> all_;
  std::vector<std::size_t> made_up_;
};

// Host names that meet each other's made-up names: shared stems short and
// long, in either case, with spaces, trailing dots, long extensions, and
// names that look made up themselves.
std::string clashing_name(std::mt19937& random) {
  static const char* const kStems[] = {
      "longfolder", "LongFolder", "ab", "ab cd", "micros~1", "x", ".hidden", "a~b", "LONGFO~1",
      "abcdefgh", "abcdefg", "abc", "IMG_2024", "IMG_20241231",
      // "AB~1." loses its dot after it took its place behind AB~1!X~1.
      "ab~1!xyzw"};
  static const char* const kEnds[] = {"",         ".txt", ".t",   ".", "..",
                                      ".toolong", ".a.b", ".TXT", " ", ".tx t"};
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::string name = kStems[pick(std::size(kStems))];
  if (pick(3) != 0) name += std::to_string(pick(pick(2) == 0 ? 12 : 4000));
  name += kEnds[pick(std::size(kEnds))];
  return name;
}

TEST(ViewOfFolderTest, LargeFoldersGetDosBoxsNamesAndLookups) {
  std::mt19937 random(22);
  for (std::size_t size : {5, 40, 300, 1200, 3000}) {
    for (int round = 0; round < 3; ++round) {
      std::vector<std::string> host;
      for (std::size_t i = 0; i < size; ++i) host.push_back(clashing_name(random));
      host.insert(host.begin() + static_cast<long>(random() % host.size()), ".");
      host.insert(host.begin() + static_cast<long>(random() % host.size()), "..");
      PlainDosBoxFolder plain(host);
      FolderView view = view_of_folder(NameList(host), NameStyle::kDosBox);
      ASSERT_EQ(view.dos_names(), plain.dos_names()) << size << " entries, round " << round;
      for (std::size_t i = 0; i < host.size(); i += 1 + host.size() / 200) {
        for (const std::string& typed : {view.dos_names()[i], view.dos_names()[i] + "."}) {
          int found = find_in_folder(view, typed);
          EXPECT_EQ(found < 0 ? "" : view.host_names[static_cast<std::size_t>(found)],
                    plain.find(typed))
              << printable(typed);
        }
      }
    }
  }
}

// A view asked only for names without '~' never works out the names DOSBox
// makes up; it must find what a view whose names were all worked out finds,
// for names read with the folder and names put at its end, in both styles.
TEST(ViewOfFolderTest, AViewFindsTheSameBeforeItsMadeUpNamesAreWorkedOut) {
  std::mt19937 random(30);
  for (NameStyle style : {NameStyle::kDosBox, NameStyle::kDosBoxX}) {
    for (std::size_t size : {3, 20, 200, 2000}) {
      std::vector<std::string> host = {".", ".."};
      for (std::size_t i = 0; i < size; ++i) host.push_back(clashing_name(random));
      host.push_back("...");
      std::shuffle(host.begin(), host.end(), random);
      FolderView lazy = view_of_folder(NameList(host), style);
      FolderView worked_out = view_of_folder(NameList(host), style);
      std::vector<std::string> shown = worked_out.dos_names();
      // What a program types: each entry's DOS name, with a trailing dot
      // too, and the DOS name of each host name and of names not there.
      std::vector<std::string> typed;
      for (const std::string& name : shown) {
        typed.push_back(name);
        typed.push_back(name + ".");
      }
      for (std::size_t i = 0; i < 2 * size; ++i) {
        std::string name;
        if (dos_name(i < host.size() ? host[i] : clashing_name(random), &name))
          typed.push_back(name);
      }
      auto agree = [&](const char* when) {
        for (const std::string& name : typed) {
          if (name.find('~') != std::string::npos) continue;
          EXPECT_EQ(find_in_folder(lazy, name), find_in_folder(worked_out, name))
              << printable(name) << " " << when << ", " << size << " entries";
        }
      };
      agree("as read");
      for (int added = 0; added < 20;) {
        std::string name;
        if (!dos_name(clashing_name(random), &name) || name.find('~') != std::string::npos ||
            find_in_folder(worked_out, name) >= 0)
          continue;
        std::string again;
        if (!dos_name(name, &again) || again != name) continue;
        append_kept_name(&lazy, name);
        append_kept_name(&worked_out, name);
        typed.push_back(name);
        ++added;
      }
      agree("after names were put at the end");
      ASSERT_EQ(lazy.dos_names(), worked_out.dos_names()) << size << " entries";
      for (const std::string& name : typed) {
        EXPECT_EQ(find_in_folder(lazy, name), find_in_folder(worked_out, name))
            << printable(name) << ", " << size << " entries";
      }
    }
  }
}

// DOSBox-X makes up a name for a leading dot and for every name DOS could
// not hold, its refused characters turned into '_'.
TEST(ViewOfFolderTest, DosBoxXMakesUpEveryNameDosCouldNotHold) {
  const ViewCase cases[] = {
      {{".", "..", ".k", "a.b.c", "x[1]", "ab+c", "lower.txt", "FS5.1.old"},
       {".", "..", "K~1", "A~1.C", "X_1_~1", "AB_C~1", "LOWER.TXT", "FS5~1.OLD"}},
  };
  for (const ViewCase& c : cases) {
    EXPECT_EQ(view_of_folder(NameList(c.host), NameStyle::kDosBoxX).dos_names(), c.dos);
  }
}

// Entries taken out of a view one by one leave it the view a new reading
// of the folder without them gives, whether its made-up names were worked
// out or not: in folders where names clash and in folders where every name
// kept as it is is its entry's alone, in both styles.
TEST(RemoveEntryTest, LeavesTheViewANewReadingGives) {
  std::mt19937 random(31);
  auto distinct_or_made_up = [&](std::size_t i) {
    // A number of its own, or more than twelve characters.
    return random() % 3 == 0 ? clashing_name(random) + " and more than twelve"
                             : (random() % 2 == 0 ? "f" : "F.") + std::to_string(i);
  };
  for (NameStyle style : {NameStyle::kDosBox, NameStyle::kDosBoxX}) {
    for (bool clashing : {true, false}) {
      for (std::size_t size : {4, 30, 300}) {
        std::vector<std::string> host = {".", ".."};
        for (std::size_t i = 0; i < size; ++i)
          host.push_back(clashing ? clashing_name(random) : distinct_or_made_up(i));
        std::shuffle(host.begin(), host.end(), random);
        FolderView lazy = view_of_folder(NameList(host), style);
        FolderView worked_out = view_of_folder(NameList(host), style);
        std::vector<std::string> typed;
        for (const std::string& name : worked_out.dos_names()) {
          typed.push_back(name);
          typed.push_back(name + ".");
        }
        for (std::size_t removed = 0; removed < std::min<std::size_t>(size, 40); ++removed) {
          std::size_t entry = random() % host.size();
          host.erase(host.begin() + static_cast<long>(entry));
          remove_entry(&lazy, entry);
          worked_out.dos_names();
          remove_entry(&worked_out, entry);
          FolderView fresh = view_of_folder(NameList(host), style);
          ASSERT_EQ(lazy.host_names.to_strings(), host);
          ASSERT_EQ(worked_out.dos_names(), fresh.dos_names())
              << size << " entries, " << removed + 1 << " removed";
          for (const std::string& name : typed) {
            if (name.find('~') == std::string::npos) {
              EXPECT_EQ(find_in_folder(lazy, name), find_in_folder(fresh, name))
                  << printable(name) << ", " << size << " entries";
            }
            EXPECT_EQ(find_in_folder(worked_out, name), find_in_folder(fresh, name))
                << printable(name) << ", " << size << " entries";
          }
        }
        ASSERT_EQ(lazy.dos_names(), worked_out.dos_names());
      }
    }
  }
}

TEST(DosNamesEqualTest, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(dos_names_equal("config.fs3", "CONFIG.FS3"));
  EXPECT_FALSE(dos_names_equal("config.fs3", "config.fs4"));
  EXPECT_FALSE(dos_names_equal("\xe9", "\xc9"));
  EXPECT_FALSE(dos_names_equal("a", "ab"));
}

}  // namespace
}  // namespace dos
