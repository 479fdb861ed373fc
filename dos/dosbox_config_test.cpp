#include "dos/dosbox_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dos {
namespace {

// What exists in the cases below: folders under /x and the home folder, and
// the image /x/cd.iso; DOSBox refuses to mount anything else.
HostEntry exists(const std::string& path) {
  if (path == "/x/cd.iso") return HostEntry::kFile;
  if (path.compare(0, 3, "/x/") == 0 || path == "/home/ann" || path == "/home/ann/dos")
    return HostEntry::kFolder;
  return HostEntry::kMissing;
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
#ifndef _WIN32
      // A backslash is no separator of a POSIX host's folders: DOSBox finds
      // no folder "~\dos" and mounts nothing.
      {"mount c ~\\dos", 'c', ""},
#endif
      // A file saved with DOS line ends: every line ends in CR LF.
      {"mount c /x/c\r\nmount d /x/d\r", 'd', "/x/d"},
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
      // Options are taken out wherever they stand, then the letter and the
      // folder read from what is left.
      {"mount d -t cdrom /x/cd", 'd', "/x/cd RO"},
      {"mount -t cdrom d /x/cd", 'd', "/x/cd RO"},
      {"mount -freesize 1024 d /x/d", 'd', "/x/d"},
      {"Mount D: -t dir /x/d", 'd', "/x/d"},
      {"mount -label x d /x/d", 'd', ""},
      {"mount c /x/a\nmount -U c", 'c', ""},
      {"mount c /x/a\nmount -u 2", 'c', ""},
      {"mount c /x/a\nmount -u 7", 'c', "/x/a"},
      // MOUNT is a program on Z:, whichever way its name is given.
      {"z:\\mount.com c /x/c", 'c', "/x/c"},
      {"Z:\\MOUNT.COM c /x/c", 'c', "/x/c"},
      {"z:\\mount c /x/c", 'c', "/x/c"},
      {"Z:MOUNT c /x/c", 'c', "/x/c"},
      {"mount.com c /x/c", 'c', "/x/c"},
      {"c:\\mount d /x/d", 'd', ""},
      // A drive before the name alone is a path too: MOUNT is looked for on
      // that drive only, mounted or not, and is not there.
      {"c:mount d ~/dos", 'd', ""},
      {"mount c /x/c\nc:mount d ~/dos", 'd', ""},
      {"mount c /x/c\nc:\nmount d ~/dos", 'd', "/home/ann/dos"},
      {"mount c /x/a\nz:\\mount.com -u c\nmount c /x/b", 'c', "/x/b"},
      // The shell takes the redirections off first, and a pipe's second half.
      {"mount e /x/e>nul", 'e', "/x/e"},
      {"mount e /x/e > nul", 'e', "/x/e"},
      {"mount e /x/e | mount f /x/f", 'f', ""},
      {"set GAMES=/x/g\nmount g %GAMES%", 'g', "/x/g"},
      {"mount c /x/c\nexit\nmount d /x/d", 'd', ""},
      {"mount z /x/z", 'z', ""},
      // A refused mount leaves the letter free.
      {"mount c \t/x/c", 'c', ""},
      // MOUNT takes folders only; an image is IMGMOUNT's.
      {"mount c /x/cd.iso", 'c', ""},
      {"mount c /x/cd.iso\nmount c /x/c", 'c', "/x/c"},
      {"imgmount d /x/missing.iso -t iso\nmount d /x/d", 'd', "/x/d"},
      {"imgmount d /x/cd -t iso\nmount d /x/d", 'd', "/x/d"},
      // An ISO image counts in the run of CD-ROM letters; so does a CD-ROM
      // mount refused because its letter was taken.
      {"imgmount d /x/cd.iso -t iso\nmount e /x/e -t cdrom", 'e', "/x/e RO"},
      {"imgmount d /x/cd.iso -t iso\nmount f /x/f -t cdrom", 'f', ""},
      {"mount d /x/a\nmount d /x/cd -t cdrom\nmount e /x/e -t cdrom", 'e', "/x/e RO"},
      {"mount d /x/a\nmount d /x/cd -t cdrom\nmount g /x/g -t cdrom", 'g', ""},
      {"mount\tc\t/x/c", 'c', ""},
      {"# mount c /x/c", 'c', ""},
      {"rem mount c /x/c", 'c', ""},
      {"mount c", 'c', ""},
      {"mount 1 /x/c", 'c', ""},
      {"mount c rel", 'c', "LINE mount c rel"},
      // A relative folder that is there when DOSBox starts in the home
      // folder keeps the letter; one that is not leaves it to a later line.
      {"mount c dos\nmount c /x/c", 'c', "LINE mount c dos"},
      {"mount c rel\nmount c /x/c", 'c', "/x/c"},
      {"imgmount d /x/cd.iso -t iso", 'd', "LINE imgmount d /x/cd.iso -t iso"},
      // -fs takes its value out with it: the letter is the word after.
      {"imgmount -fs fat d /x/cd.iso", 'd', "LINE imgmount -fs fat d /x/cd.iso"},
      {"imgmount d /x/cd.iso -t iso\nmount -u d\nmount d /x/cd", 'd', "/x/cd"},
  };
  for (const MountCase& c : cases) {
    std::string text = std::string("[sdl]\nfullscreen=false\n[AutoExec]\r\n") + c.autoexec + "\n";
    DosBoxMounts mounts = read_dosbox_mounts(text, "/home/ann", exists);
    EXPECT_EQ(seen(mounts, c.letter - 'a'), c.expected) << c.autoexec;
  }
}

// The images IMGMOUNT gives a floppy letter, as host paths in the line's
// order: a DOS path on a drive mounted before is that drive's host file.
// DOSBox 0.74 refuses a list of floppy images; DOSBox Staging and DOSBox-X
// take one.
struct ImageCase {
  Emulator emulator;
  const char* autoexec;
  std::vector<std::string> images;  // those of A:
};

TEST(DosBoxConfigTest, KeepsTheImagesOfAnImgmountLineInOrder) {
  auto look = [](const std::string& path) {
    if (path == "/x/disk1.img" || path == "/x/disk2.img" || path.compare(0, 3, "/w/") == 0)
      return HostEntry::kFile;
    return exists(path);
  };
  // A folder of images whose names sort otherwise by their bytes.
  auto names = [](const std::string& folder) {
    if (folder != "/w") return std::vector<std::string>();
    return std::vector<std::string>{"Disk10.img", "disk2.IMG", "readme.txt", "Disk1.img"};
  };
  const ImageCase cases[] = {
      {Emulator::kDosBox, "imgmount a /x/disk1.img -t floppy", {"/x/disk1.img"}},
      {Emulator::kDosBox, "imgmount a /x/disk1.img /x/disk2.img -t floppy", {}},
      {Emulator::kDosBoxStaging,
       "imgmount a /x/disk1.img /x/disk2.img -t floppy",
       {"/x/disk1.img", "/x/disk2.img"}},
      {Emulator::kDosBoxX,
       "imgmount a /x/disk2.img /x/disk1.img -t floppy",
       {"/x/disk2.img", "/x/disk1.img"}},
      {Emulator::kDosBoxStaging,
       "mount d /x/d\nimgmount a d:\\disk1.img D:\\disks\\disk2.img -t floppy",
       {"/x/d/disk1.img", "/x/d/disks/disk2.img"}},
      // Named relative to where DOSBox starts: the images are unknown here.
      {Emulator::kDosBoxStaging, "imgmount a disk1.img -t floppy", {}},
      {Emulator::kDosBox, "imgmount a /x/disk1.img -t floppy\nimgmount -u a", {}},
      {Emulator::kDosBox, "imgmount a /x/cd.iso -t iso", {}},
      // DOSBox Staging expands wildcards in its natural order.
      {Emulator::kDosBoxStaging,
       "imgmount a /w/disk*.img -t floppy",
       {"/w/Disk1.img", "/w/disk2.IMG", "/w/Disk10.img"}},
      {Emulator::kDosBoxStaging,
       "imgmount a /w/disk?.img -t floppy",
       {"/w/Disk1.img", "/w/disk2.IMG"}},
      {Emulator::kDosBoxStaging, "imgmount a /w/*.vfd -t floppy", {}},
  };
  for (const ImageCase& c : cases) {
    std::string text = std::string("[autoexec]\n") + c.autoexec + "\n";
    DosBoxMounts mounts = read_dosbox_mounts(text, "", look, c.emulator, names);
    EXPECT_EQ(mounts.images[0], c.images) << c.autoexec;
  }
}

// A header without its closing bracket is no header: the section goes on,
// as in DOSBox.
TEST(DosBoxConfigTest, AHeaderWithoutItsBracketIsNoHeader) {
  DosBoxMounts mounts =
      read_dosbox_mounts("[autoexec]\nmount c /x/c\n[render\nmount d /x/d\n", "", exists);
  EXPECT_EQ(mounts.folders[2], "/x/c");
  EXPECT_EQ(mounts.folders[3], "/x/d");
}

TEST(DosBoxConfigTest, OnlyTheAutoexecSectionRuns) {
  DosBoxMounts mounts = read_dosbox_mounts(
      "[dosbox]\nmount c /x/c\n[autoexec]\nmount d /x/d\n[render]\nmount e /x/e\n", "", exists);
  EXPECT_TRUE(mounts.has_sections);
  EXPECT_EQ(mounts.folders[2], "");
  EXPECT_EQ(mounts.folders[3], "/x/d");
  EXPECT_EQ(mounts.folders[4], "");
}

// A header the emulator does not know leaves DOSBox 0.74 and DOSBox Staging
// in the section they were in; DOSBox-X ends [autoexec] at any header.
struct SectionCase {
  Emulator emulator;
  const char* header;
  bool mounts_after;
};

TEST(DosBoxConfigTest, EndsAutoexecWhereTheEmulatorDoes) {
  const SectionCase cases[] = {
      {Emulator::kDosBox, "[glide]", true},          {Emulator::kDosBox, "[ne2000]", true},
      {Emulator::kDosBox, "[4dos]", true},           {Emulator::kDosBox, "[config]", true},
      {Emulator::kDosBox, "[voodoo]", true},         {Emulator::kDosBox, "[Render]", false},
      {Emulator::kDosBox, "[autoexec", true},        {Emulator::kDosBox, "[ sdl ]", true},
      {Emulator::kDosBoxStaging, "[voodoo]", false}, {Emulator::kDosBoxStaging, "[glide]", true},
      {Emulator::kDosBoxX, "[glide]", false},        {Emulator::kDosBoxX, "[4dos]", false},
  };
  for (const SectionCase& c : cases) {
    std::string text = std::string("[autoexec]\nmount c /x/c\n") + c.header + "\nmount d /x/d\n";
    DosBoxMounts mounts = read_dosbox_mounts(text, "", exists, c.emulator);
    EXPECT_EQ(mounts.folders[2], "/x/c") << c.header;
    EXPECT_EQ(mounts.folders[3], c.mounts_after ? "/x/d" : "") << c.header;
  }
}

TEST(DosBoxConfigTest, ReadsDosBoxXsOwnLines) {
  // A lone '%' goes when the line runs.
  const char text[] = "[autoexec]\n#DOSBOX-X:mount c /x/c\n%mount d /x/d\n";
  DosBoxMounts mounts = read_dosbox_mounts(text, "", exists, Emulator::kDosBoxX);
  EXPECT_EQ(mounts.folders[2], "/x/c");
  EXPECT_EQ(mounts.folders[3], "/x/d");
  DosBoxMounts by_dosbox = read_dosbox_mounts(text, "", exists);
  EXPECT_EQ(by_dosbox.folders[2], "");
  EXPECT_EQ(by_dosbox.folders[3], "");
}

TEST(DosBoxConfigTest, NamesTheHomeFolderForARelativeFolder) {
  DosBoxMounts mounts =
      read_dosbox_mounts("[autoexec]\nmount c dos\nmount d missing\n", "/home/ann", exists);
  EXPECT_EQ(mounts.unfollowed[2], "mount c dos");
  EXPECT_EQ(mounts.from_home[2], "/home/ann/dos");
  EXPECT_EQ(mounts.unfollowed[3], "mount d missing");
  EXPECT_EQ(mounts.from_home[3], "");
}

// One rule for "~" in a mount line and in DOSDRIVES.
TEST(DosBoxConfigTest, ALeadingTildeAloneOrBeforeASeparatorIsTheHomeFolder) {
  struct Case {
    const char* folder;
    const char* home;
    bool expanded;
    const char* result;
  };
  const Case cases[] = {
      {"~", "/home/ann", true, "/home/ann"},
      {"~/dos", "/home/ann", true, "/home/ann/dos"},
      {"~\\dos", "C:\\Users\\ann", true, "C:\\Users\\ann\\dos"},
      {"~ann/dos", "/home/ann", true, "~ann/dos"},
      {"dos/~", "/home/ann", true, "dos/~"},
      {"/x/~", "/home/ann", true, "/x/~"},
      {"", "/home/ann", true, ""},
      {"~/dos", "", false, "~/dos"},
      {"/x/dos", "", true, "/x/dos"},
  };
  for (const Case& c : cases) {
    std::string folder = c.folder;
    EXPECT_EQ(expand_home_folder(c.home, &folder), c.expanded) << c.folder;
    EXPECT_EQ(folder, c.result) << c.folder;
  }
}

TEST(DosBoxConfigTest, KnowsTheEmulatorByItsFileName) {
  EXPECT_EQ(emulator_of_config("/h/.config/dosbox-x/dosbox-x-2024.03.01.conf"), Emulator::kDosBoxX);
  EXPECT_EQ(emulator_of_config("C:\\Users\\a\\DOSBox-X\\dosbox-x.conf"), Emulator::kDosBoxX);
  EXPECT_EQ(emulator_of_config("/h/.config/dosbox/dosbox-staging.conf"), Emulator::kDosBoxStaging);
  EXPECT_EQ(emulator_of_config("/h/.dosbox/dosbox-0.74-3.conf"), Emulator::kDosBox);
  EXPECT_EQ(emulator_of_config("/games/x/dosbox.conf"), Emulator::kDosBox);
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
