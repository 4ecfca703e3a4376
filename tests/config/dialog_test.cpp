// The group menu, the generated settings dialog and its dialog procedure, as
// the host sees them.
#include <string>
#include <vector>

#include "cfgfixture.h"

namespace {

using testhost::Dialog;

using Dialogs = CfgTest;

// One byte per screen cell, held as a string so that it can be joined to captions and repeated by
// Rep. An expected line with a caption is kBox, the caption, then the rest: 1 + 3 + 58 cells for
// "M35" at W = 60, the same W + 2 = 62 as a plain line.
const std::string kBox(1, '\xC4');

// A count of zero or below gives an empty string.
std::string Rep(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Pads with blanks on the right. s must not be longer than n: the difference is unsigned and would
// wrap to a huge length.
std::string Pad(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

// Texts "M<id>" with a few ids replaced.
std::vector<std::string> Language(const std::vector<std::pair<int, std::string>>& changes) {
  std::vector<std::string> table;
  // Ids 0 to 69 get their own number as text, so an expected "M48" shows directly which message id
  // the code asked for.
  for (int i = 0; i < 70; ++i) table.push_back("M" + std::to_string(i));
  // The id is used as an unchecked index, so a replaced id must lie below 70.
  for (const auto& c : changes) table[static_cast<size_t>(c.first)] = c.second;
  return table;
}

// The dialog over the group headed by caption heading.
void GroupDialog(TxxMsgId heading) {
  // The range comes from the current CfgOptions, so a test that swaps the table must do so before
  // calling this.
  const TxxCfgRange g = CfgGroup(heading);
  ConfigDialog(g.First, g.Last);
}

// Items of the dialog over a range: one per line, check box or button, two
// per edit field, and five around them.
size_t ItemCount(TxxCfgRange g) {
  // The five are the frame box, the line above the buttons and the three buttons.
  size_t n = 5;
  for (int32_t i = g.First; i <= g.Last; ++i) {
    const TxxOptionKind k = CfgOptions[static_cast<size_t>(i)].Kind;
    // A heading yields no item, so the result is the same whether or not the range includes its
    // heading row. One check box and two okEdit rows give 5 + 1 + 2 + 2 = 10.
    n += k == okGroup ? 0 : (k == okEdit || k == okEditBelow) ? 2 : 1;
  }
  return n;
}

// The dialog item of a setting while the dialog runs.
int ItemOf(TxxSettingName name) { return CfgOption(name).ItemIndex; }

// The shipped entry without a name whose caption is msg (a heading or a
// separator line).
TxxPluginOption Captioned(TxxMsgId msg) {
  // Returns a copy, which stays valid when the caller then overwrites CfgOptions with a table
  // built from it.
  for (const TxxPluginOption& o : CfgOptions)
    if (o.Name.empty() && o.CaptionMsg == msg) return o;
  // A fatal assertion cannot be used in a function that returns a value, so a missing caption is
  // recorded as a failure and the test goes on with an empty entry.
  ADD_FAILURE() << "no entry with caption " << static_cast<int>(msg);
  return {};
}

// Holds what differs from item to item. Focus and DefaultButton follow from the position and are
// checked in ExpectItems; masks are checked by the tests themselves.
struct ExpItem {
  int Type, X1, Y1, X2, Y2;
  DWORD Flags;
  std::string Data;
  INT_PTR Selected;
};

void ExpectItems(const std::vector<FarDialogItem>& items, const std::vector<ExpItem>& expected) {
  // A size mismatch leaves this helper before an index can run past the shorter list, but the
  // calling test continues.
  ASSERT_EQ(items.size(), expected.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const FarDialogItem& it = items[i];
    const ExpItem& e = expected[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(it.Type, e.Type);
    EXPECT_EQ(it.X1, e.X1);
    EXPECT_EQ(it.Y1, e.Y1);
    EXPECT_EQ(it.X2, e.X2);
    EXPECT_EQ(it.Y2, e.Y2);
    EXPECT_EQ(it.Flags, e.Flags);
    EXPECT_EQ(std::string(it.Data), e.Data);
    EXPECT_EQ(it.Focus, 0);
    // The third item from the end, the store button, carries the default mark: index 7 of 10
    // items. It is -1 there and 0 elsewhere.
    EXPECT_EQ(it.DefaultButton, i + 3 == items.size() ? -1 : 0);
    // A masked field uses the place of Selected for its mask pointer, so comparing it with a
    // number would compare an address.
    if ((it.Flags & DIF_MASKEDIT) == 0) {
      EXPECT_EQ(it.Selected, e.Selected);
    }
  }
}

TEST_F(Dialogs, MenuOfThreeGroupsRemembersTheChoiceUntilCancelled) {
  // The scripted answers open groups 1, 2 and 0; the final -1 cancels the menu and ends
  // ConfigMenu's loop. Hence four menus but three dialogs.
  Host.MenuResults = {1, 2, 0, -1};
  ConfigMenu();
  ASSERT_EQ(Host.Menus.size(), 4u);
  // The mark starts on 0 and then follows the previous answer, so this is the list of answers
  // shifted by one, without the closing -1.
  const int highlighted[] = {0, 1, 2, 0};
  for (size_t m = 0; m < Host.Menus.size(); ++m) {
    const testhost::MenuCall& call = Host.Menus[m];
    SCOPED_TRACE(m);
    EXPECT_EQ(call.HelpTopic, "Configure");
    EXPECT_EQ(call.Title, "M0");
    EXPECT_EQ(call.Flags, static_cast<DWORD>(FMENU_WRAPMODE));
    ASSERT_EQ(call.Items.size(), 3u);
    const char* texts[] = {"M21", "M31", "M47"};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(std::string(call.Items[i].Text), texts[i]);
      EXPECT_EQ(call.Items[i].Selected, i == highlighted[m] ? 1 : 0);
    }
  }
  // Each choice opened the dialog of its group: the panel, the page, the
  // ways of opening.
  ASSERT_EQ(Host.Dialogs.size(), 3u);
  // The dialogs appear in the order of the answers, not of the table: answer 1 is the panel group
  // with heading M31. The frame title joins message 0 and the heading.
  EXPECT_EQ(std::string(Host.Dialogs[0].Items[0].Data), "M0 - M31");
  EXPECT_EQ(Host.Dialogs[0].Items.size(), ItemCount(CfgGroup(MsgGroupPanel)));
  EXPECT_EQ(std::string(Host.Dialogs[1].Items[0].Data), "M0 - M47");
  EXPECT_EQ(Host.Dialogs[1].Items.size(), ItemCount(CfgGroup(MsgGroupDocTxt)));
  EXPECT_EQ(std::string(Host.Dialogs[2].Items[0].Data), "M0 - M21");
  EXPECT_EQ(Host.Dialogs[2].Items.size(), ItemCount(CfgGroup(MsgGroupOpening)));
  // With the shipped rows: 10 + 2 + 5 + 2 for the panel group.
  EXPECT_GE(Host.Dialogs[0].Items.size(), 19u);
}

TEST_F(Dialogs, ThirdGroupGeometry) {
  // W = max(B + 16, 60), with B the length of the three button texts.
  const struct {
    // With no changes the button texts are "M58", "M59" and "M52", so B = 9 and 9 + 16 = 25 stays
    // below 60. Three texts of 30 characters give B = 90 and W = 106, so there the buttons decide
    // the width.
    std::vector<std::pair<int, std::string>> Changes;
    int W;
  } cases[] = {
      {{}, 60},
      {{{58, std::string(30, 's')}, {59, std::string(30, 'a')}, {52, std::string(30, 'c')}}, 106},
  };
  // The page group as shipped (the worked geometry), rows taken by name.
  CfgOptions = {Captioned(MsgGroupDocTxt), CfgOption(Setting::DocTxtShowSubTags),
                CfgOption(Setting::DocTxtGlobalWidth), CfgOption(Setting::DocTxtTagDescriptWidth)};
  // Both runs use the same table and expect the same values, so showing the dialog in the first
  // run must leave the settings as they were.
  for (const auto& c : cases) {
    Host.SetLanguage(Language(c.Changes));
    // Drops the previous run's record, so that index 0 is the dialog of this run.
    Host.Dialogs.clear();
    ConfigDialog(CfgAll().First, CfgAll().Last);
    ASSERT_EQ(Host.Dialogs.size(), 1u);
    const testhost::DialogCall& d = Host.Dialogs[0];
    const int W = c.W;
    EXPECT_EQ(d.X1, -1);
    EXPECT_EQ(d.Y1, -1);
    // The frame spans columns 3 to W + 6 and the dialog goes up to W + 10. In height, three rows
    // start at 2, the line is at 5, the buttons at 6 and the frame ends at 7, which leaves Y2 at 3
    // + 6 = 9.
    EXPECT_EQ(d.X2, W + 10);
    EXPECT_EQ(d.Y2, 9);
    EXPECT_EQ(d.HelpTopic, "Configure");
    EXPECT_EQ(d.PluginNumber, Host.ModuleNumber);
    EXPECT_EQ(d.Reserved, 0u);
    EXPECT_EQ(d.Flags, 0u);
    EXPECT_EQ(d.Param, 0);
    EXPECT_EQ(d.Proc, &ConfigDlgProc);
    const std::vector<std::string> lang = Language(c.Changes);
    // A label of width 50 starts at column 5 and ends at 54, so its field starts at 55 and, being
    // 3 wide, ends at 57. The check box and the separator stretch with W, while labels and fields
    // keep their table widths.
    ExpectItems(d.Items, {
                             {DI_DOUBLEBOX, 3, 1, W + 6, 7, 0, "M0 - M47", 0},
                             {DI_CHECKBOX, 5, 2, W + 4, 2, 0, Pad("M48", 56), 0},
                             {DI_TEXT, 5, 3, 54, 3, 0, Pad("M49", 50), 0},
                             {DI_FIXEDIT, 55, 3, 57, 3, DIF_MASKEDIT, " 78", 0},
                             {DI_TEXT, 5, 4, 54, 4, 0, Pad("M50", 50), 0},
                             {DI_FIXEDIT, 55, 4, 57, 4, DIF_MASKEDIT, " 15", 0},
                             {DI_TEXT, 4, 5, W + 5, 5, DIF_BOXCOLOR, Rep(kBox, W + 2), 0},
                             {DI_BUTTON, 0, 6, 0, 6, DIF_CENTERGROUP, lang[58], 0},
                             {DI_BUTTON, 0, 6, 0, 6, DIF_CENTERGROUP, lang[59], 0},
                             {DI_BUTTON, 0, 6, 0, 6, DIF_CENTERGROUP, lang[52], 0},
                         });
    // The masked fields read their masks from the table.
    EXPECT_EQ(d.Items[3].Mask, CfgOption(Setting::DocTxtGlobalWidth).Mask.c_str());
    // Compares pointers, not texts: the item must point into the table's own string. The table
    // therefore has to stay in place, with its masks unchanged, while the dialog is open.
    EXPECT_EQ(d.Items[5].Mask, CfgOption(Setting::DocTxtTagDescriptWidth).Mask.c_str());
    EXPECT_EQ(std::string(d.Items[3].Mask), "###");
  }
}

TEST_F(Dialogs, SecondGroupHasTwoCaptionedSeparators) {
  // The panel group as shipped, rows taken by name.
  CfgOptions = {Captioned(MsgGroupPanel),
                CfgOption(Setting::PanelDocsDocNumberMask),
                CfgOption(Setting::PanelDocsSizeAsSumma),
                CfgOption(Setting::PanelDocsFullScreen),
                Captioned(MsgLineColumns),
                CfgOption(Setting::PanelDocsColumnTypes),
                CfgOption(Setting::PanelDocsColumnWidths),
                Captioned(MsgLineStatus),
                CfgOption(Setting::PanelDocsStatusTypes),
                CfgOption(Setting::PanelDocsStatusWidths)};
  // Has to follow the assignment above, which replaces the entries. The value turns up below as
  // Selected 1 on the second check box.
  CfgOption(Setting::PanelDocsFullScreen).Value = "+";
  ConfigDialog(CfgAll().First, CfgAll().Last);
  ASSERT_EQ(Host.Dialogs.size(), 1u);
  const std::vector<FarDialogItem>& it = Host.Dialogs[0].Items;
  const int W = 60;  // the document-number line: 35 + 25
  ExpectItems(it, {
                      {DI_DOUBLEBOX, 3, 1, W + 6, 13, 0, "M0 - M31", 0},
                      {DI_TEXT, 5, 2, 39, 2, 0, Pad("M32", 35), 0},
                      {DI_EDIT, 40, 2, 64, 2, 0, "%4:s.%1:3s(%2:1s)", 0},
                      {DI_CHECKBOX, 5, 3, W + 4, 3, 0, Pad("M33", 50), 0},
                      {DI_CHECKBOX, 5, 4, W + 4, 4, 0, Pad("M34", 50), 1},
                      {DI_TEXT, 4, 5, W + 5, 5, DIF_BOXCOLOR, kBox + "M35" + Rep(kBox, W + 1 - 3), 0},
                      {DI_TEXT, 5, 6, 24, 6, 0, Pad("M36", 20), 0},
                      {DI_EDIT, 25, 6, 54, 6, 0, "N,C0,D,C4,C5", 0},
                      {DI_TEXT, 5, 7, 24, 7, 0, Pad("M37", 20), 0},
                      {DI_EDIT, 25, 7, 54, 7, 0, "13,13,5,0,1", 0},
                      {DI_TEXT, 4, 8, W + 5, 8, DIF_BOXCOLOR, kBox + "M38" + Rep(kBox, W + 1 - 3), 0},
                      {DI_TEXT, 5, 9, 24, 9, 0, Pad("M39", 20), 0},
                      {DI_EDIT, 25, 9, 54, 9, 0, "N,C0,D,C4", 0},
                      {DI_TEXT, 5, 10, 24, 10, 0, Pad("M40", 20), 0},
                      {DI_EDIT, 25, 10, 54, 10, 0, "13,13,5,0", 0},
                      {DI_TEXT, 4, 11, W + 5, 11, DIF_BOXCOLOR, Rep(kBox, W + 2), 0},
                      {DI_BUTTON, 0, 12, 0, 12, DIF_CENTERGROUP, "M58", 0},
                      {DI_BUTTON, 0, 12, 0, 12, DIF_CENTERGROUP, "M59", 0},
                      {DI_BUTTON, 0, 12, 0, 12, DIF_CENTERGROUP, "M52", 0},
                  });
  EXPECT_EQ(Host.Dialogs[0].Y2, 9 + 6);
  EXPECT_EQ(Host.Dialogs[0].X2, W + 10);
}

TEST_F(Dialogs, TheThreeButtons) {
  // What closes the dialog: one of its three buttons (counted from the
  // store button), Esc, or another item.
  enum Close { Store, Accept, Cancel, Esc, CheckBox };
  // Changes says whether the edits reach the table in memory, Stores whether they also reach the
  // registry. Store does both, Accept just the first, and the other three ways of closing discard
  // the edits.
  const struct {
    Close By;
    bool Changes, Stores;
  } cases[] = {{Store, true, true}, {Accept, true, false}, {Cancel, false, false}, {Esc, false, false},
               {CheckBox, false, false}};
  const TxxCfgRange page = CfgGroup(MsgGroupDocTxt);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.By);
    // The cases share one test, so the table and the registry are reset before each; otherwise
    // values stored by the first case would show up in the later ones.
    CfgOptions = Saved;
    RemoveSettingsKey();
    // Makes the same three edits in every case, so that any difference in the outcome comes from
    // how the dialog is closed.
    Host.OnDialog = [&](Dialog& d) {
      d.Click(ItemOf(Setting::DocTxtShowSubTags));  // on
      d.SetText(ItemOf(Setting::DocTxtGlobalWidth), "120");
      d.SetText(ItemOf(Setting::DocTxtTagDescriptWidth), "  7");
      // Index of the store button. With 10 items it is 7, and adding the enum value 0, 1 or 2
      // gives store 7, accept 8 and cancel 9; the order of the first three enumerators therefore
      // matters.
      const int buttons = static_cast<int>(d.Items().size()) - 3;
      switch (c.By) {
        case Esc: return -1;
        case CheckBox: return ItemOf(Setting::DocTxtShowSubTags);
        default: return buttons + static_cast<int>(c.By);
      }
    };
    ConfigDialog(page.First, page.Last);
    EXPECT_EQ(CfgParam("DocTxtShowSubTags"), c.Changes ? "+" : "");
    EXPECT_EQ(CfgParam("DocTxtGlobalWidth"), c.Changes ? "120" : " 78");
    EXPECT_EQ(CfgParam("DocTxtTagDescriptWidth"), c.Changes ? "  7" : " 15");
    if (c.Stores) {
      // Every named entry of the group, and nothing else.
      size_t named = 0;
      // A comparison result adds 0 or 1, so this counts the entries with a name; headings and
      // separators have none and must not be stored.
      for (int32_t i = page.First; i <= page.Last; ++i) named += !CfgOptions[static_cast<size_t>(i)].Name.empty();
      EXPECT_EQ(StoredValues().size(), named);
      Stored s;
      ASSERT_TRUE(Find("DocTxtShowSubTags", s));
      // The stored data includes the terminating zero. The explicit length keeps it in the
      // expected string, which would otherwise end before it.
      EXPECT_EQ(s.Data, std::string("+\0", 2));
      ASSERT_TRUE(Find("DocTxtGlobalWidth", s));
      EXPECT_EQ(s.Data, std::string("120\0", 4));
      ASSERT_TRUE(Find("DocTxtTagDescriptWidth", s));
      EXPECT_EQ(s.Data, std::string("  7\0", 4));
    } else {
      EXPECT_TRUE(StoredValues().empty());
    }
    // A check box is no editor button.
    EXPECT_TRUE(Host.Editors.empty());
    // At the next start only stored values come back.
    CfgOptions = Saved;
    // Resetting the table first mimics a fresh start: "120" can then come back just from the
    // registry, and after an accept without storing the default " 78" remains.
    LoadOptions();
    EXPECT_EQ(CfgParam("DocTxtGlobalWidth"), c.Stores ? "120" : " 78");
  }
}

TEST_F(Dialogs, CheckBoxesShowAnyTextAsOnAndAcceptExactlyPlusOrEmpty) {
  // Neither a lone blank nor "yes" is a value the dialog would write itself; both must still show
  // as on, because any non-empty text counts.
  CfgOption(Setting::Allow_OPEN_DISKMENU).Value = " ";  // disabled entry, a lone blank
  CfgOption(Setting::Allow_OPEN_COMMANDLINE).Value = "yes";
  Host.OnDialog = [&](Dialog& d) {
    EXPECT_EQ(d.Item(ItemOf(Setting::Allow_OPEN_DISKMENU)).Selected, 1);
    EXPECT_EQ(d.Item(ItemOf(Setting::Allow_OPEN_DISKMENU)).Flags, static_cast<DWORD>(DIF_DISABLE));
    EXPECT_EQ(d.Item(ItemOf(Setting::Allow_OPEN_COMMANDLINE)).Selected, 1);
    EXPECT_EQ(d.Item(ItemOf(Setting::Allow_OPEN_PLUGINSMENU)).Selected, 0);
    d.Click(ItemOf(Setting::Allow_OPEN_COMMANDLINE));  // off
    // The second of the last three items is the accept button.
    return static_cast<int>(d.Items().size()) - 2;    // accept without storing
  };
  GroupDialog(MsgGroupOpening);
  // Accepting normalises the shown state: the blank was displayed as on and becomes "+", even
  // though the entry is disabled. A box that is off becomes an empty string.
  EXPECT_EQ(CfgOption(Setting::Allow_OPEN_DISKMENU).Value, "+");
  EXPECT_EQ(CfgOption(Setting::Allow_OPEN_COMMANDLINE).Value, "");
  EXPECT_EQ(CfgOption(Setting::Allow_OPEN_FILE).Value, "+");
  EXPECT_EQ(CfgOption(Setting::Allow_OPEN_PLUGINSMENU).Value, "");
  // WorkValue holds the text being edited while the dialog runs and must be empty once it has
  // closed.
  for (const TxxPluginOption& o : CfgOptions) EXPECT_TRUE(o.WorkValue.empty());
}

TEST_F(Dialogs, HelpNamesTheOptionUnderTheCursor) {
  // Kept outside the lambda because the event counts are checked after the dialog has closed.
  size_t items = 0;
  Host.OnDialog = [&](Dialog& d) {
    items = d.Items().size();
    std::vector<bool> named(items);
    for (const TxxPluginOption& o : CfgOptions) {
      // An entry with -1 has no item in this dialog and would index outside the named list.
      if (o.ItemIndex < 0) continue;
      named[static_cast<size_t>(o.ItemIndex)] = true;
      EXPECT_EQ(d.Help(o.ItemIndex), o.Name);
    }
    EXPECT_EQ(d.Help(ItemOf(Setting::DocTxtGlobalWidth)), "DocTxtGlobalWidth");
    // Labels, lines and buttons keep the dialog's own topic.
    for (size_t i = 0; i < items; ++i) {
      if (named[i]) continue;
      EXPECT_EQ(d.Help(static_cast<int>(i)), "Configure") << i;
    }
    // Entries outside the dialog carry -1, which names no item.
    static const char topic[] = "Configure";
    // Compares addresses: the procedure must hand back the very topic pointer it was given.
    EXPECT_EQ(d.Send(DN_HELP, -1, reinterpret_cast<LONG_PTR>(topic)), reinterpret_cast<LONG_PTR>(topic));
    return -1;
  };
  GroupDialog(MsgGroupDocTxt);
  ASSERT_EQ(Host.Dialogs.size(), 1u);
  // Every event went through the default procedure first.
  size_t helps = 0, defaults = 0;
  // The two loops together ask for help once per item. The extra request for DocTxtGlobalWidth and
  // the one for item -1 make it items + 2, so 12 for a dialog of 10 items.
  for (const auto& m : Host.ProcMessages) helps += m.Msg == DN_HELP;
  for (const auto& m : Host.DefProcMessages) defaults += m.Msg == DN_HELP;
  EXPECT_EQ(helps, items + 2);
  EXPECT_EQ(defaults, items + 2);
}

// A table of our own with the kinds the shipped one does not use.
class OwnTable : public CfgTest {
 protected:
  // The base set-up has to run first: it saves the shipped table, which TearDown puts back.
  // Installing this table earlier would save the wrong one.
  void SetUp() override {
    CfgTest::SetUp();
    Host.SetLanguage(Language({{60, "Group"},
                               {61, "Plain text line"},
                               {62, "Below label"},
                               {63, "Masked below"},
                               {64, "Edit the list"},
                               {65, "  Spaced  "}}));
    TxxPluginOptions t(24);
    // Plain text lines fill the table, and the rows below then replace some of them. The result is
    // headings at 0 and 6, settings at 2 to 5 and text at 1 and 7 to 23.
    for (TxxPluginOption& o : t) o = TxxPluginOption{okText, 61, 0, "", "", 0, "", false, -1, ""};
    t[0] = {okGroup, 60, 0, "", "", 0, "", false, -1, ""};
    t[2] = {okEditBelow, 62, 30, "Below", "under", 40, "", false, -1, ""};
    t[3] = {okEditBelow, 63, 0, "BelowMasked", "12", 2, "99", true, -1, ""};
    // The byte 0x0C ends each line of the value. The literal is split because a hex escape takes
    // in all following hex digits, and "b" is one.
    t[4] = {okEditorButton, 64, 0, "Lines", "a\x0C" "b\x0C", 20, "", false, -1, ""};
    t[5] = {okEditorButton, 65, 0, "Trimmed", "", 0, "", true, -1, ""};
    t[6] = {okGroup, 60, 0, "", "", 0, "", false, -1, ""};
    CfgOptions = t;
  }
};

TEST_F(OwnTable, TextEditBelowAndEditorButtonItems) {
  ConfigDialog(0, 5);
  ASSERT_EQ(Host.Dialogs.size(), 1u);
  // The buttons would need just 9 + 16 = 25, so the field decides. The 60 of the shipped groups is
  // thus no fixed minimum.
  const int W = 40;  // the edit below: max(30, 40)
  // A field below its label takes two rows, so five entries fill the seven rows 2 to 8. The label
  // of width 30 is padded and that of width 0 is left as it is. The editor button of width 20 has
  // its text padded to 16, and the one of width 0 loses its outer blanks.
  ExpectItems(Host.Dialogs[0].Items,
              {
                  {DI_DOUBLEBOX, 3, 1, W + 6, 11, 0, "M0 - Group", 0},
                  {DI_TEXT, 5, 2, W + 4, 2, 0, "Plain text line", 0},
                  {DI_TEXT, 5, 3, W + 4, 3, 0, Pad("Below label", 30), 0},
                  {DI_EDIT, 5, 4, 44, 4, 0, "under", 0},
                  {DI_TEXT, 5, 5, W + 4, 5, 0, "Masked below", 0},
                  {DI_FIXEDIT, 5, 6, 6, 6, DIF_DISABLE | DIF_MASKEDIT, "12", 0},
                  {DI_BUTTON, 5, 7, 0, 7, DIF_BTNNOCLOSE, Pad("Edit the list", 16), 0},
                  {DI_BUTTON, 5, 8, 0, 8, DIF_DISABLE | DIF_BTNNOCLOSE, "Spaced", 0},
                  {DI_TEXT, 4, 9, W + 5, 9, DIF_BOXCOLOR, Rep(kBox, W + 2), 0},
                  {DI_BUTTON, 0, 10, 0, 10, DIF_CENTERGROUP, "M58", 0},
                  {DI_BUTTON, 0, 10, 0, 10, DIF_CENTERGROUP, "M59", 0},
                  {DI_BUTTON, 0, 10, 0, 10, DIF_CENTERGROUP, "M52", 0},
              });
  EXPECT_EQ(std::string(Host.Dialogs[0].Items[5].Mask), "99");
  EXPECT_EQ(Host.Dialogs[0].X2, W + 10);
  EXPECT_EQ(Host.Dialogs[0].Y2, 7 + 6);
}

TEST_F(OwnTable, EditorButtonEditsTheValueOverTheBoxInterior) {
  Host.OnEditor = [&](testhost::EditorCall& e) {
    // The last line has no line break on purpose; the value checked at the end must have gained
    // its final 0x0C.
    testhost::TestHost::WriteTextFile(e.FileName, "x\r\ny\r\nz");
    return static_cast<int>(EEC_MODIFIED);
  };
  // Filled inside the dialog, whose rectangle is needed afterwards to work out where the editor
  // had to open.
  SMALL_RECT rect{};
  Host.OnDialog = [&](Dialog& d) {
    rect = d.Rect();
    EXPECT_FALSE(d.Click(6));  // the button does not close the dialog
    d.SetText(3, "changed");
    return 10;  // accept without storing
  };
  ConfigDialog(0, 5);
  ASSERT_EQ(Host.Editors.size(), 1u);
  const testhost::EditorCall& e = Host.Editors[0];
  // On the way out each 0x0C of "a", "b" becomes a CR LF pair.
  EXPECT_EQ(e.Contents, "a\r\nb\r\n");
  EXPECT_EQ(e.Title, "Edit the list");
  // The frame's corner relative to the dialog, plus one to get inside its border. The opposite
  // corner is 46 = W + 6 with W = 40, and row 11, each less one.
  EXPECT_EQ(e.X1, rect.Left + 3 + 1);
  EXPECT_EQ(e.Y1, rect.Top + 1 + 1);
  EXPECT_EQ(e.X2, rect.Left + 46 - 1);
  EXPECT_EQ(e.Y2, rect.Top + 11 - 1);
  EXPECT_EQ(e.StartLine, 0);
  EXPECT_EQ(e.StartChar, 0);
  // The rectangle first, then the box.
  ASSERT_EQ(Host.SentMessages.size(), 2u);
  EXPECT_EQ(Host.SentMessages[0].Msg, DM_GETDLGRECT);
  EXPECT_EQ(Host.SentMessages[0].Param1, 0);
  EXPECT_EQ(Host.SentMessages[1].Msg, DM_GETDLGITEM);
  EXPECT_EQ(Host.SentMessages[1].Param1, 0);

  EXPECT_EQ(CfgOptions[4].Value, "x\x0Cy\x0Cz\x0C");
  EXPECT_EQ(CfgOptions[2].Value, "changed");
  // The disabled field is read back unchanged, and accepting leaves the registry empty.
  EXPECT_EQ(CfgOptions[3].Value, "12");
  for (const TxxPluginOption& o : CfgOptions) EXPECT_TRUE(o.WorkValue.empty());
  EXPECT_TRUE(StoredValues().empty());
}

TEST_F(OwnTable, EditedTextIsDroppedWhenTheDialogIsCancelledOrTheEditorNotSaved) {
  // The new text survives when the editor reports a change and the dialog is then closed by its
  // store button, item 9. If either is missing, the old value stays.
  const struct {
    int EditorResult, DialogResult;
    std::string Expected;
  } cases[] = {
      {EEC_MODIFIED, 11, "a\x0C" "b\x0C"},      // cancel button
      {EEC_MODIFIED, -1, "a\x0C" "b\x0C"},      // Esc
      {EEC_NOT_MODIFIED, 9, "a\x0C" "b\x0C"},   // stored, but nothing was saved in the editor
      {EEC_MODIFIED, 9, "new\x0C"},             // stored
  };
  for (const auto& c : cases) {
    // An earlier case may have replaced the value, so each starts from the same text.
    CfgOptions[4].Value = "a\x0C" "b\x0C";
    Host.OnEditor = [&](testhost::EditorCall& e) {
      testhost::TestHost::WriteTextFile(e.FileName, "new");
      return c.EditorResult;
    };
    Host.OnDialog = [&](Dialog& d) {
      d.Click(6);
      return c.DialogResult;
    };
    ConfigDialog(0, 5);
    EXPECT_EQ(CfgOptions[4].Value, c.Expected) << c.DialogResult;
  }
  // The last two cases both store, writing the same four names, so the second overwrites the first
  // and the count stays at four.
  EXPECT_EQ(StoredValues().size(), 4u);  // Below, BelowMasked, Lines, Trimmed
  Stored lines;
  ASSERT_TRUE(Find("Lines", lines));
  EXPECT_EQ(lines.Data, std::string("new\x0C\0", 5));
}

TEST_F(OwnTable, OnlyEditorButtonsOpenTheEditor) {
  // Enables the second editor button, so that it can be clicked below.
  CfgOptions[5].Disabled = false;
  // A value that cannot pass the check for 0 if the dialog callback never runs.
  size_t afterStoreButton = 99;
  Host.OnDialog = [&](Dialog& d) {
    // Item 9 is the store button; clicking it must not reach the editor, unlike item 7.
    d.Click(9);  // a dialog button
    afterStoreButton = Host.Editors.size();
    d.Click(7);  // the editor button of entry 5
    return -1;
  };
  ConfigDialog(0, 5);
  EXPECT_EQ(afterStoreButton, 0u);
  ASSERT_EQ(Host.Editors.size(), 1u);
  // The editor's title is the caption as the language file has it.
  EXPECT_EQ(Host.Editors[0].Title, "  Spaced  ");
}

TEST_F(OwnTable, OneHeadingShowsNoMenuAndCoversTheRestOfTheTable) {
  // The only heading is entry 1; entry 0 before it has a value.
  CfgOptions[0] = {okCheckBox, 61, 0, "Before", "+", 0, "", false, -1, ""};
  CfgOptions[1] = {okGroup, 60, 0, "", "", 0, "", false, -1, ""};
  // Turns the second heading into a text line, which leaves entry 1 as the one heading.
  CfgOptions[6].Kind = okText;
  Host.DialogResults = {-1};
  ConfigMenu();
  EXPECT_TRUE(Host.Menus.empty());
  ASSERT_EQ(Host.Dialogs.size(), 1u);
  // Entries 2..23: 2 + 2 + 1 + 1 + 18 text lines, and 5 of the frame.
  EXPECT_EQ(Host.Dialogs[0].Items.size(), 2u + 2 + 1 + 1 + 18 + 5);
  EXPECT_EQ(std::string(Host.Dialogs[0].Items[0].Data), "M0 - Group");
  // An entry in front of the heading belongs to no group, so it gets no item and keeps -1.
  EXPECT_EQ(CfgOptions[0].ItemIndex, -1);
}

TEST_F(OwnTable, NoHeadingShowsOneDialogOverEverything) {
  // With both headings turned into text, 20 text lines remain (entries 0, 1 and 6 to 23), and the
  // title is message 0 without a heading part.
  CfgOptions[0].Kind = okText;
  CfgOptions[6].Kind = okText;
  Host.DialogResults = {-1};
  ConfigMenu();
  EXPECT_TRUE(Host.Menus.empty());
  ASSERT_EQ(Host.Dialogs.size(), 1u);
  EXPECT_EQ(std::string(Host.Dialogs[0].Items[0].Data), "M0");
  EXPECT_EQ(Host.Dialogs[0].Items.size(), 20u + 2 + 2 + 1 + 1 + 5);
}

TEST_F(OwnTable, ARangeOfHeadingsOnlyShowsNothing) {
  ConfigDialog(0, 0);
  ConfigDialog(6, 6);
  // First lies above last, so this range is empty; it is treated like one that holds just a
  // heading.
  ConfigDialog(5, 4);
  EXPECT_TRUE(Host.Dialogs.empty());
}

}  // namespace
