/*
 * Checks how paths are split, joined and judged absolute under POSIX and Windows rules; this is
 * string work alone, so both families are tested on any host.
 */
#include "dos/host/host_conventions.h"

#include <gtest/gtest.h>

#include <string>

namespace dos {
namespace {

constexpr HostPaths kPosix{HostFamily::kPosix};
constexpr HostPaths kWindows{HostFamily::kWindows};

TEST(HostPathsTest, SplitJoinAndRootFollowTheFamily) {
  struct Case {
    HostPaths paths;
    const char* path;
    const char* parent;
    bool absolute;
  } cases[] = {
      {kPosix, "/home/ann/dos", "/home/ann", true},
      {kPosix, "/dos", "/", true},
      {kPosix, "dos", ".", false},
      // On POSIX a backslash is part of a name.
      {kPosix, "/x/a\\b", "/x", true},
      {kPosix, "C:\\dos", ".", false},
      {kWindows, "C:\\Users\\ann", "C:\\Users", true},
      {kWindows, "C:\\dos", "C:\\", true},
      {kWindows, "C:/dos/x", "C:/dos", true},
      {kWindows, "\\\\server\\share\\x", "\\\\server\\share", true},
      {kWindows, "dos\\x", "dos", false},
      // Only a letter names a drive.
      {kWindows, "1:\\x", "1:\\", false},
  };
  for (const Case& c : cases) {
    // The path is printed on failure, since the failing line is the same for every case.
    EXPECT_EQ(c.paths.parent_of(c.path), c.parent) << c.path;
    EXPECT_EQ(c.paths.is_absolute(c.path), c.absolute) << c.path;
  }
  EXPECT_EQ(kPosix.join("/home", "dos"), "/home/dos");
  EXPECT_EQ(kPosix.join("/", "dos"), "/dos");
  // An empty folder adds no separator: "/dos" would move a relative name to the root.
  EXPECT_EQ(kPosix.join("", "dos"), "dos");
  EXPECT_EQ(kWindows.join("C:\\Users", "ann"), "C:\\Users\\ann");
  // Windows takes the final slash as a separator too, so no backslash follows it.
  EXPECT_EQ(kWindows.join("C:/", "dos"), "C:/dos");
  EXPECT_TRUE(kWindows.is_separator('\\'));
  EXPECT_FALSE(kPosix.is_separator('\\'));
}

}  // namespace
}  // namespace dos
