// The listing's summary of a line against the full parse. Input: the
// dictionary text, a zero byte, then document lines separated by LF (the
// same as fuzz_parse, whose seeds it starts from).
//
// Rule checked for every line, under the fuzzed dictionary: SummarizeLine
// gives what ParseLine gives: every summary field, the number of tags, the
// number of tags with an error, the kind of parse error and its message.
#include <string>

#include "fuzzcheck.h"
#include "tests/zven/parsecheck.h"
#include "zven/zven.h"
#include "zven/zvenini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = fuzz::SplitAtZero(fuzz::Bytes(data, size), 2);
  TxxZvenParser P = ParserOfText(parts[0]);

  TxxZvenTagArr Tags;
  TxxZvenDocInfo Info;
  TxxZvenDocSummary Doc;
  for (const std::string& Line : fuzz::SplitLines(parts[1])) {
    int32_t Err = 0;
    std::string Message;
    const TxxZvenFault Fault = ParseFault(P, Line, Tags, Err, Info, Message);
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
    FUZZ_CHECK(Doc.BadSums == Info.BadSums);
    FUZZ_CHECK(Doc.SumsMet == Info.SumsMet);
    FUZZ_CHECK(Doc.CrClCode == Info.CrClCode);
    FUZZ_CHECK(Doc.SdClCode == Info.SdClCode);
    FUZZ_CHECK(Doc.RcClCode == Info.RcClCode);
    // The texts are the line's own bytes, not copies.
    for (std::string_view t : {Doc.Signature, Doc.DocType, Doc.CrClCode, Doc.FaultMessage})
      FUZZ_CHECK(t.empty() || (t.data() >= Line.data() && t.data() + t.size() <= Line.data() + Line.size()));
  }
  return 0;
}
