// FolderCache, the DOS views of the host folders a run has read, kept
// between its lookups as DOSBox keeps them for its session, but trusted only
// while nothing can have changed the folder: one look at it (its device,
// inode, modification time, size and links) before each use, and a view
// whose stamp lies within the file system's clock tick read again unless a
// watch of the host's has seen every change of the folder since the view
// was true. The cache is also the host as the layer calls it, so that the
// run's own changes of a folder keep its view true without a new listing,
// and are what the watch is to see. doc/dos_conventions.md states the
// rules.
#ifndef VANTREL_DOS_FOLDER_CACHE_H_
#define VANTREL_DOS_FOLDER_CACHE_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dos/dos_name.h"
#include "dos/host/host.h"

namespace dos {

// What a lookup of a name in a folder found.
enum class Lookup {
  kFound,    // an entry DOS sees under the name
  kMissing,  // no such entry, or no such folder
  kFailed,   // the host failed to tell; errno says why
};

// Whether errno `code` of a failed call says only that the name is not
// there, and not that the host failed.
bool is_missing(int code);

class FolderCache {
 public:
  // An empty cache of the folders of `target`.
  explicit FolderCache(Host& target);

  // Ends the host's watches of the folders held.
  ~FolderCache();

  FolderCache(const FolderCache&) = delete;
  FolderCache& operator=(const FolderCache&) = delete;

  // `target` as the layer calls it: every call through it that makes,
  // removes or renames an entry keeps the views of the folders it changes
  // true to the change.
  Host& host() { return *own_changes_; }

  // Finds the entry of host folder `dir` that DOS sees as `dos_name` (a DOS
  // name, in capitals) under the names `style` makes up, and puts its host
  // name in `*host_name`.
  Lookup find(const std::string& dir, const std::string& dos_name, NameStyle style,
              std::string* host_name);

  // As find(), for a name the caller means to make: kMissing, with
  // `*host_name` set to `dos_name`, only when the host has no entry of that
  // name either; an entry of that name that DOS does not see, even in the
  // folder read again, is one DOS sees under another name, and the lookup
  // fails with EEXIST.
  Lookup find_new(const std::string& dir, const std::string& dos_name, NameStyle style,
                  std::string* host_name);

 private:
  class OwnChanges;

  // One folder's view, with what the folder looked like when it was read.
  struct HeldFolder {
    FileInfo stamp;
    NameStyle style = NameStyle::kDosBox;
    FolderView view;
    // The stamp was older than the file system's clock could still give a
    // change: an unchanged stamp means an unchanged folder.
    bool sure = false;
    // view.host_names holds the run's own changes; its DOS names are still
    // to be worked out again.
    bool names_changed = false;
    // Entries the run made that DOS shows under a made-up name: their
    // numbers follow the host's order, which only a new listing tells, so
    // while one is there the folder is read again at the next lookup of a
    // made-up name.
    std::vector<std::string> made_up;
    // Names DOS shows as they are that the run put at the end of
    // view.host_names: the host may list them anywhere, and where it does
    // changes no other name.
    std::vector<std::string> appended;
    // The host's watch of the folder, -1 for none: while there is one, the
    // view is true as long as the watch sees only the run's own changes.
    int watch = -1;
    // The events that the run's own changes are to give, not yet seen.
    std::vector<FolderEvent> expected;
    // Entries the run has just made that the host may make through a
    // temporary file of their name, which comes and goes (a lock file, a
    // file without a name named over an existing one).
    std::vector<std::string> passing_through;
  };
  using Held = std::map<std::string, HeldFolder>::iterator;

  // The view of folder `dir`, true at least for the names DOS shows as they
  // are, and for every name when `made_up_names`.
  const FolderView* view(const std::string& dir, NameStyle style, bool made_up_names);
  // Drops a view, and its watch.
  void drop(Held held);
  void end_watch(HeldFolder& folder);
  // Starts the watch of folder `dir`, which is to be read or is held;
  // -1 when the host gives none, or gives one that another held path of
  // the same folder has.
  int start_watch(const std::string& dir);
  // Takes the host's events, and drops every view whose folder changed in
  // a way the run did not cause. Returns whether watch `starting`, not yet
  // a held folder's, saw any change.
  bool take_events(int starting = -1);

  std::map<std::string, HeldFolder> folders_;
  std::map<int, std::string> watched_;  // the folders held, by their watches
  // The folders read so far with kWatchFrom entries or more, which get a
  // watch when next read.
  std::set<std::string> large_folders_;
  std::unique_ptr<Host> own_changes_;
};

}  // namespace dos

#endif  // VANTREL_DOS_FOLDER_CACHE_H_
