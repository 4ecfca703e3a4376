// The interactive host's screens as models: what a key does to them and what
// their drawing puts on the screen.
#include <gtest/gtest.h>
#include <windows.h>
#include <winlinux.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "host/core/console.h"
#include "host/core/dialogs.h"
#include "host/core/screens.h"
#include "host/core/services.h"
#include "host/live/draw.h"
#include "host/live/model.h"
#include "host/panel/draw.h"
#include "host/panel/figures.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {
namespace {

TKey Key(WORD vk, DWORD ctrl = 0, char ch = 0) {
  TKey k;
  k.Vk = vk;
  k.Ctrl = ctrl;
  k.Ch = ch;
  return k;
}

TEST(Screen, FramesAndTextAreClippedToTheScreen) {
  TScreen s(10, 3);
  s.Frame(0, 0, 9, 2, 0x1B, true);
  s.Text(8, 1, 0x1B, u"abcdef");
  EXPECT_EQ(s.RowUtf8(0), "╔════════╗");
  EXPECT_EQ(s.RowUtf8(1), "║       ab");
  s.Frame(-5, -5, 20, 20, 0x07, false);  // nothing of it lies on the screen but its sides
  EXPECT_EQ(s.RowUtf8(2), "╚════════╝");
}

// A terminal would obey a control character in a cell: a file's ESC, DEL
// and the C1 control 0x98 of Windows-1251 become blanks, letters stay.
TEST(Screen, ControlCharactersAreBlankCells) {
  TScreen s(8, 1);
  s.Text(0, 0, 0x07, Wide("a\x1b\x7f\x98\xA0\xE0z", CpAnsi));
  EXPECT_EQ(s.RowUtf8(0), "a   \u00a0аz ");
}

TEST(Screen, OemBoxDrawingBecomesUnicode) {
  // 866: 0xC9 0xCD 0xBB, the double box's top line.
  EXPECT_EQ(Wide("\xC9\xCD\xBB", CpOem), u"╔═╗");
  EXPECT_EQ(Wide("\xE0\xE1", CpAnsi), u"аб");
}

TEST(Help, LinksHighlightsAndParagraphs) {
  std::vector<std::string> src = {"$ #Title#",      "first line",      "joined ~Masks~@Masks@ and",
                                  " indented line", "", "#bold# ~~ @@ ##"};
  THelpPage p = LayoutHelp("Contents", src, 60);
  ASSERT_EQ(p.Header.size(), 1u);
  ASSERT_EQ(p.Links.size(), 1u);
  EXPECT_EQ(p.Links[0], "Masks");
  ASSERT_GE(p.Lines.size(), 4u);
  std::u16string first;
  for (const auto& c : p.Lines[0]) first += c.Ch;
  EXPECT_EQ(first, u"first line joined Masks and");
  EXPECT_EQ(p.Lines[0][18].Kind, 'l');
  std::u16string last;
  for (const auto& c : p.Lines.back()) last += c.Ch;
  EXPECT_EQ(last, u"bold ~ @ #");
  EXPECT_EQ(p.Lines.back()[0].Kind, 'b');
}

TEST(Help, LongParagraphsWrapAtBlanks) {
  THelpPage p = LayoutHelp("T", {"aaaa bbbb cccc dddd"}, 10);
  ASSERT_EQ(p.Lines.size(), 2u);
  EXPECT_EQ(p.Lines[0].size(), 9u);  // "aaaa bbbb"
}

TEST(Viewer, F8CodePagesAndSearch) {
  TViewer v = MakeViewer("t", "one\r\n\xCF\xF0\xE8\xE2\xE5\xF2\r\nthree\r\n");
  ASSERT_EQ(v.Lines.size(), 3u);
  TScreen s(30, 6);
  DrawViewer(s, v);
  EXPECT_NE(s.RowUtf8(2).find("Привет"), std::string::npos);
  EXPECT_TRUE(ViewerFind(v, "ПРИВ"));
  EXPECT_EQ(v.Found, 1);
  EXPECT_FALSE(ViewerFind(v, "absent"));
  // Past the last match the search finds nothing, and the match stays.
  EXPECT_FALSE(ViewerFind(v, "ПРИВ"));
  EXPECT_EQ(v.Found, 1);
}

// The panel's items as the module hands them over: an array whose texts
// stand elsewhere; here the host's own copies keep them.
struct TSampleItems {
  std::vector<TPanelItem> Copies;
  std::vector<PluginPanelItem> Items;
};

TLiveModel Sample(const char* thirdAmount = "3.00") {
  TLiveModel m;
  m.Dots = true;
  TViewMode& mode = m.Panel.Mode;
  mode.FromModule = true;
  mode.ColumnTypes = "N,C0";
  mode.ColumnWidths = "10,0";
  mode.HasTitles = true;
  mode.Titles = {{true, "Name"}, {true, "Amount"}};
  mode.StatusColumnTypes = "N";
  mode.StatusColumnWidths = "0";
  const char* names[] = {"b", "a", "c"};
  const char* amounts[] = {"2.00", "1.00", thirdAmount};
  auto own = std::make_shared<TSampleItems>();
  own->Copies.resize(3);
  for (int i = 0; i < 3; ++i) {
    TPanelItem& it = own->Copies[static_cast<size_t>(i)];
    std::strcpy(it.Item.FindData.cFileName, names[i]);
    it.Item.FindData.nFileSizeLow = static_cast<DWORD>(3 - i);
    it.Item.UserData = static_cast<DWORD_PTR>(i);
    it.Columns = {amounts[i], "", "", "", i == 2 ? "5/1" : "5", " "};
    it.Relink();
    own->Items.push_back(it.Item);
  }
  m.Panel.Items = TListedItems{own->Items.data(), own->Items.size()};
  m.Held = own;
  LiveArrange(m);
  return m;
}

// The sample with the host's figures read: the third document has errors.
TLiveModel SampleReported(const char* thirdAmount = "3.00") {
  TLiveModel m = Sample(thirdAmount);
  m.Figures.Read = true;
  m.Figures.Errors = {false, false, true};
  m.Figures.Tally.Documents = 3;
  m.Figures.Tally.Clean = 2;
  m.Figures.Tally.WithTagErrors = 1;
  m.Figures.Tally.SumClean = 300;
  m.Figures.Tally.SumWithErrors = 3000000000000;
  const int64_t amounts[] = {200, 100, 3000000000000};
  for (int i = 0; i < 3; ++i) {
    report::TDocRecord r;
    r.Type = "01";
    r.Amount = amounts[i];
    r.ErrCount = i == 2 ? 1 : 0;
    m.Figures.Fields.Add(r);
  }
  return m;
}

TEST(LivePanel, SortKeysAndTheSameKeyAgainReverses) {
  TLiveModel m = Sample();
  LiveKey(m, Key(VK_F3, LEFT_CTRL_PRESSED), 10);
  EXPECT_EQ(m.Shown, (std::vector<int>{1, 0, 2}));
  LiveKey(m, Key(VK_F3, LEFT_CTRL_PRESSED), 10);
  EXPECT_EQ(m.Shown, (std::vector<int>{2, 0, 1}));
  LiveKey(m, Key(VK_F6, LEFT_CTRL_PRESSED), 10);
  EXPECT_EQ(m.Shown, (std::vector<int>{2, 1, 0}));
  LiveKey(m, Key(VK_F7, LEFT_CTRL_PRESSED), 10);
  EXPECT_EQ(m.Shown, (std::vector<int>{0, 1, 2}));
}

TEST(LivePanel, NameSortIgnoresCaseComparesLongNamesWholeAndKeepsTies) {
  // Sorted by keys made once: names that agree in their first 16 bytes are
  // told apart further on, and equal names keep the order shown.
  const char* names[] = {"ABCDEFGHIJKLMNOPz", "abcdefghijklmnopA", "b", "B", "a", "abcdefghijklmnop"};
  std::vector<PluginPanelItem> items(std::size(names));
  for (size_t i = 0; i < items.size(); ++i) {
    std::memset(&items[i], 0, sizeof items[i]);
    std::strcpy(items[i].FindData.cFileName, names[i]);
  }
  TLiveModel m;
  m.Panel.Items = TListedItems{items.data(), items.size()};
  m.Sort = TLiveSort::Name;
  LiveArrange(m);
  EXPECT_EQ(m.Shown, (std::vector<int>{4, 5, 1, 0, 2, 3}));
}

TEST(LivePanel, FilterShowsOnlyTheDocumentsWithErrorsAndSaysSo) {
  TLiveModel m = Sample();
  // The errors are the report's: until it is read the key waits for it.
  EXPECT_EQ(LiveKey(m, Key(VK_F7), 10), TLiveAction::Figures);
  EXPECT_FALSE(m.ErrorsOnly);
  m = SampleReported();
  LiveKey(m, Key(VK_F7), 10);
  EXPECT_EQ(m.Shown, (std::vector<int>{2}));
  TScreen s(100, 12);
  DrawLivePanel(s, m);
  // On the line above the status line, the sums whole where there is room
  // for them: the lower frame when the line above has none.
  EXPECT_NE(s.RowUtf8(7).find("Filter: with errors, 1 of 3"), std::string::npos) << s.RowUtf8(7);
  EXPECT_NE((s.RowUtf8(7) + s.RowUtf8(9)).find("30000000000.00"), std::string::npos) << s.RowUtf8(9);
  LiveKey(m, Key(VK_F7), 10);
  EXPECT_EQ(m.Shown.size(), 3u);
}

TEST(LivePanel, SelectionKeepsItsSumsApartAndCombinesWithTheFilter) {
  TLiveModel m = Sample();
  EXPECT_EQ(LiveKey(m, Key(VK_INSERT), 10), TLiveAction::Figures);  // the sums are the host's reading
  m = SampleReported();
  LiveKey(m, Key(VK_DOWN), 10);
  LiveKey(m, Key(VK_INSERT), 10);  // "b", then the cursor goes down
  LiveKey(m, Key(VK_INSERT), 10);  // "a"
  EXPECT_EQ(m.SelectedTally.Documents, 2);
  EXPECT_EQ(m.SelectedTally.SumClean, 300);
  LiveKey(m, Key(0, 0, '*'), 10);  // the selection turned round: "c" alone
  EXPECT_EQ(m.SelectedTally.Documents, 1);
  EXPECT_EQ(m.SelectedTally.SumClean, 0);
  EXPECT_EQ(m.SelectedTally.SumWithErrors, 3000000000000);
  TScreen s(100, 12);
  DrawLivePanel(s, m);
  // The short form where the long one has no room, never a figure cut.
  EXPECT_NE(s.RowUtf8(9).find("1 selected: 0.00 / err. 30000000000.00"), std::string::npos) << s.RowUtf8(9);
  // Within a filter, a condition selects among the shown items only.
  TDocQuery q;
  TQueryError e;
  ASSERT_TRUE(q.Parse("clean", e));
  SetQuery(m, q);
  EXPECT_EQ(m.Shown, (std::vector<int>{0, 1}));
  EXPECT_EQ(m.ShownTally.SumClean, 300);
  ASSERT_TRUE(q.Parse("amount>=2", e));
  SelectShown(m, TSelect::Add, q);
  EXPECT_EQ(m.SelectedTally.Documents, 2);  // "c" and "b"; "a" is 1.00
  EXPECT_EQ(m.SelectedTally.SumClean, 200);
  // Esc drops the filter's conditions, and keeps the selection.
  EXPECT_EQ(LiveKey(m, Key(VK_ESCAPE), 10), TLiveAction::None);
  EXPECT_TRUE(m.Query.Empty());
  EXPECT_EQ(m.Shown.size(), 3u);
  EXPECT_EQ(m.SelectedTally.Documents, 2);
  // The prompts are the host's: the keys only ask for them.
  EXPECT_EQ(LiveKey(m, Key(VK_F7, SHIFT_PRESSED), 10), TLiveAction::Filter);
  EXPECT_EQ(LiveKey(m, Key(0, 0, '+'), 10), TLiveAction::SelectBy);
  EXPECT_EQ(LiveKey(m, Key(0, 0, '-'), 10), TLiveAction::DeselectBy);
  EXPECT_EQ(LiveKey(m, Key(VK_F7, SHIFT_PRESSED | LEFT_CTRL_PRESSED), 10), TLiveAction::Counts);
  EXPECT_EQ(LiveKey(m, Key(VK_F5, SHIFT_PRESSED | LEFT_CTRL_PRESSED), 10), TLiveAction::Export);
  EXPECT_EQ(m.Sort, TLiveSort::Unsorted);  // Ctrl+Shift+F7 is no sort key
  // Another listing of the same items is another selection: none.
  std::vector<PluginPanelItem> again(m.Items().Data, m.Items().Data + m.Items().size());
  m.Panel.Items = TListedItems{again.data(), again.size()};
  LiveArrange(m);
  EXPECT_EQ(m.SelectedTally.Documents, 0);
  EXPECT_FALSE(m.IsSelected(0));
}

TEST(LivePanel, MovingQuickSearchAndQuit) {
  TLiveModel m = Sample();
  EXPECT_EQ(CursorItem(m), -1);  // ".."
  EXPECT_EQ(LiveKey(m, Key(VK_RETURN), 10), TLiveAction::Quit);
  LiveKey(m, Key(VK_END), 10);
  EXPECT_EQ(CursorItem(m), 2);
  LiveKey(m, Key(VK_DOWN), 10);
  EXPECT_EQ(CursorItem(m), 2);
  LiveKey(m, Key(0, 0, '/'), 10);
  LiveKey(m, Key('A', 0, 'a'), 10);
  EXPECT_EQ(CursorItem(m), 1);
  LiveKey(m, Key('Z', 0, 'z'), 10);  // matches nothing: not taken
  EXPECT_EQ(m.Search, "a");
  EXPECT_EQ(LiveKey(m, Key(VK_F3), 10), TLiveAction::View);
}

// The info panel's figures are the host's own reading, whatever the columns show
// (here an amount too wide for its column).
TEST(LivePanel, TotalsKeepCleanAndBrokenApartAndShowUnreadableAmounts) {
  TLiveModel m = SampleReported("*****");
  EXPECT_EQ(LiveKey(m, Key('L', LEFT_CTRL_PRESSED), 10), TLiveAction::None);
  m.Figures.Tally.AmountsNotReadable = 1;
  TScreen s(100, 16);
  DrawLivePanel(s, m);
  auto row = [&](const std::string& label) {
    for (int y = 0; y < s.Height(); ++y)
      if (s.RowUtf8(y).find(label) != std::string::npos) return s.RowUtf8(y).substr(s.RowUtf8(y).find(label));
    return std::string();
  };
  EXPECT_NE(row("Documents").find(" 3"), std::string::npos) << row("Documents");
  EXPECT_NE(row("Clean").find(" 2"), std::string::npos);
  EXPECT_NE(row("With tag errors").find(" 1"), std::string::npos);
  EXPECT_NE(row("Sum of the clean").find(" 3.00"), std::string::npos);
  EXPECT_NE(row("Sum with errors").find(" 30000000000.00"), std::string::npos);
  ASSERT_NE(row("Amounts not readable").find(" 1"), std::string::npos);
  // In the warning colour, so it is not read past.
  bool red = false;
  for (int y = 0; y < s.Height(); ++y)
    if (s.RowUtf8(y).find("Amounts not readable") != std::string::npos)
      for (int x = s.Width() / 2; x < s.Width(); ++x) red |= s.At(x, y).Attr == kColWarning;
  EXPECT_TRUE(red);
}

// A file the host cannot read: the info panel says why instead of figures,
// and the filter is not turned on.
TEST(LivePanel, TotalsOfAnUnreadableFileSayWhy) {
  TLiveModel m = Sample();
  m.Figures = ReadFigures("C:\\no\\such\\file.txt", "C:\\no\\such", {}, report::TDocFilter(), "file.txt");
  EXPECT_TRUE(m.Figures.Tried());
  EXPECT_FALSE(m.Figures.Read);
  EXPECT_FALSE(m.Figures.Failure.empty());
  EXPECT_EQ(LiveKey(m, Key(VK_F7), 10), TLiveAction::Figures);
  EXPECT_FALSE(m.ErrorsOnly);
  EXPECT_EQ(LiveKey(m, Key('L', LEFT_CTRL_PRESSED), 10), TLiveAction::None);
  TScreen s(100, 16);
  DrawLivePanel(s, m);
  bool said = false;
  for (int y = 0; y < s.Height(); ++y) said |= s.RowUtf8(y).find("No totals:") != std::string::npos;
  EXPECT_TRUE(said);
}

// The panel's own texts follow the host's language.
TEST(LivePanel, OwnTextsFollowTheLanguage) {
  struct TCase {
    const char* Lang;
    const char* Filter;
    const char* Info;
    const char* Key;
  };
  const TCase cases[] = {{"en", "Filter: with errors, 1 of 3", "Documents", "Errors"},
                         {"ru", "Фильтр: с ошибками, 1 из 3", "Документов", "Ошибки"}};
  for (const TCase& c : cases) {
    SetHostLanguage(c.Lang);
    TLiveModel m = SampleReported();
    m.Info = true;
    TScreen s(100, 16);
    DrawLivePanel(s, m);
    std::string all;
    for (int y = 0; y < s.Height(); ++y) all += s.RowUtf8(y) + "\n";
    EXPECT_NE(all.find(c.Info), std::string::npos) << c.Lang;
    EXPECT_NE(all.find(c.Key), std::string::npos) << c.Lang;
    LiveKey(m, Key(VK_F7), 10);
    LiveKey(m, Key(0, 0, '/'), 10);
    DrawLivePanel(s, m);
    all.clear();
    for (int y = 0; y < s.Height(); ++y) all += s.RowUtf8(y) + "\n";
    EXPECT_NE(all.find(c.Filter), std::string::npos) << all;
    EXPECT_NE(all.find(c.Lang == std::string("ru") ? "Поиск:" : "Search:"), std::string::npos) << all;
  }
  SetHostLanguage("en");
}

// A count takes the form its number asks for: Russian has three (1, 2 and 5
// documents), English two.
TEST(Texts, CountsTakeTheFormOfTheirNumber) {
  struct TCase {
    const char* Lang;
    int64_t N;
    const char* Said;
  };
  const TCase cases[] = {{"ru", 1, "1 документ"},     {"ru", 2, "2 документа"},     {"ru", 4, "4 документа"},
                         {"ru", 5, "5 документов"},   {"ru", 0, "0 документов"},    {"ru", 11, "11 документов"},
                         {"ru", 12, "12 документов"}, {"ru", 14, "14 документов"},  {"ru", 21, "21 документ"},
                         {"ru", 22, "22 документа"},  {"ru", 111, "111 документов"}, {"ru", 1001, "1001 документ"},
                         {"en", 1, "1 document"},     {"en", 0, "0 documents"},     {"en", 21, "21 documents"}};
  for (const TCase& c : cases) {
    SetHostLanguage(c.Lang);
    EXPECT_EQ(SayCount(TText::DocumentsCount, c.N), c.Said) << c.Lang << " " << c.N;
  }
  SetHostLanguage("en");
}

// A difference shown with its sign takes the form of its number: diff's
// "+1 document", "-2 documents".
TEST(Texts, ASignedCountTakesTheFormOfItsNumber) {
  SetHostLanguage("en");
  EXPECT_EQ(SayCountAs(TText::DocumentsCount, 1, "+1"), "+1 document");
  EXPECT_EQ(SayCountAs(TText::DocumentsCount, -1, "-1"), "-1 document");
  EXPECT_EQ(SayCountAs(TText::DocumentsCount, -2, "-2"), "-2 documents");
  SetHostLanguage("ru");
  EXPECT_EQ(SayCountAs(TText::DocumentsCount, -3, "-3"), "-3 документа");
  SetHostLanguage("en");
}

// The module's title is OEM text, as the host shows titles everywhere.
TEST(LivePanel, CyrillicTitleShowsRight) {
  TLiveModel m = Sample();
  m.Panel.Title = "ZVEN3:\x8f\x80\x8a\x85\x92 0017";  // ПАКЕТ in code page 866
  TScreen s(100, 12);
  DrawLivePanel(s, m);
  EXPECT_NE(s.RowUtf8(0).find(" ZVEN3:ПАКЕТ 0017 "), std::string::npos) << s.RowUtf8(0);
}

// A status column of width 0 takes all the status line leaves: here just
// the room of the error count under the cursor.
TEST(LivePanel, StatusColumnOfWidthZeroTakesTheRestOfTheLine) {
  TLiveModel m = Sample();
  m.Panel.Mode.StatusColumnTypes = "N,C4";
  m.Panel.Mode.StatusColumnWidths = "14,0";
  LiveKey(m, Key(VK_END), 10);
  TScreen s(40, 12);  // half of it: a panel 20 wide, 18 inside
  DrawLivePanel(s, m);
  const std::string want = "║c              5/1║";
  EXPECT_EQ(s.RowUtf8(s.Height() - 4).substr(0, want.size()), want);
}

TEST(LivePanel, ColumnsOfWidthZeroShareTheRest) {
  EXPECT_EQ(ShareWidths({13, 13, 5, 0, 1}, 50), (std::vector<int>{13, 13, 5, 12, 1}));
  EXPECT_EQ(ShareWidths({0, 0}, 23), (std::vector<int>{10, 10}));
}

// A cell too long for its column loses its padding first, a date its later
// fields; whatever is cut then shows the mark.
TEST(PanelCells, WhatIsCutShowsTheMark) {
  struct Case {
    const char* Text;
    int Width;
    const char* Type;
    bool RightNames;
    const char* Want;
  };
  const Case cases[] = {
      {"      1250.00", 8, "C0", false, " 1250.00"},  // the module's padding goes; the amount stays on the right
      {"      1250.00", 4, "C0", false, "125}"},
      {"      1250.00", 15, "C0", false, "        1250.00"},
      {"1250.00", 9, "C0", false, "1250.00  "},
      {"18/1", 2, "C4", false, "1}"},
      {"18/1", 4, "C4", false, "18/1"},
      {"01.12.26", 5, "D", false, "01.12"},  // the short form, no mark
      {"01.12.26 10:00", 11, "DM", false, "01.12.26   "},
      {"01.12.26", 4, "D", false, "01.}"},
      {"123456", 4, "S", false, "123}"},
      {"000101. 01(5)", 5, "N", false, "0001}"},
      {"000101. 01(5)", 5, "N", true, "{1(5)"},
      {"      ", 3, "C0", false, "   "},
      {"ab", 1, "Z", false, "}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitCell(c.Text, c.Width, c.Type, c.RightNames), c.Want) << c.Text << " in " << c.Width;
    const int need = CellNeed(c.Text, c.Type);
    if (need > 0) {
      EXPECT_EQ(FitCell(c.Text, need, c.Type, c.RightNames).find_first_of("{}"), std::string::npos) << c.Text;
    }
  }
}

// Too narrow a panel gives its figures their room first and drops whole
// columns, text ones first; widths of any size add up in 64 bits.
TEST(PanelCells, NarrowPanelsKeepTheFiguresWhole) {
  const std::vector<std::string> types = {"N", "C0", "D", "C4", "C5"};
  struct Case {
    std::vector<long long> Widths;
    int Panel;
    std::vector<int> Needs;
    std::vector<size_t> Shown;
    std::vector<int> Want;
  };
  const long long huge = LLONG_MAX;
  const Case cases[] = {
      {{13, 13, 5, 0, 1}, 50, {13, 9, 5, 4, 1}, {0, 1, 2, 3, 4}, {13, 13, 5, 12, 1}},  // fits: as given
      {{13, 13, 5, 0, 1}, 40, {13, 9, 5, 4, 1}, {0, 1, 2, 3, 4}, {13, 11, 5, 4, 1}},   // the count from the amount's blanks
      {{13, 13, 5, 0, 1}, 25, {13, 8, 5, 2, 1}, {0, 1, 2, 3, 4}, {3, 8, 5, 2, 1}},
      {{13, 13, 5, 0, 1}, 20, {13, 8, 5, 2, 1}, {1, 2, 3}, {9, 5, 2}},
      {{13, 13, 5, 0, 1}, 10, {13, 8, 5, 2, 1}, {1}, {8}},
      {{13, 13, 5, 0, 1}, 8, {13, 8, 5, 2, 1}, {1}, {6}},  // one figure wider than the panel: cut, with the mark
      {{huge, huge, 5, 0, 1}, 80, {13, 11, 5, 4, 1}, {0, 1, 2, 3, 4}, {53, 11, 5, 4, 1}},
      {{huge, huge, huge, huge, huge}, 80, {}, {0, 1, 2, 3, 4}, {68, 1, 1, 1, 3}},
  };
  for (const Case& c : cases) {
    const TColumnFit fit = FitColumns(types, c.Widths, c.Panel, c.Needs);
    EXPECT_EQ(fit.Shown, c.Shown) << c.Panel;
    EXPECT_EQ(fit.Widths, c.Want) << c.Panel;
    long long used = static_cast<long long>(fit.Widths.size()) - 1;
    for (int w : fit.Widths) used += w;
    EXPECT_LE(used, c.Panel - 2) << c.Panel;
  }
}

// The text list writes its rows in place and in blocks; each row is still
// its cells escaped, fitted and converted one by one, and no row of a long
// listing is lost or split where the blocks meet.
TEST(PanelText, RowsAreTheirCellsEscapedFittedAndConverted) {
  TPanelModel m;
  m.Mode.ColumnTypes = "N,C0,S,Z,C1";
  m.Mode.ColumnWidths = "10,12,10,0,8";  // the figures show whole: the widths stand as given
  const std::vector<std::string> types = m.Mode.Types();
  const std::vector<int> widths = ShareWidths(m.Mode.Widths(), 80);
  struct Cells {
    const char* Name;         // ANSI
    const char* Amount;       // C0
    DWORD Size;
    const char* Description;  // OEM, may be null
    const char* Client;       // C1, ANSI
  };
  const Cells cells[] = {
      {"000101. 01", "   1250.00", 277, "", "7701234567"},
      {"\xCF\xEB\xE0\xF2\xE5\xE6", "  -12.00", 0, "\xA0\xA1\xA2", "\x98x"},  // Cyrillic of both pages, a C1 control
      {"tab\there", "", 123456, "esc\x1b[31m", nullptr},
      {"a name longer than its column", "12345678901", 4000000000u, nullptr, "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8"},
      {"", " ", 1, "a description long enough to be cut at the end of its cells", "\x7f"},
  };
  constexpr size_t kItems = 3000;  // some 300 KB of rows: several blocks
  std::vector<PluginPanelItem> items(kItems);
  std::vector<std::vector<char*>> columns(kItems);
  for (size_t i = 0; i < kItems; ++i) {
    const Cells& c = cells[i % std::size(cells)];
    PluginPanelItem& it = items[i];
    std::strcpy(it.FindData.cFileName, c.Name);
    it.FindData.nFileSizeLow = c.Size;
    it.Description = const_cast<char*>(c.Description);
    columns[i] = {const_cast<char*>(c.Amount), const_cast<char*>(c.Client)};
    it.CustomColumnNumber = 2;
    it.CustomColumnData = columns[i].data();
  }
  m.FindResult = 1;
  m.ItemCount = static_cast<long long>(kItems);
  m.Items = TListedItems{items.data(), items.size()};
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  {
    TPanelText text(f);
    text.Header(m);
    for (const PluginPanelItem& it : items) text.Item(it);
    text.Footer("totals\n");
  }
  std::rewind(f);
  std::string written;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) written.append(buf, n);
  std::fclose(f);
  const std::vector<std::string> lines = TextLines(written);
  ASSERT_EQ(lines.size(), kItems + 4);  // two header lines, the bottom frame, the totals
  for (size_t i = 0; i < kItems; ++i) {
    std::string want = "║";
    for (size_t k = 0; k < types.size(); ++k) {
      const auto cell = ItemCell(items[i], types[k]);
      if (k) want += "│";
      want += ToUtf8(FitCell(TerminalText(cell.first, false, cell.second), widths[k], types[k], false), cell.second);
    }
    ASSERT_EQ(lines[i + 2], want + "║") << "row " << i;
  }
  EXPECT_EQ(lines.back(), "totals");
}

TEST(Dialog, CheckBoxesEditsAndCentredButtons) {
  std::vector<FarDialogItem> items(4);
  for (auto& it : items) std::memset(&it, 0, sizeof it);
  items[0].Type = DI_DOUBLEBOX, items[0].X1 = 1, items[0].X2 = 28, items[0].Y1 = 0, items[0].Y2 = 4;
  items[1].Type = DI_CHECKBOX, items[1].X1 = 3, items[1].Y1 = 1, items[1].Selected = 1;
  items[2].Type = DI_EDIT, items[2].X1 = 3, items[2].X2 = 10, items[2].Y1 = 2;
  items[3].Type = DI_BUTTON, items[3].Y1 = 3, items[3].Flags = DIF_CENTERGROUP, items[3].DefaultButton = 1;
  std::vector<std::string> texts = {"Title", "&Full", "abc", "Ok"};
  TScreen s(30, 5);
  SMALL_RECT r{0, 0, 29, 4};
  DrawDialog(s, {r, &items, &texts, 2, 1});
  EXPECT_EQ(s.RowUtf8(0), " ╔═════════ Title ══════════╗ ");
  EXPECT_EQ(s.RowUtf8(1).find(" ║ [x] Full"), 0u);
  EXPECT_EQ(s.At(7, 1).Attr, kColDialogHot);  // the hot key letter
  EXPECT_EQ(s.RowUtf8(3), " ║          { Ok }          ║ ");
  EXPECT_TRUE(s.CursorVisible);
  EXPECT_EQ(s.CursorX, 4);
}

}  // namespace
namespace {
std::string DosPath(const char* unixPath) {
  char buf[4096];
  DWORD n = WinUnixToDosPath(unixPath, buf, sizeof buf);
  return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}
// What a terminal is shown of a text: every control escaped by the character
// it stands for, after decoding; letters of every page stay.
TEST(TerminalText, ControlsShowEscapedAfterDecoding) {
  const struct {
    const char* In;
    UINT Cp;
    bool Lines;
    const char* Out;
  } cases[] = {
      {"one\r\ntwo\nthree\rfour\n", CP_UTF8, true, "one\r\ntwo\nthree\\x0dfour\n"},
      {"one\ntwo", CP_UTF8, false, "one\\x0atwo"},
      // C1 controls of UTF-8 (U+0098, U+009B), and bytes that begin no character.
      {"a\xc2\x98" "b\xc2\x9b" "c\xc2\xa0" "Д✓", CP_UTF8, false, "a\\x98b\\x9bc\xc2\xa0" "Д✓"},
      {"\xff\xc2 \xe2\x9c", CP_UTF8, false, "\\xff\\xc2 \\xe2\\x9c"},
      // Windows-1251: 0x98 decodes to U+0098; 0xC2 0x80 ("ВЂ") are letters.
      {"a\x98\xc2\x80\x9b\x1b", 1251, false, "a\\x98\xc2\x80\x9b\\x1b"},
      // 866: every byte from 128 up is a letter or a line of a frame.
      {"\x80\x98\xc2\x9f", 866, false, "\x80\x98\xc2\x9f"},
  };
  for (const auto& c : cases) EXPECT_EQ(TerminalText(c.In, c.Lines, c.Cp), c.Out) << c.In;
}

// A stream's pieces may cut a line end or a character: the cut shows as
// nothing, while a lone CR at the very end still shows escaped.
TEST(TerminalText, PiecesCutAnywhereShowAsTheWhole) {
  const std::string text = "row\r\nД\xc2\x98✓\r";
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    TTerminalPieces p;
    std::string out;
    p.Append(out, text.substr(0, cut));
    p.Append(out, text.substr(cut));
    p.End(out);
    EXPECT_EQ(out, "row\r\nД\\x98✓\\x0d") << cut;
  }
}


}  // namespace

// The reading the panel waits for tells how far it has come, and stops when
// told to (Esc): then there are no figures, never figures of part of a file.
TEST(PanelFigures, AReadingTellsItsProgressAndStopsWhenTold) {
  const std::string sample = DosPath(JX_SAMPLE), dist = DosPath(JX_DIST);
  TReadProgress told;
  int ticks = 0;
  told.Tick = [&](TReadProgress&) { ++ticks; };
  TDocFigures all = ReadFigures(sample, dist, {}, report::TDocFilter(), "payments.txt", &told);
  ASSERT_TRUE(all.Read) << all.Failure;
  EXPECT_GT(ticks, 0);
  EXPECT_EQ(told.All.load(), static_cast<size_t>(all.Tally.Documents));
  TReadProgress stopped;
  stopped.Tick = [](TReadProgress& p) { p.Stop = true; };
  TDocFigures none = ReadFigures(sample, dist, {}, report::TDocFilter(), "payments.txt", &stopped);
  EXPECT_FALSE(none.Read);
  EXPECT_EQ(none.FailureCode, ExitCancelled);
  EXPECT_EQ(none.Tally.Documents, 0);
}

}  // namespace host
