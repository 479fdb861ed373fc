/*
 * Checks how DOS text and binary files behave when they live as plain files in a host folder. A
 * typical test puts raw bytes into the sandbox, opens them by a DOS name through DosFile, and
 * compares what it reads, or the bytes left on the host afterwards. New files go through
 * FileChange instead: lock() a name, take the stream from write_anew() or rewrite(), write, then
 * commit() or rollback(). A bare name such as "in.txt" lands in c/DISK, while "c:\\" is the
 * sandbox's c folder. Failed calls leave an errno value in last_error(), and a stream keeps its
 * own in error().
 */
#include "dos/dos_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "dos/dos_error.h"
#include "dos/file_change.h"
#include "dos/file_system.h"
#include "dos/testing/test_drives.h"

namespace dos {
namespace {

using FileTest = DrivesTest;

// Every line read_line() returns for `bytes` in `mode` with `size`, whole by
// its length (NUL bytes included).
std::vector<std::string> text_lines(const test_support::Sandbox& sandbox, const std::string& bytes,
                                    int size, DataMode mode = DataMode::kText) {
  sandbox.write_file("c/DISK/in.txt", bytes);
  DosFile file;
  EXPECT_TRUE(file.open("in.txt", OpenMode::kRead, mode));
  std::vector<std::string> lines;
  // The buffer has exactly `size` bytes, the limit given to read_line(), so a line and its closing
  // NUL must fit in it together.
  std::vector<char> buffer(static_cast<std::size_t>(size));
  std::size_t length = 0;
  // A null return ends the loop. With size 1 there is room for the NUL alone, and the first call
  // must already return null, or this loop would never end.
  while (const char* line = file.read_line(buffer.data(), size, &length)) {
    EXPECT_EQ(line[length], '\0');
    lines.emplace_back(line, length);
  }
  // The last, null-returning call must also set the length to 0. An error() of 0 then tells the
  // end of the text from a failed read.
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(file.error(), 0);
  return lines;
}

// One row of the table below: `bytes` as they stand on the host, and the `lines` expected from
// them with a buffer of 80. `name` is printed when the row fails.
struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

TEST_F(FileTest, TextModeReadsDosLines) {
  // A buffer of 80 holds 79 characters and the NUL, and a CR LF counts as one character. So 78 x's
  // and their newline fit in one line, 79 x's push the newline into a line of its own, and 80 give
  // 79 and then "x\n". Literals are split after \x1a where a hex digit follows, because the escape
  // would otherwise swallow it.
  const std::vector<ReadCase> cases = {
      {"CR LF is one newline", "a\r\nb\r\n", {"a\n", "b\n"}},
      {"bare LF is a newline", "a\nb", {"a\n", "b"}},
      {"lone CR in the middle stays", "a\rb\r\n", {"a\rb\n"}},
      {"lone CR at the end stays", "a\r", {"a\r"}},
      {"CR CR LF keeps one CR", "a\r\r\n", {"a\r\n"}},
      {"Ctrl-Z first ends the text",
       "\x1a"
       "abc\r\n",
       {}},
      {"Ctrl-Z in the middle ends the text",
       "ab\x1a"
       "cd\r\n",
       {"ab"}},
      {"Ctrl-Z last is not read", "ab\r\n\x1a", {"ab\n"}},
      {"CR before Ctrl-Z stays", "a\r\x1a", {"a\r"}},
      {"NUL is an ordinary byte", std::string("a\0b\r\n", 5), {std::string("a\0b\n", 4)}},
      {"78 characters", repeat('x', 78) + "\r\n", {repeat('x', 78) + "\n"}},
      {"79 characters", repeat('x', 79) + "\r\n", {repeat('x', 79), "\n"}},
      {"80 characters", repeat('x', 80) + "\r\n", {repeat('x', 79), "x\n"}},
      {"81 characters", repeat('x', 81) + "\r\n", {repeat('x', 79), "xx\n"}},
      {"empty file", "", {}},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(text_lines(sandbox_, c.bytes, 80), c.lines) << c.name;
  }
  // The smallest limits: one character a line, or none at all.
  EXPECT_EQ(text_lines(sandbox_, "ab\r\n", 2), (std::vector<std::string>{"a", "b", "\n"}));
  // With no room for a character the reader reports the end straight away, although the file still
  // has text.
  EXPECT_EQ(text_lines(sandbox_, "ab\r\n", 1), std::vector<std::string>{});
}

TEST_F(FileTest, TextModeReadsAcrossTheBufferEdge) {
  // A CR LF pair split by the 64 KiB buffer's end is still one newline, and
  // so is one that ends the buffer.
  for (std::size_t before : {64 * 1024 - 1, 64 * 1024 - 2}) {
    // With 65535 x's the CR is the last byte of the first 65536 and the LF opens the next buffer.
    // With 65534 the CR and LF are the last two bytes of the first.
    std::string bytes = repeat('x', before) + "\r\nlast\r\n";
    // The longest line needs 65535 characters, a newline and a NUL, 65537 bytes in all, so 70000
    // keeps it from being cut.
    std::vector<std::string> lines = text_lines(sandbox_, bytes, 70000);
    ASSERT_EQ(lines.size(), 2u) << before;
    EXPECT_EQ(lines[0], repeat('x', before) + "\n");
    EXPECT_EQ(lines[1], "last\n");
  }
}

TEST_F(FileTest, ShortLinesReadTheSameWhereverTheBufferEnds) {
  // Lines of every length up to 90 and every line end, over three buffers and
  // up to a Ctrl-Z in the last, against the DOS rules done the slow way.
  std::string bytes;
  const char* ends[] = {"\r\n", "\n", "\r\r\n", "\rx\r\n"};
  // The length repeats after 91 rounds and the line end after 4. These share no factor, so each
  // length meets each line end within 364 rounds, about 17 KB, well before the loop stops at
  // 196608 bytes.
  for (int i = 0; bytes.size() < 3 * 64 * 1024; ++i) {
    bytes += repeat(static_cast<char>('a' + i % 26), static_cast<std::size_t>(i % 91));
    bytes += ends[i % 4];
  }
  bytes +=
      "last\x1a"
      "not read\r\n";
  std::vector<std::string> expected;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\x1a') break;
    // A CR goes only when an LF follows it directly. "\r\r\n" therefore keeps its first CR, and
    // "\rx\r\n" keeps the one before the x.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    line += c;
    // 79 is the buffer of 80 less its NUL. A line cut here leaves its newline to the next round,
    // so 79 letters and a line end give two entries.
    if (c == '\n' || line.size() == 79) {
      expected.push_back(line);
      line.clear();
    }
  }
  // The "last" before the Ctrl-Z has no newline, so the loop leaves it in `line`, and it still
  // counts as a line.
  if (!line.empty()) expected.push_back(line);
  EXPECT_EQ(text_lines(sandbox_, bytes, 80), expected);
}

TEST_F(FileTest, ReadingAfterCloseFindsNothing) {
  // The closed stream's buffer is gone, though lines were waiting in it.
  sandbox_.write_file("c/DISK/in.txt", "one\r\ntwo\r\nthree\r\n");
  DosFile file;
  ASSERT_TRUE(file.open("in.txt", OpenMode::kRead, DataMode::kText));
  char buffer[80];
  std::size_t length = 0;
  ASSERT_NE(file.read_line(buffer, sizeof buffer, &length), nullptr);
  EXPECT_TRUE(file.close());
  EXPECT_EQ(file.read_line(buffer, sizeof buffer, &length), nullptr);
  EXPECT_EQ(file.read_char(), DosFile::kEnd);
}

TEST_F(FileTest, ReadLineEndsOnAReadError) {
  // Reading the start of this process's own memory file fails with EIO.
#ifdef _WIN32
  GTEST_SKIP() << "a real read error needs Linux's /proc/self/mem";
#else
  ASSERT_EQ(symlink("/proc/self/mem", sandbox_.path("c/DISK/mem").c_str()), 0);
#endif
  DosFile file;
  // Opening succeeds; the error comes with the first read, so a caller has to look at error()
  // after a null line and not just at open().
  ASSERT_TRUE(file.open("mem", OpenMode::kRead, DataMode::kText));
  char buffer[80];
  // Starts at a value other than 0, so that the check below proves read_line() set the length on
  // failure too.
  std::size_t length = 7;
  EXPECT_EQ(file.read_line(buffer, sizeof buffer, &length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_NE(file.error(), 0);
}

TEST_F(FileTest, BinaryModeReadsLinesUpToTheirLineFeed) {
  // In binary mode the CR stays, Ctrl-Z is an ordinary byte, and the bytes after the last LF come
  // back as a line without one. The explicit 8 is the count of bytes in the literal.
  EXPECT_EQ(text_lines(sandbox_, std::string("a\r\nb\x1a\rc\r", 8), 80, DataMode::kBinary),
            (std::vector<std::string>{"a\r\n", "b\x1a\rc\r"}));
}

TEST_F(FileTest, BinaryWritesOfAnySizeKeepEveryByte) {
  std::string expected;
  FileChange change;
  ASSERT_TRUE(change.lock("out.bin"));
  // The stream comes from the FileChange, and the test neither closes nor deletes it; commit()
  // finishes the file.
  DosFile* file = change.write_anew(DataMode::kBinary);
  ASSERT_NE(file, nullptr);
  // Small chunks stand before and after ones near or above 64 KiB, so bytes still waiting from a
  // small write must reach the file ahead of a large one that follows.
  for (std::size_t size : {1u, 7u, 1000u, 70000u, 3u, 65535u, 2u}) {
    std::string chunk;
    // 7 shares no factor with 256, so a long chunk runs through all 256 byte values before it
    // repeats, CR, LF and Ctrl-Z among them. Adding the size gives these chunks different starting
    // bytes, which shows up chunks that are swapped.
    for (std::size_t i = 0; i < size; ++i) chunk += static_cast<char>((i * 7 + size) % 256);
    EXPECT_TRUE(file->write(chunk.data(), chunk.size()));
    expected += chunk;
  }
  EXPECT_TRUE(change.commit());
  // The new file, typed in small letters, has a host name in capitals.
  EXPECT_EQ(sandbox_.read_file("c/DISK/OUT.BIN"), expected);
}

// A copy moves bytes between binary streams just opened; a text stream's
// bytes are not the file's.
TEST_F(FileTest, ACopyFromATextStreamIsRefused) {
  sandbox_.write_file("c/DISK/in.txt", "a\r\nb\x1a");
  DosFile in;
  ASSERT_TRUE(in.open("in.txt", OpenMode::kRead, DataMode::kText));
  FileChange change;
  ASSERT_TRUE(change.lock("out.bin"));
  // The target is binary, as a copy needs, so the refusal below is down to the text mode of the
  // source.
  ASSERT_NE(change.write_anew(DataMode::kBinary), nullptr);
  EXPECT_FALSE(change.copy_from(in));
  EXPECT_EQ(last_error(), EINVAL);
  change.rollback();
  // The whole folder is compared, so a leftover OUT.BIN or temporary file would fail the test as
  // well.
  EXPECT_EQ(sandbox_.tree("c/DISK"),
            (std::map<std::string, std::string>{{"in.txt", "a\r\nb\x1a"}}));
}

TEST_F(FileTest, BinaryModeReadsBytesUnchanged) {
  // The length is given because the bytes hold a NUL, at which a plain literal would end.
  std::string bytes("a\r\n\x1a\0z", 6);
  sandbox_.write_file("c/DISK/in.bin", bytes);
  DosFile file;
  ASSERT_TRUE(file.open("IN.BIN", OpenMode::kRead, DataMode::kBinary));
  char buffer[16];
  EXPECT_EQ(file.read(buffer, sizeof buffer), 6u);
  EXPECT_EQ(std::string(buffer, 6), bytes);
  // A read at the end of the file returns 0 bytes.
  EXPECT_EQ(file.read(buffer, sizeof buffer), 0u);
  EXPECT_TRUE(file.close());
}

TEST_F(FileTest, TextModeWritesCrLfAndNothingElse) {
  FileChange change;
  ASSERT_TRUE(change.lock("c:\\out.txt"));
  DosFile* file = change.write_anew(DataMode::kText);
  ASSERT_NE(file, nullptr);
  // Each LF becomes CR LF, a CR without an LF passes unchanged, and no Ctrl-Z is added at the end.
  EXPECT_TRUE(file->write_text("one\ntwo\rthree\n\n"));
  EXPECT_TRUE(change.commit());
  EXPECT_EQ(sandbox_.read_file("c/OUT.TXT"), "one\r\ntwo\rthree\r\n\r\n");
}

TEST_F(FileTest, UpdateInTextModeDropsATrailingCtrlZOnly) {
  struct Case {
    std::string before;
    std::string after;
  };
  // One Ctrl-Z goes, and only when it is the very last byte: two of them leave one, and one in the
  // middle stays with the text behind it. Nothing is written here, so opening and closing for
  // update is enough to change the file.
  for (const Case& c : std::vector<Case>{{"x\r\n\x1a", "x\r\n"},
                                         {"x\x1ay", "x\x1ay"},
                                         {"\x1a\x1a", "\x1a"},
                                         {"\x1a", ""},
                                         {"", ""}}) {
    sandbox_.write_file("c/CONFIG.ZAM", c.before);
    DosFile file;
    ASSERT_TRUE(file.open("c:\\config.zam", OpenMode::kUpdate, DataMode::kText));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(sandbox_.read_file("c/CONFIG.ZAM"), c.after);
  }
  // Binary update leaves the Ctrl-Z alone.
  sandbox_.write_file("c/f.bin", "x\x1a");
  DosFile file;
  ASSERT_TRUE(file.open("c:\\f.bin", OpenMode::kUpdate, DataMode::kBinary));
  EXPECT_TRUE(file.close());
  EXPECT_EQ(sandbox_.read_file("c/f.bin"), "x\x1a");
}

TEST_F(FileTest, ReadsTheLastCharacterThenAppendsAtThePhysicalEnd) {
  struct Case {
    std::string before;
    int last;
    std::string after;
  };
  for (const Case& c : std::vector<Case>{{"a\r\n", '\n', "a\r\nz\r\n"},
                                         {"a", 'a', "az\r\n"},
                                         {"a\x1a"
                                          "b\r\n",
                                          '\n',
                                          "a\x1a"
                                          "b\r\nz\r\n"},
                                         {"a\r", '\r', "a\rz\r\n"}}) {
    sandbox_.write_file("c/config.zam", c.before);
    DosFile file;
    ASSERT_TRUE(file.open("c:\\CONFIG.ZAM", OpenMode::kUpdate, DataMode::kText));
    // This goes to the last byte of the file, not to the end of the text at a Ctrl-Z. In the third
    // case the next read gives the '\n' behind the Ctrl-Z, and the "z" is then added after that.
    ASSERT_TRUE(file.seek_before_end());
    EXPECT_EQ(file.read_char(), c.last) << c.before;
    ASSERT_TRUE(file.seek_end());
    EXPECT_TRUE(file.write_text("z\n"));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(sandbox_.read_file("c/config.zam"), c.after);
  }
}

TEST_F(FileTest, SeekBeforeEndOfAnEmptyFileFails) {
  sandbox_.write_file("c/empty", "");
  DosFile file;
  ASSERT_TRUE(file.open("c:\\empty", OpenMode::kUpdate, DataMode::kText));
  // An empty file has no last character to step back to. The call returns false and leaves the
  // stream usable.
  EXPECT_FALSE(file.seek_before_end());
  EXPECT_TRUE(file.close()) << "the failed seek is no stream error";
}

TEST_F(FileTest, ReadingAfterWritingSeesTheWrittenText) {
  sandbox_.write_file("c/new.txt", "");
  DosFile file;
  ASSERT_TRUE(file.open("c:\\new.txt", OpenMode::kUpdate, DataMode::kText));
  EXPECT_TRUE(file.write_text("one\ntwo\n"));
  ASSERT_TRUE(file.seek(0));
  char line[80];
  std::size_t length = 0;
  ASSERT_NE(file.read_line(line, sizeof line, &length), nullptr);
  EXPECT_STREQ(line, "one\n");
  // The file holds "one\r\ntwo\r\n" and the line read took 5 bytes, so writing goes on at offset
  // 5, however far the buffer had read ahead. "2\r\n" covers the three bytes of "two", and the old
  // CR LF behind it remains.
  EXPECT_TRUE(file.write_text("2\n"));
  EXPECT_TRUE(file.close());
  EXPECT_EQ(sandbox_.read_file("c/new.txt"), "one\r\n2\r\n\r\n");
}

TEST_F(FileTest, SeekBackPatchesABinaryFile) {
  FileChange change;
  ASSERT_TRUE(change.lock("MINE.VTR"));
  DosFile* file = change.write_anew(DataMode::kBinary);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->write_text(std::string(8, '\0')));
  // Offsets count from the start of the file: "ab" replaces bytes 2 and 3, and the length stays 8.
  ASSERT_TRUE(file->seek(2));
  EXPECT_TRUE(file->write_text("ab"));
  EXPECT_TRUE(change.commit());
  EXPECT_EQ(sandbox_.read_file("c/DISK/MINE.VTR"), std::string("\0\0ab\0\0\0\0", 8));
}

TEST_F(FileTest, OpenFailuresSetTheLastError) {
  sandbox_.make_dir("c/folder");
  DosFile file;
  EXPECT_FALSE(file.open("missing.in", OpenMode::kRead, DataMode::kText));
  EXPECT_EQ(last_error(), ENOENT);
  // Update mode needs an existing file and does not create one.
  EXPECT_FALSE(file.open("missing.in", OpenMode::kUpdate, DataMode::kText));
  EXPECT_EQ(last_error(), ENOENT);
  FileChange change;
  EXPECT_FALSE(change.lock("c:\\nodir\\x"));
  EXPECT_EQ(last_error(), ENOENT);
  EXPECT_FALSE(file.open("c:\\folder", OpenMode::kRead, DataMode::kText));
  EXPECT_EQ(last_error(), EISDIR);
  // A failed open leaves the stream closed, and the same object can be tried again, as the calls
  // above do.
  EXPECT_FALSE(file.is_open());
}

TEST_F(FileTest, CloseReportsAWriteErrorOfAFullDevice) {
  std::string full = test_support::full_device();
  if (full.empty()) GTEST_SKIP() << "no always-full device on this host";
  // Drive F: holds the device: through a link of the sandbox's where the
  // host makes one, so that a slip of the layer never writes into the
  // system's own device folder; else it is that folder.
  std::string folder = full.substr(0, full.find_last_of("/\\"));
  sandbox_.make_dir("f");
  if (test_support::make_symlink(full, sandbox_.path("f/full"))) folder = sandbox_.path("f");
  std::string map = "c=" + sandbox_.path("c") + ";f=" + folder;
  set_environment(make_environment(parse_drive_map(map.c_str(), "", ""), sandbox_.path("c")));
  // A device is written as it is, without a temporary file.
  FileChange change;
  ASSERT_TRUE(change.lock("f:\\full"));
  DosFile* file = change.write_anew(DataMode::kBinary);
  ASSERT_NE(file, nullptr);
  // Eight bytes fit in the buffer, so the write succeeds, and the full device is noticed only when
  // commit() sends them out.
  EXPECT_TRUE(file->write_text("buffered"));
  EXPECT_FALSE(change.commit());
  EXPECT_EQ(file->error(), ENOSPC);
  EXPECT_EQ(last_error(), ENOSPC);

  // A large write goes straight to the device and fails at once.
  ASSERT_TRUE(change.lock("f:\\full"));
  file = change.write_anew(DataMode::kBinary);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->write_text(std::string(1 << 17, 'x')));
  // The error sticks: these four bytes would fit in the buffer like "buffered" above, but the
  // stream has already failed.
  EXPECT_FALSE(file->write_text("more"));
  EXPECT_FALSE(change.commit());
}

TEST_F(FileTest, DriveFoldersMayHaveNamesBeyondAscii) {
  // Host names are UTF-8 inside the layer on every host; Windows wants them
  // as UTF-16, so each call converts.
  const std::string folder = "Zo\xc3\xab dos";
  sandbox_.write_file(folder + "/ZAM/CONFIG.ZAM", "sound=on\r\n");
  std::string map = "c=" + sandbox_.path(folder);
  set_environment(make_environment(parse_drive_map(map.c_str(), "", ""), sandbox_.path(folder)));
  DosFile file;
  ASSERT_TRUE(file.open("c:\\zam\\config.zam", OpenMode::kUpdate, DataMode::kText));
  // An update stream starts at the beginning, so without this seek "driver" would overwrite
  // "sound=on".
  ASSERT_TRUE(file.seek_end());
  EXPECT_TRUE(file.write_text("driver\n"));
  EXPECT_TRUE(file.close());
  FileChange change;
  ASSERT_TRUE(change.lock("c:\\zam\\vtr.pth"));
  DosFile* pointer = change.rewrite(DataMode::kText);
  ASSERT_NE(pointer, nullptr);
  EXPECT_TRUE(pointer->write_text("c:\\vtr\n"));
  EXPECT_TRUE(change.commit());
  EXPECT_TRUE(make_directory("c:\\vtr"));
  // The tree lists a folder with a trailing slash and no content. The new file and folder have
  // capital names, though they were typed in small letters.
  EXPECT_EQ(sandbox_.tree(folder),
            (std::map<std::string, std::string>{{"ZAM/", ""},
                                                {"ZAM/CONFIG.ZAM", "sound=on\r\ndriver\r\n"},
                                                {"ZAM/VTR.PTH", "c:\\vtr\r\n"},
                                                {"VTR/", ""}}));
}

TEST_F(FileTest, ReadCharStopsAtCtrlZUntilASeek) {
  sandbox_.write_file("c/f",
                      "a\x1a"
                      "b");
  DosFile file;
  ASSERT_TRUE(file.open("c:\\f", OpenMode::kRead, DataMode::kText));
  EXPECT_EQ(file.read_char(), 'a');
  EXPECT_EQ(file.read_char(), DosFile::kEnd);
  EXPECT_EQ(file.read_char(), DosFile::kEnd);
  // The Ctrl-Z holds the stream at its end, however often it is read, until a seek clears that.
  // The 'b' behind it can then be read, and the next kEnd is the real end of the file.
  ASSERT_TRUE(file.seek_before_end());
  EXPECT_EQ(file.read_char(), 'b');
  EXPECT_EQ(file.read_char(), DosFile::kEnd);
}

TEST_F(FileTest, ReadAllTakesTheWholeFileOrStopsPastTheLimit) {
  // 204807 bytes, which is three buffers of 64 KiB and a part of a fourth.
  const std::string big(200 * 1024 + 7, 'b');
  sandbox_.write_file("c/DISK/BIG.BIN", big);
  DosFile file;
  ASSERT_TRUE(file.open("big.bin", OpenMode::kRead, DataMode::kBinary));
  std::string bytes;
  // A limit equal to the file's size still takes the whole file.
  EXPECT_TRUE(file.read_all(&bytes, big.size()));
  EXPECT_EQ(bytes, big);
  file.close();
  ASSERT_TRUE(file.open("big.bin", OpenMode::kRead, DataMode::kBinary));
  bytes.clear();
  // The result is true past the limit too, so a caller must compare the size of `bytes` with its
  // limit to notice a file that is too large.
  EXPECT_TRUE(file.read_all(&bytes, 1000));
  EXPECT_GT(bytes.size(), 1000u) << "past the limit, so that the caller can tell";
  EXPECT_LT(bytes.size(), big.size()) << "but not all of a file too large";
  EXPECT_EQ(bytes, big.substr(0, bytes.size()));
  file.close();
}

// What a stream opened for update has written goes to the file first, and
// the reading goes on from where the writing ended.
TEST_F(FileTest, ReadAllAfterAWriteReadsOnWhereTheWriteEnded) {
  sandbox_.write_file("c/DISK/f.bin", "0123456789");
  DosFile file;
  ASSERT_TRUE(file.open("f.bin", OpenMode::kUpdate, DataMode::kBinary));
  // The two bytes replace "01" and leave the position at 2, where read_all() goes on with
  // "23456789".
  ASSERT_TRUE(file.write("ab", 2));
  std::string bytes;
  EXPECT_TRUE(file.read_all(&bytes, 100));
  EXPECT_EQ(bytes, "23456789");
  EXPECT_TRUE(file.close());
  EXPECT_EQ(sandbox_.read_file("c/DISK/f.bin"), "ab23456789");
}

}  // namespace
}  // namespace dos
