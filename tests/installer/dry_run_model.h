// What a dry run of the installer says it would do, done to a sandbox tree
// by a plain model of each line: the tree the real run must then leave. The
// model knows the drives C: and D: of the installer's end-to-end fixture,
// the install disk in disk/, and the DOS names of our tests' files.
#ifndef VANTREL_TESTS_INSTALLER_DRY_RUN_MODEL_H_
#define VANTREL_TESTS_INSTALLER_DRY_RUN_MODEL_H_

#include <map>
#include <string>

namespace install_test {

using Tree = std::map<std::string, std::string>;

// `tree` (a whole sandbox, as Sandbox::tree() lists it) with every change
// that the dry run's standard output `out` tells made to it; a file that a
// removal puts back gets what it held in `originals`, the tree before the
// installation. A line the model cannot follow fails the test, and so does
// a host file or folder named beside a changed path that is not the tree's
// entry for it.
Tree apply_dry_run(const std::string& out, Tree tree, const Tree& originals = {});

}  // namespace install_test

#endif  // VANTREL_TESTS_INSTALLER_DRY_RUN_MODEL_H_
