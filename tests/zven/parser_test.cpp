// Cutting document lines into tags: the grammar, the four parse errors with
// their messages, what the outputs hold after an error, and robustness
// against any bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "parsecheck.h"
#include "zven/zven.h"
#include "zven_test_util.h"

namespace {

using Fail = TxxZvenFault;

// The expected part of one cut tag. The descriptions, masks and error texts that come from the
// dictionary are left to the tests further down.
struct TagWant {
  std::string Code, Header, Value;
};

// One row of the grammar table: a line, the outcome it must give, and the tags that must be left
// in the array, also when the parse ends in an error.
struct LineCase {
  std::string Line;
  Fail Error;
  // A wrong signature expects the whole line back here. The other errors expect the last header
  // read up to its colon, so "XAB7|NU2:12|NO" gives "|NU2:", and the text is empty when no header
  // was read.
  std::string Message;
  // A tag whose length text cannot be read is not recorded. One whose value runs to the end of the
  // line, or is not followed by a bar, is recorded with the characters that were taken.
  std::vector<TagWant> Tags;
};

// Turns the outcome into text so that a failed comparison prints the error's name instead of a
// number.
const char* Name(Fail f) {
  switch (f) {
    case Fail::None: return "none";
    case Fail::NotZvenString: return "NotZvenString";
    case Fail::BadEndOfZvenString: return "BadEndOfZvenString";
    case Fail::BadTagLength: return "BadTagLength";
    case Fail::BadTagLengthDefine: return "BadTagLengthDefine";
  }
  // Reached only by a value outside the enumerators handled above.
  return "?";
}

// Takes the length explicitly because building a string from a bare literal would stop at its
// first zero byte. In the rows that use it, the count must equal the number of bytes. A literal is
// split before a digit, as in "\0\0" "1:", so that the digit is not read as part of the octal
// escape.
std::string Bytes(const char* s, size_t n) { return std::string(s, n); }

// The length alone decides where a value ends. In "XAB7|NU3:12|EE:" three characters are taken,
// "12|", and the next one is E, not a bar, so the length is wrong. In "XAB7|NU10:12345|EE:" only
// nine characters are left for a length of ten, so the value is "12345|EE:" and the line has a bad
// end.
const std::vector<LineCase>& Cases() {
  static const std::vector<LineCase> cases = {
      {"XAB7 head|NU10:0000012345|DT6:150305|NT:|EE:", Fail::None, "",
       {{"@@", "", "XAB7 head"}, {"NU", "|NU10:", "0000012345"}, {"DT", "|DT6:", "150305"}, {"NT", "|NT:", ""},
        {"EE", "|EE:", ""}}},
      {"", Fail::NotZvenString, "", {}},
      {"XAB", Fail::NotZvenString, "XAB", {}},
      {"X AB|NU3:123|EE:", Fail::NotZvenString, "X AB|NU3:123|EE:", {}},
      {"XA\tB|EE:", Fail::None, "", {{"@@", "", "XA\tB"}, {"EE", "|EE:", ""}}},  // the middle may be anything
      {"XAB7 no bar here  ", Fail::BadTagLength, "", {{"@@", "", "XAB7 no bar her"}}},
      {"XAB7", Fail::BadTagLength, "", {{"@@", "", "XAB"}}},
      {"XAB7|NU3:123", Fail::BadEndOfZvenString, "|NU3:", {{"@@", "", "XAB7"}, {"NU", "|NU3:", "123"}}},
      {"XAB7|NU3:123   ", Fail::BadTagLength, "|NU3:", {{"@@", "", "XAB7"}, {"NU", "|NU3:", "123"}}},
      {"XAB7|NU10:12345|EE:", Fail::BadEndOfZvenString, "|NU10:", {{"@@", "", "XAB7"}, {"NU", "|NU10:", "12345|EE:"}}},
      {"XAB7|NU3:12|EE:", Fail::BadTagLength, "|NU3:", {{"@@", "", "XAB7"}, {"NU", "|NU3:", "12|"}}},
      {"XAB7|NU0:|EE:", Fail::None, "", {{"@@", "", "XAB7"}, {"NU", "|NU0:", ""}, {"EE", "|EE:", ""}}},
      {"XAB7|NU:|EE:", Fail::None, "", {{"@@", "", "XAB7"}, {"NU", "|NU:", ""}, {"EE", "|EE:", ""}}},
      {"XAB7|NU3:a|b|EE:", Fail::None, "", {{"@@", "", "XAB7"}, {"NU", "|NU3:", "a|b"}, {"EE", "|EE:", ""}}},
      {"XAB7|NUx:123|EE:", Fail::BadTagLengthDefine, "|NUx:", {{"@@", "", "XAB7"}}},
      {"XAB7|NU|EE:", Fail::BadTagLengthDefine, "|NU|EE:", {{"@@", "", "XAB7"}}},
      {"XAB7|NU-6:abc|EE:", Fail::BadTagLengthDefine, "|NU-6:", {{"@@", "", "XAB7"}}},
      {"XAB7|EE:anything | after: the end", Fail::None, "", {{"@@", "", "XAB7"}, {"EE", "|EE:", ""}}},
      {"XAB7|NU2:12|NO", Fail::BadTagLengthDefine, "|NU2:", {{"@@", "", "XAB7"}, {"NU", "|NU2:", "12"}}},
      {"XAB7|", Fail::BadTagLengthDefine, "", {{"@@", "", "XAB7"}}},
      // The length is read as any integer text: hexadecimal, leading blanks.
      {"XAB7|NUx3:abc|NT $2:de|EE:", Fail::None, "",
       {{"@@", "", "XAB7"}, {"NU", "|NUx3:", "abc"}, {"NT", "|NT $2:", "de"}, {"EE", "|EE:", ""}}},
      {"XAB7|NU3 :abc|EE:", Fail::BadTagLengthDefine, "|NU3 :", {{"@@", "", "XAB7"}}},
      // A colon right after the bar, or after one character: the length text
      // is the rest of the line from the fourth character of the tag on.
      {"XAB7|:12", Fail::BadEndOfZvenString, "|:", {{"@@", "", "XAB7"}, {":", "|:", "12"}}},
      {"XAB7|A:3", Fail::BadEndOfZvenString, "|A:", {{"@@", "", "XAB7"}, {"A:", "|A:", "3"}}},
      {"XAB7|A:x", Fail::BadTagLengthDefine, "|A:", {{"@@", "", "XAB7"}}},
      {"XAB7|:", Fail::BadTagLengthDefine, "|:", {{"@@", "", "XAB7"}}},
      // Lengths at the edge of 32 bits.
      {"XAB7|NU2147483647:abc", Fail::BadEndOfZvenString, "|NU2147483647:",
       {{"@@", "", "XAB7"}, {"NU", "|NU2147483647:", "abc"}}},
      {"XAB7|NU2147483648:abc|EE:", Fail::BadTagLengthDefine, "|NU2147483648:", {{"@@", "", "XAB7"}}},
      {"XAB7|NU$FFFFFFFF:abc|EE:", Fail::BadTagLengthDefine, "|NU$FFFFFFFF:", {{"@@", "", "XAB7"}}},
      {"XAB7|NU$7FFFFFFF:abc", Fail::BadEndOfZvenString, "|NU$7FFFFFFF:",
       {{"@@", "", "XAB7"}, {"NU", "|NU$7FFFFFFF:", "abc"}}},
      // Only "|EE:" ends the line.
      {"XAB7|ee:|EE0:|EE:tail", Fail::None, "",
       {{"@@", "", "XAB7"}, {"ee", "|ee:", ""}, {"EE", "|EE0:", ""}, {"EE", "|EE:", ""}}},
      // Any bytes: zero bytes and bytes above 127 in the signature, codes and values.
      {Bytes("X\xff\0\xfe|\0\0" "1:\0|EE:", 14), Fail::None, "",
       {{"@@", "", Bytes("X\xff\0\xfe", 4)}, {Bytes("\0\0", 2), Bytes("|\0\0" "1:", 5), Bytes("\0", 1)},
        {"EE", "|EE:", ""}}},
      {Bytes("\0AB7|EE:", 8), Fail::None, "", {{"@@", "", Bytes("\0AB7", 4)}, {"EE", "|EE:", ""}}},
  };
  return cases;
}

// GoogleTest builds a new fixture for each test, so nothing passes between tests. Within one test
// the same outputs go into parse after parse, which also checks that each parse clears what the
// one before it left.
class ParserTest : public ::testing::Test {
 protected:
  // The descriptions, masks and sub-tag lengths expected by the tests below come from this file,
  // so a change to it has to be matched there.
  TxxZvenParser Parser{TestDataPath("zven/dict.ini")};
  TxxZvenTagArr Tags;
  // Starts at a value no count can have, so a parse that forgets to set it shows up.
  int32_t ErrCount = -1;
  TxxZvenDocInfo Info;
  std::string Message;
};

TEST_F(ParserTest, GrammarTable) {
  for (const LineCase& c : Cases()) {
    Fail got = ParseFault(Parser, c.Line, Tags, ErrCount, Info, Message);
    SCOPED_TRACE("line «" + c.Line + "»");
    EXPECT_STREQ(Name(got), Name(c.Error));
    EXPECT_EQ(Message, c.Message);
    // The sizes must agree before the loop indexes both arrays. A mismatch ends the whole test, so
    // later rows are not run.
    ASSERT_EQ(Tags.size(), c.Tags.size());
    for (size_t i = 0; i < Tags.size(); ++i) {
      EXPECT_EQ(Tags[i].Code, c.Tags[i].Code) << i;
      EXPECT_EQ(Tags[i].Header, c.Tags[i].Header) << i;
      EXPECT_EQ(Tags[i].Value, c.Tags[i].Value) << i;
    }
  }
}

// The signature is taken from the three characters after the first one and then trimmed: " AB"
// gives "AB", while the blank inside "A B" stays. Control characters are trimmed like blanks. The
// literal with \x01 is split because A is a hexadecimal digit and would otherwise join the escape.
TEST_F(ParserTest, SignatureIsKeptTrimmedEvenWhenWrong) {
  struct {
    std::string Line, Signature;
  } cases[] = {{"X AB|NU3:123|EE:", "AB"}, {"XAB7|EE:", "AB7"}, {"X", ""}, {"XA", "A"}, {"X\x01" "A\x02", "A"},
               {"XA B|EE:", "A B"}};
  for (auto& c : cases) {
    // The outcome is ignored on purpose, since some of these lines are refused and only the
    // signature matters here.
    ParseFault(Parser, c.Line, Tags, ErrCount, Info, Message);
    EXPECT_EQ(Info.Signature, c.Signature) << c.Line;
  }
}

TEST_F(ParserTest, WorkedExampleResolvesAgainstTheDictionary) {
  ASSERT_EQ(ParseFault(Parser, "XAB7 head|NU10:0000012345|DT6:150305|NT:|EE:", Tags, ErrCount, Info, Message),
            Fail::None);
  EXPECT_EQ(ErrCount, 0);
  EXPECT_EQ(Info.Signature, "AB7");
  EXPECT_EQ(Info.DocNumber, 12345);
  FILETIME want{};
  // 12911 is 15 March 2005 as a packed DOS date: (2005 - 1980) * 512 + 3 * 32 + 15. The time part
  // 0 is midnight.
  ASSERT_TRUE(DosDateTimeToFileTime(12911, 0, &want));
  EXPECT_EQ(Info.CrDate.dwLowDateTime, want.dwLowDateTime);
  EXPECT_EQ(Info.CrDate.dwHighDateTime, want.dwHighDateTime);
  ASSERT_EQ(Tags.size(), 5u);
  EXPECT_EQ(Tags[0].LDescr, "Head text");
  EXPECT_EQ(Tags[1].LDescr, "Document number");
  EXPECT_EQ(Tags[1].SDescr, "Number");
  EXPECT_EQ(Tags[1].Mask, "10n");
  EXPECT_EQ(Tags[2].LDescr, "Date of issue");
  ASSERT_EQ(Tags[2].SubTags.size(), 3u);
  EXPECT_EQ(Tags[2].SubTags[0].Value, "15");
  EXPECT_EQ(Tags[2].SubTags[1].Value, "03");
  EXPECT_EQ(Tags[2].SubTags[2].Value, "05");
  EXPECT_EQ(Tags[2].SubTags[2].SubLen, 2);
  EXPECT_EQ(Tags[4].LDescr, "End of document");
  for (const TxxZvenTag& t : Tags) EXPECT_EQ(t.ErrText, "") << t.Code;
}

// Three tags are at fault but four messages are written: DT fails on both the signature and the
// mask, and still counts once. Each message ends with its own line break, and the order of the two
// is part of the check.
TEST_F(ParserTest, DictionaryErrorsAreCountedOncePerTag) {
  ASSERT_EQ(ParseFault(Parser, "XXY1 head|NU3:12a|DT6:310205|ZZ:|EE:", Tags, ErrCount, Info, Message), Fail::None);
  ASSERT_EQ(Tags.size(), 5u);
  EXPECT_EQ(Tags[1].ErrText, AnsiBadMask("10n") + "\r\n");
  EXPECT_EQ(Tags[2].ErrText, AnsiBadSignature("XY1") + "\r\n" + AnsiBadMask("6d") + "\r\n");
  // With a signature the dictionary does not list for this tag, the general description is
  // expected instead of "Date of issue", which AB7 gets.
  EXPECT_EQ(Tags[2].LDescr, "Date");
  EXPECT_EQ(Tags[3].ErrText, AnsiUnknownTag() + "\r\n");
  EXPECT_EQ(ErrCount, 3);
  EXPECT_EQ(Info.DocNumber, 0);           // «12a» is no number
  EXPECT_EQ(Info.CrDate.dwLowDateTime, 0u);  // 31 February
  EXPECT_EQ(Info.CrDate.dwHighDateTime, 0u);
}

// The summary is filled while the tags are cut, so the amount of the very last tag is already
// there when the missing end is reported.
TEST_F(ParserTest, OutputsAfterAnErrorHoldWhatWasParsed) {
  EXPECT_EQ(ParseFault(Parser, "XAB7|NU3:123|TY2:ab|DT6:150305|ZZ1:z|SM5:  250", Tags, ErrCount, Info, Message),
            Fail::BadEndOfZvenString);
  EXPECT_EQ(Message, "|SM5:");
  ASSERT_EQ(Tags.size(), 6u);
  EXPECT_EQ(Tags[5].Value, "  250");
  EXPECT_EQ(ErrCount, 1);  // the unknown ZZ
  EXPECT_EQ(Info.DocNumber, 123);
  EXPECT_EQ(Info.DocType, "ab");
  EXPECT_NE(Info.CrDate.dwHighDateTime, 0u);
  EXPECT_EQ(Info.Sum, 250);

  // A wrong signature is found before any tag.
  EXPECT_EQ(ParseFault(Parser, "X  B|NU3:123|EE:", Tags, ErrCount, Info, Message), Fail::NotZvenString);
  // The outputs still held six tags and a filled summary from the line before. All of that must be
  // gone, and only the signature is set anew.
  EXPECT_TRUE(Tags.empty());
  EXPECT_EQ(ErrCount, 0);
  EXPECT_EQ(Info.Signature, "B");
  EXPECT_EQ(Info.DocNumber, 0);
  EXPECT_EQ(Info.DocType, "");
  EXPECT_EQ(Info.CrDate.dwHighDateTime, 0u);
  EXPECT_EQ(Info.Sum, 0);
}

// Sub-tags are cut the first time they are read: a copy of a record, read
// after its array took another line and its parser is gone, still gives the
// sub-tags of its own line.
TEST_F(ParserTest, SubTagsOfACopiedRecordOutliveItsParser) {
  TxxZvenTag kept;
  {
    TxxZvenParser parser(TestDataPath("zven/dict.ini"));
    ASSERT_EQ(ParseFault(parser, "XAB7|DT6:150305|EE:", Tags, ErrCount, Info, Message), Fail::None);
    // The copy is made before anyone reads its sub-tags. Reading them inside this block would cut
    // them while the parser still lives, and the test would no longer check anything.
    kept = Tags[1];
    // Parses into the same array, so the record that was copied now belongs to another line.
    ASSERT_EQ(ParseFault(parser, "XAB7|DT6:290799|EE:", Tags, ErrCount, Info, Message), Fail::None);
  }
  ASSERT_EQ(kept.SubTags.size(), 3u);
  EXPECT_EQ(kept.SubTags[0].Value, "15");
  EXPECT_EQ(kept.SubTags[1].Value, "03");
  EXPECT_EQ(kept.SubTags[2].Value, "05");
  EXPECT_EQ(kept.SubTags[2].SubLen, 2);
  EXPECT_EQ(Tags[1].SubTags.at(0).Value, "29");
}

// The second line has four tags where the first had seven, and different codes at the same places.
// Position 1 changes from NU to DT and position 2 from TY to NT, so a description, mask or sub-tag
// left in a reused record would be seen.
TEST_F(ParserTest, NothingOfTheLastLineSurvives) {
  ASSERT_EQ(ParseFault(Parser, "XAB7|NU3:123|TY2:ab|DT6:150305|ZZ1:z|SM5:  250|EE:", Tags, ErrCount, Info, Message),
            Fail::None);
  ASSERT_EQ(ParseFault(Parser, "YCD1|DT6:320105|NT1:n|EE:", Tags, ErrCount, Info, Message), Fail::None);
  ASSERT_EQ(Tags.size(), 4u);
  EXPECT_EQ(Tags[0].Value, "YCD1");
  EXPECT_EQ(Tags[0].LDescr, "Head text");
  EXPECT_EQ(Tags[1].Code, "DT");
  EXPECT_EQ(Tags[1].LDescr, "Date");
  EXPECT_EQ(Tags[1].ErrText, AnsiBadMask("6d") + "\r\n");
  // Sub-tags are cut even though the value fails its mask.
  ASSERT_EQ(Tags[1].SubTags.size(), 3u);
  EXPECT_EQ(Tags[1].SubTags[2].Value, "05");
  EXPECT_EQ(Tags[2].Code, "NT");
  EXPECT_EQ(Tags[2].Mask, "");
  EXPECT_TRUE(Tags[2].SubTags.empty());
  EXPECT_EQ(Tags[2].ErrText, "");
  EXPECT_EQ(Tags[3].Header, "|EE:");
  EXPECT_EQ(ErrCount, 1);
  EXPECT_EQ(Info.Signature, "CD1");
  EXPECT_EQ(Info.DocNumber, 0);
  EXPECT_EQ(Info.DocType, "");
  EXPECT_EQ(Info.Sum, 0);
  EXPECT_EQ(Info.CrDate.dwHighDateTime, 0u);  // the 32nd is no date
}

// Amounts within whole lines: past 32 bits, and ones that cannot be read,
// which count as one more tag with an error.
TEST_F(ParserTest, AmountsInLines) {
  struct {
    const char* Line;
    int64_t Sum;
    int32_t ErrCount;
  } cases[] = {
      {"XAB7|SM10:9999999999|EE:", 9999999999LL, 0},
      {"XAB7|SM11:30000000000|EE:", 30000000000LL, 1},  // past the mask, yet read
      {"XAB7|SM10:2147483648|EE:", 2147483648LL, 0},
      {"XAB7|SM6:12 345|EE:", 0, 1},
      {"XAB7|SM5:25.00|EE:", 0, 1},  // the mask and the amount: one tag
      {"XAB7|SM0:|EE:", 0, 1},
      {"XAB7|SM6:12 345|SM3:500|EE:", 500, 1},  // the later amount wins
      {"XAB7|SM3:500|SM2:  |EE:", 0, 1},
  };
  for (auto& c : cases) {
    ASSERT_EQ(ParseFault(Parser, c.Line, Tags, ErrCount, Info, Message), Fail::None) << c.Line;
    EXPECT_EQ(Info.Sum, c.Sum) << c.Line;
    EXPECT_EQ(ErrCount, c.ErrCount) << c.Line;
  }
  // Parsed again because the loop left the tags of its last row. The mask's message must come
  // before the amount's.
  ParseFault(Parser, "XAB7|SM5:25.00|EE:", Tags, ErrCount, Info, Message);
  EXPECT_EQ(Tags[1].ErrText, AnsiBadMask("10i") + "\r\n" + AnsiBadSum() + "\r\n");
}

// The records a caller hands in again and again (and may have changed in
// between) end up exactly as records that were new.
TEST_F(ParserTest, ReusedRecordsEqualFreshOnes) {
  const std::string lines[] = {
      "XAB7 head|NU10:0000012345|DT6:150305|NT:|EE:",
      "YCD1|DT6:320105|NT1:n|EE:",
      "XAB7|NU3:123|TY2:ab|DT6:150305|ZZ1:z|SM5:  250|EE:",
      "XXY1 head|NU3:12a|DT6:310205|ZZ:|EE:",
      "XAB7|DT8:15030599|DT2:15|DT0:|EE:",
      "XAB7|NU3:123",
      "X  B",
  };
  // The fixed seed makes every run draw the same lines, so a failure can be repeated.
  std::mt19937 rng(99);
  for (int i = 0; i < 150; ++i) {
    // The 7 must stay equal to the number of lines in the array above.
    const std::string& line = lines[rng() % 7];
    // Every third round plays a caller that alters the records. The check for an empty array is
    // needed for the first round and after "X  B", which leaves no tags.
    if (i % 3 == 0 && !Tags.empty()) {
      Tags[rng() % Tags.size()].LDescr = "changed by the caller";
      Tags.back().SubTags.resize(7);
    }
    Fail a = ParseFault(Parser, line, Tags, ErrCount, Info, Message);
    TxxZvenTagArr freshTags;
    TxxZvenDocInfo freshInfo;
    int32_t freshCount = -1;
    std::string freshMessage;
    // A new parser in each round has no earlier lines behind it, so a difference can also reveal
    // state kept inside the reused parser, not just in the records.
    TxxZvenParser fresh(TestDataPath("zven/dict.ini"));
    Fail b = ParseFault(fresh, line, freshTags, freshCount, freshInfo, freshMessage);
    ASSERT_EQ(a, b) << line;
    ASSERT_EQ(Message, freshMessage) << line;
    ASSERT_EQ(ErrCount, freshCount) << line;
    // The comparison reads every sub-tag and so forces the cut on both sides.
    ASSERT_TRUE(SameTags(Tags, freshTags)) << line;
    ASSERT_TRUE(SameInfo(Info, freshInfo)) << line;
  }
}

// Cutting a line needs no dictionary, so the value is still there. The document number stays 0
// because the dictionary decides which tag feeds which summary field. All four tags count as
// errors, the head and the end included.
TEST(ParserNoDictTest, MissingDictionaryMakesEveryTagUnknown) {
  TxxZvenParser parser(TestDataPath("zven/no-such-zven3.ini"));
  TxxZvenTagArr tags;
  int32_t errCount = 0;
  TxxZvenDocInfo info;
  parser.ParseLine(tags, errCount, info, "XAB7 head|NU10:0000012345|NT:|EE:");
  ASSERT_EQ(tags.size(), 4u);
  EXPECT_EQ(errCount, 4);
  for (const TxxZvenTag& t : tags) {
    EXPECT_EQ(t.ErrText, AnsiUnknownTag() + "\r\n") << t.Code;
    EXPECT_EQ(t.LDescr, "");
  }
  EXPECT_EQ(tags[1].Value, "0000012345");
  EXPECT_EQ(info.DocNumber, 0);
}

// The data must begin with exactly "ZVEN3:", colon and letter case included, and anything may
// follow. The row with a zero byte inside is seen as "ZVE", since the text ends there.
TEST(ParserNoDictTest, IsZvenData) {
  struct {
    const char* Data;
    bool Want;
  } cases[] = {{"ZVEN3:", true},  {"ZVEN3:anything\r\n", true}, {"zven3:", false}, {"ZVEN3 ", false},
               {"ZVEN3", false},   {"", false},                  {"ZVE\0N3:", false}, {" ZVEN3:", false},
               {nullptr, false}};
  for (auto& c : cases) EXPECT_EQ(IsZvenData(c.Data), c.Want) << (c.Data ? c.Data : "(null)");
}

TEST(ParserNoDictTest, ManyTagsAndLongLines) {
  TxxZvenParser parser = ParserOfText("[NU]\n_Mask0=!1n\n_SubLen1=1\n");
  std::string line = "XAB7";
  for (int i = 0; i < 5000; ++i) line += "|NU1:" + std::to_string(i % 10);
  line += "|EE:";
  TxxZvenTagArr tags;
  int32_t errCount = 0;
  TxxZvenDocInfo info;
  parser.ParseLine(tags, errCount, info, line);
  // 5000 number tags plus the head and the end.
  ASSERT_EQ(tags.size(), 5002u);
  EXPECT_EQ(errCount, 2);  // the head and the end have no section
  // The head is at index 0, so index 4321 holds the tag made with i = 4320, whose digit is 0.
  EXPECT_EQ(tags[4321].SubTags.at(0).Value, "0");
  // A value of a megabyte is taken by its length.
  std::string big = "XAB7|NU1048576:" + std::string(1048576, '|') + "|EE:";
  parser.ParseLine(tags, errCount, info, big);
  // The value consists of bars only, so exactly three tags means that none of them was taken for
  // the start of a tag.
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[1].Value.size(), 1048576u);
}

// Random lines over the bytes that steer the grammar, against a dictionary
// that is itself random: every parse ends in a result or one of the four
// errors, and the outputs stay consistent.
TEST(ParserNoDictTest, RandomBytesNeverBreakTheParser) {
  std::mt19937 rng(2718);
  // 28 is the number of characters in the literal and must follow any change to it. The zero byte
  // is appended separately. Bars, colons and E stand in it twice, so that they are drawn more
  // often.
  const std::string alphabet = std::string("|:|:EE0123456789-+$x AB7NU\xff\x80", 28) + std::string(1, '\0');
  // The sub-tag lengths are negative, as large as 32 bits allow, and no number at all. These fixed
  // sections stand before the noise because a zero byte in it ends the dictionary text.
  std::string dictText = "[NU]\n_Mask0=!2n[1c]\n_SubLen1=-5\n_SubLen2=2147483647\n_SubLen3=x\n"
                         "_InfoType1=CRDATE\n_InfoType2=sum\n[EE]\n[@@]\nSignatures=\n_SubLen1=2\n";
  // Every third byte is changed by an exclusive or, which brings in bytes the alphabet lacks: a
  // zero byte drawn there becomes an opening bracket.
  for (int i = 0; i < 300; ++i) dictText += static_cast<char>(alphabet[rng() % alphabet.size()] ^ (i % 3 ? 0 : 0x5B));
  TxxZvenParser parser = ParserOfText(dictText);
  TxxZvenTagArr tags;
  int32_t errCount = 0;
  TxxZvenDocInfo info;
  std::string message;
  for (int i = 0; i < 10000; ++i) {
    std::string line = "XAB7";
    // One line in five loses its valid start and is random from the first byte, so that the
    // signature check gets noise as well.
    if (i % 5 == 0) line.clear();
    for (int k = rng() % 40; k > 0; --k) line += alphabet[rng() % alphabet.size()];
    if (i % 7 == 0) line += "|EE:";
    // An exception other than the four parse errors is not caught there and fails the test.
    Fail f = ParseFault(parser, line, tags, errCount, info, message);
    if (f == Fail::NotZvenString) {
      ASSERT_TRUE(tags.empty());
    } else {
      ASSERT_FALSE(tags.empty());
      ASSERT_EQ(tags[0].Code, "@@");
      // The count is of tags with an error, not of messages, so it cannot exceed the number of
      // tags.
      ASSERT_LE(errCount, static_cast<int32_t>(tags.size()));
      // A code is two characters at most, and shorter when the line breaks off, as with "|:".
      for (const TxxZvenTag& t : tags) ASSERT_LE(t.Code.size(), 2u);
    }
    if (f == Fail::None) {
      // A parse without an error must have stopped at the end tag, so that is the last record.
      ASSERT_EQ(tags.back().Header, "|EE:");
    }
  }
}

}  // namespace
