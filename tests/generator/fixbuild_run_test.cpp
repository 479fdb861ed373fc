// End-to-end tests of fixbuild: the real program, run in C:\VTR of a fresh
// sandbox drive, with exact output, exact statuses and the exact bytes of
// every file it leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "generator/fix_database_layout.h"
#include "tests/generator/vtrdump_check.h"
#include "tests/support/sandbox.h"

namespace {

using test_support::RunResult;

const std::string kBanner =
    "\nTesmara (R) User-Defined Fix VTR Database Generator"
    "\nCopyright (C) the Vantrel authors. All rights reserved.\n";

std::string u32(std::uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

std::string u16(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string hex(unsigned value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
  return text;
}

// Fix i of a generated list carries the words 5i + 1 to 5i + 5.
unsigned word_of(int fix, int word) { return static_cast<unsigned>(5 * fix + word + 1); }

// A list of one pair for each name, CR LF line ends.
std::string list_of(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += "U   ";
    for (int w = 0; w < 5; ++w) text += " " + hex(word_of(static_cast<int>(i), w));
    text += "\r\n" + names[i] + "\r\n";
  }
  return text;
}

struct Entry {
  std::string name;
  int fix;
};

// The database for `entries` in sorted order, with index cells set to the
// offsets of the entries given by position, and the records of `fixes`
// generated fixes.
std::string database(const std::vector<Entry>& entries, const std::map<int, int>& cells,
                     int fixes) {
  std::uint32_t names_size = 0;
  for (const Entry& e : entries) names_size += static_cast<std::uint32_t>(e.name.size() + 6);
  std::uint32_t data_offset = 2956 + names_size;

  std::string index(2916, '\0');
  std::string name_area;
  std::vector<std::uint32_t> entry_offsets;
  for (const Entry& e : entries) {
    entry_offsets.push_back(2956 + static_cast<std::uint32_t>(name_area.size()));
    name_area += '\x06' + u32(data_offset + 10 * static_cast<std::uint32_t>(e.fix)) + e.name + '\0';
  }
  for (const auto& cell : cells) index.replace(4 * cell.first, 4, u32(entry_offsets[cell.second]));
  std::string records;
  for (int i = 0; i < fixes; ++i) {
    for (int w = 0; w < 5; ++w) records += u16(word_of(i, w));
  }
  return std::string("VTR USER FIX DATABASE") + std::string(13, '\0') + "\xff\xff" +
         u32(data_offset) + index + name_area + records;
}

constexpr int cell(char first, char second) { return vtr::index_cell(first, second); }

// Runs fixbuild in C:\VTR of `sandbox`, where drive C: is the folder c.
RunResult run_fixbuild(const test_support::Sandbox& sandbox, bool as_nobody = false) {
  test_support::RunOptions options;
  options.cwd = sandbox.path("c/VTR");
  options.env = {{"DOSDRIVES", "c=" + sandbox.path("c")}};
  options.as_nobody = as_nobody;
  return test_support::run_program(FIXBUILD_PROGRAM, {}, options);
}

class FixbuildTest : public ::testing::Test {
 protected:
  FixbuildTest() { sandbox_.make_dir("c/VTR"); }

  RunResult run() { return run_fixbuild(sandbox_); }

  // Runs fixbuild on `list` and returns the MINE.VTR it wrote, after checking
  // that it succeeded silently and left nothing else.
  std::string build(const std::string& list, const std::string& label) {
    sandbox_.write_file("c/VTR/MINE.IN", list);
    RunResult result = run();
    EXPECT_EQ(result.status, 0) << label;
    EXPECT_EQ(result.out, kBanner) << label;
    EXPECT_EQ(result.err, "") << label;
    std::map<std::string, std::string> tree = sandbox_.tree("c/VTR");
    EXPECT_EQ(tree.size(), 2u) << label;
    EXPECT_EQ(tree["MINE.IN"], list) << label;
    expect_vtrdump_accepts(sandbox_, label);
    return tree["MINE.VTR"];
  }

  test_support::Sandbox sandbox_;
};

TEST_F(FixbuildTest, EmptyListGivesTheBareHeader) {
  std::string expected = std::string("VTR USER FIX DATABASE") + std::string(13, '\0') +
                         "\xff\xff\x8c\x0b" + std::string(2, '\0') + std::string(2916, '\0');
  ASSERT_EQ(expected.size(), 2956u);
  EXPECT_EQ(build("", "empty"), expected);
}

TEST_F(FixbuildTest, OneFixByteForByte) {
  std::string vtr = build("U    0001 0002 0003 0004 0005\r\nALPHA\r\n", "ALPHA");
  ASSERT_EQ(vtr.size(), 2956u + 11u + 10u);
  EXPECT_EQ(vtr.substr(36, 4), std::string("\x97\x0b\x00\x00", 4));
  EXPECT_EQ(vtr.substr(196, 4), std::string("\x8c\x0b\x00\x00", 4));  // cell 39, (A, L)
  EXPECT_EQ(vtr.substr(40, 156) + vtr.substr(200, 2756), std::string(2912, '\0'));
  EXPECT_EQ(vtr.substr(2956, 11), std::string("\x06\x97\x0b\x00\x00" "ALPHA\0", 11));
  EXPECT_EQ(vtr.substr(2967), std::string("\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00", 10));
}

TEST_F(FixbuildTest, NamesAreSortedAndIndexedByTheirFirstTwoLetters) {
  struct Case {
    const char* label;
    std::vector<std::string> names;  // in input order
    std::vector<Entry> sorted;
    std::map<int, int> cells;        // cell number to the position of its entry
  };
  const std::vector<Case> cases = {
      {"a run of one pair sets one cell", {"ALPHA", "ALTO"}, {{"ALPHA", 0}, {"ALTO", 1}},
       {{cell('A', 'L'), 0}}},
      {"a one-letter name takes '@'", {"BA", "B"}, {{"B", 1}, {"BA", 0}},
       {{cell('B', '@'), 0}, {cell('B', 'A'), 1}}},
      {"capitals before small letters, compared as capitals", {"alpha", "BETA"},
       {{"BETA", 1}, {"alpha", 0}}, {{cell('B', 'E'), 0}, {cell('B', 'L'), 1}}},
      {"a later name sets a cell again", {"Aa", "A_", "AA"}, {{"AA", 2}, {"A_", 1}, {"Aa", 0}},
       {{cell('A', 'A'), 2}, {cell('A', '@'), 1}}},
      {"duplicates stay in input order",
       {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "ALPHA"},
       {{"ALPHA", 0}, {"ALPHA", 5}, {"BRAVO", 1}, {"CHARLIE", 2}, {"DELTA", 3}, {"ECHO", 4}},
       {{cell('A', 'L'), 0}, {cell('B', 'R'), 2}, {cell('C', 'H'), 3}, {cell('D', 'E'), 4},
        {cell('E', 'C'), 5}}},
      {"an empty name sets no cell", {"ALPHA", ""}, {{"", 1}, {"ALPHA", 0}},
       {{cell('A', 'L'), 1}}},
      {"'[' after capitals goes back to row '@'", {"[X", "BRAVO", "ALPHA"},
       {{"ALPHA", 2}, {"BRAVO", 1}, {"[X", 0}},
       {{cell('A', 'L'), 0}, {cell('B', 'R'), 1}, {cell('@', 'X'), 2}}},
      {"digits use the row in use", {"1A", "2A"}, {{"1A", 0}, {"2A", 1}}, {{cell('@', 'A'), 0}}},
      {"high bytes never raise the letters", {"A\xe9", "ALPHA"}, {{"ALPHA", 1}, {"A\xe9", 0}},
       {{cell('A', 'L'), 0}}},
      {"a high first byte counts as '@'", {"\xe9X"}, {{"\xe9X", 0}}, {{cell('@', 'X'), 0}}},
      {"a lone CR stays in the name", {"A\r"}, {{"A\r", 0}}, {{cell('A', '@'), 0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(build(list_of(c.names), c.label),
              database(c.sorted, c.cells, static_cast<int>(c.names.size())))
        << c.label;
  }
}

TEST_F(FixbuildTest, ReadsListsByTheDosRules) {
  // Each list must give the same database as its plain equivalent.
  const std::string words = "U    0001 0002 0003 0004 0005\r\n";
  const std::string u79 = "U    1 2 3 4 5" + std::string(65, ' ');
  struct Case {
    const char* label;
    std::string list;
    std::string plain;
  };
  const std::vector<Case> cases = {
      {"five-digit numbers keep their last four digits", "U    10001 2 3 4 5\r\nA\r\n",
       words + "A\r\n"},
      {"three numbers, then zeros", "U    1 2 3\r\nA\r\n", "U    1 2 3 0 0\r\nA\r\n"},
      {"digits in columns 2 to 5 are skipped", "U1234 1 2 3 4 5\r\nA\r\n", words + "A\r\n"},
      {"30 spaces drop the pair", words + std::string(30, ' ') + "\r\n" + words + "B\r\n",
       words + "B\r\n"},
      {"29 spaces are an empty name", words + std::string(29, ' ') + "\r\n", words + "\r\n"},
      {"trailing spaces are trimmed", words + "NEW FIX   \r\n", words + "NEW FIX\r\n"},
      {"leading spaces stay", words + "  A\r\n" + words + "A\r\n",
       words + "  A\r\n" + words + "A\r\n"},
      {"a final name line without line end", words + "A\r\n" + words + "B",
       words + "A\r\n" + words + "B\r\n"},
      {"a trailing U line is dropped", words + "A\r\n" + words, words + "A\r\n"},
      {"a stray line ends the list", words + "A\r\n\r\n" + words + "B\r\n", words + "A\r\n"},
      {"a small u ends the list", words + "A\r\nu    1 2 3 4 5\r\nB\r\n", words + "A\r\n"},
      {"Ctrl-Z behind a name ends the file", words + "A\x1a" + "\r\n" + words + "B\r\n",
       words + "A\r\n"},
      {"Ctrl-Z alone drops the U line", words + "A\r\n" + words + "\x1a\r\nB\r\n",
       words + "A\r\n"},
      {"a 79-character U line has an empty name", u79 + "\r\nB\r\n" + words + "C\r\n",
       words + "\r\n"},
      {"an 80-character U line gives its last character as the name", u79 + "Q\r\nB\r\n",
       words + "Q\r\n"},
      {"a 79-character name line ends the list",
       words + "A" + std::string(78, ' ') + "\r\n" + words + "B\r\n", words + "A\r\n"},
      {"signs and prefixes separate numbers", "U    -1 +2 3h 0x1F\r\nA\r\n",
       "U    1 2 3 0 1F\r\nA\r\n"},
  };
  for (const Case& c : cases) {
    std::string plain = build(c.plain, std::string(c.label) + " (plain)");
    EXPECT_EQ(build(c.list, c.label), plain) << c.label;
  }
}

TEST_F(FixbuildTest, FindsItsFilesWhateverTheirCase) {
  sandbox_.write_file("c/VTR/mine.in", list_of({"ALPHA"}));
  sandbox_.write_file("c/VTR/Mine.Vtr", "old");
  RunResult result = run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  std::map<std::string, std::string> tree = sandbox_.tree("c/VTR");
  EXPECT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree["Mine.Vtr"], database({{"ALPHA", 0}}, {{cell('A', 'L'), 0}}, 1));
  expect_vtrdump_accepts(sandbox_, "Mine.Vtr");
}

TEST_F(FixbuildTest, TakesTheTablesToTheirLimits) {
  std::vector<std::string> names;
  std::vector<Entry> sorted;
  for (int i = 0; i < vtr::kMaxFixes; ++i) {
    std::string number = std::to_string(i);
    names.push_back("FIX" + std::string(4 - number.size(), '0') + number + std::string(26, 'Z'));
    sorted.push_back({names.back(), i});
  }
  ASSERT_EQ(names.back().size(), vtr::kMaxNameLength);
  std::string vtr = build(list_of(names), "1,000 fixes of 33 characters");
  EXPECT_EQ(vtr.size(), 2956u + 1000u * 39u + 10000u);
  EXPECT_EQ(vtr, database(sorted, {{cell('F', 'I'), 0}}, vtr::kMaxFixes));
}

// What a run must leave in C:\VTR: MINE.VTR's bytes, or nothing.
std::string database_state(const test_support::Sandbox& sandbox) {
  return sandbox.exists("c/VTR/MINE.VTR") ? sandbox.read_file("c/VTR/MINE.VTR") : "(none)";
}

TEST(FixbuildFailureTest, FailsWithOneReportAndLeavesTheDatabaseAlone) {
  namespace fs = std::filesystem;
  std::vector<std::string> too_many(vtr::kMaxFixes + 1, "X");
  struct Case {
    const char* label;
    std::string list;  // "" for no MINE.IN
    const char* existing_database;  // nullptr for none
    bool read_only_database;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"no list, no database", "", nullptr, false,
       "Unable to open input file MINE.IN\n: No such file or directory\n"},
      {"no list, a read-only database", "", "old", true,
       "Unable to open input file MINE.IN\n: No such file or directory\n"},
      {"a read-only database", list_of({"ALPHA"}), "old", true,
       "Unable to open output file MINE.VTR\n: Permission denied\n"},
      {"the 1,001st fix", list_of(too_many), "old", false,
       "Too many fixes in MINE.IN at line 2001: at most 1000 fit\n"},
      {"a name of 34 characters", list_of({"A", std::string(34, 'N')}), "old", false,
       "Fix name too long in MINE.IN at line 4: at most 33 characters fit\n"},
      {"a read error", "(read error)", "old", false,
       "Unable to read input file MINE.IN\n: Input/output error\n"},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    // Windows has no other user to run as, and no /proc/self/mem.
    if (c.read_only_database || c.list == "(read error)") continue;
#endif
    test_support::Sandbox sandbox;
    sandbox.make_dir("c/VTR");
    if (c.list == "(read error)") {
      // Reading the start of a process's own memory file fails with EIO: a
      // real read error on a list that opened fine.
      fs::create_symlink("/proc/self/mem", sandbox.path("c/VTR/MINE.IN"));
    } else if (!c.list.empty()) {
      sandbox.write_file("c/VTR/MINE.IN", c.list);
    }
    if (c.existing_database) sandbox.write_file("c/VTR/MINE.VTR", c.existing_database);
    // Read-only stops only a user who is not root, and CI runs as root: these
    // runs are made as nobody, in a sandbox opened to everyone.
    sandbox.open_to_everyone();
    if (c.read_only_database) {
      fs::permissions(sandbox.path("c/VTR/MINE.VTR"),
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    std::string before = database_state(sandbox);
    RunResult result = run_fixbuild(sandbox, c.read_only_database);
    EXPECT_EQ(result.status, 1) << c.label;
    EXPECT_EQ(result.out, kBanner) << c.label;
    EXPECT_EQ(result.err, c.err) << c.label;
    EXPECT_EQ(database_state(sandbox), before) << c.label;
  }
}

TEST_F(FixbuildTest, FullDiskIsNeverSuccess) {
  // /dev/full in the place of MINE.VTR: every write fails with ENOSPC.
  sandbox_.write_file("c/VTR/MINE.IN", list_of({"ALPHA"}));
  std::string full = test_support::full_device();
  if (full.empty()) GTEST_SKIP() << "no always-full device on this host";
  if (!test_support::make_symlink(full, sandbox_.path("c/VTR/MINE.VTR")))
    GTEST_SKIP() << "this host does not let the test make a symbolic link";
  RunResult result = run();
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.err, "Unable to write output file MINE.VTR\n: No space left on device\n");
}

TEST_F(FixbuildTest, DiskThatFillsUpMidwayIsNeverSuccess) {
  // A real file system that runs out of room partway through the database:
  // a 100 KiB tmpfs holding a 66 KB list leaves too little for its 52 KB
  // database. Mounting needs root.
  if (!test_support::running_as_root()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  test_support::RunOptions quiet;
  RunResult mounted = test_support::run_program(
      "/bin/mount", {"-t", "tmpfs", "-o", "size=100k", "tmpfs", sandbox_.path("c/VTR")}, quiet);
  if (mounted.status != 0) GTEST_SKIP() << "cannot mount a tmpfs here: " << mounted.err;
  struct Unmount {
    std::string dir;
    ~Unmount() { test_support::run_program("/bin/umount", {dir}, {}); }
  } unmount{sandbox_.path("c/VTR")};

  std::vector<std::string> names;
  for (int i = 0; i < vtr::kMaxFixes; ++i) names.push_back(std::to_string(i) + std::string(28, 'N'));
  sandbox_.write_file("c/VTR/MINE.IN", list_of(names));
  RunResult result = run();
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.err, "Unable to write output file MINE.VTR\n: No space left on device\n");
  // The part that was written went to a file beside it, removed again.
  EXPECT_EQ(sandbox_.tree("c/VTR"),
            (std::map<std::string, std::string>{{"MINE.IN", list_of(names)}}));
}

}  // namespace
