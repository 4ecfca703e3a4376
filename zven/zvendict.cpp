// The tag dictionary as the parser reads it. What a tag gets from the
// dictionary depends only on its code and the document's signature, and the
// dictionary never changes once loaded, so every section is read into its
// records when the parser is made (zvenrecs.h); resolving a tag against them
// is in zvenresolve.h.
#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "xxlib/xxstr.h"
#include "zven/zven.h"
#include "zven/zvenmask.h"
#include "zven/zvenput.h"
#include "zven/zvenrecs.h"
#include "zven/zvenresolve.h"

namespace {

using zvenput::Put;
using TInfoKind = TxxZvenInfoKind;

TInfoKind InfoKindOf(const std::string& name) {
  std::string up(name);
  for (char& ch : up)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  if (up == "DOCNUMBER") return TInfoKind::DocNumber;
  if (up == "DOCTYPE") return TInfoKind::DocType;
  if (up == "DOCSUBTYPE") return TInfoKind::DocSubType;
  if (up == "CRDATE") return TInfoKind::CrDate;
  if (up == "SUM") return TInfoKind::Sum;
  if (up == "CRCLCODE") return TInfoKind::CrClCode;
  if (up == "SDCLCODE") return TInfoKind::SdClCode;
  if (up == "RCCLCODE") return TInfoKind::RcClCode;
  return TInfoKind::None;
}

// The template with its "%s" replaced by arg as plain text: signatures and
// masks come from the data and are never taken as format directives.
std::string FillTemplate(const std::string& tmpl, std::string_view arg) {
  size_t at = tmpl.find("%s");
  if (at == std::string::npos) return tmpl;
  std::string out;
  out.reserve(tmpl.size() + arg.size());
  out.append(tmpl, 0, at).append(arg).append(tmpl, at + 2, std::string::npos);
  return out;
}

// The sections of Dict that have lines, each read into its records by
// BuildBody: the plain keys, and every signature that has keys of its own.
template <class TBuildBody>
std::unique_ptr<TxxZvenDictRecs> BuildRecs(const TxxZvenIni& Dict, TBuildBody&& BuildBody) {
  auto recs = std::make_unique<TxxZvenDictRecs>();
  std::vector<const std::string*> names;
  for (const auto& sec : Dict.AllSections())
    if (sec.second.LineCount > 0) names.push_back(&sec.first);
  // Two-character names first, so that their indices fit the code table.
  std::stable_partition(names.begin(), names.end(), [](const std::string* n) { return n->size() == 2; });
  recs->Sections.resize(names.size());
  recs->ByCode.assign(65536, 0);
  // The bytes that fold to each byte, for the codes as written in a line.
  std::vector<unsigned char> unfold[256];
  for (int ch = 0; ch < 256; ++ch)
    unfold[TxxZvenIni::FoldChar(static_cast<unsigned char>(ch))].push_back(static_cast<unsigned char>(ch));
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = *names[i];
    const TxxZvenIni::TSection& sec = Dict.AllSections().at(name);
    TxxZvenSectionRec& rec = recs->Sections[i];
    if (const std::string* sigs = TxxZvenIni::FindKey(sec, "Signatures")) rec.Signatures = *sigs;
    BuildBody(rec.Plain, name, std::string());
    // Keys written for a signature are the signature followed by a key
    // name, and every key name read begins with "_".
    for (const auto& kv : sec.Keys) {
      if (kv.first.size() < 4 || kv.first[3] != '_') continue;
      const TxxZvenSig sig(std::string_view(kv.first).substr(0, 3));
      if (&rec.BodyFor(sig.Folded) != &rec.Plain) continue;
      rec.Own.emplace_back(sig.Folded, TxxZvenTagBody());
      BuildBody(rec.Own.back().second, name, kv.first.substr(0, 3));
    }
    recs->ByName.emplace(name, i);
    if (name.size() == 2)
      for (unsigned char a : unfold[static_cast<unsigned char>(name[0])])
        for (unsigned char b : unfold[static_cast<unsigned char>(name[1])])
          recs->ByCode[a | b << 8] = static_cast<uint16_t>(i + 1);
  }
  return recs;
}

}  // namespace

uint16_t DosDateOfDdmmyy(const std::string& Text) { return zvenresolve::DosDateOf(Text); }

bool TxxZvenDates::Convert(uint16_t Date, FILETIME& Time) {
  TEntry& e = Entries[static_cast<uint16_t>(Date * 40503u) >> 8];
  if (!e.Known || e.Date != Date) {
    e.Time = FILETIME{};
    e.Ok = DosDateTimeToFileTime(Date, 0, &e.Time) != FALSE;
    e.Date = Date;
    e.Known = true;
  }
  if (e.Ok) Time = e.Time;
  return e.Ok;
}

void AddTagError(TxxZvenTag& Tag, bool& HasError, const std::string& Text) {
  Tag.ErrText.append(Text).append("\r\n");
  HasError = true;
}

bool ApplyInfoType(TxxZvenDocInfo& DocInfo, const std::string& InfoType, const std::string& Value) {
  return zvenresolve::StoreInfo(DocInfo, InfoKindOf(InfoType), Value, nullptr);
}

TxxZvenParser::TxxZvenParser(const std::string& DictPath) : TxxZvenParser(TxxZvenIni(DictPath)) {}

TxxZvenParser::TxxZvenParser(TxxZvenIni&& Dictionary)
    : Dict(std::move(Dictionary)),
      MsgUnknownTag("\xed\xe5\xe8\xe7\xe2\xe5\xf1\xf2\xed\xfb\xe9 \xf2\xfd\xe3"),
      MsgBadSignature(
          "\xf1\xe8\xe3\xed\xe0\xf2\xf3\xf0\xe0 %s \xed\xe5 \xe4\xee\xef\xf3\xf1\xea\xe0\xe5\xf2 "
          "\xe4\xe0\xed\xed\xee\xe3\xee \xf2\xfd\xe3\xe0"),
      MsgBadMask("\xf2\xfd\xe3 \xed\xe5 \xf1\xee\xee\xf2\xe2\xe5\xf2\xf1\xf2\xe2\xf3\xe5\xf2 \xec\xe0\xf1\xea\xe5 %s"),
      MsgBadSum(
          "\xf1\xf3\xec\xec\xe0 \xed\xe5 \xff\xe2\xeb\xff\xe5\xf2\xf1\xff \xf6\xe5\xeb\xfb\xec "
          "\xf7\xe8\xf1\xeb\xee\xec \xea\xee\xef\xe5\xe5\xea"),
      ErrUnknownTag(MsgUnknownTag + "\r\n"),
      ErrBadSum(MsgBadSum + "\r\n"),
      OddBody(std::make_unique<TxxZvenTagBody>()),
      Dates(std::make_unique<TxxZvenDates>()) {
  Recs = BuildRecs(Dict, [this](TxxZvenTagBody& Body, const std::string& Section, const std::string& Signature) {
    BuildBody(Body, Section, Signature);
  });
}

TxxZvenParser::~TxxZvenParser() = default;

bool TxxZvenParser::ReadDictStr(const std::string& Section, const std::string& Signature, const std::string& Key,
                                const std::string& Default, std::string& Value) const {
  const TxxZvenIni::TSection* sec = Dict.FindSection(Section);
  const std::string* v = sec ? TxxZvenIni::FindKey(*sec, Signature + Key) : nullptr;
  if (sec && !v) v = TxxZvenIni::FindKey(*sec, Key);
  Value = v ? *v : Default;
  return v != nullptr;
}

bool TxxZvenParser::ReadDictInt(const std::string& Section, const std::string& Signature, const std::string& Key,
                                int32_t& Value) const {
  std::string text;
  const bool found = ReadDictStr(Section, Signature, Key, std::string(), text);
  Value = found ? StrToIntDef(text, -1) : -1;
  return found;
}

void TxxZvenParser::BuildBody(TxxZvenTagBody& Body, const std::string& Section, const std::string& Signature) const {
  Body = TxxZvenTagBody();
  std::string text;
  ReadDictStr(Section, Signature, "_LDescr0", "", text);
  Body.LDescr = text;
  ReadDictStr(Section, Signature, "_SDescr0", "", text);
  Body.SDescr = text;
  ReadDictStr(Section, Signature, "_DefVal0", "", text);
  Body.DefVal = text;
  if (ReadDictStr(Section, Signature, "_Mask0", "", text)) {
    Body.HasMask = true;
    Body.Mask = text;
    Body.MaskProg = TxxZvenMask(text);
    Body.MaskErr = FillTemplate(MsgBadMask, text) + "\r\n";
  }
  if (ReadDictStr(Section, Signature, "_InfoType0", "", text)) Body.Info = InfoKindOf(text);
  // The table ends at the first number without a length, not where the
  // value runs out; every step needs a key of its own, so it is finite.
  TxxZvenSubTable subs;
  for (int32_t n = 1;; ++n) {
    const std::string num = IntToStr(n);
    TxxZvenSubRec sub;
    if (!ReadDictInt(Section, Signature, "_SubLen" + num, sub.SubLen)) break;
    ReadDictStr(Section, Signature, "_LDescr" + num, "", text);
    sub.LDescr = text;
    ReadDictStr(Section, Signature, "_SDescr" + num, "", text);
    sub.SDescr = text;
    ReadDictStr(Section, Signature, "_DefVal" + num, "", text);
    sub.DefVal = text;
    if (ReadDictStr(Section, Signature, "_InfoType" + num, "", text)) sub.Info = InfoKindOf(text);
    if (sub.Info != TInfoKind::None) Body.SubsFeedInfo = true;
    subs.push_back(std::move(sub));
  }
  Body.SubCount = subs.size();
  if (!subs.empty()) Body.Subs = std::make_shared<const TxxZvenSubTable>(std::move(subs));
}

const std::string& TxxZvenParser::SignatureError(std::string_view Signature) {
  if (SigErrText.empty() || SigErrFor != Signature) {
    SigErrText = FillTemplate(MsgBadSignature, Signature) + "\r\n";
    SigErrFor.assign(Signature.data(), Signature.size());
  }
  return SigErrText;
}

TxxZvenSigSection* TxxZvenParser::SectionsFor(std::string_view Signature) {
  static constexpr size_t kMaxTables = 16;
  if (Signature.size() != 3) return nullptr;
  uint32_t exact = 0;
  std::memcpy(&exact, Signature.data(), 3);
  // The slot of the signature's hash mostly names its table: lines of
  // several kinds, mixed, then find theirs without a search.
  uint8_t& slot = SigSlots[static_cast<uint32_t>(exact * 2654435761u) >> 26];
  if (slot != 0 && SigTables[slot - 1u].Exact == exact) {
    LastSigTable = slot - 1u;
    return SigTables[LastSigTable].Sections.data();
  }
  for (size_t i = 0; i < SigTables.size(); ++i)
    if (SigTables[i].Exact == exact) {
      LastSigTable = i;
      slot = static_cast<uint8_t>(i + 1);
      return SigTables[i].Sections.data();
    }
  // Past that many, lines simply look their sections up each time.
  if (SigTables.size() >= kMaxTables || Recs->Sections.empty()) return nullptr;
  SigTables.emplace_back();
  SigTables.back().Exact = exact;
  SigTables.back().Sections.resize(Recs->Sections.size());
  LastSigTable = SigTables.size() - 1;
  slot = static_cast<uint8_t>(SigTables.size());
  return SigTables.back().Sections.data();
}

const TxxZvenSubTag& TxxZvenSubTags::at(size_t Index) const {
  if (Index >= Count) throw std::out_of_range("TxxZvenSubTags::at: no sub-tag " + std::to_string(Index));
  return Cut()[Index];
}

void TxxZvenSubTags::resize(size_t NewCount) {
  Cut();
  Subs.resize(Count);
  Subs.resize(NewCount);
  Count = NewCount;
}

void TxxZvenSubTags::CutNow() const {
  if (Subs.size() < Count) Subs.resize(Count);
  const TxxZvenSubRec* recs = Table->data();
  // Positions add up in 64 bits: lengths from the dictionary may pass 32.
  int64_t p = 1;
  for (size_t n = 0; n < Count; ++n) {
    const TxxZvenSubRec& r = recs[n];
    TxxZvenSubTag& sub = Subs[n];
    Put(sub.Value, zvenresolve::SubView(Value, p, r.SubLen));
    sub.SubLen = r.SubLen;
    sub.LDescr = r.LDescr;
    sub.SDescr = r.SDescr;
    sub.DefVal = r.DefVal;
    p += r.SubLen;
  }
  Uncut = false;
}

void TxxZvenParser::ResolveTag(TxxZvenTag& Tag, bool& HasError, TxxZvenDocInfo& DocInfo, const std::string& Code,
                               const std::string& Signature, const std::string& Value) {
  // The value may be one of Tag's own strings: copy it before Tag is reset.
  const std::string value(Value);
  ResolveFull(Tag, HasError, DocInfo, Code, TxxZvenSig(Signature), std::string_view(), value);
}
