#include "dos/machine.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "dos/console.h"
#include "dos/dos_name.h"
#include "dos/host/host_wrapper.h"

namespace dos {
namespace {

Machine* g_current = nullptr;

// The host as the machine's layer calls it, which keeps the listings the
// machine holds true to the run's own changes: a change of a folder whose
// stamp was as held just before it puts the entry in or takes it out of the
// listing, which stays held, sure only if the folder's stamp after the
// change is sure again (as the host's clock says); a change of a folder
// that changed otherwise drops the listing, and a new name that could be one
// DOS makes up has the folder read again at its next use.
class ChangeWatch final : public HostWrapper {
 public:
  ChangeWatch(Host& target, std::map<std::string, HeldFolder>& folders)
      : HostWrapper(target), folders_(folders) {}

  int open_file(const std::string& path, OpenFlags flags) override {
    if (flags == OpenFlags::kRead || flags == OpenFlags::kReadWrite)
      return HostWrapper::open_file(path, flags);
    Change change = before(path);
    int fd = HostWrapper::open_file(path, flags);
    after(change, fd >= 0, "", name_of(path));
    return fd;
  }
  int create_temp_file(const std::string& dir, const std::string& stem, std::string* path,
                       int* exit_ticket) override {
    Change change = before_in(dir);
    int fd = HostWrapper::create_temp_file(dir, stem, path, exit_ticket);
    after(change, fd >= 0, "", fd >= 0 ? name_of(*path) : "");
    return fd;
  }
  bool make_dir(const std::string& path) override {
    Change change = before(path);
    bool made = HostWrapper::make_dir(path);
    after(change, made, "", name_of(path));
    return made;
  }
  bool remove_file(const std::string& path) override {
    Change change = before(path);
    bool removed = HostWrapper::remove_file(path);
    after(change, removed, name_of(path), "");
    return removed;
  }
  bool remove_dir(const std::string& path) override {
    forget_below(path);
    Change change = before(path);
    bool removed = HostWrapper::remove_dir(path);
    after(change, removed, name_of(path), "");
    return removed;
  }
  bool rename_replace(const std::string& from, const std::string& to) override {
    forget_below(from);
    forget_below(to);
    Change change = before(to);
    if (change.folder != folder_of(from)) {
      forget(folder_of(from));
      forget(change.folder);
      return HostWrapper::rename_replace(from, to);
    }
    bool renamed = HostWrapper::rename_replace(from, to);
    after(change, renamed, name_of(from), name_of(to));
    return renamed;
  }
  LockTry try_lock(const std::string& path, LockKind kind, LockHandle* handle) override {
    if (kind != LockKind::kLockFile) return HostWrapper::try_lock(path, kind, handle);
    Change change = before(path);
    LockTry taken = HostWrapper::try_lock(path, kind, handle);
    bool made = taken == LockTry::kTaken && handle->created;
    after(change, taken != LockTry::kFailed, "", made ? name_of(path) : "");
    return taken;
  }
  void unlock(const std::string& path, const LockHandle& handle) override {
    if (!handle.created) return HostWrapper::unlock(path, handle);
    Change change = before(path);
    HostWrapper::unlock(path, handle);
    after(change, true, name_of(path), "");
  }

 private:
  // A change about to be made in `folder`, and whether its listing was held
  // and sure just before it.
  struct Change {
    std::string folder;
    bool held = false;
  };

  // `path` with no separators at its end, as the folders are held by.
  std::string trimmed(std::string path) {
    while (path.size() > 1 && paths().is_separator(path.back())) path.pop_back();
    return path;
  }
  std::string folder_of(const std::string& path) { return paths().parent_of(trimmed(path)); }
  std::string name_of(const std::string& path) {
    std::string whole = trimmed(path);
    std::string folder = paths().parent_of(whole);
    std::size_t start = folder.size();
    while (start < whole.size() && paths().is_separator(whole[start])) ++start;
    return whole.substr(start);
  }
  void forget(const std::string& dir) {
    if (!folders_.empty()) folders_.erase(trimmed(dir));
  }
  // Folder `path` and every folder below it are gone or moved.
  void forget_below(const std::string& path) {
    if (folders_.empty()) return;
    std::string top = trimmed(path);
    for (auto it = folders_.lower_bound(top);
         it != folders_.end() && it->first.compare(0, top.size(), top) == 0;) {
      bool below = it->first.size() == top.size() || paths().is_separator(it->first[top.size()]);
      it = below ? folders_.erase(it) : std::next(it);
    }
  }

  Change before(const std::string& path) { return before_in(folder_of(path)); }
  Change before_in(const std::string& dir) {
    Change change;
    change.folder = trimmed(dir);
    auto held = folders_.find(change.folder);
    if (held == folders_.end()) return change;
    FileInfo now;
    change.held = stat_path(change.folder, &now) && same_folder_stamp(now, held->second.stamp);
    if (!change.held) folders_.erase(held);
    return change;
  }
  // The change was made (`done`): entry `gone` left the folder and entry
  // `come` came into it ("" for none).
  void after(const Change& change, bool done, const std::string& gone, const std::string& come) {
    if (!change.held) return;
    auto held = folders_.find(change.folder);
    if (held == folders_.end()) return;
    HeldFolder& folder = held->second;
    FolderClock clock;
    FileInfo stamp;
    if (!done || !folder_clock(change.folder, &clock) || !stat_path(change.folder, &stamp) ||
        !stamp.is_dir) {
      folders_.erase(held);
      return;
    }
    folder.stamp = stamp;
    // A change just made leaves the stamp within the clock's tick, where
    // another program's change in the same tick would leave it as it is:
    // the view is kept, but checked against a new listing at its next use.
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
    if (come.empty() || std::find(names.begin(), names.end(), come) != names.end()) return;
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
  }

  std::map<std::string, HeldFolder>& folders_;
};

}  // namespace

bool same_entries(const std::vector<std::string>& listed, const HeldFolder& held) {
  const std::vector<std::string>& names = held.view.host_names;
  if (listed.size() != names.size()) return false;
  // With as many names in each, and every listed name that is not appended
  // met in the held order, the appended names are the ones left.
  std::unordered_set<std::string_view> appended(held.appended.begin(), held.appended.end());
  std::size_t at = 0;
  for (const std::string& name : listed) {
    if (appended.count(name) != 0) continue;
    while (at < names.size() && appended.count(names[at]) != 0) ++at;
    if (at == names.size() || names[at] != name) return false;
    ++at;
  }
  return true;
}

bool same_folder_stamp(const FileInfo& now, const FileInfo& held) {
  return now.is_dir && now.device == held.device && now.inode == held.inode &&
         now.modified == held.modified && now.size == held.size && now.links == held.links;
}

Machine::Machine(Host& host, DriveSource drives)
    : drive_source(drives),
      watched_(std::make_unique<ChangeWatch>(host, folders)),
      previous_(g_current) {
  g_current = this;
}

Machine::Machine(Host& host, DosEnvironment env) : Machine(host) {
  environment = std::make_unique<DosEnvironment>(std::move(env));
}

Machine::~Machine() {
  if (g_current != this) {
    std::fputs(
        "dos: a machine ended before one made after it; machines end in the reverse "
        "order of their making\n",
        stderr);
    std::abort();
  }
  console_flush();
  g_current = previous_;
}

void guard_standard_streams(Machine& machine) {
  if (machine.streams_guarded) return;
  machine.streams_guarded = true;
  // The host puts a closed stream on the null device, so that no file the
  // program opens takes its descriptor; the output then goes nowhere without
  // a failed write to show it, and a program whose output is its work must
  // still be able to tell.
  Host& host = machine.host();
  FileInfo info;
  if (!host.file_info(kStdout, &info) && errno == EBADF) machine.console.output_closed = true;
  host.guard_standard_streams();
}

Machine& current_machine() {
  if (g_current == nullptr) {
    std::fputs("dos: the layer was called with no machine alive; make a dos::Machine first\n",
               stderr);
    std::abort();
  }
  return *g_current;
}

}  // namespace dos
