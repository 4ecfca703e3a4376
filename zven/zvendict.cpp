// Resolving tags against the dictionary. Everything a tag gets from the
// dictionary depends only on its code and the document's signature, so it is
// worked out once per (code, signature) into a record and reused for every
// later tag of that kind; only the value-dependent work (the mask check, the
// sub-tag cut, the summary fields) is done per tag.
#include <cstring>

#include "xxlib/xxstr.h"
#include "zven/zven.h"
#include "zven/zvenmask.h"

namespace {

const char kCrLf[] = "\r\n";

enum class TInfoKind : uint8_t { None, DocNumber, DocType, DocSubType, CrDate, Sum, CrClCode, SdClCode, RcClCode };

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

void ApplyInfoKind(TxxZvenDocInfo& info, TInfoKind kind, const std::string& value) {
  switch (kind) {
    case TInfoKind::None:
      break;
    case TInfoKind::DocNumber:
      info.DocNumber = StrToIntDef(value, 0);
      break;
    case TInfoKind::DocType:
      info.DocType = value;
      break;
    case TInfoKind::DocSubType:
      info.DocSubType = value;
      break;
    case TInfoKind::CrDate: {
      // A text that is no calendar date leaves the date stored before.
      FILETIME ft{};
      if (DosDateTimeToFileTime(DosDateOfDdmmyy(value), 0, &ft)) info.CrDate = ft;
      break;
    }
    case TInfoKind::Sum:
      info.Sum = StrToIntDef(value, 0);
      break;
    case TInfoKind::CrClCode:
      info.CrClCode = value;
      break;
    case TInfoKind::SdClCode:
      info.SdClCode = value;
      break;
    case TInfoKind::RcClCode:
      info.RcClCode = value;
      break;
  }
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

// SubStr over a 64-bit start and count, which sub-tag positions may need when
// lengths from the dictionary add up past 32 bits.
std::string_view SubView(const std::string& s, int64_t start, int64_t count) {
  if (start == 0 || start > static_cast<int64_t>(s.size())) return std::string_view();
  if (start < 0) start = 1;
  size_t from = static_cast<size_t>(start - 1);
  size_t avail = s.size() - from;
  size_t n = count < 0 || static_cast<uint64_t>(count) > avail ? avail : static_cast<size_t>(count);
  return std::string_view(s).substr(from, n);
}

}  // namespace

struct TxxZvenSubRec {
  int32_t SubLen = 0;
  std::string LDescr, SDescr, DefVal;
  TInfoKind Info = TInfoKind::None;
};

struct TxxZvenTagRec {
  bool Known = false;
  std::string LDescr, SDescr, DefVal, Mask;
  bool HasMask = false;
  TxxZvenMask MaskProg;
  std::string Err;      // unknown tag or signature not allowed, with CR LF
  std::string MaskErr;  // added when a value fails the mask
  TInfoKind Info = TInfoKind::None;
  std::vector<TxxZvenSubRec> Subs;
};

// Records by (code, signature) in an open-addressed table. A documents file
// uses a few dozen codes with a few signatures; should hostile data bring
// endless new pairs, the table is emptied when full rather than grown.
struct TxxZvenRecCache {
  static constexpr size_t kMaxRecs = 16384;
  static constexpr int kBits = 15;  // twice kMaxRecs slots
  std::vector<std::unique_ptr<TxxZvenTagRec>> Recs;
  std::vector<uint64_t> Keys;
  std::vector<TxxZvenTagRec*> Slots;
  TxxZvenTagRec Scratch;  // for a code or signature of an unusual length

  TxxZvenRecCache() : Keys(size_t(1) << kBits, 0), Slots(size_t(1) << kBits, nullptr) {}

  void Clear() {
    Recs.clear();
    std::fill(Keys.begin(), Keys.end(), 0);
    std::fill(Slots.begin(), Slots.end(), nullptr);
  }

  static size_t Home(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kBits)); }
};

namespace {

// The cache key of a code of at most two bytes and a three-byte signature;
// the top bit keeps it apart from an empty slot.
bool CacheKey(std::string_view code, std::string_view sig, uint64_t& key) {
  if (code.size() > 2 || sig.size() != 3) return false;
  key = (uint64_t(1) << 63) | (uint64_t(code.size()) << 40);
  for (size_t i = 0; i < code.size(); ++i) key |= uint64_t(static_cast<unsigned char>(code[i])) << (24 + 8 * i);
  for (size_t i = 0; i < 3; ++i) key |= uint64_t(static_cast<unsigned char>(sig[i])) << (8 * i);
  return true;
}

// The key in its signature-specific form when the section has it, else plain.
const std::string* FindDictKey(const TxxZvenIni::TSection& sec, std::string_view sig, const std::string& key) {
  std::string specific;
  specific.reserve(sig.size() + key.size());
  specific.append(sig).append(key);
  if (const std::string* v = TxxZvenIni::FindKey(sec, specific)) return v;
  return TxxZvenIni::FindKey(sec, key);
}

std::string DictStr(const TxxZvenIni::TSection& sec, std::string_view sig, const std::string& key) {
  const std::string* v = FindDictKey(sec, sig, key);
  return v ? *v : std::string();
}

}  // namespace

uint16_t DosDateOfDdmmyy(const std::string& Text) {
  int32_t year = 1980, month = 0, day = 0;
  if (!TryStrToInt("20" + SubStr(Text, 5, 2), year)) year = 1980;
  if (!TryStrToInt(SubStr(Text, 3, 2), month)) month = 0;
  if (!TryStrToInt(SubStr(Text, 1, 2), day)) day = 0;
  // Parts of at most two characters keep all of this far inside 32 bits.
  int32_t date = (year - 1980) * 512 + month * 32 + day;
  return static_cast<uint16_t>(static_cast<uint32_t>(date) & 0xFFFFu);
}

void AddTagError(TxxZvenTag& Tag, bool& HasError, const std::string& Text) {
  Tag.ErrText.append(Text).append(kCrLf);
  HasError = true;
}

void ApplyInfoType(TxxZvenDocInfo& DocInfo, const std::string& InfoType, const std::string& Value) {
  ApplyInfoKind(DocInfo, InfoKindOf(InfoType), Value);
}

TxxZvenParser::TxxZvenParser(const std::string& DictPath) : TxxZvenParser(TxxZvenIni(DictPath)) {}

TxxZvenParser::TxxZvenParser(TxxZvenIni&& Dictionary)
    : Dict(std::move(Dictionary)),
      MsgUnknownTag("\xed\xe5\xe8\xe7\xe2\xe5\xf1\xf2\xed\xfb\xe9 \xf2\xfd\xe3"),
      MsgBadSignature(
          "\xf1\xe8\xe3\xed\xe0\xf2\xf3\xf0\xe0 %s \xed\xe5 \xe4\xee\xef\xf3\xf1\xea\xe0\xe5\xf2 "
          "\xe4\xe0\xed\xed\xee\xe3\xee \xf2\xfd\xe3\xe0"),
      MsgBadMask("\xf2\xfd\xe3 \xed\xe5 \xf1\xee\xee\xf2\xe2\xe5\xf2\xf1\xf2\xe2\xf3\xe5\xf2 \xec\xe0\xf1\xea\xe5 %s"),
      Cache(new TxxZvenRecCache) {}

TxxZvenParser::~TxxZvenParser() = default;

bool TxxZvenParser::ReadDictStr(const std::string& Section, const std::string& Signature, const std::string& Key,
                                const std::string& Default, std::string& Value) const {
  const TxxZvenIni::TSection* sec = Dict.FindSection(Section);
  const std::string* v = sec ? FindDictKey(*sec, Signature, Key) : nullptr;
  Value = v ? *v : Default;
  return v != nullptr;
}

bool TxxZvenParser::ReadDictInt(const std::string& Section, const std::string& Signature, const std::string& Key,
                                int32_t& Value) const {
  const TxxZvenIni::TSection* sec = Dict.FindSection(Section);
  const std::string* v = sec ? FindDictKey(*sec, Signature, Key) : nullptr;
  Value = v ? StrToIntDef(*v, -1) : -1;
  return v != nullptr;
}

void TxxZvenParser::BuildTagRec(TxxZvenTagRec& Rec, std::string_view Code, std::string_view Signature) const {
  Rec = TxxZvenTagRec();
  const TxxZvenIni::TSection* sec = Dict.FindSection(std::string(Code));
  if (sec == nullptr) {
    Rec.Err = MsgUnknownTag + kCrLf;
    return;
  }
  Rec.Known = true;
  // The list is searched as one text: any separator will do, and a match
  // may span two neighbouring entries.
  const std::string* sigs = TxxZvenIni::FindKey(*sec, "Signatures");
  if (sigs != nullptr && !sigs->empty() && sigs->find(Signature) == std::string::npos)
    Rec.Err = FillTemplate(MsgBadSignature, Signature) + kCrLf;
  Rec.LDescr = DictStr(*sec, Signature, "_LDescr0");
  Rec.SDescr = DictStr(*sec, Signature, "_SDescr0");
  Rec.DefVal = DictStr(*sec, Signature, "_DefVal0");
  if (const std::string* mask = FindDictKey(*sec, Signature, "_Mask0")) {
    Rec.HasMask = true;
    Rec.Mask = *mask;
    Rec.MaskProg = TxxZvenMask(*mask);
    Rec.MaskErr = FillTemplate(MsgBadMask, *mask) + kCrLf;
  }
  if (const std::string* info = FindDictKey(*sec, Signature, "_InfoType0")) Rec.Info = InfoKindOf(*info);
  // The table ends at the first number without a length, not where the
  // value runs out; every step needs a key of its own, so it is finite.
  for (int32_t n = 1;; ++n) {
    std::string num = IntToStr(n);
    const std::string* len = FindDictKey(*sec, Signature, "_SubLen" + num);
    if (len == nullptr) break;
    TxxZvenSubRec sub;
    sub.SubLen = StrToIntDef(*len, -1);
    sub.LDescr = DictStr(*sec, Signature, "_LDescr" + num);
    sub.SDescr = DictStr(*sec, Signature, "_SDescr" + num);
    sub.DefVal = DictStr(*sec, Signature, "_DefVal" + num);
    if (const std::string* info = FindDictKey(*sec, Signature, "_InfoType" + num)) sub.Info = InfoKindOf(*info);
    Rec.Subs.push_back(std::move(sub));
  }
}

const TxxZvenTagRec& TxxZvenParser::TagRec(std::string_view Code, std::string_view Signature) {
  TxxZvenRecCache& c = *Cache;
  uint64_t key = 0;
  if (!CacheKey(Code, Signature, key)) {
    BuildTagRec(c.Scratch, Code, Signature);
    return c.Scratch;
  }
  size_t mask = c.Keys.size() - 1;
  size_t i = TxxZvenRecCache::Home(key);
  while (c.Keys[i] != 0) {
    if (c.Keys[i] == key) return *c.Slots[i];
    i = (i + 1) & mask;
  }
  if (c.Recs.size() >= TxxZvenRecCache::kMaxRecs) {
    c.Clear();
    i = TxxZvenRecCache::Home(key);
  }
  auto rec = std::make_unique<TxxZvenTagRec>();
  BuildTagRec(*rec, Code, Signature);
  c.Recs.push_back(std::move(rec));
  c.Keys[i] = key;
  c.Slots[i] = c.Recs.back().get();
  return *c.Slots[i];
}

void TxxZvenParser::ApplyTagRec(const TxxZvenTagRec& Rec, TxxZvenTag& Tag, bool& HasError, TxxZvenDocInfo& DocInfo,
                                std::string_view Code, std::string_view Value) const {
  // Fields are assigned rather than rebuilt so that a caller reusing its tag
  // array keeps the strings' storage from line to line.
  Tag.Code.assign(Code.substr(0, 2));
  Tag.Header.clear();
  Tag.Value.assign(Value);
  Tag.ErrText.assign(Rec.Err);
  HasError = !Rec.Err.empty();
  if (!Rec.Known) {
    Tag.LDescr.clear();
    Tag.SDescr.clear();
    Tag.Mask.clear();
    Tag.DefVal.clear();
    Tag.SubTags.clear();
    return;
  }
  Tag.LDescr.assign(Rec.LDescr);
  Tag.SDescr.assign(Rec.SDescr);
  Tag.DefVal.assign(Rec.DefVal);
  Tag.Mask.assign(Rec.Mask);
  if (Rec.HasMask && !Rec.MaskProg.Match(Value)) {
    Tag.ErrText.append(Rec.MaskErr);
    HasError = true;
  }
  ApplyInfoKind(DocInfo, Rec.Info, Tag.Value);
  Tag.SubTags.resize(Rec.Subs.size());
  int64_t p = 1;
  for (size_t n = 0; n < Rec.Subs.size(); ++n) {
    const TxxZvenSubRec& r = Rec.Subs[n];
    TxxZvenSubTag& sub = Tag.SubTags[n];
    sub.SubLen = r.SubLen;
    sub.Value.assign(SubView(Tag.Value, p, r.SubLen));
    sub.LDescr.assign(r.LDescr);
    sub.SDescr.assign(r.SDescr);
    sub.DefVal.assign(r.DefVal);
    ApplyInfoKind(DocInfo, r.Info, sub.Value);
    p += r.SubLen;
  }
}

void TxxZvenParser::ResolveTag(TxxZvenTag& Tag, bool& HasError, TxxZvenDocInfo& DocInfo, const std::string& Code,
                               const std::string& Signature, const std::string& Value) {
  // The value may be one of Tag's own strings: copy it before Tag is reset.
  std::string value(Value);
  ApplyTagRec(TagRec(Code, Signature), Tag, HasError, DocInfo, Code, value);
}
