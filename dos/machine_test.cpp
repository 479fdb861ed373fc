#include "dos/machine.h"

#include <gtest/gtest.h>

#include <memory>

#include "dos/testing/memory_host.h"

namespace dos {
namespace {

// Code of the layer with no machine alive must never fall back to the real
// disk: it ends the process, and says why.
TEST(MachineDeathTest, TheLayerWithoutAMachineEndsTheProcess) {
  EXPECT_DEATH(current_machine(), "no machine alive");
}

TEST(MachineDeathTest, MachinesEndInTheReverseOrderOfTheirMaking) {
  EXPECT_DEATH(
      {
        MemoryHost host;
        auto first = std::make_unique<Machine>(host);
        Machine second(host);
        first.reset();
      },
      "reverse order");
}

TEST(MachineTest, TheNewestMachineIsCurrentAndTheOneBeforeComesBack) {
  MemoryHost host;
  Machine outer(host);
  {
    Machine inner(host);
    EXPECT_EQ(&current_machine(), &inner);
  }
  EXPECT_EQ(&current_machine(), &outer);
}

}  // namespace
}  // namespace dos
