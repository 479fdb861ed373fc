/*
 * Checks the image folders at two levels, with floppies built byte by byte in memory and a
 * MemoryHost as the wrapped host. The first test calls DiskImageHost directly: listing, reading,
 * refusals and the hand-over of other paths. The other two go through DiskDrive, which is given
 * image files by path, and through the DOS calls that then see the inserted disk. The helpers
 * floppy and image_of supply the disks, so no test needs a real image file.
 */
#include "dos/host/disk_image_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dos/disk_drive.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/dos_path.h"
#include "dos/fat_image.h"
#include "dos/file_system.h"
#include "dos/machine.h"
#include "dos/testing/memory_host.h"

namespace dos {
namespace {

// Stores the low byte first, as FAT fields are: 2880 is 0x0B40 and becomes 0x40, 0x0B. The value
// must fit in 16 bits.
void put16(std::string* bytes, std::size_t at, unsigned value) {
  (*bytes)[at] = static_cast<char>(value & 0xFF);
  (*bytes)[at + 1] = static_cast<char>(value >> 8);
}

// A 1.44 MB FAT12 floppy, as FORMAT lays one out, whose root folder holds
// `files` (8.3 names in capitals, each one cluster at most), one after the
// other from cluster 2.
std::string floppy(const std::vector<std::pair<std::string, std::string>>& files) {
  // 2880 sectors of 512 bytes. Every byte not set below stays zero, which also marks the unused
  // FAT entries as free and ends the root folder's list.
  std::string bytes(1474560, '\0');
  bytes[0] = '\xEB';
  bytes[1] = '\x3C';
  bytes[2] = '\x90';
  put16(&bytes, 11, 512);  // bytes a sector
  bytes[13] = 1;           // sectors a cluster
  put16(&bytes, 14, 1);    // reserved sectors
  bytes[16] = 2;           // FATs
  put16(&bytes, 17, 224);  // root folder entries
  put16(&bytes, 19, 2880);
  bytes[21] = '\xF0';
  put16(&bytes, 22, 9);  // sectors a FAT
  put16(&bytes, 24, 18);
  put16(&bytes, 26, 2);
  bytes[38] = 0x29;
  bytes[510] = '\x55';
  bytes[511] = '\xAA';
  // Byte offsets of the three areas behind the boot sector: the first FAT at 512, the root folder
  // at 512 + 9216 = 9728, and the data of cluster 2 at 9728 + 7168 = 16896.
  const std::size_t fat = 512;
  const std::size_t root = fat + 2 * 9 * 512;
  const std::size_t data = root + 224 * 32;
  for (std::size_t copy = 0; copy < 2; ++copy) {
    std::size_t at = fat + copy * 9 * 512;
    // FAT entries 0 and 1 are reserved and fill the first three bytes; the first of these repeats
    // the media byte set at offset 21. That is why files start at cluster 2.
    bytes[at] = '\xF0';
    bytes[at + 1] = '\xFF';
    bytes[at + 2] = '\xFF';
  }
  unsigned cluster = 2;
  for (std::size_t i = 0; i < files.size(); ++i, ++cluster) {
    const std::string& name = files[i].first;
    const std::string& content = files[i].second;
    std::string entry(32, '\0');
    std::string base = name.substr(0, name.find('.'));
    std::string ext = name.find('.') == std::string::npos ? "" : name.substr(name.find('.') + 1);
    // Name and extension have fixed fields of 8 and 3 characters without the dot, padded with
    // blanks: "AREA01.VTR" is stored as "AREA01  VTR". Longer parts are not checked for and would
    // run into the next field.
    entry.replace(0, 11, std::string(11, ' '));
    entry.replace(0, base.size(), base);
    entry.replace(8, ext.size(), ext);
    entry[11] = 0x20;
    put16(&entry, 26, cluster);
    // The size field has four bytes; the upper two stay zero, which is enough for content of one
    // cluster.
    put16(&entry, 28, static_cast<unsigned>(content.size()));
    bytes.replace(root + i * 32, 32, entry);
    bytes.replace(data + (cluster - 2) * 512, content.size(), content);
    for (std::size_t copy = 0; copy < 2; ++copy) {
      // A FAT12 entry has 12 bits, so two share three bytes, and the half that belongs to the
      // neighbour must be kept. Cluster 2 starts at byte 3 and takes the low 12 bits of the pair;
      // cluster 3 starts at byte 4 and takes the high 12. Both get 0xFFF, the end of a chain, as
      // each file has one cluster.
      std::size_t at = fat + copy * 9 * 512 + cluster * 3 / 2;
      unsigned pair =
          static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
      pair = (cluster & 1) != 0 ? (pair & 0x000F) | 0xFFF0 : (pair & 0xF000) | 0x0FFF;
      put16(&bytes, at, pair);
    }
  }
  return bytes;
}

// EXPECT is used since gtest's ASSERT cannot return from a function that gives a value; after a
// failure the test goes on with whatever image holds.
FatImage image_of(const std::string& bytes) {
  FatImage image;
  std::string reason;
  EXPECT_TRUE(FatImage::open(bytes, &image, &reason)) << reason;
  return image;
}

TEST(DiskImageHostTest, ShowsAnImageAsAFolderThatOnlyReads) {
  MemoryHost memory;
  // The same path is a plain file on the wrapped host and a folder once shown, so the stat below
  // proves that the image is asked first.
  memory.add_file("/disks/disk1.img", "the image file itself");
  memory.add_dir("/c");
  DiskImageHost host(memory);
  host.show("/disks/disk1.img", "disk1.img", image_of(floppy({{"AREA01.VTR", "region 1\r\n"}})));

  FileInfo info;
  ASSERT_TRUE(host.stat_path("/disks/disk1.img", &info));
  EXPECT_TRUE(info.is_dir);
  NameList names;
  ASSERT_TRUE(host.list_dir("/disks/disk1.img", &names));
  EXPECT_EQ(names.to_strings(), std::vector<std::string>{"AREA01.VTR"});
  ASSERT_TRUE(host.stat_path("/disks/disk1.img/AREA01.VTR", &info));
  EXPECT_TRUE(info.is_regular);
  EXPECT_EQ(info.size, 10u);
  EXPECT_FALSE(host.stat_path("/disks/disk1.img/AREA02.VTR", &info));
  EXPECT_EQ(errno, ENOENT);
  std::string file;
  EXPECT_EQ(host.image_holding("/disks/disk1.img/AREA01.VTR", &file), "disk1.img");
  EXPECT_EQ(file, "AREA01.VTR");
  // One character more than the folder's path, with no separator, must not count as inside it.
  EXPECT_EQ(host.image_holding("/disks/disk1.imgx", &file), "");

  int fd = host.open_file("/disks/disk1.img/AREA01.VTR", OpenFlags::kRead);
  ASSERT_GE(fd, 0);
  char buffer[64];
  long got = host.read_file(fd, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "region 1\r\n");
  EXPECT_EQ(host.read_file(fd, buffer, sizeof buffer), 0);
  EXPECT_FALSE(host.write_file(fd, "x", 1));
  EXPECT_TRUE(host.close_file(fd));

  // Every change of the folder is refused as a write-protected disk
  // refuses it.
  struct Refusal {
    const char* what;
    bool refused;
  };
  std::string temp;
  int ticket = -1;
  // The calls run here, in the order written, while the array is filled; the loop after it only
  // reports, so one failure does not hide the others.
  const Refusal refusals[] = {
      {"open for writing",
       host.open_file("/disks/disk1.img/AREA01.VTR", OpenFlags::kReadWrite) < 0},
      {"new file", host.open_file("/disks/disk1.img/NEW", OpenFlags::kWriteTruncate) < 0},
      {"folder", !host.make_dir("/disks/disk1.img/VTR")},
      {"removal", !host.remove_file("/disks/disk1.img/AREA01.VTR")},
      {"rename", !host.rename_replace("/c/x", "/disks/disk1.img/AREA01.VTR")},
      {"temporary", host.create_temp_file("/disks/disk1.img", "x", &temp, &ticket) < 0},
  };
  for (const Refusal& refusal : refusals) {
    EXPECT_TRUE(refusal.refused) << refusal.what;
  }
  EXPECT_EQ(memory.file("/disks/disk1.img"), "the image file itself");
  // Other paths are the wrapped host's.
  EXPECT_TRUE(host.make_dir("/c/vtr"));
  // Asks the memory host itself, which shows that the new folder reached it.
  EXPECT_TRUE(memory.stat_path("/c/vtr", &info));
}

TEST(DiskDriveTest, TheDiskInTheDriveIsTheCurrentDriveAndTheSwapPutsInTheNext) {
  MemoryHost memory;
  memory.add_file("/disks/disk1.img", floppy({{"AREA01.VTR", "region 1\r\n"}}));
  memory.add_file("/disks/disk2.img", floppy({{"FIXBUILD.EXE", "MZ"}}));
  memory.add_file("/disks/garbage.img", std::string(4096, 'Z'));
  DiskImageHost images(memory);
  Machine machine(images, DriveSource::kNone);
  DiskDrive drive(images);
  std::string problem;
  // The garbage image is accepted here; its fault shows only once it is inserted, as the refusal
  // checked further down.
  ASSERT_TRUE(drive.take({"/disks/disk1.img", "/disks/disk2.img", "/disks/garbage.img"}, &problem))
      << problem;
  drive.insert_first();
  EXPECT_EQ(drive.refusal(), "");
  EXPECT_EQ(drive.image_file("area01.vtr"), "/disks/disk1.img: AREA01.VTR");
  EXPECT_EQ(drive.image_file("a:\\area01.vtr"), "/disks/disk1.img: AREA01.VTR");
  EXPECT_EQ(drive.files(), std::vector<std::string>({"AREA01.VTR"}));
  DosFile file;
  ASSERT_TRUE(file.open("area01.vtr", OpenMode::kRead, DataMode::kBinary));
  file.close();
  // Both forms must fail, with the drive named and without it, as the disk's drive is also the
  // current one.
  EXPECT_FALSE(make_directory("a:\\vtr"));
  EXPECT_FALSE(make_directory("vtr"));

  drive.insert_next();
  EXPECT_EQ(drive.files(), std::vector<std::string>({"FIXBUILD.EXE"}));
  // The file of the first disk must be gone after the swap.
  EXPECT_FALSE(file.open("area01.vtr", OpenMode::kRead, DataMode::kBinary));
  drive.insert_next();
  EXPECT_EQ(drive.refusal().rfind("/disks/garbage.img: ", 0), 0u) << drive.refusal();
  // With no next disk the same disk stays in.
  drive.insert_next();
  EXPECT_EQ(drive.disk_name(), "/disks/garbage.img");
}

TEST(DiskDriveTest, ASourceThatNamesNoDiskIsRefused) {
  MemoryHost memory;
  DiskImageHost images(memory);
  Machine machine(images, DriveSource::kNone);
  struct Case {
    const char* source;
    const char* problem;
  };
  const Case cases[] = {
      {"/nowhere.img", "cannot find the disk /nowhere.img: No such file or directory"},
      {"b:", "drive B: is not mapped by "},
  };
  for (const Case& c : cases) {
    // A new drive for each case, so that a refused source leaves nothing behind for the next.
    DiskDrive drive(images);
    std::string problem;
    EXPECT_FALSE(drive.take({c.source}, &problem));
    // Only the start of the message is compared, as the text after "is not mapped by " is left
    // open here.
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
  }
}

}  // namespace
}  // namespace dos
