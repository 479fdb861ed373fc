#include "dos/made_up_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dos {
namespace {

// A run of agreeing names that spans many blocks, and one name in its
// middle that a new name does not agree with, put there after the run was
// laid out: the walk must stop at it, not pass the stretch of blocks it
// stands in as a whole.
TEST(MadeUpNamesTest, AWalkStopsAtANameThatCameIntoAStretchLater) {
  std::vector<std::string> names;
  std::vector<unsigned> numbers;
  for (int i = 1000; i < 5000; ++i) {
    names.push_back("XYZ~" + std::to_string(i));
    numbers.push_back(static_cast<unsigned>(i));
  }
  // XYZ~35 sorts between XYZ~3499 and XYZ~3500, in a block the run filled
  // before its last, and XYZABCDE compares with it over five characters,
  // not three.
  names.push_back("XYZ~35");
  numbers.push_back(35);
  MadeUpNames list(names, numbers);
  for (std::size_t i = 0; i + 1 < names.size(); ++i) list.insert(i, names[i]);
  EXPECT_EQ(list.next_number("XYZABCDE"), 5000u) << "the whole run agrees";
  list.insert(names.size() - 1, names.back());
  // Halving meets XYZ~2999, the middle name; the walk from there stops in
  // front of XYZ~35, which a name of a shorter stem agrees with.
  EXPECT_EQ(list.next_number("XYZABCDE"), 3500u);
  EXPECT_EQ(list.next_number("XYZ"), 5000u);
}

}  // namespace
}  // namespace dos
