// FileChange, the one way the layer gives a file a whole new content, so
// that a failure at any point, a full disk, an interrupt or a second run
// loses nothing. Its steps, in order, each leaving the old bytes when it
// fails:
//
//   1. take the lock of the file (file_lock.h);
//   2. make the temporary file: NAME.new-XXXXXX beside the file, or, where
//      the folder takes no new file and the change is not a synced one, an
//      unnamed scratch file of the host;
//   3. the new content is written into it (fd());
//   4. carry the old file's owner, group and permission bits over, never a
//      set-user-ID or set-group-ID bit, and never more readers than the
//      content's source has (limit_readers_to);
//   5. sync, where the change promised to;
//   6. put it in place: a rename over the old file, or, for a file that
//      must stay the same file (more names than one, an owner this run
//      cannot give a new file, a folder that takes no new file), a copy into
//      the file itself once the room for it is reserved;
//   7. release: remove the temporary file and give the lock back.
//
// The in-place copy of step 6 is the one moment the old bytes are being
// overwritten. Before it starts, the room is reserved (or the file already
// has it), so a full disk cannot stop it, and the old bytes are kept aside
// in a scratch file; if it is stopped all the same (a broken disk), they are
// put back. Where even that fails, or an interrupt ends the run in the
// middle, the complete temporary file is kept, and named on the standard
// error stream, as the way back.
#ifndef VANTREL_DOS_FILE_CHANGE_H_
#define VANTREL_DOS_FILE_CHANGE_H_

#include <string>

#include "dos/host/host.h"
#include "dos/write_target.h"

namespace dos {

class FileChange {
 public:
  FileChange() = default;
  // Abandons a change that was not committed.
  ~FileChange();
  FileChange(const FileChange&) = delete;
  FileChange& operator=(const FileChange&) = delete;

  // Steps 1 and 2 for the file `target` (found by find_write_target) on
  // `host`; `synced` promises that the new content is on the disk before it
  // takes the old one's place. `shown_name` names the file in what the user
  // is told. False, with errno set, when the change cannot start; nothing
  // is then changed.
  bool begin(Host& host, const WriteTarget& target, bool synced, const std::string& shown_name);

  // Whether a change is going on.
  bool active() const { return fd_ != -1; }

  // Where the new content is written, from offset 0.
  int fd() const { return fd_; }

  // The new file gets no permission bit of group or others that `mode` (the
  // source of its content) lacks.
  void limit_readers_to(unsigned mode) { reader_limit_ &= mode | 0700u; }

  // Steps 4 to 7; true when the new content is in place. On false, with
  // errno set, the old file is as it was (but for the broken in-place copy
  // above) and the change is over.
  bool commit();

  // Ends the change without putting anything in place: the old file stays
  // and the temporary file goes.
  void abandon();

 private:
  enum class Way { kRename, kCopyInPlace };

  bool make_temporary();
  bool carry_attributes();
  bool put_in_place();
  bool copy_in_place();
  void release();

  Host* host_ = nullptr;
  WriteTarget target_;
  std::string shown_name_;
  bool synced_ = false;
  bool locked_ = false;
  Way way_ = Way::kRename;
  int fd_ = -1;
  std::string temp_path_;  // "" for a scratch file
  int temp_ticket_ = -1;
  unsigned reader_limit_ = 07777;
};

}  // namespace dos

#endif  // VANTREL_DOS_FILE_CHANGE_H_
