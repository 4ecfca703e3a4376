// Text utilities: every defined result for odd counts, widths and positions.
#include "xxlib/xxstr.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// The ends of the 32-bit range, for sums such as start + count that would overflow in int32_t.
const int32_t kHuge = INT32_MAX;
const int32_t kLow = INT32_MIN;

TEST(XxStr, MaxIfBlank) {
  EXPECT_EQ(MaxOf(3, -7), 3);
  EXPECT_EQ(MaxOf(kLow, kHuge), kHuge);
  EXPECT_EQ(IfStr(true, "a", "b"), "a");
  EXPECT_EQ(IfStr(false, "a", "b"), "b");
  EXPECT_EQ(IfInt(false, 1, 2), 2);

  EXPECT_TRUE(IsBlank(""));
  EXPECT_TRUE(IsBlank("\t\r\n  \x01"));
  EXPECT_TRUE(IsBlank(std::string("\0 ", 2)));
  EXPECT_FALSE(IsBlank("."));
  EXPECT_FALSE(IsBlank("\xA0"));  // no-break space of 1251 is text
}

TEST(XxStr, Trim) {
  struct Case {
    std::string In, Both, Right;
  } cases[] = {
      {"", "", ""},
      {"  ", "", ""},
      {" \t a b \r\n", "a b", " \t a b"},
      {std::string("\0x\0", 3), "x", std::string("\0x", 2)},
      {"\xA0x\xFF", "\xA0x\xFF", "\xA0x\xFF"},  // codes from 128 up stay
      {"\x7F", "\x7F", "\x7F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trim(c.In), c.Both) << c.In;
    EXPECT_EQ(TrimRight(c.In), c.Right) << c.In;
  }
}

TEST(XxStr, RepeatHeadTail) {
  EXPECT_EQ(RepeatStr("ab", 3), "ababab");
  EXPECT_EQ(RepeatStr("ab", 0), "");
  EXPECT_EQ(RepeatStr("ab", -2), "");
  EXPECT_EQ(RepeatStr("", kHuge), "");
  EXPECT_EQ(RepeatStr("ab", kLow), "");

  struct Case {
    int32_t N;
    std::string Head, Tail;
  } cases[] = {
      {-1, "", ""}, {0, "", ""}, {kLow, "", ""}, {2, "ab", "ef"}, {6, "abcdef", "abcdef"}, {kHuge, "abcdef", "abcdef"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeadStr("abcdef", c.N), c.Head) << c.N;
    EXPECT_EQ(TailStr("abcdef", c.N), c.Tail) << c.N;
  }
  EXPECT_EQ(HeadStr("", 3), "");
  EXPECT_EQ(TailStr("", 3), "");
}

// The width is exact, so longer text is cut: PadLeft keeps the right end, "cdef" of "abcdef" for
// 4, the other two the left end. CenterStr puts the odd fill character on the right: "ab" in 7
// leaves 5, split into 2 and 3. A width of zero or less gives an empty string.
TEST(XxStr, Padding) {
  struct Case {
    std::string S;
    int32_t Width;
    char Fill;
    std::string Left, Right, Center;
  } cases[] = {
      {"abcdef", 4, '*', "cdef", "abcd", "abcd"},
      {"ab", 7, '-', "-----ab", "ab-----", "--ab---"},
      {"abc", 4, ' ', " abc", "abc ", "abc "},
      {"abc", 3, '*', "abc", "abc", "abc"},
      {"abc", 0, '*', "", "", ""},
      {"abc", -1, '*', "", "", ""},
      {"", 0, '*', "", "", ""},
      {"", -1, '*', "", "", ""},
      {"abc", kLow, '*', "", "", ""},
      {"", 3, '.', "...", "...", "..."},
      {"a", 2, '.', ".a", "a.", "a."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadLeft(c.S, c.Width, c.Fill), c.Left) << c.S << " " << c.Width;
    EXPECT_EQ(PadRight(c.S, c.Width, c.Fill), c.Right) << c.S << " " << c.Width;
    EXPECT_EQ(CenterStr(c.S, c.Width, c.Fill), c.Center) << c.S << " " << c.Width;
  }
}

// Positions start at 1. A start of 0 or behind the end gives nothing, while a negative start reads
// from the first character: -2 with count 2 gives "ab". A negative count takes the rest of the
// text.
TEST(XxStr, SubStr) {
  struct Case {
    std::string S;
    int32_t Start, Count;
    std::string Want;
  } cases[] = {
      {"abcdef", 0, 2, ""},
      {"abcdef", 7, 1, ""},
      {"abcdef", 3, -1, "cdef"},
      {"abcdef", 5, 10, "ef"},
      {"abcdef", -2, 2, "ab"},
      {"abcdef", 1, 0, ""},
      {"abcdef", 6, 1, "f"},
      {"abcdef", 2, kHuge, "bcdef"},  // start + count beyond the 32-bit range
      {"abcdef", kHuge, kHuge, ""},
      {"abcdef", kLow, kLow, "abcdef"},
      {"abcdef", 3, kLow, "cdef"},
      {"", 1, 1, ""},
      {"", -1, -1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SubStr(c.S, c.Start, c.Count), c.Want) << c.S << " " << c.Start << " " << c.Count;
}

// Matches are taken from left to right without overlap: in "aaa" the first "aa" becomes "b" and
// the last "a" stays. An empty Old changes nothing.
TEST(XxStr, ReplaceAll) {
  struct Case {
    std::string S, Old, New, Want;
  } cases[] = {
      {"aaa", "aa", "b", "ba"},
      {"abc", "", "x", "abc"},
      {"", "a", "b", ""},
      {"abcabc", "abc", "", ""},
      {"xaax", "a", "aa", "xaaaax"},  // inserted text is not searched again
      {"aab", "ab", "x", "ax"},       // a false start right before a match
      {"abababc", "ababc", "!", "ab!"},
      {"a|b|", "|", "\r\n", "a\r\nb\r\n"},
      {"abc", "abcd", "x", "abc"},
      {"Abc", "abc", "x", "Abc"},  // exact case
      {std::string("a\0b", 3), std::string("\0", 1), "0", "a0b"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAll(c.S, c.Old, c.New), c.Want) << c.S << " / " << c.Old;
}

// Texts of just two letters make partial and repeated matches frequent, and the fixed seed gives
// the same rounds in each run.
TEST(XxStr, ReplaceAllMatchesAPlainSearchOnRandomText) {
  uint32_t seed = 777;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 500; ++round) {
    std::string s, old;
    for (int i = static_cast<int>(next() % 60); i > 0; --i) s += static_cast<char>('a' + next() % 2);
    // One to five letters. An empty pattern would keep the loop below at the same place for good,
    // since hit + old.size() would not move on.
    for (int i = 1 + static_cast<int>(next() % 5); i > 0; --i) old += static_cast<char>('a' + next() % 2);
    std::string want;
    size_t at = 0;
    for (size_t hit; (hit = s.find(old, at)) != std::string::npos; at = hit + old.size())
      want += s.substr(at, hit - at) + "<>";
    want += s.substr(at);
    ASSERT_EQ(ReplaceAll(s, old, "<>"), want) << s << " / " << old;
  }
}

TEST(XxStr, AllCharsInAndSets) {
  xx::CharSet digits = xx::CharSet::Range('0', '9');
  EXPECT_TRUE(AllCharsIn("", xx::CharSet()));
  EXPECT_TRUE(AllCharsIn("", digits));
  EXPECT_TRUE(AllCharsIn("0193", digits));
  EXPECT_FALSE(AllCharsIn("01a", digits));
  EXPECT_TRUE(AllCharsIn("\xFF\x00", xx::CharSet{0xFF, 0x00}));
  EXPECT_TRUE(xx::CharSet::Range('9', '0').Empty());  // a reversed range is empty
  xx::CharSet all = xx::CharSet::Range(0, 255);
  EXPECT_TRUE(all.Has(0) && all.Has(255));
  EXPECT_TRUE((digits | xx::CharSet{'x'}).Has('x'));
}

// Results count from 1, and 0 means not found. Starts below 1 act as 1. An empty Sub is found at
// the start position while a character stands there: in "abc" 3 gives 3, 4 gives 0.
TEST(XxStr, PosFrom) {
  struct Case {
    std::string Sub, S;
    int32_t Start, Want;
  } cases[] = {
      {"ab", "xxabab", 4, 5},
      {"ab", "xxabab", 3, 3},
      {"ab", "xxabab", 0, 3},
      {"ab", "xxabab", kLow, 3},
      {"ab", "xxa", 1, 0},
      {"", "abc", 0, 1},
      {"", "abc", 3, 3},
      {"", "abc", 4, 0},
      {"", "", 1, 0},
      {"a", "abc", 4, 0},
      {"a", "abc", kHuge, 0},
      {"c", "abc", 3, 3},
      {"abcd", "abc", 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PosFrom(c.Sub, c.S, c.Start), c.Want) << c.Sub << " in " << c.S;
}

// With an empty token set, a token is whatever lies between delimiters. Removal cuts the source up
// to the end of the token and leaves the delimiter behind it, so ",,12,3" becomes ",3"; the next
// call skips that comma. An exhausted source gives an empty token.
TEST(XxStr, ExtractTokenWalksAList) {
  xx::CharSet comma{','};
  std::string src = ",,12,3";
  EXPECT_EQ(ExtractToken(src, xx::CharSet(), comma, true), "12");
  EXPECT_EQ(src, ",3");
  EXPECT_EQ(ExtractToken(src, xx::CharSet(), comma, true), "3");
  EXPECT_EQ(src, "");
  EXPECT_EQ(ExtractToken(src, xx::CharSet(), comma, true), "");
  EXPECT_EQ(src, "");
}

// With a token set, other characters before the token are skipped: "ab12cd" gives "12" and keeps
// "cd". If no token is found, removal empties the source; without Remove it stays whole.
TEST(XxStr, ExtractTokenCases) {
  struct Case {
    std::string Src;
    xx::CharSet Token, Delim;
    bool Remove;
    std::string Want, Left;
  } cases[] = {
      {"ab12cd", xx::CharSet::Range('0', '9'), xx::CharSet{'c'}, true, "12", "cd"},
      {"ab12cd", xx::CharSet::Range('0', '9'), xx::CharSet(), false, "12", "ab12cd"},
      {"abc", xx::CharSet(), xx::CharSet(), true, "", "abc"},  // both sets empty: source untouched
      {"abc", xx::CharSet::Range('0', '9'), xx::CharSet(), true, "", ""},
      {"abc", xx::CharSet::Range('0', '9'), xx::CharSet(), false, "", "abc"},
      {",,,", xx::CharSet(), xx::CharSet{','}, true, "", ""},
      {"xy", xx::CharSet(), xx::CharSet{','}, true, "xy", ""},
      {"  a b", xx::CharSet(), xx::CharSet{' '}, true, "a", " b"},
  };
  for (Case& c : cases) {
    std::string src = c.Src;
    EXPECT_EQ(ExtractToken(src, c.Token, c.Delim, c.Remove), c.Want) << c.Src;
    EXPECT_EQ(src, c.Left) << c.Src;
  }
}

TEST(XxStr, UnquoteStr) {
  const char* const cases[][2] = {
      {"\"my docs.txt\"", "my docs.txt"}, {"\"\"a\"\"", "\"a\""}, {"\"\"", ""},     {"\"", "\""},
      {"\"a", "\"a"},                     {"a\"", "a\""},           {"a\"b\"", "a\"b\""}, {"", ""},
      {" \"a\" ", " \"a\" "},  // the caller trims first
  };
  for (auto& c : cases) EXPECT_EQ(UnquoteStr(c[0]), c[1]) << c[0];
}

// A name with a drive or a leading backslash comes back without Dir, just trimmed. Other names are
// joined to Dir and reduced: in "a\.\b\..\c" the "." is dropped and ".." takes back b, giving
// "a\c". A blank name gives an empty result instead of Dir.
TEST(XxStr, ResolvePath) {
  struct Case {
    std::string Dir, Name, Want;
  } cases[] = {
      {"C:\\Docs\\", "  .\\in\\file.txt ", "C:\\Docs\\in\\file.txt"},
      {"C:\\Docs\\", "..\\x\\", "C:\\x\\"},
      {"C:\\Docs\\", "D:file", "D:file"},
      {"C:\\Docs\\", "\\file", "\\file"},
      {"C:\\Docs\\", " \\\\srv\\share\\f ", "\\\\srv\\share\\f"},
      {"", "file", "file"},
      {" \t", " file ", "file"},
      {"C:\\Docs\\", "   ", ""},
      {"C:\\Docs\\", "a\\.\\b\\..\\c", "C:\\Docs\\a\\c"},
      {"C:\\Docs\\", "..\\..\\..\\x", "C:\\x"},  // never above the root
      {"C:\\Docs\\", "sub\\ \t", "C:\\Docs\\sub\\"},
      {"C:\\Docs\\", "a/b", "C:\\Docs\\a\\b"},
      {"C:\\Docs\\", ".\\", "C:\\Docs\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.Dir, c.Name), c.Want) << c.Dir << " + " << c.Name;
}

TEST(XxStr, CodePagesKeepLengthAndLetters) {
  EXPECT_EQ(OemToAnsiStr(""), "");
  EXPECT_EQ(AnsiToOemStr(""), "");
  // "Привет, Ёж!" in 866 and in 1251.
  const std::string oem = "\x8F\xE0\xA8\xA2\xA5\xE2, \xF0\xA6!";
  const std::string ansi = "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6!";
  EXPECT_EQ(OemToAnsiStr(oem), ansi);
  EXPECT_EQ(AnsiToOemStr(ansi), oem);
  // The explicit length keeps the zero byte in the string; a conversion that stopped at it would
  // return one character.
  std::string withZero("a\0b", 3);
  EXPECT_EQ(OemToAnsiStr(withZero), withZero);
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(OemToAnsiStr(all).size(), 256u);
  EXPECT_EQ(AnsiToOemStr(all).size(), 256u);
}

// The expected texts follow the rule in WrapByTheRule below. In the first case, width 10 and
// indent 2, the blank at position 10 is the last one the line may break at; it is replaced by the
// break and two spaces, and the next line starts with that indent.
TEST(XxStr, WrapLines) {
  struct Case {
    std::string Text;
    int32_t Width, Indent;
    std::string Break, Want;
  } cases[] = {
      {"aaaa bbbb cccc", 10, 2, "\r\n", "aaaa bbbb\r\n  cccc"},
      {"abcdefghij", 5, 0, "\r\n", "abcde\r\nfghij"},
      {"abcdefghij", 5, 5, "\r\n", "abcdefghij"},    // indent equal to the width
      {"abcdefghij", 0, 0, "\r\n", "abcdefghij"},    // width 0
      {"abcdefghij", -3, -5, "\r\n", "abcdefghij"},  // negative width
      {"abcdefghij", kLow, 0, "\r\n", "abcdefghij"},
      {"abcdefghij", kHuge, 0, "\r\n", "abcdefghij"},
      {"abcdefghij", kHuge, kHuge - 1, "\r\n", "abcdefghij"},
      {"", 5, 0, "\r\n", ""},
      {"abcde", 5, 0, "\r\n", "abcde"},                   // fits exactly
      {"abc   def", 3, 0, "|", "abc|def"},                // the run of blanks goes
      {"ab \t cd", 4, 0, "|", "ab \t|cd"},                // blanks left of the break stay
      {"aaaaaaaaaa bb", 10, 0, "|", "aaaaaaaaaa|bb"},     // break just behind the full line
      {"aaaa aaaaa bc", 10, 0, "|", "aaaa aaaaa|bc"},    // the blank at e+1 wins
      {"aa bbbbbbbbbbbbbb", 10, 0, "|", "aa|bbbbbbbbbb|bbbb"},
      {"a bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", 20, 0, "|",
       "a bbbbbbbbbbbbbbbbbb|bbbbbbbbbbbbbbbbbb"},  // no break shorter than M = 2
      {"x aaaa bbbb", 5, 2, "|", "x aaa|  a|  bbb|  b"},  // the indent counts
      {"aaaa   ", 4, 0, "|", "aaaa|"},   // trailing blanks vanish with the break
      {"one\r\ntwo three four", 9, 1, "\r\n", "one\r\ntwo\r\n three\r\n four"},  // breaks in the text count
      {"aaaa bbbb", 5, 0, "", "aaaabbbb"},  // an empty break only eats the blanks
      {"ab cd ef", 2, 0, "", "abcdef"},
      {"aaaa bbbb cccc", 10, -4, "\r\n", "aaaa bbbb\r\ncccc"},  // a negative indent is none
      {"   ", 1, 0, "|", " |"},  // nothing but blanks
  };
  for (const Case& c : cases) {
    std::string t = c.Text;
    WrapLines(t, c.Width, c.Indent, c.Break);
    EXPECT_EQ(t, c.Want) << "[" << c.Text << "] " << c.Width << "/" << c.Indent;
  }
}

// The reference the rule is written in: delete and insert inside the text.
std::string WrapByTheRule(std::string t, int32_t W, int32_t I, const std::string& B) {
  if (W < 1 || I >= W) return t;
  // A break at a blank must leave at least M characters on the line: the indent plus a tenth of
  // the rest, so for width 20 and indent 0 M is 2. This also keeps the search out of the indent
  // inserted before.
  int64_t M = I + (W - I) / 10;
  // p, e and q count from 1: start of the line, its last column and the place of the break. 64
  // bits keep p + W - 1 from overflowing for a large width.
  int64_t p = 1;
  for (;;) {
    int64_t e = p + W - 1;
    if (e >= static_cast<int64_t>(t.size())) return t;
    int64_t q = e + 1;
    bool blank = false;
    // The search begins one place behind the line, since a blank there costs no column: it is
    // deleted anyway. Without a blank q stays at e + 1, a break inside the word.
    for (int64_t k = e + 1; k >= p + M; --k)
      if (t[k - 1] == ' ' || t[k - 1] == '\t') {
        q = k;
        blank = true;
        break;
      }
    if (blank) {
      // The run of blanks is deleted from q to the right. Blanks to the left of q stay, which is
      // how "ab \t cd" keeps two of them in front of the break.
      size_t end = static_cast<size_t>(q - 1);
      while (end < t.size() && (t[end] == ' ' || t[end] == '\t')) ++end;
      t.erase(static_cast<size_t>(q - 1), end - static_cast<size_t>(q - 1));
    }
    t.insert(static_cast<size_t>(q - 1), B + std::string(static_cast<size_t>(I), ' '));
    // p lands on the indent, not behind it, so the indent counts towards the width. Each round
    // uses up at least one character of the text, a deleted blank or, as W > I, one behind the
    // indent, so the loop ends.
    p = q + static_cast<int64_t>(B.size());
  }
}

// Runs of blanks may leave far fewer lines than the width suggests; the text
// must not be sized by that guess.
TEST(XxStr, WrapLinesWithAWideIndentAndFewBreaks) {
  // With one column beside the indent, a guess of one line per character would ask for some 500000
  // lines of 500000 blanks. In fact the first line takes 500001 characters, the run behind it is
  // deleted, and a single break with its indent follows.
  std::string text(1 << 20, ' ');
  text[0] = 'x';
  WrapLines(text, 500001, 500000, "\r\n");
  EXPECT_EQ(text.size(), 500001u + 2u + 500000u);
  EXPECT_EQ(text.compare(500001, 2, "\r\n"), 0);
}

TEST(XxStr, WrapLinesMatchesTheRuleOnRandomText) {
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  const char alphabet[] = "ab  \t-\n";
  for (int round = 0; round < 400; ++round) {
    std::string text;
    int len = static_cast<int>(next() % 120);
    for (int i = 0; i < len; ++i) text += alphabet[next() % (sizeof alphabet - 1)];
    int32_t W = static_cast<int32_t>(next() % 25);
    int32_t I = static_cast<int32_t>(next() % 12);
    std::string B = round % 3 == 0 ? "\r\n" : (round % 3 == 1 ? "" : " ");
    std::string got = text;
    WrapLines(got, W, I, B);
    ASSERT_EQ(got, WrapByTheRule(text, W, I, B)) << "[" << text << "] " << W << "/" << I;
  }
}

// Decimal numbers may have a sign and leading zeros, hexadecimal ones start with $, x or 0x and
// take no sign. Eight hex digits fill the 32 bits directly, so 0X80000000 is INT32_MIN, where the
// same number in decimal, 2147483648, is refused.
TEST(XxStr, IntegerReading) {
  struct Case {
    std::string Text;
    bool Ok;
    int32_t Value;
  } cases[] = {
      {"0", true, 0},
      {"123", true, 123},
      {"  42", true, 42},
      {"+7", true, 7},
      {"-7", true, -7},
      {"-0", true, 0},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"000000000000000000042", true, 42},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"$FF", true, 255},
      {"xff", true, 255},
      {"X1a", true, 26},
      {"0x7FFFFFFF", true, INT32_MAX},
      {"0X80000000", true, INT32_MIN},
      {"$FFFFFFFF", true, -1},
      {"  $10", true, 16},
      {"$123456789", false, 0},  // nine hex digits
      {"$", false, 0},
      {"0x", false, 0},
      {"$G", false, 0},
      {"-$1", false, 0},
      {"+0x1", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"12 ", false, 0},  // a trailing blank
      {"\t12", false, 0},  // only code 32 is skipped
      {"1 2", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"+-1", false, 0},
      {"1e3", false, 0},
      {"12a", false, 0},
      {"0x1 ", false, 0},
      {std::string("1\0", 2), false, 0},
      {"\xB3", false, 0},
  };
  for (const Case& c : cases) {
    // 77 is the result of no case; after a failure it has to be still there, so the output is
    // written on success alone.
    int32_t v = 77;
    EXPECT_EQ(TryStrToInt(c.Text, v), c.Ok) << "[" << c.Text << "]";
    EXPECT_EQ(v, c.Ok ? c.Value : 77) << "[" << c.Text << "]";
    EXPECT_EQ(StrToIntDef(c.Text, -5), c.Ok ? c.Value : -5) << "[" << c.Text << "]";
    // What the 32-bit reading takes, the 64-bit one takes alike.
    int64_t w = 77;
    if (c.Ok) {
      EXPECT_TRUE(TryStrToInt64(c.Text, w)) << "[" << c.Text << "]";
      EXPECT_EQ(w, c.Value) << "[" << c.Text << "]";
    }
  }
}

// 18446744073709551616 is 2 to the 64th and would wrap to 0 in an unsigned 64-bit sum, so overflow
// has to be caught while the digits are added. Hexadecimal stays at eight digits: $100000000 is
// refused.
TEST(XxStr, IntegerReading64) {
  struct Case {
    std::string Text;
    bool Ok;
    int64_t Value;
  } cases[] = {
      {"2147483648", true, 2147483648LL},
      {"-2147483649", true, -2147483649LL},
      {"  30000000000", true, 30000000000LL},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"+0009223372036854775807", true, INT64_MAX},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"18446744073709551616", false, 0},
      {"99999999999999999999", false, 0},
      {"$FFFFFFFF", true, -1},  // hexadecimal keeps its 32-bit meaning
      {"0x80000000", true, INT32_MIN},
      {"$100000000", false, 0},
      {"12 345", false, 0},
      {"30000000000 ", false, 0},
      {"", false, 0},
      {" ", false, 0},
      {"-", false, 0},
  };
  for (const Case& c : cases) {
    int64_t v = 77;
    EXPECT_EQ(TryStrToInt64(c.Text, v), c.Ok) << "[" << c.Text << "]";
    EXPECT_EQ(v, c.Ok ? c.Value : 77) << "[" << c.Text << "]";
  }
}

TEST(XxStr, IntToStr) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-1), "-1");
  EXPECT_EQ(IntToStr(1234567), "1234567");
  EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
  // The lowest value has no positive counterpart in int64_t, so it cannot be printed by negating
  // it first.
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(IntToStr(INT64_MAX), "9223372036854775807");
  int32_t back = 0;
  ASSERT_TRUE(TryStrToInt(IntToStr(INT32_MIN), back));
  EXPECT_EQ(back, INT32_MIN);
}

}  // namespace
