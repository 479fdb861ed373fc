// InPlaceCopy, the way a new content reaches a file that must stay the same
// file: one with more names than one (the others must see the new bytes),
// one whose owner this run cannot give a new file, or one in a folder that
// takes no new file. It is the one moment the layer overwrites old bytes, so
// it goes in named steps, each of which leaves the file as it was when it
// fails, up to the overwrite itself:
//
//   1. open: the file itself, checked to be the file the change was begun
//      for (not one another program put in its place);
//   2. reserve: room for the new content, taken without changing the file
//      (or the file already has it), so that a full disk cannot stop the
//      overwrite;
//   3. keep the old bytes aside, in an unnamed scratch file;
//   4. limit the permission bits (the set-ID bits, readers the source lacks);
//   5. overwrite: the new content over the old, cut to its length;
//   6. put back: after a failed overwrite, the old bytes at the old length.
//
// The caller keeps the whole new content in its temporary file until the
// copy is over: the way back when even the put back fails.
#ifndef VANTREL_DOS_COPY_IN_PLACE_H_
#define VANTREL_DOS_COPY_IN_PLACE_H_

#include <string>

#include "dos/host/host.h"
#include "dos/write_target.h"

namespace dos {

class InPlaceCopy {
 public:
  // A copy of the content in host file `content` (from its start) into the
  // existing file `target`; `shown_name` names it in reasons.
  InPlaceCopy(Host& host, const WriteTarget& target, int content, std::string shown_name);
  // Closes what the steps opened.
  ~InPlaceCopy();
  InPlaceCopy(const InPlaceCopy&) = delete;
  InPlaceCopy& operator=(const InPlaceCopy&) = delete;

  // Steps 1 to 4; false, with errno set (and a reason where the code alone
  // says too little), when the file is still as it was.
  bool open();
  bool reserve();
  bool keep_old_aside();
  bool limit_mode(unsigned allowed);

  // Step 5; `synced` puts the new bytes on the disk before it returns.
  bool overwrite(bool synced);

  // Step 6; false when the old bytes could not be put back.
  bool put_back();

  // Why a step failed, "" when errno says it all.
  const std::string& reason() const { return reason_; }

 private:
  Host& host_;
  WriteTarget target_;
  int content_;
  std::string shown_name_;
  std::string reason_;
  FileInfo content_info_;
  FileInfo old_;
  int file_ = -1;
  int backup_ = -1;
};

}  // namespace dos

#endif  // VANTREL_DOS_COPY_IN_PLACE_H_
