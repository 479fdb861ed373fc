// What every fuzz target shares: one scratch folder for the whole fuzzing
// process, made drive C: and the current directory of the DOS machine, and a
// check that stops the fuzzer with a message when the model disagrees.
#ifndef VANTREL_FUZZ_FUZZ_FOLDER_H_
#define VANTREL_FUZZ_FUZZ_FOLDER_H_

#include <string>

namespace fuzz {

// The host path of the scratch folder, made (and removed at exit) the first
// time it is asked for; it is drive C: and its root is the current directory.
const std::string& scratch_folder();

// Writes `bytes` to `name` in the scratch folder (host path below it).
void put_file(const std::string& name, const std::string& bytes);

// The bytes of `name` in the scratch folder.
std::string get_file(const std::string& name);

// Whether `name` exists in the scratch folder.
bool has_file(const std::string& name);

// Removes everything in the scratch folder, so each input starts afresh.
void clear_scratch_folder();

// Prints `what` and aborts, which libFuzzer reports with the input.
[[noreturn]] void fail(const std::string& what);

}  // namespace fuzz

// Stops the fuzzer when `condition` does not hold.
#define FUZZ_CHECK(condition, what)                                        \
  do {                                                                     \
    if (!(condition)) ::fuzz::fail(std::string(#condition ": ") + (what)); \
  } while (0)

#endif  // VANTREL_FUZZ_FUZZ_FOLDER_H_
