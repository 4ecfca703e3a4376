// The dictionary's INI reader: line ends, trimming, comments, letter case,
// repeated names, and what a missing or unreadable file gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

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

// Everything a dictionary holds, in name order: each section's line count
// and its keys with their values.
std::map<std::string, std::pair<int32_t, std::map<std::string, std::string>>> Contents(const TxxZvenIni& ini) {
  std::map<std::string, std::pair<int32_t, std::map<std::string, std::string>>> all;
  for (const auto& [name, section] : ini.AllSections())
    all[name] = {section.LineCount, std::map<std::string, std::string>(section.Keys.begin(), section.Keys.end())};
  return all;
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

// Whatever the bytes, what is read is found again by the same names, a zero
// byte ends the text, and a section after the noise still reads. Two kinds
// of noise: any bytes, and bytes that mostly mean something to the reader
// (brackets, equals signs, line ends, blanks, comments), so that sections
// and keys come out of it.
TEST(IniTest, AnyBytesGiveADefinedResult) {
  std::string anyBytes;
  for (int i = 0; i < 4096; ++i) anyBytes += static_cast<char>((i * 7919 + i / 13) & 0xFF);
  anyBytes += "\n[";
  static const char kMeaningful[] = "[]=\r\n; \tab";
  std::string meaningful;
  uint32_t x = 12345;
  for (int i = 0; i < 4096; ++i) {
    x = x * 1103515245u + 12345u;
    const uint32_t r = x >> 16;
    meaningful += r % 4 != 0 ? kMeaningful[(r / 4) % (sizeof kMeaningful - 1)] : static_cast<char>(r & 0xFF);
  }
  size_t keys = 0;
  for (const std::string& text : {anyBytes, meaningful}) {
    std::string noZero = text;
    noZero.erase(std::remove(noZero.begin(), noZero.end(), '\0'), noZero.end());
    for (int cut = 0; cut < 64; ++cut) {
      const std::string from = text.substr(cut * 37 % text.size());
      TxxZvenIni ini = FromText(from);
      EXPECT_LE(ini.SectionCount(), static_cast<size_t>(std::count(from.begin(), from.end(), '['))) << cut;
      for (const auto& [name, section] : ini.AllSections()) {
        EXPECT_EQ(TxxZvenIni::FoldName(name), name) << cut;
        EXPECT_EQ(ini.SectionExists(name), section.LineCount > 0) << cut;
        for (const auto& [key, value] : section.Keys) {
          EXPECT_EQ(TxxZvenIni::FoldName(key), key) << cut;
          if (section.LineCount > 0) {
            EXPECT_EQ(ini.ReadString(name, key, "\x01missing"), value) << cut;
            ++keys;
          }
        }
      }
      const size_t zero = from.find('\0');
      if (zero != std::string::npos) {
        EXPECT_EQ(Contents(FromText(from.substr(0, zero))), Contents(ini)) << cut;
      }
      const std::string tail = noZero.substr(cut * 37 % noZero.size()) + "\n[Tail]\nkey = value\n";
      EXPECT_EQ(FromText(tail).ReadString("tail", "KEY", "?"), "value") << cut;
    }
  }
  // The noise gave keys to look up: the loop above had something to check.
  EXPECT_GT(keys, 100u);
}

}  // namespace
