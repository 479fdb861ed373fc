#include "dos/folder_cache.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "dos/host/host_wrapper.h"
#include "dos/leftover_temporaries.h"

// Implementation details: a held view is used again after one look at its
// folder only when it is sure, its stamp older than the clock's tick at the
// look before the listing, as git trusts only index entries that are not
// "racy", or when the host's watch of the folder has seen nothing but the
// run's own changes; a change the run makes leaves the stamp within the
// tick. Any other use lists the folder, and a listing that holds what the
// view holds, but for the names the run appended, keeps the view: working
// out the names of a large folder costs more than reading it.
//
// A watch is worth it only for a large folder, read with kWatchFrom entries
// or more: besides a call to start and one to end it, the kernel makes the
// end of the last watch of a process wait for its grace period (ten
// milliseconds and more, at the close of the instance or at the exit),
// where reading a small folder again after each of the run's changes costs
// a few calls. The watch starts at the run's first change of the folder
// while its view is sure (a look that finds the stamp as held shows that
// nothing came between the view and the watch), or before its next listing
// (any event that comes before the listing ends leaves the view to the
// stamps alone).
// Every event is matched against the run's own changes, which the kernel
// queues before the change's call returns: an event the run did not cause,
// or one it caused that does not come, drops the view, as do a lost queue
// and the end of the watch. The events are read when a watched folder's
// view is to be used; a folder not watched needs none.

namespace dos {
namespace {

// Whether `listed` holds the names of `held` in the same order, but for its
// `appended` names, which may stand anywhere.
bool same_entries(const NameList& listed, const NameList& held,
                  const std::vector<std::string>& appended) {
  if (listed.size() != held.size()) return false;
  // With as many names in each, and every listed name that is not appended
  // met in the held order, the appended names are the ones left.
  std::unordered_set<std::string_view> added(appended.begin(), appended.end());
  std::size_t at = 0;
  for (std::string_view name : listed) {
    if (added.count(name) != 0) continue;
    while (at < held.size() && added.count(held[at]) != 0) ++at;
    if (at == held.size() || held[at] != name) return false;
    ++at;
  }
  return true;
}

// From how many entries a folder is watched.
constexpr std::size_t kWatchFrom = 256;

bool same_folder_stamp(const FileInfo& now, const FileInfo& held) {
  return now.is_dir && now.device == held.device && now.inode == held.inode &&
         now.modified == held.modified && now.size == held.size && now.links == held.links;
}

}  // namespace

// The host's own failures (a disk error) are reported as they are, never
// taken for a missing file, which a program may then create afresh.
bool is_missing(int code) { return code == ENOENT || code == ENOTDIR; }

// The host as the layer calls it. A change of a folder whose stamp was as
// held just before it puts the entry in or takes it out of the view, and
// its events into what the folder's watch is to see; one of a folder that
// changed otherwise drops the view.
class FolderCache::OwnChanges final : public HostWrapper {
 public:
  OwnChanges(Host& target, FolderCache& cache)
      : HostWrapper(target), cache_(cache), folders_(cache.folders_) {}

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
      forget(folder_of(from));
      forget(folder_of(to));
      return HostWrapper::rename_replace(from, to);
    }
    std::string held = held_before(folder_of(to));
    return after(held, HostWrapper::rename_replace(from, to), name_of(from), name_of(to),
                 Came::kAlways);
  }
  // A file without a name comes into its folder when it is named, over a
  // file of that name or not, and may pass through a temporary name.
  bool name_unnamed_file(int fd, const std::string& path) override {
    std::string held = held_before(folder_of(path));
    passing_through(held, name_of(path));
    return after(held, HostWrapper::name_unnamed_file(fd, path), "", name_of(path), Came::kAlways);
  }
  LockTry try_lock(const std::string& path, LockKind kind, LockHandle* handle) override {
    if (kind != LockKind::kLockFile) return HostWrapper::try_lock(path, kind, handle);
    std::string held = held_before(folder_of(path));
    passing_through(held, name_of(path));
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
  void forget(const std::string& dir) {
    auto held = folders_.find(dir);
    if (held != folders_.end()) cache_.drop(held);
  }
  // Folder `path` and every folder below it are gone or moved.
  void forget_below(const std::string& path) {
    std::string top = trimmed(path);
    for (auto it = folders_.lower_bound(top);
         it != folders_.end() && it->first.compare(0, top.size(), top) == 0;) {
      bool below = it->first.size() == top.size() || paths().is_separator(it->first[top.size()]);
      if (below) {
        cache_.drop(it++);
      } else {
        ++it;
      }
    }
  }

  // Folder `dir` when its view is held and the folder is as held, just
  // before a change of it; else "", its view dropped. A large folder whose
  // view is sure is watched from here on.
  std::string held_before(const std::string& dir) {
    auto held = folders_.find(dir);
    if (held == folders_.end()) return "";
    HeldFolder& folder = held->second;
    FileInfo now;
    if (!stat_path(dir, &now) || !same_folder_stamp(now, folder.stamp)) {
      cache_.drop(held);
      return "";
    }
    if (folder.watch < 0 && folder.sure && folder.view.host_names.size() >= kWatchFrom) {
      int watch = cache_.start_watch(dir);
      if (watch < 0) return dir;
      if (!stat_path(dir, &now) || !same_folder_stamp(now, folder.stamp)) {
        HostWrapper::end_watch(watch);
        cache_.drop(held);
        return "";
      }
      folder.watch = watch;
      cache_.watched_[watch] = dir;
    }
    return dir;
  }
  // The host may make entry `name` of held folder `dir` through a
  // temporary file of its name, which comes and goes.
  void passing_through(const std::string& dir, const std::string& name) {
    auto folder = dir.empty() ? folders_.end() : folders_.find(dir);
    if (folder != folders_.end() && folder->second.watch >= 0)
      folder->second.passing_through.push_back(name);
  }
  // What the watch of `folder`, if any, is to see of entry `name`.
  void expect(HeldFolder& folder, FolderEvent::Kind kind, const std::string& name) {
    if (folder.watch >= 0) folder.expected.push_back(FolderEvent{folder.watch, kind, name});
  }
  // Whether an entry that comes gives an event when it was there already:
  // a rename onto it does, an open that would make it does not.
  enum class Came { kIfNew, kAlways };
  // Returns `done`, whether the change of folder `dir` (held_before()) was
  // made: entry `gone` left it and entry `come` came into it ("" for none).
  bool after(const std::string& dir, bool done, const std::string& gone, const std::string& come,
             Came came = Came::kIfNew) {
    auto held = dir.empty() ? folders_.end() : folders_.find(dir);
    if (held == folders_.end()) return done;
    HeldFolder& folder = held->second;
    // A watched folder's view stands on its watch, not on how old its stamp
    // is: the clock need not be read.
    FolderClock clock;
    FileInfo stamp;
    if (!done || (folder.watch < 0 && !folder_clock(dir, &clock)) || !stat_path(dir, &stamp) ||
        !stamp.is_dir) {
      cache_.drop(held);
      return done;
    }
    folder.stamp = stamp;
    folder.sure = folder.sure && folder.watch < 0 && stamp.modified < clock.now - clock.tick;
    NameList& names = folder.view.host_names;
    if (!gone.empty()) expect(folder, FolderEvent::Kind::kWent, gone);
    if (!come.empty() &&
        (came == Came::kAlways ||
         (std::find(names.begin(), names.end(), come) == names.end() &&
          std::find(folder.made_up.begin(), folder.made_up.end(), come) == folder.made_up.end())))
      expect(folder, FolderEvent::Kind::kCame, come);
    if (!gone.empty()) {
      auto made_up = std::find(folder.made_up.begin(), folder.made_up.end(), gone);
      if (made_up != folder.made_up.end()) {
        folder.made_up.erase(made_up);
      } else {
        auto at = std::find(names.begin(), names.end(), gone);
        if (at != names.end() && !folder.names_changed) {
          remove_entry(&folder.view, static_cast<std::size_t>(at - names.begin()));
        } else {
          if (at != names.end()) names.erase(at);
          folder.names_changed = true;
        }
        auto appended = std::find(folder.appended.begin(), folder.appended.end(), gone);
        if (appended != folder.appended.end()) folder.appended.erase(appended);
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

  FolderCache& cache_;
  std::map<std::string, HeldFolder>& folders_;
};

FolderCache::FolderCache(Host& target)
    : own_changes_(std::make_unique<OwnChanges>(target, *this)) {}

FolderCache::~FolderCache() {
  for (auto& [dir, folder] : folders_) end_watch(folder);
}

void FolderCache::end_watch(HeldFolder& folder) {
  if (folder.watch < 0) return;
  own_changes_->end_watch(folder.watch);
  watched_.erase(folder.watch);
  folder.watch = -1;
  folder.expected.clear();
  folder.passing_through.clear();
}

void FolderCache::drop(Held held) {
  end_watch(held->second);
  folders_.erase(held);
}

int FolderCache::start_watch(const std::string& dir) {
  int watch = own_changes_->watch_folder(dir);
  if (watch >= 0 && watched_.count(watch) != 0) return -1;
  return watch;
}

bool FolderCache::take_events(int starting) {
  if (watched_.empty() && starting < 0) return false;
  std::vector<FolderEvent> events;
  if (!own_changes_->folder_events(&events)) {
    while (!watched_.empty()) drop(folders_.find(watched_.begin()->second));
    return true;
  }
  bool starting_saw = false;
  // Temporary files of entries the host made that came and have not gone.
  std::map<std::string, std::vector<std::string>> not_gone;
  for (const FolderEvent& event : events) {
    starting_saw = starting_saw || event.watch == starting;
    auto watched = watched_.find(event.watch);
    if (watched == watched_.end()) continue;
    Held held = folders_.find(watched->second);
    HeldFolder& folder = held->second;
    std::vector<FolderEvent>& expected = folder.expected;
    auto own = std::find_if(expected.begin(), expected.end(), [&](const FolderEvent& change) {
      return change.kind == event.kind && change.name == event.name;
    });
    if (event.kind != FolderEvent::Kind::kEnded && own != expected.end()) {
      expected.erase(own);
      continue;
    }
    bool passing = std::any_of(
        folder.passing_through.begin(), folder.passing_through.end(),
        [&](const std::string& name) { return is_temporary_name_of(event.name, name); });
    if (!passing) {
      drop(held);
      continue;
    }
    // Kept only for folders that have such files: the run's own changes
    // are most events, and need no copy of their folder's path.
    std::vector<std::string>& temporaries = not_gone[held->first];
    auto came = std::find(temporaries.begin(), temporaries.end(), event.name);
    if (event.kind == FolderEvent::Kind::kCame) {
      temporaries.push_back(event.name);
    } else if (event.kind == FolderEvent::Kind::kWent && came != temporaries.end()) {
      temporaries.erase(came);
    } else {
      drop(held);
    }
  }
  // A change of the run's own that gave no event is not what the run
  // thinks it made, and a temporary file that stays is not the host's.
  for (auto watched = watched_.begin(); watched != watched_.end();) {
    Held held = folders_.find((watched++)->second);
    held->second.passing_through.clear();
    auto temporaries = not_gone.find(held->first);
    if (!held->second.expected.empty() ||
        (temporaries != not_gone.end() && !temporaries->second.empty()))
      drop(held);
  }
  return starting_saw;
}

const FolderView* FolderCache::view(const std::string& dir, NameStyle style, bool made_up_names) {
  Host& host = *own_changes_;
  auto held = folders_.find(dir);
  if (held != folders_.end() && held->second.watch >= 0) {
    take_events();
    held = folders_.find(dir);
  }
  bool reusable = held != folders_.end() && (held->second.made_up.empty() || !made_up_names) &&
                  held->second.style == style;
  FileInfo stamp;
  if (reusable && (held->second.sure || held->second.watch >= 0)) {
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
  if (held != folders_.end()) end_watch(held->second);
  // The watch starts before the clock is read, the clock is read before the
  // folder is looked at and the folder is looked at before it is listed: a
  // change after the look gets a later stamp unless it falls within the
  // clock's tick of the look, and the watch sees it either way.
  int watch = large_folders_.count(dir) != 0 ? start_watch(dir) : -1;
  FolderClock clock;
  bool keep = host.folder_clock(dir, &clock);
  NameList names;
  if ((keep && !host.stat_path(dir, &stamp)) || !host.list_dir(dir, &names)) {
    if (watch >= 0) host.end_watch(watch);
    held = folders_.find(dir);
    if (held != folders_.end()) drop(held);
    return nullptr;
  }
  // A change while the folder was read may be in the listing or not.
  if (watch >= 0 && (!keep || take_events(watch))) {
    host.end_watch(watch);
    watch = -1;
  }
  if (names.size() >= kWatchFrom) large_folders_.insert(dir);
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
  if (watch >= 0) {
    folder.watch = watch;
    watched_[watch] = dir;
  }
  return &folder.view;
}

Lookup FolderCache::find(const std::string& dir, const std::string& dos_name, NameStyle style,
                         std::string* host_name) {
  // A made-up name always holds a '~': the entries under made-up names,
  // whose numbers only a new listing may tell, cannot be one DOS finds
  // under a name without one.
  const FolderView* found = view(dir, style, dos_name.find('~') != std::string::npos);
  if (found == nullptr) return is_missing(errno) ? Lookup::kMissing : Lookup::kFailed;
  int index = find_in_folder(*found, dos_name);
  if (index < 0) return Lookup::kMissing;
  *host_name = std::string(found->host_names[static_cast<std::size_t>(index)]);
  return Lookup::kFound;
}

Lookup FolderCache::find_new(const std::string& dir, const std::string& dos_name, NameStyle style,
                             std::string* host_name) {
  Lookup lookup = find(dir, dos_name, style, host_name);
  if (lookup != Lookup::kMissing) return lookup;
  // An entry DOS sees under another name (".L" shows as a made-up name)
  // would be written over by the new file.
  FileInfo info;
  if (!own_changes_->stat_path(own_changes_->paths().join(dir, dos_name), &info)) {
    if (!is_missing(errno)) return Lookup::kFailed;
    *host_name = dos_name;
    return Lookup::kMissing;
  }
  // Or another program made it since the folder was read (a second
  // installer writing the same file), which DOS would open.
  auto held = folders_.find(dir);
  if (held != folders_.end()) drop(held);
  lookup = find(dir, dos_name, style, host_name);
  if (lookup == Lookup::kMissing) errno = EEXIST;
  return lookup == Lookup::kMissing ? Lookup::kFailed : lookup;
}

}  // namespace dos
