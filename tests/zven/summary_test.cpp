// The listing's summary of a line (SummarizeLine) against the full parse
// (ParseLine), in the cases where the two could come apart: sub-tags that
// feed the summary, keys of one signature, amounts that cannot be read, and
// each parse error after part of the line was taken.
#include <gtest/gtest.h>

#include <string>

#include "xxlib/xxstr.h"
#include "parsecheck.h"
#include "zven/zven.h"

namespace {

const char kDict[] =
    "[@@]\n_SubLen1=1\n_SubLen2=3\n_InfoType2=DOCTYPE\n"
    "[NU]\nSignatures=AB7,CD1\n_Mask0=10n\n_InfoType0=DOCNUMBER\n"
    "[SM]\n_InfoType0=SUM\nAB7_InfoType0=\n"
    "[CL]\n_SubLen1=2\n_InfoType1=CRCLCODE\n_SubLen2=2\n_InfoType2=SDCLCODE\nXY1_SubLen1=1\n"
    "[RC]\n_SubLen1=2\n_SubLen2=3\nXY1_InfoType2=RCCLCODE\n"
    "[DT]\n_Mask0=6d\n_InfoType0=CRDATE\n"
    "[AM]\n_SubLen1=1\n_SubLen2=3\n_InfoType2=SUM\n"
    "[EE]\n_LDescr0=End\n";

// The summary's fields in one text, the same for both records.
template <class TInfo>
std::string Fields(const TInfo& i) {
  return "sig=" + std::string(i.Signature) + " type=" + std::string(i.DocType) + " sub=" +
         std::string(i.DocSubType) + " num=" + IntToStr(i.DocNumber) + " sum=" + IntToStr(i.Sum) +
         " date=" + IntToStr((static_cast<int64_t>(i.CrDate.dwHighDateTime) << 32) | i.CrDate.dwLowDateTime) +
         " cl=" + std::string(i.CrClCode) + "/" + std::string(i.SdClCode) + "/" + std::string(i.RcClCode);
}

TEST(SummaryTest, AgreesWithTheFullParse) {
  const std::string kDate = "date=" + [] {
    FILETIME ft{};
    DosDateTimeToFileTime(DosDateOfDdmmyy("150305"), 0, &ft);
    return IntToStr((static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  }();
  struct {
    const char* Line;
    TxxZvenFault Fault;
    const char* Message;
    int32_t Tags, Errors, BadSums;
    bool Unread;  // no amount to show: one not readable, or none read before a parse error
    std::string Fields;
  } cases[] = {
      // Sub-tags feeding the summary: the head's, and a tag's.
      {"XAB7 head|CL4:aabb|EE:", TxxZvenFault::None, "", 3, 0, 0, false,
       "sig=AB7 type=AB7 sub= num=0 sum=0 date=0 cl=aa/bb/"},
      // Keys of one signature: another sub-tag table and another summary
      // field, and a signature the tag does not allow.
      {"XXY1|CL4:aabb|RC5:12345|NU1:7|EE:", TxxZvenFault::None, "", 5, 1, 0, false,
       "sig=XY1 type=XY1 sub= num=7 sum=0 date=0 cl=a/ab/345"},
      {"XAB7|SM4:1234|EE:", TxxZvenFault::None, "", 3, 0, 0, false, "sig=AB7 type=AB7 sub= num=0 sum=0 date=0 cl=//"},
      {"XCD1|SM4:1234|EE:", TxxZvenFault::None, "", 3, 0, 0, false, "sig=CD1 type=CD1 sub= num=0 sum=1234 date=0 cl=//"},
      // Amounts past 32 bits, and amounts that cannot be read: 0, and the
      // tag counts as one with an error.
      {"XCD1|SM11:30000000000|EE:", TxxZvenFault::None, "", 3, 0, 0, false,
       "sig=CD1 type=CD1 sub= num=0 sum=30000000000 date=0 cl=//"},
      {"XCD1|SM6:12 345|EE:", TxxZvenFault::None, "", 3, 1, 1, true, "sig=CD1 type=CD1 sub= num=0 sum=0 date=0 cl=//"},
      {"XCD1|SM5:25.00|EE:", TxxZvenFault::None, "", 3, 1, 1, true, "sig=CD1 type=CD1 sub= num=0 sum=0 date=0 cl=//"},
      {"XCD1|AM4:12 3|EE:", TxxZvenFault::None, "", 3, 1, 1, true, "sig=CD1 type=CD1 sub= num=0 sum=0 date=0 cl=//"},
      // A readable amount after one that is not: the figure is the later
      // tag's, and the count still tells that one amount could not be read.
      {"XCD1|SM6:12 345|SM5:12345|EE:", TxxZvenFault::None, "", 4, 1, 1, true,
       "sig=CD1 type=CD1 sub= num=0 sum=12345 date=0 cl=//"},
      // A mask error leaves the summary field stored all the same.
      {"XAB7|NU3:12a|NU2:42|EE:", TxxZvenFault::None, "", 4, 1, 0, false,
       "sig=AB7 type=AB7 sub= num=42 sum=0 date=0 cl=//"},
      // Each parse error, after what was taken before it.
      {"X AB|NU3:123|EE:", TxxZvenFault::NotZvenString, "X AB|NU3:123|EE:", 0, 0, 0, true,
       "sig=AB type= sub= num=0 sum=0 date=0 cl=//"},
      {"XAB7|NU2:42|SM4:2500", TxxZvenFault::BadEndOfZvenString, "|SM4:", 3, 0, 0, true,
       "sig=AB7 type=AB7 sub= num=42 sum=0 date=0 cl=//"},
      {"XCD1|CL4:aabb|ZZ1:1   ", TxxZvenFault::BadTagLength, "|ZZ1:", 3, 1, 0, true,
       "sig=CD1 type=CD1 sub= num=0 sum=0 date=0 cl=aa/bb/"},
      {"XCD1|DT6:150305|NUx:1|EE:", TxxZvenFault::BadTagLengthDefine, "|NUx:", 2, 0, 0, true,
       "sig=CD1 type=CD1 sub= num=0 sum=0 " + kDate + " cl=//"},
      {"XCD1|DT6:150305|SM2:77|NU1", TxxZvenFault::BadTagLengthDefine, "|SM2:", 3, 0, 0, false,
       "sig=CD1 type=CD1 sub= num=0 sum=77 " + kDate + " cl=//"},
  };
  TxxZvenParser P = ParserOfText(kDict);
  TxxZvenTagArr Tags;
  TxxZvenDocInfo Info;
  TxxZvenDocSummary Doc;
  for (const auto& c : cases) {
    const std::string Line = c.Line;
    int32_t Err = 0;
    std::string Message;
    EXPECT_EQ(ParseFault(P, Line, Tags, Err, Info, Message), c.Fault) << Line;
    EXPECT_EQ(Message, c.Message) << Line;
    EXPECT_EQ(static_cast<int32_t>(Tags.size()), c.Tags) << Line;
    EXPECT_EQ(Err, c.Errors) << Line;
    EXPECT_EQ(Fields(Info), c.Fields) << Line;
    // The full record tells an amount it could not read by its error text.
    int32_t BadSums = 0;
    for (const TxxZvenTag& T : Tags)
      if (T.ErrText.find(P.MsgBadSum) != std::string::npos) ++BadSums;
    EXPECT_EQ(BadSums, c.BadSums) << Line;
    EXPECT_EQ(Info.BadSums, c.BadSums) << Line;
    EXPECT_EQ(AmountUnread(Info, c.Fault), c.Unread) << Line;

    P.SummarizeLine(Doc, Line);
    EXPECT_EQ(Doc.Fault, c.Fault) << Line;
    EXPECT_EQ(Doc.FaultMessage, c.Message) << Line;
    EXPECT_EQ(Doc.TagCount, c.Tags) << Line;
    EXPECT_EQ(Doc.ErrCount, c.Errors) << Line;
    EXPECT_EQ(Doc.BadSums, c.BadSums) << Line;
    EXPECT_EQ(AmountUnread(Doc, Doc.Fault), c.Unread) << Line;
    EXPECT_EQ(Fields(Doc), c.Fields) << Line;
  }
}

}  // namespace
