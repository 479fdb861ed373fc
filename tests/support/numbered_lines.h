// Configuration text of many short lines, each of them different, for the
// tests that need a file longer than a page or a locator line among others.
#ifndef VANTREL_TESTS_SUPPORT_NUMBERED_LINES_H_
#define VANTREL_TESTS_SUPPORT_NUMBERED_LINES_H_

#include <cstdio>
#include <string>

namespace test_support {

// The lines "line<first>\r\n" to "line<last>\r\n", three digits each.
inline std::string numbered_lines(int first, int last) {
  std::string text;
  char line[16];
  for (int i = first; i <= last; ++i) {
    std::snprintf(line, sizeof line, "line%03d\r\n", i);
    text += line;
  }
  return text;
}

}  // namespace test_support

#endif  // VANTREL_TESTS_SUPPORT_NUMBERED_LINES_H_
