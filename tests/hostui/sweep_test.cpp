// The names the sweep of dead runs' leftovers takes for the host's own: every
// temporary name the host makes, and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "host/term/private.h"
#include "host/term/sweep.h"

namespace {

TEST(Sweep, TakesEveryNameTheHostMakes) {
  for (const char* prefix : {"ZVS", "ZVH", "ZHB", "zvh"}) {
    const std::string name = host::PrivateName(prefix);
    unsigned long pid = 0;
    EXPECT_TRUE(host::IsRunLeftoverName(name, pid)) << name;
    EXPECT_EQ(std::to_string(pid), name.substr(name.find('-') + 1, name.rfind('-') - name.find('-') - 1));
  }
}

TEST(Sweep, LeavesOtherNames) {
  static const char* const kOthers[] = {
      "ZVS-123",                     // no random part
      "ZVS-123-ABC",                 // a random part too short to be ours
      "ZVS-123-abcdefghijkl",        // lower case: not ours
      "ZVS--ABCDEFGHIJKL",           // no pid
      "ZVS-12a-ABCDEFGHIJKL",        // no number
      "ZVS-12345678901-ABCDEFGHIJ",  // a pid longer than any
      "ZVSX-123-ABCDEFGHIJKL",       // another prefix
      "zvs-123-ABCDEFGHIJKL",        // the prefix in another case
      "ZVS-123-ABCDEFGHIJKL.tmp",    // more after it
      "payments.txt",
  };
  for (const char* name : kOthers) {
    unsigned long pid = 0;
    EXPECT_FALSE(host::IsRunLeftoverName(name, pid)) << name;
  }
}

}  // namespace
