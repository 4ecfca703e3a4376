// The listing's summary of a line against the full parse. Input: the
// dictionary text, a zero byte, then document lines separated by LF (the
// same as fuzz_parse, whose seeds it starts from).
//
// Rule checked for every line, under the fuzzed dictionary: SummarizeLine
// gives what ParseLine gives: every summary field, the number of tags, the
// number of tags with an error, the kind of parse error and its message.
#include <string>

#include "fuzzcheck.h"
#include "zven/zven.h"
#include "zven/zvenini.h"

namespace {

TxxZvenFault Parse(TxxZvenParser& P, TxxZvenTagArr& Tags, int32_t& Err, TxxZvenDocInfo& Info,
                   const std::string& Line, std::string& Message) {
  try {
    P.ParseLine(Tags, Err, Info, Line);
    return TxxZvenFault::None;
  } catch (const EZvenParseError_NotZvenString& e) {
    Message = e.Msg();
    return TxxZvenFault::NotZvenString;
  } catch (const EZvenParseError_BadEndOfZvenString& e) {
    Message = e.Msg();
    return TxxZvenFault::BadEndOfZvenString;
  } catch (const EZvenParseError_BadTagLength& e) {
    Message = e.Msg();
    return TxxZvenFault::BadTagLength;
  } catch (const EZvenParseError_BadTagLengthDefine& e) {
    Message = e.Msg();
    return TxxZvenFault::BadTagLengthDefine;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = fuzz::SplitAtZero(fuzz::Bytes(data, size), 2);
  TxxZvenIni Dict;
  Dict.LoadFromText(parts[0]);
  TxxZvenParser P(std::move(Dict));

  TxxZvenTagArr Tags;
  TxxZvenDocInfo Info;
  TxxZvenDocSummary Doc;
  for (const std::string& Line : fuzz::SplitLines(parts[1])) {
    int32_t Err = 0;
    std::string Message;
    const TxxZvenFault Fault = Parse(P, Tags, Err, Info, Line, Message);
    P.SummarizeLine(Doc, Line);

    FUZZ_CHECK(Doc.Fault == Fault);
    FUZZ_CHECK(Doc.FaultMessage == Message);
    FUZZ_CHECK(Doc.TagCount == static_cast<int32_t>(Tags.size()));
    FUZZ_CHECK(Doc.ErrCount == Err);
    FUZZ_CHECK(Doc.Signature == Info.Signature);
    FUZZ_CHECK(Doc.DocType == Info.DocType);
    FUZZ_CHECK(Doc.DocSubType == Info.DocSubType);
    FUZZ_CHECK(Doc.DocNumber == Info.DocNumber);
    FUZZ_CHECK(Doc.CrDate.dwLowDateTime == Info.CrDate.dwLowDateTime);
    FUZZ_CHECK(Doc.CrDate.dwHighDateTime == Info.CrDate.dwHighDateTime);
    FUZZ_CHECK(Doc.Sum == Info.Sum);
    FUZZ_CHECK(Doc.CrClCode == Info.CrClCode);
    FUZZ_CHECK(Doc.SdClCode == Info.SdClCode);
    FUZZ_CHECK(Doc.RcClCode == Info.RcClCode);
    // The texts are the line's own bytes, not copies.
    for (std::string_view t : {Doc.Signature, Doc.DocType, Doc.CrClCode, Doc.FaultMessage})
      FUZZ_CHECK(t.empty() || (t.data() >= Line.data() && t.data() + t.size() <= Line.data() + Line.size()));
  }
  return 0;
}
