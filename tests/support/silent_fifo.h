// A FIFO whose writer stays open and sends nothing, where the programs look
// for a file: a blocking read of it waits for ever, so a test that puts one
// there shows that the programs never read it.
#ifndef VANTREL_TESTS_SUPPORT_SILENT_FIFO_H_
#define VANTREL_TESTS_SUPPORT_SILENT_FIFO_H_

#include <string>

namespace test_support {

class SilentFifo {
 public:
  SilentFifo() = default;
  ~SilentFifo();
  SilentFifo(const SilentFifo&) = delete;
  SilentFifo& operator=(const SilentFifo&) = delete;

  // Makes the FIFO `path` in an existing folder and holds its writer open
  // while this object lives; false, with the reason in *why, where that
  // cannot be done (Windows has no FIFOs).
  bool make(const std::string& path, std::string* why);

 private:
  int writer_ = -1;
};

}  // namespace test_support

#endif  // VANTREL_TESTS_SUPPORT_SILENT_FIFO_H_
