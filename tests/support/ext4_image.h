// A small disk of a real block file system: an ext4 image mounted through a
// loop device on a sandbox folder. Where a tmpfs has no blocks to reserve,
// ext4 gives the faults of a user's own disk: fallocate() that runs out of
// room part-way, blocks of 1 KiB, a root folder of root's with mode 0755.
// Mounting needs root, mkfs.ext4 and a loop device; the tests skip, visibly,
// without. Fill it with fill_disk (small_disk.h).
#ifndef VANTREL_TESTS_SUPPORT_EXT4_IMAGE_H_
#define VANTREL_TESTS_SUPPORT_EXT4_IMAGE_H_

#include <string>

namespace test_support {

class Ext4Image {
 public:
  Ext4Image() = default;
  // Unmounts the image and removes it.
  ~Ext4Image();
  Ext4Image(const Ext4Image&) = delete;
  Ext4Image& operator=(const Ext4Image&) = delete;

  // Makes an ext4 image of `kib` KiB, without blocks kept for root, and
  // mounts it on the existing folder `folder`; false, with the reason in
  // *why, when that cannot be done here. `inode_bytes`, where not 0, sets
  // the inodes' size: those of 128 bytes keep times to the second only.
  bool mount(const std::string& folder, int kib, std::string* why, int inode_bytes = 0);

 private:
  std::string image_;
  std::string folder_;
};

}  // namespace test_support

#endif  // VANTREL_TESTS_SUPPORT_EXT4_IMAGE_H_
