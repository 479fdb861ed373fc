#include "dos/fat_image.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "dos/ascii.h"
#include "dos/shown_text.h"

// Implementation details. The layout is Microsoft's FAT file system as its
// public overview of the on-disk format describes it: a boot sector whose
// BIOS parameter block gives the sizes, the reserved sectors, the FATs, the
// root folder's fixed run of 32-byte entries, then the data clusters,
// numbered from 2. The type is never read from the label in the boot sector
// but worked out from the count of data clusters, as that document insists:
// fewer than 4085 is FAT12, fewer than 65525 FAT16, the rest FAT32, which no
// floppy is and which is refused. DOS 1.x disks have no parameter block; DOS
// told them by the media byte that opens their FAT, right after the one boot
// sector, and by their size, and so does this reader, with the geometry of
// those four formats as the public tables give it.
//
// Every size is checked against the file before a byte is read, so that a
// region the parameter block names lies whole in the buffer. The FAT is
// decoded once; a chain is then followed for as many clusters as the file's
// entry says it has (the rest of a longer chain is never read, as DOS never
// reads it), each one a data cluster of this image, none met twice: the
// walk is bounded by the count of clusters, and a loop is caught.

namespace dos {
namespace {

// A root folder entry's fields and values.
constexpr std::size_t kEntrySize = 32;
constexpr unsigned char kEndOfFolder = 0x00;
constexpr unsigned char kDeleted = 0xE5;
constexpr unsigned char kStandsForE5 = 0x05;
constexpr std::uint8_t kAttributeVolumeLabel = 0x08;
constexpr std::uint8_t kAttributeFolder = 0x10;
constexpr std::uint8_t kAttributesLongName = 0x0F;

constexpr std::uint32_t kFirstDataCluster = 2;
// The markers of a chain's end and of a bad cluster, FAT16's (FAT12's are
// widened to them when the table is decoded).
constexpr std::uint32_t kBadCluster = 0xFFF7;
constexpr std::uint32_t kEndOfChain = 0xFFF8;
constexpr std::uint32_t kMostFat12Clusters = 4084;
constexpr std::uint32_t kMostFat16Clusters = 65524;

// The sizes that place each region, from a parameter block or a DOS 1.x
// media byte.
struct Layout {
  std::uint32_t bytes_per_sector = 0;
  std::uint32_t sectors_per_cluster = 0;
  std::uint32_t reserved_sectors = 0;
  std::uint32_t fats = 0;
  std::uint32_t root_entries = 0;
  std::uint32_t total_sectors = 0;
  std::uint32_t fat_sectors = 0;
};

// The DOS 1.x formats, single and double sided, 8 and 9 sectors a track.
struct OldFormat {
  unsigned char media;
  std::uint32_t bytes;
  Layout layout;
};
constexpr OldFormat kOldFormats[] = {
    {0xFE, 160 * 1024, {512, 1, 1, 2, 64, 320, 1}},
    {0xFC, 180 * 1024, {512, 1, 1, 2, 64, 360, 2}},
    {0xFF, 320 * 1024, {512, 2, 1, 2, 112, 640, 1}},
    {0xFD, 360 * 1024, {512, 2, 1, 2, 112, 720, 2}},
};

// The clusters a file of its length fills.
std::uint64_t clusters_needed(const FatFile& file, std::uint32_t bytes_per_cluster) {
  return (std::uint64_t{file.size} + bytes_per_cluster - 1) / bytes_per_cluster;
}

std::uint32_t word_at(const std::string& bytes, std::size_t offset) {
  return static_cast<unsigned char>(bytes[offset]) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + 1])) << 8;
}

std::uint32_t dword_at(const std::string& bytes, std::size_t offset) {
  return word_at(bytes, offset) | word_at(bytes, offset + 2) << 16;
}

bool power_of_two(std::uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// The layout the boot sector's parameter block gives, or false when its
// fields are not those of one (then the disk may be a DOS 1.x one).
bool parameter_block(const std::string& bytes, Layout* layout) {
  layout->bytes_per_sector = word_at(bytes, 11);
  layout->sectors_per_cluster = static_cast<unsigned char>(bytes[13]);
  layout->reserved_sectors = word_at(bytes, 14);
  layout->fats = static_cast<unsigned char>(bytes[16]);
  layout->root_entries = word_at(bytes, 17);
  std::uint32_t total16 = word_at(bytes, 19);
  layout->total_sectors = total16 != 0 ? total16 : dword_at(bytes, 32);
  unsigned char media = static_cast<unsigned char>(bytes[21]);
  layout->fat_sectors = word_at(bytes, 22);
  std::uint32_t sector = layout->bytes_per_sector;
  return (sector == 512 || sector == 1024 || sector == 2048 || sector == 4096) &&
         power_of_two(layout->sectors_per_cluster) && layout->reserved_sectors >= 1 &&
         layout->fats >= 1 && (media == 0xF0 || media >= 0xF8);
}

// The layout of a DOS 1.x disk told by the media byte of its FAT and its
// size, or false.
bool old_format(const std::string& bytes, Layout* layout) {
  for (const OldFormat& format : kOldFormats) {
    if (bytes.size() != format.bytes) continue;
    // The FAT starts right after the boot sector; its first two entries are
    // the media byte padded with ones, then an end of chain.
    if (static_cast<unsigned char>(bytes[512]) == format.media &&
        static_cast<unsigned char>(bytes[513]) == 0xFF &&
        static_cast<unsigned char>(bytes[514]) == 0xFF) {
      *layout = format.layout;
      return true;
    }
  }
  return false;
}

// Entry `n` of a FAT12 or FAT16 table `fat`, which holds it.
std::uint32_t fat_entry(std::string_view fat, bool fat12, std::uint32_t n) {
  auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(fat[i]));
  };
  if (!fat12) return byte(2 * n) | byte(2 * n + 1) << 8;
  // Twelve-bit entries share a byte in pairs: an even one takes the low
  // nibble of the middle byte, an odd one the high.
  std::size_t at = n + n / 2;
  std::uint32_t both = byte(at) | byte(at + 1) << 8;
  return n % 2 == 0 ? both & 0xFFF : both >> 4;
}

// The name DOS shows for the 11 name bytes at `entry`: the base and the
// extension without their padding, joined by a dot when there is one.
std::string shown_name(const char* entry) {
  std::string name(entry, 8);
  if (static_cast<unsigned char>(name[0]) == kStandsForE5) name[0] = static_cast<char>(kDeleted);
  name.erase(name.find_last_not_of(' ') + 1);
  std::string extension(entry + 8, 3);
  extension.erase(extension.find_last_not_of(' ') + 1);
  if (!extension.empty()) name += "." + extension;
  return name;
}

// The clusters of `file`, in order, as many as its length needs, or false
// with `*reason`. `fat` holds the next cluster of each, its end-of-chain and
// bad markers decoded as FAT16's.
bool chain(const std::vector<std::uint32_t>& fat, std::uint32_t clusters,
           std::uint32_t bytes_per_cluster, const FatFile& file, std::vector<std::uint32_t>* out,
           std::string* reason) {
  out->clear();
  // A name on a damaged disk may hold any byte; the reason stays one line.
  const std::string name = shown_text(file.name);
  if (clusters_needed(file, bytes_per_cluster) > clusters) {
    *reason = name + " is longer than the whole disk";
    return false;
  }
  std::uint32_t cluster = file.first;
  while (out->size() < clusters_needed(file, bytes_per_cluster)) {
    if (cluster < kFirstDataCluster) {
      *reason = name + "'s cluster chain points at a " + (cluster == 0 ? "free" : "reserved") +
                " cluster";
      return false;
    }
    if (cluster >= kEndOfChain) {
      *reason = name + "'s cluster chain ends before its length";
      return false;
    }
    if (cluster == kBadCluster) {
      *reason = name + "'s cluster chain points at a bad cluster";
      return false;
    }
    if (cluster >= fat.size()) {
      *reason = name + "'s cluster chain runs out of the image";
      return false;
    }
    out->push_back(cluster);
    cluster = fat[cluster];
  }
  // The walk is bounded by the count of clusters; a chain that met one
  // cluster twice on the way is a loop.
  std::vector<std::uint32_t> sorted = *out;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    *reason = name + "'s cluster chain loops";
    return false;
  }
  return true;
}

// Where each region lies in the image, in bytes, and what the clusters are.
struct Regions {
  std::uint64_t fat = 0;
  std::uint64_t fat_bytes = 0;
  std::uint64_t root = 0;
  std::uint32_t root_entries = 0;
  std::uint64_t data = 0;
  std::uint32_t clusters = 0;
  std::uint32_t bytes_per_cluster = 0;
  bool fat12 = false;
};

// Why `bytes` is an image of a format other than a raw one, or "".
std::string other_format(const std::string& bytes) {
  if (bytes.compare(0, 2, "TD") == 0 || bytes.compare(0, 2, "td") == 0)
    return "it is a Teledisk image (.td0), not a raw one: convert it to a raw .img";
  if (bytes.compare(0, 4, "IMD ") == 0)
    return "it is an ImageDisk image (.imd), not a raw one: convert it to a raw .img";
  return "";
}

// The regions of a FAT12 or FAT16 image `bytes`, every one of them inside
// it, or false with `*reason`.
bool find_regions(const std::string& bytes, Regions* regions, std::string* reason) {
  if (bytes.size() < 1024) {
    *reason = "it is too short to be a FAT disk image";
    return false;
  }
  Layout layout;
  if (!parameter_block(bytes, &layout) && !old_format(bytes, &layout)) {
    *reason = "it is not a FAT disk image: its boot sector has no BIOS parameter block";
    return false;
  }
  const std::uint64_t sector = layout.bytes_per_sector;
  if (layout.total_sectors * sector > bytes.size()) {
    *reason = "it is cut short: its boot sector gives " +
              std::to_string(layout.total_sectors * sector) + " bytes, the file holds " +
              std::to_string(bytes.size());
    return false;
  }
  if (layout.fat_sectors == 0 || layout.root_entries == 0) {
    *reason = "it holds a FAT32 file system, which no floppy disk has";
    return false;
  }
  std::uint64_t root_sectors = (layout.root_entries * kEntrySize + sector - 1) / sector;
  std::uint64_t root_first =
      layout.reserved_sectors + std::uint64_t{layout.fats} * layout.fat_sectors;
  if (root_first + root_sectors > layout.total_sectors) {
    *reason = "its boot sector's sizes do not fit in its own count of sectors";
    return false;
  }
  std::uint64_t clusters =
      (layout.total_sectors - root_first - root_sectors) / layout.sectors_per_cluster;
  if (clusters > kMostFat16Clusters) {
    *reason = "it holds a FAT32 file system, which no floppy disk has";
    return false;
  }
  regions->fat12 = clusters <= kMostFat12Clusters;
  // Twelve-bit entries take a byte and a half each.
  std::uint64_t entries = clusters + kFirstDataCluster;
  regions->fat_bytes = layout.fat_sectors * sector;
  if ((regions->fat12 ? entries + (entries + 1) / 2 : 2 * entries) > regions->fat_bytes) {
    *reason = "its FAT is too small for its clusters";
    return false;
  }
  regions->fat = layout.reserved_sectors * sector;
  regions->root = root_first * sector;
  regions->root_entries = layout.root_entries;
  regions->data = (root_first + root_sectors) * sector;
  regions->clusters = static_cast<std::uint32_t>(clusters);
  regions->bytes_per_cluster = static_cast<std::uint32_t>(layout.sectors_per_cluster * sector);
  return true;
}

// The next cluster of each cluster, from the first FAT, with FAT12's
// markers widened to FAT16's.
std::vector<std::uint32_t> decode_fat(const std::string& bytes, const Regions& regions) {
  std::string_view fat = std::string_view(bytes).substr(regions.fat, regions.fat_bytes);
  std::vector<std::uint32_t> next(regions.clusters + kFirstDataCluster);
  for (std::uint32_t n = 0; n < next.size(); ++n) {
    next[n] = fat_entry(fat, regions.fat12, n);
    if (regions.fat12 && next[n] >= 0xFF7) next[n] |= 0xF000;
  }
  return next;
}

// The files of the root folder, in the order of their entries.
std::vector<FatFile> root_files(const std::string& bytes, const Regions& regions) {
  std::vector<FatFile> files;
  for (std::size_t i = 0; i < regions.root_entries; ++i) {
    std::size_t at = regions.root + i * kEntrySize;
    unsigned char first_byte = static_cast<unsigned char>(bytes[at]);
    if (first_byte == kEndOfFolder) break;
    if (first_byte == kDeleted) continue;
    // A name never begins with a space; no DOS call can name such an entry.
    if (first_byte == ' ') continue;
    std::uint8_t attributes = static_cast<std::uint8_t>(bytes[at + 11]);
    // A long-name entry carries the volume label's bit too, so one test
    // passes over both.
    if ((attributes & kAttributesLongName) == kAttributesLongName) continue;
    if (attributes & (kAttributeVolumeLabel | kAttributeFolder)) continue;
    FatFile file;
    file.name = shown_name(bytes.data() + at);
    file.attributes = attributes;
    file.first = word_at(bytes, at + 26);
    file.size = dword_at(bytes, at + 28);
    files.push_back(std::move(file));
  }
  return files;
}

}  // namespace

bool FatImage::open(std::string bytes, FatImage* image, std::string* reason) {
  *reason = other_format(bytes);
  if (!reason->empty()) return false;
  Regions regions;
  if (!find_regions(bytes, &regions, reason)) return false;
  FatImage result;
  result.bytes_per_cluster_ = regions.bytes_per_cluster;
  result.data_start_ = regions.data;
  result.clusters_ = regions.clusters;
  result.fat_ = decode_fat(bytes, regions);
  result.files_ = root_files(bytes, regions);
  result.bytes_ = std::move(bytes);

  // A broken chain stops the run before the first copy, not in the middle.
  // Files of a sound disk share no cluster, so together they fit in it; a
  // damaged disk's files that all claim one long chain would otherwise cost
  // a walk of the whole disk each.
  std::uint64_t all_needed = 0;
  std::vector<std::uint32_t> clusters_of;
  for (const FatFile& file : result.files_) {
    std::uint64_t needed = clusters_needed(file, result.bytes_per_cluster_);
    all_needed += needed;
    if (needed <= result.clusters_ && all_needed > result.clusters_) {
      *reason = "its files together are longer than the whole disk";
      return false;
    }
    if (!chain(result.fat_, result.clusters_, result.bytes_per_cluster_, file, &clusters_of,
               reason)) {
      return false;
    }
  }
  *image = std::move(result);
  return true;
}

const FatFile* FatImage::find(std::string_view name) const {
  for (const FatFile& file : files_) {
    if (file.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = ascii_upper(file.name[i]) == ascii_upper(name[i]);
    if (same) return &file;
  }
  return nullptr;
}

bool FatImage::read(const FatFile& file, std::string* bytes, std::string* reason) const {
  std::vector<std::uint32_t> clusters;
  if (!chain(fat_, clusters_, bytes_per_cluster_, file, &clusters, reason)) return false;
  bytes->clear();
  bytes->reserve(file.size);
  for (std::uint32_t cluster : clusters) {
    std::size_t left = file.size - bytes->size();
    std::size_t take = left < bytes_per_cluster_ ? left : bytes_per_cluster_;
    bytes->append(bytes_,
                  data_start_ + std::uint64_t{cluster - kFirstDataCluster} * bytes_per_cluster_,
                  take);
  }
  return true;
}

}  // namespace dos
