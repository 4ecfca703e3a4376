// One documents file as the report tools read it: its lines split and parsed
// by the module's own file rules and parser, over the dictionary the module
// would load, so a report can never disagree with the panel about a document.
// Every text of a record is UTF-8; amounts are hundredths in 64 bits.
#ifndef JX_HOST_REPORT_DOCFILE_H
#define JX_HOST_REPORT_DOCFILE_H

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/term/stamp.h"
#include "host/term/streams.h"
#include "main/doclines.h"
#include "zven/zven.h"

namespace host::report {

// Hundredths as a decimal text in the currency unit: «1250.00», «-0.05».
std::string MoneyText(int64_t hundredths);
// Adds amount to sum; raises EHost when the sum would leave 64 bits, so no
// total is ever a wrapped figure.
void AddMoney(int64_t& sum, int64_t amount);
// Appends the amount as MoneyText gives it.
void AppendMoney(std::string& out, int64_t hundredths);
// A creation date as ISO 8601 («2026-12-01»); empty for the zero time.
std::string IsoDate(uint64_t fileTime);

struct TTagField {
  std::string Code;   // UTF-8 of the code's bytes
  std::string Value;  // UTF-8
};

struct TDocRecord {
  size_t Index = 0;  // from 0, the panel item's UserData
  size_t Line = 0;   // 1-based line of the file (the header is line 1)
  std::string Signature, Type, SubType;
  int32_t Number = 0;
  uint64_t DateValue = 0;  // creation date as a file time, 0 when absent
  std::string Date;        // ISO 8601, empty when absent
  int64_t Amount = 0;      // hundredths; 0 when AmountUnreadable
  std::string Creator, Payer, Payee;
  int32_t TagCount = 0;  // entries of the parsed tags, head and end included
  int32_t ErrCount = 0;  // tags with at least one error
  std::vector<std::string> Errors;  // "CODE - text", one per error text
  std::string ParseError;           // empty when the line parsed to its end
  // Some amount tag is no whole number of kopecks, or the parse stopped
  // before any amount tag: the document has no amount (another amount tag
  // of the line notwithstanding), Amount is 0 and the document is in no sum.
  bool AmountUnreadable = false;
  std::vector<TTagField> Tags;      // in line order

  bool HasErrors() const { return !ParseError.empty() || ErrCount > 0; }
};

// A document's amount for a text report: the figure, or "not readable" when
// Amount holds none (AmountUnreadable).
std::string AmountWords(const TDocRecord& r);

// Where the dictionary stood when the file was opened.
enum class TDictState { Read, Missing, Unreadable };

// How a documents file is read: in pieces of about PieceBytes (each ending
// at a line end), parsed by Workers threads at once. JX_REPORT_WORKERS=N
// asks for N workers (1: everything on the calling thread, in file order),
// else there is one for each core the process may run on;
// JX_REPORT_PIECE=BYTES sets the pieces' size (256 KB when not given).
struct TReadPlan {
  unsigned Workers = 1;
  size_t PieceBytes = 256 << 10;
  static TReadPlan FromEnvironment();
};

// Texts of a record that a summary keeps (TDocParser::SummarizeKey).
enum TKeepText : unsigned {
  kKeepType = 1,
  kKeepPayer = 2,
  kKeepPayee = 4,
  kKeepCreator = 8,
  kKeepDate = 16,
  kKeepAll = 0xFFFF,
};

// The module's parser of one thread, turning document lines into records.
class TDocParser {
 public:
  // Messages: the texts of the four parse errors (UTF-8).
  TDocParser(std::unique_ptr<TxxZvenParser> Parser, const std::vector<std::string>& Messages);
  ~TDocParser();
  TDocParser(const TDocParser&) = delete;
  TDocParser& operator=(const TDocParser&) = delete;

  // Parses the document of index i, whose line is Line, into r (reusing r's
  // storage). Without WithTags the record's Tags stay empty, which spares a
  // report that needs only the summary, the counts and the error texts a
  // copy of every value. The parser's tags are left in Tags.
  void Read(std::string_view Line, size_t i, TDocRecord& r, bool WithTags, TxxZvenTagArr& Tags);
  void Read(std::string_view Line, size_t i, TDocRecord& r, bool WithTags = true) {
    Read(Line, i, r, WithTags, OwnTags);
  }
  // What Read(Line, i, r, false) gives, from the module's lean listing walk:
  // a document is parsed whole only when it has errors, for their texts.
  // Without ErrorTexts it is not parsed whole at all: r.Errors stays empty,
  // all else (the counts, the parse error, an amount not readable) is the
  // same. Without Texts (and without ErrorTexts) the record's texts stay
  // empty too, the date's text among them: what is left are the figures a
  // tally counts, the number and the date's value.
  void Summarize(std::string_view Line, size_t i, TDocRecord& r, bool ErrorTexts = true, bool Texts = true);
  // What Summarize(Line, i, r) gives but the texts other than the type's
  // and those of Keep (TKeepText), which stay empty (the date's among them)
  // unless the document has errors: what the key (number, type, date), a
  // filter, a tally and the fields a report groups by read.
  void SummarizeKey(std::string_view Line, size_t i, TDocRecord& r, unsigned Keep = 0);
  // The tags Read left in the parser's own array.
  const TxxZvenTagArr& LastTags() const { return OwnTags; }

 private:
  void Describe(TxxZvenFault fault, std::string_view message, TDocRecord& r) const;
  // Texts: TKeepText's, with kKeepAll all of them.
  void SummarizeAs(std::string_view Line, size_t i, TDocRecord& r, bool ErrorTexts, unsigned Texts);

  std::unique_ptr<TxxZvenParser> Parser;
  const std::vector<std::string>& ParseMessages;
  TxxZvenTagArr OwnTags;
  TxxZvenDocInfo Info;
  TxxZvenDocSummary Summary;
  std::string LineText;
};

// One document of a walk through the file, as a worker leaves it for Take.
struct TDocSlot {
  TDocRecord Rec;
  std::string Text;             // what the walk's Parse prepares for Take
  std::vector<uint32_t> Marks;  // places in Text
  bool Keep = false;            // false: Take is not called for it
};

// What a walk through the file does with each document.
class TDocVisitor {
 public:
  virtual ~TDocVisitor() = default;
  // On a worker thread, several at once and in no set order: reads the
  // document of Index, whose line is Line, into s with the worker's parser
  // p, and sets s.Keep.
  virtual void Parse(TDocParser& p, std::string_view Line, size_t Index, TDocSlot& s) = 0;
  // On the thread that walks, in file order, for each document kept. Line
  // holds until Take returns.
  virtual void Take(TDocSlot& s, std::string_view Line) = 0;
  // On the thread that walks: a kept document that Take will be given a few
  // documents later, so that what Take looks up for it can be fetched.
  virtual void Coming(const TDocSlot&) {}
};

struct TBatch;  // a piece as the walk parses it

// What a look through a file's lines, before its walk, does with each.
class TLineLook {
 public:
  virtual ~TLineLook() = default;
  // On worker Worker (from 0, below the plan's workers), several at once
  // and in no set order; each worker's lines come to it in file order.
  // True: Take is to be given the line.
  virtual bool Look(unsigned Worker, std::string_view Line) = 0;
  // On the calling thread, in file order, for each line Look kept.
  virtual void Take(std::string_view Line) = 0;
};

class TDocSource {
 public:
  // Opens the documents file at Path (a Windows path in the OEM code page,
  // as the host names files) and reads its first piece, as the module does:
  // the first line is the header, a line beginning with "EOF" ends the
  // documents. DictPath is the dictionary beside the module; Messages the
  // module's message texts (OEM), whose 16 to 19 name the parse errors
  // (English ones stand in when there are none). EHost(ExitNotFound) when
  // the file cannot be read or changes while read (also later, from Walk),
  // EHost(ExitRefused) when it is no documents file.
  // Its messages name the file as Shown (UTF-8), or by its full path.
  TDocSource(const std::string& Path, const std::string& DictPath, const std::vector<std::string>& Messages,
             const std::string& Shown = std::string(), const TReadPlan& Plan = TReadPlan::FromEnvironment());
  ~TDocSource();
  TDocSource(const TDocSource&) = delete;
  TDocSource& operator=(const TDocSource&) = delete;

  // Reads the file through once, the documents parsed on the plan's
  // workers and taken in file order. Whatever asks about the documents
  // before reads the file through first, without a visitor.
  void Walk(TDocVisitor& Visitor);
  // Before the walk: the document lines read once on their own, without
  // the parsers, each to Visitor (for what a report must know before its
  // first row). The walk reads the file again and is what the stamp holds;
  // what this look saw of a file that changes meanwhile is the caller's to
  // check against the walk. EHost(ExitNotFound) when the file cannot be read.
  void Look(TLineLook& Visitor);
  unsigned Workers() const { return Plan.Workers; }
  // The file's name as its messages give it.
  const std::string& Shown() const { return Name; }
  // Before the walk: every piece's lines are kept once read, so documents
  // asked for again come from memory, as the file was read (for a reading
  // that lives on, as the panel's does; it then holds the whole file).
  void Hold() { Holding = true; }

  size_t Count() { return Walked().Documents; }
  // The file's size when opened, and the bytes of it a walk has taken so
  // far (those of the pieces whose documents went to Take).
  uint64_t FileSize() const { return Before.Size; }
  uint64_t BytesTaken() const { return Taken; }
  // What this reading saw of the file: its size, time and the hash of the
  // bytes read.
  const TFileStamp& FileStamp() { return Walked().Stamp; }

  // Document i again, read back from its piece of the file (the last piece
  // read back is kept, so documents asked for in file order cost one read a
  // piece): its line, valid until the next call; its record; its summary.
  // EHost(ExitNotFound) when the file has changed since the walk.
  std::string_view LineBytes(size_t i);
  void Read(size_t i, TDocRecord& r, bool WithTags = true) { Parser().Read(LineBytes(i), i, r, WithTags); }
  void Summarize(size_t i, TDocRecord& r, bool ErrorTexts = true, bool Texts = true) {
    Parser().Summarize(LineBytes(i), i, r, ErrorTexts, Texts);
  }
  // The tags of the document read last, as the parser left them (short
  // descriptions for column titles).
  const TxxZvenTagArr& LastTags() const { return Parsers[0]->LastTags(); }
  // The calling thread's parser, for lines a walk hands to Take.
  TDocParser& Parser() { return *Parsers[0]; }

  // Texts of what is wrong with the file or its dictionary as a whole: the
  // dictionary missing or unreadable, a file that looks like UTF-8, zero
  // bytes and control characters inside documents.
  const std::vector<std::string>& Warnings() { return Walked().FileWarnings; }
  TDictState DictState() const { return Dict; }

 private:
  struct TPieceEntry {
    uint64_t Offset = 0;
    size_t Size = 0, First = 0, Count = 0;
    bool Last = false, Head = false;
  };
  TDocSource& Walked() {
    if (!Done) WalkWith(nullptr);
    return *this;
  }
  bool CheckHead(const char* Bytes, size_t Size) const;
  void WalkWith(TDocVisitor* Visitor);
  void Keep(TBatch& b);
  // Reads the next piece that holds documents into Lines (reusing their
  // block, of Room bytes), and says where its documents are (from First)
  // and where it ends; false at the end of the file. Under the lock of file
  // calls.
  bool ReadPiece(TxxDocLines& Lines, size_t& Room, size_t& First, uint64_t& Through);
  std::unique_ptr<TDocParser> NewParser() const;

  std::string Name, Path, DictPath;
  TReadPlan Plan;
  TFileStamp Before;
  TFileStamp Stamp;
  std::unique_ptr<TxxFilePieces> File;
  TContentHash Hash;
  bool HaveFirst = false;  // the first piece, read by the constructor, waits for the walk
  TxxFilePiece FirstPiece;
  bool DocsEnded = false, FileEnded = false, Done = false;
  std::string HeaderLine;  // the file's first line
  TDictState Dict = TDictState::Read;
  TxxZvenIni Dictionary;  // empty when missing or unreadable
  std::vector<std::string> ParseMessages;  // UTF-8, for the four parse errors
  std::vector<std::string> FileWarnings;
  std::vector<std::unique_ptr<TDocParser>> Parsers;  // the first is the calling thread's
  std::vector<TPieceEntry> Pieces;
  size_t Documents = 0;
  uint64_t Taken = 0;
  size_t Cached = SIZE_MAX;  // the piece read back last
  TxxDocLines CachedLines;
  size_t CachedRoom = 0;
  bool Holding = false;
  std::vector<std::unique_ptr<TxxDocLines>> Held;  // by piece, when holding
};

// The documents a command is asked about: --errors, --type T, --number N.
struct TDocFilter {
  bool ErrorsOnly = false;
  bool HasType = false;
  std::string Type;  // UTF-8, compared whole
  bool HasNumber = false;
  int32_t Number = 0;

  bool Active() const { return ErrorsOnly || HasType || HasNumber; }
  bool Match(const TDocRecord& r) const;
  // The options as typed, for the "nothing matched" note.
  std::string Describe() const;
};

// Walks src through with the documents' summaries (as TDocParser::Summarize
// gives them, with the error texts or without): those that pass Filter, or
// every one when it is null, go to Take in file order, and a few documents
// before to Coming when given. Texts false: see Summarize (no filter then
// but --errors and --number, which read no text).
void WalkSummaries(TDocSource& src, const std::function<void(const TDocRecord&)>& Take,
                   const TDocFilter* Filter = nullptr,
                   const std::function<void(const TDocRecord&)>& Coming = nullptr, bool ErrorTexts = true,
                   bool Texts = true);
// The same with the texts SummarizeKey keeps (the type's, those of Keep;
// every text of a document with errors).
void WalkKeyedSummaries(TDocSource& src, const std::function<void(const TDocRecord&)>& Take,
                        const TDocFilter* Filter, const std::function<void(const TDocRecord&)>& Coming,
                        unsigned Keep);

// Reads the text of --number as the module reads a document number; false
// when it is no integer.
bool ParseDocNumber(const std::string& text, int32_t& value);

}  // namespace host::report

#endif  // JX_HOST_REPORT_DOCFILE_H
