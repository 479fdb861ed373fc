/*
 * Gives a test a disk that can really run full: mount() puts a tmpfs of a given size on a folder,
 * fill_disk() writes one filler file until no byte fits, and the destructor unmounts the folder.
 * The filler is left in place, since its bytes are what uses up the space. On Windows mount()
 * reports failure and fill_disk() fails the test.
 */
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

void fill_disk(const std::string&, std::uint64_t) {
  ADD_FAILURE() << "no disk to fill on this host";
}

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
  // Set only after success, so the destructor unmounts nothing that this object did not mount.
  folder_ = folder;
  return true;
}

void SmallDisk::fill() const { fill_disk(folder_); }

void fill_disk(const std::string& folder, std::uint64_t room) {
  int fd = open((folder + "/zz-filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  static const char kBlock[4096] = {};
  // Whole pages first, then byte by byte into the last one.
  off_t size = 0;
  // A write may be cut short, so the bytes that landed are added, not the block size.
  for (ssize_t put; (put = write(fd, kBlock, sizeof kBlock)) > 0;) size += put;
  while (write(fd, kBlock, 1) == 1) ++size;
  // Another errno would mean the writes stopped for a reason other than a full disk.
  EXPECT_EQ(errno, ENOSPC);
  // With 65536 bytes written and a `room` of 4096, the filler is cut to 61440.
  if (size < static_cast<off_t>(room)) {
    ADD_FAILURE() << "the disk had less room than it is to keep free";
  } else if (room > 0) {
    // Cutting a file back frees its blocks at once.
    EXPECT_EQ(ftruncate(fd, size - static_cast<off_t>(room)), 0) << std::strerror(errno);
  }
  close(fd);
}

#endif

}  // namespace test_support
