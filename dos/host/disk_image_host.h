// DiskImageHost, a host that shows disk images as folders: each image the
// run is given (a FAT floppy of the install disks) is a read-only folder at
// a host path of its own, its root folder's files in it, so that the layer
// finds, opens and reads them as any host file, and the installer's copies
// from the disk work unchanged. Everything that would change such a folder
// or a file in it is refused with EROFS, as a write-protected disk refuses
// it; every other path goes to the host it wraps. An image is held in
// memory, read whole beforehand: its file is never written, locked or kept
// open.
#ifndef VANTREL_DOS_HOST_DISK_IMAGE_HOST_H_
#define VANTREL_DOS_HOST_DISK_IMAGE_HOST_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dos/fat_image.h"
#include "dos/host/host_wrapper.h"

namespace dos {

class DiskImageHost final : public HostWrapper {
 public:
  explicit DiskImageHost(Host& target) : HostWrapper(target), paths_{target.conventions().family} {}

  // Shows `image` as the folder `folder`, a host path that no other folder
  // has (the image file's own path); `name` is how messages name the image.
  void show(const std::string& folder, const std::string& name, FatImage image);

  // The name of the image whose folder holds host path `path`, with *file
  // the name in it ("" for the folder itself); "" when no image holds it.
  std::string image_holding(const std::string& path, std::string* file) const;

  bool stat_path(const std::string& path, FileInfo* info) override;
  bool link_info(const std::string& path, FileInfo* info) override;
  bool list_dir(const std::string& dir, NameList* names) override;
  bool folder_clock(const std::string& dir, FolderClock* clock) override;
  int watch_folder(const std::string& dir) override;
  std::string real_path(const std::string& path) override;
  int open_file(const std::string& path, OpenFlags flags) override;
  bool can_write(const std::string& path) override;
  int create_temp_file(const std::string& dir, const std::string& stem, std::string* path,
                       int* exit_ticket) override;
  int create_unnamed_file(const std::string& dir) override;
  bool name_unnamed_file(int fd, const std::string& path) override;
  long read_file(int fd, void* data, std::size_t size) override;
  bool write_file(int fd, const void* data, std::size_t size) override;
  std::int64_t seek_file(int fd, std::int64_t offset, int whence) override;
  bool truncate_file(int fd, std::uint64_t size) override;
  bool file_info(int fd, FileInfo* info) override;
  bool set_mode(int fd, unsigned mode) override;
  bool set_owner(int fd, const FileInfo& info) override;
  bool set_folder_owner(const std::string& path, const FileInfo& info) override;
  ReserveResult reserve_space(int fd, std::uint64_t size) override;
  CopyResult copy_data(int from, int to) override;
  bool sync_file(int fd) override;
  bool close_file(int fd) override;
  bool make_dir(const std::string& path) override;
  bool remove_file(const std::string& path) override;
  bool remove_dir(const std::string& path) override;
  bool rename_replace(const std::string& from, const std::string& to) override;
  LockTry try_lock(const std::string& path, LockKind kind, LockHandle* handle) override;

 private:
  struct Shown {
    std::string folder;
    std::string name;
    FatImage image;
  };
  struct OpenFile {
    FileInfo info;
    std::string bytes;
    std::size_t at = 0;
  };

  // The image whose folder holds `path`, with *file the name in it; null
  // when none does.
  const Shown* find(const std::string& path, std::string* file) const;
  // Fills `info` for `path` on an image, setting errno when there is no
  // such entry; false too when no image holds the path (*on_image false).
  bool image_entry(const std::string& path, FileInfo* info, bool* on_image) const;
  // Whether `path` is on an image; sets errno EROFS when it is.
  bool refuse_on_image(const std::string& path) const;
  // The open file of descriptor `fd`, or null when it is the wrapped host's.
  OpenFile* open_file_of(int fd);

  HostPaths paths_;
  std::vector<std::unique_ptr<Shown>> shown_;
  std::map<int, OpenFile> open_;
  int next_fd_ = kFirstDescriptor;
  // The descriptors of the images' files lie far above any that a host
  // gives, so that the two never meet.
  static constexpr int kFirstDescriptor = 1 << 24;
};

}  // namespace dos

#endif  // VANTREL_DOS_HOST_DISK_IMAGE_HOST_H_
