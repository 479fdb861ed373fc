#include "dos/copy_loop.h"

#include <cerrno>
#include <memory>
#include <new>

#include "dos/machine.h"

namespace dos {

CopyRest copy_rest(Host& host, int from, int to, std::uint64_t* copied) {
  *copied = 0;
  std::unique_ptr<unsigned char[]>& block = current_machine().copy_block;
  if (!block) block.reset(new (std::nothrow) unsigned char[kCopyBlockSize]);
  if (!block) {
    errno = ENOMEM;
    return CopyRest::kNoMemory;
  }
  for (;;) {
    long got = host.read_file(from, block.get(), kCopyBlockSize);
    if (got < 0) return CopyRest::kReadFailed;
    if (got == 0) return CopyRest::kDone;
    if (!host.write_file(to, block.get(), static_cast<std::size_t>(got)))
      return CopyRest::kWriteFailed;
    *copied += static_cast<std::uint64_t>(got);
  }
}

}  // namespace dos
