// The panel listing: items, names, amounts, Esc, find mode and releasing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mainfixture.h"
#include "tpluginprobe.h"
#include "xxlib/xxerror.h"
#include "xxlib/xxstr.h"

namespace {

using jxtest::PanelTest;
using jxtest::Tag;

// Lists p and hands the items to Check; releases them as the host does.
struct Listing {
  // Null, zero and -1 stand until List fills them. ListDocs returns 0 or 1 in these tests, so -1
  // cannot pass for an answer.
  PluginPanelItem* Items = nullptr;
  int Count = 0;
  int Result = -1;
};

// Nothing is released here: the caller owes p.FreeDocList(l.Items, l.Count) on the same plugin. If
// ListDocs throws, the Listing is lost with its out values, so the tests that look at those after
// a throw call ListDocs themselves.
Listing List(TPlugin& p, int OpMode = 0) {
  Listing l;
  l.Result = p.ListDocs(&l.Items, &l.Count, OpMode);
  return l;
}

// Copies the text up to its first zero byte, as a reader of a C string would. k is not checked
// against CustomColumnNumber.
std::string Col(const PluginPanelItem& it, int k) { return it.CustomColumnData[k]; }

// One whole document, with only the type left to vary. It makes 12 tags: the opening ABC01, the
// ten built by Tag, and the closing EE. The amount is in hundredths, so 1234567 shows as 12345.67.
std::string WorkedLine(const std::string& Type = "01") {
  return "ABC01" + Tag("DN", "000123") + Tag("TY", Type) + Tag("ST", "0") + Tag("DT", "150305") +
         Tag("SM", "1234567") + Tag("CR", "111") + Tag("SD", "222") + Tag("RC", "333") + Tag("PP", "goods") +
         Tag("XX", "42") + "|EE:";
}

// Joins the two halves into one count of 100 ns units, so that times compare as plain integers.
// The argument is taken by value because the fields of a packed item may be misaligned.
uint64_t Ticks(FILETIME t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

TEST_F(PanelTest, WorkedItem) {
  // The types differ only in length: the default mask pads the type to three characters, so "01"
  // gains a space in the name and "001" does not.
  auto p = OpenDocs({WorkedLine(), WorkedLine("001")});
  OpenPluginInfo info{};
  // Must come before the listing, since it settles the amount's width; without it the amount would
  // be 18 wide.
  p->DescribePanel(&info);  // default columns: the amount is 13 wide
  ASSERT_EQ(Probe(*p).AmountWidth(), 13);
  Listing l = List(*p);
  ASSERT_EQ(l.Result, 1);
  ASSERT_EQ(l.Count, 2);
  EXPECT_EQ(Probe(*p).ListState(), 1);
  const PluginPanelItem& it = l.Items[0];
  EXPECT_STREQ(it.FindData.cFileName, "000123. 01(0)");
  EXPECT_STREQ(l.Items[1].FindData.cFileName, "000123.001(0)");
  ASSERT_EQ(jxtest::V(it.CustomColumnNumber), 6);
  // The amount has 8 characters, so 5 spaces bring it to 13. "12/1" is 12 tags, one of them
  // counted as an error, and the last column is a blank for a document that parsed or "!" for one
  // that did not.
  const char* const Expected[] = {"     12345.67", "111", "222", "333", "12/1", " "};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Col(it, k), Expected[k]) << "column " << k;
  ASSERT_NE(jxtest::V(it.Description), nullptr);
  EXPECT_STREQ(it.Description, "");
  EXPECT_EQ(jxtest::V(it.FindData.nFileSizeLow), WorkedLine().size());
  EXPECT_EQ(jxtest::V(it.FindData.nFileSizeHigh), 0u);
  // UserData carries the document's place in the listing, counted from 0.
  EXPECT_EQ(jxtest::V(it.UserData), 0u);
  EXPECT_EQ(jxtest::V(l.Items[1].UserData), 1u);
  EXPECT_EQ(jxtest::V(it.FindData.dwFileAttributes), 0u);
  EXPECT_EQ(jxtest::V(it.Flags), 0u);
  EXPECT_EQ(jxtest::V(it.Owner), nullptr);

  // 15 March 2005, local midnight, handed over as UTC (item_time_test.cpp
  // sets the zone).
  FILETIME local{};
  // A DOS date packs year since 1980, month and day: 25 * 512 + 3 * 32 + 15 = 12911.
  ASSERT_TRUE(DosDateTimeToFileTime(12911, 0, &local));
  int32_t errors = 0;
  std::string errText;
  // Parsing once more fills DocInfo, which shows that the shift to UTC is made for the item alone
  // and the parsed date stays local.
  p->ParseDoc(WorkedLine(), errors, errText);
  EXPECT_EQ(Ticks(Probe(*p).DocInfo().CrDate), Ticks(local));  // the parser's own value stays
  FILETIME system{};
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &system));
  const uint64_t utc = Ticks(system);
  EXPECT_EQ(Ticks(it.FindData.ftCreationTime), utc);
  EXPECT_EQ(Ticks(it.FindData.ftLastAccessTime), utc);
  EXPECT_EQ(Ticks(it.FindData.ftLastWriteTime), utc);
  p->FreeDocList(l.Items, l.Count);
  // The state reads 0 before any listing, 1 while a listing is out and 2 once it has been
  // released.
  EXPECT_EQ(Probe(*p).ListState(), 2);
}

TEST_F(PanelTest, AmountTexts) {
  struct Case {
    const char* Widths;
    const char* Sum;
    const char* Text;
  };
  // The second entry of Widths decides. A positive width is exact: shorter figures are padded on
  // the left, and longer ones become asterisks, as "-12345.67" does in 8 places while "12345.67"
  // just fits. Zero, a non-number or a missing entry gives at least 18 characters and never cuts.
  // Amounts between -99 and -1 need their sign written apart, since their whole part is 0 and has
  // none.
  const Case Cases[] = {
      {"13,13", "5", "         0.05"},
      {"13,13", "50", "         0.50"},
      {"13,13", "0", "         0.00"},
      {"13,13", "12345", "       123.45"},
      {"13,13", "-5", "        -0.05"},
      {"13,13", "-50", "        -0.50"},
      {"13,13", "-12345", "      -123.45"},
      {"13,13", "-2147483648", " -21474836.48"},
      {"13,13", "2147483647", "  21474836.47"},
      {"13,13", "junk", "            ?"},  // not readable: no figure
      {"13,13", "2147483648", "  21474836.48"},
      {"13,13", "30000000000", " 300000000.00"},
      {"13,13", "-30000000000", "-300000000.00"},
      {"13,13", "300000000000", "3000000000.00"},
      {"13,13", "3000000000000", "*************"},
      {"13,0", "999999999999999", "  9999999999999.99"},
      {"13,0", "9223372036854775807", "92233720368547758.07"},  // longer than 18: kept whole
      {"13,0", "-9223372036854775808", "-92233720368547758.08"},
      {"13,8", "123456789", "********"},
      {"13,8", "1234567", "12345.67"},
      {"13,8", "-1234567", "********"},
      {"13,8", "-123456", "-1234.56"},
      {"13,0", "5", "              0.05"},
      {"13,0", "junk", "                 ?"},
      {"13,1", "junk", "?"},
      {"13,x", "-5", "             -0.05"},  // no number: -1
      {"13", "123456789", "        1234567.89"},  // no entry: -1
  };
  for (const Case& c : Cases) {
    // Set before the plugin is opened, so the new widths hold whenever the plugin reads them.
    SetOpt("PanelDocsColumnWidths", c.Widths);
    auto p = OpenDocs({"ABC01" + Tag("SM", c.Sum) + "|EE:"});
    OpenPluginInfo info{};
    p->DescribePanel(&info);
    Listing l = List(*p);
    ASSERT_EQ(l.Result, 1);
    EXPECT_EQ(Col(l.Items[0], 0), c.Text) << c.Widths << " " << c.Sum;
    p->FreeDocList(l.Items, l.Count);
  }
}

TEST_F(PanelTest, AmountWidthBeforeAnyViewModeIs18) {
  auto p = OpenDocs({"ABC01" + Tag("SM", "5") + "|EE:"});
  Listing l = List(*p);
  ASSERT_EQ(l.Result, 1);
  // 14 spaces and the four characters of "0.05" make 18.
  EXPECT_EQ(Col(l.Items[0], 0), std::string(14, ' ') + "0.05");
  p->FreeDocList(l.Items, l.Count);
}

TEST_F(PanelTest, LineThatIsNoDocument) {
  auto p = OpenDocs({"", "ab"});  // an empty line at the end would be no line
  Listing l = List(*p);
  ASSERT_EQ(l.Result, 1);
  for (int i = 0; i < 2; ++i) {
    const PluginPanelItem& it = l.Items[i];
    // A line that fails to parse is still listed, so the count matches the file. Its number is 0
    // padded to six digits, and the missing type and status are blanks of the mask's widths, 3 and
    // 1.
    EXPECT_STREQ(it.FindData.cFileName, "000000.   ( )");
    EXPECT_EQ(Col(it, 4), "0");
    EXPECT_EQ(Col(it, 5), "!");
    EXPECT_EQ(Ticks(it.FindData.ftLastWriteTime), 0u);
  }
  EXPECT_EQ(std::string(l.Items[0].Description), MessageText(16) + ": ");
  EXPECT_EQ(std::string(l.Items[1].Description), MessageText(16) + ": ab");
  p->FreeDocList(l.Items, l.Count);
}

TEST_F(PanelTest, PartlyParsedDocumentKeepsWhatWasRead) {
  // The last tag promises 3 bytes but the line ends after 2, so the parse stops there.
  auto p = OpenDocs({"ABC01" + Tag("DN", "7") + Tag("TY", "02") + "|SM3:12"});
  Listing l = List(*p);
  ASSERT_EQ(l.Result, 1);
  const PluginPanelItem& it = l.Items[0];
  EXPECT_STREQ(it.FindData.cFileName, "000007. 02( )");
  // The cut tag is counted too: ABC01, DN, TY and SM make 4. The description then quotes only that
  // tag's head, not its value.
  EXPECT_EQ(Col(it, 4), "4");
  EXPECT_EQ(Col(it, 5), "!");
  EXPECT_EQ(std::string(it.Description), MessageText(17) + ": |SM3:");
  p->FreeDocList(l.Items, l.Count);
}

TEST_F(PanelTest, NameMasks) {
  struct Case {
    const char* Mask;
    std::string Name;
  };
  // Argument 0 is the three characters after the line's first, 2 the status, 3 the bare number and
  // 4 the number in six digits. A plain %s takes the argument after the last one used, so
  // "%2:s%s%s" joins "0", "123" and "000123".
  const Case Cases[] = {
      {"%3:s-%0:s", "123-BC0"},
      {"%2:s%s%s", "0123000123"},
      {"%0:-5s|", "BC0  |"},
      {"", ""},
  };
  for (const Case& c : Cases) {
    SetOpt("PanelDocsDocNumberMask", c.Mask);
    auto p = OpenDocs({WorkedLine()});
    Listing l = List(*p);
    ASSERT_EQ(l.Result, 1);
    EXPECT_EQ(l.Items[0].FindData.cFileName, c.Name) << c.Mask;
    p->FreeDocList(l.Items, l.Count);
  }
  // The name field has 260 places, one of them for the closing zero, so 259 characters are kept
  // and the number after them is lost.
  SetOpt("PanelDocsDocNumberMask", std::string(300, 'n') + "%4:s");
  auto p = OpenDocs({WorkedLine()});
  Listing l = List(*p);
  ASSERT_EQ(l.Result, 1);
  EXPECT_EQ(l.Items[0].FindData.cFileName, std::string(259, 'n'));
  p->FreeDocList(l.Items, l.Count);
}

// The column texts live beside the item's name in its record while they fit
// and apart when they do not: names of every length around that edge give
// the same columns.
TEST_F(PanelTest, ColumnsBesideNamesOfAnyLength) {
  const std::vector<std::string> Lines = {WorkedLine(), WorkedLine("02") + "|ZZ:"};
  SetOpt("PanelDocsDocNumberMask", "%4:s");
  // The reference listing has a six-character name. It comes from a plugin of its own and is
  // released only after the loop, because every round reads its items.
  auto p0 = OpenDocs(Lines);
  Listing l0 = List(*p0);
  ASSERT_EQ(l0.Result, 1);
  ASSERT_EQ(l0.Count, 2);
  // 259 is the longest name an item can hold, so the range runs up to the fullest record.
  for (size_t len = 150; len <= 259; ++len) {
    SetOpt("PanelDocsDocNumberMask", std::string(len, 'n'));
    auto p = OpenDocs(Lines);
    Listing l = List(*p);
    ASSERT_EQ(l.Result, 1);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(l.Items[i].FindData.cFileName, std::string(len, 'n'));
      // Copies: the record is packed, its fields not aligned for a reference.
      const int Cols = l.Items[i].CustomColumnNumber, Want = l0.Items[i].CustomColumnNumber;
      ASSERT_EQ(Cols, Want);
      for (int k = 0; k < Want; ++k)
        EXPECT_EQ(Col(l.Items[i], k), Col(l0.Items[i], k)) << len << " " << i << " " << k;
      EXPECT_STREQ(l.Items[i].Description, l0.Items[i].Description);
    }
    p->FreeDocList(l.Items, l.Count);
  }
  p0->FreeDocList(l0.Items, l0.Count);
}

TEST_F(PanelTest, RejectedMaskEndsTheListingAndLeavesNothing) {
  // One index past the last argument (they run from 0 to 4), one unknown letter and one "*" width.
  for (const char* mask : {"%5:s", "%d", "%*s"}) {
    SetOpt("PanelDocsDocNumberMask", mask);
    auto p = OpenDocs({WorkedLine(), WorkedLine()});
    PluginPanelItem* items = nullptr;
    int count = 0;
    EXPECT_THROW(p->ListDocs(&items, &count, 0), Exception) << mask;
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(count, 0);
    // The state stays 0, so no release is owed after the throw, and the saved screen has been put
    // back.
    EXPECT_EQ(Probe(*p).ListState(), 0);
    EXPECT_EQ(Host.OpenScreens(), 0u);
  }
}

TEST_F(PanelTest, SizeAsSumma) {
  const std::string line = "ABC01" + Tag("SM", "-5") + "|EE:";
  for (const char* on : {"+", "", "  ", "1"}) {
    SetOpt("PanelDocsSizeAsSumma", on);
    auto p = OpenDocs({line});
    Listing l = List(*p);
    ASSERT_EQ(l.Result, 1);
    // Any text that is not blank turns the option on. -5 is then stored as its low 32 bits,
    // 0xFFFFFFFB, with the high half left at 0 and not sign-extended.
    const DWORD expected = IsBlank(on) ? static_cast<DWORD>(line.size()) : 0xFFFFFFFBu;
    EXPECT_EQ(jxtest::V(l.Items[0].FindData.nFileSizeLow), expected) << "'" << on << "'";
    EXPECT_EQ(jxtest::V(l.Items[0].FindData.nFileSizeHigh), 0u);
    p->FreeDocList(l.Items, l.Count);
  }
}

// Amounts past 32 bits and amounts that cannot be read, as the panel shows
// them: size (with the size as amount), amount text, counts, mark and
// description.
TEST_F(PanelTest, AmountsPast32BitsAndUnreadableOnes) {
  struct Case {
    const char* Sum;
    DWORD Low, High;
    const char* Text;
    const char* Counts;
    const char* More = "";  // the tags after the amount's
  };
  // Low and High are the halves of the amount: 30000000000 is 6 * 4294967296 + 4230196224. A
  // negative amount keeps only its low 32 bits, so -30000000000 gives 64771072 with High 0. An
  // unreadable amount gives size 0, "?" and one error after the slash.
  const Case Cases[] = {
      {"30000000000", 4230196224u, 6u, " 300000000.00", "3"},
      {"2147483648", 0x80000000u, 0u, "  21474836.48", "3"},
      {"4294967296", 0u, 1u, "  42949672.96", "3"},
      {"999999999999999", 0xA4C67FFFu, 0x38D7Eu, "*************", "3"},
      {"-5", 0xFFFFFFFBu, 0u, "        -0.05", "3"},
      {"-30000000000", 64771072u, 0u, "-300000000.00", "3"},
      {"12 345", 0u, 0u, "            ?", "3/1"},
      {"25.00", 0u, 0u, "            ?", "3/1"},
      {"", 0u, 0u, "            ?", "3/1"},
      {"1 ", 0u, 0u, "            ?", "3/1"},
      // A readable amount tag after one that is not, or before it: still no
      // amount.
      {"12 345", 0u, 0u, "            ?", "4/1", "|SM5:12345"},
      {"12345", 0u, 0u, "            ?", "4/1", "|SM6:12 345"},
  };
  SetOpt("PanelDocsSizeAsSumma", "+");
  for (const Case& c : Cases) {
    auto p = OpenDocs({"ABC01" + Tag("SM", c.Sum) + c.More + "|EE:"});
    OpenPluginInfo info{};
    p->DescribePanel(&info);
    Listing l = List(*p);
    ASSERT_EQ(l.Result, 1);
    const PluginPanelItem& it = l.Items[0];
    EXPECT_EQ(jxtest::V(it.FindData.nFileSizeLow), c.Low) << c.Sum;
    EXPECT_EQ(jxtest::V(it.FindData.nFileSizeHigh), c.High) << c.Sum;
    EXPECT_EQ(Col(it, 0), c.Text) << c.Sum;
    EXPECT_EQ(Col(it, 4), c.Counts) << c.Sum;
    EXPECT_EQ(Col(it, 5), " ") << c.Sum;  // the document itself parsed
    EXPECT_STREQ(it.Description, "") << c.Sum;
    p->FreeDocList(l.Items, l.Count);
  }
}

// A parse that stopped before any amount tag never read the amount: "?" and
// size 0; one that stopped after it shows its figure.
TEST_F(PanelTest, AParseErrorBeforeTheAmountLeavesItUnread) {
  // The first line fails inside the amount tag itself, as its length "1O" has a letter in it. In
  // the last one 125 was read before the bad DN tag, so 1.25 stays although the document is marked
  // "!".
  const struct {
    std::string Line;
    DWORD Low;
    const char* Text;
  } Cases[] = {
      {"ABC01|SM1O:1250000000|EE:", 0u, "            ?"},
      {"ABC01" + Tag("DN", "7") + "|DN", 0u, "            ?"},
      {"AB", 0u, "            ?"},
      {"ABC01" + Tag("SM", "125") + "|DNx:1|EE:", 125u, "         1.25"},
  };
  SetOpt("PanelDocsSizeAsSumma", "+");
  for (const auto& c : Cases) {
    auto p = OpenDocs({c.Line});
    OpenPluginInfo info{};
    p->DescribePanel(&info);
    Listing l = List(*p);
    ASSERT_EQ(l.Result, 1);
    const PluginPanelItem& it = l.Items[0];
    EXPECT_EQ(jxtest::V(it.FindData.nFileSizeLow), c.Low) << c.Line;
    EXPECT_EQ(jxtest::V(it.FindData.nFileSizeHigh), 0u) << c.Line;
    EXPECT_EQ(Col(it, 0), c.Text) << c.Line;
    EXPECT_EQ(Col(it, 5), "!") << c.Line;
    p->FreeDocList(l.Items, l.Count);
  }
}

// A zero byte is a byte of its line: the host reads the item's texts up to
// it, and no document after it is lost.
TEST_F(PanelTest, ZeroBytesInsideLines) {
  using namespace std::string_literals;
  // The literals are split after \0 because a digit straight after it would be read as part of an
  // octal escape. The s suffix keeps the bytes past the zero, so Tag counts them in the length.
  auto p = OpenDocs({"ABC01" + Tag("DN", "7") + Tag("TY", "0\0" "1"s) + Tag("CR", "11\0" "22"s) + "|EE:", "a\0b"s,
                     "ABC01" + Tag("DN", "8") + "|EE:"});
  Listing l = List(*p);
  ASSERT_EQ(l.Result, 1);
  ASSERT_EQ(l.Count, 3);
  // The type is three bytes long with its zero, so the mask adds no padding, and the name ends at
  // that zero.
  EXPECT_STREQ(l.Items[0].FindData.cFileName, "000007.0");
  EXPECT_STREQ(l.Items[0].CustomColumnData[1], "11");
  EXPECT_STREQ(l.Items[0].Description, "");
  EXPECT_EQ(std::string(l.Items[1].Description), MessageText(16) + ": a");
  EXPECT_EQ(Col(l.Items[1], 5), "!");
  EXPECT_STREQ(l.Items[2].FindData.cFileName, "000008.   ( )");
  p->FreeDocList(l.Items, l.Count);
}

TEST_F(PanelTest, EscDuringTheListing) {
  auto p = OpenDocs({WorkedLine(), WorkedLine(), WorkedLine()});
  // A full listing and its release come first, so the state is 2 when the next one is broken off
  // and must still be 2 afterwards.
  Listing first = List(*p);
  p->FreeDocList(first.Items, first.Count);
  ASSERT_EQ(Probe(*p).ListState(), 2);

  Host.PushKey('A');  // the first document goes by, Esc at the second
  Host.PushKey(VK_ESCAPE);
  // Junk values, so that the null and the 0 checked below can only have been written by ListDocs.
  PluginPanelItem* items = reinterpret_cast<PluginPanelItem*>(8);
  int count = 7;
  EXPECT_THROW(p->ListDocs(&items, &count, 0), EAbort);
  EXPECT_EQ(items, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Probe(*p).ListState(), 2);
  EXPECT_EQ(Host.OpenScreens(), 0u);  // the progress box is gone

  Listing again = List(*p);  // the box was closed: a new listing runs whole
  EXPECT_EQ(again.Result, 1);
  EXPECT_EQ(again.Count, 3);
  p->FreeDocList(again.Items, again.Count);
}

TEST_F(PanelTest, FindModeListsNothing) {
  auto p = OpenDocs({WorkedLine()});
  PluginPanelItem* items = reinterpret_cast<PluginPanelItem*>(8);
  int count = 7;
  EXPECT_EQ(p->ListDocs(&items, &count, OPM_FIND | OPM_SILENT), 0);
  // In find mode the out values are left untouched, unlike after Esc, so a caller must not read
  // them when the result is 0. No line was parsed either, as the empty tag list shows.
  EXPECT_EQ(items, reinterpret_cast<PluginPanelItem*>(8));
  EXPECT_EQ(count, 7);
  EXPECT_EQ(Probe(*p).ListState(), 0);
  EXPECT_TRUE(Host.Messages.empty());
  EXPECT_TRUE(Host.Screens.empty());
  EXPECT_TRUE(Probe(*p).Tags().empty());
}

TEST_F(PanelTest, EmptyFileListsNoItems) {
  TPlugin p(WriteFile("empty.txt", ""));
  Listing l = List(p);
  // An empty file is a successful listing: the result is 1 with a null array, not 0 as in find
  // mode.
  EXPECT_EQ(l.Result, 1);
  EXPECT_EQ(l.Count, 0);
  EXPECT_EQ(l.Items, nullptr);
  EXPECT_EQ(Probe(p).ListState(), 1);
  p.FreeDocList(nullptr, 0);
  // Releasing a null array does not count as a release, so the state stays at 1.
  EXPECT_EQ(Probe(p).ListState(), 1);
}

TEST_F(PanelTest, FreeDocListActsOncePerListing) {
  auto p = OpenDocs({WorkedLine()});
  // Without a listing nothing is released (the sanitizer would see a double
  // release of this array otherwise).
  auto* own = static_cast<PluginPanelItem*>(std::calloc(1, sizeof(PluginPanelItem)));
  p->FreeDocList(own, 1);
  EXPECT_EQ(Probe(*p).ListState(), 0);
  // The array still belongs to the test, as the call above left it alone in state 0.
  std::free(own);

  Listing l = List(*p);
  p->FreeDocList(l.Items, l.Count);
  EXPECT_EQ(Probe(*p).ListState(), 2);
  // l.Items dangles by now. The call must go by the state, which is already 2, and not touch the
  // array.
  p->FreeDocList(l.Items, l.Count);  // the second release of one listing
  EXPECT_EQ(Probe(*p).ListState(), 2);
}

}  // namespace
