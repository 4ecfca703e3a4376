// The document format: the records a parsed document line is handed over in,
// the parse errors, and the parser that cuts a line into tags and resolves
// every tag against the tag dictionary.
#ifndef JX_ZVEN_ZVEN_H
#define JX_ZVEN_ZVEN_H

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xxlib/xxerror.h"
#include "xxlib/xxrcstr.h"
#include "zven/zvenini.h"

// The texts that come from the dictionary are shared with it (xx::RcStr):
// a listing hands the same descriptions to every document, and sharing them
// spares a copy per field and line. They read as const std::string&.
struct TxxZvenSubTag {
  xx::RcStr LDescr, SDescr;
  int32_t SubLen = 0;
  xx::RcStr DefVal;
  std::string Value;
};
using TxxZvenSubTagArr = std::vector<TxxZvenSubTag>;

// A section's table of sub-tags, shared by the dictionary and the records
// cut by it (zvenrecs.h).
struct TxxZvenSubRec;
using TxxZvenSubTable = std::vector<TxxZvenSubRec>;

// The sub-tags of a tag, read like a vector of them. The parser leaves them
// uncut: they are cut from the tag's value the first time they are read, so
// a reading that never looks at them does not pay for them. The record holds
// a share of the dictionary's table and its own copy of the value, so a copy
// of it, or a record read after its parser is gone, gives the same sub-tags.
// Like the dictionary's texts, a record stays within one thread.
class TxxZvenSubTags {
 public:
  size_t size() const { return Count; }
  bool empty() const { return Count == 0; }
  const TxxZvenSubTag& operator[](size_t Index) const { return Cut()[Index]; }
  const TxxZvenSubTag& at(size_t Index) const;  // std::out_of_range past the end
  const TxxZvenSubTag* begin() const { return Cut(); }
  const TxxZvenSubTag* end() const { return Cut() + Count; }
  // Cut (when not yet) and then shortened, or lengthened by empty sub-tags.
  void resize(size_t Count);
  void clear() {
    Count = 0;
    Uncut = false;
  }
  // Leaves the Count sub-tags Table cuts from Value to be cut when first
  // read. Inline for the parser, which alone calls it (zvenresolve.h).
  inline void Defer(const std::shared_ptr<const TxxZvenSubTable>& Table, size_t Count, std::string_view Value);

 private:
  const TxxZvenSubTag* Cut() const {
    if (Uncut) CutNow();
    return Subs.data();
  }
  void CutNow() const;

  // The first Count are the sub-tags once cut; those past them are kept for
  // their storage and their texts, which a later cut mostly needs again.
  mutable TxxZvenSubTagArr Subs;
  std::shared_ptr<const TxxZvenSubTable> Table;  // the table cut by last
  std::string Value;                             // the value to cut, while uncut
  size_t Count = 0;
  mutable bool Uncut = false;
};

struct TxxZvenTag {
  std::string Code;  // at most two characters; "@@" for the head text
  std::string Header, Value;
  xx::RcStr LDescr, SDescr, Mask;
  std::string ErrText;
  xx::RcStr DefVal;
  TxxZvenSubTags SubTags;
};
using TxxZvenTagArr = std::vector<TxxZvenTag>;

struct TxxZvenDocInfo {
  std::string Signature, DocType, DocSubType;
  int32_t DocNumber = 0;
  FILETIME CrDate{};  // zero when no valid date was stored
  int64_t Sum = 0;  // hundredths; 15-digit amounts do not fit 32 bits
  std::string CrClCode, SdClCode, RcClCode;
  int32_t BadSums = 0;  // amounts that are no whole number of kopecks (each also an error of its tag)
  int32_t SumsMet = 0;  // amount fields the walk came to, read or not
};

// A line that breaks the document grammar. Only the four kinds below are
// raised; catching the base catches them all.
class EZvenParseError : public Exception {
 protected:
  explicit EZvenParseError(std::string message) : Exception(std::move(message)) {}
};

// The signature is not three characters long. Message: the whole line.
class EZvenParseError_NotZvenString : public EZvenParseError {
 public:
  explicit EZvenParseError_NotZvenString(std::string message) : EZvenParseError(std::move(message)) {}
};

// The next tag would begin past the end of the line. Message: the header of
// the tag parsed last.
class EZvenParseError_BadEndOfZvenString : public EZvenParseError {
 public:
  explicit EZvenParseError_BadEndOfZvenString(std::string message) : EZvenParseError(std::move(message)) {}
};

// No bar where the next tag must begin. Message: the header of the tag parsed
// last, empty right after the head text.
class EZvenParseError_BadTagLength : public EZvenParseError {
 public:
  explicit EZvenParseError_BadTagLength(std::string message) : EZvenParseError(std::move(message)) {}
};

// No colon after the bar (message: the header of the tag parsed last), or a
// length that is no number or below zero (message: the failing header).
class EZvenParseError_BadTagLengthDefine : public EZvenParseError {
 public:
  explicit EZvenParseError_BadTagLengthDefine(std::string message) : EZvenParseError(std::move(message)) {}
};

// Which of the four parse errors ended a line; None when it reached its end
// tag.
enum class TxxZvenFault : uint8_t { None, NotZvenString, BadEndOfZvenString, BadTagLength, BadTagLengthDefine };

// What a listing needs of one document, made without any tag record: the
// summary, the number of tags and of tags with an error, and the parse error
// with its message. Every text is a view into the line summarized.
struct TxxZvenDocSummary {
  std::string_view Signature, DocType, DocSubType;
  int32_t DocNumber = 0;
  FILETIME CrDate{};  // zero when no valid date was stored
  int64_t Sum = 0;    // hundredths
  std::string_view CrClCode, SdClCode, RcClCode;
  int32_t TagCount = 0;
  int32_t ErrCount = 0;
  int32_t BadSums = 0;  // amounts that are no whole number of kopecks (each also an error of its tag)
  int32_t SumsMet = 0;  // amount fields the walk came to, read or not
  TxxZvenFault Fault = TxxZvenFault::None;
  std::string_view FaultMessage;  // the parse error's message
};

// True when the document has no amount to show or sum: one of its amount
// tags cannot be read, or the parse stopped (Fault) before it came to any
// amount tag, so the amount was never read.
template <class TInfo>
bool AmountUnread(const TInfo& Info, TxxZvenFault Fault) {
  return Info.BadSums > 0 || (Fault != TxxZvenFault::None && Info.SumsMet == 0);
}

// True when data (read up to its first zero byte) begins with "ZVEN3:".
// Null gives false; no byte past the zero or past the sixth is read.
bool IsZvenData(const char* data);

// The 16-bit DOS date of a DDMMYY text: the year is "20" and positions 5..6
// (1980 when unreadable), month and day 0 when unreadable; no range is tested.
uint16_t DosDateOfDdmmyy(const std::string& Text);

// Appends Text and CR LF to the tag's error texts and raises HasError.
void AddTagError(TxxZvenTag& Tag, bool& HasError, const std::string& Text);

// Stores Value into the summary field that InfoType names (ASCII letters of
// any case); an unknown name stores nothing. False when the field is the
// amount and Value cannot be read as one (0 is stored then).
bool ApplyInfoType(TxxZvenDocInfo& DocInfo, const std::string& InfoType, const std::string& Value);

struct TxxZvenDictRecs;
struct TxxZvenTagBody;
struct TxxZvenSig;
struct TxxZvenSigSection;
struct TxxZvenSigTable;
struct TxxZvenDates;

class TxxZvenParser {
 public:
  // Loads the dictionary file at DictPath (a missing file gives an empty
  // dictionary; one that cannot be read throws EOSError).
  explicit TxxZvenParser(const std::string& DictPath);
  // The same over a dictionary already in memory.
  explicit TxxZvenParser(TxxZvenIni&& Dictionary);
  ~TxxZvenParser();
  TxxZvenParser(const TxxZvenParser&) = delete;
  TxxZvenParser& operator=(const TxxZvenParser&) = delete;

  // Cuts Line into its head text and tags and resolves each of them. Tags,
  // ErrCount and DocInfo are reset first; after one of the four parse errors
  // they hold what was parsed up to the failure. Any bytes give either a
  // result or one of the four errors.
  void ParseLine(TxxZvenTagArr& Tags, int32_t& ErrCount, TxxZvenDocInfo& DocInfo, const std::string& Line);

  // What ParseLine would give for Line in DocInfo, ErrCount, the size of
  // Tags and the parse error, worked out by the same grammar, dictionary
  // records and rules without building the tag records; the texts are views
  // into Line. Never raises a parse error: Doc.Fault tells it.
  void SummarizeLine(TxxZvenDocSummary& Doc, std::string_view Line);

  // Fills Tag from the dictionary section named Code for a document of the
  // given signature, checks it (unknown tag, signature, mask: each recorded in
  // ErrText, HasError raised), cuts its sub-tags and stores summary fields.
  void ResolveTag(TxxZvenTag& Tag, bool& HasError, TxxZvenDocInfo& DocInfo, const std::string& Code,
                  const std::string& Signature, const std::string& Value);

  // Key of the section Section, in its signature-specific form (Signature
  // written in front of Key) when that exists, else the plain Key. False and
  // Default when neither exists. ReadDictInt reads the text as an integer,
  // -1 when it cannot be read (the key still counts as found).
  bool ReadDictStr(const std::string& Section, const std::string& Signature, const std::string& Key,
                   const std::string& Default, std::string& Value) const;
  bool ReadDictInt(const std::string& Section, const std::string& Signature, const std::string& Key,
                   int32_t& Value) const;

  const TxxZvenIni Dict;
  const std::string MsgUnknownTag;    // Windows-1251
  const std::string MsgBadSignature;  // "%s": the signature
  const std::string MsgBadMask;       // "%s": the mask
  const std::string MsgBadSum;        // an amount that is no whole number of kopecks

 private:
  void BuildBody(TxxZvenTagBody& Body, const std::string& Section, const std::string& Signature) const;
  // The steps every tag is resolved by; Full fills Tag as well, otherwise
  // only HasError and the summary are worked out (Tag may then be null).
  template <bool Full, class TInfo>
  void Resolve(TxxZvenTag* Tag, bool& HasError, TInfo& Info, std::string_view Code, const TxxZvenSig& Signature,
               std::string_view Value);
  inline void ResolveFull(TxxZvenTag& Tag, bool& HasError, TxxZvenDocInfo& DocInfo, std::string_view Code,
                   const TxxZvenSig& Signature, std::string_view Header, std::string_view Value);
  inline void ResolveSummary(bool& HasError, TxxZvenDocSummary& Doc, std::string_view Code, const TxxZvenSig& Signature,
                      std::string_view Value);
  // The signature error's text, with its line end.
  const std::string& SignatureError(std::string_view Signature);
  // The table of what each section gives a line's signature (three
  // characters); null once too many signatures have been met.
  TxxZvenSigSection* SectionsFor(std::string_view Signature);

  // The errors' texts as a tag's error texts hold them, with their line end.
  const std::string ErrUnknownTag, ErrBadSum;
  std::unique_ptr<const TxxZvenDictRecs> Recs;  // every section, prepared at load
  // A signature that is not three characters long (a caller's own, never a
  // document line's) has its body read anew each time, into this one.
  std::unique_ptr<TxxZvenTagBody> OddBody;
  // The signature error of the signature met last: a file mostly holds few
  // kinds of document.
  std::string SigErrFor, SigErrText;
  // Tag records a shorter line left over, kept with their strings' storage
  // for the next longer line.
  std::vector<TxxZvenTag> SpareTags;
  // Per signature met, what each section gives it: a file mostly holds few
  // kinds of document, and their lines meet the same sections again and
  // again.
  std::vector<TxxZvenSigTable> SigTables;
  size_t LastSigTable = 0;
  // The table of a signature by a hash of its three bytes: 1 + its index
  // in SigTables, 0 for none yet.
  uint8_t SigSlots[64] = {};
  // Gives Tags the records a line of the signature table Table left (each
  // record then mostly meets the tag it held before, with its texts, sub-tag
  // count and value lengths), and keeps the records Tags holds with the
  // table of the line parsed last, when Tags is the array that line filled.
  void TakeRecordsOf(TxxZvenTagArr& Tags, size_t Table);
  const TxxZvenTag* RecordsAt = nullptr;  // the array ParseLine filled last
  size_t RecordsOf = SIZE_MAX;            // its signature table; none: SIZE_MAX
  std::unique_ptr<TxxZvenDates> Dates;
};

#endif  // JX_ZVEN_ZVEN_H
