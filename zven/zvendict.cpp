// Resolving tags against the dictionary. Everything a tag gets from the
// dictionary depends only on its code and the document's signature, so it is
// worked out once per (code, signature) into a record and reused for every
// later tag of that kind; only the value-dependent work (the mask check, the
// sub-tag cut, the summary fields) is done per tag.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "xxlib/xxstr.h"
#include "zven/zven.h"
#include "zven/zvenmask.h"
#include "zven/zvenput.h"

namespace {

using zvenput::Put;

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

// StrToIntDef, with plain runs of at most ten digits that fit 32 bits (the
// usual summary values) read here.
int32_t PlainInt(const std::string& value, int32_t def) {
  if (!value.empty() && value.size() <= 10) {
    int64_t v = 0;
    for (char ch : value) {
      unsigned d = static_cast<unsigned char>(ch) - '0';
      if (d > 9) return StrToIntDef(value, def);
      v = v * 10 + static_cast<int64_t>(d);
    }
    // Ten digits past the 32-bit range are no number to the reader either.
    return v <= INT32_MAX ? static_cast<int32_t>(v) : def;
  }
  return StrToIntDef(value, def);
}

void StoreInfo(TxxZvenDocInfo& info, TInfoKind kind, const std::string& value) {
  switch (kind) {
    case TInfoKind::None:
      break;
    case TInfoKind::DocNumber:
      info.DocNumber = PlainInt(value, 0);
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
      info.Sum = PlainInt(value, 0);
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

// Most tags and sub-tags feed no summary field.
inline void ApplyInfoKind(TxxZvenDocInfo& info, TInfoKind kind, const std::string& value) {
  if (kind != TInfoKind::None) StoreInfo(info, kind, value);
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
  xx::RcStr LDescr, SDescr, DefVal;
  TInfoKind Info = TInfoKind::None;
};

// What a tag gets from its section: the same for every signature, except
// where the section has keys written for one signature.
struct TxxZvenTagBody {
  bool Known = false;
  xx::RcStr LDescr, SDescr, DefVal, Mask;
  bool HasMask = false;
  TxxZvenMask MaskProg;
  std::string MaskErr;  // added when a value fails the mask
  TInfoKind Info = TInfoKind::None;
  std::vector<TxxZvenSubRec> Subs;
};

// A tag code together with one signature.
struct TxxZvenTagRec {
  const TxxZvenTagBody* Body = nullptr;
  std::string Err;      // unknown tag or signature not allowed, with CR LF
  TxxZvenTagBody Own;   // the body, when the record is not kept
};

// A section as the parser uses it: the three-byte prefixes of its keys tell
// which signatures have keys of their own; all others share one body.
struct TxxZvenSectionInfo {
  const TxxZvenIni::TSection* Sec = nullptr;
  const std::string* Signatures = nullptr;
  std::unordered_set<uint32_t> Prefixes;
  std::unique_ptr<TxxZvenTagBody> Generic;
  std::unordered_map<uint32_t, std::unique_ptr<TxxZvenTagBody>> Specific;
};

// Records by (code, signature) in an open-addressed table. A documents file
// uses a few dozen codes with a few signatures; should hostile data bring
// endless new pairs, the table is emptied when full rather than grown (the
// records are cheap to make again: the bodies stay).
struct TxxZvenRecCache {
  static constexpr size_t kMaxRecs = 4096;
  std::vector<std::unique_ptr<TxxZvenTagRec>> Recs;
  std::vector<uint64_t> Keys;  // slots: at least twice as many as records
  std::vector<TxxZvenTagRec*> Slots;
  int Bits = 0;
  TxxZvenTagRec Scratch;  // for a code or signature of an unusual length
  TxxZvenTagBody Unknown;
  // By code (its length and bytes): at most one for every code of two bytes.
  std::unordered_map<uint32_t, TxxZvenSectionInfo> Sections;
  // Sub-tag records a shorter table left over, kept with their strings'
  // storage for the next tag with a longer one.
  std::vector<TxxZvenSubTag> SpareSubs;
  static constexpr size_t kMaxSpareSubs = 256;

  TxxZvenRecCache() { Reset(8); }

  void Reset(int bits) {
    Bits = bits;
    Keys.assign(size_t(1) << bits, 0);
    Slots.assign(size_t(1) << bits, nullptr);
  }

  size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - Bits)); }

  TxxZvenTagRec* Find(uint64_t key) const {
    size_t mask = Keys.size() - 1;
    for (size_t i = Home(key); Keys[i] != 0; i = (i + 1) & mask)
      if (Keys[i] == key) return Slots[i];
    return nullptr;
  }

  void Place(uint64_t key, TxxZvenTagRec* rec) {
    size_t mask = Keys.size() - 1;
    size_t i = Home(key);
    while (Keys[i] != 0) i = (i + 1) & mask;
    Keys[i] = key;
    Slots[i] = rec;
  }

  // Takes in a new record: the table doubles while records are few, and is
  // emptied once they reach the limit.
  void Add(uint64_t key, std::unique_ptr<TxxZvenTagRec> rec) {
    if (Recs.size() >= kMaxRecs) {
      Recs.clear();
      Reset(Bits);
    } else if ((Recs.size() + 1) * 2 > Keys.size()) {
      std::vector<uint64_t> oldKeys;
      oldKeys.swap(Keys);
      std::vector<TxxZvenTagRec*> oldSlots;
      oldSlots.swap(Slots);
      Reset(Bits + 1);
      for (size_t i = 0; i < oldKeys.size(); ++i)
        if (oldKeys[i] != 0) Place(oldKeys[i], oldSlots[i]);
    }
    Place(key, rec.get());
    Recs.push_back(std::move(rec));
  }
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

uint32_t Pack3(std::string_view s) {
  return uint32_t(static_cast<unsigned char>(s[0])) | uint32_t(static_cast<unsigned char>(s[1])) << 8 |
         uint32_t(static_cast<unsigned char>(s[2])) << 16;
}

uint32_t CodeKey(std::string_view code) {
  uint32_t key = uint32_t(code.size()) << 16;
  for (size_t i = 0; i < code.size(); ++i) key |= uint32_t(static_cast<unsigned char>(code[i])) << (8 * i);
  return key;
}

std::string DictStr(const TxxZvenIni::TSection& sec, std::string_view sig, const std::string& key) {
  const std::string* v = FindDictKey(sec, sig, key);
  return v ? *v : std::string();
}

}  // namespace

uint16_t DosDateOfDdmmyy(const std::string& Text) {
  int32_t year = 1980, month = 0, day = 0;
  if (Text.size() >= 6 && std::all_of(Text.begin(), Text.begin() + 6, [](char ch) { return ch >= '0' && ch <= '9'; })) {
    // Six digits, the usual case, read at once.
    auto two = [&](size_t at) { return (Text[at] - '0') * 10 + (Text[at + 1] - '0'); };
    return static_cast<uint16_t>((2000 + two(4) - 1980) * 512 + two(2) * 32 + two(0));
  }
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

void TxxZvenParser::BuildTagBody(TxxZvenTagBody& Rec, const TxxZvenIni::TSection& Sec,
                                 std::string_view Signature) const {
  const TxxZvenIni::TSection* sec = &Sec;
  Rec.Known = true;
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

std::string TxxZvenParser::SignatureError(const std::string* Signatures, std::string_view Signature) const {
  // The list is searched as one text: any separator will do, and a match
  // may span two neighbouring entries.
  if (Signatures == nullptr || Signatures->empty() || Signatures->find(Signature) != std::string::npos)
    return std::string();
  return FillTemplate(MsgBadSignature, Signature) + kCrLf;
}

void TxxZvenParser::BuildTagRec(TxxZvenTagRec& Rec, std::string_view Code, std::string_view Signature) const {
  Rec.Own = TxxZvenTagBody();
  const TxxZvenIni::TSection* sec = Dict.FindSection(std::string(Code));
  if (sec == nullptr) {
    Rec.Body = &Cache->Unknown;
    Rec.Err = MsgUnknownTag + kCrLf;
    return;
  }
  BuildTagBody(Rec.Own, *sec, Signature);
  Rec.Body = &Rec.Own;
  Rec.Err = SignatureError(TxxZvenIni::FindKey(*sec, "Signatures"), Signature);
}

const TxxZvenTagRec& TxxZvenParser::TagRec(std::string_view Code, std::string_view Signature) {
  // Two-byte codes of a three-byte signature, all but every tag, are looked
  // up here without building the key byte by byte.
  if (Code.size() == 2 && Signature.size() == 3) {
    const unsigned char* k = reinterpret_cast<const unsigned char*>(Code.data());
    const uint64_t key = (uint64_t(1) << 63) | (uint64_t(2) << 40) | uint64_t(k[0]) << 24 | uint64_t(k[1]) << 32 |
                         Pack3(Signature);
    if (TxxZvenTagRec* rec = Cache->Find(key)) return *rec;
  }
  return NewTagRec(Code, Signature);
}

const TxxZvenTagRec& TxxZvenParser::NewTagRec(std::string_view Code, std::string_view Signature) {
  TxxZvenRecCache& c = *Cache;
  uint64_t key = 0;
  if (!CacheKey(Code, Signature, key)) {
    BuildTagRec(c.Scratch, Code, Signature);
    return c.Scratch;
  }
  if (TxxZvenTagRec* rec = c.Find(key)) return *rec;

  auto found = c.Sections.find(CodeKey(Code));
  if (found == c.Sections.end()) {
    TxxZvenSectionInfo info;
    info.Sec = Dict.FindSection(std::string(Code));
    if (info.Sec != nullptr) {
      info.Signatures = TxxZvenIni::FindKey(*info.Sec, "Signatures");
      // Keys written for a signature are the signature followed by a key
      // name, and every key name begins with "_".
      for (const auto& kv : info.Sec->Keys)
        if (kv.first.size() >= 4 && kv.first[3] == '_') info.Prefixes.insert(Pack3(kv.first));
    }
    found = c.Sections.emplace(CodeKey(Code), std::move(info)).first;
  }
  TxxZvenSectionInfo& info = found->second;

  auto rec = std::make_unique<TxxZvenTagRec>();
  if (info.Sec == nullptr) {
    rec->Body = &c.Unknown;
    rec->Err = MsgUnknownTag + kCrLf;
  } else {
    uint32_t folded = Pack3(TxxZvenIni::FoldName(Signature));
    std::unique_ptr<TxxZvenTagBody>* body = &info.Generic;
    std::string_view bodySig;  // no key of its own: the plain keys only
    if (info.Prefixes.count(folded) != 0) {
      body = &info.Specific[folded];
      bodySig = Signature;
    }
    if (!*body) {
      *body = std::make_unique<TxxZvenTagBody>();
      BuildTagBody(**body, *info.Sec, bodySig);
    }
    rec->Body = body->get();
    rec->Err = SignatureError(info.Signatures, Signature);
  }
  TxxZvenTagRec& out = *rec;
  c.Add(key, std::move(rec));
  return out;
}

void TxxZvenParser::ApplyTagRec(const TxxZvenTagRec& Rec, TxxZvenTag& Tag, bool& HasError, TxxZvenDocInfo& DocInfo,
                                std::string_view Code, std::string_view Header, std::string_view Value) const {
  // Fields are overwritten rather than rebuilt so that a caller reusing its
  // tag array keeps the strings' storage from line to line.
  Put(Tag.Code, Code.substr(0, 2));
  Put(Tag.Header, Header);
  Put(Tag.Value, Value);
  Put(Tag.ErrText, Rec.Err);
  HasError = !Rec.Err.empty();
  const TxxZvenTagBody& body = *Rec.Body;
  // The dictionary's texts are shared, not copied; an unknown tag's body
  // holds empty ones.
  Tag.LDescr = body.LDescr;
  Tag.SDescr = body.SDescr;
  Tag.DefVal = body.DefVal;
  Tag.Mask = body.Mask;
  if (!body.Known) {
    if (!Tag.SubTags.empty()) ResizeSubTags(Tag.SubTags, 0);
    return;
  }
  if (body.HasMask && !body.MaskProg.Match(Value)) {
    Tag.ErrText.append(body.MaskErr);
    HasError = true;
  }
  ApplyInfoKind(DocInfo, body.Info, Tag.Value);
  if (Tag.SubTags.size() != body.Subs.size()) ResizeSubTags(Tag.SubTags, body.Subs.size());
  int64_t p = 1;
  for (size_t n = 0; n < body.Subs.size(); ++n) {
    const TxxZvenSubRec& r = body.Subs[n];
    TxxZvenSubTag& sub = Tag.SubTags[n];
    sub.SubLen = r.SubLen;
    Put(sub.Value, SubView(Tag.Value, p, r.SubLen));
    sub.LDescr = r.LDescr;
    sub.SDescr = r.SDescr;
    sub.DefVal = r.DefVal;
    ApplyInfoKind(DocInfo, r.Info, sub.Value);
    p += r.SubLen;
  }
}

void TxxZvenParser::ResizeSubTags(TxxZvenSubTagArr& Subs, size_t Count) const {
  // Sub-tag values are mostly short and live inside their string; only
  // records whose value has storage of its own are worth keeping aside, the
  // others are simply cut off or made anew within the array's room.
  static const size_t kInline = std::string().capacity();
  std::vector<TxxZvenSubTag>& spare = Cache->SpareSubs;
  if (Subs.size() > Count) {
    for (size_t i = Count; i < Subs.size() && spare.size() < TxxZvenRecCache::kMaxSpareSubs; ++i)
      if (Subs[i].Value.capacity() > kInline) spare.push_back(std::move(Subs[i]));
    Subs.erase(Subs.begin() + static_cast<std::ptrdiff_t>(Count), Subs.end());
    return;
  }
  if (spare.empty()) {
    Subs.resize(Count);
    return;
  }
  Subs.reserve(Count);
  while (Subs.size() < Count) {
    if (spare.empty()) {
      Subs.emplace_back();
    } else {
      Subs.push_back(std::move(spare.back()));
      spare.pop_back();
    }
  }
}

void TxxZvenParser::ResolveTag(TxxZvenTag& Tag, bool& HasError, TxxZvenDocInfo& DocInfo, const std::string& Code,
                               const std::string& Signature, const std::string& Value) {
  // The value may be one of Tag's own strings: copy it before Tag is reset.
  std::string value(Value);
  ApplyTagRec(TagRec(Code, Signature), Tag, HasError, DocInfo, Code, std::string_view(), value);
}
