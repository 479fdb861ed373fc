// The one loop that moves bytes from one host file to another where the
// host's own copy (Host::copy_data) is not offered: a block at a time
// through the machine's CopyBlock, taken at the run's first such copy and
// kept, since taking a mebibyte afresh for every copy costs more than many
// small copies do.
#ifndef VANTREL_DOS_COPY_LOOP_H_
#define VANTREL_DOS_COPY_LOOP_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dos/host/host.h"

namespace dos {

// How much the loop moves at a time.
constexpr std::size_t kCopyBlockSize = std::size_t{1} << 20;

// The block one machine's copies move bytes through.
class CopyBlock {
 public:
  // The block of kCopyBlockSize bytes, taken at the first call; nullptr when
  // there is no memory for it.
  unsigned char* get();

 private:
  std::unique_ptr<unsigned char[]> block_;
};

// How copy_rest ended; errno tells why it failed.
enum class CopyRest { kDone, kReadFailed, kWriteFailed, kNoMemory };

// Copies what is left of host file `from`, from its position to its end, to
// `to` at its position; *copied is the count of bytes written.
CopyRest copy_rest(Host& host, int from, int to, std::uint64_t* copied);

}  // namespace dos

#endif  // VANTREL_DOS_COPY_LOOP_H_
