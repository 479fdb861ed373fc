/*
 * Writes new content over an existing file through a descriptor opened on it, so the file keeps
 * its identity. open must come first: it sets the descriptor and the old and new sizes that later
 * steps check and cut to. keep_old_aside must succeed before overwrite, since put_back restores
 * from that scratch copy alone.
 */
#include "dos/copy_in_place.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include "dos/copy_loop.h"
#include "dos/dos_error.h"

namespace dos {
namespace {

bool fail_with(int error) {
  errno = error;
  return false;
}

// Copies all of `from` over the start of `to`, both from offset 0.
bool copy_from_start(Host& host, int from, int to) {
  if (host.seek_file(from, 0, SEEK_SET) != 0 || host.seek_file(to, 0, SEEK_SET) != 0) return false;
  std::uint64_t copied = 0;
  return copy_rest(host, from, to, &copied) == CopyRest::kDone;
}

}  // namespace

InPlaceCopy::InPlaceCopy(Host& host, const WriteTarget& target, int content, std::string shown_name)
    : host_(host), target_(target), content_(content), shown_name_(std::move(shown_name)) {}

InPlaceCopy::~InPlaceCopy() {
  if (backup_ != -1) host_.close_file(backup_);
  if (file_ != -1) host_.close_file(file_);
}

bool InPlaceCopy::open() {
  if (!host_.file_info(content_, &content_info_)) return false;
  file_ = host_.open_file(target_.path, OpenFlags::kReadWrite);
  if (file_ == -1 || !host_.file_info(file_, &old_)) return false;
  // Another program put a new file in its place since the change began.
  if (old_.device != target_.info.device || old_.inode != target_.info.inode)
    return fail_with(EBUSY);
  return true;
}

bool InPlaceCopy::reserve() {
  ReserveResult room = host_.reserve_space(file_, content_info_.size);
  if (room == ReserveResult::kFailed) {
    // Room taken part-way lies beyond the file's end, and goes again.
    int error = errno;
    host_.truncate_file(file_, old_.size);
    return fail_with(error);
  }
  // A file that already has the room passes: with 4096 bytes allocated, 3000 new bytes go on and
  // 5000 are refused.
  if (room == ReserveResult::kNotOffered && old_.allocated < content_info_.size) {
    reason_ = shown_name_ +
              " must be written in place, and its file system cannot reserve the room first; it "
              "is left as it was";
    return fail_with(ENOSPC);
  }
  return true;
}

bool InPlaceCopy::keep_old_aside() {
  backup_ = host_.create_scratch_file();
  if (backup_ != -1 && copy_from_start(host_, file_, backup_)) return true;
  int error = errno;
  reason_ = shown_name_ + " must be written in place, and its old content could not be kept in a " +
            "scratch file first (" + error_text(error) + "); it is left as it was";
  return fail_with(error);
}

bool InPlaceCopy::limit_mode(unsigned allowed) {
  unsigned mode = old_.mode & allowed;
  return mode == old_.mode || host_.set_mode(file_, mode);
}

bool InPlaceCopy::overwrite(bool synced) {
  // The cut has to follow the copy: 5 new bytes over 38 old ones leave 33 old bytes at the end
  // until then.
  bool ok = copy_from_start(host_, content_, file_) &&
            host_.truncate_file(file_, content_info_.size) && (!synced || host_.sync_file(file_));
  int error = errno;
  int file = file_;
  // Cleared before the close so that the destructor does not close it again. A failed close after
  // good writes fails the step with its own errno; after an earlier failure, the earlier errno is
  // kept.
  file_ = -1;
  if (!host_.close_file(file) && ok) return false;
  return ok || fail_with(error);
}

bool InPlaceCopy::put_back() {
  // Saved so that the caller still sees why overwrite failed, whatever happens here. The file is
  // opened anew because overwrite closed its descriptor.
  int error = errno;
  int again = host_.open_file(target_.path, OpenFlags::kReadWrite);
  bool restored = again != -1 && copy_from_start(host_, backup_, again) &&
                  host_.truncate_file(again, old_.size);
  if (again != -1 && !host_.close_file(again)) restored = false;
  errno = error;
  return restored;
}

}  // namespace dos
