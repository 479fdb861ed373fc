/*
 * Walks the folders of PATH from left to right, then the two system folders, and returns the first
 * candidate that access() lets this process execute.
 */
#include "tests/support/find_program.h"

#include <cstdlib>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace test_support {

std::string find_program(const std::string& name) {
#ifdef _WIN32
  (void)name;
  return "";
#else
  const char* path = std::getenv("PATH");
  std::string folders = std::string(path == nullptr ? "/usr/bin:/bin" : path) + ":/usr/sbin:/sbin";
  std::string::size_type start = 0;
  while (start <= folders.size()) {
    std::string::size_type end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry, as in "/bin::/usr/bin", means the current folder to a shell.
    std::string folder = end > start ? folders.substr(start, end - start) : ".";
    std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
#endif
}

}  // namespace test_support
