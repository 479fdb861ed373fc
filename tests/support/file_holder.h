// Another program that holds a file open as some Windows programs do (an
// editor, a viewer, a backup): for reading and writing, shared with no
// other, so that every other open of the file, and a replace of it, is
// refused with a sharing violation. The holder is a process of its own
// (hold_file.cpp) that says when it holds the file and lets go of it when
// its standard input closes. Windows hosts only.
#ifndef VANTREL_TESTS_SUPPORT_FILE_HOLDER_H_
#define VANTREL_TESTS_SUPPORT_FILE_HOLDER_H_

#include <string>

namespace test_support {

class FileHolder {
 public:
  FileHolder() = default;
  // Tells the process to let go, and waits for it to end.
  ~FileHolder();
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;

  // Starts the process that holds the existing host file `path`; returns
  // once it holds it. False, with the reason in *why, when it cannot.
  bool hold(const std::string& path, std::string* why);

 private:
  void* process_ = nullptr;
  void* input_ = nullptr;  // the write end of the process's standard input
};

}  // namespace test_support

#endif  // VANTREL_TESTS_SUPPORT_FILE_HOLDER_H_
