// Cutting a document line into tags. The line is walked once by position and
// length; values are taken by their length without being scanned, so a value
// may hold bars and colons of its own.
#include <cstring>

#include "xxlib/xxstr.h"
#include "zven/zven.h"
#include "zven/zvenput.h"

namespace {

bool IsTrimmed(char ch) { return static_cast<unsigned char>(ch) <= 32; }

// The tag's length text as an integer. Plain short digit runs, the usual
// case, are read here; anything else goes to the system's integer reader.
bool ReadTagLength(std::string_view text, int32_t& len) {
  if (!text.empty() && text.size() <= 9) {
    int32_t v = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
      unsigned d = static_cast<unsigned char>(text[i]) - '0';
      if (d > 9) break;
      v = v * 10 + static_cast<int32_t>(d);
    }
    if (i == text.size()) {
      len = v;
      return true;
    }
  }
  return TryStrToInt(std::string(text), len);
}

// The signature is overwritten right after.
void ResetDocInfo(TxxZvenDocInfo& info) {
  info.DocType.clear();
  info.DocSubType.clear();
  info.DocNumber = 0;
  info.CrDate = FILETIME{};
  info.Sum = 0;
  info.CrClCode.clear();
  info.SdClCode.clear();
  info.RcClCode.clear();
}

// Hands out the caller's tag records one by one, reusing those left from the
// previous line, and cuts the array to what was handed out when the parse
// ends, by return or by error. Records cut off are kept aside with their
// storage for a later, longer line.
class TTagSlots {
 public:
  // The room for spare records is taken up front: the destructor runs while
  // an error may be on its way and must not allocate.
  TTagSlots(TxxZvenTagArr& tags, std::vector<TxxZvenTag>& spare) : Tags(tags), Spare(spare) {
    Spare.reserve(kMaxSpare);
  }
  ~TTagSlots() {
    while (Tags.size() > Used) {
      if (Spare.size() < kMaxSpare && Spare.size() < Spare.capacity()) Spare.push_back(std::move(Tags.back()));
      Tags.pop_back();
    }
  }
  TxxZvenTag& Next() {
    if (Used == Tags.size()) {
      if (Spare.empty()) {
        Tags.emplace_back();
      } else {
        Tags.push_back(std::move(Spare.back()));
        Spare.pop_back();
      }
    }
    return Tags[Used++];
  }

 private:
  static constexpr size_t kMaxSpare = 64;
  TxxZvenTagArr& Tags;
  std::vector<TxxZvenTag>& Spare;
  size_t Used = 0;
};

}  // namespace

bool IsZvenData(const char* data) {
  if (data == nullptr) return false;
  static const char kMagic[] = "ZVEN3:";
  for (size_t i = 0; i < 6; ++i)
    if (data[i] != kMagic[i]) return false;  // a zero byte stops here too
  return true;
}

void TxxZvenParser::ParseLine(TxxZvenTagArr& Tags, int32_t& ErrCount, TxxZvenDocInfo& DocInfo,
                              const std::string& Line) {
  TTagSlots slots(Tags, SpareTags);
  ErrCount = 0;
  ResetDocInfo(DocInfo);
  const char* s = Line.data();
  const size_t n = Line.size();

  // The signature: positions 2 to 4, trimmed, must be three characters.
  size_t sb = n < 1 ? n : 1, se = n < 4 ? n : 4;
  while (sb < se && IsTrimmed(s[sb])) ++sb;
  while (se > sb && IsTrimmed(s[se - 1])) --se;
  zvenput::Put(DocInfo.Signature, std::string_view(s + sb, se - sb));
  if (se - sb != 3) throw EZvenParseError_NotZvenString(Line);
  const std::string_view sig(s + sb, 3);

  // Positions below are 0-based. Without any bar the head text stops one
  // short of the last visible character, where the first tag is then looked
  // for (and not found).
  uint64_t p;
  if (const void* bar = std::memchr(s, '|', n)) {
    p = static_cast<size_t>(static_cast<const char*>(bar) - s);
  } else {
    size_t t = n;
    while (t > 0 && IsTrimmed(s[t - 1])) --t;
    p = t - 1;  // the signature check leaves at least four visible characters
  }
  bool err = false;
  {
    TxxZvenTag& head = slots.Next();
    ApplyTagRec(TagRec("@@", sig), head, err, DocInfo, "@@", std::string_view(),
                std::string_view(s, static_cast<size_t>(p)));
    if (err) ++ErrCount;
  }

  std::string_view prev;
  for (;;) {
    if (p >= n) throw EZvenParseError_BadEndOfZvenString(std::string(prev));
    const size_t at = static_cast<size_t>(p);
    if (s[at] != '|') throw EZvenParseError_BadTagLength(std::string(prev));
    const void* colonPtr = std::memchr(s + at + 1, ':', n - at - 1);
    if (colonPtr == nullptr) throw EZvenParseError_BadTagLengthDefine(std::string(prev));
    const size_t c = static_cast<size_t>(static_cast<const char*>(colonPtr) - s);
    const std::string_view header(s + at, c - at + 1);

    // The length stands between the code and the colon; a colon right after
    // the bar or after one character leaves the rest of the line to read.
    int32_t len = 0;
    if (c != at + 3) {
      std::string_view text;
      if (c > at + 3)
        text = std::string_view(s + at + 3, c - at - 3);
      else if (at + 3 < n)
        text = std::string_view(s + at + 3, n - at - 3);
      if (!ReadTagLength(text, len) || len < 0) throw EZvenParseError_BadTagLengthDefine(std::string(header));
    }
    const size_t avail = n - c - 1;
    const std::string_view value(s + c + 1, static_cast<size_t>(len) < avail ? static_cast<size_t>(len) : avail);

    const std::string_view code = header.substr(1, 2);
    TxxZvenTag& tag = slots.Next();
    ApplyTagRec(TagRec(code, sig), tag, err, DocInfo, code, header, value);
    if (err) ++ErrCount;
    if (header == "|EE:") return;
    prev = header;
    // 64 bits: a position below 2^63 plus a length below 2^31 cannot wrap.
    p = static_cast<uint64_t>(c) + 1 + static_cast<uint64_t>(len);
  }
}
