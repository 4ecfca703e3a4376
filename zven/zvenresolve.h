// Resolving one tag against the dictionary's records: the same steps for
// every tag (unknown tag, signature, descriptions, mask, summary field,
// sub-tags), for the full record and for a listing's summary alike. Inline,
// so that the walks over a line (zvenparse.cpp) take them without a call per
// tag; only the parser's own files include this.
#ifndef JX_ZVEN_ZVENRESOLVE_H
#define JX_ZVEN_ZVENRESOLVE_H

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xxlib/xxstr.h"
#include "zven/zven.h"
#include "zven/zvenmask.h"
#include "zven/zvenput.h"
#include "zven/zvenrecs.h"

namespace zvenresolve {

using TInfoKind = TxxZvenInfoKind;

// StrToIntDef, with plain runs of at most ten digits that fit 32 bits (the
// usual summary values) read here.
inline int32_t PlainInt(std::string_view value, int32_t def) {
  if (!value.empty() && value.size() <= 10) {
    int64_t v = 0;
    for (char ch : value) {
      unsigned d = static_cast<unsigned char>(ch) - '0';
      if (d > 9) return StrToIntDef(std::string(value), def);
      v = v * 10 + static_cast<int64_t>(d);
    }
    // Ten digits past the 32-bit range are no number to the reader either.
    return v <= INT32_MAX ? static_cast<int32_t>(v) : def;
  }
  return StrToIntDef(std::string(value), def);
}

// An amount in hundredths: decimal values take the signed 64-bit range. Plain
// runs of digits, the usual amounts, are read here. False when the text is no
// amount at all.
inline bool ReadSum(std::string_view value, int64_t& sum) {
  if (!value.empty() && value.size() <= 18) {
    int64_t v = 0;
    for (char ch : value) {
      unsigned d = static_cast<unsigned char>(ch) - '0';
      if (d > 9) return TryStrToInt64(std::string(value), sum);
      v = v * 10 + static_cast<int64_t>(d);
    }
    sum = v;
    return true;
  }
  return TryStrToInt64(std::string(value), sum);
}

// The text fields of the full summary keep a copy, those of a listing's
// summary a view into the line.
inline void StoreText(std::string& field, std::string_view value) { zvenput::Put(field, value); }
inline void StoreText(std::string_view& field, std::string_view value) { field = value; }

// The 16-bit DOS date of a DDMMYY text, as DosDateOfDdmmyy reads it.
inline uint16_t DosDateOf(std::string_view View) {
  int32_t year = 1980, month = 0, day = 0;
  if (View.size() >= 6 && std::all_of(View.begin(), View.begin() + 6, [](char ch) { return ch >= '0' && ch <= '9'; })) {
    // Six digits, the usual case, read at once.
    auto two = [&](size_t at) { return (View[at] - '0') * 10 + (View[at + 1] - '0'); };
    return static_cast<uint16_t>((2000 + two(4) - 1980) * 512 + two(2) * 32 + two(0));
  }
  const std::string Text(View);
  if (!TryStrToInt("20" + SubStr(Text, 5, 2), year)) year = 1980;
  if (!TryStrToInt(SubStr(Text, 3, 2), month)) month = 0;
  if (!TryStrToInt(SubStr(Text, 1, 2), day)) day = 0;
  // Parts of at most two characters keep all of this far inside 32 bits.
  int32_t date = (year - 1980) * 512 + month * 32 + day;
  return static_cast<uint16_t>(static_cast<uint32_t>(date) & 0xFFFFu);
}

// False only for an amount that cannot be read: a figure must not turn into
// 0.00 without a word, so the caller marks the tag. Inlined into Resolve,
// whose tags mostly feed no field: the test of the kind costs less than a
// call.
template <class TInfo>
[[gnu::always_inline]] inline bool StoreInfo(TInfo& info, TInfoKind kind, std::string_view value, TxxZvenDates* dates) {
  switch (kind) {
    case TInfoKind::None:
      break;
    case TInfoKind::DocNumber:
      info.DocNumber = PlainInt(value, 0);
      break;
    case TInfoKind::DocType:
      StoreText(info.DocType, value);
      break;
    case TInfoKind::DocSubType:
      StoreText(info.DocSubType, value);
      break;
    case TInfoKind::CrDate: {
      // A text that is no calendar date leaves the date stored before.
      FILETIME ft{};
      const uint16_t date = DosDateOf(value);
      if (dates != nullptr ? dates->Convert(date, ft) : DosDateTimeToFileTime(date, 0, &ft) != FALSE)
        info.CrDate = ft;
      break;
    }
    case TInfoKind::Sum:
      ++info.SumsMet;
      if (!ReadSum(value, info.Sum)) {
        info.Sum = 0;
        return false;
      }
      break;
    case TInfoKind::CrClCode:
      StoreText(info.CrClCode, value);
      break;
    case TInfoKind::SdClCode:
      StoreText(info.SdClCode, value);
      break;
    case TInfoKind::RcClCode:
      StoreText(info.RcClCode, value);
      break;
  }
  return true;
}

// SubStr over a 64-bit start and count, which sub-tag positions may need when
// lengths from the dictionary add up past 32 bits.
inline std::string_view SubView(std::string_view s, int64_t start, int64_t count) {
  if (start == 0 || start > static_cast<int64_t>(s.size())) return std::string_view();
  if (start < 0) start = 1;
  size_t from = static_cast<size_t>(start - 1);
  size_t avail = s.size() - from;
  size_t n = count < 0 || static_cast<uint64_t>(count) > avail ? avail : static_cast<size_t>(count);
  return s.substr(from, n);
}

// 1 when a record's text is the dictionary's very one: tests of several
// such texts are joined with "&", into one branch.
inline unsigned Same(const xx::RcStr& a, const xx::RcStr& b) { return a.SameAs(b) ? 1u : 0u; }

// The list of allowed signatures is searched as one text: any separator will
// do, and a match may span two neighbouring entries. No list allows all.
inline bool SignatureAllowed(const std::string& Signatures, std::string_view Signature) {
  return Signatures.empty() || Signatures.find(Signature) != std::string::npos;
}

}  // namespace zvenresolve

inline void TxxZvenSubTags::Defer(const std::shared_ptr<const TxxZvenSubTable>& NewTable, size_t NewCount,
                                  std::string_view NewValue) {
  if (Table != NewTable) Table = NewTable;
  zvenput::Put(Value, NewValue);
  Count = NewCount;
  Uncut = true;
}

// Inlined into its two callers, and they into the walks: a call per tag
// costs more than the copies of the body it spares.
template <bool Full, class TInfo>
[[gnu::always_inline]] inline void TxxZvenParser::Resolve(TxxZvenTag* Tag, bool& HasError, TInfo& Info, std::string_view Code,
                            const TxxZvenSig& Signature, std::string_view Value) {
  HasError = false;
  // Only the full record keeps the texts of the tag's errors; each is
  // handed here with its line end (as AddTagError writes it), so one
  // append records it.
  auto fail = [&](const std::string& line) {
    if constexpr (Full) Tag->ErrText.append(line);
    HasError = true;
  };
  // Both count the amounts they could not read: a line may hold another,
  // readable amount after one that is not, and its figure must not pass
  // for the document's amount.
  auto failSum = [&] {
    fail(ErrBadSum);
    ++Info.BadSums;
  };

  // A code without a section is an unknown tag, and nothing more.
  const ptrdiff_t at = Recs->IndexOf(Code);
  if (at < 0) {
    if constexpr (Full) {
      Tag->LDescr.clear();
      Tag->SDescr.clear();
      Tag->DefVal.clear();
      Tag->Mask.clear();
      Tag->SubTags.clear();
    }
    fail(ErrUnknownTag);
    return;
  }
  const TxxZvenSectionRec& sec = Recs->Sections[static_cast<size_t>(at)];

  // The descriptions and all that follows come from the signature's own
  // keys where the section has them.
  const TxxZvenTagBody* body = &sec.Plain;
  bool allowed;
  if (Signature.Sections != nullptr) {
    TxxZvenSigSection& seen = Signature.Sections[at];
    if (seen.Body == nullptr) {
      seen.Body = &sec.BodyFor(Signature.Folded);
      seen.Allowed = zvenresolve::SignatureAllowed(sec.Signatures, Signature.Text);
    }
    body = seen.Body;
    allowed = seen.Allowed;
  } else {
    allowed = zvenresolve::SignatureAllowed(sec.Signatures, Signature.Text);
    if (Signature.Three) {
      body = &sec.BodyFor(Signature.Folded);
    } else if (!Signature.Text.empty()) {
      BuildBody(*OddBody, std::string(Code), std::string(Signature.Text));
      body = OddBody.get();
    }
  }
  if (!allowed) fail(SignatureError(Signature.Text));
  if constexpr (Full) {
    // Shared with the dictionary, not copied. A reused record mostly holds
    // these texts already: the four are tested with one branch.
    using zvenresolve::Same;
    if ((Same(Tag->LDescr, body->LDescr) & Same(Tag->SDescr, body->SDescr) & Same(Tag->DefVal, body->DefVal) &
         Same(Tag->Mask, body->Mask)) == 0) {
      Tag->LDescr = body->LDescr;
      Tag->SDescr = body->SDescr;
      Tag->DefVal = body->DefVal;
      Tag->Mask = body->Mask;
    }
  }

  if (body->HasMask && !body->MaskProg.Match(Value)) fail(body->MaskErr);

  // An amount that cannot be read is marked after the signature and mask
  // errors, once for every field that could not take it.
  if (body->Info != TxxZvenInfoKind::None && !zvenresolve::StoreInfo(Info, body->Info, Value, Dates.get())) failSum();

  // The full record leaves its sub-tags to be cut when they are read; the
  // sub-tags that feed the summary are cut here, from the value by their
  // lengths.
  if constexpr (Full) {
    if (body->Subs == nullptr)
      Tag->SubTags.clear();
    else
      Tag->SubTags.Defer(body->Subs, body->SubCount, Value);
  }
  if (!body->SubsFeedInfo) return;
  const TxxZvenSubTable& recs = *body->Subs;
  int64_t p = 1;
  for (const TxxZvenSubRec& r : recs) {
    if (r.Info != TxxZvenInfoKind::None &&
        !zvenresolve::StoreInfo(Info, r.Info, zvenresolve::SubView(Value, p, r.SubLen), Dates.get()))
      failSum();
    p += r.SubLen;
  }
}

[[gnu::always_inline]] inline void TxxZvenParser::ResolveFull(TxxZvenTag& Tag, bool& HasError, TxxZvenDocInfo& DocInfo, std::string_view Code,
                                const TxxZvenSig& Signature, std::string_view Header, std::string_view Value) {
  // Fields are overwritten rather than rebuilt so that a caller reusing its
  // tag array keeps the strings' storage from line to line.
  zvenput::Put(Tag.Code, Code.substr(0, 2));
  zvenput::Put(Tag.Header, Header);
  zvenput::Put(Tag.Value, Value);
  Tag.ErrText.clear();
  Resolve<true>(&Tag, HasError, DocInfo, Code, Signature, Value);
}

[[gnu::always_inline]] inline void TxxZvenParser::ResolveSummary(bool& HasError, TxxZvenDocSummary& Doc, std::string_view Code,
                                   const TxxZvenSig& Signature, std::string_view Value) {
  Resolve<false>(nullptr, HasError, Doc, Code, Signature, Value);
}

#endif  // JX_ZVEN_ZVENRESOLVE_H
