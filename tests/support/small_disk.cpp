#include "tests/support/small_disk.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

#include "tests/support/sandbox.h"

namespace test_support {

#ifdef _WIN32

SmallDisk::~SmallDisk() = default;

bool SmallDisk::mount(const std::string&, int, std::string* why) {
  *why = "a small tmpfs needs Linux";
  return false;
}

void SmallDisk::fill() const {}

#else

SmallDisk::~SmallDisk() {
  if (!folder_.empty() && umount(folder_.c_str()) != 0) {
    ADD_FAILURE() << "cannot unmount " << folder_ << ": " << std::strerror(errno);
  }
}

bool SmallDisk::mount(const std::string& folder, int kib, std::string* why) {
  if (!running_as_root()) {
    *why = "mounting a small tmpfs needs root";
    return false;
  }
  std::string options = "size=" + std::to_string(kib) + "k,mode=0777";
  if (::mount("vantrel-test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    *why = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    return false;
  }
  folder_ = folder;
  return true;
}

void SmallDisk::fill() const {
  int fd = open((folder_ + "/zz-filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  static const char kBlock[4096] = {};
  // Whole pages first, then byte by byte into the last one.
  while (write(fd, kBlock, sizeof kBlock) == static_cast<ssize_t>(sizeof kBlock)) {
  }
  while (write(fd, kBlock, 1) == 1) {
  }
  EXPECT_EQ(errno, ENOSPC);
  close(fd);
}

#endif

}  // namespace test_support
