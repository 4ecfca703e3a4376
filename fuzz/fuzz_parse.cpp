// One dictionary and document lines through the line parser. Input: the
// dictionary text, a zero byte, then document lines separated by LF.
//
// Rules checked for every line: only the four parse errors leave ParseLine;
// the tags rebuild a prefix of the line; the counts agree with the tags; every
// tag agrees with what the dictionary says when read key by key through the
// INI reader (so the records the parser prepares at load cannot drift from
// the dictionary); and a parse
// into records left over from another line equals a parse into fresh ones.
#include <string>

#include "fuzzcheck.h"
#include "tests/zven/parsecheck.h"
#include "xxlib/xxstr.h"
#include "zven/zven.h"
#include "zven/zvenini.h"
#include "zven/zvenmask.h"

namespace {

std::string Fill(const std::string& Template, const std::string& Arg) {
  std::string s = Template;
  const size_t p = s.find("%s");
  if (p != std::string::npos) s.replace(p, 2, Arg);
  return s;
}

// A key of the tag's section as the dictionary rules say, read here straight
// from the INI reader: the signature's own form first, then the plain key.
bool ReadKey(const TxxZvenIni& Dict, const std::string& Code, const std::string& Sig, const std::string& Key,
             std::string& Value) {
  for (const std::string& k : {Sig + Key, Key}) {
    if (Dict.ValueExists(Code, k)) {
      Value = Dict.ReadString(Code, k, "");
      return true;
    }
  }
  Value.clear();
  return false;
}

// What ResolveTag must have made of one tag, read from the dictionary key by
// key.
void CheckTag(const TxxZvenParser& P, const TxxZvenTag& T, const std::string& Sig) {
  FUZZ_CHECK(T.Code.size() <= 2);
  if (!P.Dict.SectionExists(T.Code)) {
    FUZZ_CHECK(T.ErrText == P.MsgUnknownTag + "\r\n");
    FUZZ_CHECK(T.LDescr.empty() && T.SDescr.empty() && T.Mask.empty() && T.DefVal.empty() && T.SubTags.empty());
    return;
  }
  const TxxZvenIni& D = P.Dict;
  std::string s;
  ReadKey(D, T.Code, Sig, "_LDescr0", s);
  FUZZ_CHECK(T.LDescr == s);
  ReadKey(D, T.Code, Sig, "_SDescr0", s);
  FUZZ_CHECK(T.SDescr == s);
  ReadKey(D, T.Code, Sig, "_DefVal0", s);
  FUZZ_CHECK(T.DefVal == s);
  std::string Mask;
  const bool HasMask = ReadKey(D, T.Code, Sig, "_Mask0", Mask);
  FUZZ_CHECK(T.Mask == Mask);

  std::string Expected;
  const std::string Allowed = P.Dict.ReadString(T.Code, "Signatures", "");
  if (!Allowed.empty() && Allowed.find(Sig) == std::string::npos) Expected += Fill(P.MsgBadSignature, Sig) + "\r\n";
  if (HasMask && !MatchMask(T.Value, Mask)) Expected += Fill(P.MsgBadMask, Mask) + "\r\n";
  // An amount field whose value is no 64-bit whole number: one more error.
  auto AmountError = [&](const std::string& InfoKey, const std::string& Value) {
    std::string Info;
    int64_t Sum = 0;
    if (!ReadKey(D, T.Code, Sig, InfoKey, Info)) return;
    for (char& c : Info)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (Info == "SUM" && !TryStrToInt64(Value, Sum)) Expected += P.MsgBadSum + "\r\n";
  };
  AmountError("_InfoType0", T.Value);

  size_t n = 0;
  bool AllLengthsKnown = true;
  std::string Cut;
  for (;; ++n) {
    if (!ReadKey(D, T.Code, Sig, "_SubLen" + std::to_string(n + 1), s)) break;
    const int32_t Len = StrToIntDef(s, -1);
    FUZZ_CHECK(n < T.SubTags.size());
    const TxxZvenSubTag& S = T.SubTags[n];
    FUZZ_CHECK(S.SubLen == Len);
    if (Len < 0) AllLengthsKnown = false;
    if (Len >= 0) FUZZ_CHECK(S.Value.size() <= static_cast<size_t>(Len));
    Cut += S.Value;
    ReadKey(D, T.Code, Sig, "_LDescr" + std::to_string(n + 1), s);
    FUZZ_CHECK(S.LDescr == s);
    ReadKey(D, T.Code, Sig, "_SDescr" + std::to_string(n + 1), s);
    FUZZ_CHECK(S.SDescr == s);
    AmountError("_InfoType" + std::to_string(n + 1), S.Value);
  }
  FUZZ_CHECK(n == T.SubTags.size());
  FUZZ_CHECK(T.ErrText == Expected);
  // Sub-tags of known lengths are consecutive pieces of the value.
  if (AllLengthsKnown) FUZZ_CHECK(T.Value.compare(0, Cut.size(), Cut) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = fuzz::SplitAtZero(fuzz::Bytes(data, size), 2);
  TxxZvenParser P = ParserOfText(parts[0]);

  TxxZvenTagArr Reused;
  TxxZvenDocInfo ReusedInfo;
  for (const std::string& Line : fuzz::SplitLines(parts[1])) {
    int32_t Err = -7;
    std::string Message;
    const TxxZvenFault o = ParseFault(P, Line, Reused, Err, ReusedInfo, Message);

    TxxZvenTagArr Fresh;
    TxxZvenDocInfo FreshInfo;
    int32_t FreshErr = -9;
    std::string FreshMessage;
    FUZZ_CHECK(ParseFault(P, Line, Fresh, FreshErr, FreshInfo, FreshMessage) == o);
    FUZZ_CHECK(FreshMessage == Message);
    FUZZ_CHECK(SameTags(Fresh, Reused));
    FUZZ_CHECK(SameInfo(FreshInfo, ReusedInfo));
    FUZZ_CHECK(FreshErr == Err);

    const TxxZvenDocInfo& Info = ReusedInfo;
    const TxxZvenTagArr& Tags = Reused;
    FUZZ_CHECK(Info.Signature == Trim(SubStr(Line, 2, 3)));
    if (o == TxxZvenFault::NotZvenString) {
      FUZZ_CHECK(Tags.empty());
      FUZZ_CHECK(Message == Line);
      FUZZ_CHECK(Info.Signature.size() != 3);
      FUZZ_CHECK(Err == 0);
      continue;
    }
    FUZZ_CHECK(Info.Signature.size() == 3);
    FUZZ_CHECK(!Tags.empty());
    FUZZ_CHECK(Tags[0].Code == "@@" && Tags[0].Header.empty());

    int32_t WithErrors = 0;
    std::string Rebuilt;
    for (size_t i = 0; i < Tags.size(); ++i) {
      const TxxZvenTag& T = Tags[i];
      if (!T.ErrText.empty()) {
        ++WithErrors;
        FUZZ_CHECK(T.ErrText.size() >= 2 && T.ErrText.compare(T.ErrText.size() - 2, 2, "\r\n") == 0);
      }
      if (i > 0) {
        FUZZ_CHECK(T.Header.size() >= 2 && T.Header.front() == '|' && T.Header.back() == ':');
        FUZZ_CHECK(T.Header.find(':') == T.Header.size() - 1);
        FUZZ_CHECK(T.Code == T.Header.substr(1, 2));
        // Only the last tag may be the end tag.
        FUZZ_CHECK(T.Header != "|EE:" || i + 1 == Tags.size());
      }
      Rebuilt += T.Header;
      Rebuilt += T.Value;
      CheckTag(P, T, Info.Signature);
    }
    FUZZ_CHECK(Err == WithErrors);
    FUZZ_CHECK(Line.compare(0, Rebuilt.size(), Rebuilt) == 0);
    if (o == TxxZvenFault::None) FUZZ_CHECK(Tags.size() >= 2 && Tags.back().Header == "|EE:");
    if (o == TxxZvenFault::BadEndOfZvenString) FUZZ_CHECK(Tags.size() >= 2 && Message == Tags.back().Header);
    if (o == TxxZvenFault::BadTagLength) FUZZ_CHECK(Message == (Tags.size() >= 2 ? Tags.back().Header : std::string()));
  }
  return 0;
}
