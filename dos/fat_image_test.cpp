// FatImage over images that mkfs.fat made and mcopy filled, each listing
// held against mdir's and each file against mtype's bytes; and the images it
// refuses. The tools come from dosfstools and mtools: the tests that need
// them skip, and say so, where they are missing.
#include "dos/fat_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dos/ascii.h"
#include "tests/support/find_program.h"
#include "tests/support/sandbox.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace dos {
namespace {

using test_support::RunOptions;
using test_support::RunResult;
using test_support::Sandbox;

// A name and a size, as a listing shows a file.
using Listed = std::vector<std::pair<std::string, std::uint32_t>>;

Listed listed(const FatImage& image) {
  Listed files;
  for (const FatFile& file : image.files()) files.emplace_back(file.name, file.size);
  return files;
}

std::string upper(std::string text) {
  for (char& c : text) c = ascii_upper(c);
  return text;
}

class FatImageToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "mtype", "mdel", "mmd"}) {
      std::string found = test_support::find_program(tool);
      if (found.empty()) {
        GTEST_SKIP() << tool
                     << " is not installed (apt-get install dosfstools mtools): "
                        "the tests on images it makes do not run";
      }
      tools_[tool] = found;
    }
  }

  // Runs `tool` and fails the test unless it ends with status 0.
  std::string run(const std::string& tool, std::vector<std::string> args) {
    RunOptions options;
    options.cwd = sandbox_.root();
    // mtools checks that a disk's geometry is one a drive could have; DMF's
    // 21 sectors a track is not, and DOS reads such disks all the same.
    options.env = {{"MTOOLS_SKIP_CHECK", "1"}};
    RunResult result = test_support::run_program(tools_[tool], args, options);
    EXPECT_EQ(result.status, 0) << tool << ": " << result.err;
    return result.out;
  }

  // Makes image `name` of `kib` KiB with mkfs.fat's `options`.
  void make_image(const std::string& name, int kib, std::vector<std::string> options) {
    options.insert(options.begin(), {"-C", sandbox_.path(name)});
    options.push_back(std::to_string(kib));
    run("mkfs.fat", options);
  }

  // Copies host file `name` of the sandbox, holding `bytes`, to the root
  // folder of `image`.
  void copy_in(const std::string& image, const std::string& name, const std::string& bytes) {
    sandbox_.write_file(name, bytes);
    run("mcopy", {"-i", sandbox_.path(image), sandbox_.path(name), "::"});
  }

  // The files mdir lists in the root folder of `image`, hidden ones too,
  // under their short names in capitals, as DOS shows them.
  Listed mdir_files(const std::string& image) {
    std::stringstream lines(run("mdir", {"-a", "-i", sandbox_.path(image), "::"}));
    Listed files;
    std::string line;
    while (std::getline(lines, line)) {
      // A file's line: the base in 8 columns, the extension in 3, the size.
      if (line.size() < 23 || line[0] == ' ' || line.compare(0, 9, "Directory") == 0) continue;
      std::string base = line.substr(0, 8);
      base.erase(base.find_last_not_of(' ') + 1);
      std::string extension = line.substr(9, 3);
      extension.erase(extension.find_last_not_of(' ') + 1);
      std::string size = line.substr(12, 10);
      if (size.find("<DIR>") != std::string::npos) continue;
      files.emplace_back(upper(extension.empty() ? base : base + "." + extension),
                         static_cast<std::uint32_t>(std::stoul(size)));
    }
    return files;
  }

  FatImage open_image(const std::string& name) {
    FatImage image;
    std::string reason;
    EXPECT_TRUE(FatImage::open(sandbox_.read_file(name), &image, &reason))
        << name << ": " << reason;
    return image;
  }

  // Holds every file `image` lists, read through its chain, to mtype's bytes.
  void expect_files_as_mtype_reads_them(const std::string& name, const FatImage& image) {
    for (const FatFile& file : image.files()) {
      std::string bytes;
      std::string reason;
      ASSERT_TRUE(image.read(file, &bytes, &reason)) << name << " " << file.name << ": " << reason;
      EXPECT_EQ(bytes, run("mtype", {"-i", sandbox_.path(name), "::" + file.name}))
          << name << " " << file.name;
    }
  }

  Sandbox sandbox_;
  std::map<std::string, std::string> tools_;
};

// Bytes of every value, so that a shifted or cut read shows.
std::string pattern(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 7 + seed * 31 + i / 251) & 0xFF);
  return bytes;
}

struct Format {
  const char* name;
  int kib;
  std::vector<std::string> options;
};

TEST_F(FatImageToolsTest, ListsAndReadsEveryFormatAsMtoolsDoes) {
  const Format formats[] = {
      {"360k.img", 360, {}},
      {"720k.img", 720, {}},
      {"144m.img", 1440, {}},
      // DMF: 21 sectors a track, clusters of 2 KiB, 16 root entries.
      {"dmf.img", 1680, {"-f", "2", "-r", "16", "-s", "4", "-g", "2/21"}},
      {"fat16.img", 16384, {"-F", "16"}},
  };
  for (const Format& format : formats) {
    SCOPED_TRACE(format.name);
    std::vector<std::string> options = format.options;
    options.insert(options.end(), {"-n", "DISK1"});
    make_image(format.name, format.kib, options);
    copy_in(format.name, "README.TXT", "Disk one\r\n\x1a");
    copy_in(format.name, "EMPTY.DAT", "");
    copy_in(format.name, "AREA01.VTR", pattern(5000, 1));
    copy_in(format.name, "NOEXT", pattern(700, 2));
    run("mmd", {"-i", sandbox_.path(format.name), "::DATA"});

    FatImage image = open_image(format.name);
    EXPECT_EQ(listed(image), mdir_files(format.name));
    EXPECT_EQ(listed(image),
              (Listed{{"README.TXT", 11}, {"EMPTY.DAT", 0}, {"AREA01.VTR", 5000}, {"NOEXT", 700}}));
    expect_files_as_mtype_reads_them(format.name, image);
  }
}

// mcopy puts a new file in the first free clusters: C fills the hole that A
// left before B and goes on after B.
TEST_F(FatImageToolsTest, ReadsAFragmentedFileThroughItsChain) {
  make_image("disk.img", 1440, {});
  copy_in("disk.img", "A.BIN", pattern(2000, 3));
  copy_in("disk.img", "B.BIN", pattern(1000, 4));
  std::uint32_t hole = open_image("disk.img").find("A.BIN")->first;
  run("mdel", {"-i", sandbox_.path("disk.img"), "::A.BIN"});
  copy_in("disk.img", "C.BIN", pattern(9000, 5));

  FatImage image = open_image("disk.img");
  const FatFile* c = image.find("C.BIN");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->first, hole);
  EXPECT_LT(image.find("B.BIN")->first, hole + 9000 / 512) << "B lies inside C's run";
  std::string bytes;
  std::string reason;
  ASSERT_TRUE(image.read(*c, &bytes, &reason)) << reason;
  EXPECT_EQ(bytes, pattern(9000, 5));
  expect_files_as_mtype_reads_them("disk.img", image);
}

TEST_F(FatImageToolsTest, ShowsTheShortNameOfALongNameAndPassesOverDeletedEntries) {
  make_image("disk.img", 1440, {});
  copy_in("disk.img", "longfilename.txt", "long\r\n");
  copy_in("disk.img", "GONE.TXT", "gone\r\n");
  copy_in("disk.img", "KEPT.TXT", "kept\r\n");
  run("mdel", {"-i", sandbox_.path("disk.img"), "::GONE.TXT"});

  FatImage image = open_image("disk.img");
  EXPECT_EQ(listed(image), (Listed{{"LONGFI~1.TXT", 6}, {"KEPT.TXT", 6}}));
  EXPECT_EQ(listed(image), mdir_files("disk.img"));
  EXPECT_EQ(image.find("longfilename.txt"), nullptr) << "DOS knows no long names";
  expect_files_as_mtype_reads_them("disk.img", image);
}

// DOS 1.x wrote no parameter block: its FAT's media byte and the size tell
// the format. An image mkfs.fat lays out as those disks were, with the
// parameter block then wiped, lists what mtools lists of it before.
TEST_F(FatImageToolsTest, TellsADos1DiskByItsMediaByte) {
  const Format formats[] = {
      {"160k.img", 160, {"-s", "1", "-r", "64", "-M", "0xFE", "-g", "1/8"}},
      {"180k.img", 180, {"-s", "1", "-r", "64", "-M", "0xFC", "-g", "1/9"}},
      {"320k.img", 320, {"-s", "2", "-r", "112", "-M", "0xFF", "-g", "2/8"}},
      {"360k.img", 360, {"-s", "2", "-r", "112", "-M", "0xFD", "-g", "2/9"}},
  };
  for (const Format& format : formats) {
    SCOPED_TRACE(format.name);
    std::vector<std::string> options = format.options;
    options.insert(options.end(), {"-f", "2", "-R", "1"});
    make_image(format.name, format.kib, options);
    copy_in(format.name, "AREA01.VTR", pattern(3000, 6));
    copy_in(format.name, "README.TXT", "old\r\n");
    Listed by_mtools = mdir_files(format.name);

    std::string bytes = sandbox_.read_file(format.name);
    bytes.replace(3, 59, 59, '\0');
    FatImage image;
    std::string reason;
    ASSERT_TRUE(FatImage::open(bytes, &image, &reason)) << reason;
    EXPECT_EQ(listed(image), by_mtools);
    std::string read;
    ASSERT_TRUE(image.read(*image.find("area01.vtr"), &read, &reason)) << reason;
    EXPECT_EQ(read, pattern(3000, 6));
  }
}

TEST_F(FatImageToolsTest, RefusesATruncatedImage) {
  make_image("disk.img", 1440, {});
  copy_in("disk.img", "AREA01.VTR", pattern(5000, 7));
  std::string bytes = sandbox_.read_file("disk.img");
  FatImage image;
  std::string reason;
  EXPECT_FALSE(FatImage::open(bytes.substr(0, bytes.size() - 512), &image, &reason));
  EXPECT_EQ(reason, "it is cut short: its boot sector gives 1474560 bytes, the file holds 1474048");
}

// The FAT's bytes patched: the file's second cluster sent back to its
// first, past the disk's last, to a free or a bad one, or to the end.
TEST_F(FatImageToolsTest, RefusesABrokenChainBeforeAnyRead) {
  make_image("disk.img", 1440, {});
  copy_in("disk.img", "AREA01.VTR", pattern(2000, 8));
  std::string made = sandbox_.read_file("disk.img");
  FatImage image = open_image("disk.img");
  const FatFile file = *image.find("AREA01.VTR");
  ASSERT_EQ(file.first, 2u) << "the first file of a new disk starts at the first cluster";

  struct Case {
    std::uint32_t next;  // what cluster 3 leads to
    const char* reason;
  };
  const Case cases[] = {
      {2, "AREA01.VTR's cluster chain loops"},
      {0xFF0, "AREA01.VTR's cluster chain runs out of the image"},
      {0, "AREA01.VTR's cluster chain points at a free cluster"},
      {0xFF7, "AREA01.VTR's cluster chain points at a bad cluster"},
      {0xFFF, "AREA01.VTR's cluster chain ends before its length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::string bytes = made;
    // Cluster 3, odd, holds the high 12 bits of bytes 4 and 5 of the FAT,
    // in both copies of it.
    for (std::size_t fat : {512u, 512u + 9u * 512u}) {
      bytes[fat + 4] = static_cast<char>((bytes[fat + 4] & 0x0F) | (c.next & 0x0F) << 4);
      bytes[fat + 5] = static_cast<char>(c.next >> 4);
    }
    FatImage broken;
    std::string reason;
    EXPECT_FALSE(FatImage::open(bytes, &broken, &reason));
    EXPECT_EQ(reason, c.reason);
  }
}

// A boot sector laid out by hand: 360 KB, FAT12, one file of `size` bytes
// at cluster 2, the chain of its clusters in order.
std::string hand_made_image(std::uint32_t size) {
  std::string bytes(360 * 1024, '\0');
  const unsigned char boot[] = {0xEB, 0x3C, 0x90, 'V', 'A', 'N', 'T', 'R', 'E', 'L',
                                ' ',  0x00, 0x02, 2,   1,   0,   2,   112, 0,   0xD0,
                                0x02, 0xFD, 2,    0,   9,   0,   2,   0};
  for (std::size_t i = 0; i < sizeof boot; ++i) bytes[i] = static_cast<char>(boot[i]);
  bytes[510] = '\x55';
  bytes[511] = '\xAA';
  std::uint32_t clusters = (size + 1023) / 1024;
  for (std::size_t fat : {512u, 1536u}) {
    auto put = [&](std::uint32_t n, std::uint32_t value) {
      std::size_t at = fat + n + n / 2;
      if (n % 2 == 0) {
        bytes[at] = static_cast<char>(value & 0xFF);
        bytes[at + 1] = static_cast<char>((bytes[at + 1] & 0xF0) | value >> 8);
      } else {
        bytes[at] = static_cast<char>((bytes[at] & 0x0F) | (value & 0x0F) << 4);
        bytes[at + 1] = static_cast<char>(value >> 4);
      }
    };
    put(0, 0xFFD);
    put(1, 0xFFF);
    for (std::uint32_t n = 2; n < clusters + 2; ++n) put(n, n + 1 == clusters + 2 ? 0xFFF : n + 1);
  }
  std::string entry = "FIXBUILDEXE";
  entry.resize(32, '\0');
  entry[11] = 0x20;
  entry[26] = 2;
  for (int i = 0; i < 4; ++i) entry[28 + i] = static_cast<char>(size >> (8 * i) & 0xFF);
  bytes.replace(2560, 32, entry);
  for (std::uint32_t i = 0; i < size; ++i) bytes[6144 + i] = static_cast<char>(i % 253);
  return bytes;
}

TEST(FatImageTest, ReadsAHandMadeImageAndFindsNamesInAnyCase) {
  FatImage image;
  std::string reason;
  ASSERT_TRUE(FatImage::open(hand_made_image(3000), &image, &reason)) << reason;
  EXPECT_EQ(listed(image), (Listed{{"FIXBUILD.EXE", 3000}}));
  for (const char* name : {"FIXBUILD.EXE", "fixbuild.exe", "FixBuild.Exe"}) {
    EXPECT_EQ(image.find(name), &image.files()[0]) << name;
  }
  for (const char* name : {"FIXBUILD", "FIXBUILD.EX", "FIXBUILD.EXE "}) {
    EXPECT_EQ(image.find(name), nullptr) << name;
  }
  std::string bytes;
  ASSERT_TRUE(image.read(image.files()[0], &bytes, &reason)) << reason;
  ASSERT_EQ(bytes.size(), 3000u);
  EXPECT_EQ(bytes[2999], static_cast<char>(2999 % 253));
}

// No DOS call can name an entry whose name begins with a space.
TEST(FatImageTest, PassesOverAnEntryWhoseNameBeginsWithASpace) {
  std::string bytes = hand_made_image(10);
  bytes.replace(2592, 32, bytes.substr(2560, 32));
  bytes.replace(2592, 11, "        TXT");
  FatImage image;
  std::string reason;
  ASSERT_TRUE(FatImage::open(bytes, &image, &reason)) << reason;
  EXPECT_EQ(listed(image), (Listed{{"FIXBUILD.EXE", 10}}));
}

// 0xE5 marks a deleted entry, so a name whose first byte is 0xE5 (a letter
// of some code pages) is written with 0x05 in its place.
TEST(FatImageTest, ReadsA05AsTheE5ItStandsFor) {
  std::string bytes = hand_made_image(10);
  bytes.replace(2592, 32, bytes.substr(2560, 32));
  bytes.replace(2592, 11, "\x05TAPE   TXT");
  bytes[2560] = '\xE5';
  FatImage image;
  std::string reason;
  ASSERT_TRUE(FatImage::open(bytes, &image, &reason)) << reason;
  EXPECT_EQ(listed(image), (Listed{{"\xE5TAPE.TXT", 10}}));
}

// read() walks the chain of whatever file it is given, not only of those
// open() checked.
TEST(FatImageTest, ReadRefusesAChainOutsideTheImage) {
  FatImage image;
  std::string reason;
  ASSERT_TRUE(FatImage::open(hand_made_image(3000), &image, &reason)) << reason;
  const std::pair<FatFile, const char*> cases[] = {
      {{"FREE.BIN", 10, 0, 0x20}, "FREE.BIN's cluster chain points at a free cluster"},
      {{"PAST.BIN", 10, 400, 0x20}, "PAST.BIN's cluster chain runs out of the image"},
      {{"LONG.BIN", 4000, 2, 0x20}, "LONG.BIN's cluster chain ends before its length"},
      {{"HUGE.BIN", 0xFFFFFFFF, 2, 0x20}, "HUGE.BIN is longer than the whole disk"},
  };
  for (const auto& [file, expected] : cases) {
    std::string bytes;
    EXPECT_FALSE(image.read(file, &bytes, &reason)) << expected;
    EXPECT_EQ(reason, expected);
  }
}

TEST(FatImageTest, RefusesWhatIsNoRawFatImage) {
  std::string no_block = hand_made_image(10);
  no_block[12] = 0;   // sectors of no bytes
  no_block[512] = 0;  // and no DOS 1.x media byte either
  std::string fat32 = hand_made_image(10);
  fat32[22] = 0;  // no FAT12/16 size: FAT32 keeps it further on
  std::string long_file = hand_made_image(10);
  long_file[2560 + 30] = 0x10;  // a megabyte on a 360 KB disk
  std::string cross_linked = hand_made_image(300 * 1024);
  cross_linked.replace(2592, 32, cross_linked.substr(2560, 32));
  cross_linked.replace(2592, 8, "SETUP   ");  // a second file on the first one's clusters
  const std::pair<std::string, const char*> cases[] = {
      {"", "it is too short to be a FAT disk image"},
      {std::string(360 * 1024, '\xF6'),
       "it is not a FAT disk image: its boot sector has no BIOS parameter block"},
      {no_block, "it is not a FAT disk image: its boot sector has no BIOS parameter block"},
      {"TD\0\x15" + std::string(2000, '\0'),
       "it is a Teledisk image (.td0), not a raw one: convert it to a raw .img"},
      {"td\0\x15" + std::string(2000, '\0'),
       "it is a Teledisk image (.td0), not a raw one: convert it to a raw .img"},
      {"IMD 1.18: 01/01/1990" + std::string(2000, '\0'),
       "it is an ImageDisk image (.imd), not a raw one: convert it to a raw .img"},
      {fat32, "it holds a FAT32 file system, which no floppy disk has"},
      {long_file, "FIXBUILD.EXE is longer than the whole disk"},
      {cross_linked, "its files together are longer than the whole disk"},
  };
  for (const auto& [bytes, expected] : cases) {
    FatImage image;
    std::string reason;
    EXPECT_FALSE(FatImage::open(bytes, &image, &reason)) << expected;
    EXPECT_EQ(reason, expected);
  }
}

}  // namespace
}  // namespace dos
