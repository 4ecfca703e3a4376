// The panel's view mode: columns, titles, the amount column's width.
#include <gtest/gtest.h>

#include <cstring>

#include "mainfixture.h"
#include "tpluginprobe.h"
#include "xxlib/xxstr.h"

namespace {

// Opens panels under chosen settings, calls DescribePanel and checks what it leaves in three
// places: the OpenPluginInfo passed in, the global PanelModeRec and the panel's own fields, read
// through Probe. PanelModeRec is shared by all panels, so it has to be read before another panel
// is described. Expected titles are fetched by message number in the current language, not written
// out.
class DescribeTest : public jxtest::PanelTest {
 protected:
  // A negative id stands for a column that is expected to have an empty title.
  std::string Title(int id) const { return id < 0 ? std::string() : MessageText(static_cast<unsigned>(id)); }
};

std::vector<std::string> Titles(const TPlugin& p) {
  std::vector<std::string> r;
  // Copied into strings, so that titles are compared by their text and not by their address.
  for (int j = 0; j < Probe(p).ColTitleCount(); ++j) r.push_back(Probe(p).ColTitles()[static_cast<size_t>(j)]);
  return r;
}

TEST_F(DescribeTest, DescribeDefaults) {
  auto p = OpenDocs({});
  OpenPluginInfo info{};
  // CurDir and Format are not DescribePanel's to fill: both must come back with this very pointer.
  const char* const cur = "kept";
  info.CurDir = cur;
  info.Format = cur;
  p->DescribePanel(&info);
  EXPECT_EQ(jxtest::V(info.StructSize), static_cast<int>(sizeof(OpenPluginInfo)));
  EXPECT_EQ(jxtest::V(info.Flags), 0x188u);
  EXPECT_EQ(jxtest::V(info.HostFile), Probe(*p).FileName());
  EXPECT_EQ(jxtest::V(info.PanelTitle), Probe(*p).Title());
  EXPECT_EQ(jxtest::V(info.StartSortMode), SM_UNSORTED);
  EXPECT_EQ(jxtest::V(info.StartSortOrder), 0);
  EXPECT_EQ(jxtest::V(info.PanelModesArray), &PanelModeRec);
  EXPECT_EQ(jxtest::V(info.PanelModesNumber), 1);
  EXPECT_EQ(jxtest::V(info.StartPanelMode), '0');
  EXPECT_EQ(jxtest::V(info.CurDir), cur);
  EXPECT_EQ(jxtest::V(info.Format), cur);
  EXPECT_EQ(jxtest::V(info.KeyBar), nullptr);

  EXPECT_EQ(Titles(*p), (std::vector<std::string>{Title(2), Title(6), Title(4), Title(10), Title(11)}));
  // C0 is the amount column. It is second in "N,C0,D,C4,C5", so its index is 1 and its width is
  // the second number of the widths, 13.
  EXPECT_EQ(Probe(*p).AmountCol(), 1);
  EXPECT_EQ(Probe(*p).AmountWidth(), 13);
  EXPECT_STREQ(PanelModeRec.ColumnTypes, "N,C0,D,C4,C5");
  EXPECT_STREQ(PanelModeRec.ColumnWidths, "13,13,5,0,1");
  EXPECT_EQ(PanelModeRec.ColumnTitles, Probe(*p).ColTitles());
  // The status line has the panel's columns without the last one, in both types and widths.
  EXPECT_STREQ(PanelModeRec.StatusColumnTypes, "N,C0,D,C4");
  EXPECT_STREQ(PanelModeRec.StatusColumnWidths, "13,13,5,0");
  EXPECT_EQ(PanelModeRec.FullScreen, 0);
  EXPECT_EQ(PanelModeRec.DetailedStatus, 0);
  EXPECT_EQ(PanelModeRec.AlignExtensions, 0);
  EXPECT_EQ(PanelModeRec.CaseConversion, 0);
  EXPECT_EQ(PanelModeRec.Reserved[0], 0u);
  EXPECT_EQ(PanelModeRec.Reserved[1], 0u);
}

TEST_F(DescribeTest, ColumnSettings) {
  struct Case {
    const char* Types;
    const char* Widths;
    std::vector<int> TitleIds;
    int AmountCol;
    int AmountWidth;
  };
  // Widths go by the column's index after empty entries are skipped: in "N,,C0" with "1,2,3" the
  // amount column has index 1 and takes 2, not 3. A width that is missing or no number gives -1.
  // 2147483647 still fits an int and is cut to 255, while one more no longer fits and gives -1.
  // Types match by their beginning and by case, so "NM" is titled as N but "n" gets no title.
  const Case Cases[] = {
      {" N , C0 ", "13,13", {2, 6}, 1, 13},
      {"NM,DC", "13,13", {2, 4}, -1, 0},
      {"N,,C0", "1,2,3", {2, 6, -1}, 1, 2},  // the empty entry is skipped, not titled
      {"c0,n", "13,13", {-1, -1}, -1, 0},
      {"N,C0", "13", {2, 6}, 1, -1},
      {"N,C0", "13,x", {2, 6}, 1, -1},
      {"N,C0", "13,", {2, 6}, 1, -1},
      {"N,C0", " 13 , 20 ", {2, 6}, 1, 20},
      {"N,C0", "13,2147483647", {2, 6}, 1, 255},  // a listing pads to no screen wider
      {"N,C0", "13,2147483648", {2, 6}, 1, -1},
      {"C0,C0x", "4,9", {6, 6}, 1, 9},  // the last amount column wins
      {"S,Z,C1,C2,C3,C6,C7,C,X", "", {3, 5, 7, 8, 9, 12, -1, -1, -1}, -1, 0},
      {"", "", {}, -1, 0},  // equal to the empty start: nothing to build
  };
  for (const Case& c : Cases) {
    SetOpt("PanelDocsColumnTypes", c.Types);
    SetOpt("PanelDocsColumnWidths", c.Widths);
    // Each case needs a new panel: without an amount column the width keeps its last value, so a
    // reused panel would not show the 0 expected here.
    auto p = OpenDocs({});
    OpenPluginInfo info{};
    p->DescribePanel(&info);
    std::vector<std::string> expected;
    for (int id : c.TitleIds) expected.push_back(Title(id));
    EXPECT_EQ(Titles(*p), expected) << c.Types;
    EXPECT_EQ(Probe(*p).AmountCol(), c.AmountCol) << c.Types;
    EXPECT_EQ(Probe(*p).AmountWidth(), c.AmountWidth) << c.Types << " / " << c.Widths;
    // The host gets the setting as it was typed, blanks included; only the module's own reading
    // trims it.
    EXPECT_STREQ(PanelModeRec.ColumnTypes, c.Types);
    EXPECT_STREQ(PanelModeRec.ColumnWidths, c.Widths);
  }
}

TEST_F(DescribeTest, RebuildOnlyWhenTheSettingsChange) {
  SetOpt("PanelDocsColumnTypes", "N,C0");
  SetOpt("PanelDocsColumnWidths", "13,20");
  auto p = OpenDocs({});
  OpenPluginInfo info{};
  p->DescribePanel(&info);
  // The array's address shows whether it was built anew: with unchanged settings the second call
  // must leave it where it is.
  const char* const* first = Probe(*p).ColTitles();
  p->DescribePanel(&info);
  EXPECT_EQ(Probe(*p).ColTitles(), first);
  EXPECT_EQ(PanelModeRec.ColumnTitles, first);

  // Changed while the panel is open; the next DescribePanel has to notice it without a new panel.
  SetOpt("PanelDocsColumnTypes", "N,D");
  p->DescribePanel(&info);
  EXPECT_EQ(Probe(*p).AmountCol(), -1);
  EXPECT_EQ(Probe(*p).AmountWidth(), 20);  // no amount column: the width stays
  EXPECT_EQ(Titles(*p), (std::vector<std::string>{Title(2), Title(4)}));
}

TEST_F(DescribeTest, FullScreen) {
  for (const char* v : {"+", "x", "", " \t"}) {
    SetOpt("PanelDocsFullScreen", v);
    auto p = OpenDocs({});
    OpenPluginInfo info{};
    p->DescribePanel(&info);
    // Any text that isn't blank switches it on, even "x", and on is written as -1, not 1.
    EXPECT_EQ(PanelModeRec.FullScreen, IsBlank(v) ? 0 : -1) << "'" << v << "'";
  }
}

TEST_F(DescribeTest, ClosingPanelWritesNothing) {
  auto p = OpenDocs({});
  TPluginProbe::SetState(*p, 2);
  OpenPluginInfo info;
  // Filled with a pattern, since in a zeroed record a stray write of 0 would go unseen.
  std::memset(&info, 0xAB, sizeof info);
  OpenPluginInfo before = info;
  const PanelMode mode = PanelModeRec;
  p->DescribePanel(&info);
  EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
  EXPECT_EQ(std::memcmp(&mode, &PanelModeRec, sizeof mode), 0);
  // Put back before the panel is destroyed at the end of the test, so that it doesn't go in the
  // state set above.
  TPluginProbe::SetState(*p, 1);
}

TEST_F(DescribeTest, TitlesOutliveALanguageSwitch) {
  auto p = OpenDocs({});
  OpenPluginInfo info{};
  p->DescribePanel(&info);
  // A copy of the text, because the pointer alone could not tell whether the title changed under
  // it.
  const std::string before = PanelModeRec.ColumnTitles[0];
  const char* const* array = Probe(*p).ColTitles();
  // The host frees its message texts; what it was handed must stay readable.
  SwitchLanguage("Texte du message ");
  EXPECT_EQ(std::string(PanelModeRec.ColumnTitles[0]), before);
  p->DescribePanel(&info);
  // The settings are the same, so the array stays, yet its titles must be fetched again: N shows
  // message 2 and C0 message 6 in the new language.
  EXPECT_EQ(Probe(*p).ColTitles(), array);
  EXPECT_EQ(std::string(PanelModeRec.ColumnTitles[0]), "Texte du message 2");
  EXPECT_EQ(std::string(PanelModeRec.ColumnTitles[1]), "Texte du message 6");
}

}  // namespace
