// Linux only: the settings tests keep their registry in a file of their own,
// never in the user's, and a registry that cannot be written.
#include <winlinux.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cfgfixture.h"

namespace {

// One registry file per test program run, removed afterwards.
class RegistryFile : public ::testing::Environment {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/jxcfg.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    WinSetRegistryFile(File().c_str());
  }
  void TearDown() override {
    WinSetRegistryFile(nullptr);
    for (const char* name : {"/registry", "/registry.lock", "/registry.bad", "/plain"})
      unlink((Dir + name).c_str());
    rmdir(Dir.c_str());
  }
  std::string File() const { return Dir + "/registry"; }
  std::string Dir;
};

RegistryFile* const TheRegistry =
    static_cast<RegistryFile*>(::testing::AddGlobalTestEnvironment(new RegistryFile));

using RegistryTrouble = CfgTest;

TEST_F(RegistryTrouble, AnUnwritableRegistryChangesNothingAndSaysNothing) {
  // Below a plain file nothing can be created.
  std::string plain = TheRegistry->Dir + "/plain";
  FILE* f = fopen(plain.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  std::string impossible = plain + "/registry";
  WinSetRegistryFile(impossible.c_str());
  CfgOption(Setting::CommandPrefix).Value = "kept:";
  SaveOptions(CfgAll().First, CfgAll().Last);
  LoadOptions();
  WinSetRegistryFile(TheRegistry->File().c_str());
  EXPECT_EQ(CfgParam("CommandPrefix"), "kept:");
  EXPECT_TRUE(Host.Messages.empty());
}

TEST_F(RegistryTrouble, AnUnreadableStoreLoadsTheDefaults) {
  Store("CommandPrefix", REG_SZ, std::string("x:\0", 3));
  {
    FILE* f = fopen(TheRegistry->File().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("not a registry", f);
    fclose(f);
  }
  LoadOptions();
  EXPECT_EQ(CfgParam("CommandPrefix"), "zven:");
  EXPECT_TRUE(Host.Messages.empty());
}

// The ANSI registry calls under wine refuse a key path this long (the cut
// one and "\JX-ZVEN" make 263 characters), so only our own registry can
// show the cut.
TEST_F(RegistryTrouble, LoadUsesAtMost255CharactersOfTheHostKey) {
  Host.RootKey = std::string(kRoot) + "\\" + std::string(300, 'p');
  Host.Install();
  Store("CommandPrefix", REG_SZ, std::string("long:\0", 6));
  LoadOptions();
  EXPECT_EQ(CfgParam("CommandPrefix"), "long:");
}

}  // namespace
