#include "dos/drive_map.h"

#include <gtest/gtest.h>

#include <ostream>

namespace dos {
namespace {

// The host's separator, which joins a folder and a name.
#ifdef _WIN32
#define HOST_SEP "\\"
#else
#define HOST_SEP "/"
#endif

struct MapCase {
  const char* value;  // nullptr: DOSDRIVES not set
  const char* home;
  const char* c_folder;
  const char* d_folder;
  std::size_t bad_entries;
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << (c.value ? c.value : "(unset)"); }

class DriveMapTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(DriveMapTest, ReadsLettersAndFolders) {
  const MapCase& c = GetParam();
  DriveMap map = parse_drive_map(c.value, c.home, "/start");
  EXPECT_EQ(map.folders[2], c.c_folder) << (c.value ? c.value : "(unset)");
  EXPECT_EQ(map.folders[3], c.d_folder) << (c.value ? c.value : "(unset)");
  EXPECT_EQ(map.bad_entries.size(), c.bad_entries) << (c.value ? c.value : "(unset)");
}

INSTANTIATE_TEST_SUITE_P(
    Values, DriveMapTest,
    ::testing::Values(MapCase{nullptr, "/home/ann", "/home/ann" HOST_SEP "dos", "", 0},
                      MapCase{nullptr, "", "", "", 0},
                      MapCase{"", "/home/ann", "", "", 0},
                      MapCase{"c=/x/c;D=/mnt/cd", "/home/ann", "/x/c", "/mnt/cd", 0},
                      MapCase{"C:=/x/c;", "", "/x/c", "", 0},
                      MapCase{" c = /x/c ;; d=/y ", "", "/x/c", "/y", 0},
                      MapCase{"c=drives/c", "", "/start" HOST_SEP "drives/c", "", 0},
                      MapCase{"c=/a;c=/b", "", "/a", "", 0},
                      MapCase{"c/x;1=/a;cd=/x;d=;=/z;d=/ok", "", "", "/ok", 5}));

TEST(DriveIndexTest, TakesLettersInEitherCase) {
  EXPECT_EQ(drive_index('a'), 0);
  EXPECT_EQ(drive_index('C'), 2);
  EXPECT_EQ(drive_index('z'), 25);
  EXPECT_EQ(drive_index('1'), -1);
  EXPECT_EQ(drive_index('@'), -1);
}

}  // namespace
}  // namespace dos
