#include "dos/host/dry_run_host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <utility>

// Implementation details: the run's changes are one ordered map from a
// path's key (absolute, one separator between names, "." and ".." taken by
// their names alone) to what the run left there, so that a folder's entries
// are the keys that follow its own with a separator. A path is looked up
// from the root down: below a name the run removed or made a file, nothing
// is; below a folder the run made, only what the run put there is; anywhere
// else an entry the run did not touch is the target's, and the target
// answers for it. A link on the way is taken as the name it is, which is
// enough for a layer that names each file it changes by one path.
//
// A file the target holds is copied into memory when the run opens it for
// writing or renames it, and keeps the target's device and inode: it is the
// same file to the layer, which checks a file's identity before it writes
// in place. Descriptors hold their node, not its name, as the memory host's
// do; the dry host's own are numbers the target never hands out, and so are
// its lock handles (below -1, which no host gives). The target's own
// descriptors are files opened for reading and the standard streams: only
// the streams are written to, the program's console being no file of the
// target's.

namespace dos {
namespace {

constexpr unsigned kOwnerRead = 0400;
constexpr unsigned kOwnerWrite = 0200;

bool fail(int code) {
  errno = code;
  return false;
}

int fail_fd(int code) {
  errno = code;
  return -1;
}

LockTry fail_lock(int code) {
  errno = code;
  return LockTry::kFailed;
}

// Six characters of the kind a host puts in a temporary name, from a count.
std::string six_characters(unsigned count) {
  static const char kCharacters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string text(6, 'a');
  for (char& c : text) {
    c = kCharacters[count % 62];
    count /= 62;
  }
  return text;
}

bool is_dot_name(std::string_view name) { return name == "." || name == ".."; }

}  // namespace

std::string DryRunHost::key_of(const std::string& path) {
  HostPaths host_paths = paths();
  bool windows = host_paths.family == HostFamily::kWindows;
  char separator = windows ? '\\' : '/';
  std::string full = host_paths.is_absolute(path) ? path : host_paths.join(current_dir(), path);
  std::string key;
  std::string::size_type at = 0;
  if (windows && full.size() >= 2 && full[1] == ':') {
    key = full.substr(0, 2) + separator;
    at = 2;
  } else if (windows && full.size() >= 2 && host_paths.is_separator(full[0]) &&
             host_paths.is_separator(full[1])) {
    key = "\\\\";
    at = 2;
  } else {
    key = separator;
  }
  std::size_t root = key.size();
  std::vector<std::size_t> ends;  // where the key ended before each name
  while (at < full.size()) {
    std::string::size_type end = at;
    while (end < full.size() && !host_paths.is_separator(full[end])) ++end;
    std::string name = full.substr(at, end - at);
    at = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!ends.empty()) {
        key.resize(ends.back());
        ends.pop_back();
      }
      continue;
    }
    ends.push_back(key.size());
    if (key.size() > root) key += separator;
    key += name;
  }
  return key;
}

std::string::size_type DryRunHost::root_length(const std::string& key) {
  if (paths().family == HostFamily::kWindows && key.size() >= 3 && key[1] == ':') return 3;
  if (paths().family == HostFamily::kWindows && key.rfind("\\\\", 0) == 0) return 2;
  return 1;
}

std::string DryRunHost::parent_key(const std::string& key) {
  std::string::size_type root = root_length(key);
  std::string::size_type slash =
      key.find_last_of(paths().family == HostFamily::kWindows ? '\\' : '/');
  if (slash == std::string::npos || slash < root) return key.substr(0, root);
  return key.substr(0, slash);
}

std::string DryRunHost::name_of(const std::string& key) {
  std::string::size_type root = root_length(key);
  std::string::size_type slash =
      key.find_last_of(paths().family == HostFamily::kWindows ? '\\' : '/');
  if (slash == std::string::npos || slash < root) return key.substr(root);
  return key.substr(slash + 1);
}

std::string DryRunHost::child_key(const std::string& key, const std::string& name) {
  return key.size() == root_length(key) ? key + name : paths().join(key, name);
}

DryRunHost::Place DryRunHost::locate(const std::string& path) {
  Place place;
  if (path.empty()) {
    place.error = ENOENT;
    return place;
  }
  place.key = key_of(path);
  if (changes_.empty()) return place;
  char separator = paths().family == HostFamily::kWindows ? '\\' : '/';
  std::string::size_type end = root_length(place.key);
  while (end < place.key.size()) {
    if (place.node && !place.node->info.is_dir) {
      place.node = nullptr;
      place.error = ENOTDIR;
      return place;
    }
    if (place.error != 0) return place;
    end = place.key.find(separator, end + 1);
    if (end == std::string::npos) end = place.key.size();
    auto entry = changes_.find(std::string_view(place.key.data(), end));
    if (entry != changes_.end()) {
      place.node = entry->second.node;
      if (!place.node) place.error = ENOENT;
    } else if (place.node) {
      // A folder the run made holds only what the run put in it.
      place.node = nullptr;
      place.error = ENOENT;
    }
  }
  return place;
}

void DryRunHost::for_each_child(
    const std::string& key,
    const std::function<void(const std::string& name, const Entry&)>& visit) {
  std::string prefix = child_key(key, "");
  char separator = paths().family == HostFamily::kWindows ? '\\' : '/';
  for (auto it = changes_.lower_bound(prefix);
       it != changes_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    if (it->first.find(separator, prefix.size()) == std::string::npos)
      visit(it->first.substr(prefix.size()), it->second);
  }
}

// Why no new entry can be made in folder `dir_key`, as the target would
// say it before it wrote: 0 when one can, with the folder's device.
int DryRunHost::new_entry_error(const std::string& dir_key, std::uint64_t* device) {
  Place dir = locate(dir_key);
  if (dir.error != 0) return dir.error;
  if (dir.node) {
    if (!dir.node->info.is_dir) return ENOTDIR;
    *device = dir.node->info.device;
    return 0;
  }
  FileInfo info;
  if (!target().stat_path(dir_key, &info)) return errno;
  if (!info.is_dir) return ENOTDIR;
  errno = 0;
  // The target's reason is kept: EROFS on a file system mounted read-only.
  if (!target().can_write(dir_key)) return errno != 0 ? errno : EACCES;
  *device = info.device;
  return 0;
}

// Whether the process may use the run's own `node` as `owner_bit` of its
// mode says, as for the user who owns it.
bool DryRunHost::may(const Node& node, unsigned owner_bit) {
  return (node.info.mode & owner_bit) != 0 || target().is_superuser();
}

void DryRunHost::stamp(Node& node) {
  // Later than every change the run made before, and than the stamp the
  // file had on the target: only the order of two stamps counts.
  clock_ = std::max(clock_ + 1, node.info.modified + 1);
  node.info.modified = clock_;
}

std::shared_ptr<DryRunHost::Node> DryRunHost::new_node(bool is_dir, unsigned mode,
                                                       std::uint64_t device) {
  auto node = std::make_shared<Node>();
  node->info.is_dir = is_dir;
  node->info.is_regular = !is_dir;
  node->info.device = device;
  node->info.inode = next_inode_++;
  node->info.links = is_dir ? 2 : 1;
  node->info.mode = mode & 07777;
  stamp(*node);
  return node;
}

std::shared_ptr<DryRunHost::Node> DryRunHost::copy_of_target(const std::string& key,
                                                             const FileInfo& info,
                                                             bool with_bytes) {
  auto node = std::make_shared<Node>();
  node->info = info;
  node->info.is_link = false;
  // Only a plain file has bytes to copy: a device's or a FIFO's are not read.
  if (!with_bytes || !info.is_regular) return node;
  int fd = target().open_file(key, OpenFlags::kRead);
  if (fd == -1) return nullptr;
  char block[65536];
  long got;
  while ((got = target().read_file(fd, block, sizeof block)) > 0)
    node->bytes.append(block, static_cast<std::size_t>(got));
  int error = errno;
  target().close_file(fd);
  if (got < 0) {
    errno = error;
    return nullptr;
  }
  return node;
}

void DryRunHost::put(const std::string& key, std::shared_ptr<Node> node) {
  Entry& entry = changes_[key];
  // A name that was there keeps its place in the listings.
  if (!entry.node) entry.made = ++made_count_;
  entry.node = std::move(node);
}

void DryRunHost::take_away(const std::string& key) {
  drop_below(key);
  // Only a name the target has needs a mark that it is gone.
  FileInfo info;
  if (locate(parent_key(key)).on_target() && target().link_info(key, &info)) {
    changes_[key] = Entry{};
  } else {
    changes_.erase(key);
  }
}

void DryRunHost::drop_below(const std::string& key) {
  std::string prefix = child_key(key, "");
  auto first = changes_.lower_bound(prefix);
  auto last = first;
  while (last != changes_.end() && last->first.compare(0, prefix.size(), prefix) == 0) ++last;
  changes_.erase(first, last);
}

int DryRunHost::open_own(std::shared_ptr<Node> node, bool readable, bool writable) {
  OpenFile file;
  file.node = std::move(node);
  file.readable = readable;
  file.writable = writable;
  int fd = next_fd_++;
  open_[fd] = std::move(file);
  return fd;
}

DryRunHost::OpenFile* DryRunHost::own_file(int fd) {
  auto it = open_.find(fd);
  return it == open_.end() ? nullptr : &it->second;
}

bool DryRunHost::stat_path(const std::string& path, FileInfo* info) {
  Place place = locate(path);
  if (place.on_target()) return target().stat_path(path, info);
  if (!place.node) return fail(place.error);
  *info = place.node->info;
  info->size = info->allocated = place.node->bytes.size();
  return true;
}

bool DryRunHost::link_info(const std::string& path, FileInfo* info) {
  Place place = locate(path);
  if (place.on_target()) return target().link_info(path, info);
  return stat_path(path, info);
}

bool DryRunHost::list_dir(const std::string& dir, NameList* names) {
  Place place = locate(dir);
  if (place.error != 0) return fail(place.error);
  NameList listed;
  if (place.node) {
    if (!place.node->info.is_dir) return fail(ENOTDIR);
    listed = {".", ".."};
  } else {
    NameList target_names;
    if (!target().list_dir(dir, &target_names)) return false;
    for (std::string_view name : target_names) {
      auto entry = changes_.find(child_key(place.key, std::string(name)));
      if (entry == changes_.end() || entry->second.node) listed.push_back(name);
    }
  }
  std::unordered_set<std::string_view> present(listed.begin(), listed.end());
  std::vector<std::pair<std::uint64_t, std::string>> made;
  for_each_child(place.key, [&](const std::string& name, const Entry& entry) {
    if (entry.node && present.count(name) == 0) made.emplace_back(entry.made, name);
  });
  std::sort(made.begin(), made.end());
  for (const auto& [order, name] : made) listed.push_back(name);
  *names = std::move(listed);
  return true;
}

bool DryRunHost::folder_clock(const std::string& dir, FolderClock* clock) {
  // The target's stamp of a folder does not move with the run's changes in
  // it: a listing held of such a folder could not be checked by a look.
  Place place = locate(dir);
  if (!place.on_target()) return false;
  bool changed = false;
  for_each_child(place.key, [&](const std::string&, const Entry&) { changed = true; });
  return !changed && target().folder_clock(dir, clock);
}

int DryRunHost::watch_folder(const std::string&) { return fail_fd(ENOSYS); }

std::string DryRunHost::real_path(const std::string& path) {
  Place place = locate(path);
  if (place.on_target()) return target().real_path(path);
  if (!place.node) {
    errno = place.error;
    return "";
  }
  std::string parent = real_path(parent_key(place.key));
  if (parent.empty()) return "";
  return paths().join(parent, name_of(place.key));
}

bool DryRunHost::can_write(const std::string& path) {
  Place place = locate(path);
  if (place.on_target()) return target().can_write(path);
  if (!place.node) return fail(place.error);
  // A folder the run made is its own to write in.
  return place.node->info.is_dir || may(*place.node, kOwnerWrite) || fail(EACCES);
}

int DryRunHost::open_file(const std::string& path, OpenFlags flags) {
  Place place = locate(path);
  if (flags == OpenFlags::kRead && place.on_target()) return target().open_file(path, flags);
  bool truncates = flags == OpenFlags::kWriteTruncate;
  std::shared_ptr<Node> node = place.node;
  if (place.on_target()) {
    FileInfo info;
    if (!target().stat_path(place.key, &info)) {
      if (errno != ENOENT || !truncates) return -1;
    } else if (info.is_dir) {
      return fail_fd(EISDIR);
    } else if (!target().can_write(place.key)) {
      return -1;
    } else {
      node = copy_of_target(place.key, info, !truncates);
      if (!node) return -1;
      put(place.key, node);
    }
  } else if (node) {
    if (node->info.is_dir) return fail_fd(EISDIR);
    if (flags != OpenFlags::kWriteTruncate && !may(*node, kOwnerRead)) return fail_fd(EACCES);
    if (flags != OpenFlags::kRead && !may(*node, kOwnerWrite)) return fail_fd(EACCES);
  } else if (place.error != ENOENT || !truncates) {
    return fail_fd(place.error);
  }
  if (flags == OpenFlags::kRead) return open_own(node, true, false);
  if (!node) {
    std::uint64_t device = 0;
    if (int error = new_entry_error(parent_key(place.key), &device)) return fail_fd(error);
    node = new_node(false, new_file_mode(), device);
    put(place.key, node);
  } else if (truncates) {
    node->bytes.clear();
    stamp(*node);
  }
  return open_own(node, !truncates, true);
}

int DryRunHost::create_temp_file(const std::string& dir, const std::string& stem, std::string* path,
                                 int* exit_ticket) {
  *exit_ticket = -1;
  if (dir.empty()) return fail_fd(ENOENT);
  std::uint64_t device = 0;
  if (int error = new_entry_error(key_of(dir), &device)) return fail_fd(error);
  std::string candidate;
  for (;;) {
    candidate = paths().join(dir, stem + six_characters(++temp_count_));
    Place place = locate(candidate);
    if (place.error != 0) break;
    FileInfo info;
    if (place.on_target() && !target().link_info(place.key, &info)) {
      if (errno == ENOENT) break;
      return -1;
    }
  }
  std::shared_ptr<Node> node = new_node(false, 0600, device);
  put(key_of(candidate), node);
  *path = candidate;
  return open_own(node, true, true);
}

int DryRunHost::create_scratch_file() { return open_own(new_node(false, 0600, 0), true, true); }

int DryRunHost::create_unnamed_file(const std::string& dir) {
  (void)dir;
  return fail_fd(EOPNOTSUPP);
}

bool DryRunHost::name_unnamed_file(int fd, const std::string& path) {
  (void)fd;
  (void)path;
  errno = EOPNOTSUPP;
  return false;
}

long DryRunHost::read_file(int fd, void* data, std::size_t size) {
  OpenFile* file = own_file(fd);
  if (file == nullptr) return target().read_file(fd, data, size);
  if (!file->readable) return fail_fd(EBADF);
  const std::string& bytes = file->node->bytes;
  if (file->position >= bytes.size()) return 0;
  std::size_t count = std::min<std::size_t>(size, bytes.size() - file->position);
  std::memcpy(data, bytes.data() + file->position, count);
  file->position += count;
  return static_cast<long>(count);
}

bool DryRunHost::write_file(int fd, const void* data, std::size_t size) {
  OpenFile* file = own_file(fd);
  if (file == nullptr) {
    // The console is written as in any run; a file of the target's never.
    if (fd >= kStdin && fd <= kStderr) return target().write_file(fd, data, size);
    return fail(EBADF);
  }
  if (!file->writable) return fail(EBADF);
  std::string& content = file->node->bytes;
  if (content.size() < file->position + size) content.resize(file->position + size, '\0');
  content.replace(file->position, size, static_cast<const char*>(data), size);
  file->position += size;
  stamp(*file->node);
  return true;
}

std::int64_t DryRunHost::seek_file(int fd, std::int64_t offset, int whence) {
  OpenFile* file = own_file(fd);
  if (file == nullptr) return target().seek_file(fd, offset, whence);
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<std::int64_t>(file->position);
  if (whence == SEEK_END) base = static_cast<std::int64_t>(file->node->bytes.size());
  if (base + offset < 0) return fail_fd(EINVAL);
  file->position = static_cast<std::uint64_t>(base + offset);
  return base + offset;
}

bool DryRunHost::truncate_file(int fd, std::uint64_t size) {
  OpenFile* file = own_file(fd);
  // The target's descriptors are open for reading, which cannot cut a file.
  if (file == nullptr || !file->writable) return fail(EINVAL);
  file->node->bytes.resize(size, '\0');
  stamp(*file->node);
  return true;
}

bool DryRunHost::file_info(int fd, FileInfo* info) {
  OpenFile* file = own_file(fd);
  if (file == nullptr) return target().file_info(fd, info);
  *info = file->node->info;
  info->size = info->allocated = file->node->bytes.size();
  return true;
}

bool DryRunHost::set_mode(int fd, unsigned mode) {
  OpenFile* file = own_file(fd);
  if (file == nullptr) return fail(EBADF);
  file->node->info.mode = mode & 07777;
  return true;
}

bool DryRunHost::set_owner(int fd, const FileInfo& info) {
  OpenFile* file = own_file(fd);
  if (file == nullptr) return fail(EBADF);
  file->node->info.owner = info.owner;
  file->node->info.group = info.group;
  return true;
}

bool DryRunHost::set_folder_owner(const std::string& path, const FileInfo& info) {
  Place place = locate(path);
  if (place.error != 0) return fail(place.error);
  // The layer gives an owner only to a folder the run has just made; a
  // folder of the target's would have to be written to.
  if (place.on_target()) return fail(EPERM);
  if (!place.node->info.is_dir) return fail(ENOTDIR);
  place.node->info.owner = info.owner;
  place.node->info.group = info.group;
  return true;
}

ReserveResult DryRunHost::reserve_space(int fd, std::uint64_t) {
  if (own_file(fd) != nullptr) return ReserveResult::kReserved;
  errno = EBADF;
  return ReserveResult::kFailed;
}

CopyResult DryRunHost::copy_data(int from, int to) {
  OpenFile* out = own_file(to);
  // Into anything else (the console), the layer's own copy writes it.
  if (out == nullptr) return CopyResult::kNotOffered;
  std::string bytes;
  if (OpenFile* in = own_file(from)) {
    bytes = in->node->bytes;
    in->position = bytes.size();
  } else {
    if (target().seek_file(from, 0, SEEK_SET) != 0) return CopyResult::kFailed;
    char block[65536];
    long got;
    while ((got = target().read_file(from, block, sizeof block)) > 0)
      bytes.append(block, static_cast<std::size_t>(got));
    if (got < 0) return CopyResult::kFailed;
  }
  out->node->bytes = std::move(bytes);
  out->position = out->node->bytes.size();
  stamp(*out->node);
  return CopyResult::kDone;
}

bool DryRunHost::sync_file(int fd) {
  // Nothing of the target's was written, so nothing is owed to its disk.
  (void)fd;
  return true;
}

bool DryRunHost::close_file(int fd) {
  if (open_.erase(fd) == 1) return true;
  return target().close_file(fd);
}

bool DryRunHost::make_dir(const std::string& path) {
  Place place = locate(path);
  if (place.node) return fail(EEXIST);
  if (place.error != 0 && place.error != ENOENT) return fail(place.error);
  FileInfo info;
  if (place.on_target()) {
    if (target().link_info(place.key, &info)) return fail(EEXIST);
    if (errno != ENOENT) return false;
  }
  std::uint64_t device = 0;
  if (int error = new_entry_error(parent_key(place.key), &device)) return fail(error);
  // A folder's search bits follow its read bits, as the umasks in use set
  // them.
  unsigned mode = new_file_mode() | ((new_file_mode() & 0444) >> 2);
  put(place.key, new_node(true, mode, device));
  return true;
}

bool DryRunHost::remove_file(const std::string& path) {
  Place place = locate(path);
  if (place.error != 0) return fail(place.error);
  FileInfo info;
  if (place.on_target() && !target().link_info(place.key, &info)) return false;
  // As Linux checks: the folder's permission first, then what the entry is.
  std::uint64_t device = 0;
  if (int error = new_entry_error(parent_key(place.key), &device)) return fail(error);
  if (place.node ? place.node->info.is_dir : info.is_dir) return fail(EISDIR);
  take_away(place.key);
  return true;
}

bool DryRunHost::remove_dir(const std::string& path) {
  Place place = locate(path);
  if (place.error != 0) return fail(place.error);
  if (place.key.size() == root_length(place.key)) return fail(EBUSY);
  FileInfo info;
  if (place.on_target() && !target().link_info(place.key, &info)) return false;
  std::uint64_t parent_device = 0;
  if (int error = new_entry_error(parent_key(place.key), &parent_device)) return fail(error);
  if (!(place.node ? place.node->info.is_dir : info.is_dir)) return fail(ENOTDIR);
  // A folder something is mounted on is another file system's root.
  if (place.on_target() && info.device != parent_device) return fail(EBUSY);
  NameList names;
  if (!list_dir(place.key, &names)) return false;
  for (std::string_view name : names) {
    if (!is_dot_name(name)) return fail(ENOTEMPTY);
  }
  take_away(place.key);
  return true;
}

bool DryRunHost::rename_replace(const std::string& from, const std::string& to) {
  Place source = locate(from);
  if (source.error != 0) return fail(source.error);
  FileInfo source_info;
  if (source.on_target() && !target().link_info(source.key, &source_info)) return false;
  Place destination = locate(to);
  if (destination.error != 0 && destination.error != ENOENT) return fail(destination.error);
  std::uint64_t device = 0;
  if (int error = new_entry_error(parent_key(source.key), &device)) return fail(error);
  if (int error = new_entry_error(parent_key(destination.key), &device)) return fail(error);
  if (source.key == destination.key) return true;
  FileInfo destination_info;
  bool destination_exists =
      destination.node ||
      (destination.on_target() && target().link_info(destination.key, &destination_info));
  bool destination_is_dir = destination.node ? destination.node->info.is_dir
                                             : destination_exists && destination_info.is_dir;
  std::shared_ptr<Node> node = source.node;
  // The layer renames files alone (a temporary file over the one it
  // replaces); a folder is not moved in memory.
  if (node ? node->info.is_dir : source_info.is_dir) return fail(EXDEV);
  if (destination_is_dir) return fail(EISDIR);
  if (!node) {
    FileInfo content;
    if (!target().stat_path(source.key, &content)) return false;
    node = copy_of_target(source.key, content, true);
    if (!node) return false;
  }
  put(destination.key, node);
  take_away(source.key);
  return true;
}

LockTry DryRunHost::try_lock(const std::string& path, LockKind kind, LockHandle* handle) {
  Place place = locate(path);
  if (place.on_target()) {
    FileInfo info;
    if (kind == LockKind::kFileItself || target().link_info(place.key, &info)) {
      if (kind == LockKind::kLockFile && info.is_dir) return fail_lock(EISDIR);
      // The target locks an existing file, and writes nothing; so a dry run
      // waits for a real run that holds the lock. A POSIX host locks a lock
      // file where it is, as it locks a file itself, never making it (one
      // that went meanwhile is not made again); a Windows host's lock is the
      // lock file opened alone, and one it made meanwhile goes when it is
      // closed. A lock file with a run's mark would go with the lock: not in
      // a run that writes nothing.
      LockKind lock = paths().family == HostFamily::kWindows ? kind : LockKind::kFileItself;
      LockTry taken = target().try_lock(path, lock, handle);
      if (taken == LockTry::kTaken) handle->created = handle->delete_after = false;
      return taken;
    }
    if (errno != ENOENT) return fail_lock(errno);
  } else if (place.node) {
    if (kind == LockKind::kLockFile && place.node->info.is_dir) return fail_lock(EISDIR);
  } else if (kind == LockKind::kFileItself || place.error != ENOENT) {
    return fail_lock(place.error);
  }
  for (const auto& [value, key] : locks_) {
    if (key == place.key) return LockTry::kBusy;
  }
  // A missing lock file is taken as made where the folder could take it,
  // and made nowhere: no listing shows it.
  bool made = place.node == nullptr;
  std::uint64_t device = 0;
  if (made) {
    if (int error = new_entry_error(parent_key(place.key), &device)) return fail_lock(error);
  }
  handle->value = next_lock_--;
  handle->created = made;
  handle->delete_after = false;
  locks_[handle->value] = place.key;
  return LockTry::kTaken;
}

void DryRunHost::unlock(const std::string& path, const LockHandle& handle) {
  if (locks_.erase(handle.value) == 1) return;
  target().unlock(path, handle);
}

}  // namespace dos
