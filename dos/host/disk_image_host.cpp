/*
 * Routes each host call by path or by descriptor, either to an image shown as a folder or to the
 * wrapped host. Path calls go through find; image_entry builds on it to describe an entry, and
 * refuse_on_image to turn a change away before the wrapped host sees it. Descriptor calls look in
 * open_, which open_file fills and close_file empties; a number not found there is handed on. An
 * image has to be given to show before its paths mean anything here.
 */
#include "dos/host/disk_image_host.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

// Implementation details: a file of an image is read through its chain at
// its open and served from memory; its descriptor is the wrapper's own, and
// every call on it stays here. An image's folder and files have a device
// number of their own, far from any a host gives, so that a copy from the
// disk is never taken for the file it would replace. The folders have no
// clock and no watch: the folder cache asks again, and an image never
// changes. A copy of an image's file goes through the copy loop, since the
// host's own copy needs two of its own descriptors.

namespace dos {
namespace {

constexpr std::uint64_t kImageDevice = 0xD15C0000D15C0000ull;

}  // namespace

// Each Shown sits behind its own pointer, so its address stays the same when the list grows;
// image_entry compares these addresses. The position in the list goes into the inode numbers, so
// images are only added at the end.
void DiskImageHost::show(const std::string& folder, const std::string& name, FatImage image) {
  shown_.push_back(std::make_unique<Shown>(Shown{folder, name, std::move(image)}));
}

const DiskImageHost::Shown* DiskImageHost::find(const std::string& path, std::string* file) const {
  for (const std::unique_ptr<Shown>& shown : shown_) {
    const std::string& folder = shown->folder;
    if (path == folder) {
      file->clear();
      return shown.get();
    }
    // The size test keeps path[folder.size()] in range and the name after it non-empty. The
    // separator test keeps a longer sibling name out: with folder "/d/a.img", "/d/a.img/X" gives
    // "X", while "/d/a.imgs/X" has an "s" where the separator must be and is passed over.
    if (path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
        paths_.is_separator(path[folder.size()])) {
      *file = path.substr(folder.size() + 1);
      return shown.get();
    }
  }
  return nullptr;
}

// When no image holds the path, *file keeps whatever it had, so a caller looks at the returned
// name first.
std::string DiskImageHost::image_holding(const std::string& path, std::string* file) const {
  const Shown* shown = find(path, file);
  return shown == nullptr ? "" : shown->name;
}

// A false return has two meanings, told apart by *on_image: true means the image has no such entry
// and errno is ENOENT, false means the wrapped host has yet to be asked. *info is written only
// once an image is known to hold the path.
bool DiskImageHost::image_entry(const std::string& path, FileInfo* info, bool* on_image) const {
  std::string name;
  const Shown* shown = find(path, &name);
  *on_image = shown != nullptr;
  if (shown == nullptr) return false;
  // Each image has a block of 65,536 inode numbers, found from its place in shown_. The folder
  // takes the block's first number plus 1 and the files follow from plus 2: the third file of the
  // second image is 65536 + 2 + 2 = 65540.
  std::uint64_t number = 0;
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    if (shown_[i].get() == shown) number = static_cast<std::uint64_t>(i) << 16;
  }
  *info = FileInfo{};
  info->device = kImageDevice;
  if (name.empty()) {
    info->is_dir = true;
    info->inode = number + 1;
    info->mode = 0040555;
    return true;
  }
  const FatFile* file = shown->image.find(name);
  bool nested = false;
  // Only the root folder's files are shown, so a name with a separator in it, such as "SUB\X", is
  // answered as missing whatever the image's own lookup said.
  for (char c : name) nested = nested || paths_.is_separator(c);
  if (file == nullptr || nested) {
    errno = ENOENT;
    return false;
  }
  info->is_regular = true;
  info->size = file->size;
  info->allocated = file->size;
  // The subtraction gives the file's index, which holds only while find returns a pointer into the
  // same array that files() gives.
  info->inode = number + 2 + static_cast<std::uint64_t>(file - shown->image.files().data());
  info->mode = 0100444;
  return true;
}

// The shown folder itself counts as on the image. As it has the host path of the image file, a
// removal or rename of that path stops here too and never reaches the real file.
bool DiskImageHost::refuse_on_image(const std::string& path) const {
  std::string file;
  if (find(path, &file) == nullptr) return false;
  errno = EROFS;
  return true;
}

DiskImageHost::OpenFile* DiskImageHost::open_file_of(int fd) {
  auto it = open_.find(fd);
  return it == open_.end() ? nullptr : &it->second;
}

bool DiskImageHost::stat_path(const std::string& path, FileInfo* info) {
  bool on_image = false;
  if (image_entry(path, info, &on_image)) return true;
  return !on_image && HostWrapper::stat_path(path, info);
}

bool DiskImageHost::link_info(const std::string& path, FileInfo* info) {
  bool on_image = false;
  if (image_entry(path, info, &on_image)) return true;
  return !on_image && HostWrapper::link_info(path, info);
}

bool DiskImageHost::list_dir(const std::string& dir, NameList* names) {
  std::string file;
  const Shown* shown = find(dir, &file);
  if (shown == nullptr) return HostWrapper::list_dir(dir, names);
  if (!file.empty()) {
    FileInfo info;
    bool on_image = false;
    // A path below the folder is never a folder: a file that exists gives ENOTDIR, a name that
    // does not gives ENOENT.
    errno = image_entry(dir, &info, &on_image) ? ENOTDIR : ENOENT;
    return false;
  }
  *names = NameList{};
  for (const FatFile& entry : shown->image.files()) names->push_back(entry.name);
  return true;
}

bool DiskImageHost::folder_clock(const std::string& dir, FolderClock* clock) {
  std::string file;
  if (find(dir, &file) != nullptr) return false;
  return HostWrapper::folder_clock(dir, clock);
}

int DiskImageHost::watch_folder(const std::string& dir) {
  std::string file;
  if (find(dir, &file) == nullptr) return HostWrapper::watch_folder(dir);
  errno = ENOSYS;
  return -1;
}

// An entry on an image is its own real path, since there are no links to follow. For a missing one
// the result is empty, with the ENOENT that image_entry left.
std::string DiskImageHost::real_path(const std::string& path) {
  FileInfo info;
  bool on_image = false;
  if (image_entry(path, &info, &on_image)) return path;
  return on_image ? "" : HostWrapper::real_path(path);
}

int DiskImageHost::open_file(const std::string& path, OpenFlags flags) {
  std::string name;
  const Shown* shown = find(path, &name);
  if (shown == nullptr) return HostWrapper::open_file(path, flags);
  FileInfo info;
  bool on_image = false;
  if (!image_entry(path, &info, &on_image)) return -1;
  if (info.is_dir) {
    errno = EISDIR;
    return -1;
  }
  if (flags != OpenFlags::kRead) {
    errno = EROFS;
    return -1;
  }
  OpenFile open;
  open.info = info;
  std::string reason;
  // The lookup cannot be null here: image_entry has just found this name, and the folder itself
  // was turned away above. The whole file is read before a descriptor is given out, so a bad chain
  // fails the open with EIO and not a later read.
  if (!shown->image.read(*shown->image.find(name), &open.bytes, &reason)) {
    errno = EIO;
    return -1;
  }
  // Numbers only go up and are not used again after a close, so a stale descriptor cannot reach a
  // file opened later.
  int fd = next_fd_++;
  open_.emplace(fd, std::move(open));
  return fd;
}

// errno is EROFS when an image is the cause. DryRunHost passes on the errno of a refused
// can_write, so that reason reaches its caller when this host is its target.
bool DiskImageHost::can_write(const std::string& path) {
  return !refuse_on_image(path) && HostWrapper::can_write(path);
}

int DiskImageHost::create_temp_file(const std::string& dir, const std::string& stem,
                                    std::string* path, int* exit_ticket) {
  if (refuse_on_image(dir)) return -1;
  return HostWrapper::create_temp_file(dir, stem, path, exit_ticket);
}

int DiskImageHost::create_unnamed_file(const std::string& dir) {
  if (refuse_on_image(dir)) return -1;
  return HostWrapper::create_unnamed_file(dir);
}

bool DiskImageHost::name_unnamed_file(int fd, const std::string& path) {
  if (refuse_on_image(path)) return false;
  return HostWrapper::name_unnamed_file(fd, path);
}

long DiskImageHost::read_file(int fd, void* data, std::size_t size) {
  OpenFile* open = open_file_of(fd);
  if (open == nullptr) return HostWrapper::read_file(fd, data, size);
  // A seek may have put the position past the end, where the plain subtraction would wrap round;
  // such a read returns 0, as at the end of a file. For 10 bytes and a buffer of 64, the first
  // read gives 10 and the second 0.
  std::size_t left = open->at < open->bytes.size() ? open->bytes.size() - open->at : 0;
  std::size_t count = size < left ? size : left;
  if (count > 0) std::memcpy(data, open->bytes.data() + open->at, count);
  open->at += count;
  return static_cast<long>(count);
}

bool DiskImageHost::write_file(int fd, const void* data, std::size_t size) {
  if (open_file_of(fd) == nullptr) return HostWrapper::write_file(fd, data, size);
  errno = EBADF;
  return false;
}

std::int64_t DiskImageHost::seek_file(int fd, std::int64_t offset, int whence) {
  OpenFile* open = open_file_of(fd);
  if (open == nullptr) return HostWrapper::seek_file(fd, offset, whence);
  std::int64_t base = whence == SEEK_CUR   ? static_cast<std::int64_t>(open->at)
                      : whence == SEEK_END ? static_cast<std::int64_t>(open->bytes.size())
                                           : 0;
  // An unknown whence is turned into a negative base, so that one test refuses it together with a
  // result before the start. In a file of 10 bytes, SEEK_END with -4 gives 6 and with -11 gives
  // EINVAL. A position past the end is accepted.
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) base = -1;
  if (base < 0 || base + offset < 0) {
    errno = EINVAL;
    return -1;
  }
  open->at = static_cast<std::size_t>(base + offset);
  return base + offset;
}

bool DiskImageHost::truncate_file(int fd, std::uint64_t size) {
  if (open_file_of(fd) == nullptr) return HostWrapper::truncate_file(fd, size);
  errno = EBADF;
  return false;
}

bool DiskImageHost::file_info(int fd, FileInfo* info) {
  OpenFile* open = open_file_of(fd);
  if (open == nullptr) return HostWrapper::file_info(fd, info);
  *info = open->info;
  return true;
}

bool DiskImageHost::set_mode(int fd, unsigned mode) {
  if (open_file_of(fd) == nullptr) return HostWrapper::set_mode(fd, mode);
  errno = EROFS;
  return false;
}

bool DiskImageHost::set_owner(int fd, const FileInfo& info) {
  if (open_file_of(fd) == nullptr) return HostWrapper::set_owner(fd, info);
  errno = EROFS;
  return false;
}

bool DiskImageHost::set_folder_owner(const std::string& path, const FileInfo& info) {
  if (refuse_on_image(path)) return false;
  return HostWrapper::set_folder_owner(path, info);
}

ReserveResult DiskImageHost::reserve_space(int fd, std::uint64_t size) {
  if (open_file_of(fd) == nullptr) return HostWrapper::reserve_space(fd, size);
  errno = EBADF;
  return ReserveResult::kFailed;
}

CopyResult DiskImageHost::copy_data(int from, int to) {
  // The source is tested first, so a copy out of an image is left to the caller's loop of reads
  // and writes even when the target is an image's descriptor too; that loop then fails at
  // write_file.
  if (open_file_of(from) != nullptr) return CopyResult::kNotOffered;
  if (open_file_of(to) != nullptr) {
    errno = EBADF;
    return CopyResult::kFailed;
  }
  return HostWrapper::copy_data(from, to);
}

bool DiskImageHost::sync_file(int fd) {
  if (open_file_of(fd) == nullptr) return HostWrapper::sync_file(fd);
  // Nothing can have been written through an image's descriptor, so there is nothing to flush.
  return true;
}

bool DiskImageHost::close_file(int fd) {
  // Erasing the entry also frees the file's bytes and its position.
  if (open_.erase(fd) > 0) return true;
  return HostWrapper::close_file(fd);
}

bool DiskImageHost::make_dir(const std::string& path) {
  if (refuse_on_image(path)) return false;
  return HostWrapper::make_dir(path);
}

bool DiskImageHost::remove_file(const std::string& path) {
  if (refuse_on_image(path)) return false;
  return HostWrapper::remove_file(path);
}

bool DiskImageHost::remove_dir(const std::string& path) {
  if (refuse_on_image(path)) return false;
  return HostWrapper::remove_dir(path);
}

bool DiskImageHost::rename_replace(const std::string& from, const std::string& to) {
  // Either end on an image is enough to refuse, since a rename would take a name from one folder
  // and add it to the other.
  if (refuse_on_image(from) || refuse_on_image(to)) return false;
  return HostWrapper::rename_replace(from, to);
}

LockTry DiskImageHost::try_lock(const std::string& path, LockKind kind, LockHandle* handle) {
  if (refuse_on_image(path)) return LockTry::kFailed;
  return HostWrapper::try_lock(path, kind, handle);
}

}  // namespace dos
