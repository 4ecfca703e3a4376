// The tag dictionary as the parser reads it: every section prepared once,
// when the dictionary loads, into the records a tag is resolved with. The
// dictionary never changes afterwards, so nothing here is ever rebuilt.
#ifndef JX_ZVEN_ZVENRECS_H
#define JX_ZVEN_ZVENRECS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "xxlib/xxrcstr.h"
#include "zven/zven.h"
#include "zven/zvenini.h"
#include "zven/zvenmask.h"

// The summary field an InfoType names.
enum class TxxZvenInfoKind : uint8_t { None, DocNumber, DocType, DocSubType, CrDate, Sum, CrClCode, SdClCode, RcClCode };

struct TxxZvenSubRec {
  int32_t SubLen = 0;
  xx::RcStr LDescr, SDescr, DefVal;
  TxxZvenInfoKind Info = TxxZvenInfoKind::None;
};

// What a tag of one section gets for one signature: the descriptions, the
// default value, the mask, the summary field and the sub-tag table.
struct TxxZvenTagBody {
  xx::RcStr LDescr, SDescr, DefVal, Mask;
  bool HasMask = false;  // "_Mask0" is there, even when empty
  TxxZvenMask MaskProg;
  std::string MaskErr;   // the mask error's text, with its line end
  TxxZvenInfoKind Info = TxxZvenInfoKind::None;
  std::shared_ptr<const TxxZvenSubTable> Subs;  // null when the tag has none
  size_t SubCount = 0;                          // the size of Subs
  bool SubsFeedInfo = false;  // some sub-tag has an InfoType
};

// One section of the dictionary. Most signatures read its plain keys; a
// signature that has keys of its own in the section has a body of its own.
struct TxxZvenSectionRec {
  std::string Signatures;  // the allowed signatures, one text; empty: all
  TxxZvenTagBody Plain;
  std::vector<std::pair<uint32_t, TxxZvenTagBody>> Own;  // by folded signature

  const TxxZvenTagBody& BodyFor(uint32_t FoldedSignature) const {
    for (const auto& own : Own)
      if (own.first == FoldedSignature) return own.second;
    return Plain;
  }
};

// What a document of one signature gets from one section: the body its
// keys give, and whether the section allows the signature. Worked out the
// first time a line of that signature meets the section.
struct TxxZvenSigSection {
  const TxxZvenTagBody* Body = nullptr;  // null: not met yet
  bool Allowed = false;
};

// A document's signature as the dictionary looks it up: the text itself
// (allowed signatures match it letter for letter) and, for three
// characters, its folded bytes (keys match it regardless of letter case).
struct TxxZvenSig {
  std::string_view Text;
  uint32_t Folded = 0;
  bool Three = false;
  // What each section gives this signature, by section index; null when
  // the parser keeps no such table for it.
  TxxZvenSigSection* Sections = nullptr;
  explicit TxxZvenSig(std::string_view text) : Text(text), Three(text.size() == 3) {
    if (Three)
      for (size_t i = 0; i < 3; ++i)
        Folded |= uint32_t(TxxZvenIni::FoldChar(static_cast<unsigned char>(text[i]))) << (8 * i);
  }
};

// The sections as one signature, written exactly so, sees them.
struct TxxZvenSigTable {
  uint32_t Exact = 0;  // the signature's three bytes
  std::vector<TxxZvenSigSection> Sections;
  // Tag records a line of this signature left, for the next such line.
  TxxZvenTagArr Kept;
};

// DOS dates converted to file times before, by a hash of the date: a file
// mostly holds few dates.
struct TxxZvenDates {
  struct TEntry {
    uint16_t Date = 0;
    bool Known = false;
    bool Ok = false;  // the date converts
    FILETIME Time{};
  };
  TEntry Entries[256];
  // DosDateTimeToFileTime of Date at midnight: Time is left alone when the
  // date does not convert.
  bool Convert(uint16_t Date, FILETIME& Time);
};

// Every section with at least one line, found by its code.
struct TxxZvenDictRecs {
  std::vector<TxxZvenSectionRec> Sections;  // the two-character names first
  std::unordered_map<std::string, size_t> ByName;  // folded name -> index
  // Two-character codes, as written in a line, to 1 + their section's
  // index; 0 when the dictionary has no such section.
  std::vector<uint16_t> ByCode;

  // The index of the section named Code; -1 when there is none.
  ptrdiff_t IndexOf(std::string_view Code) const {
    if (Code.size() == 2)
      return static_cast<ptrdiff_t>(
                 ByCode[static_cast<unsigned char>(Code[0]) | static_cast<unsigned char>(Code[1]) << 8]) -
             1;
    auto it = ByName.find(TxxZvenIni::FoldName(Code));
    return it != ByName.end() ? static_cast<ptrdiff_t>(it->second) : -1;
  }
};

#endif  // JX_ZVEN_ZVENRECS_H
