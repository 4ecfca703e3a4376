// Resolving single tags against the dictionary: unknown tags, signatures,
// signature-specific keys, masks, sub-tags and the summary fields.
#include <gtest/gtest.h>

#include <string>

#include "parsecheck.h"
#include "xxlib/xxstr.h"
#include "zven/zven.h"
#include "zven_test_util.h"

namespace {

class DictTest : public ::testing::Test {
 protected:
  TxxZvenParser Parser{TestDataPath("zven/resolve.ini")};
  TxxZvenTag Tag;
  TxxZvenDocInfo Info;
  bool HasError = false;

  void Resolve(const std::string& code, const std::string& sig, const std::string& value) {
    Parser.ResolveTag(Tag, HasError, Info, code, sig, value);
  }

  std::string SubValues() const {
    std::string out;
    for (const TxxZvenSubTag& s : Tag.SubTags) out += "[" + s.Value + "]";
    return out;
  }
};

TEST_F(DictTest, UnknownTagsGetOnlyTheirError) {
  Info.DocType = "kept";
  // No section; a section without lines; the last of two sections of a name
  // having no lines.
  for (const char* code : {"ZZ", "E1", "GE", "@@"}) {
    Tag.LDescr = "stale";
    Tag.SubTags.resize(3);
    Resolve(code, "AB7", "value");
    EXPECT_TRUE(HasError) << code;
    EXPECT_EQ(Tag.ErrText, AnsiUnknownTag() + "\r\n") << code;
    EXPECT_EQ(Tag.Code, code);
    EXPECT_EQ(Tag.Value, "value");
    EXPECT_EQ(Tag.LDescr, "");
    EXPECT_EQ(Tag.Mask, "");
    EXPECT_TRUE(Tag.SubTags.empty());
  }
  EXPECT_EQ(Info.DocType, "kept");
  Resolve("E2", "AB7", "");
  EXPECT_FALSE(HasError);
  EXPECT_EQ(Tag.LDescr, "follows an empty section");
  Resolve("GN", "AB7", "");  // a line without a key makes the section count
  EXPECT_FALSE(HasError);
}

TEST_F(DictTest, CodeIsCutToTwoCharacters) {
  Resolve("EEX", "AB7", "");
  EXPECT_EQ(Tag.Code, "EE");
  EXPECT_TRUE(HasError);  // there is no section «EEX»
}

TEST_F(DictTest, NamesIgnoreLetterCase) {
  Resolve("NU", "AB7", "");
  EXPECT_FALSE(HasError);
  EXPECT_EQ(Tag.LDescr, "lower-case names");
  Resolve("nU", "XY1", "");
  EXPECT_EQ(Tag.ErrText, AnsiBadSignature("XY1") + "\r\n");
}

TEST_F(DictTest, SignatureSpecificKeysComeFirst) {
  struct {
    const char* Sig;
    const char* SDescr;
  } cases[] = {{"AB7", "for AB7"}, {"ab7", "for AB7"}, {"AB8", "for AB8 in any case"}, {"XY1", "plain"}};
  for (auto& c : cases) {
    Resolve("SD", c.Sig, "");
    EXPECT_EQ(Tag.SDescr, c.SDescr) << c.Sig;
    EXPECT_FALSE(HasError);
  }
}

TEST_F(DictTest, SignaturesAreSearchedAsOneText) {
  struct {
    const char* Sig;
    bool Allowed;
  } cases[] = {{"AB7", true}, {"CD1", true}, {"B7C", true}, {"ab7", false}, {"XY1", false}, {"7CD", true}};
  for (auto& c : cases) {
    Resolve("SG", c.Sig, "");
    EXPECT_EQ(HasError, !c.Allowed) << c.Sig;
    EXPECT_EQ(Tag.ErrText, c.Allowed ? "" : AnsiBadSignature(c.Sig) + "\r\n") << c.Sig;
  }
}

TEST_F(DictTest, MasksAndTemplatesTakeTheirArgumentsAsText) {
  Resolve("MK", "AB7", "anything");  // an empty mask matches
  EXPECT_FALSE(HasError);
  EXPECT_EQ(Tag.Mask, "");
  Resolve("MX", "%s%", "%5");  // a literal "%" and one digit
  EXPECT_EQ(Tag.ErrText, AnsiBadSignature("%s%") + "\r\n");
  Resolve("MX", "AB7", "12");
  EXPECT_EQ(Tag.ErrText, AnsiBadMask("!1%s") + "\r\n");
  Resolve("MX", "%n%", "%x");  // both errors, in this order, one flag
  EXPECT_EQ(Tag.ErrText, AnsiBadSignature("%n%") + "\r\n" + AnsiBadMask("!1%s") + "\r\n");
  EXPECT_TRUE(HasError);
}

TEST_F(DictTest, SubTagsAreCutByTheirLengths) {
  struct {
    const char* Code;
    const char* Sig;
    const char* Value;
    const char* Subs;
  } cases[] = {
      {"SB", "AB7", "12345678", "[1234][5678]"},
      {"S3", "AB7", "12345", "[1234][5][]"},    // the table outlasts the value
      {"SH", "AB7", "abc", "[a][b]"},           // a gap in the numbers ends it
      {"SX", "AB7", "abcdef", "[ab][cdef][bc]"},  // an unreadable length is -1
      {"SS", "AB7", "abcdef", "[ab][cde]"},     // the signature's own table
      {"SS", "XY1", "abcdef", "[a]"},
  };
  for (auto& c : cases) {
    Resolve(c.Code, c.Sig, c.Value);
    EXPECT_EQ(SubValues(), c.Subs) << c.Code << " " << c.Sig;
  }
  Resolve("SB", "AB7", "12345678");
  ASSERT_EQ(Tag.SubTags.size(), 2u);
  EXPECT_EQ(Tag.SubTags[0].LDescr, "first");
  EXPECT_EQ(Tag.SubTags[0].SDescr, "1st");
  EXPECT_EQ(Tag.SubTags[0].DefVal, "0000");
  EXPECT_EQ(Tag.SubTags[0].SubLen, 4);
  EXPECT_EQ(Tag.SubTags[1].LDescr, "second");
  Resolve("SX", "AB7", "abcdef");
  EXPECT_EQ(Tag.SubTags[1].SubLen, -1);
}

TEST_F(DictTest, SummaryFields) {
  struct {
    const char* Code;
    const char* Value;
    int32_t DocNumber;
    int64_t Sum;
  } numbers[] = {{"DN", "000123", 123, 0}, {"DN", "123 ", 0, 0}, {"DN", "x1F", 31, 0},
                 {"SU", "  2500", 0, 2500}, {"SU", "-7", 0, -7}};
  for (auto& c : numbers) {
    Info = TxxZvenDocInfo();
    Resolve(c.Code, "AB7", c.Value);
    EXPECT_EQ(Info.DocNumber, c.DocNumber) << c.Value;
    EXPECT_EQ(Info.Sum, c.Sum) << c.Value;
  }
  Info = TxxZvenDocInfo();
  Resolve("TY", "AB7", "PAY");
  Resolve("TY", "AB7", "ORD");  // the later tag wins
  EXPECT_EQ(Info.DocType, "ORD");
  EXPECT_EQ(Info.DocSubType, "O");
  Resolve("CL", "AB7", "aabbcc");
  EXPECT_EQ(Info.CrClCode, "aa");
  EXPECT_EQ(Info.SdClCode, "bb");
  EXPECT_EQ(Info.RcClCode, "cc");
  Resolve("SS", "AB7", "ab042xx");
  EXPECT_EQ(Info.DocNumber, 42);
  TxxZvenDocInfo before = Info;
  Resolve("UN", "AB7", "123");  // an unknown field name stores nothing
  EXPECT_EQ(Info.DocNumber, before.DocNumber);
  EXPECT_EQ(Info.DocType, before.DocType);
  EXPECT_EQ(Info.Sum, before.Sum);
}

// Amounts are read with the integer syntax over 64 bits; one that cannot be
// read is 0 and marks its tag, after the signature and mask errors.
TEST_F(DictTest, AmountsAreReadOver64BitsOrMarked) {
  const std::string bad = AnsiBadSum() + "\r\n";
  struct {
    const char* Value;
    int64_t Sum;
    bool Read;
  } cases[] = {
      {"  2500", 2500, true},
      {"2147483648", 2147483648LL, true},  // past 32 bits
      {"3000000000", 3000000000LL, true},
      {"30000000000", 30000000000LL, true},
      {"999999999999999", 999999999999999LL, true},  // fifteen digits
      {"000000000000000000000000042", 42, true},
      {"9223372036854775807", INT64_MAX, true},
      {"-9223372036854775808", INT64_MIN, true},
      {"-5", -5, true},
      {"+12", 12, true},
      {"$FFFFFFFF", -1, true},  // hexadecimal stays a 32-bit pattern
      {"x80000000", INT32_MIN, true},
      {"9223372036854775808", 0, false},
      {"-9223372036854775809", 0, false},
      {"123456789012345678901", 0, false},  // 21 digits
      {"$123456789", 0, false},
      {"12 345", 0, false},
      {"2500 ", 0, false},
      {"   ", 0, false},
      {"", 0, false},
      {"25.00", 0, false},
      {"12,5", 0, false},
  };
  for (auto& c : cases) {
    Info = TxxZvenDocInfo();
    Info.Sum = 99;
    Resolve("SU", "AB7", c.Value);
    EXPECT_EQ(Info.Sum, c.Sum) << "[" << c.Value << "]";
    EXPECT_EQ(HasError, !c.Read) << "[" << c.Value << "]";
    EXPECT_EQ(Tag.ErrText, c.Read ? "" : bad) << "[" << c.Value << "]";
    EXPECT_EQ(Tag.Value, c.Value);
  }

  // The shipped mask "15i" lets «12 345» through: the amount error alone.
  Resolve("SM", "AB7", "12 345");
  EXPECT_EQ(Tag.ErrText, bad);
  EXPECT_TRUE(HasError);
  // Signature, mask and amount errors in that order; the tag counts once.
  Resolve("SM", "XY1", "25.00");
  EXPECT_EQ(Tag.ErrText, AnsiBadSignature("XY1") + "\r\n" + AnsiBadMask("15i") + "\r\n" + bad);
  Resolve("SM", "AB7", "300000000000");
  EXPECT_EQ(Tag.ErrText, "");
  EXPECT_EQ(Info.Sum, 300000000000LL);

  // A sub-tag's amount marks the tag it belongs to, once per amount field;
  // the later field wins the summary.
  Resolve("SP", "AB7", "1x2345");
  EXPECT_EQ(Tag.ErrText, bad);
  EXPECT_EQ(Info.Sum, 2345);
  Resolve("SP", "AB7", "a 3.5");
  EXPECT_EQ(Tag.ErrText, bad + bad);
  EXPECT_EQ(Info.Sum, 0);
  Resolve("SP", "AB7", "01");  // the second sub-tag is empty
  EXPECT_EQ(Tag.ErrText, bad);
  EXPECT_TRUE(HasError);

  // Other fields stay as they were: an unreadable number is 0, no error.
  Resolve("DN", "AB7", "12 345");
  EXPECT_FALSE(HasError);
  EXPECT_EQ(Tag.ErrText, "");
}

TEST_F(DictTest, CreationDate) {
  SYSTEMTIME st{};
  Resolve("CR", "AB7", "310205");  // 31 February: nothing stored
  EXPECT_EQ(Info.CrDate.dwLowDateTime | Info.CrDate.dwHighDateTime, 0u);
  Resolve("CR", "AB7", "010100");
  ASSERT_TRUE(FileTimeToSystemTime(&Info.CrDate, &st));
  EXPECT_EQ(st.wYear, 2000);
  EXPECT_EQ(st.wMonth, 1);
  EXPECT_EQ(st.wDay, 1);
  EXPECT_EQ(st.wHour + st.wMinute + st.wSecond, 0);
  Resolve("CR", "AB7", "290201");  // no 29 February in 2001: the date stays
  ASSERT_TRUE(FileTimeToSystemTime(&Info.CrDate, &st));
  EXPECT_EQ(st.wYear, 2000);
  Resolve("CR", "AB7", "290204");
  ASSERT_TRUE(FileTimeToSystemTime(&Info.CrDate, &st));
  EXPECT_EQ(st.wYear, 2004);
  EXPECT_EQ(st.wMonth, 2);
  EXPECT_EQ(st.wDay, 29);
}

// More kinds of document than the parser keeps records for: every answer
// stays right while old records are dropped.
TEST_F(DictTest, EndlessSignatures) {
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 5000; ++i) {
      std::string sig = {static_cast<char>('A' + i % 26), static_cast<char>(i / 26 % 256), static_cast<char>(i / 6656 + 'a')};
      if (i % 500 == 7) sig = "AB7";
      Resolve("NU", sig, "");
      ASSERT_EQ(Tag.ErrText, sig == "AB7" ? std::string() : AnsiBadSignature(sig) + "\r\n") << i;
      ASSERT_EQ(Tag.LDescr, "lower-case names");
    }
  }
}

TEST(DictFunctionsTest, DosDateOfDdmmyy) {
  struct {
    const char* Text;
    int32_t Year, Month, Day;
  } cases[] = {{"150305", 2005, 3, 15}, {"310299", 2099, 2, 31}, {"0101", 20, 1, 1}, {"0101x5", 1980, 1, 1},
               {"", 20, 0, 0},          {"ab", 20, 0, 0},        {"99999", 209, 99, 99}, {"0101 5", 1980, 1, 1}};
  for (auto& c : cases) {
    uint16_t want = static_cast<uint16_t>(static_cast<uint32_t>((c.Year - 1980) * 512 + c.Month * 32 + c.Day));
    EXPECT_EQ(DosDateOfDdmmyy(c.Text), want) << c.Text;
  }
  EXPECT_EQ(DosDateOfDdmmyy("150305"), 12911);
}

TEST(DictFunctionsTest, ApplyInfoTypeAndAddTagError) {
  TxxZvenDocInfo info;
  ApplyInfoType(info, "cRcLcOdE", "c1");
  ApplyInfoType(info, "SdClCode", "s1");
  ApplyInfoType(info, "rcclcode", "r1");
  ApplyInfoType(info, "DocSubType", "sub");
  ApplyInfoType(info, "CRDATE ", "150305");  // not a name of the table
  EXPECT_EQ(info.CrClCode, "c1");
  EXPECT_EQ(info.SdClCode, "s1");
  EXPECT_EQ(info.RcClCode, "r1");
  EXPECT_EQ(info.DocSubType, "sub");
  EXPECT_EQ(info.CrDate.dwHighDateTime, 0u);
  EXPECT_TRUE(ApplyInfoType(info, "sum", "30000000000"));
  EXPECT_EQ(info.Sum, 30000000000LL);
  EXPECT_FALSE(ApplyInfoType(info, "Sum", "12 345"));
  EXPECT_EQ(info.Sum, 0);
  EXPECT_TRUE(ApplyInfoType(info, "DOCNUMBER", "12 345"));

  TxxZvenTag tag;
  bool err = false;
  AddTagError(tag, err, "one");
  AddTagError(tag, err, "two");
  EXPECT_TRUE(err);
  EXPECT_EQ(tag.ErrText, "one\r\ntwo\r\n");
}

TEST(DictFunctionsTest, ReadDict) {
  TxxZvenParser parser = ParserOfText("[NU]\n_LDescr0=plain\nAB7_LDescr0=special\n_SubLen1=x\nAB7_SubLen1=5\n");
  std::string s;
  int32_t n = 0;
  EXPECT_TRUE(parser.ReadDictStr("NU", "AB7", "_LDescr0", "d", s));
  EXPECT_EQ(s, "special");
  EXPECT_TRUE(parser.ReadDictStr("nu", "XY1", "_ldescr0", "d", s));
  EXPECT_EQ(s, "plain");
  EXPECT_FALSE(parser.ReadDictStr("NU", "AB7", "_SDescr0", "d", s));
  EXPECT_EQ(s, "d");
  EXPECT_FALSE(parser.ReadDictStr("ZZ", "AB7", "_LDescr0", "d", s));
  EXPECT_TRUE(parser.ReadDictInt("NU", "AB7", "_SubLen1", n));
  EXPECT_EQ(n, 5);
  EXPECT_TRUE(parser.ReadDictInt("NU", "XY1", "_SubLen1", n));
  EXPECT_EQ(n, -1);
  EXPECT_FALSE(parser.ReadDictInt("NU", "XY1", "_SubLen2", n));
  EXPECT_EQ(n, -1);
}

TEST(DictFunctionsTest, Templates) {
  TxxZvenParser parser{TxxZvenIni()};
  EXPECT_EQ(parser.MsgUnknownTag, AnsiUnknownTag());
  EXPECT_EQ(ReplaceAll(parser.MsgBadSignature, "%s", "AB7"), AnsiBadSignature("AB7"));
  EXPECT_EQ(ReplaceAll(parser.MsgBadMask, "%s", "6d"), AnsiBadMask("6d"));
  EXPECT_EQ(parser.MsgBadSum, AnsiBadSum());
}

}  // namespace
