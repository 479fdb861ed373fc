// A small FatImage for the builds that do not have the layer's own reader
// yet: a FAT12 or FAT16 image with a BIOS parameter block, its root folder
// and its chains, with the checks the tests of the disks need (a file that
// is no image, an image shorter than its parameter block says). The build
// takes it only where dos/fat_image.cpp is missing.
#include <algorithm>
#include <cctype>
#include <utility>

#include "dos/fat_image.h"

namespace dos {
namespace {

// Reads two bytes, low one first: 0x34 0x12 gives 0x1234. The casts keep bytes from 0x80 up from
// turning negative and filling the upper bits. The caller sees to it that at + 1 is inside the
// string.
std::uint32_t le16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

std::uint32_t le32(const std::string& b, std::size_t at) {
  return le16(b, at) | le16(b, at + 2) << 16;
}

// toupper is defined only for values of an unsigned char, hence the inner cast for bytes from 0x80
// up.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Builds the image in a local object and moves it to *image at the very end, so a failure sets
// *reason and leaves *image as it was.
bool FatImage::open(std::string bytes, FatImage* image, std::string* reason) {
  // The length is tested first, because the signature bytes and the fields read below all lie in
  // the first 512 bytes.
  if (bytes.size() < 512 || static_cast<unsigned char>(bytes[510]) != 0x55 ||
      static_cast<unsigned char>(bytes[511]) != 0xAA) {
    *reason = "it is not a FAT disk image (no boot sector)";
    return false;
  }
  std::uint32_t sector = le16(bytes, 11);
  std::uint32_t per_cluster = static_cast<unsigned char>(bytes[13]);
  std::uint32_t reserved = le16(bytes, 14);
  std::uint32_t fats = static_cast<unsigned char>(bytes[16]);
  std::uint32_t root_entries = le16(bytes, 17);
  // The 16-bit count of sectors is 0 when the number does not fit it, and the 32-bit field then
  // holds it.
  std::uint32_t sectors = le16(bytes, 19) != 0 ? le16(bytes, 19) : le32(bytes, 32);
  std::uint32_t fat_sectors = le16(bytes, 22);
  // A power of two shares no bit with the number below it: 512 & 511 is 0. Refusing zeros here
  // also keeps the divisions below from dividing by zero.
  if (sector < 512 || (sector & (sector - 1)) != 0 || per_cluster == 0 || reserved == 0 ||
      fats == 0 || fat_sectors == 0 || sectors == 0) {
    *reason = "it is not a FAT disk image (no BIOS parameter block)";
    return false;
  }
  // Worked out in 64 bits, as the product of the two can pass 32. A file longer than this is
  // accepted.
  std::uint64_t size = static_cast<std::uint64_t>(sectors) * sector;
  if (size > bytes.size()) {
    *reason = "the image is cut short: its boot sector gives " + std::to_string(size) +
              " bytes, the file has " + std::to_string(bytes.size());
    return false;
  }
  std::uint64_t fat_start = static_cast<std::uint64_t>(reserved) * sector;
  std::uint64_t root_start = fat_start + static_cast<std::uint64_t>(fats) * fat_sectors * sector;
  // The root folder is rounded up to whole sectors: 100 entries take 3200 bytes, which at 512 a
  // sector becomes 7 sectors, or 3584 bytes.
  std::uint64_t data_start = root_start + (root_entries * 32ull + sector - 1) / sector * sector;
  // Passing this test also puts the whole root folder inside the image, so the loop over its
  // entries needs no check of its own.
  if (data_start >= size) {
    *reason = "its folder runs out of the image";
    return false;
  }
  std::uint32_t clusters = static_cast<std::uint32_t>(
      (size - data_start) / (static_cast<std::uint64_t>(sector) * per_cluster));
  // The number of clusters alone tells the two kinds apart: below 4085 the entries have 12 bits,
  // otherwise 16.
  bool fat12 = clusters < 4085;
  FatImage made;
  made.bytes_per_cluster_ = sector * per_cluster;
  made.data_start_ = data_start;
  made.clusters_ = clusters;
  // Clusters are numbered from 2, and two spare entries let the number serve as the index. Entries
  // that are never filled stay 0, which read() refuses as a link.
  made.fat_.assign(clusters + 2, 0);
  for (std::uint32_t c = 2; c < clusters + 2; ++c) {
    // Two 12-bit entries share three bytes. Cluster 4 starts at byte 6 and takes the low 12 bits;
    // cluster 5 starts at byte 7 and takes the high 12.
    std::uint64_t at = fat12 ? fat_start + c * 3 / 2 : fat_start + c * 2ull;
    if (at + 2 > root_start) break;
    std::uint32_t value = le16(bytes, at);
    if (fat12) value = (c & 1) != 0 ? value >> 4 : value & 0xFFF;
    made.fat_[c] = value;
  }
  for (std::uint32_t i = 0; i < root_entries; ++i) {
    std::uint64_t at = root_start + i * 32ull;
    auto first = static_cast<unsigned char>(bytes[at]);
    // A first byte of 0 marks the end of the entries in use.
    if (first == 0) break;
    auto attributes = static_cast<unsigned char>(bytes[at + 11]);
    // Passes over deleted entries (0xE5), parts of long names (0x0F), and volume labels and
    // folders (0x08 and 0x10, together 0x18).
    if (first == 0xE5 || (attributes & 0x0F) == 0x0F || (attributes & 0x18) != 0) continue;
    std::string base = bytes.substr(at, 8);
    // A name that really begins with 0xE5 is stored with 0x05, since 0xE5 would mark it as
    // deleted.
    if (first == 0x05) base[0] = static_cast<char>(0xE5);
    std::string ext = bytes.substr(at + 8, 3);
    // Cuts the padding: "README  " keeps 6 characters. For a field of spaces alone the search
    // gives npos, and npos + 1 is 0, so all of it goes.
    base.erase(base.find_last_not_of(' ') + 1);
    ext.erase(ext.find_last_not_of(' ') + 1);
    FatFile file;
    file.name = ext.empty() ? base : base + "." + ext;
    file.size = le32(bytes, at + 28);
    file.first = le16(bytes, at + 26);
    file.attributes = attributes;
    made.files_.push_back(file);
  }
  // The bytes move in before the loop, because read() takes them from the image and not from the
  // argument.
  made.bytes_ = std::move(bytes);
  // Every file is read once here, so an image with a broken chain is refused when it is opened.
  for (const FatFile& file : made.files_) {
    std::string content;
    if (!made.read(file, &content, reason)) return false;
  }
  *image = std::move(made);
  return true;
}

// Upper-cases the wanted name alone and compares it with the names as stored. The result points
// into files_ and lasts no longer than that list; null means no such file.
const FatFile* FatImage::find(std::string_view name) const {
  std::string wanted = upper(name);
  for (const FatFile& file : files_) {
    if (file.name == wanted) return &file;
  }
  return nullptr;
}

// Follows the chain until the size given by the folder is reached, so an empty file needs no valid
// first cluster. On failure *bytes keeps what was read so far.
bool FatImage::read(const FatFile& file, std::string* bytes, std::string* reason) const {
  bytes->clear();
  std::uint32_t cluster = file.first;
  std::uint32_t steps = 0;
  while (bytes->size() < file.size) {
    // An end mark lies beyond the last cluster, so a chain that ends before the size is reached
    // fails here too. One without a loop cannot have more steps than there are clusters, which is
    // what stops a loop.
    if (cluster < 2 || cluster >= clusters_ + 2 || ++steps > clusters_) {
      *reason = file.name + ": its chain of clusters runs out of the image or loops";
      return false;
    }
    std::uint64_t at = data_start_ + static_cast<std::uint64_t>(cluster - 2) * bytes_per_cluster_;
    // The last cluster is mostly used in part: 700 bytes in clusters of 512 are taken as 512 and
    // then 188.
    std::size_t take = std::min<std::size_t>(bytes_per_cluster_, file.size - bytes->size());
    bytes->append(bytes_, at, take);
    cluster = fat_[cluster];
  }
  return true;
}

}  // namespace dos
