#include "dos/folder_cache.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "dos/host/host_wrapper.h"
#include "dos/testing/failing_host.h"
#include "dos/testing/memory_host.h"

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>

#include "tests/support/ext4_image.h"
#include "tests/support/sandbox.h"
#endif

namespace dos {
namespace {

// A host whose folder stamps are coarse: a change rounds down to the same
// stamp as the folder had, as on a file system whose clock ticks slowly.
class CoarseClockHost final : public HostWrapper {
 public:
  explicit CoarseClockHost(Host& target) : HostWrapper(target) {}
  bool stat_path(const std::string& path, FileInfo* info) override {
    if (!HostWrapper::stat_path(path, info)) return false;
    info->modified -= info->modified % kTick;
    return true;
  }
  bool folder_clock(const std::string& dir, FolderClock* clock) override {
    if (!HostWrapper::folder_clock(dir, clock)) return false;
    clock->tick = kTick;
    return true;
  }
  static constexpr std::int64_t kTick = 1000000;
};

// A host that cannot tell whether a folder's stamp follows its changes.
class NoFolderClockHost final : public HostWrapper {
 public:
  explicit NoFolderClockHost(Host& target) : HostWrapper(target) {}
  bool folder_clock(const std::string&, FolderClock*) override { return false; }
};

// A host whose clock ticks slowly against its changes: a stamp is sure only
// once the clock is three looks past it, and the test can hold a folder's
// stamp as it stands, as a file system does for a change in the same tick.
class SlowTickHost final : public HostWrapper {
 public:
  explicit SlowTickHost(Host& target) : HostWrapper(target) {}
  bool stat_path(const std::string& path, FileInfo* info) override {
    if (!HostWrapper::stat_path(path, info)) return false;
    if (path == held_path_) *info = held_stamp_;
    return true;
  }
  bool folder_clock(const std::string& dir, FolderClock* clock) override {
    if (!HostWrapper::folder_clock(dir, clock)) return false;
    clock->tick = 2;
    return true;
  }
  void hold_stamp(const std::string& path) {
    held_path_.clear();
    ASSERT_TRUE(stat_path(path, &held_stamp_));
    held_path_ = path;
  }

 private:
  std::string held_path_;
  FileInfo held_stamp_;
};

// The host name DOS finds as `dos_name` in `dir` under DOSBox's names, or
// "MISSING", or "FAILED" with the errno.
std::string find(FolderCache& cache, const std::string& dir, const std::string& dos_name,
                 NameStyle style = NameStyle::kDosBox) {
  std::string host_name;
  switch (cache.find(dir, dos_name, style, &host_name)) {
    case Lookup::kFound:
      return host_name;
    case Lookup::kMissing:
      return "MISSING";
    case Lookup::kFailed:
      break;
  }
  return "FAILED " + std::to_string(errno);
}

// How many times `host` listed folder `dir`.
long listings_of(const FailingHost& host, const std::string& dir) {
  long listings = 0;
  for (const std::string& call : host.call_log()) listings += call == "list_dir(" + dir + ")";
  return listings;
}

// A held view is never staler than one look at the folder: a change made by
// another program between two lookups is seen by the second, on a host whose
// stamps tell every change, on ones whose stamps are too coarse to (where a
// large folder's watch must tell it), and on one that keeps no view; and so
// it is after a change of the run's own, which the held view took in, and
// before one, which must not take a folder that changed meanwhile for the
// one held; and where the host gives no watch, or loses its events.
TEST(FolderCacheTest, AChangeByAnotherProgramIsSeenAtTheNextLookup) {
  enum class Clock { kExact, kCoarse, kTicking, kNone };
  enum class Watches { kGiven, kNone, kLost };
  struct Change {
    const char* what;
    void (*make)(MemoryHost&);
    const char* dos_name;
    const char* now;  // what the lookup of dos_name finds after the change
  };
  const Change changes[] = {
      {"a new file", [](MemoryHost& host) { host.add_file("/c/vtr/late.txt", ""); }, "LATE.TXT",
       "late.txt"},
      {"a new file taking a made-up name's number",
       [](MemoryHost& host) { host.add_file("/c/vtr/Long Name Two", ""); }, "LONGNA~2",
       "Long Name Two"},
      {"a removed file",
       [](MemoryHost& host) { ASSERT_TRUE(host.remove_file("/c/vtr/area01.vtr")); }, "AREA01.VTR",
       "MISSING"},
      {"a file renamed in its case, the folder's size and links as they were",
       [](MemoryHost& host) {
         ASSERT_TRUE(host.rename_replace("/c/vtr/area01.vtr", "/c/vtr/Area01.vtr"));
       },
       "AREA01.VTR", "Area01.vtr"},
      // As many entries as held, the new one listed past every held one but
      // the run's own, which is gone.
      {"the run's own folder swapped for a file listed last",
       [](MemoryHost& host) {
         host.remove_dir("/c/vtr/SUB");
         host.add_file("/c/vtr/zz.txt", "");
       },
       "ZZ.TXT", "zz.txt"},
  };
  enum class Own { kNone, kBefore, kAfter };  // the run's own change, against the other's
  for (int entries : {2, 300}) {
    for (Clock clock : {Clock::kExact, Clock::kCoarse, Clock::kTicking, Clock::kNone}) {
      for (Watches watches : {Watches::kGiven, Watches::kNone, Watches::kLost}) {
        for (Own own : {Own::kNone, Own::kBefore, Own::kAfter}) {
          for (const Change& change : changes) {
            MemoryHost memory;
            if (clock == Clock::kTicking) memory.set_clock_tick(1000);
            if (watches == Watches::kNone) memory.set_watch_limits(0, 16384);
            if (watches == Watches::kLost) memory.set_watch_limits(8192, 1);
            memory.add_file("/c/vtr/area01.vtr", "");
            memory.add_file("/c/vtr/Long Name One", "");
            for (int i = 2; i < entries; ++i)
              memory.add_file("/c/vtr/f" + std::to_string(i) + ".txt", "");
            memory.pass_time(2000);
            CoarseClockHost coarse(memory);
            NoFolderClockHost none(memory);
            Host& host = clock == Clock::kCoarse ? static_cast<Host&>(coarse)
                         : clock == Clock::kNone ? static_cast<Host&>(none)
                                                 : static_cast<Host&>(memory);
            FolderCache cache(host);
            std::string where = std::string(change.what) + ", " + std::to_string(entries) +
                                " entries, clock " + std::to_string(static_cast<int>(clock)) +
                                ", watches " + std::to_string(static_cast<int>(watches)) +
                                ", own change " + std::to_string(static_cast<int>(own));
            // Twice, so that a large folder read again is watched.
            for (int look = 0; look < 2; ++look)
              ASSERT_EQ(find(cache, "/c/vtr", "LONGNA~1"), "Long Name One") << where;
            if (own == Own::kBefore) {
              ASSERT_TRUE(cache.host().make_dir("/c/vtr/SUB")) << where;
              ASSERT_EQ(find(cache, "/c/vtr", "SUB"), "SUB") << where;
            }
            change.make(memory);
            if (own == Own::kAfter) {
              ASSERT_TRUE(cache.host().make_dir("/c/vtr/SUB")) << where;
            }
            EXPECT_EQ(find(cache, "/c/vtr", change.dos_name), change.now) << where;
          }
        }
      }
    }
  }
}

// A host whose removal says it removed a file that it kept, as a broken
// network share may: the watch sees no such change.
class ClaimingHost final : public HostWrapper {
 public:
  explicit ClaimingHost(Host& target) : HostWrapper(target) {}
  bool remove_file(const std::string&) override { return true; }
};

// A change of the run's own that the watch never saw is not believed: the
// folder is read again, and shows what it holds.
TEST(FolderCacheTest, AChangeTheWatchDidNotSeeDropsTheView) {
  MemoryHost memory;
  memory.set_clock_tick(1000);
  for (int i = 0; i < 300; ++i) memory.add_file("/c/vtr/f" + std::to_string(i) + ".txt", "");
  memory.pass_time(2000);
  ClaimingHost claiming(memory);
  FolderCache cache(claiming);
  ASSERT_EQ(find(cache, "/c/vtr", "F7.TXT"), "f7.txt");
  ASSERT_TRUE(cache.host().remove_file("/c/vtr/f7.txt"));
  EXPECT_EQ(find(cache, "/c/vtr", "F7.TXT"), "f7.txt");
}

// The run's own changes keep the view true without reading the folder
// again, where the names DOS shows need no new listing: a small folder, not
// watched, on a host whose stamps tell every change, and a large one on a
// host whose clock ticks slowly against the run's changes, where the
// folder's watch sees that the changes are the run's own. The watch ends
// with the cache.
TEST(FolderCacheTest, TheRunsOwnChangesNeedNoNewListing) {
  for (int entries : {0, 300}) {
    SCOPED_TRACE(std::to_string(entries) + " more entries");
    MemoryHost memory;
    if (entries > 0) memory.set_clock_tick(1000);
    memory.add_file("/c/vtr/Long Name One", "");
    for (int i = 0; i < entries; ++i) memory.add_file("/c/vtr/f" + std::to_string(i) + ".txt", "");
    memory.pass_time(2000);
    FailingHost counting(memory, 0, 0);
    counting.keep_log();
    {
      FolderCache cache(counting);
      Host& host = cache.host();
      ASSERT_EQ(find(cache, "/c/vtr", "LONGNA~1"), "Long Name One");
      std::string temp;
      int ticket;
      int fd = host.create_temp_file("/c/vtr", "NEW.TXT.new-", &temp, &ticket);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(find(cache, "/c/vtr", "NEW.TXT"), "MISSING");
      ASSERT_TRUE(host.close_file(fd));
      ASSERT_TRUE(host.rename_replace(temp, "/c/vtr/NEW.TXT"));
      EXPECT_EQ(find(cache, "/c/vtr", "NEW.TXT"), "NEW.TXT");
      fd = host.open_file("/c/vtr/NEW.TXT", OpenFlags::kWriteTruncate);
      ASSERT_GE(fd, 0);
      ASSERT_TRUE(host.close_file(fd));
      ASSERT_TRUE(host.remove_file("/c/vtr/Long Name One"));
      EXPECT_EQ(find(cache, "/c/vtr", "LONGNA~1"), "MISSING");
      LockHandle lock;
      ASSERT_EQ(host.try_lock("/c/vtr/NEW.LCK", LockKind::kLockFile, &lock), LockTry::kTaken);
      EXPECT_EQ(find(cache, "/c/vtr", "NEW.LCK"), "NEW.LCK");
      host.unlock("/c/vtr/NEW.LCK", lock);
      ASSERT_TRUE(host.make_dir("/c/vtr/SUB"));
      EXPECT_EQ(find(cache, "/c/vtr", "SUB"), "SUB");
      EXPECT_EQ(find(cache, "/c/vtr", "NEW.LCK"), "MISSING");
      EXPECT_EQ(listings_of(counting, "/c/vtr"), 1);
      EXPECT_EQ(memory.watches(), entries > 0 ? 1u : 0u) << "only a large folder is watched";
    }
    EXPECT_EQ(memory.watches(), 0u);
  }
}

// Where the host cannot tell whether a folder's stamp follows its changes,
// no view is kept: each lookup reads the folder.
TEST(FolderCacheTest, AFolderWithoutAClockIsReadAtEveryLookup) {
  MemoryHost memory;
  memory.add_file("/c/area01.vtr", "");
  NoFolderClockHost none(memory);
  FailingHost counting(none, 0, 0);
  counting.keep_log();
  FolderCache cache(counting);
  for (int lookup = 0; lookup < 3; ++lookup)
    ASSERT_EQ(find(cache, "/c", "AREA01.VTR"), "area01.vtr");
  EXPECT_EQ(listings_of(counting, "/c"), 3);
}

// The run's own change leaves the folder's stamp within the tick, where
// another program's change in the same tick leaves it as it is: the next
// lookup must read the folder again, though its view was sure before.
TEST(FolderCacheTest, AChangeInTheTickOfTheRunsOwnIsSeen) {
  MemoryHost memory;
  memory.add_file("/c/vtr/area01.vtr", "");
  SlowTickHost host(memory);
  FolderCache cache(host);
  for (int look = 0; look < 4; ++look) ASSERT_EQ(find(cache, "/c/vtr", "AREA01.VTR"), "area01.vtr");
  ASSERT_TRUE(cache.host().make_dir("/c/vtr/SUB"));
  host.hold_stamp("/c/vtr");
  ASSERT_TRUE(memory.rename_replace("/c/vtr/area01.vtr", "/c/vtr/Area01.vtr"));
  EXPECT_EQ(find(cache, "/c/vtr", "AREA01.VTR"), "Area01.vtr");
}

#ifdef __linux__
// ext4 with inodes of 128 bytes keeps folder times to the second: a folder
// whose time has no part of a second may have changed within that second
// after the look, with its stamp as it was. Another program's change in the
// second of the lookup, the stamp put back as the file system leaves it in
// that second, is seen at the next lookup.
TEST(FolderCacheTest, AFolderWithWholeSecondTimesIsReadAgainWithinItsSecond) {
  test_support::Sandbox sandbox;
  sandbox.make_dir("disk");
  test_support::Ext4Image ext4;
  std::string why;
  if (!ext4.mount(sandbox.path("disk"), 1024, &why, 128)) GTEST_SKIP() << why;
  const std::string dir = sandbox.path("disk/vtr");
  sandbox.write_file("disk/vtr/area01.vtr", "");
  RealHost real;
  FolderCache cache(real);
  // The folder's stamp in the second of the lookup, as a change just then
  // leaves it.
  const struct timespec now[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), now, 0), 0);
  struct stat held;
  ASSERT_EQ(stat(dir.c_str(), &held), 0);
  ASSERT_EQ(held.st_mtim.tv_nsec, 0) << "this ext4 keeps parts of a second";
  ASSERT_EQ(find(cache, dir, "AREA01.VTR"), "area01.vtr");
  sandbox.write_file("disk/vtr/late.txt", "");
  const struct timespec same[2] = {{0, UTIME_OMIT}, held.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), same, 0), 0);
  EXPECT_EQ(find(cache, dir, "LATE.TXT"), "late.txt");
}
#endif

#ifdef __linux__
// The kernel's watch on a real disk: the run's own change of a large folder
// needs no new listing, and another program's change is seen though it
// leaves the folder's stamp as the run's change left it.
TEST(FolderCacheTest, TheKernelsWatchSeesAnotherProgramsChange) {
  test_support::Sandbox sandbox;
  for (int i = 0; i < 300; ++i) sandbox.write_file("vtr/f" + std::to_string(i) + ".txt", "");
  const std::string dir = sandbox.path("vtr");
  // An hour old, so that the view is sure from its first listing.
  struct timespec old[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), old, 0), 0);
  RealHost real;
  FailingHost counting(real, 0, 0);
  counting.keep_log();
  FolderCache cache(counting);
  ASSERT_EQ(find(cache, dir, "F7.TXT"), "f7.txt");
  ASSERT_TRUE(cache.host().make_dir(dir + "/SUB"));
  EXPECT_EQ(find(cache, dir, "SUB"), "SUB");
  // The lock file is made through a temporary file of its name.
  LockHandle lock;
  ASSERT_EQ(cache.host().try_lock(dir + "/SUB.LCK", LockKind::kLockFile, &lock), LockTry::kTaken);
  EXPECT_EQ(find(cache, dir, "SUB.LCK"), "SUB.LCK");
  EXPECT_EQ(listings_of(counting, dir), 1);
  // One that another program leaves is not the host's.
  cache.host().unlock(dir + "/SUB.LCK", lock);
  ASSERT_EQ(cache.host().try_lock(dir + "/SUB.LCK", LockKind::kLockFile, &lock), LockTry::kTaken);
  sandbox.write_file("vtr/SUB.LCK.new-abcdef", "");
  EXPECT_EQ(find(cache, dir, "SUB.LCK"), "SUB.LCK");
  EXPECT_EQ(listings_of(counting, dir), 2);
  cache.host().unlock(dir + "/SUB.LCK", lock);
  struct stat after_own;
  ASSERT_EQ(stat(dir.c_str(), &after_own), 0);
  sandbox.write_file("vtr/late.txt", "");
  const struct timespec same[2] = {{0, UTIME_OMIT}, after_own.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), same, 0), 0);
  EXPECT_EQ(find(cache, dir, "LATE.TXT"), "late.txt");
}
#endif

// A folder held under one emulator's names is read again under another's.
TEST(FolderCacheTest, AViewOfAnotherEmulatorsNamesIsWorkedOutAgain) {
  MemoryHost memory;
  memory.add_file("/c/.k", "");
  FolderCache cache(memory);
  ASSERT_EQ(find(cache, "/c", ".K"), ".k");
  EXPECT_EQ(find(cache, "/c", ".K", NameStyle::kDosBoxX), "MISSING");
  EXPECT_EQ(find(cache, "/c", "K~1", NameStyle::kDosBoxX), ".k");
}

// A new name is free only where the host has no entry of that name: one DOS
// sees under another name is never written over, and one another program
// made while the view was held (its stamp as held, a change in the same
// tick) is found in the folder read again.
TEST(FolderCacheTest, ANewNameIsLookedForOnTheHostToo) {
  struct Case {
    const char* what;
    NameStyle style;
    const char* host_file;  // what the host holds besides area01.vtr
    bool made_after_read;   // host_file is made after the folder was read
    const char* dos_name;
    Lookup lookup;
    const char* host_name;  // for a lookup that does not fail
  };
  const Case cases[] = {
      {"a free name", NameStyle::kDosBox, nullptr, false, "NEW.TXT", Lookup::kMissing, "NEW.TXT"},
      {"an existing name", NameStyle::kDosBox, nullptr, false, "AREA01.VTR", Lookup::kFound,
       "area01.vtr"},
      {"a name DOS sees as another", NameStyle::kDosBoxX, "AB+C", false, "AB+C", Lookup::kFailed,
       nullptr},
      {"a name another program just took", NameStyle::kDosBox, "NEW.TXT", true, "NEW.TXT",
       Lookup::kFound, "NEW.TXT"},
  };
  for (const Case& c : cases) {
    MemoryHost memory;
    memory.add_file("/c/area01.vtr", "");
    if (c.host_file != nullptr && !c.made_after_read)
      memory.add_file(std::string("/c/") + c.host_file, "");
    SlowTickHost host(memory);
    FolderCache cache(host);
    // Until the view is sure, so that only the host's entry tells the change.
    for (int look = 0; look < 4; ++look)
      ASSERT_NE(find(cache, "/c", "AREA01.VTR", c.style), "MISSING") << c.what;
    if (c.made_after_read) {
      host.hold_stamp("/c");
      memory.add_file(std::string("/c/") + c.host_file, "");
      ASSERT_EQ(find(cache, "/c", c.dos_name, c.style), "MISSING") << c.what << ": view kept";
    }
    std::string host_name;
    errno = 0;
    EXPECT_EQ(cache.find_new("/c", c.dos_name, c.style, &host_name), c.lookup) << c.what;
    if (c.lookup == Lookup::kFailed) {
      EXPECT_EQ(errno, EEXIST) << c.what;
    } else {
      EXPECT_EQ(host_name, c.host_name) << c.what;
    }
  }
}

// A file made without a name comes into the view when it is named, as a
// renamed temporary file does: no new listing.
TEST(FolderCacheTest, AFileWithoutANameComesIntoTheViewWhenItIsNamed) {
  MemoryHost memory;
  memory.add_file("/c/vtr/Long Name One", "");
  FailingHost counting(memory, 0, 0);
  counting.keep_log();
  FolderCache cache(counting);
  Host& host = cache.host();
  ASSERT_EQ(find(cache, "/c/vtr", "NEW.TXT"), "MISSING");
  int fd = host.create_unnamed_file("/c/vtr");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(find(cache, "/c/vtr", "NEW.TXT"), "MISSING");
  ASSERT_TRUE(host.name_unnamed_file(fd, "/c/vtr/NEW.TXT"));
  ASSERT_TRUE(host.close_file(fd));
  EXPECT_EQ(find(cache, "/c/vtr", "NEW.TXT"), "NEW.TXT");
  EXPECT_EQ(find(cache, "/c/vtr", "LONGNA~1"), "Long Name One");
  EXPECT_EQ(listings_of(counting, "/c/vtr"), 1);
}

}  // namespace
}  // namespace dos
