// The account that fixbuild --check gives of a fix list: the lines that the
// reader takes otherwise than a person reading the list would, each with
// what the reader made of it. It works from the reader's own account of a
// reading (fix_list.h), so it explains the rules and can never apply rules
// of its own.
#ifndef VANTREL_GENERATOR_LIST_CHECK_H_
#define VANTREL_GENERATOR_LIST_CHECK_H_

#include <string>

#include "generator/fix_list.h"

namespace vtr {

// One line for each line of the list, read as `reading` says and ended as
// `result` says (anything but kReadError), that is read otherwise than it
// looks: "line N: " and what was read, each line ending in a newline; ""
// when the list reads as it looks. `list_name` is the file's name as
// fixbuild's messages give it.
std::string explain_reading(const ListReading& reading, const ListResult& result,
                            const char* list_name);

}  // namespace vtr

#endif  // VANTREL_GENERATOR_LIST_CHECK_H_
