// FatImage, a raw floppy or disk image of a FAT12 or FAT16 file system
// (.img, .ima, .vfd, .flp, .dsk), read only and held in memory: its boot
// sector checked as DOS and DOSBox check it, its root folder's files found
// by their 8.3 names as DOS finds them, their bytes read through their
// cluster chains. It never writes, and refuses what is not such an image
// with a reason, so that a player's garbage or truncated image stops a run
// before anything is copied.
#ifndef VANTREL_DOS_FAT_IMAGE_H_
#define VANTREL_DOS_FAT_IMAGE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// One file of an image's root folder, as DOS shows it.
struct FatFile {
  std::string name;         // the 8.3 name in capitals, "AREA01.VTR"
  std::uint32_t size = 0;   // its length, as its folder entry gives it
  std::uint32_t first = 0;  // its first cluster
  std::uint8_t attributes = 0;
};

class FatImage {
 public:
  // Takes `bytes`, the whole image; false with `*reason` (one line, no
  // file name: the caller names the image) when it is not a FAT12 or FAT16
  // image, or one whose folder or chains run out of it or loop.
  static bool open(std::string bytes, FatImage* image, std::string* reason);

  // The files of the root folder, in the order of their entries: no
  // folders, no volume label, no deleted or long-name entries.
  const std::vector<FatFile>& files() const { return files_; }

  // The file DOS finds as `name` (any case), or nullptr.
  const FatFile* find(std::string_view name) const;

  // The bytes of `file`; false with `*reason` when its chain is broken.
  bool read(const FatFile& file, std::string* bytes, std::string* reason) const;

 private:
  std::string bytes_;
  std::vector<FatFile> files_;
  // What read() needs of the layout, set by open().
  std::uint32_t bytes_per_cluster_ = 0;
  std::uint64_t data_start_ = 0;
  std::uint32_t clusters_ = 0;
  std::vector<std::uint32_t> fat_;  // the next cluster of each, decoded
};

}  // namespace dos

#endif  // VANTREL_DOS_FAT_IMAGE_H_
