// Parsing a document line into its full tag records: the line is cut by the
// grammar (zvenline.h) and every tag resolved against the dictionary as it
// comes.
#include <cstring>

#include "xxlib/xxstr.h"
#include "zven/zven.h"
#include "zven/zvenline.h"
#include "zven/zvenput.h"
#include "zven/zvenrecs.h"
#include "zven/zvenresolve.h"

namespace {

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
  info.BadSums = 0;
  info.SumsMet = 0;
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
  const std::string_view sig = zvenline::Signature(Line);
  zvenput::Put(DocInfo.Signature, sig);
  if (sig.size() != 3) {
    RecordsOf = SIZE_MAX;
    throw EZvenParseError_NotZvenString(Line);
  }

  TxxZvenSig signature(sig);
  signature.Sections = SectionsFor(sig);
  const size_t table = signature.Sections != nullptr ? LastSigTable : SIZE_MAX;
  if (table != SIZE_MAX) TakeRecordsOf(Tags, table);
  // Whichever way the parse ends, the records in Tags are this signature's.
  struct TNoteRecords {
    TxxZvenParser& P;
    const TxxZvenTagArr& Tags;
    size_t Table;
    ~TNoteRecords() {
      P.RecordsAt = Tags.data();
      P.RecordsOf = Table;
    }
  } note{*this, Tags, table};
  std::string_view message;
  // Inlined into the walk, as the steps of a tag are into it: a call per
  // tag costs more than the copies it would spare.
  auto onTag = [&](std::string_view code, std::string_view header, std::string_view value)
                   __attribute__((always_inline)) {
                     bool err = false;
                     ResolveFull(slots.Next(), err, DocInfo, code, signature, header, value);
                     if (err) ++ErrCount;
                   };
  const TxxZvenFault fault = zvenline::WalkTags(Line, message, onTag);
  switch (fault) {
    case TxxZvenFault::None:
    case TxxZvenFault::NotZvenString:  // raised above
      return;
    case TxxZvenFault::BadEndOfZvenString:
      throw EZvenParseError_BadEndOfZvenString(std::string(message));
    case TxxZvenFault::BadTagLength:
      throw EZvenParseError_BadTagLength(std::string(message));
    case TxxZvenFault::BadTagLengthDefine:
      throw EZvenParseError_BadTagLengthDefine(std::string(message));
  }
}

void TxxZvenParser::TakeRecordsOf(TxxZvenTagArr& Tags, size_t Table) {
  const bool same = Tags.data() == RecordsAt;
  if (same && RecordsOf == Table) return;
  if (same && RecordsOf < SigTables.size()) Tags.swap(SigTables[RecordsOf].Kept);
  Tags.swap(SigTables[Table].Kept);
}

void TxxZvenParser::SummarizeLine(TxxZvenDocSummary& Doc, std::string_view Line) {
  Doc = TxxZvenDocSummary();
  Doc.Signature = zvenline::Signature(Line);
  if (Doc.Signature.size() != 3) {
    Doc.Fault = TxxZvenFault::NotZvenString;
    Doc.FaultMessage = Line;
    return;
  }
  TxxZvenSig signature(Doc.Signature);
  signature.Sections = SectionsFor(Doc.Signature);
  auto onTag = [&](std::string_view code, std::string_view, std::string_view value) __attribute__((always_inline)) {
    bool err = false;
    ResolveSummary(err, Doc, code, signature, value);
    ++Doc.TagCount;
    if (err) ++Doc.ErrCount;
  };
  Doc.Fault = zvenline::WalkTags(Line, Doc.FaultMessage, onTag);
}
