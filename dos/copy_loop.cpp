/*
 * Moves bytes block by block until a read returns nothing, and tells by its result which side
 * stopped it.
 */
#include "dos/copy_loop.h"

#include <cerrno>
#include <new>

#include "dos/machine.h"

namespace dos {

unsigned char* CopyBlock::get() {
  // A failed allocation leaves the block empty, so a later call tries again.
  if (!block_) block_.reset(new (std::nothrow) unsigned char[kCopyBlockSize]);
  return block_.get();
}

CopyRest copy_rest(Host& host, int from, int to, std::uint64_t* copied) {
  *copied = 0;
  unsigned char* block = current_machine().copy_block().get();
  if (block == nullptr) {
    errno = ENOMEM;
    return CopyRest::kNoMemory;
  }
  for (;;) {
    long got = host.read_file(from, block, kCopyBlockSize);
    if (got < 0) return CopyRest::kReadFailed;
    if (got == 0) return CopyRest::kDone;
    // The count grows only after a successful write, so a failed block is not in it.
    if (!host.write_file(to, block, static_cast<std::size_t>(got))) return CopyRest::kWriteFailed;
    *copied += static_cast<std::uint64_t>(got);
  }
}

}  // namespace dos
