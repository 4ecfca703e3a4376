// The module's copies of the host records, and the message lookup.
#include <gtest/gtest.h>

#include <cstring>

#include "mess/mess.h"
#include "plugin/farapi.h"
#include "testhost/testhost.h"

namespace {

// The records are 2-byte packed: on 64-bit their pointers are misaligned, so
// they are compared as copies, never bound to references.
template <typename T>
T V(T v) {
  return v;
}

TEST(FarApi, CopiesBothRecordsAndPointsFsfAtItsOwnCopy) {
  testhost::TestHost host;
  host.ModuleNumber = 42;
  host.RootKey = "Software\\Far\\Users\\u\\Plugins";
  const PluginStartupInfo* handed = nullptr;
  const FarStandardFunctions* handedFsf = nullptr;
  host.WithStartupInfo([&](const PluginStartupInfo* info) {
    handed = info;
    handedFsf = info->FSF;
    SetFarStartupInfo(info);
  });
  // The host's temporaries are scrambled by now; our copies must not care.
  EXPECT_EQ(FarInfo.ModuleNumber, 42);
  EXPECT_STREQ(FarInfo.RootKey, "Software\\Far\\Users\\u\\Plugins");
  EXPECT_EQ(std::string(FarInfo.ModuleName), host.ModuleName);
  EXPECT_EQ(V(FarInfo.FSF), &FarFsf);
  EXPECT_NE(static_cast<const void*>(&FarInfo), static_cast<const void*>(handed));
  EXPECT_NE(static_cast<const void*>(&FarFsf), static_cast<const void*>(handedFsf));
  ASSERT_NE(V(FarFsf.MkTemp), nullptr);
  char name[MAX_PATH] = {};
  EXPECT_EQ(FarFsf.MkTemp(name, "JX~"), name);
  EXPECT_EQ(host.MkTemps.size(), 1u);
}

TEST(FarApi, TakesOnlyWhatAShorterRecordHolds) {
  testhost::TestHost host;
  PluginStartupInfo info = host.StartupInfo();
  FarStandardFunctions fsf = *info.FSF;
  info.FSF = &fsf;
  // A host that knows the record only up to the standard functions.
  info.StructSize = static_cast<int>(offsetof(PluginStartupInfo, ShowHelp));
  fsf.StructSize = static_cast<int>(offsetof(FarStandardFunctions, MkTemp));
  SetFarStartupInfo(&info);
  EXPECT_EQ(V(FarInfo.GetMsg), V(info.GetMsg));
  EXPECT_EQ(V(FarInfo.DialogEx), nullptr);
  EXPECT_EQ(V(FarInfo.DefDlgProc), nullptr);
  EXPECT_EQ(V(FarFsf.MkTemp), nullptr);
  EXPECT_EQ(V(FarFsf.FarRecursiveSearch), V(fsf.FarRecursiveSearch));
  EXPECT_EQ(V(FarInfo.FSF), &FarFsf);
  host.Install();
}

TEST(FarApi, NoRecordLeavesZeroCopies) {
  SetFarStartupInfo(nullptr);
  EXPECT_EQ(V(FarInfo.GetMsg), nullptr);
  EXPECT_EQ(V(FarFsf.MkTemp), nullptr);
  EXPECT_EQ(V(FarInfo.FSF), &FarFsf);
}

TEST(Mess, AsksTheLowSevenBitsAndReturnsTheHostTextUnchanged) {
  testhost::TestHost host;
  host.Install();
  const struct {
    unsigned Id;
    int Asked;
  } cases[] = {{0, 0}, {5, 5}, {59, 59}, {127, 127}, {128, 0}, {130, 2}, {255, 127}};
  for (const auto& c : cases) {
    host.GetMsgIds.clear();
    const char* text = Msg(c.Id);
    ASSERT_EQ(host.GetMsgIds.size(), 1u) << c.Id;
    EXPECT_EQ(host.GetMsgIds[0], c.Asked) << c.Id;
    EXPECT_EQ(std::string(text), "M" + std::to_string(c.Asked));
  }
  // The very pointer the host gave, not a copy.
  EXPECT_EQ(Msg(3), Msg(3 + 128));
}

TEST(Mess, ReadsTheCurrentLanguage) {
  testhost::TestHost host;
  host.Install();
  host.SetLanguage({"Zven", "Listing"});
  EXPECT_STREQ(Msg(1), "Listing");
  host.SetLanguage({"\x87\xA2\xA5\xAD", "\x91\xAF\xA8\xE1\xAE\xAA"});
  EXPECT_STREQ(Msg(0), "\x87\xA2\xA5\xAD");
}

}  // namespace
