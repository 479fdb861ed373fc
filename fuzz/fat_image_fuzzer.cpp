// Fuzz target: any bytes at all, opened as a FAT image, are either refused
// with a one-line reason or give a listing whose every file is found by its
// name and read, through its chain, to exactly its length; and a made-up
// file's chain, wherever it points, is read or refused without running
// past the buffer or round a loop for ever.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/ascii.h"
#include "dos/fat_image.h"

namespace {

bool same_dos_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (dos::ascii_upper(a[i]) != dos::ascii_upper(b[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  dos::FatImage image;
  std::string reason;
  if (!dos::FatImage::open(bytes, &image, &reason)) {
    if (reason.empty() || reason.find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }
  for (const dos::FatFile& file : image.files()) {
    if (file.name.empty() || (file.attributes & 0x18) != 0) __builtin_trap();
    const dos::FatFile* found = image.find(file.name);
    if (found == nullptr || !same_dos_name(found->name, file.name)) __builtin_trap();
    std::string read;
    // open() refuses an image with a broken chain, so each file it lists
    // reads whole.
    if (!image.read(file, &read, &reason) || read.size() != file.size) __builtin_trap();
  }
  // A file the caller made up, from the input's last bytes.
  if (size >= 6) {
    dos::FatFile probe;
    probe.name = "PROBE";
    probe.first = data[size - 6] | data[size - 5] << 8;
    for (int i = 0; i < 4; ++i) probe.size |= std::uint32_t{data[size - 4 + i]} << (8 * i);
    std::string read;
    if (image.read(probe, &read, &reason) ? read.size() != probe.size : reason.empty())
      __builtin_trap();
  }
  return 0;
}
