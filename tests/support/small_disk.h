// A really full disk for the tests: a small tmpfs mounted on a sandbox
// folder, filled to its last byte on request. Mounting needs root; the
// tests skip, visibly, without it.
#ifndef VANTREL_TESTS_SUPPORT_SMALL_DISK_H_
#define VANTREL_TESTS_SUPPORT_SMALL_DISK_H_

#include <cstdint>
#include <string>

namespace test_support {

// Fills the file system that holds host folder `folder` with the file
// zz-filler there until not one more byte fits, then cuts that file back by
// `room` bytes: a disk with room for about that much (to the block), and
// not one block more.
void fill_disk(const std::string& folder, std::uint64_t room = 0);

class SmallDisk {
 public:
  SmallDisk() = default;
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Mounts a tmpfs of `kib` KiB on the existing folder `folder`; false, with
  // the reason in *why, when that cannot be done here.
  bool mount(const std::string& folder, int kib, std::string* why);

  // Fills the disk with a file of its own until not one more byte fits. A
  // file already on it keeps the unused rest of its last page, so what is
  // appended to it fits up to the page's end and then fails.
  void fill() const;

 private:
  std::string folder_;
};

}  // namespace test_support

#endif  // VANTREL_TESTS_SUPPORT_SMALL_DISK_H_
