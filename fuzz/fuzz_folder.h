// What every fuzz target shares: one scratch folder, on an in-memory host
// that the DOS machine of each input runs on, made drive C: and the current
// directory; and a check that stops the fuzzer with a message when the
// model disagrees. Real files would cost a hundred times more a run.
#ifndef VANTREL_FUZZ_FUZZ_FOLDER_H_
#define VANTREL_FUZZ_FUZZ_FOLDER_H_

#include <string>

#include "dos/testing/memory_host.h"

namespace fuzz {

// One input's run: a fresh DOS machine on the in-memory host, whose scratch
// folder is drive C: and the current directory, with empty standard
// streams. At its end everything the run made is gone again, so that
// libFuzzer sees each run give back the memory it took and has no reason
// to run it again looking for a leak; only the machine's copy block stays,
// for the next input's machine to take over.
class Run {
 public:
  Run();
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
};

// The in-memory host the scratch folder lives on.
dos::MemoryHost& host();

// Writes `bytes` to `name` in the scratch folder (a host path below it),
// making the folders above it.
void put_file(const std::string& name, const std::string& bytes);

// Makes `name` in the scratch folder a new, empty file open for writing on
// the current machine's host, and returns its descriptor; -1 when the host
// refuses.
int create_file(const std::string& name);

// Makes folder `name` in the scratch folder, and the folders above it.
void make_dir(const std::string& name);

// The bytes of `name` in the scratch folder; fails when there is no such file.
std::string get_file(const std::string& name);

// Whether `name` exists in the scratch folder.
bool has_file(const std::string& name);

// Prints `what` and aborts, which libFuzzer reports with the input.
[[noreturn]] void fail(const std::string& what);

}  // namespace fuzz

// Stops the fuzzer when `condition` does not hold.
#define FUZZ_CHECK(condition, what)                                        \
  do {                                                                     \
    if (!(condition)) ::fuzz::fail(std::string(#condition ": ") + (what)); \
  } while (0)

#endif  // VANTREL_FUZZ_FUZZ_FOLDER_H_
