// The dictionary's INI reader: line ends, trimming, comments, letter case,
// repeated names, and what a missing or unreadable file gives.
#include <gtest/gtest.h>

#include <string>

#include "xxlib/xxerror.h"
#include "zven/zvenini.h"
#include "zven_test_util.h"

namespace {

// Checks the INI reader through its lookups: each test builds a dictionary, from a string with
// this helper or from a path with the constructor, then queries it. Nearly every lookup passes a
// default that the data does not hold, "?" or -1, so a missing name cannot pass for a stored
// value. File-based tests cover what text alone cannot: a missing file or directory gives no
// sections, an unreadable one throws.
TxxZvenIni FromText(const std::string& text) {
  TxxZvenIni ini;
  ini.LoadFromText(text);
  return ini;
}

TEST(IniTest, LineEndsAndZeroByteFromFile) {
  TxxZvenIni ini(TestDataPath("zven/line_ends.ini"));
  EXPECT_EQ(ini.ReadString("NU", "_LDescr0", "?"), "crlf");
  EXPECT_EQ(ini.ReadString("DT", "_LDescr0", "?"), "cr");
  EXPECT_EQ(ini.ReadString("NT", "_LDescr0", "?"), "lf");
  EXPECT_EQ(ini.ReadString("TY", "_LDescr0", "?"), "before the zero");
  EXPECT_FALSE(ini.SectionExists("SM"));  // behind the zero byte
  EXPECT_EQ(ini.SectionCount(), 4u);
}

TEST(IniTest, LinesAreTrimmedAndSplitAtTheFirstEquals) {
  // Codes up to 32 are trimmed at both ends of the line and around the equals sign, so the \x01
  // after "]" does not spoil the header.
  TxxZvenIni ini = FromText(
      "key=before any section\n"
      " \t[ Sec ]\x01\n"
      "  ; a comment = not a key\n"
      ";also=comment\n"
      "\x1f k 1 \t=\t v 1 \x7f\n"
      "a=b=c\n"
      "quoted=\" x \"\n"
      "empty=\n"
      "=no name\n"
      "\xa0x=\xa0\n");
  EXPECT_FALSE(ini.ValueExists("", "key"));
  EXPECT_EQ(ini.ReadString("Sec", "k 1", "?"), "v 1 \x7f");  // 127 is not trimmed
  EXPECT_EQ(ini.ReadString("Sec", "a", "?"), "b=c");
  EXPECT_EQ(ini.ReadString("Sec", "quoted", "?"), "\" x \"");
  EXPECT_TRUE(ini.ValueExists("Sec", "empty"));
  EXPECT_EQ(ini.ReadString("Sec", "empty", "?"), "");
  EXPECT_EQ(ini.ReadString("Sec", "", "?"), "no name");
  EXPECT_EQ(ini.ReadString("Sec", "\xa0x", "?"), "\xa0");  // codes from 128 up stay
  EXPECT_FALSE(ini.ValueExists("Sec", "; a comment"));
  EXPECT_FALSE(ini.ValueExists("Sec", ";also"));
  EXPECT_EQ(ini.ReadString("Sec", "missing", "dflt"), "dflt");
}

TEST(IniTest, NamesMatchByTheAnsiCaseMapping) {
  // [Ёлка] and key "Ключ" in Windows-1251, plus ASCII and a Belarusian Ў.
  TxxZvenIni ini = FromText("[\xa8\xeb\xea\xe0]\n\xca\xeb\xfe\xf7=1\nMiXeD=2\n\xa1=3\n");
  EXPECT_EQ(ini.ReadString("\xb8\xcb\xca\xc0", "\xea\xcb\xde\xd7", "?"), "1");  // ёЛКА / кЛЮЧ
  EXPECT_EQ(ini.ReadString("\xb8\xeb\xea\xe0", "mixed", "?"), "2");
  EXPECT_EQ(ini.ReadString("\xa8\xcb\xca\xc0", "\xa2", "?"), "3");
  EXPECT_FALSE(ini.SectionExists("\xe5\xeb\xea\xe0"));  // е is not ё
}

TEST(IniTest, LastOccurrenceWins) {
  TxxZvenIni ini = FromText(
      "[A]\nk=1\nonly=first\n[B]\nk=b\n[a]\nk=2\nk=3\n"
      "[C]\nk=1\n[C]\n"
      "[D]\n[E]\nk=e\n"
      "[F]\nno equals sign\n");
  EXPECT_EQ(ini.ReadString("A", "k", "?"), "3");
  EXPECT_FALSE(ini.ValueExists("A", "only"));  // the earlier [A] is not seen
  EXPECT_EQ(ini.ReadString("B", "k", "?"), "b");
  EXPECT_FALSE(ini.SectionExists("C"));  // the last [C] has no lines
  EXPECT_FALSE(ini.SectionExists("D"));
  EXPECT_TRUE(ini.SectionExists("E"));
  // A line without an equals sign makes the section exist but yields no key.
  EXPECT_TRUE(ini.SectionExists("F"));
  EXPECT_FALSE(ini.ValueExists("F", "no equals sign"));
}

TEST(IniTest, SectionHeaderForms) {
  TxxZvenIni ini = FromText("[]\nk=empty name\n[[x]]\nk=brackets\n[\nk=not a header\n] [\nk=nor this\n");
  EXPECT_EQ(ini.ReadString("", "k", "?"), "empty name");
  // Only the outer brackets are taken off, so the name is "[x]". The lone "[" and "] [" open no
  // section, so all three k lines belong to it and the last wins.
  EXPECT_EQ(ini.ReadString("[x]", "k", "?"), "nor this");
}

TEST(IniTest, IntegersUseTheIntegerReader) {
  TxxZvenIni ini = FromText("[N]\na=12\nb=-7\nc=$1F\nd=12x\ne=\nf=99999999999\ng=0x10\n");
  struct {
    const char* Key;
    int32_t Want;
  } cases[] = {{"a", 12}, {"b", -7}, {"c", 31}, {"d", -1}, {"e", -1}, {"f", -1}, {"g", 16}, {"none", -1}};
  // The default stands for a missing key as well as for text that is no integer: 99999999999
  // exceeds 32 bits and gives -1.
  for (auto& c : cases) EXPECT_EQ(ini.ReadInteger("N", c.Key, -1), c.Want) << c.Key;
}

TEST(IniTest, MissingFileIsAnEmptyDictionary) {
  TxxZvenIni a(TestDataPath("zven/no-such-file.ini"));
  EXPECT_EQ(a.SectionCount(), 0u);
  // Windows reports a missing directory with another error code than a missing file; both must
  // count as absent.
  TxxZvenIni b(TestDataPath("zven/no-such-dir/zven3.ini"));
  EXPECT_EQ(b.SectionCount(), 0u);
}

TEST(IniTest, UnreadableFileThrows) {
  // A directory exists but cannot be read as a file.
  EXPECT_THROW(TxxZvenIni(TestDataPath("zven")), EOSError);
}

TEST(IniTest, AnyBytesGiveADefinedResult) {
  std::string text;
  // A fixed formula gives the same bytes on each run, so a failure can be repeated.
  for (int i = 0; i < 4096; ++i) text += static_cast<char>((i * 7919 + i / 13) & 0xFF);
  text += "\n[";
  for (int cut = 0; cut < 64; ++cut) {
    TxxZvenIni ini = FromText(text.substr(cut * 37 % text.size()));
    (void)ini.SectionExists("x");
  }
  // Reaching this point is the whole check: loading and lookup returned for all 64 starting
  // offsets.
  SUCCEED();
}

}  // namespace
