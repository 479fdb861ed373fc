/*
 * Checks the key sort and the database writer on small tables built in memory, with no list file
 * read. A Fixes fills the table and data area in the form the list reader leaves them. The sort
 * test compares whole keys; the writer tests pass the same structure through a locked file change,
 * one comparing the finished file byte for byte, the other expecting a full device to surface at
 * commit.
 */
#include "generator/fix_database.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dos/file_change.h"
#include "dos/testing/test_drives.h"

namespace vtr {
namespace {

// A table of fixes with `names`, numbered in the order given, and words
// 1 to 5 plus ten times the fix number.
struct Fixes {
  explicit Fixes(const std::vector<std::string>& names) : table(new FixTable()) {
    // Points into this same object, so a Fixes has to stay where it was built.
    data.bytes = bytes;
    for (const std::string& name : names) {
      int number = table->count++;
      table->kind[number] = kKindUserFix;
      table->record_offset[number] = static_cast<std::uint32_t>(data.used);
      for (int w = 1; w <= kRecordWords; ++w) {
        int word = w + 10 * number;
        bytes[data.used++] = static_cast<unsigned char>(word & 0xFF);
        bytes[data.used++] = static_cast<unsigned char>(word >> 8);
      }
      table->name_area_size += static_cast<std::uint32_t>(name.size() + kEntryOverhead);
      std::string key =
          name + " " + std::string(5 - std::to_string(number).size(), '0') + std::to_string(number);
      // Copies no terminator: the parentheses in new FixTable() zero the slots, so the byte behind
      // the key is already NUL.
      std::memcpy(table->sort_key[number], key.data(), key.size());
    }
  }

  // The keys in the order sort_fix_names gives.
  std::vector<std::string> sorted_keys() const {
    std::vector<std::string> keys;
    for (int number : sort_fix_names(*table)) keys.emplace_back(table->sort_key[number]);
    return keys;
  }

  std::unique_ptr<FixTable> table;
  unsigned char bytes[kDataAreaSize] = {};
  DataArea data;
};

TEST(SortFixNamesTest, OrdersWholeKeysByUnsignedBytes) {
  struct Case {
    const char* name;
    std::vector<std::string> names;
    std::vector<std::string> sorted;
  };
  // The suffix case turns on the fifth byte: "AB 0 00001" has a space where "AB 00000" has a zero,
  // so the longer name comes first.
  const std::vector<Case> cases = {
      {"none", {}, {}},
      {"reversed", {"C", "B", "A"}, {"A 00002", "B 00001", "C 00000"}},
      {"equal names keep input order",
       {"ALPHA", "B", "ALPHA"},
       {"ALPHA 00000", "ALPHA 00002", "B 00001"}},
      {"the suffix takes part", {"AB", "AB 0", "AB\t"}, {"AB\t 00002", "AB 0 00001", "AB 00000"}},
      {"capitals before small letters", {"a", "Z", "_"}, {"Z 00001", "_ 00002", "a 00000"}},
      {"high bytes last",
       {"\xe9T\xc3", "ZULU", "\x80"},
       {"ZULU 00001", "\x80 00002", "\xe9T\xc3 00000"}},
      {"empty name first", {"A", ""}, {" 00001", "A 00000"}},
      {"keys differing past eight bytes",
       {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345Z", "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345A"},
       {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345A 00001", "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345Z 00000"}},
  };
  for (const Case& c : cases) {
    Fixes fixes(c.names);
    EXPECT_EQ(fixes.sorted_keys(), c.sorted) << c.name;
  }
}

class WriteFixDatabaseTest : public dos::DrivesTest {
 protected:
  std::string write(Fixes& fixes) {
    dos::FileChange change;
    EXPECT_TRUE(change.lock("MINE.VTR"));
    dos::DosFile* output = change.write_anew(dos::DataMode::kBinary);
    // ASSERT macros return without a value and cannot be used in a function returning a string,
    // hence the separate null check.
    EXPECT_NE(output, nullptr);
    if (output != nullptr) {
      // Adds the data offset to the record offsets in place, so write a Fixes only once.
      EXPECT_TRUE(write_fix_database(*output, fixes.table.get(), fixes.data));
    }
    EXPECT_TRUE(change.commit());
    return sandbox_.read_file("c/DISK/MINE.VTR");
  }
};

TEST_F(WriteFixDatabaseTest, WritesTheGoldenBytes) {
  Fixes fixes({"BETA", "AL"});
  std::string expected("VTR USER FIX DATABASE", 21);
  expected += std::string(13, '\0');
  expected += "\xff\xff";
  expected += std::string("\x9e\x0b\x00\x00", 4);  // D = 2956 + 10 + 8
  // Cells take four bytes, 27 to a row, with A counting as 1: (A, L) is 27 + 12 = 39 and (B, E) is
  // 2 * 27 + 5 = 59.
  std::string index(kIndexSize, '\0');
  index.replace(4 * 39, 4, std::string("\x8c\x0b\x00\x00", 4));  // (A, L): AL at 2956
  index.replace(4 * 59, 4, std::string("\x94\x0b\x00\x00", 4));  // (B, E): BETA at 2964
  expected += index;
  // The literal is split before the name because a hex escape takes in any hex digits that follow,
  // here the A. The explicit length keeps the NUL bytes.
  expected += std::string(
      "\x06\xa8\x0b\x00\x00"
      "AL\0",
      8);  // fix 1 at D + 10
  expected += std::string(
      "\x06\x9e\x0b\x00\x00"
      "BETA\0",
      10);  // fix 0 at D
  // Records stay in input order, so BETA's words 1 to 5 precede AL's 11 to 15, low byte first.
  expected += std::string("\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00", 10);
  expected += std::string("\x0b\x00\x0c\x00\x0d\x00\x0e\x00\x0f\x00", 10);
  EXPECT_EQ(write(fixes), expected);
  EXPECT_EQ(fixes.table->record_offset[0], 0xb9eu);
  EXPECT_EQ(fixes.table->record_offset[1], 0xba8u);
}

TEST_F(WriteFixDatabaseTest, ReportsAFullDisk) {
  // /dev/full takes the file's place: every write fails with ENOSPC.
  std::string full = test_support::full_device();
  if (full.empty()) GTEST_SKIP() << "no always-full device on this host";
  if (!test_support::make_symlink(full, sandbox_.path("c/DISK/MINE.VTR")))
    GTEST_SKIP() << "this host does not let the test make a symbolic link";
  Fixes fixes({"ALPHA"});
  dos::FileChange change;
  ASSERT_TRUE(change.lock("MINE.VTR"));
  dos::DosFile* output = change.write_anew(dos::DataMode::kBinary);
  ASSERT_NE(output, nullptr);
  // The result is not looked at: the checks below rely on commit and on the error the stream
  // keeps.
  write_fix_database(*output, fixes.table.get(), fixes.data);
  EXPECT_FALSE(change.commit());
  EXPECT_EQ(output->error(), ENOSPC);
}

}  // namespace
}  // namespace vtr
