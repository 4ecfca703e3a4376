// Linux only: the export tests keep their settings store in a file of their
// own, so neither the user's settings nor earlier runs change what they see.
#include <winlinux.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class RegistryFile : public ::testing::Environment {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/jxexp.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    WinSetRegistryFile((Dir + "/registry").c_str());
  }
  void TearDown() override {
    WinSetRegistryFile(nullptr);
    for (const char* name : {"/registry", "/registry.lock", "/registry.bad"}) unlink((Dir + name).c_str());
    rmdir(Dir.c_str());
  }
  std::string Dir;
};

::testing::Environment* const TheRegistry = ::testing::AddGlobalTestEnvironment(new RegistryFile);

}  // namespace
