#include "tests/support/silent_fifo.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace test_support {

#ifdef _WIN32

SilentFifo::~SilentFifo() = default;

bool SilentFifo::make(const std::string&, std::string* why) {
  *why = "Windows has no FIFOs";
  return false;
}

#else

SilentFifo::~SilentFifo() {
  if (writer_ != -1) close(writer_);
}

bool SilentFifo::make(const std::string& path, std::string* why) {
  if (mkfifo(path.c_str(), 0600) != 0) {
    *why = "mkfifo " + path + ": " + std::strerror(errno);
    return false;
  }
  // Opened for reading too, so that the open does not wait for a reader.
  writer_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (writer_ == -1) {
    *why = "open " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

#endif

}  // namespace test_support
