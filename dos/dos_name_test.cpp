#include "dos/dos_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dos {
namespace {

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
    EXPECT_EQ(ok ? name : "", c.dos) << "typed '" << c.typed << "'";
  }
}

// What DOSBox 0.74's DIR showed for host folders of these names, listed by
// the host in this order.
struct ViewCase {
  std::vector<std::string> host;
  std::vector<std::string> dos;
};

TEST(DosViewOfFolderTest, ShowsHostNamesAsDosBoxShowsThem) {
  const ViewCase cases[] = {
      {{"lower.txt", "Mixed", "ab+c", "abc.", "x[1]", "a.b.c", "caf\xc3\xa9"},
       {"LOWER.TXT", "MIXED", "AB+C", "ABC", "X[1]", "A.B.C", "CAF\xc3\xa9"}},
      {{"LongFolderName", "verylongname.extension", "UPPER.TEXT", "with space", ".hidden"},
       {"LONGFO~1", "VERYLO~1.EXT", "UPPER~1.TEX", "WITHSP~1", "HIDDEN~1"}},
      {{"my.long.file.name", "UPPERNAME.TXT.BAK", "Ab.TOOLONG", "ab cd", "sp ace.txt", "..."},
       {"MY~1.NAM", "UPPERN~1.BAK", "AB~1.TOO", "ABCD~1", "SPACE~1.TXT", "~1"}},
      // One count a stem, whatever the extension, in the host's order.
      {{"longname1.txt", "longname3.txt", "longname2.doc"},
       {"LONGNA~1.TXT", "LONGNA~2.TXT", "LONGNA~3.DOC"}},
      // Names one in capitals: the first the host lists keeps it.
      {{"mixed", "Mixed", "MIXED"}, {"MIXED", "MIXED~1", "MIXED~2"}},
      {{"LongFolderA", "LongFolderB", "LongFolderC", "LongFolderD", "LongFolderE", "LongFolderF",
        "LongFolderG", "LongFolderH", "LongFolderI", "LongFolderJ", "LongFolderK"},
       {"LONGFO~1", "LONGFO~2", "LONGFO~3", "LONGFO~4", "LONGFO~5", "LONGFO~6", "LONGFO~7",
        "LONGFO~8", "LONGFO~9", "LONGF~10", "LONGF~11"}},
  };
  for (const ViewCase& c : cases) {
    std::string listed;
    for (const std::string& name : c.host) listed += "'" + name + "' ";
    EXPECT_EQ(dos_view_of_folder(c.host), c.dos) << listed;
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
