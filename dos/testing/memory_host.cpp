/*
 * Keeps a whole host in memory: files, folders, descriptors, locks, folder watches, environment
 * and standard streams. A call with a path turns it into a key, looks up the node, checks the
 * folders above it and the mode bits, and only then changes the map; a call with a descriptor goes
 * through the table of open files instead. Changes to a folder's entries are reported to
 * entries_changed, which stamps the folder and queues an event for its watch, to be fetched by
 * folder_events. One counter, clock_, gives all the time stamps, so later changes have larger
 * ones.
 */
#include "dos/testing/memory_host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

// Implementation details: the tree is one ordered map from normalised
// absolute paths to nodes, so a folder's entries are the keys that follow
// its own with its path and a "/" in front, and a renamed folder takes every
// key below it along. Descriptors hold their node, not its name: removing or
// replacing the name leaves an open file as it was, as POSIX does. Only the
// owner's bits of a mode count, as for a user who owns everything, and none
// for root: the owners are kept for the layer to read and give, and refuse
// nothing themselves.

namespace dos {
namespace {

// The owner's read and write bits, the two that allows() is asked about.
constexpr unsigned kRead = 0400;
constexpr unsigned kWrite = 0200;

// The prefix every entry of folder `key` starts with.
std::string child_prefix(std::string_view key) {
  // The root already ends in "/", so "/" stays "/" while "/a" becomes "/a/".
  std::string prefix(key);
  if (key != "/") prefix += '/';
  return prefix;
}

// "/a/b" gives "/a", and "/a" gives "/". The root is its own parent. The result is a view into
// `key` or a constant, so it lasts as long as `key` does.
std::string_view parent_key(std::string_view key) {
  std::string_view::size_type slash = key.find_last_of('/');
  return slash == 0 ? "/" : key.substr(0, slash);
}

// Sets errno and gives the failure value in one expression, so a check can end with `return
// fail(...)` or stand after ||.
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

}  // namespace

// The root must exist from the start: the lookups of a parent folder count on finding it, and
// clear() puts it back.
MemoryHost::MemoryHost() { nodes_["/"] = make_node(true, 0755); }

// Called for each name that comes or goes. The folder holding it gets a new stamp whether or not
// it is watched; the event is queued only for a watch on that very folder, not on one further up.
void MemoryHost::entries_changed(std::string_view key, FolderEvent::Kind kind) {
  std::string_view parent = parent_key(key);
  if (Node* folder = find(parent)) folder->modified = ++clock_;
  auto watch = watch_of_key_.find(parent);
  if (watch == watch_of_key_.end()) return;
  // The event carries the name alone: for "/a/b" the prefix "/a/" is cut off and "b" remains.
  std::string_view name = key.substr(child_prefix(parent).size());
  queue_event(FolderEvent{watch->second, kind, std::string(name)});
}

// Ends the watches on a folder that was removed or moved, and on those below it, with one kEnded
// event each. The prefix ends in "/", so a watch on "/ab" is not taken for one below "/a".
void MemoryHost::folders_gone(std::string_view key) {
  std::string prefix = child_prefix(key);
  for (auto it = watch_of_key_.begin(); it != watch_of_key_.end();) {
    if (it->first == key || it->first.compare(0, prefix.size(), prefix) == 0) {
      queue_event(FolderEvent{it->second, FolderEvent::Kind::kEnded, ""});
      it = watch_of_key_.erase(it);
    } else {
      ++it;
    }
  }
}

void MemoryHost::queue_event(FolderEvent event) {
  // A full queue drops the new event and remembers that it did, and the next folder_events reports
  // the loss.
  if (events_.size() >= max_queued_events_) {
    events_lost_ = true;
    return;
  }
  events_.push_back(std::move(event));
}

// Watching the same folder twice gives the same number, and does not count towards the limit
// again. Otherwise numbers only go up, so an ended watch's number is not given to another folder.
int MemoryHost::watch_folder(const std::string& dir) {
  std::string normal;
  std::string_view key = key_of(dir, &normal);
  Node* folder = key.empty() ? nullptr : find(key);
  if (!folder) return fail_fd(ENOENT);
  if (!folder->is_dir) return fail_fd(ENOTDIR);
  auto held = watch_of_key_.find(key);
  if (held != watch_of_key_.end()) return held->second;
  if (watch_of_key_.size() >= max_watches_) return fail_fd(ENOSPC);
  int watch = next_watch_++;
  watch_of_key_.emplace(key, watch);
  return watch;
}

// Events already queued for the watch stay in the queue, and an unknown number is ignored.
void MemoryHost::end_watch(int watch) {
  for (auto it = watch_of_key_.begin(); it != watch_of_key_.end(); ++it) {
    if (it->second == watch) {
      watch_of_key_.erase(it);
      return;
    }
  }
}

// Adds the queued events to the caller's list and empties the queue. False means that some were
// dropped since the last call; those that were kept are handed over all the same, and the mark is
// cleared.
bool MemoryHost::folder_events(std::vector<FolderEvent>* events) {
  events->insert(events->end(), events_.begin(), events_.end());
  events_.clear();
  bool lost = events_lost_;
  events_lost_ = false;
  return !lost;
}

bool MemoryHost::folder_clock(const std::string& dir, FolderClock* clock) {
  (void)dir;
  // The clock counts changes and moves on at every look at it, so a stamp
  // is never as late as a look taken after it: no tick to allow for, unless
  // stamps are rounded down to one.
  clock->now = ++clock_;
  clock->tick = tick_;
  return true;
}

// The one place nodes are made, so each gets its own inode number and belongs to the user set at
// that moment. Only the permission bits of the mode are kept.
std::shared_ptr<MemoryHost::Node> MemoryHost::make_node(bool is_dir, unsigned mode) {
  auto node = std::make_shared<Node>();
  node->is_dir = is_dir;
  node->mode = mode & 07777;
  node->owner = user_;
  node->group = user_group_;
  node->inode = next_inode_++;
  return node;
}

bool MemoryHost::allows(const Node& node, unsigned bit) const {
  return superuser_ || (node.mode & bit) != 0;
}

// Giving a file the owner and group it already has succeeds for everyone; a real change needs the
// superuser.
bool MemoryHost::give_owner(Node& node, const FileInfo& info) {
  if (node.owner == info.owner && node.group == info.group) return true;
  if (!superuser_) return fail(EPERM);
  node.owner = info.owner;
  node.group = info.group;
  return true;
}

// Whether `path` is a key already: absolute, with no empty, "." or ".."
// name and no trailing "/". Most paths the layer makes are.
static bool is_normal(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  if (path.size() == 1) return true;
  if (path.back() == '/') return false;
  // `at` stands on a "/" and `next` on the one after it, so each turn checks the name between
  // them: an empty one, "." or ".." makes the path not normal.
  for (std::size_t at = 0; at < path.size(); at = path.find('/', at + 1)) {
    std::size_t next = path.find('/', at + 1);
    std::size_t length = (next == std::string::npos ? path.size() : next) - at - 1;
    if (length == 0) return false;
    if (path[at + 1] == '.' && (length == 1 || (length == 2 && path[at + 2] == '.'))) return false;
    if (next == std::string::npos) break;
  }
  return true;
}

// Turns a path into a key. The view returned points into `path` or into *normal, so both must
// outlive it; since it never points into the map, it stays good after the node is erased. An empty
// path gives an empty key, which callers treat as missing.
std::string_view MemoryHost::key_of(const std::string& path, std::string* normal) const {
  if (path.empty()) return {};
  // A path that is a key already is returned without a copy, and *normal is left alone.
  if (is_normal(path)) return path;
  std::string full = path[0] == '/' ? path : current_dir_ + "/" + path;
  std::vector<std::string> parts;
  std::string::size_type at = 0;
  while (at <= full.size()) {
    std::string::size_type slash = full.find('/', at);
    if (slash == std::string::npos) slash = full.size();
    std::string name = full.substr(at, slash - at);
    at = slash + 1;
    if (name.empty() || name == ".") continue;
    // ".." takes back the last name without looking at the tree, and at the root it does nothing:
    // "/a/../../b" becomes "/b".
    if (name == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(name);
  }
  normal->clear();
  for (const std::string& name : parts) normal->append("/").append(name);
  if (normal->empty()) *normal = "/";
  return *normal;
}

MemoryHost::Node* MemoryHost::find(std::string_view key) const {
  auto it = nodes_.find(key);
  return it == nodes_.end() ? nullptr : it->second.get();
}

// Why the folder that would hold `key` cannot be reached: 0 when it can.
int MemoryHost::parent_error(std::string_view key) const {
  if (key == "/") return 0;
  std::string_view::size_type at = 0;
  for (;;) {
    std::string_view::size_type slash = key.find('/', at + 1);
    if (slash == std::string_view::npos) return 0;
    Node* node = find(key.substr(0, slash));
    if (!node) return ENOENT;
    if (!node->is_dir) return ENOTDIR;
    at = slash;
  }
}

bool MemoryHost::add_dir(const std::string& path) {
  std::string normal;
  return add_dirs(key_of(path, &normal));
}

// Makes each missing folder from the top down: for "/a/b" first "/a", then "/a/b". Folders that
// exist are left as they are, and a file on the way makes it fail.
bool MemoryHost::add_dirs(std::string_view key) {
  if (key.empty()) return false;
  if (key == "/") return true;
  std::string_view::size_type at = 0;
  while (at != std::string_view::npos) {
    // At the last name the search gives npos, so the prefix is the whole key, and the loop ends
    // after this turn.
    at = key.find('/', at + 1);
    std::string_view prefix = key.substr(0, at);
    Node* node = find(prefix);
    if (!node) {
      nodes_.emplace(prefix, make_node(true, 0755));
      entries_changed(prefix, FolderEvent::Kind::kCame);
    } else if (!node->is_dir) {
      return false;
    }
  }
  return true;
}

// Puts a file in place for a test, making its folders and asking for no permission. An existing
// file keeps its node, so descriptors open on it see the new bytes.
bool MemoryHost::add_file(const std::string& path, const std::string& bytes, unsigned mode) {
  std::string normal;
  std::string_view key = key_of(path, &normal);
  if (key.empty() || key == "/" || !add_dirs(parent_key(key))) return false;
  // Makes an empty entry when the key is new, which is filled just below. The reference stays
  // valid because a std::map does not move its elements.
  std::shared_ptr<Node>& node = nodes_[std::string(key)];
  if (node && node->is_dir) return false;
  if (!node) {
    node = make_node(false, mode);
    entries_changed(key, FolderEvent::Kind::kCame);
  }
  node->bytes = bytes;
  node->mode = mode & 07777;
  node->modified = ++clock_;
  return true;
}

void MemoryHost::chmod(const std::string& path, unsigned mode) {
  std::string normal;
  if (Node* node = find(key_of(path, &normal))) node->mode = mode & 07777;
}

void MemoryHost::chown(const std::string& path, unsigned owner, unsigned group) {
  std::string normal;
  if (Node* node = find(key_of(path, &normal))) {
    node->owner = owner;
    node->group = group;
  }
}

void MemoryHost::set_user(unsigned owner, unsigned group) {
  user_ = owner;
  user_group_ = group;
}

void MemoryHost::set_device(const std::string& path, std::uint64_t device) {
  std::string normal;
  if (Node* node = find(key_of(path, &normal))) node->device = device;
}

bool MemoryHost::exists(const std::string& path) const {
  std::string normal;
  return find(key_of(path, &normal)) != nullptr;
}

// A missing path and a folder both give "", the same as an empty file; exists() tells a missing
// one apart.
std::string MemoryHost::file(const std::string& path) const {
  std::string normal;
  Node* node = find(key_of(path, &normal));
  return node && !node->is_dir ? node->bytes : "";
}

std::map<std::string, std::string> MemoryHost::tree(const std::string& dir) const {
  std::map<std::string, std::string> files;
  std::string normal;
  std::string prefix = child_prefix(key_of(dir, &normal));
  // Starts after the prefix, which leaves out the root itself when the root is asked for. The map
  // is sorted, so the keys with this prefix stand together and the first one without it ends the
  // loop.
  for (auto it = nodes_.upper_bound(prefix);
       it != nodes_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    std::string relative = it->first.substr(prefix.size());
    if (it->second->is_dir) {
      files[relative + "/"] = "";
    } else {
      files[relative] = it->second->bytes;
    }
  }
  return files;
}

// Keeps the root's node, with its mode and owner, and drops the other nodes along with
// descriptors, locks, watches and queued events. The counters and the settings go on as they were,
// so numbers given out earlier are not repeated.
void MemoryHost::clear() {
  std::shared_ptr<Node> root = nodes_["/"];
  nodes_.clear();
  nodes_["/"] = root;
  open_.clear();
  locks_.clear();
  watch_of_key_.clear();
  events_.clear();
  events_lost_ = false;
  // The streams give their memory back too, so that a fuzzer sees each run
  // free what it took.
  std::string().swap(input_);
  input_pos_ = 0;
  std::string().swap(output_);
  std::string().swap(error_output_);
}

void MemoryHost::set_input(const std::string& bytes) {
  input_ = bytes;
  input_pos_ = 0;
}

bool MemoryHost::stat_path(const std::string& path, FileInfo* info) {
  std::string normal;
  std::string_view key = key_of(path, &normal);
  Node* node = key.empty() ? nullptr : find(key);
  if (!node) {
    // Tells a missing name from a path that leads through a file: with a file at /f, "/f/x" gives
    // ENOTDIR. If the folders above are all there, the name itself is missing.
    int error = key.empty() ? ENOENT : parent_error(key);
    return fail(error != 0 ? error : ENOENT);
  }
  info->is_dir = node->is_dir;
  info->is_regular = !node->is_dir;
  info->device = node->device;
  info->inode = node->inode;
  info->size = node->bytes.size();
  info->allocated = info->size;
  info->mode = node->mode;
  info->owner = node->owner;
  info->group = node->group;
  // With a tick set, the stamp is rounded down to a multiple of it: 37 with a tick of 10 is shown
  // as 30. The node keeps the exact value.
  info->modified = tick_ > 0 ? node->modified - node->modified % tick_ : node->modified;
  return true;
}

bool MemoryHost::list_dir(const std::string& dir, NameList* names) {
  std::string normal;
  std::string_view key = key_of(dir, &normal);
  Node* node = key.empty() ? nullptr : find(key);
  if (!node) {
    int error = key.empty() ? ENOENT : parent_error(key);
    return fail(error != 0 ? error : ENOENT);
  }
  if (!node->is_dir) return fail(ENOTDIR);
  if (!allows(*node, kRead)) return fail(EACCES);
  // "." and ".." come first, as most file systems list them.
  *names = {".", ".."};
  // The root's key is its own prefix: its entries come after it.
  std::string prefix = child_prefix(key);
  // The scan starts at the prefix and not at the folder's key, because names such as "/a.txt" sort
  // between "/a" and "/a/".
  for (auto it = nodes_.upper_bound(prefix);
       it != nodes_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    // Another "/" after the prefix means the entry lies deeper: for "/a/", the key "/a/b" is
    // listed and "/a/b/c" is not.
    if (it->first.find('/', prefix.size()) == std::string::npos) {
      names->push_back(it->first.substr(prefix.size()));
    }
  }
  return true;
}

// The tree has only files and folders, so the normalised key of an existing path is its real path.
std::string MemoryHost::real_path(const std::string& path) {
  std::string normal;
  std::string_view key = key_of(path, &normal);
  if (key.empty() || !find(key)) {
    errno = ENOENT;
    return "";
  }
  return std::string(key);
}

bool MemoryHost::get_env(const char* name, std::string* value) {
  auto it = env_.find(name);
  if (it == env_.end()) return false;
  *value = it->second;
  return true;
}

// Only kWriteTruncate makes a missing file; the other flags give ENOENT. The checks come before
// the truncation, so a refused open leaves the bytes alone. An existing file needs its own mode
// bits, a new one the write bit of its folder.
int MemoryHost::open_file(const std::string& path, OpenFlags flags) {
  bool creates = flags == OpenFlags::kWriteTruncate;
  OpenFile file;
  file.readable = flags != OpenFlags::kWriteTruncate;
  file.writable = flags != OpenFlags::kRead;
  std::string normal;
  std::string_view key = key_of(path, &normal);
  if (key.empty()) return fail_fd(ENOENT);
  if (int error = parent_error(key)) return fail_fd(error);
  auto entry = nodes_.find(key);
  if (entry != nodes_.end()) file.node = entry->second;
  if (file.node) {
    if (file.node->is_dir) return fail_fd(EISDIR);
    // Each right is checked only if the flags ask for it, so a read-only file still opens for
    // reading.
    if ((file.readable && !allows(*file.node, kRead)) ||
        (file.writable && !allows(*file.node, kWrite)))
      return fail_fd(EACCES);
    if (creates) file.node->bytes.clear();
  } else {
    if (!creates) return fail_fd(ENOENT);
    if (!allows(*find(parent_key(key)), kWrite)) return fail_fd(EACCES);
    file.node = make_node(false, new_file_mode());
    nodes_.emplace(key, file.node);
    entries_changed(key, FolderEvent::Kind::kCame);
  }
  int fd = next_fd_++;
  open_[fd] = file;
  return fd;
}

bool MemoryHost::can_write(const std::string& path) {
  std::string normal;
  Node* node = find(key_of(path, &normal));
  if (!node) return fail(ENOENT);
  return allows(*node, kWrite) || fail(EACCES);
}

// The errno that making a file in this folder would give, or 0 if it can be made.
int MemoryHost::new_file_error(std::string_view dir_key) const {
  Node* folder = dir_key.empty() ? nullptr : find(dir_key);
  if (!folder) return ENOENT;
  if (!folder->is_dir) return ENOTDIR;
  return allows(*folder, kWrite) ? 0 : EACCES;
}

int MemoryHost::create_temp_file(const std::string& dir, const std::string& stem, std::string* path,
                                 int* exit_ticket) {
  // Its files have no process to outlive.
  *exit_ticket = -1;
  std::string normal;
  std::string_view dir_key = key_of(dir, &normal);
  if (int error = new_file_error(dir_key)) return fail_fd(error);
  std::string prefix = child_prefix(dir_key) + stem;
  std::string key;
  // Counts on until a name is free. The stem "t" with a count of 7 gives "t000007", and the
  // counter is not reset, so a removed file's name is not used again soon.
  do {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%06u", ++temp_counter_);
    key = prefix + suffix;
  } while (find(key));
  OpenFile file;
  file.readable = file.writable = true;
  file.node = make_node(false, 0600);
  nodes_[key] = file.node;
  entries_changed(key, FolderEvent::Kind::kCame);
  int fd = next_fd_++;
  open_[fd] = file;
  *path = key;
  return fd;
}

// The node never enters the map, so only the descriptor holds it and closing the file frees its
// bytes. With no folder noted either, name_unnamed_file refuses it.
int MemoryHost::create_scratch_file() {
  OpenFile file;
  file.readable = file.writable = true;
  file.node = make_node(false, 0600);
  int fd = next_fd_++;
  open_[fd] = file;
  return fd;
}

int MemoryHost::create_unnamed_file(const std::string& dir) {
  if (!unnamed_files_) return fail_fd(EOPNOTSUPP);
  std::string normal;
  std::string_view dir_key = key_of(dir, &normal);
  if (int error = new_file_error(dir_key)) return fail_fd(error);
  OpenFile file;
  file.readable = file.writable = true;
  file.node = make_node(false, 0600);
  // The folder is noted because the file may later be given a name in this one only; a non-empty
  // value also marks the file as still unnamed.
  file.unnamed_in = std::string(dir_key);
  int fd = next_fd_++;
  open_[fd] = file;
  return fd;
}

// Puts the open file's node under a name in the folder it was made for, replacing a file of that
// name in one step. The descriptor stays open on the same node.
bool MemoryHost::name_unnamed_file(int fd, const std::string& path) {
  OpenFile* file = open_file_of(fd);
  if (file == nullptr) return fail(EBADF);
  std::string normal;
  std::string_view key = key_of(path, &normal);
  if (key.empty()) return fail(ENOENT);
  if (file->unnamed_in.empty() || parent_key(key) != file->unnamed_in) return fail(EINVAL);
  if (int error = parent_error(key)) return fail(error);
  if (!allows(*find(parent_key(key)), kWrite)) return fail(EACCES);
  Node* target = find(key);
  if (target && target->is_dir) return fail(EISDIR);
  nodes_[std::string(key)] = file->node;
  // A file can be named once: a second try finds no folder noted and gets EINVAL.
  file->unnamed_in.clear();
  entries_changed(key, FolderEvent::Kind::kCame);
  return true;
}

// The standard streams are not in this table, so calls that serve them must do so before asking
// here.
MemoryHost::OpenFile* MemoryHost::open_file_of(int fd) {
  auto it = open_.find(fd);
  return it == open_.end() ? nullptr : &it->second;
}

long MemoryHost::read_file(int fd, void* data, std::size_t size) {
  if (fd == kStdin) {
    std::size_t count = std::min(size, input_.size() - input_pos_);
    std::memcpy(data, input_.data() + input_pos_, count);
    input_pos_ += count;
    return static_cast<long>(count);
  }
  OpenFile* file = open_file_of(fd);
  if (file == nullptr || !file->readable) return fail_fd(EBADF);
  const std::string& bytes = file->node->bytes;
  // A position at or past the end reads nothing. The test also keeps the subtraction below from
  // wrapping around.
  if (file->position >= bytes.size()) return 0;
  std::size_t count = std::min<std::size_t>(size, bytes.size() - file->position);
  std::memcpy(data, bytes.data() + file->position, count);
  file->position += count;
  return static_cast<long>(count);
}

bool MemoryHost::write_file(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  if (fd == kStdout || fd == kStderr) {
    (fd == kStdout ? output_ : error_output_).append(bytes, size);
    return true;
  }
  OpenFile* file = open_file_of(fd);
  if (file == nullptr || !file->writable) return fail(EBADF);
  std::string& content = file->node->bytes;
  // Writing past the end first fills the gap with zeros: 2 bytes at position 5 of a 3-byte file
  // make it 7 long, with zeros at 3 and 4.
  if (content.size() < file->position + size) content.resize(file->position + size, '\0');
  content.replace(file->position, size, bytes, size);
  file->position += size;
  file->node->modified = ++clock_;
  return true;
}

std::int64_t MemoryHost::seek_file(int fd, std::int64_t offset, int whence) {
  OpenFile* file = open_file_of(fd);
  // The standard streams exist but have no position, so they fail as a pipe does; other unknown
  // numbers are bad descriptors.
  if (file == nullptr) return fail_fd(fd >= 0 && fd <= kStderr ? ESPIPE : EBADF);
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<std::int64_t>(file->position);
  if (whence == SEEK_END) base = static_cast<std::int64_t>(file->node->bytes.size());
  // The target may lie past the end but not before the start. The file does not grow until
  // something is written there.
  if (base + offset < 0) return fail_fd(EINVAL);
  file->position = static_cast<std::uint64_t>(base + offset);
  return base + offset;
}

bool MemoryHost::truncate_file(int fd, std::uint64_t size) {
  OpenFile* file = open_file_of(fd);
  if (file == nullptr) return fail(EBADF);
  if (!file->writable) return fail(EINVAL);
  // Cuts the bytes or adds zeros up to the new size. The descriptor's position stays where it was.
  file->node->bytes.resize(size, '\0');
  return true;
}

bool MemoryHost::file_info(int fd, FileInfo* info) {
  if (fd >= kStdin && fd <= kStderr) {
    // The standard streams are always open, as pipes would be.
    *info = FileInfo{};
    info->mode = 0600;
    return true;
  }
  OpenFile* file = open_file_of(fd);
  if (file == nullptr) return fail(EBADF);
  info->is_dir = false;
  info->is_regular = true;
  info->device = file->node->device;
  info->inode = file->node->inode;
  info->size = file->node->bytes.size();
  info->allocated = info->size;
  info->mode = file->node->mode;
  info->owner = file->node->owner;
  info->group = file->node->group;
  info->modified =
      tick_ > 0 ? file->node->modified - file->node->modified % tick_ : file->node->modified;
  return true;
}

bool MemoryHost::set_mode(int fd, unsigned mode) {
  OpenFile* file = open_file_of(fd);
  if (file == nullptr) return fail(EBADF);
  file->node->mode = mode & 07777;
  return true;
}

bool MemoryHost::set_owner(int fd, const FileInfo& info) {
  OpenFile* file = open_file_of(fd);
  if (file == nullptr) return fail(EBADF);
  return give_owner(*file->node, info);
}

bool MemoryHost::set_folder_owner(const std::string& path, const FileInfo& info) {
  std::string normal;
  std::string_view key = key_of(path, &normal);
  Node* node = key.empty() ? nullptr : find(key);
  if (!node) {
    int error = key.empty() ? ENOENT : parent_error(key);
    return fail(error != 0 ? error : ENOENT);
  }
  if (!node->is_dir) return fail(ENOTDIR);
  return give_owner(*node, info);
}

// Nothing has to be flushed in memory, so only the descriptor is checked.
bool MemoryHost::sync_file(int fd) { return open_file_of(fd) != nullptr || fail(EBADF); }

// erase gives the number of entries removed, so closing a descriptor twice fails with EBADF the
// second time.
bool MemoryHost::close_file(int fd) { return open_.erase(fd) == 1 || fail(EBADF); }

bool MemoryHost::make_dir(const std::string& path) {
  std::string normal;
  std::string_view key = key_of(path, &normal);
  if (key.empty()) return fail(ENOENT);
  // Whatever already has the name, a file or a folder, gives EEXIST.
  if (find(key)) return fail(EEXIST);
  if (int error = parent_error(key)) return fail(error);
  if (!allows(*find(parent_key(key)), kWrite)) return fail(EACCES);
  nodes_.emplace(key, make_node(true, 0755));
  entries_changed(key, FolderEvent::Kind::kCame);
  return true;
}

bool MemoryHost::remove_file(const std::string& path) {
  std::string normal;
  std::string_view key = key_of(path, &normal);
  auto entry = key.empty() ? nodes_.end() : nodes_.find(key);
  if (entry == nodes_.end()) {
    int error = key.empty() ? ENOENT : parent_error(key);
    return fail(error != 0 ? error : ENOENT);
  }
  if (entry->second->is_dir) return fail(EISDIR);
  if (!allows(*find(parent_key(key)), kWrite)) return fail(EACCES);
  nodes_.erase(entry);
  entries_changed(key, FolderEvent::Kind::kWent);
  return true;
}

bool MemoryHost::remove_dir(const std::string& path) {
  std::string normal;
  std::string_view key = key_of(path, &normal);
  // The root is refused first: it is its own parent, and the rest of the host counts on its being
  // there.
  if (key == "/") return fail(EBUSY);
  auto entry = key.empty() ? nodes_.end() : nodes_.find(key);
  if (entry == nodes_.end()) {
    int error = key.empty() ? ENOENT : parent_error(key);
    return fail(error != 0 ? error : ENOENT);
  }
  if (!entry->second->is_dir) return fail(ENOTDIR);
  Node* parent = find(parent_key(key));
  if (!allows(*parent, kWrite)) return fail(EACCES);
  // A folder something is mounted on stays, as Linux's rmdir refuses it.
  if (entry->second->device != parent->device) return fail(EBUSY);
  std::string prefix = child_prefix(key);
  // The first key not before "/a/" is an entry of /a if it has one at all, so one look decides
  // whether the folder is empty.
  auto first_below = nodes_.lower_bound(prefix);
  if (first_below != nodes_.end() && first_below->first.compare(0, prefix.size(), prefix) == 0)
    return fail(ENOTEMPTY);
  nodes_.erase(entry);
  folders_gone(key);
  entries_changed(key, FolderEvent::Kind::kWent);
  return true;
}

// Makes all its checks before the first change, so a refused rename leaves the tree and the events
// untouched. A file replaces a file by taking over its key; a folder also has to have each key
// below it rewritten.
bool MemoryHost::rename_replace(const std::string& from, const std::string& to) {
  std::string from_normal;
  std::string to_normal;
  std::string_view from_key = key_of(from, &from_normal);
  std::string_view to_key = key_of(to, &to_normal);
  auto source = from_key.empty() ? nodes_.end() : nodes_.find(from_key);
  if (source == nodes_.end()) {
    int error = from_key.empty() ? ENOENT : parent_error(from_key);
    return fail(error != 0 ? error : ENOENT);
  }
  if (to_key.empty()) return fail(ENOENT);
  if (int error = parent_error(to_key)) return fail(error);
  if (!allows(*find(parent_key(from_key)), kWrite) || !allows(*find(parent_key(to_key)), kWrite))
    return fail(EACCES);
  // Renaming a path to itself succeeds and changes nothing, so no event is queued either.
  // Spellings are compared as keys, so "/a" and "/./a" count as the same.
  if (from_key == to_key) return true;
  // The copy of the pointer keeps the node alive while its old entry is erased and the new one
  // made.
  std::shared_ptr<Node> node = source->second;
  Node* target = find(to_key);
  if (!node->is_dir) {
    if (target && target->is_dir) return fail(EISDIR);
    entries_changed(from_key, FolderEvent::Kind::kWent);
    entries_changed(to_key, FolderEvent::Kind::kCame);
    nodes_.erase(source);
    nodes_[std::string(to_key)] = node;
    return true;
  }
  // A folder moves with everything in it, never into itself, and only onto
  // an empty folder.
  std::string from_prefix = child_prefix(from_key);
  // Moving "/a" to "/a/b" is caught here. The root is caught as well, since every other key starts
  // with "/".
  if (to_key.compare(0, from_prefix.size(), from_prefix) == 0) return fail(EINVAL);
  if (target && !target->is_dir) return fail(ENOTDIR);
  if (target) {
    NameList names;
    list_dir(std::string(to_key), &names);
    // "." and ".." are always listed, so a third name means that the folder has an entry.
    if (names.size() > 2) return fail(ENOTEMPTY);
  }
  entries_changed(from_key, FolderEvent::Kind::kWent);
  entries_changed(to_key, FolderEvent::Kind::kCame);
  // The watches on the moved folder and below it end, as they are held by key and those keys go
  // away.
  folders_gone(from_key);
  if (target) folders_gone(to_key);
  // The entries are collected under their new keys first and put in after the loop, so the scan of
  // the old keys never meets them. Moving "/a" to "/c" turns "/a/b/d" into "/c/b/d".
  std::map<std::string, std::shared_ptr<Node>> moved;
  for (auto it = nodes_.lower_bound(from_prefix);
       it != nodes_.end() && it->first.compare(0, from_prefix.size(), from_prefix) == 0;) {
    moved[child_prefix(to_key) + it->first.substr(from_prefix.size())] = it->second;
    it = nodes_.erase(it);
  }
  nodes_.erase(source);
  nodes_[std::string(to_key)] = node;
  nodes_.insert(moved.begin(), moved.end());
  return true;
}

// A lock is held by key for the whole host, so a second try gives kBusy until unlock. kLockFile
// makes the file if it is missing; the other kind needs the path to exist and makes nothing.
LockTry MemoryHost::try_lock(const std::string& path, LockKind kind, LockHandle* handle) {
  std::string normal;
  std::string_view key = key_of(path, &normal);
  if (locks_.count(key) != 0) return LockTry::kBusy;
  bool created = false;
  Node* node = find(key);
  if (kind == LockKind::kLockFile && node && node->is_dir) return fail_lock(EISDIR);
  if (kind == LockKind::kLockFile && !node) {
    if (int error = parent_error(key)) return fail_lock(error);
    if (!allows(*find(parent_key(key)), kWrite)) return fail_lock(EACCES);
    std::shared_ptr<Node> lock_file = make_node(false, new_file_mode());
    lock_file->bytes = kLockFileMark;
    nodes_.emplace(key, lock_file);
    entries_changed(key, FolderEvent::Kind::kCame);
    created = true;
  } else if (kind == LockKind::kLockFile) {
    // A file that holds just the mark was left by an earlier lock, so it is taken over and unlock
    // will remove it. A file with other content is locked but stays afterwards.
    created = node->bytes == kLockFileMark;
  } else if (!node) {
    int error = parent_error(key);
    return fail_lock(error != 0 ? error : ENOENT);
  }
  handle->value = next_lock_++;
  handle->created = created;
  locks_.emplace(key, handle->value);
  return LockTry::kTaken;
}

void MemoryHost::unlock(const std::string& path, const LockHandle& handle) {
  std::string normal;
  std::string_view key = key_of(path, &normal);
  // The file goes only if the handle says it belongs to the lock; otherwise just the entry in the
  // table of locks is dropped.
  auto lock_file = handle.created ? nodes_.find(key) : nodes_.end();
  if (lock_file != nodes_.end()) {
    nodes_.erase(lock_file);
    entries_changed(key, FolderEvent::Kind::kWent);
  }
  auto lock = locks_.find(key);
  if (lock != locks_.end()) locks_.erase(lock);
}

}  // namespace dos
