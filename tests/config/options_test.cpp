// The option table, CfgParam, and the settings' life in the registry.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "cfgfixture.h"
#include "xxlib/xxerror.h"

namespace {

using Options = CfgTest;

// The shipped rows, each found by its name (or, without one, by its kind and
// caption), in this order among themselves; rows added later may stand
// anywhere between them.
struct Default {
  TxxOptionKind Kind;
  int CaptionMsg, LabelWidth;
  const char* Name;
  const char* Value;
  int EditWidth;
  const char* Mask;
  bool Disabled;
};

const Default kDefaults[] = {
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

// Index of the entry that row d describes, -1 when there is none.
int IndexOf(const Default& d) {
  for (size_t i = 0; i < CfgOptions.size(); ++i) {
    const TxxPluginOption& o = CfgOptions[i];
    if (*d.Name ? o.Name == d.Name : (o.Name.empty() && o.Kind == d.Kind && o.CaptionMsg == d.CaptionMsg))
      return static_cast<int>(i);
  }
  return -1;
}

// The names of the entries from first to last that lie in the table.
std::vector<std::string> NamesIn(int64_t first, int64_t last) {
  std::vector<std::string> names;
  for (int64_t i = std::max<int64_t>(first, 0); i <= last && i < static_cast<int64_t>(CfgOptions.size()); ++i)
    if (!CfgOptions[static_cast<size_t>(i)].Name.empty()) names.push_back(CfgOptions[static_cast<size_t>(i)].Name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Options, CompiledInTableAndConstants) {
  ASSERT_EQ(CfgOptions.size(), std::size(CfgTable));
  int previous = -1;
  for (const Default& d : kDefaults) {
    SCOPED_TRACE(std::string(d.Name) + " " + std::to_string(d.CaptionMsg));
    const int i = IndexOf(d);
    ASSERT_GT(i, previous);
    previous = i;
    const TxxPluginOption& o = CfgOptions[static_cast<size_t>(i)];
    EXPECT_EQ(o.Kind, d.Kind);
    EXPECT_EQ(o.CaptionMsg, d.CaptionMsg);
    EXPECT_EQ(o.LabelWidth, d.LabelWidth);
    EXPECT_EQ(o.Name, d.Name);
    EXPECT_EQ(o.Value, d.Value);
    EXPECT_EQ(o.EditWidth, d.EditWidth);
    EXPECT_EQ(o.Mask, d.Mask);
    EXPECT_EQ(o.Disabled, d.Disabled);
    EXPECT_EQ(o.ItemIndex, -1);
    EXPECT_EQ(o.WorkValue, "");
  }
  // Every group begins with its heading, so the menu's first item is the
  // first entry.
  EXPECT_EQ(CfgOptions.front().Kind, okGroup);
  EXPECT_EQ(CfgLineSeparator, '\x0C');
  EXPECT_EQ(CfgRegRoot, HKEY_CURRENT_USER);
  EXPECT_EQ(std::string(CfgRegSubKey), "JX-ZVEN");
  EXPECT_EQ(CfgMarginX, 3);
  EXPECT_EQ(CfgMarginY, 1);
  EXPECT_EQ(static_cast<unsigned char>(CfgBoxChar), 196);
  EXPECT_EQ(okGroup, 0);
  EXPECT_EQ(okEditorButton, 6);
}

TEST_F(Options, SettingsByName) {
  // The entry itself, not a copy.
  CfgOption(Setting::CommandPrefix).Value = "docs:";
  EXPECT_EQ(CfgParam("CommandPrefix"), "docs:");
  // The groups by their headings: each runs to the entry before the next.
  const TxxCfgRange opening = CfgGroup(MsgGroupOpening), panel = CfgGroup(MsgGroupPanel),
                    page = CfgGroup(MsgGroupDocTxt);
  EXPECT_EQ(opening.First, 0);
  EXPECT_EQ(panel.First, opening.Last + 1);
  EXPECT_EQ(page.First, panel.Last + 1);
  EXPECT_EQ(page.Last, static_cast<int32_t>(CfgOptions.size()) - 1);
  EXPECT_EQ(CfgAll().First, 0);
  EXPECT_EQ(CfgAll().Last, page.Last);
  EXPECT_THROW(CfgGroup(MsgTitle), Exception);
  // Readers: on when not blank; numbers trimmed, the default when none.
  const struct {
    const char* Value;
    bool On;
    int32_t Number;
  } cases[] = {{"+", true, -1}, {"", false, -1}, {" \t", false, -1}, {"1", true, 1},
               {" 78", true, 78}, {"12 ", true, 12}, {"x", true, -1}, {"$1F", true, 31}};
  for (const auto& c : cases) {
    CfgOption(Setting::DocTxtGlobalWidth).Value = c.Value;
    EXPECT_EQ(SettingText(Setting::DocTxtGlobalWidth), c.Value);
    EXPECT_EQ(IsOn(Setting::DocTxtGlobalWidth), c.On) << c.Value;
    EXPECT_EQ(AsInteger(Setting::DocTxtGlobalWidth, -1), c.Number) << c.Value;
  }
  EXPECT_TRUE(Host.Messages.empty());
  // A table of a test's own may lack a setting.
  CfgOptions.clear();
  EXPECT_THROW(CfgOption(Setting::CommandPrefix), Exception);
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
  for (size_t i = 0; i < CfgOptions.size(); ++i) EXPECT_EQ(CfgOptions[i].Value, CfgTable[i].Value) << i;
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
  CfgOption(Setting::CommandPrefix).Value = "";  // one zero byte
  SaveOptions(CfgAll().First, CfgAll().Last);
  // The entries without a name are skipped.
  EXPECT_EQ(StoredValues().size(), NamesIn(CfgAll().First, CfgAll().Last).size());
  for (const TxxPluginOption& o : CfgOptions) {
    if (o.Name.empty()) continue;
    Stored s;
    ASSERT_TRUE(Find(o.Name, s)) << o.Name;
    EXPECT_EQ(s.Type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(s.Data, o.Value + '\0');
  }
  Stored prefix;
  ASSERT_TRUE(Find("CommandPrefix", prefix));
  EXPECT_EQ(prefix.Data, std::string(1, '\0'));
}

TEST_F(Options, SaveSkipsIndexesOutsideTheTable) {
  const int n = static_cast<int>(CfgOptions.size());
  const struct {
    int First, Last;
  } cases[] = {
      {-5, 2}, {n - 3, n + 75}, {n, n + 6}, {5, 4}, {-2147483647 - 1, -1}, {n - 1, 2147483647},
  };
  for (const auto& c : cases) {
    RemoveSettingsKey();
    SaveOptions(c.First, c.Last);
    std::vector<std::string> names;
    for (const Stored& s : StoredValues()) names.push_back(s.Name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, NamesIn(c.First, c.Last)) << c.First << ".." << c.Last;
  }
  // The edges hold what they should: the first entries' names, none past the
  // end, the last entry's name.
  EXPECT_EQ(NamesIn(-5, 2), (std::vector<std::string>{"Allow_OPEN_DISKMENU", "Allow_OPEN_FILE"}));
  EXPECT_TRUE(NamesIn(n, n + 6).empty());
  EXPECT_EQ(NamesIn(n - 1, n), std::vector<std::string>{CfgOptions.back().Name});
}

TEST_F(Options, SavedValuesComeBackAtTheNextStart) {
  CfgOption(Setting::Allow_OPEN_FILE).Value = "";
  CfgOption(Setting::CommandPrefix).Value = "docs:";
  CfgOption(Setting::DocTxtGlobalWidth).Value = "100";
  SaveOptions(CfgAll().First, CfgAll().Last);
  CfgOptions = Saved;
  LoadOptions();
  EXPECT_EQ(CfgParam("Allow_OPEN_FILE"), "");
  EXPECT_EQ(CfgParam("CommandPrefix"), "docs:");
  EXPECT_EQ(CfgParam("DocTxtGlobalWidth"), "100");
  EXPECT_EQ(CfgParam("DocTxtTagDescriptWidth"), " 15");
}

}  // namespace
