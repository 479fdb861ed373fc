// FileChange, the one way the layer gives a file a whole new content, so
// that a failure at any point, a full disk, an interrupt or a second run
// loses nothing. As a lock file object owns both the lock and the new
// content, a change owns the file's lock (file_lock.h), the temporary file
// and the stream the content is written through; commit() puts the new
// content in place, and a change that ends without it leaves the old file.
// Its steps, in order, each leaving the old bytes when it fails:
//
//   1. lock(): take the lock of the file, or stand on the caller's lock of
//      its folder; the holder may read the old file now, or change it in
//      place (a DosFile opened for update), and need never make a new
//      content;
//   2. write_anew() or rewrite(): make the temporary file beside the file:
//      one without a name where the host offers it (Host::
//      create_unnamed_file), which nothing can leave behind, else
//      NAME.new-XXXXXX; or, for a file written anew in a folder that takes
//      no new file, an unnamed scratch file of the host; a file that is
//      new, made by root in another user's folder, is that user's
//      (new_entry_owner.h);
//   3. the new content is written through the stream they return;
//   4. commit() carries the old file's owner, group and permission bits
//      over, never a set-user-ID or set-group-ID bit, and never more readers
//      than the content's source has;
//   5. a rewrite is synced, so that it is on the disk first;
//   6. it is put in place: a rename over the old file (a file without a
//      name is given the file's name in one step, and closed after), or,
//      for a file that must stay the same file, a copy in place
//      (copy_in_place.h);
//   7. release: the temporary file goes and the lock is given back.
//
// If a copy in place breaks off and the old bytes cannot be put back (a
// broken disk), or an interrupt ends the run in the middle of it, the
// complete temporary file is kept, and named on the standard error stream,
// as the way back.
#ifndef VANTREL_DOS_FILE_CHANGE_H_
#define VANTREL_DOS_FILE_CHANGE_H_

#include <string>
#include <string_view>

#include "dos/dos_file.h"
#include "dos/file_lock.h"
#include "dos/host/host.h"
#include "dos/write_target.h"

namespace dos {

class FileChange {
 public:
  FileChange() = default;
  // A change of a file in the folder whose lock `cover` is, held by the
  // caller for all of that folder's files this change may touch: step 1
  // takes no lock of its own while `cover` keeps other runs out, and the
  // holder of `cover` clears what killed runs left there.
  explicit FileChange(const FileLock& cover) : cover_(&cover) {}
  // Ends a change that was not committed: the old file stays.
  ~FileChange() { rollback(); }
  FileChange(const FileChange&) = delete;
  FileChange& operator=(const FileChange&) = delete;

  // Step 1 for the file `dos_path` names (which may not exist yet). False,
  // with the last error set, when the file cannot be written there or its
  // lock cannot be had; nothing is then changed. A new file gets its DOS
  // name, in capitals, or `host_name` where one is given: the name a file
  // that is put back where it was had on the host.
  bool lock(std::string_view dos_path, std::string_view host_name = {});

  // Step 1 as above, from `found`, the resolution of `dos_path` that the
  // caller has made already (PathUse::kExistingOrNew).
  bool lock(std::string_view dos_path, const HostPath& found);

  // Step 2 for a file written anew (an installed file, vtr.pth, MINE.VTR):
  // the stream its new content is written to, from its start, or nullptr
  // with the last error set. A device or a FIFO of that name is written as
  // it is: there is no old content to keep.
  DosFile* write_anew(DataMode data);

  // Step 2 for a file whose loss would cost the user work (a configuration
  // rewritten whole): its new content is on the disk before it takes the
  // old one's place, and it is never copied in from a scratch file.
  DosFile* rewrite(DataMode data);

  // Writes all of `source`, a binary stream just opened, as the new
  // content, which then gets no read permission that the source lacks.
  // False as DosFile::copy_from is.
  bool copy_from(DosFile& source);

  // Steps 3 to 7; true when the new content is in place. On false, with the
  // last error set, the old file is as it was (but for the broken copy in
  // place above) and the change is over.
  bool commit();

  // Ends the change without putting anything in place: the old file stays,
  // the temporary file goes and the lock is given back.
  void rollback();

 private:
  enum class Way { kRename, kCopyInPlace, kDirect };

  bool lock_target(WriteTarget target);
  DosFile* start_content(DataMode data, bool synced);
  bool make_temporary(std::string* reason);
  bool make_unnamed(const std::string& dir);
  bool put_in_place();
  bool copy_in_place();
  void release();

  const FileLock* cover_ = nullptr;
  FileLock lock_;
  Host* host_ = nullptr;
  std::string shown_name_;
  bool synced_ = false;
  Way way_ = Way::kRename;
  std::string direct_path_;  // kDirect: the device or FIFO written as it is
  int fd_ = -1;
  DosFile content_;
  std::string temp_path_;  // "" for a scratch file or an unnamed one
  bool unnamed_ = false;   // the content's file has no name until it is put in place
  int temp_ticket_ = -1;
  unsigned reader_limit_ = 07777;
};

// Takes the lock of the file `dos_path` names and gives it back, so that
// what killed runs' changes of it left (its temporary files, its lock file)
// goes; false, with the last error set, when the lock cannot be had.
bool clear_change_leftovers(std::string_view dos_path);

}  // namespace dos

#endif  // VANTREL_DOS_FILE_CHANGE_H_
