// A host folder's tree as the host itself shows it: read through list_dir,
// stat_path, open_file and read_file alone, so that a host that keeps its
// files some other way (one that stands in front of another and answers for
// it) can be held to a host whose tree is known. The form is that of
// MemoryHost::tree() and of the sandbox's tree(): each path relative to the
// folder, with its bytes; folders with a trailing "/" and no content.
#ifndef VANTREL_DOS_TESTING_HOST_TREE_H_
#define VANTREL_DOS_TESTING_HOST_TREE_H_

#include <map>
#include <string>

#include "dos/host/host.h"

namespace dos {

// Fills *tree with everything below folder `dir` of `host`; false, with
// errno set, at the first call that fails.
bool read_host_tree(Host& host, const std::string& dir, std::map<std::string, std::string>* tree);

}  // namespace dos

#endif  // VANTREL_DOS_TESTING_HOST_TREE_H_
