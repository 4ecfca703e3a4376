// The ten exported functions, called the way the host calls them: through a
// scripted host record, with the host's own argument conventions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/config.h"
#include "far/far.h"
#include "jxzven/jxzven.h"
#include "testhost/testhost.h"


namespace {

const HANDLE NoHandle = INVALID_HANDLE_VALUE;

// The host's records are packed, so on 64-bit their pointer fields may sit
// off their natural alignment: they are compared as copies.
template <class T>
T Ptr(T value) {
  return value;
}

class ExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Saved = CfgOptions;
    Host.RootKey = "Software\\JxzvenTest\\Exports";
    Host.WithStartupInfo([](const PluginStartupInfo* info) { SetStartupInfo(info); });
  }
  void TearDown() override { CfgOptions = Saved; }

  static void SetOpt(const std::string& name, const std::string& value) {
    for (auto& o : CfgOptions)
      if (o.Name == name) {
        o.Value = value;
        return;
      }
    FAIL() << "no setting " << name;
  }

  // A documents file in the host's scratch folder; its name as the host
  // hands it over.
  std::string Doc(const std::string& name, const std::string& bytes) {
    std::string path = Host.TempDir() + "\\" + name;
    EXPECT_TRUE(testhost::TestHost::WriteTextFile(path, bytes));
    return path;
  }

  HANDLE OpenFile(const std::string& path, const std::string& firstBytes) {
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    return OpenFilePlugin(name.data(), reinterpret_cast<const unsigned char*>(firstBytes.data()),
                          static_cast<int>(firstBytes.size()));
  }

  PluginInfo Info() {
    PluginInfo info;
    std::memset(&info, 0, sizeof info);
    GetPluginInfo(&info);
    return info;
  }

  testhost::TestHost Host;
  TxxPluginOptions Saved;
};

const char* const GoodFile =
    "ZVEN3:HDR\r\n"
    "XAB7 head|NU3:123|EE:\r\n"
    "XAB7 other|NU2:45|EE:\r\n"
    "EOF\r\n";

TEST_F(ExportsTest, DefaultInfoHidesThePanelsEntryAndOffersNoPrefix) {
  PluginInfo info = Info();
  EXPECT_EQ(info.StructSize, static_cast<int>(sizeof(PluginInfo)));
  EXPECT_EQ(info.Flags, static_cast<DWORD>(PF_DISABLEPANELS));
  EXPECT_EQ(Ptr(info.CommandPrefix), nullptr);
  EXPECT_EQ(info.DiskMenuStringsNumber, 0);
  ASSERT_EQ(info.PluginMenuStringsNumber, 1);
  ASSERT_EQ(info.PluginConfigStringsNumber, 1);
  EXPECT_STREQ(info.PluginMenuStrings[0], "M0");
  EXPECT_STREQ(info.PluginConfigStrings[0], "M0");
}

TEST_F(ExportsTest, FlagsFollowTheMenuSettings) {
  struct Case {
    const char* panels;
    const char* editor;
    const char* viewer;
    DWORD flags;
  } cases[] = {
      {"+", "+", "+", PF_EDITOR | PF_VIEWER},  // 12
      {"", "", "", PF_DISABLEPANELS},          // 2
      {"1", "", "x", PF_VIEWER},
      {"  ", "+", "", PF_DISABLEPANELS | PF_EDITOR},  // blanks count as off
  };
  for (const Case& c : cases) {
    SetOpt("Allow_OPEN_PLUGINSMENU", c.panels);
    SetOpt("Allow_OPEN_EDITOR", c.editor);
    SetOpt("Allow_OPEN_VIEWER", c.viewer);
    EXPECT_EQ(Info().Flags, c.flags) << c.panels << "/" << c.editor << "/" << c.viewer;
  }
}

TEST_F(ExportsTest, DiskMenuAndPrefixWhenSwitchedOn) {
  SetOpt("Allow_OPEN_DISKMENU", "+");
  SetOpt("Allow_OPEN_COMMANDLINE", "+");
  PluginInfo info = Info();
  ASSERT_EQ(info.DiskMenuStringsNumber, 1);
  EXPECT_STREQ(info.DiskMenuStrings[0], "M0");
  ASSERT_NE(Ptr(info.CommandPrefix), nullptr);
  EXPECT_STREQ(info.CommandPrefix, "zven:");

  // A prefix handed out earlier stays readable after the setting changed.
  const char* before = info.CommandPrefix;
  SetOpt("CommandPrefix", "docs");
  EXPECT_STREQ(Info().CommandPrefix, "docs");
  EXPECT_STREQ(before, "zven:");
}

TEST_F(ExportsTest, MenuTextsAreFetchedAgainAfterALanguageSwitch) {
  Info();
  Host.SetLanguage({"Documents JX"});
  PluginInfo info = Info();
  EXPECT_STREQ(info.PluginMenuStrings[0], "Documents JX");
  EXPECT_STREQ(info.PluginConfigStrings[0], "Documents JX");
}

TEST_F(ExportsTest, OpenFilePluginTakesOnlyFilesWithTheMagic) {
  std::string good = Doc("pay.txt", GoodFile);
  HANDLE h = OpenFile(good, GoodFile);
  ASSERT_NE(h, NoHandle);
  ASSERT_NE(h, nullptr);
  ClosePlugin(h);

  std::string other = Doc("other.txt", "zven3:lower case\r\n");
  EXPECT_EQ(OpenFile(other, "zven3:lower case\r\n"), NoHandle);
  EXPECT_EQ(OpenFile(good, "ZVEN3"), NoHandle);  // fewer than six bytes
  EXPECT_EQ(OpenFilePlugin(nullptr, nullptr, 0), NoHandle);  // Shift-F1 asks without a file
  std::vector<char> name(good.begin(), good.end());
  name.push_back('\0');
  EXPECT_EQ(OpenFilePlugin(name.data(), nullptr, 100), NoHandle);

  SetOpt("Allow_OPEN_FILE", "");
  EXPECT_EQ(OpenFile(good, GoodFile), NoHandle);
  EXPECT_TRUE(Host.Messages.empty());
}

TEST_F(ExportsTest, OpenFilePluginOnAVanishedFileFailsSilently) {
  EXPECT_EQ(OpenFile(Host.TempDir() + "\\missing.txt", GoodFile), NoHandle);
  EXPECT_TRUE(Host.Messages.empty());
}

TEST_F(ExportsTest, CommandLineOpensRelativeToTheActivePanel) {
  Doc("cmd.txt", GoodFile);
  testhost::TestHost::SetCurDir(Host.ActivePanel, Host.TempDir());
  std::string typed = "  cmd.txt";

  // Off by default: nothing opens.
  EXPECT_EQ(OpenPlugin(OPEN_COMMANDLINE, reinterpret_cast<INT_PTR>(typed.c_str())), NoHandle);

  SetOpt("Allow_OPEN_COMMANDLINE", "+");
  HANDLE h = OpenPlugin(OPEN_COMMANDLINE, reinterpret_cast<INT_PTR>(typed.c_str()));
  ASSERT_NE(h, NoHandle);
  OpenPluginInfo opi;
  std::memset(&opi, 0, sizeof opi);
  GetOpenPluginInfo(h, &opi);
  ASSERT_NE(Ptr(opi.HostFile), nullptr);
  EXPECT_EQ(std::string(opi.HostFile), Host.TempDir() + "\\cmd.txt");
  ClosePlugin(h);

  std::string missing = "nosuch.txt";
  EXPECT_EQ(OpenPlugin(OPEN_COMMANDLINE, reinterpret_cast<INT_PTR>(missing.c_str())), NoHandle);
  EXPECT_EQ(OpenPlugin(OPEN_COMMANDLINE, 0), NoHandle);
  EXPECT_TRUE(Host.Messages.empty());
}

TEST_F(ExportsTest, CommandLineTakesOnePairOfQuotesOff) {
  Doc("my docs.txt", GoodFile);
  testhost::TestHost::SetCurDir(Host.ActivePanel, Host.TempDir());
  SetOpt("Allow_OPEN_COMMANDLINE", "+");
  struct {
    std::string Typed;
    bool Opens;
  } cases[] = {
      {"\"my docs.txt\"", true},
      {"  \"my docs.txt\"  ", true},  // blanks around the quotes go first
      {"my docs.txt", true},
      {"\"" + Host.TempDir() + "\\my docs.txt\"", true},
      {"\"\"my docs.txt\"\"", false},  // only one pair comes off
      {"\"my docs.txt", false},
      {"my docs.txt\"", false},
      {"\"\"", false},
      {"\"", false},
  };
  for (const auto& c : cases) {
    HANDLE h = OpenPlugin(OPEN_COMMANDLINE, reinterpret_cast<INT_PTR>(c.Typed.c_str()));
    EXPECT_EQ(h != NoHandle, c.Opens) << c.Typed;
    if (h == NoHandle) continue;
    OpenPluginInfo opi;
    std::memset(&opi, 0, sizeof opi);
    GetOpenPluginInfo(h, &opi);
    ASSERT_NE(Ptr(opi.HostFile), nullptr);
    EXPECT_EQ(std::string(opi.HostFile), Host.TempDir() + "\\my docs.txt") << c.Typed;
    ClosePlugin(h);
  }
  EXPECT_TRUE(Host.Messages.empty());
}

TEST_F(ExportsTest, MenusNeverOpenAnything) {
  for (auto& o : CfgOptions)
    if (o.Kind == okCheckBox) o.Value = "+";
  for (int from : {OPEN_DISKMENU, OPEN_PLUGINSMENU, OPEN_FINDLIST, OPEN_SHORTCUT, OPEN_EDITOR, OPEN_VIEWER})
    EXPECT_EQ(OpenPlugin(from, 0), NoHandle) << from;
}

TEST_F(ExportsTest, PanelRoundTrip) {
  std::string good = Doc("round.txt", GoodFile);
  HANDLE h = OpenFile(good, GoodFile);
  ASSERT_NE(h, NoHandle);

  OpenPluginInfo opi;
  std::memset(&opi, 0, sizeof opi);
  GetOpenPluginInfo(h, &opi);
  EXPECT_STREQ(opi.PanelTitle, "round.txt [ZVEN3:HDR]");

  PluginPanelItem* items = nullptr;
  int count = 0;
  EXPECT_EQ(GetFindData(h, &items, &count, OPM_FIND), 0);  // never in find mode
  ASSERT_EQ(GetFindData(h, &items, &count, 0), 1);
  ASSERT_EQ(count, 2);

  // The host views the second item in a fresh folder given without a
  // trailing backslash.
  std::string dest = Host.TempDir();
  std::vector<char> destBuf(dest.begin(), dest.end());
  destBuf.push_back('\0');
  EXPECT_EQ(GetFiles(h, &items[1], 1, 0, destBuf.data(), OPM_SILENT | OPM_VIEW), 1);
  std::string page;
  EXPECT_TRUE(testhost::TestHost::ReadTextFile(dest + "\\" + items[1].FindData.cFileName, page));
  EXPECT_NE(page.find("NU: 45"), std::string::npos) << page;
  EXPECT_EQ(GetFiles(h, &items[1], 1, 0, destBuf.data(), OPM_SILENT), 0);  // neither view nor edit
  EXPECT_EQ(GetFiles(h, &items[0], 2, 0, destBuf.data(), OPM_VIEW), 0);   // two items at once

  FreeFindData(h, items, count);
  FreeFindData(h, items, count);  // a second release does nothing
  ClosePlugin(h);
  EXPECT_EQ(Host.OpenScreens(), 0u);
}

TEST_F(ExportsTest, FailuresInsideThePanelAnswerZero) {
  std::string good = Doc("fail.txt", GoodFile);
  HANDLE h = OpenFile(good, GoodFile);
  ASSERT_NE(h, NoHandle);

  // A name mask the formatter rejects ends the listing; the host gets 0.
  SetOpt("PanelDocsDocNumberMask", "%d");
  PluginPanelItem* items = nullptr;
  int count = 0;
  EXPECT_EQ(GetFindData(h, &items, &count, 0), 0);

  // A name that is no plain file name gets no page, and no file is made.
  SetOpt("PanelDocsDocNumberMask", "..\\%4:s");
  ASSERT_EQ(GetFindData(h, &items, &count, 0), 1);
  std::string dest = Host.TempDir();
  std::vector<char> destBuf(dest.begin(), dest.end());
  destBuf.push_back('\0');
  EXPECT_EQ(GetFiles(h, &items[0], 1, 0, destBuf.data(), OPM_SILENT | OPM_VIEW), 0);
  EXPECT_FALSE(testhost::TestHost::FileExists(dest + "\\..\\000000"));
  EXPECT_STREQ(items[0].FindData.cFileName, "..\\000000");
  FreeFindData(h, items, count);

  // An empty destination is a request the module cannot serve.
  ASSERT_EQ(GetFindData(h, &items, &count, 0), 1);
  char empty[1] = {0};
  EXPECT_EQ(GetFiles(h, &items[0], 1, 0, empty, OPM_SILENT | OPM_VIEW), 0);
  FreeFindData(h, items, count);
  ClosePlugin(h);

  // Calls on no panel at all are harmless.
  EXPECT_EQ(GetFindData(NoHandle, &items, &count, 0), 0);
  GetOpenPluginInfo(nullptr, nullptr);
  FreeFindData(NoHandle, nullptr, 0);
  ClosePlugin(NoHandle);
  EXPECT_EQ(Host.OpenScreens(), 0u);
}

TEST_F(ExportsTest, ConfigureAnswersZero) {
  Host.MenuResults.push_back(-1);  // the user leaves the group menu
  EXPECT_EQ(Configure(0), 0);
  ASSERT_EQ(Host.Menus.size(), 1u);
  EXPECT_EQ(Host.Menus[0].Items.size(), 3u);
}

}  // namespace
