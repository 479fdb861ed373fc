/*
 * Holds the explainer's words to exact strings over an in-memory tree of files. A test first
 * builds a machine over that tree, sometimes through a wrapper that breaks one path, fails one
 * call or turns Windows paths into the tree's own, and then sets the environment with the drive
 * map. The explainer gets neither as an argument: it reads the current machine, the environment
 * and the last recorded error, so a test sets these up before it asks for words. Tables of cases
 * build a new machine for each entry, so a change to the tree or the drives stays within its case.
 */
#include "dos/path_explainer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "dos/file_change.h"
#include "dos/host/host_wrapper.h"
#include "dos/machine.h"
#include "dos/testing/failing_host.h"
#include "dos/testing/memory_host.h"

namespace dos {
namespace {

// A host on which every look at one path fails with EIO, as a disk that
// breaks there does.
class BrokenPathHost final : public HostWrapper {
 public:
  // std::string cannot be built from a null pointer, so a null `broken` is turned into an empty
  // string here.
  BrokenPathHost(Host& target, const char* broken)
      : HostWrapper(target), broken_(broken == nullptr ? "" : broken) {}
  bool stat_path(const std::string& path, FileInfo* info) override {
    // The comma sets errno first and then yields false, so the failure carries a code as a failed
    // system call does.
    if (path == broken_) return errno = EIO, false;
    return HostWrapper::stat_path(path, info);
  }
  bool list_dir(const std::string& dir, NameList* names) override {
    if (dir == broken_) return errno = EIO, false;
    return HostWrapper::list_dir(dir, names);
  }

 private:
  // Compared with the whole path: entries below the broken one, and the folder above it, are still
  // answered by the wrapped host.
  std::string broken_;
};

// A Windows host over the in-memory one: "A:\\dos" is held as "/A:/dos".
// Only the calls that look at paths are translated, which is all the
// explainer makes.
class WindowsPathsHost final : public HostWrapper {
 public:
  explicit WindowsPathsHost(Host& target) : HostWrapper(target) {}
  // why_file_refused and shell_word take the family from here, which is what brings out "attrib
  // -r" and double quotes instead of chmod and single ones.
  const HostConventions& conventions() override { return kWindowsConventions; }
  bool stat_path(const std::string& path, FileInfo* info) override {
    return HostWrapper::stat_path(held(path), info);
  }
  bool link_info(const std::string& path, FileInfo* info) override {
    return HostWrapper::link_info(held(path), info);
  }
  bool list_dir(const std::string& dir, NameList* names) override {
    return HostWrapper::list_dir(held(dir), names);
  }
  // Answers false without asking the wrapped host, so no path reaches it untranslated this way.
  bool folder_clock(const std::string&, FolderClock*) override { return false; }
  std::string current_dir() override { return shown(HostWrapper::current_dir()); }
  // Translated both ways, since dos_path_reaching compares two real paths with each other. An
  // empty answer stays empty, which it takes to mean that the path has none.
  std::string real_path(const std::string& path) override {
    std::string real = HostWrapper::real_path(held(path));
    return real.empty() ? real : shown(real);
  }

 private:
  // Turns the slashes first, then puts a slash before a drive letter: "A:\\dos\\VTR" becomes
  // "A:/dos/VTR" and then "/A:/dos/VTR". A path without a drive letter only has its slashes
  // turned.
  static std::string held(std::string path) {
    for (char& c : path) c = c == '\\' ? '/' : c;
    return path.size() >= 2 && path[1] == ':' ? "/" + path : path;
  }
  // The way back from held(): "/A:/dos" gives "A:\\dos". The first character is dropped unseen, so
  // the path must start with a slash. A bare "A:" gets its backslash back, because on Windows "A:"
  // alone means the current folder of that drive and not its root.
  static std::string shown(std::string path) {
    path.erase(0, 1);
    for (char& c : path) c = c == '/' ? '\\' : c;
    return path.size() == 2 ? path + "\\" : path;
  }
};

// Drives C: (/c, the program started in C:\DISK), D: (/d, a CD-ROM drive)
// and F: (/gone, a folder that is not there), over one tree of files.
struct ExplainerMachine {
  explicit ExplainerMachine(const char* broken = nullptr)
      : broken_host(memory, broken), machine(broken_host) {
    // The entries differ in what can go wrong with them. README.TXT has mode 0444, so its owner
    // bits are 0400, the test for the read-only mark. "tmpab12cd" has nine characters and
    // "FlightSimulator" fifteen, more than the eight DOS takes before the dot, so both are shown
    // under made-up names. FOLDER.VTR is a folder that looks like a file, to be met where a file
    // is wanted.
    memory.add_dir("/c/DISK");
    memory.add_file("/c/VTR/AREA01.VTR", "");
    memory.add_file("/c/VTR/README.TXT", "", 0444);
    memory.add_file("/c/VTR/HUGE.VTR", "");
    memory.add_file("/c/VTR/tmpab12cd.VTR", "");
    memory.add_dir("/c/VTR/FOLDER.VTR");
    memory.add_file("/c/FlightSimulator/fs3.exe", "");
    memory.add_file("/d/ZAM/CONFIG.ZAM", "");
    memory.set_current_dir("/c/DISK");
    DriveMap drives = parse_drive_map("c=/c;d=/d;f=/gone", "", "/c/DISK");
    // Drives are counted from A: as 0, so 3 is D:. The map text gives only the folders here; the
    // read-only flag is set by hand before the environment is made from the map.
    drives.read_only[3] = true;
    set_environment(make_environment(drives, "/c/DISK"));
  }
  // The order of these three matters: members are built in the order they are declared, and each
  // of the later two is given the one before it. Moving `memory` down would hand broken_host a
  // host that is not built yet.
  MemoryHost memory;
  BrokenPathHost broken_host;
  Machine machine;
};

TEST(PathExplainerTest, SaysWhereThePathStoppedAndWhy) {
  struct Case {
    const char* what;
    const char* dos_path;
    int error;  // the failed operation's
    const char* broken;
    std::string words;
  };
  // `error` is what the caller's operation failed with; the walk along the path finds an error of
  // its own. With "/c/VTR" broken, c:\vtr still resolves, the step to area01.vtr fails with EIO,
  // and the look at /c/VTR itself fails too, so the words are "cannot be read" and not "is no
  // folder". With "/c" broken the walk does not get past its start, and the words are about the
  // drive.
  const Case cases[] = {
      {"an unmapped drive", "e:\\mine.vtr", ENOENT, nullptr,
       "drive E: is not mapped to a host folder"},
      {"a drive whose folder is gone", "f:\\mine.vtr", ENOENT, nullptr,
       "drive F: is mapped to /gone, which is no folder"},
      {"a drive whose folder the host cannot look at", "c:\\mine.vtr", EIO, "/c",
       "drive C: is mapped to /c: Input/output error"},
      {"a name DOS refuses, shown escaped", "c:\\vtr\\a\x1b[1].vtr", ENOENT, nullptr,
       "DOS takes no name 'a\\x1B[1].vtr'"},
      {"a path that starts with a space", " c:\\vtr", ENOENT, nullptr,
       "DOS takes no path that starts with a space"},
      {"a missing folder on the way", "c:\\nav\\area01.vtr", ENOENT, nullptr,
       "the host folder /c has no NAV"},
      {"a missing last file", "c:\\vtr\\area02.vtr", ENOENT, nullptr,
       "the host folder /c/VTR has no AREA02.VTR"},
      {"a missing folder from the current folder", "zamm\\config.zam", ENOENT, nullptr,
       "the host folder /c/DISK has no ZAMM"},
      {"dots that stop at the root", "..\\..\\nav\\x", ENOENT, nullptr,
       "the host folder /c has no NAV"},
      // Started in C:\DISK: the path starts at the drive's root all the same.
      {"a missing folder from the root, started in a subfolder", "\\nav\\area01.vtr", ENOENT,
       nullptr, "the host folder /c has no NAV"},
      {"a missing folder two levels down, after a doubled backslash", "c:\\vtr\\\\nav\\area01.vtr",
       ENOENT, nullptr, "the host folder /c/VTR has no NAV"},
      {"a missing file two levels down, after a doubled backslash",
       "c:\\vtr\\folder.vtr\\\\nav.vtr", ENOENT, nullptr,
       "the host folder /c/VTR/FOLDER.VTR has no NAV.VTR"},
      {"a long host folder typed as it is", "c:\\FlightSimulator\\fs3.exe", ENOENT, nullptr,
       "DOS sees the host folder FlightSimulator as FLIGHT~1, so type flight~1 for it"},
      {"a long host file typed as it is", "c:\\vtr\\tmpab12cd.VTR", ENOENT, nullptr,
       "DOS sees the host file tmpab12cd.VTR as TMPAB1~1.VTR, so type tmpab1~1.vtr for it"},
      {"a CD-ROM drive refusing a change", "d:\\zam\\config.zam", EROFS, nullptr,
       "drive D: is a CD-ROM drive, which DOS programs may only read (DOSDRIVES)"},
      {"a missing folder on a CD-ROM drive", "d:\\vtr\\area01.vtr", ENOENT, nullptr,
       "the host folder /d has no VTR; drive D: is a CD-ROM drive, where DOS programs can "
       "make no folder"},
      {"a read-only file", "c:\\vtr\\readme.txt", EACCES, nullptr,
       "the host file /c/VTR/README.TXT is marked read-only; to clear the mark: chmod u+w "
       "/c/VTR/README.TXT"},
      {"a file open in another program", "c:\\vtr\\area01.vtr", kFileInUse, nullptr,
       "the host file /c/VTR/AREA01.VTR is open in another program; close it there and run "
       "again"},
      {"a folder where a file is wanted", "c:\\vtr\\folder.vtr", EISDIR, nullptr,
       "the host folder /c/VTR/FOLDER.VTR is no file"},
      {"a file where a folder is wanted", "c:\\vtr\\huge.vtr\\mine.vtr", ENOENT, nullptr,
       "the host file /c/VTR/HUGE.VTR is no folder"},
      {"a new file the folder refuses", "c:\\vtr\\new.vtr", EACCES, nullptr,
       "nothing new can be made in the host folder /c/VTR: Permission denied"},
      // The folder for the new file is what is missing, whatever the error.
      {"a new file in a missing folder", "c:\\nav\\new.vtr", EACCES, nullptr,
       "the host folder /c has no NAV"},
      {"the host's error on the file", "c:\\vtr\\area01.vtr", EIO, nullptr,
       "the host file /c/VTR/AREA01.VTR: Input/output error"},
      {"the host's error on a folder on the way", "c:\\vtr\\area01.vtr", EIO, "/c/VTR",
       "the host folder /c/VTR cannot be read: Input/output error"},
      {"a busy file without the layer's reason", "c:\\vtr\\area01.vtr", EBUSY, nullptr,
       "the host file /c/VTR/AREA01.VTR: Device or resource busy"},
  };
  for (const Case& c : cases) {
    // The broken path is fixed when the machine is built, so each case needs a machine of its own.
    ExplainerMachine dos(c.broken);
    EXPECT_EQ(why_path_failed(c.dos_path, c.error), c.words) << c.what;
  }
}

// A host path typed where a DOS path is asked leads nowhere on the drive;
// where a drive holds the folder it names, the words give the DOS path.
TEST(PathExplainerTest, AHostPathGetsTheDosPathThatReachesItsFolder) {
  struct Case {
    const char* what;
    const char* dos_path;
    std::string words;
  };
  // "/c/VTR\\area02.vtr" splits into c, VTR and area02.vtr. Read as a DOS path it fails at the
  // first name, as /c holds no C. Read as a host path two of the three names are folders, and one
  // name left over is allowed, so the DOS path is given. In "/c/NAV\\area01.vtr" only /c is a
  // folder; 1 + 1 is less than 3, so the words stay those of the DOS reading.
  const Case cases[] = {
      {"a folder, with the file the program looks for", "/c/VTR\\area02.vtr",
       "/c/VTR is a host path; DOS reaches that folder as c:\\vtr"},
      {"a folder that holds the file", "/c/VTR/AREA01.VTR",
       "/c/VTR is a host path; DOS reaches that folder as c:\\vtr"},
      {"a folder alone", "/c/VTR", "/c/VTR is a host path; DOS reaches that folder as c:\\vtr"},
      {"a folder with a name DOS makes up", "/c/FlightSimulator\\config.fs4",
       "/c/FlightSimulator is a host path; DOS reaches that folder as c:\\flight~1"},
      {"a drive's own folder", "/c\\config.zam",
       "/c is a host path; DOS reaches that folder as c:\\"},
      {"a folder of another drive", "/d/ZAM\\config.zam",
       "/d/ZAM is a host path; DOS reaches that folder as d:\\zam"},
      {"a folder of the nested drive", "/c/GAMES/ZAM\\config.zam",
       "/c/GAMES/ZAM is a host path; DOS reaches that folder as e:\\zam"},
      {"a folder no drive holds", "/far/ZAM\\config.zam", "the host folder /c has no FAR"},
      {"a folder that is not there", "/c/NAV\\area01.vtr", "the host folder /c has no C"},
      {"a folder beside the one typed", "/c/VTR/NAV\\area01.vtr", "the host folder /c has no C"},
      {"a DOS path that fails below the host folder", "\\vtr\\area02.vtr",
       "the host folder /c/VTR has no AREA02.VTR"},
  };
  for (const Case& c : cases) {
    ExplainerMachine dos;
    dos.memory.add_dir("/c/GAMES/ZAM");
    dos.memory.add_dir("/far/ZAM");
    // Starts from the map the machine has just set and adds E: (4) on /c/GAMES, which lies inside
    // the folder of C:. Both drives then hold /c/GAMES/ZAM, and the expected e:\zam pins that the
    // inner drive is the one given, not c:\games\zam.
    DriveMap drives = environment().drives;
    drives.folders[4] = "/c/GAMES";
    set_environment(make_environment(drives, "/c/DISK"));
    EXPECT_EQ(why_path_failed(c.dos_path, ENOENT), c.words) << c.what;
  }
  // The reason line names the path as the program tried it.
  ExplainerMachine dos;
  EXPECT_EQ(path_failure_reason("/c/VTR\\area02.vtr", ENOENT),
            "/c/VTR\\area02.vtr: /c/VTR is a host path; DOS reaches that folder as c:\\vtr");
}

// On a Windows host a host path starts with its drive's letter, A: too.
TEST(PathExplainerWindowsTest, AHostPathOnDriveAGetsTheDosPathThatReachesItsFolder) {
  MemoryHost memory;
  WindowsPathsHost windows(memory);
  Machine machine(windows);
  // The tree is filled directly and not through the wrapper, so its paths are written in the held
  // form, while the drive map below uses the Windows form.
  memory.add_dir("/A:/dos/VTR");
  memory.set_current_dir("/A:/dos");
  set_environment(make_environment(parse_drive_map("a=A:\\dos", "", "A:\\dos"), "A:\\dos"));
  // DOS drive A: is the host folder A:\dos, so the DOS reading looks for a DOS folder inside it
  // and fails at the first name. The host reading finds dos and VTR, two of three names, and what
  // lies below the drive's folder is VTR alone: a:\vtr.
  EXPECT_EQ(why_path_failed("A:\\dos\\VTR\\area02.vtr", ENOENT),
            "A:\\dos\\VTR is a host path; DOS reaches that folder as a:\\vtr");
}

TEST(PathExplainerTest, TheReasonLineNamesThePathOrIsEmptyWhenTold) {
  ExplainerMachine dos;
  // Two backslashes come before x1B in the result: the first is the path's own separator, the
  // second belongs to the escape.
  EXPECT_EQ(path_failure_reason("c:\\vtr\\\x1b", ENOENT),
            "c:\\vtr\\\\x1B: DOS takes no name '\\x1B'");
  EXPECT_EQ(path_failure_reason("c:\\vtr\\area02.vtr", ENOENT),
            "c:\\vtr\\area02.vtr: the host folder /c/VTR has no AREA02.VTR");
  // The layer tells a drive it cannot use where it meets it.
  EXPECT_EQ(path_failure_reason("e:\\vtr", ENOENT), "");
  // The same failure does have words here: explain marks it as stopped at the start, and it is
  // path_failure_reason that turns this mark into an empty line.
  EXPECT_EQ(why_path_failed("e:\\vtr", ENOENT), "drive E: is not mapped to a host folder");
}

// The layer's own words for a failure come first, as they stand, and only
// for the failure they were recorded with.
TEST(PathExplainerTest, TheLayersReasonForThatFailureComesFirst) {
  ExplainerMachine dos;
  const std::string reason = "another run is changing /c/VTR/AREA01.VTR";
  // Recorded anew before each check, because a path that fails to resolve records an error of its
  // own and would replace this one.
  set_last_error(EBUSY, reason);
  EXPECT_EQ(why_path_failed("c:\\vtr\\area01.vtr", EBUSY), reason);
  set_last_error(EBUSY, reason);
  EXPECT_EQ(path_failure_reason("c:\\vtr\\area01.vtr", EBUSY), reason);
  set_last_error(EBUSY, reason);
  // The reason is still recorded, but for EBUSY; asked about ENOENT, the explainer passes over it
  // and walks the path.
  EXPECT_EQ(why_path_failed("c:\\vtr\\area02.vtr", ENOENT),
            "the host folder /c/VTR has no AREA02.VTR");
  // Now the code matches but no reason came with it, so an equal code alone must not lead to empty
  // words.
  set_last_error(EBUSY);
  EXPECT_EQ(last_reason(), "");
  EXPECT_EQ(why_path_failed("c:\\vtr\\area01.vtr", EBUSY),
            "the host file /c/VTR/AREA01.VTR: Device or resource busy");
}

TEST(PathExplainerTest, AFailedWriteNamesTheHostFile) {
  ExplainerMachine dos;
  // The host file is named because the path resolves. Below, the folder NAV is missing, so the
  // path leads nowhere even for a new file, and the part in brackets is left out.
  EXPECT_EQ(write_failure_reason("c:\\vtr\\area01.vtr", ENOSPC),
            "c:\\vtr\\area01.vtr (the host file /c/VTR/AREA01.VTR): No space left on device");
  EXPECT_EQ(write_failure_reason("c:\\nav\\area01.vtr", ENOSPC),
            "c:\\nav\\area01.vtr: No space left on device");
  // Zero means that nothing failed, and is answered before the recorded error is looked at.
  EXPECT_EQ(write_failure_reason("c:\\vtr\\area01.vtr", 0), "");
}

// Only a cause the user puts right at the file itself gets a reason of its
// own; a write names it as the open does.
TEST(PathExplainerTest, AFileMarkedReadOnlyOrOpenElsewhereSaysWhatToDo) {
  struct Case {
    const char* what;
    const char* dos_path;
    int error;
    std::string reason;
  };
  // The empty reasons each stop at a different point: ENOSPC is not a refusal, area02.vtr does not
  // resolve, and area01.vtr resolves but lacks the read-only mark. In the path with a quote, the
  // shell word is closed, an escaped quote is added and the word is opened again, which gives '\''
  // in the middle.
  const Case cases[] = {
      {"a read-only file", "c:\\vtr\\readme.txt", EACCES,
       "c:\\vtr\\readme.txt: the host file /c/VTR/README.TXT is marked read-only; to clear the "
       "mark: chmod u+w /c/VTR/README.TXT"},
      {"a read-only file whose path the shell must have quoted", "g:\\notes.txt", EPERM,
       "g:\\notes.txt: the host file /My Files/NOTES.TXT is marked read-only; to clear the "
       "mark: chmod u+w '/My Files/NOTES.TXT'"},
      {"a quote in the path", "h:\\notes.txt", EACCES,
       "h:\\notes.txt: the host file /Ann's/NOTES.TXT is marked read-only; to clear the mark: "
       "chmod u+w '/Ann'\\''s/NOTES.TXT'"},
      {"a file open in another program", "c:\\vtr\\area01.vtr", kFileInUse,
       "c:\\vtr\\area01.vtr: the host file /c/VTR/AREA01.VTR is open in another program; close "
       "it there and run again"},
      {"a writable file refused", "c:\\vtr\\area01.vtr", EACCES, ""},
      {"a read-only file that failed otherwise", "c:\\vtr\\readme.txt", ENOSPC, ""},
      {"a missing file", "c:\\vtr\\area02.vtr", EACCES, ""},
  };
  for (const Case& c : cases) {
    ExplainerMachine dos;
    dos.memory.add_file("/My Files/NOTES.TXT", "", 0444);
    dos.memory.add_file("/Ann's/NOTES.TXT", "", 0444);
    DriveMap drives = environment().drives;
    // 6 is G: and 7 is H:, two drives the machine leaves unmapped.
    drives.folders[6] = "/My Files";
    drives.folders[7] = "/Ann's";
    set_environment(make_environment(drives, "/c/DISK"));
    EXPECT_EQ(file_refusal_reason(c.dos_path, c.error), c.reason) << c.what;
    // Where there is no refusal to tell, write_failure_reason falls back to the path and the
    // host's error text, so the two agree only for reasons that are not empty.
    if (!c.reason.empty()) {
      EXPECT_EQ(write_failure_reason(c.dos_path, c.error), c.reason) << c.what;
    }
  }
}

// On Windows the mark is cleared with attrib, and a path with a space in it
// is quoted as cmd reads it.
TEST(PathExplainerWindowsTest, AReadOnlyFileIsClearedWithAttrib) {
  MemoryHost memory;
  WindowsPathsHost windows(memory);
  Machine machine(windows);
  memory.add_file("/C:/Games/VTR/MINE.VTR", "", 0444);
  memory.add_file("/C:/My Games/VTR/MINE.VTR", "", 0444);
  memory.set_current_dir("/C:/Games");
  set_environment(make_environment(parse_drive_map("c=C:\\Games;d=C:\\My Games", "", "C:\\Games"),
                                   "C:\\Games"));
  // Letters, backslashes, the colon and the dot are all plain to the Windows shell, so this path
  // goes into the command unquoted; the space in the one on D: is what brings the quotes.
  EXPECT_EQ(file_refusal_reason("c:\\vtr\\mine.vtr", EACCES),
            "c:\\vtr\\mine.vtr: the host file C:\\Games\\VTR\\MINE.VTR is marked read-only; to "
            "clear the mark: attrib -r C:\\Games\\VTR\\MINE.VTR");
  EXPECT_EQ(file_refusal_reason("d:\\vtr\\mine.vtr", EACCES),
            "d:\\vtr\\mine.vtr: the host file C:\\My Games\\VTR\\MINE.VTR is marked read-only; "
            "to clear the mark: attrib -r \"C:\\My Games\\VTR\\MINE.VTR\"");
}

// The code the Windows host gives a sharing or lock violation reaches the
// reason, whichever call meets it: the open of the old file, or the replace
// of it by its new content.
TEST(PathExplainerTest, AFileThatAnotherProgramHoldsIsNamedWhereverTheChangeMeetsIt) {
  // Reads and then replaces the file on `host`, and returns "" on success or the reason line of
  // the step that failed. It builds a Machine of its own so that the calls go through the host it
  // is given, which counts or fails them. The steps of the change are joined by &&, so none runs
  // after a failed one and last_error() is still that step's.
  auto change_area01 = [](Host& host) {
    Machine machine(host);
    set_environment(make_environment(parse_drive_map("c=/c", "", "/c/DISK"), "/c/DISK"));
    DosFile old;
    if (!old.open("c:\\vtr\\area01.vtr", OpenMode::kRead, DataMode::kBinary)) {
      return write_failure_reason("c:\\vtr\\area01.vtr", last_error());
    }
    old.close();
    FileChange change;
    DosFile* file =
        change.lock("c:\\vtr\\area01.vtr") ? change.write_anew(DataMode::kBinary) : nullptr;
    bool ok = file != nullptr && file->write_text("new") && change.commit();
    return ok ? std::string() : write_failure_reason("c:\\vtr\\area01.vtr", last_error());
  };
  // A first run, in which nothing fails, logs the host calls to learn the numbers of the two that
  // matter. Later runs fail exactly those. The numbers hold only while each run makes the same
  // calls in the same order up to that point.
  std::vector<long> calls;
  {
    ExplainerMachine dos;
    FailingHost counting(dos.memory, 0, 0);
    counting.keep_log();
    ASSERT_EQ(change_area01(counting), "");
    for (std::size_t i = 0; i < counting.call_log().size(); ++i) {
      const std::string& call = counting.call_log()[i];
      // Either of the two later calls may put the new content in place, so both are accepted, by
      // their start alone since their arguments are not fixed here.
      if (call == "open_file(/c/VTR/AREA01.VTR)" || call.rfind("rename_replace(", 0) == 0 ||
          call.rfind("name_unnamed_file(", 0) == 0)
        calls.push_back(static_cast<long>(i + 1));
    }
  }
  // One open and one replace. Without this check, a call that was renamed or no longer made would
  // leave the loop with less to test and still let it pass.
  ASSERT_EQ(calls.size(), 2u);
  for (long call : calls) {
    ExplainerMachine dos;
    // Content other than the "new" that the change writes, so that the last check can tell an
    // untouched file from a replaced one.
    dos.memory.add_file("/c/VTR/AREA01.VTR", "old");
    FailingHost failing(dos.memory, call, kFileInUse);
    EXPECT_EQ(change_area01(failing),
              "c:\\vtr\\area01.vtr: the host file /c/VTR/AREA01.VTR is open in another program; "
              "close it there and run again")
        << failing.failed_call();
    EXPECT_EQ(dos.memory.file("/c/VTR/AREA01.VTR"), "old") << failing.failed_call();
  }
}

TEST(PathExplainerTest, AHostPathInFullStartsAtTheCurrentFolder) {
  ExplainerMachine dos;
  // The path is only joined to the current folder, not looked up: neither mine.vtr nor /x is in
  // the tree.
  EXPECT_EQ(host_path_in_full("mine.vtr"), "/c/DISK/mine.vtr");
  EXPECT_EQ(host_path_in_full("/x/mine.vtr"), "/x/mine.vtr");
  EXPECT_EQ(host_path_in_full("/x/\x1b[2J"), "/x/\\x1B[2J");
}

TEST(PathExplainerTest, TellsACdRomDriveAndAnExistingFolder) {
  ExplainerMachine dos;
  EXPECT_TRUE(on_read_only_drive("d:\\zam"));
  EXPECT_FALSE(on_read_only_drive("c:\\zam"));
  EXPECT_FALSE(on_read_only_drive("zam")) << "the current drive is C:";
  EXPECT_TRUE(folder_exists("c:\\vtr"));
  // The path resolves, but to a file; existing is not enough, the entry must be a folder.
  EXPECT_FALSE(folder_exists("c:\\vtr\\area01.vtr"));
  EXPECT_FALSE(folder_exists("c:\\nav"));
  // The failed look for c:\nav leaves its error recorded, so a caller told false can still ask
  // why.
  EXPECT_EQ(last_error(), ENOENT);
}

TEST(PathExplainerTest, APathForAChangeNamesTheHostEntryBesideIt) {
  ExplainerMachine dos;
  struct Case {
    const char* dos_path;
    const char* shown;
  } cases[] = {
      {"c:\\vtr", "c:\\vtr (the host folder /c/VTR)"},
      {"C:\\Vtr\\folder.vtr", "C:\\Vtr\\folder.vtr (the host folder /c/VTR/FOLDER.VTR)"},
      {"c:\\vtr\\area01.vtr", "c:\\vtr\\area01.vtr (the host file /c/VTR/AREA01.VTR)"},
      // Not there yet: the name DOS would give it.
      {"c:\\vtr\\vtr.pth", "c:\\vtr\\vtr.pth (the host file /c/VTR/VTR.PTH)"},
      {"vtr.pth", "vtr.pth (the host file /c/DISK/VTR.PTH)"},
      // Nowhere on the host: the path alone.
      {"c:\\nav\\vtr.pth", "c:\\nav\\vtr.pth"},
      {"e:\\vtr", "e:\\vtr"},
  };
  // The path in front keeps the letters as typed, while the host path has those of the entry
  // found: "C:\\Vtr" stands beside "/c/VTR". An entry not there yet counts as a file, because the
  // look at it fails.
  for (const Case& c : cases) EXPECT_EQ(with_host_path(c.dos_path), c.shown) << c.dos_path;
}

}  // namespace
}  // namespace dos
