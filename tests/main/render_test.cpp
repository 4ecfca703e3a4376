// The rendered page: the worked page byte for byte, the width rules, the
// error sections, the calls that get no file, and the names that are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "mainfixture.h"
#include "tpluginprobe.h"
#include "xxlib/xxerror.h"
#include "xxlib/xxstr.h"

namespace {

using jxtest::PanelTest;
using jxtest::Tag;

const std::string Purpose = "Payment for goods under contract 15 of 01.02.04, including value added tax";
// Purpose has 74 bytes, more than the 57 that a 78-column page leaves after a 21-column prefix.
// The unknown tag XX gives the document a tag error too.
const std::string WorkedDoc = "ABC01" + Tag("DN", "123") + Tag("PP", Purpose) + Tag("XX", "42") + "|EE:";
const std::string Unknown = "\xED\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xED\xFB\xE9 \xF2\xFD\xE3";  // ANSI

class RenderTest : public PanelTest {
 protected:
  // The base must run first: it fills the language table that SetMessage changes. The two short
  // texts are the section titles whose centring the tests below count out.
  void SetUp() override {
    PanelTest::SetUp();
    SetMessage(15, "Parse error");
    SetMessage(20, "Tag errors");
  }

  // Builds a single panel item and passes it to RenderDoc. UserData is the zero-based index of the
  // document in the file. Dest is a pointer so that an empty destination can be told from the
  // default, OutDir. Count is passed on as it is, while the array holds one item whatever it says.
  int Render(TPlugin& p, const std::string& Name, DWORD_PTR UserData = 0, int OpMode = OPM_SILENT | OPM_VIEW,
             const std::string* Dest = nullptr, int Count = 1) {
    PluginPanelItem item{};
    // The item is zeroed and one byte is held back, so a name that is too long is cut but still
    // terminated.
    std::strncpy(item.FindData.cFileName, Name.c_str(), sizeof item.FindData.cFileName - 1);
    item.UserData = UserData;
    const std::string dest = Dest ? *Dest : OutDir();
    return p.RenderDoc(&item, Count, dest.c_str(), OpMode);
  }

  // Renders the one document of Line and returns the page.
  std::string Page(const std::string& Line) {
    auto p = OpenDocs({Line});
    EXPECT_EQ(Render(*p, "page.txt"), 1);
    std::string bytes;
    EXPECT_TRUE(ReadFile("page.txt", bytes));
    return bytes;
  }
};

// Each line gets CR LF, the last one included, as a page ends with a line end.
std::string Join(const std::vector<std::string>& Lines) {
  std::string r;
  for (const std::string& l : Lines) r += l + "\r\n";
  return r;
}

// Read in binary so that line ends compare byte for byte. A file that cannot be opened gives an
// empty string, which shows up as a mismatch against a page with text.
std::string Golden(const std::string& Name) {
  std::ifstream in(std::string(JX_TEST_DATA) + "/main/" + Name, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(RenderTest, WorkedPage) {
  // The first document is only "ABC01", so a render that ignored index 1 would not give the worked
  // page.
  auto p = OpenDocs({"ABC01", WorkedDoc});
  PluginPanelItem* items = nullptr;
  int count = 0;
  ASSERT_EQ(p->ListDocs(&items, &count, 0), 1);
  EXPECT_EQ(Render(*p, "000123. 01(0)", 1), 1);
  std::string page;
  ASSERT_TRUE(ReadFile("000123. 01(0)", page));
  // The item passed to Render was built by the helper and is not one of the listed items, so
  // rendering has no claim on the listing and its state must stay 1.
  EXPECT_EQ(page, Golden("worked.page"));
  // The item array the host passes is the host's own: the listing stays
  // outstanding until the host releases it.
  EXPECT_EQ(Probe(*p).ListState(), 1);
  p->FreeDocList(items, count);
  EXPECT_EQ(Probe(*p).ListState(), 2);

  // A destination with its backslash, and the editor, give the same page.
  const std::string dest = OutDir() + "\\";
  // This runs after the listing was released, so it also shows that rendering needs no outstanding
  // list.
  EXPECT_EQ(Render(*p, "again.txt", 1, OPM_SILENT | OPM_EDIT, &dest), 1);
  ASSERT_TRUE(ReadFile("again.txt", page));
  EXPECT_EQ(page, Golden("worked.page"));
}

TEST_F(RenderTest, WidthRules) {
  struct Case {
    const char* Global;
    const char* Descr;
    std::string Line;
    std::vector<std::string> Page;
  };
  const std::string Plain = "ABC01" + Tag("DN", "123") + "|EE:";
  const std::string Dashes13(13, '-');
  // The prefix is a blank, the description, a blank, the two-letter code and ": ", so 15
  // description columns make 21 and 0 columns make 6. At width 10 this leaves 4 for the value:
  // "ABC01" becomes "ABC0" and an indented "1". Widths 1 and 4 are below the prefix and leave
  // values whole. A section title keeps two dashes at each end, so width 10 shows 6 letters of it
  // and width 4 none. Global widths "0" and "abc" both give a 40-column title line; description
  // "abc" acts as 15 and "-1" as 0.
  const Case Cases[] = {
      {" 78", " 30", Plain,
       {" Head text of the document      @@: ABC01", "   Kind of document               : ABC",
        "   Version of the format          : 01", " Number of the document in its  DN: 123",
        " End of the document            EE: "}},
      {" 78", " 15", "ABC01" + Tag("LD", "x") + "|EE:",
       {" Head            @@: ABC01", "   Kind            : ABC", "   Version         : 01",
        " A very long des LD: x", " End of document EE: "}},
      {" 78", "  0", Plain, {"  @@: ABC01", "    : ABC", "    : 01", "  DN: 123", "  EE: "}},
      {" 78", " -1", Plain, {"  @@: ABC01", "    : ABC", "    : 01", "  DN: 123", "  EE: "}},
      {" 78", "abc", Plain,
       {" Head            @@: ABC01", "   Kind            : ABC", "   Version         : 01",
        " Doc number      DN: 123", " End of document EE: "}},
      {"  0", "  0", "ABC01" + Tag("XX", "1") + "|EE:",
       {"  @@: ABC01", "    : ABC", "    : 01", "  XX: 1", "  EE: ", "--" + Dashes13 + "Tag errors" + Dashes13 + "--",
        "XX - " + Unknown}},
      {"abc", "  0", "ABC01" + Tag("XX", "1") + "|EE:",
       {"  @@: ABC01", "    : ABC", "    : 01", "  XX: 1", "  EE: ", "--" + Dashes13 + "Tag errors" + Dashes13 + "--",
        "XX - " + Unknown}},
      {"  1", "  0", "ABC01" + Tag("XX", "1") + "|EE:",
       {"  @@: ABC01", "    : ABC", "    : 01", "  XX: 1", "  EE: ", "----", "XX - " + Unknown}},
      {"  4", "  0", "ABC01" + Tag("XX", "1") + "|EE:",
       {"  @@: ABC01", "    : ABC", "    : 01", "  XX: 1", "  EE: ", "----", "XX - " + Unknown}},
      {" 10", "  0", "ABC01" + Tag("XX", "1") + "|EE:",
       {"  @@: ABC0", "      1", "    : ABC", "    : 01", "  XX: 1", "  EE: ", "--Tag er--", "XX - " + Unknown}},
      // A width equal to the prefix leaves the line as it is.
      {" 21", " 15", "ABC01" + Tag("PP", "one two three") + "|EE:",
       {" Head            @@: ABC01", "   Kind            : ABC", "   Version         : 01",
        " Payment purpose PP: one two three", " End of document EE: "}},
      // A long value without blanks is cut hard.
      {" 78", " 15", "ABC01" + Tag("PP", std::string(100, 'v')) + "|EE:",
       {" Head            @@: ABC01", "   Kind            : ABC", "   Version         : 01",
        " Payment purpose PP: " + std::string(57, 'v'), std::string(21, ' ') + std::string(43, 'v'),
        " End of document EE: "}},
      // OEM descriptions become ANSI on the page.
      {" 78", " 15", "ABC01" + Tag("RU", "5") + "|EE:",
       {" Head            @@: ABC01", "   Kind            : ABC", "   Version         : 01",
        " \xD1\xF3\xEC\xEC\xE0           RU: 5", " End of document EE: "}},
  };
  // Both settings are set for each case, so no case inherits a width from the one before it.
  for (const Case& c : Cases) {
    SetOpt("DocTxtGlobalWidth", c.Global);
    SetOpt("DocTxtTagDescriptWidth", c.Descr);
    EXPECT_EQ(Page(c.Line), Join(c.Page)) << "width '" << c.Global << "' description '" << c.Descr << "'";
  }
}

// The parts of the @@ tag are shown with or without the setting; it decides only whether other
// tags are split too. Here 150305 becomes 15, 03 and 05.
TEST_F(RenderTest, SubTagsOfEveryTagWhenAsked) {
  const std::string line = "ABC01" + Tag("DT", "150305") + "|EE:";
  const std::vector<std::string> head = {" Head            @@: ABC01", "   Kind            : ABC",
                                         "   Version         : 01", " Date            DT: 150305"};
  EXPECT_EQ(Page(line), Join({head[0], head[1], head[2], head[3], " End of document EE: "}));
  SetOpt("DocTxtShowSubTags", "+");
  EXPECT_EQ(Page(line), Join({head[0], head[1], head[2], head[3], "   Day             : 15", "   Month           : 03",
                              "   Year            : 05", " End of document EE: "}));
}

TEST_F(RenderTest, ParseErrorSection) {
  // Both messages are set as OEM bytes and expected below as ANSI bytes, so the page must convert
  // the title as well as the error text.
  SetMessage(15, "\x8E\xE8\xA8\xA1\xAA\xA0");  // OEM
  SetMessage(17, "\x8A\xAE\xAD\xA5\xE6");
  // PP announces 5 bytes and only 2 follow. The tag is still shown with what there is, and the
  // error section quotes its head, "|PP5:". The title has 6 letters, so 78 - 4 - 6 leaves 68
  // dashes, 34 on each side.
  const std::string page = Page("ABC01" + Tag("DN", "123") + "|PP5:ab");
  EXPECT_EQ(page, Join({" Head            @@: ABC01", "   Kind            : ABC", "   Version         : 01",
                        " Doc number      DN: 123", " Payment purpose PP: ab",
                        "--" + std::string(34, '-') + "\xCE\xF8\xE8\xE1\xEA\xE0" + std::string(34, '-') + "--",
                        "\xCA\xEE\xED\xE5\xF6: |PP5:"}));
}

// The tag code stands only before the first error; the second begins its own line without it.
TEST_F(RenderTest, TagWithTwoErrors) {
  const std::string page = Page("ABC01" + Tag("MX", "abc") + "|EE:");
  const std::string r = "MX - \xF1\xE8\xE3\xED\xE0\xF2\xF3\xF0\xE0 BC0 \xED\xE5 \xE4\xEE\xEF\xF3\xF1\xEA\xE0\xE5\xF2 "
                        "\xE4\xE0\xED\xED\xEE\xE3\xEE \xF2\xFD\xE3\xE0\r\n"
                        "\xF2\xFD\xE3 \xED\xE5 \xF1\xEE\xEE\xF2\xE2\xE5\xF2\xF1\xF2\xE2\xF3\xE5\xF2 "
                        "\xEC\xE0\xF1\xEA\xE5 2n\r\n";
  // "Tag errors" has 10 letters, so 78 - 4 - 10 leaves 64 dashes, 32 on each side.
  const std::string title = "--" + std::string(32, '-') + "Tag errors" + std::string(32, '-') + "--\r\n";
  // Without this check, the unsigned subtraction below would wrap around on a page that is too
  // short.
  ASSERT_GE(page.size(), title.size() + r.size());
  EXPECT_EQ(page.substr(page.size() - title.size() - r.size()), title + r);
}

TEST_F(RenderTest, AmountThatCannotBeRead) {
  const std::string page = Page("ABC01" + Tag("SM", "12 345") + "|EE:");
  // сумма не является целым числом копеек
  const std::string r = "SM - \xF1\xF3\xEC\xEC\xE0 \xED\xE5 \xFF\xE2\xEB\xFF\xE5\xF2\xF1\xFF "
                        "\xF6\xE5\xEB\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC \xEA\xEE\xEF\xE5\xE5\xEA\r\n";
  const std::string title = "--" + std::string(32, '-') + "Tag errors" + std::string(32, '-') + "--\r\n";
  // The value is printed as it came, blank included; the failed reading shows only in the error
  // section.
  EXPECT_NE(page.find(" Amount          SM: 12 345\r\n"), std::string::npos) << page;
  ASSERT_GE(page.size(), title.size() + r.size());
  EXPECT_EQ(page.substr(page.size() - title.size() - r.size()), title + r);
}

TEST_F(RenderTest, PageKeepsZeroBytes) {
  using namespace std::string_literals;
  // The s suffix keeps all three bytes; a plain literal would end at the zero and the tag would
  // announce length 1.
  const std::string page = Page("ABC01" + Tag("PP", "a\0b"s) + "|EE:");
  EXPECT_NE(page.find(" Payment purpose PP: a\0b\r\n"s), std::string::npos);
}

TEST_F(RenderTest, CallsThatGetNoFile) {
  auto p = OpenDocs({WorkedDoc});
  for (int mode : {0, 1, 2, 0x13}) {  // neither view nor edit
    EXPECT_EQ(Render(*p, "x.txt", 0, mode), 0) << mode;
  }
  EXPECT_EQ(Render(*p, "x.txt", 0, OPM_VIEW, nullptr, 0), 0);
  EXPECT_EQ(Render(*p, "x.txt", 0, OPM_VIEW, nullptr, 2), 0);
  EXPECT_EQ(CountFiles(), 0);
  // None of the calls so far may even have parsed the document, so the tag list is still empty.
  EXPECT_TRUE(Probe(*p).Tags().empty());

  const std::string empty;
  EXPECT_THROW(Render(*p, "x.txt", 0, OPM_VIEW, &empty), EAbort);
  EXPECT_EQ(CountFiles(), 0);
  PluginPanelItem item{};
  std::strcpy(item.FindData.cFileName, "x.txt");
  // Calls RenderDoc directly, because the helper turns a null destination into OutDir.
  EXPECT_THROW(p->RenderDoc(&item, 1, nullptr, OPM_VIEW), EAbort);
  EXPECT_EQ(CountFiles(), 0);
}

TEST_F(RenderTest, ItemOutsideTheFileLeavesAnEmptyPage) {
  auto p = OpenDocs({WorkedDoc, WorkedDoc});
  // Valid indexes are 0 and 1, so 2 is the first one outside; -1 becomes the largest DWORD_PTR.
  for (DWORD_PTR d : {DWORD_PTR{2}, DWORD_PTR{1000}, static_cast<DWORD_PTR>(-1)}) {
    std::string old = "old contents";
    // The old text shows that the file is emptied although the call ends in EAbort.
    PutOutFile("doc.txt", old);
    EXPECT_THROW(Render(*p, "doc.txt", d), EAbort) << d;
    // Starts as "?" so that the empty string below can only come from the file.
    std::string page = "?";
    ASSERT_TRUE(ReadFile("doc.txt", page));
    EXPECT_EQ(page, "");
  }
}

TEST_F(RenderTest, NamesThatAreNoPlainFileAreRefused) {
  using namespace std::string_literals;
  // Covers path and stream separators, names of only dots and blanks, the empty name, control and
  // wildcard characters, and device names. A device name counts in either letter case, and also
  // with an extension or with trailing dots or blanks, as in "AUX .x".
  const std::string Bad[] = {"a\\b", "..\\evil", "\\abs", "a/b", "../evil", "c:x", "a:stream", ".", "..", "...",
                             " ", ". .", "", "CON", "con.txt", "Nul", "COM1", "lpt9.log", "AUX .x", "CON.", "PRN ",
                             "com0", "CONIN$", "conout$.txt", "a\tb", "x\x01", "a\x1F", "a*b", "a?b", "a|b", "a<b",
                             "a>b", "a\"b"};
  // The single document matches the helper's default index 0, so only the name can make a call
  // fail.
  auto p = OpenDocs({WorkedDoc});
  for (const std::string& name : Bad) {
    EXPECT_FALSE(IsPlainFileName(name)) << testing::PrintToString(name);
    EXPECT_THROW(Render(*p, name), EOSError) << testing::PrintToString(name);
    EXPECT_EQ(CountFiles(), 0) << testing::PrintToString(name);
  }
  EXPECT_EQ(CountFiles(), 0);
  // Near misses of the device names: a digit after "con", a letter in place of the port digit, two
  // digits after "LPT", or a longer word. A leading blank and bytes above 127 are accepted too.
  const std::string Good[] = {"000123. 01(0)", "con1", "COMx", "LPT10", "CONSOLE", "nul_", "a.b.c", "\xCA\xEE.txt",
                              " lead"};
  for (const std::string& name : Good) {
    EXPECT_TRUE(IsPlainFileName(name)) << name;
    EXPECT_EQ(Render(*p, name), 1) << name;
    std::string page;
    EXPECT_TRUE(ReadFile(name, page)) << name;
    EXPECT_FALSE(page.empty()) << name;
  }
}

}  // namespace
