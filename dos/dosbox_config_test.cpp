#include "dos/dosbox_config.h"

#include <gtest/gtest.h>

#include <string>

namespace dos {
namespace {

// Folders that exist in the cases below; DOSBox refuses to mount any other.
bool exists(const std::string& folder) {
  return folder.compare(0, 3, "/x/") == 0 || folder == "/home/ann" ||
         folder.compare(0, 10, "/home/ann/") == 0;
}

// What DOSBox 0.74 made of each [autoexec] section: the folder on each
// letter it was asked to make a folder on, "" where it could not, "RO" after
// the folder for a CD-ROM (where it refused to make one), and "LINE" for a
// letter taken by a line we cannot follow.
struct MountCase {
  const char* autoexec;
  char letter;
  const char* expected;
};

std::string seen(const DosBoxMounts& mounts, int drive) {
  if (!mounts.unfollowed[drive].empty()) return "LINE " + mounts.unfollowed[drive];
  return mounts.folders[drive] + (mounts.read_only[drive] ? " RO" : "");
}

TEST(DosBoxConfigTest, FollowsMountLinesAsDosBoxRunsThem) {
  const MountCase cases[] = {
      {"mount c /x/c", 'c', "/x/c"},
      {"MOUNT C /x/c", 'c', "/x/c"},
      {"Mount c: /x/c", 'c', "/x/c"},
      {"@mount c /x/c", 'c', "/x/c"},
      {"   mount c /x/c", 'c', "/x/c"},
      {"mount c \"/x/with space\"", 'c', "/x/with space"},
      {"mount c \"/x/c\"x", 'c', "/x/c"},
      {"mount c ~", 'c', "/home/ann"},
      {"mount c ~/dos", 'c', "/home/ann/dos"},
      {"mount c /x/a\nmount c /x/b", 'c', "/x/a"},
      {"mount c /x/a\nmount -u c\nmount c /x/b", 'c', "/x/b"},
      {"mount c /x/a\nmount c -u", 'c', "/x/a"},
      {"mount c /x/a -u", 'c', "/x/a"},
      {"mount c /missing\nmount c /x/b", 'c', "/x/b"},
      {"mount d /x/cd -t cdrom", 'd', "/x/cd RO"},
      {"mount d /x/cd -t cdrom -label \"my cd\"", 'd', "/x/cd RO"},
      {"mount a /x/a -t floppy", 'a', "/x/a"},
      {"mount c /x/c -t dir -label games -freesize 100", 'c', "/x/c"},
      {"mount c /x/c extra", 'c', "/x/c"},
      {"mount d /x/cd -t CDROM", 'd', ""},
      {"mount d /x/cd -T cdrom", 'd', "/x/cd RO"},
      {"mount c /x/c -foo -T dir -LABEL x", 'c', "/x/c"},
      {"mount e /x/e -t cdrom\nmount d /x/d -t cdrom", 'd', "/x/d RO"},
      {"mount o /x/o -t cdrom\nmount d /x/d -t cdrom", 'd', ""},
      {"mount o /x/o -t cdrom\nmount p /x/p -t cdrom\nmount n /x/n -t cdrom\nmount -u o", 'o',
       "/x/o RO"},
      {"mount o /x/o -t cdrom\nmount p /x/p -t cdrom\nmount n /x/n -t cdrom\nmount -u p", 'p', ""},
      {"mount d -t cdrom /x/cd", 'd', ""},
      {"mount\tc\t/x/c", 'c', ""},
      {"# mount c /x/c", 'c', ""},
      {"rem mount c /x/c", 'c', ""},
      {"mount c", 'c', ""},
      {"mount 1 /x/c", 'c', ""},
      {"mount c rel", 'c', "LINE mount c rel"},
      {"mount c rel\nmount c /x/c", 'c', "LINE mount c rel"},
      {"imgmount d /x/cd.iso -t iso", 'd', "LINE imgmount d /x/cd.iso -t iso"},
      {"imgmount d /x/cd.iso -t iso\nmount -u d\nmount d /x/cd", 'd', "/x/cd"},
  };
  for (const MountCase& c : cases) {
    std::string text = std::string("[sdl]\nfullscreen=false\n[AutoExec]\r\n") + c.autoexec + "\n";
    DosBoxMounts mounts = read_dosbox_mounts(text, "/home/ann", exists);
    EXPECT_EQ(seen(mounts, c.letter - 'a'), c.expected) << c.autoexec;
  }
}

TEST(DosBoxConfigTest, OnlyTheAutoexecSectionRuns) {
  DosBoxMounts mounts = read_dosbox_mounts(
      "[dosbox]\nmount c /x/c\n[autoexec]\nmount d /x/d\n[render]\nmount e /x/e\n", "", exists);
  EXPECT_TRUE(mounts.has_sections);
  EXPECT_EQ(mounts.folders[2], "");
  EXPECT_EQ(mounts.folders[3], "/x/d");
  EXPECT_EQ(mounts.folders[4], "");
}

TEST(DosBoxConfigTest, TellsAConfigurationWithoutMountsOrSections) {
  DosBoxMounts none = read_dosbox_mounts("[autoexec]\n# Lines in this section run\n", "", exists);
  EXPECT_TRUE(none.has_sections);
  EXPECT_FALSE(none.mounts_any);
  DosBoxMounts text = read_dosbox_mounts("mount c /x/c\n", "", exists);
  EXPECT_FALSE(text.has_sections);
  EXPECT_FALSE(text.mounts_any);
  DosBoxMounts home_unknown = read_dosbox_mounts("[autoexec]\nmount c ~/dos\n", "", exists);
  EXPECT_EQ(home_unknown.folders[2], "");
}

}  // namespace
}  // namespace dos
