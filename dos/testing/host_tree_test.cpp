/*
 * Lays out one known tree in a memory host and in a real folder, reads each back with
 * read_host_tree, and compares the result both with the layout and with the tree the holder
 * reports itself. Failures are checked through the return value and errno.
 */
#include "dos/testing/host_tree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

#include "dos/host/host.h"
#include "dos/testing/memory_host.h"
#include "tests/support/sandbox.h"

namespace dos {
namespace {

using Tree = std::map<std::string, std::string>;

// Has empty folders, an empty file, and bytes that a text conversion would change: a line end of
// two characters, a NUL and 0x1A. The length 2 is given because a plain literal would end at the
// NUL.
const Tree kLaidOut = {{"a/", ""},          {"a/b/", ""},    {"a/b/deep.txt", "deep\r\n"},
                       {"a/empty.bin", ""}, {"e/", ""},      {"top", std::string("\0\x1a", 2)},
                       {"zz/", ""},         {"zz/last", "x"}};

TEST(HostTreeTest, ReadsWhatTheMemoryHostHolds) {
  MemoryHost host;
  for (const auto& [path, bytes] : kLaidOut) {
    if (path.back() == '/') {
      ASSERT_TRUE(host.add_dir("/top-folder/" + path)) << path;
    } else {
      ASSERT_TRUE(host.add_file("/top-folder/" + path, bytes)) << path;
    }
  }
  Tree tree;
  ASSERT_TRUE(read_host_tree(host, "/top-folder", &tree));
  EXPECT_EQ(tree, kLaidOut);
  EXPECT_EQ(tree, host.tree("/top-folder"));
  // Shows that each file opened for reading was closed again.
  EXPECT_EQ(host.open_files(), 0u);
}

TEST(HostTreeTest, ReadsWhatTheRealHostHolds) {
  test_support::Sandbox sandbox;
  for (const auto& [path, bytes] : kLaidOut) {
    if (path.back() == '/') {
      sandbox.make_dir(path);
    } else {
      sandbox.write_file(path, bytes);
    }
  }
  RealHost host;
  Tree tree;
  ASSERT_TRUE(read_host_tree(host, sandbox.root(), &tree));
  EXPECT_EQ(tree, kLaidOut);
  EXPECT_EQ(tree, sandbox.tree());
}

TEST(HostTreeTest, AFolderThatCannotBeListedIsAFailure) {
  MemoryHost host;
  host.add_file("/f", "x");
  Tree tree;
  EXPECT_FALSE(read_host_tree(host, "/missing", &tree));
  EXPECT_EQ(errno, ENOENT);
  // A file in the place of the folder must be told apart from a missing one.
  EXPECT_FALSE(read_host_tree(host, "/f", &tree));
  EXPECT_EQ(errno, ENOTDIR);
}

}  // namespace
}  // namespace dos
