// Value masks: every case is checked through MatchMask and through the
// dictionary's prepared form, which must agree with it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "zven/zvenmask.h"

namespace {

struct MaskCase {
  const char* Mask;
  std::string Value;
  bool Match;
};

const MaskCase kCases[] = {
    {"", "", true},
    {"", "anything at all", true},
    {"10n", "0000012345", true},
    {"10n", "12345", true},
    {"10n", "", true},
    {"10n", "12345678901", false},
    {"10n", "12a", false},
    {"n", "", false},
    {"n", "1", false},
    {"!2n.!2n", "12.34", true},
    {"!2n.!2n", "12-34", false},
    {"!2n.!2n", "12.345", true},
    {"!2n", "12345", true},
    {"2n", "12345", false},
    {"!2n", "1", false},
    {"!6d[!4n]", "150305", true},
    {"!6d[!4n]", "1503051234", true},
    {"!6d[!4n]", "15030512", false},
    {"6d", "150305", true},
    {"6d", "290200", true},
    {"6d", "290204", true},
    {"6d", "290201", false},
    {"6d", "310405", false},
    {"6d", "000305", false},
    {"6d", "151305", false},
    {"6d", "150005", false},
    {"6d", "1503051", false},
    {"6d", "", false},
    {"6d", "15030", true},  // the year part is the one digit there
    {"6g", "      ", true},
    {"6g", "150305", true},
    {"6g", " 1 3 5", true},  // parts with a leading space read as their digit
    {"6g", "1503  ", false},
    {"6g", "     ", false},
    {"6g", "", false},
    {"12t", "150305235959", true},
    {"12t", "150305000000", true},
    {"12t", "150305240000", false},
    {"12t", "150305236000", false},
    {"12t", "150305235960", false},
    {"12t", "1503052359", false},
    {"12t", "", false},
    {"!3c", "Ab\xff", true},
    {"!3c", "Ab\xa8", false},  // Ё
    {"!3c", "Ab\xb8", false},  // ё
    {"!3c", "A\tb", false},
    {"!3c", "A\x7f" "b", false},
    {"!3c", " ~\xc0", true},
    {"3x", "\xe0\xff ", true},
    {"3x", "\x1f", false},
    {"4m", "0A9F", true},
    {"4m", "0a9f", false},
    {"4m", "0G", false},
    {"4i", "1 2 ", true},
    {"4i", "1.2", false},
    {"4s", "0123", true},
    {"4s", "01 3", false},
    {"!2nC", "12C", true},
    {"!2nC", "12c", false},
    {"!2n-", "12", false},
    {"!2n-", "12-", true},
    {"1-0n", "-0123456789", true},  // a literal does not end the length
    {"1-0n", "-01234567891", false},
    {"!1[2n", "", true},            // "[" keeps the collected length and flag
    {"!1[2n", "123456789012", true},
    {"!1[2n", "5", false},
    {"]3n", "123", true},
    {"[3n", "", true},
    {"!0n", "", true},
    {"!0n", "x", true},
    {"0n", "", true},
    {"0n", "1", false},
    {"99999999999n", "1", false},   // the length does not fit: no match
    {"2147483647n", "12", true},
    {"!2147483647n", "12", false},
    {"!!3n", "123", true},
    {"A", "", false},
    {"A", "a", false},
    {"\xc4", "\xc4", true},         // a Cyrillic upper-case letter is a literal
    {"\xff", "\xff" "abc", true},
    // Fields of eight bytes and more are tested a word at a time: a byte
    // just outside the class first, last, and in the overlapping tail.
    {"!9c", " ~\xc0\xff" "abcde", true},
    {"!9c", "\x7f" "abcdefgh", false},
    {"!9c", "abcdefgh\xbf", false},
    {"!9c", "abcdefg\x1f" "h", false},
    {"!9c", "abcdefgh\x80", false},
    {"20x", "abcdefghijklmnop\xc0\xdf\xe0 ", true},
    {"20x", "abcdefghijklmnop\xc0\xdf\xa8 ", false},
    {"!9n", "012345678", true},
    {"!9n", "01234567:", false},
    {"!9n", "/12345678", false},
    {"16n", "0123456789012345", true},
    {"16n", "01234567890123\xb0" "5", false},
};

std::string Describe(const MaskCase& c) { return std::string("mask «") + c.Mask + "» value «" + c.Value + "»"; }

TEST(MaskTest, CasesTable) {
  for (const MaskCase& c : kCases) {
    EXPECT_EQ(MatchMask(c.Value, c.Mask), c.Match) << Describe(c);
    EXPECT_EQ(TxxZvenMask(c.Mask).Match(c.Value), c.Match) << "prepared " << Describe(c);
  }
}

TEST(MaskTest, NulInsideTextIsAnOrdinaryByte) {
  std::string mask("!1\0", 3);
  EXPECT_FALSE(MatchMask("a", mask));  // a class letter is missing: "\0" is a literal
  EXPECT_TRUE(MatchMask(std::string("\0", 1), std::string("\0", 1)));
  EXPECT_FALSE(MatchMask(std::string("\0", 1), "1c"));
}

TEST(MaskTest, CheckFieldTakesTheFieldOffTheRest) {
  struct {
    std::string Rest;
    int32_t Len;
    bool Fixed;
    char Class;
    bool Ok;
    std::string After;
  } cases[] = {
      {"12345", 2, true, 'n', true, "345"},
      {"12345", 5, true, 'n', true, ""},
      {"12345", 6, true, 'n', false, "12345"},
      {"12345", 5, false, 'n', true, ""},
      {"12345", 4, false, 'n', false, "12345"},
      {"", 0, false, 'n', true, ""},
      {"", 0, false, 'd', false, ""},
      {"12", -1, true, 'n', false, "12"},
      {"1a", 2, true, 'n', false, ""},
      {"150305x", 6, true, 'd', true, "x"},
      {"ab", 2, true, 'q', false, ""},  // not a class letter
  };
  for (auto& c : cases) {
    std::string rest = c.Rest;
    EXPECT_EQ(CheckField(rest, c.Len, c.Fixed, c.Class), c.Ok) << c.Rest << " " << c.Len << c.Class;
    if (c.Ok || c.Len < 0) {
      EXPECT_EQ(rest, c.After) << c.Rest << " " << c.Len << c.Class;
    }
  }
}

TEST(MaskTest, PreparedFormAgreesOnRandomInput) {
  // Short texts over the letters that matter to masks, so that fields,
  // literals and brackets meet in every order.
  const std::string maskChars = "0129!![]cdgimnstxC-. ";
  const std::string valueChars = "0123459AFa -.C\xc0\xa8";
  std::mt19937 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    std::string mask, value;
    for (int k = rng() % 8; k > 0; --k) mask += maskChars[rng() % maskChars.size()];
    for (int k = rng() % 14; k > 0; --k) value += valueChars[rng() % valueChars.size()];
    ASSERT_EQ(TxxZvenMask(mask).Match(value), MatchMask(value, mask)) << mask << " / " << value;
  }
}

}  // namespace
