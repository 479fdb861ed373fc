#include "dos/host/name_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dos {
namespace {

// Taking a name out of the block moves the names after it up, at every
// place in the list; the names stay whole, empty ones among them.
TEST(NameListTest, ANameTakenOutLeavesTheOthersWhole) {
  const std::vector<std::string> names = {".", "..", "", "large folder entry 1", "AREA01.VTR"};
  for (std::size_t at = 0; at < names.size(); ++at) {
    NameList list(names);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    std::vector<std::string> left = names;
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
    EXPECT_EQ(list.to_strings(), left) << at;
    list.push_back("NEW.TXT");
    left.push_back("NEW.TXT");
    EXPECT_EQ(list.to_strings(), left) << at;
    EXPECT_EQ(std::find(list.begin(), list.end(), "NEW.TXT").index(), left.size() - 1) << at;
  }
}

}  // namespace
}  // namespace dos
