#include "tests/support/ext4_image.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/support/sandbox.h"

// Implementation details: the image is made and mounted by the system's own
// tools, mkfs.ext4 and mount -o loop, which finds a free loop device and
// frees it again at the unmount. The image lives in the temporary folder,
// outside the sandbox, so that no test sees it among the drive's files.

namespace test_support {
namespace {

bool run_quietly(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

Ext4Image::~Ext4Image() {
  if (!folder_.empty() && umount(folder_.c_str()) != 0) {
    ADD_FAILURE() << "cannot unmount " << folder_ << ": " << std::strerror(errno);
  }
  if (!image_.empty()) unlink(image_.c_str());
}

bool Ext4Image::mount(const std::string& folder, int kib, std::string* why, int inode_bytes) {
  if (!running_as_root()) {
    *why = "mounting an ext4 image needs root";
    return false;
  }
  if (!run_quietly("mkfs.ext4 -V")) {
    *why = "mkfs.ext4 (e2fsprogs) is not installed";
    return false;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantrel-ext4-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  int fd = mkstemp(buffer.data());
  if (fd == -1) {
    *why = std::string("cannot make the image file: ") + std::strerror(errno);
    return false;
  }
  image_ = buffer.data();
  bool sized = ftruncate(fd, static_cast<off_t>(kib) * 1024) == 0;
  close(fd);
  std::string inodes = inode_bytes != 0 ? " -I " + std::to_string(inode_bytes) : "";
  if (!sized || !run_quietly("mkfs.ext4 -q -m 0" + inodes + " -F '" + image_ + "'")) {
    *why = "mkfs.ext4 cannot make an image of " + std::to_string(kib) + " KiB here";
    return false;
  }
  if (!run_quietly("mount -o loop '" + image_ + "' '" + folder + "'")) {
    *why = "cannot mount an ext4 image through a loop device here";
    return false;
  }
  folder_ = folder;
  return true;
}

}  // namespace test_support
