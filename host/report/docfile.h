// One documents file as the report tools read it: its lines split and parsed
// by the module's own file rules and parser, over the dictionary the module
// would load, so a report can never disagree with the panel about a document.
// Every text of a record is UTF-8; amounts are hundredths in 64 bits.
#ifndef JX_HOST_REPORT_DOCFILE_H
#define JX_HOST_REPORT_DOCFILE_H

#include <windows.h>

#include <cstdint>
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
  int64_t Amount = 0;      // hundredths
  std::string Creator, Payer, Payee;
  int32_t TagCount = 0;  // entries of the parsed tags, head and end included
  int32_t ErrCount = 0;  // tags with at least one error
  std::vector<std::string> Errors;  // "CODE - text", one per error text
  std::string ParseError;           // empty when the line parsed to its end
  bool AmountUnreadable = false;    // an amount tag no whole number of kopecks: Amount holds no figure of it
  std::vector<TTagField> Tags;      // in line order

  bool HasErrors() const { return !ParseError.empty() || ErrCount > 0; }
};

// A document's amount for a text report: the figure, or "not readable" when
// the amount is no whole number of kopecks and Amount holds none.
std::string AmountWords(const TDocRecord& r);

// Where the dictionary stood when the file was opened.
enum class TDictState { Read, Missing, Unreadable };

class TDocSource {
 public:
  // Reads the documents file at Path (a Windows path in the OEM code page, as
  // the host names files) whole, as the module does: the first line is the
  // header, a line beginning with "EOF" ends the documents. DictPath is the
  // dictionary beside the module; Messages the module's message texts (OEM),
  // whose 16 to 19 name the parse errors (English ones stand in when there
  // are none). EHost(ExitNotFound) when the file
  // cannot be read or changes while read, EHost(ExitRefused) when it is no
  // documents file.
  // Its messages name the file as Shown (UTF-8), or by its full path.
  TDocSource(const std::string& Path, const std::string& DictPath, const std::vector<std::string>& Messages,
             const std::string& Shown = std::string());
  ~TDocSource();
  TDocSource(const TDocSource&) = delete;
  TDocSource& operator=(const TDocSource&) = delete;

  size_t Count() const { return Lines.size(); }
  // What this reading saw of the file: its size, time and the hash of the
  // bytes read.
  const TFileStamp& FileStamp() const { return Stamp; }
  std::string_view LineBytes(size_t i) const { return Lines.View(i); }
  const std::string& Header() const { return HeaderLine; }

  // Parses document i into r (reusing r's storage). Without WithTags the
  // record's Tags stay empty, which spares a report that needs only the
  // summary, the counts and the error texts a copy of every value.
  void Read(size_t i, TDocRecord& r, bool WithTags = true);
  // What Read(i, r, false) gives, from the module's lean listing walk: a
  // document is parsed whole only when it has errors, for their texts.
  // LastTags() then says nothing about document i.
  void Summarize(size_t i, TDocRecord& r);
  // The tags of the document read last, as the parser left them (short
  // descriptions for column titles).
  const TxxZvenTagArr& LastTags() const { return Tags; }

  // Texts of what is wrong with the file or its dictionary as a whole: the
  // dictionary missing or unreadable, a file that looks like UTF-8, zero
  // bytes and control characters inside documents.
  const std::vector<std::string>& Warnings() const { return FileWarnings; }
  TDictState DictState() const { return Dict; }

 private:
  void Scan();
  void Describe(TxxZvenFault fault, std::string_view message, TDocRecord& r) const;

  TxxDocLines Lines;
  TFileStamp Stamp;
  std::string HeaderLine;
  std::unique_ptr<TxxZvenParser> Parser;
  TDictState Dict = TDictState::Read;
  std::vector<std::string> ParseMessages;  // UTF-8, for the four parse errors
  std::vector<std::string> FileWarnings;
  TxxZvenTagArr Tags;
  TxxZvenDocInfo Info;
  TxxZvenDocSummary Summary;
  std::string LineText;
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

// Reads the text of --number as the module reads a document number; false
// when it is no integer.
bool ParseDocNumber(const std::string& text, int32_t& value);

}  // namespace host::report

#endif  // JX_HOST_REPORT_DOCFILE_H
