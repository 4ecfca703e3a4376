// The option table, CfgParam, and the settings' life in the registry.
#include <algorithm>
#include <string>
#include <vector>

#include "cfgfixture.h"

namespace {

using Options = CfgTest;

struct Default {
  TxxOptionKind Kind;
  int CaptionMsg, LabelWidth;
  const char* Name;
  const char* Value;
  int EditWidth;
  const char* Mask;
  bool Disabled;
};

const Default kDefaults[CfgOptionCount] = {
    {okGroup, 21, 60, "", "", 0, "", false},
    {okCheckBox, 22, 56, "Allow_OPEN_FILE", "+", 0, "", false},
    {okCheckBox, 23, 56, "Allow_OPEN_DISKMENU", "", 0, "", true},
    {okCheckBox, 24, 56, "Allow_OPEN_PLUGINSMENU", "", 0, "", true},
    {okCheckBox, 25, 56, "Allow_OPEN_EDITOR", "", 0, "", true},
    {okCheckBox, 26, 56, "Allow_OPEN_VIEWER", "", 0, "", true},
    {okCheckBox, 27, 56, "Allow_OPEN_FINDLIST", "", 0, "", true},
    {okCheckBox, 28, 56, "Allow_OPEN_SHORTCUT", "", 0, "", true},
    {okCheckBox, 29, 56, "Allow_OPEN_COMMANDLINE", "", 0, "", false},
    {okEdit, 30, 33, "CommandPrefix", "zven:", 20, "", false},
    {okGroup, 31, 55, "", "", 0, "", false},
    {okEdit, 32, 35, "PanelDocsDocNumberMask", "%4:s.%1:3s(%2:1s)", 25, "", false},
    {okCheckBox, 33, 50, "PanelDocsSizeAsSumma", "", 0, "", false},
    {okCheckBox, 34, 50, "PanelDocsFullScreen", "", 0, "", false},
    {okSeparator, 35, 0, "", "", 0, "", false},
    {okEdit, 36, 20, "PanelDocsColumnTypes", "N,C0,D,C4,C5", 30, "", false},
    {okEdit, 37, 20, "PanelDocsColumnWidths", "13,13,5,0,1", 30, "", false},
    {okSeparator, 38, 0, "", "", 0, "", false},
    {okEdit, 39, 20, "PanelDocsStatusTypes", "N,C0,D,C4", 30, "", false},
    {okEdit, 40, 20, "PanelDocsStatusWidths", "13,13,5,0", 30, "", false},
    {okGroup, 47, 55, "", "", 0, "", false},
    {okCheckBox, 48, 56, "DocTxtShowSubTags", "", 0, "", false},
    {okEdit, 49, 50, "DocTxtGlobalWidth", " 78", 3, "###", false},
    {okEdit, 50, 50, "DocTxtTagDescriptWidth", " 15", 3, "###", false},
};

TEST_F(Options, CompiledInTableAndConstants) {
  for (int i = 0; i < CfgOptionCount; ++i) {
    const TxxPluginOption& o = CfgOptions[i];
    const Default& d = kDefaults[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(o.Kind, d.Kind);
    EXPECT_EQ(o.CaptionMsg, d.CaptionMsg);
    EXPECT_EQ(o.LabelWidth, d.LabelWidth);
    EXPECT_EQ(o.Name, d.Name);
    EXPECT_EQ(o.Value, d.Value);
    EXPECT_EQ(o.EditWidth, d.EditWidth);
    EXPECT_EQ(o.Mask, d.Mask);
    EXPECT_EQ(o.Disabled, d.Disabled);
  }
  EXPECT_EQ(CfgLineSeparator, '\x0C');
  EXPECT_EQ(CfgRegRoot, HKEY_CURRENT_USER);
  EXPECT_EQ(std::string(CfgRegSubKey), "JX-ZVEN");
  EXPECT_EQ(CfgMarginX, 3);
  EXPECT_EQ(CfgMarginY, 1);
  EXPECT_EQ(static_cast<unsigned char>(CfgBoxChar), 196);
  EXPECT_EQ(okGroup, 0);
  EXPECT_EQ(okEditorButton, 6);
}

TEST_F(Options, CfgParamReadsByExactName) {
  EXPECT_EQ(CfgParam("Allow_OPEN_FILE"), "+");
  EXPECT_EQ(CfgParam("CommandPrefix"), "zven:");
  EXPECT_EQ(CfgParam("DocTxtGlobalWidth"), " 78");
  EXPECT_EQ(CfgParam("Allow_OPEN_COMMANDLINE"), "");
  // The empty name is the first entry without a name: no box.
  EXPECT_EQ(CfgParam(""), "");
  EXPECT_TRUE(Host.Messages.empty());
}

TEST_F(Options, CfgParamOfAnUnknownNameWarnsAndAnswersEmpty) {
  for (const std::string name : {"allow_open_file", "Nope", "CommandPrefix "}) {
    Host.Messages.clear();
    EXPECT_EQ(CfgParam(name), "") << name;
    ASSERT_EQ(Host.Messages.size(), 1u);
    const testhost::MessageCall& m = Host.Messages[0];
    EXPECT_EQ(m.HelpTopic, "Configure");
    EXPECT_EQ(m.Flags, 0x10001u);
    EXPECT_EQ(m.ButtonsNumber, 0);
    EXPECT_EQ(m.PluginNumber, Host.ModuleNumber);
    EXPECT_EQ(m.Items, (std::vector<std::string>{"M0", "internal error in function CfgParam",
                                                  "unknown ParamName:", name}));
  }
}

TEST_F(Options, LoadWithoutStoredKeyKeepsTheDefaults) {
  LoadOptions();
  for (int i = 0; i < CfgOptionCount; ++i) EXPECT_EQ(CfgOptions[i].Value, kDefaults[i].Value) << i;
}

TEST_F(Options, LoadTakesStringsOnlyAndTrustsNoSize) {
  struct Case {
    const char* Name;
    DWORD Type;
    std::string Data;
    std::string Expected;
  };
  const std::string big(100000, 'w');
  const std::vector<Case> cases = {
      // An empty string turns a default "+" off.
      {"Allow_OPEN_FILE", REG_SZ, std::string("\0", 1), ""},
      // Disabled entries load like all others.
      {"Allow_OPEN_DISKMENU", REG_SZ, std::string("+\0", 2), "+"},
      // Not strings: the default stays.
      {"CommandPrefix", REG_EXPAND_SZ, std::string("x:\0", 3), "zven:"},
      {"PanelDocsColumnTypes", REG_DWORD, std::string("\1\0\0\0", 4), "N,C0,D,C4,C5"},
      {"PanelDocsColumnWidths", REG_BINARY, std::string("9,9\0", 4), "13,13,5,0,1"},
      {"PanelDocsStatusTypes", REG_MULTI_SZ, std::string("N\0\0", 3), "N,C0,D,C4"},
      // Without terminator the text ends at the stored size.
      {"DocTxtGlobalWidth", REG_SZ, "120", "120"},
      // A zero-length string is empty.
      {"PanelDocsStatusWidths", REG_SZ, "", ""},
      // Bytes after the first zero are not part of the text.
      {"PanelDocsDocNumberMask", REG_SZ, std::string("%4:s\0garbage", 12), "%4:s"},
      // Large values come whole.
      {"DocTxtTagDescriptWidth", REG_SZ, big + '\0', big},
      // Any text is taken as it stands.
      {"Allow_OPEN_COMMANDLINE", REG_SZ, std::string("  \0", 3), "  "},
      // Names match as the registry matches them.
      {"docTxtShowSubTags", REG_SZ, std::string("1\0", 2), "1"},
  };
  for (const Case& c : cases) Store(c.Name, c.Type, c.Data);
  Store("Unrelated", REG_SZ, std::string("u\0", 2));
  LoadOptions();
  for (const Case& c : cases) {
    // The registry matches names ignoring case; CfgParam matches them exactly.
    std::string name = c.Name;
    if (name == "docTxtShowSubTags") name = "DocTxtShowSubTags";
    EXPECT_EQ(CfgParam(name), c.Expected) << c.Name;
  }
  EXPECT_TRUE(Host.Messages.empty());
  // Entries without a stored value keep their defaults.
  EXPECT_EQ(CfgParam("PanelDocsSizeAsSumma"), "");
}

TEST_F(Options, SaveWritesTheNamedEntriesAsTerminatedStrings) {
  CfgOptions[9].Value = "";  // CommandPrefix empty: one zero byte
  SaveOptions(0, 23);
  EXPECT_EQ(StoredValues().size(), 19u);
  for (int i = 0; i < CfgOptionCount; ++i) {
    if (CfgOptions[i].Name.empty()) continue;
    Stored s;
    ASSERT_TRUE(Find(CfgOptions[i].Name, s)) << i;
    EXPECT_EQ(s.Type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(s.Data, CfgOptions[i].Value + '\0');
  }
  Stored prefix;
  ASSERT_TRUE(Find("CommandPrefix", prefix));
  EXPECT_EQ(prefix.Data, std::string(1, '\0'));
}

TEST_F(Options, SaveSkipsIndexesOutsideTheTable) {
  const struct {
    int First, Last;
    std::vector<std::string> Names;
  } cases[] = {
      {-5, 2, {"Allow_OPEN_FILE", "Allow_OPEN_DISKMENU"}},
      {21, 99, {"DocTxtShowSubTags", "DocTxtGlobalWidth", "DocTxtTagDescriptWidth"}},
      {24, 30, {}},
      {5, 4, {}},
      {-2147483647 - 1, -1, {}},
      {23, 2147483647, {"DocTxtTagDescriptWidth"}},
  };
  for (const auto& c : cases) {
    RemoveSettingsKey();
    SaveOptions(c.First, c.Last);
    std::vector<std::string> names;
    for (const Stored& s : StoredValues()) names.push_back(s.Name);
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = c.Names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << c.First << ".." << c.Last;
  }
}

TEST_F(Options, SavedValuesComeBackAtTheNextStart) {
  CfgOptions[1].Value = "";
  CfgOptions[9].Value = "docs:";
  CfgOptions[22].Value = "100";
  SaveOptions(0, 23);
  CfgOptions = Saved;
  LoadOptions();
  EXPECT_EQ(CfgParam("Allow_OPEN_FILE"), "");
  EXPECT_EQ(CfgParam("CommandPrefix"), "docs:");
  EXPECT_EQ(CfgParam("DocTxtGlobalWidth"), "100");
  EXPECT_EQ(CfgParam("DocTxtTagDescriptWidth"), " 15");
}

}  // namespace
