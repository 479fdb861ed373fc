#include "dos/folder_cache.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "dos/host/host_wrapper.h"

// Implementation details: a held view is used again after one look at its
// folder only when it is sure, its stamp older than the clock's tick at the
// look before the listing, as git trusts only index entries that are not
// "racy"; a change the run makes leaves the stamp within the tick. Any other
// use lists the folder, and a listing that holds what the view holds, but
// for the names the run appended, keeps the view: working out the names of
// a large folder costs more than reading it.

namespace dos {
namespace {

// Whether `listed` holds the names of `held` in the same order, but for its
// `appended` names, which may stand anywhere.
bool same_entries(const std::vector<std::string>& listed, const std::vector<std::string>& held,
                  const std::vector<std::string>& appended) {
  if (listed.size() != held.size()) return false;
  // With as many names in each, and every listed name that is not appended
  // met in the held order, the appended names are the ones left.
  std::unordered_set<std::string_view> added(appended.begin(), appended.end());
  std::size_t at = 0;
  for (const std::string& name : listed) {
    if (added.count(name) != 0) continue;
    while (at < held.size() && added.count(held[at]) != 0) ++at;
    if (at == held.size() || held[at] != name) return false;
    ++at;
  }
  return true;
}

bool same_folder_stamp(const FileInfo& now, const FileInfo& held) {
  return now.is_dir && now.device == held.device && now.inode == held.inode &&
         now.modified == held.modified && now.size == held.size && now.links == held.links;
}

}  // namespace

// The host's own failures (a disk error) are reported as they are, never
// taken for a missing file, which a program may then create afresh.
bool is_missing(int code) { return code == ENOENT || code == ENOTDIR; }

// The host as the layer calls it. A change of a folder whose stamp was as
// held just before it puts the entry in or takes it out of the view; one of
// a folder that changed otherwise drops the view.
class FolderCache::Watch final : public HostWrapper {
 public:
  Watch(Host& target, std::map<std::string, HeldFolder>& folders)
      : HostWrapper(target), folders_(folders) {}

  int open_file(const std::string& path, OpenFlags flags) override {
    if (flags == OpenFlags::kRead || flags == OpenFlags::kReadWrite)
      return HostWrapper::open_file(path, flags);
    std::string held = held_before(folder_of(path));
    int fd = HostWrapper::open_file(path, flags);
    after(held, fd >= 0, "", name_of(path));
    return fd;
  }
  int create_temp_file(const std::string& dir, const std::string& stem, std::string* path,
                       int* exit_ticket) override {
    std::string held = held_before(trimmed(dir));
    int fd = HostWrapper::create_temp_file(dir, stem, path, exit_ticket);
    after(held, fd >= 0, "", fd >= 0 ? name_of(*path) : "");
    return fd;
  }
  bool make_dir(const std::string& path) override {
    std::string held = held_before(folder_of(path));
    return after(held, HostWrapper::make_dir(path), "", name_of(path));
  }
  bool remove_file(const std::string& path) override {
    std::string held = held_before(folder_of(path));
    return after(held, HostWrapper::remove_file(path), name_of(path), "");
  }
  bool remove_dir(const std::string& path) override {
    forget_below(path);
    std::string held = held_before(folder_of(path));
    return after(held, HostWrapper::remove_dir(path), name_of(path), "");
  }
  bool rename_replace(const std::string& from, const std::string& to) override {
    forget_below(from);
    forget_below(to);
    if (folder_of(from) != folder_of(to)) {
      folders_.erase(folder_of(from));
      folders_.erase(folder_of(to));
      return HostWrapper::rename_replace(from, to);
    }
    std::string held = held_before(folder_of(to));
    return after(held, HostWrapper::rename_replace(from, to), name_of(from), name_of(to));
  }
  // A file without a name comes into its folder when it is named.
  bool name_unnamed_file(int fd, const std::string& path) override {
    std::string held = held_before(folder_of(path));
    return after(held, HostWrapper::name_unnamed_file(fd, path), "", name_of(path));
  }
  LockTry try_lock(const std::string& path, LockKind kind, LockHandle* handle) override {
    if (kind != LockKind::kLockFile) return HostWrapper::try_lock(path, kind, handle);
    std::string held = held_before(folder_of(path));
    LockTry taken = HostWrapper::try_lock(path, kind, handle);
    bool made = taken == LockTry::kTaken && handle->created;
    after(held, taken != LockTry::kFailed, "", made ? name_of(path) : "");
    return taken;
  }
  void unlock(const std::string& path, const LockHandle& handle) override {
    if (!handle.created) return HostWrapper::unlock(path, handle);
    std::string held = held_before(folder_of(path));
    HostWrapper::unlock(path, handle);
    after(held, true, name_of(path), "");
  }

 private:
  // `path` with no separators at its end, as the folders are held by.
  std::string trimmed(std::string path) {
    while (path.size() > 1 && paths().is_separator(path.back())) path.pop_back();
    return path;
  }
  std::string folder_of(const std::string& path) {
    return trimmed(paths().parent_of(trimmed(path)));
  }
  std::string name_of(const std::string& path) {
    std::string whole = trimmed(path);
    std::size_t start = paths().parent_of(whole).size();
    while (start < whole.size() && paths().is_separator(whole[start])) ++start;
    return whole.substr(start);
  }
  // Folder `path` and every folder below it are gone or moved.
  void forget_below(const std::string& path) {
    std::string top = trimmed(path);
    for (auto it = folders_.lower_bound(top);
         it != folders_.end() && it->first.compare(0, top.size(), top) == 0;) {
      bool below = it->first.size() == top.size() || paths().is_separator(it->first[top.size()]);
      it = below ? folders_.erase(it) : std::next(it);
    }
  }

  // Folder `dir` when its view is held and the folder is as held, just
  // before a change of it; else "", its view dropped.
  std::string held_before(const std::string& dir) {
    auto held = folders_.find(dir);
    if (held == folders_.end()) return "";
    FileInfo now;
    if (stat_path(dir, &now) && same_folder_stamp(now, held->second.stamp)) return dir;
    folders_.erase(held);
    return "";
  }
  // Returns `done`, whether the change of folder `dir` (held_before()) was
  // made: entry `gone` left it and entry `come` came into it ("" for none).
  bool after(const std::string& dir, bool done, const std::string& gone, const std::string& come) {
    auto held = dir.empty() ? folders_.end() : folders_.find(dir);
    if (held == folders_.end()) return done;
    HeldFolder& folder = held->second;
    FolderClock clock;
    FileInfo stamp;
    if (!done || !folder_clock(dir, &clock) || !stat_path(dir, &stamp) || !stamp.is_dir) {
      folders_.erase(held);
      return done;
    }
    folder.stamp = stamp;
    folder.sure = folder.sure && stamp.modified < clock.now - clock.tick;
    std::vector<std::string>& names = folder.view.host_names;
    if (!gone.empty()) {
      auto made_up = std::find(folder.made_up.begin(), folder.made_up.end(), gone);
      if (made_up != folder.made_up.end()) {
        folder.made_up.erase(made_up);
      } else {
        auto at = std::find(names.begin(), names.end(), gone);
        if (at != names.end()) names.erase(at);
        auto appended = std::find(folder.appended.begin(), folder.appended.end(), gone);
        if (appended != folder.appended.end()) folder.appended.erase(appended);
        folder.names_changed = true;
      }
    }
    if (come.empty() || std::find(names.begin(), names.end(), come) != names.end()) return done;
    // A name DOS shows as it is can stand anywhere in the host's order.
    std::string shown;
    bool as_is = dos_name(come, &shown) && shown == come && come.find('~') == std::string::npos;
    if (as_is && folder.names_changed) {
      names.push_back(come);
      folder.appended.push_back(come);
    } else if (as_is && find_in_folder(folder.view, come) < 0) {
      append_kept_name(&folder.view, come);
      folder.appended.push_back(come);
    } else {
      folder.made_up.push_back(come);
    }
    return done;
  }

  std::map<std::string, HeldFolder>& folders_;
};

FolderCache::FolderCache(Host& target) : watch_(std::make_unique<Watch>(target, folders_)) {}

const FolderView* FolderCache::view(const std::string& dir, NameStyle style) {
  Host& host = *watch_;
  auto held = folders_.find(dir);
  bool reusable =
      held != folders_.end() && held->second.made_up.empty() && held->second.style == style;
  FileInfo stamp;
  if (reusable && held->second.sure) {
    // A look that fails is the host's failure, as a failed listing is.
    if (!host.stat_path(dir, &stamp)) return nullptr;
    HeldFolder& folder = held->second;
    if (same_folder_stamp(stamp, folder.stamp)) {
      if (folder.names_changed) {
        folder.view = view_of_folder(std::move(folder.view.host_names), style);
        folder.names_changed = false;
        folder.appended.clear();
      }
      return &folder.view;
    }
  }
  // The clock is read before the folder is looked at and the folder before
  // it is listed: a change after the look gets a later stamp unless it falls
  // within the clock's tick of the look.
  FolderClock clock;
  bool keep = host.folder_clock(dir, &clock);
  if (keep && !host.stat_path(dir, &stamp)) return nullptr;
  std::vector<std::string> names;
  if (!host.list_dir(dir, &names)) {
    if (held != folders_.end()) folders_.erase(held);
    return nullptr;
  }
  HeldFolder& folder = folders_[dir];
  if (!reusable || folder.names_changed ||
      !same_entries(names, folder.view.host_names, folder.appended)) {
    folder.view = view_of_folder(std::move(names), style);
    folder.appended.clear();
  }
  folder.stamp = stamp;
  folder.style = style;
  folder.sure = keep && stamp.is_dir && stamp.modified < clock.now - clock.tick;
  folder.names_changed = false;
  folder.made_up.clear();
  return &folder.view;
}

Lookup FolderCache::find(const std::string& dir, const std::string& dos_name, NameStyle style,
                         std::string* host_name) {
  const FolderView* found = view(dir, style);
  if (found == nullptr) return is_missing(errno) ? Lookup::kMissing : Lookup::kFailed;
  int index = find_in_folder(*found, dos_name);
  if (index < 0) return Lookup::kMissing;
  *host_name = found->host_names[static_cast<std::size_t>(index)];
  return Lookup::kFound;
}

Lookup FolderCache::find_new(const std::string& dir, const std::string& dos_name, NameStyle style,
                             std::string* host_name) {
  Lookup lookup = find(dir, dos_name, style, host_name);
  if (lookup != Lookup::kMissing) return lookup;
  // An entry DOS sees under another name (".L" shows as a made-up name)
  // would be written over by the new file.
  FileInfo info;
  if (!watch_->stat_path(watch_->paths().join(dir, dos_name), &info)) {
    if (!is_missing(errno)) return Lookup::kFailed;
    *host_name = dos_name;
    return Lookup::kMissing;
  }
  // Or another program made it since the folder was read (a second
  // installer writing the same file), which DOS would open.
  folders_.erase(dir);
  lookup = find(dir, dos_name, style, host_name);
  if (lookup == Lookup::kMissing) errno = EEXIST;
  return lookup == Lookup::kMissing ? Lookup::kFailed : lookup;
}

}  // namespace dos
