#include "host/report/docfile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <stdexcept>
#include <utility>

#include "host/term/threads.h"

// Without threads a file is read with one worker.
#define JX_REPORT_THREADS JX_HOST_THREADS
#if JX_REPORT_THREADS
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#endif
#if JX_REPORT_THREADS && defined(__linux__)
#include <sched.h>
#endif


#include "host/term/crashstack.h"
#include "host/term/interrupt.h"
#include "host/term/stamp.h"
#include "host/term/files.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host::report {

namespace {

std::string PathText(const std::string& path) { return ShownPath(path); }

// Line numbers for a warning: the first few, then how many more.
std::string LineList(const std::vector<size_t>& lines, size_t total) {
  std::string r;
  for (size_t k = 0; k < lines.size(); ++k) r += (k ? ", " : "") + std::to_string(lines[k]);
  if (total > lines.size()) r += Say(TText::AndMore, std::to_string(total - lines.size()));
  return r;
}

constexpr size_t kListedLines = 5;

// Count goes on rising after First is full, so a file with a million bad lines still stores just
// kListedLines numbers.
struct TLineTally {
  size_t Count = 0;
  std::vector<size_t> First;
  void Add(size_t line) {
    if (First.size() < kListedLines) First.push_back(line);
    ++Count;
  }
};

}  // namespace

namespace {

// Writes the amount's text so that it ends at end; returns where it begins.
char* MoneyDigits(char* end, int64_t hundredths) {
  // Built on the magnitude as unsigned, so the most negative value prints too.
  uint64_t m = hundredths < 0 ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
  // Digits come lowest first, so the text grows backwards from end. The point goes in before the
  // third digit, and at least three digits are written: 5 gives 0.05 and 125000 gives 1250.00.
  char* p = end;
  int digits = 0;
  do {
    if (digits == 2) *--p = '.';
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
    ++digits;
  } while (m > 0 || digits < 3);
  if (hundredths < 0) *--p = '-';
  return p;
}

}  // namespace

std::string MoneyText(int64_t hundredths) {
  // The longest text is 21 characters: a sign, 19 digits and the point. No terminator is written,
  // so the length comes from the two pointers.
  char buf[32];
  const char* p = MoneyDigits(buf + sizeof buf, hundredths);
  return std::string(p, static_cast<size_t>(buf + sizeof buf - p));
}

std::string AmountWords(const TDocRecord& r) {
  return r.AmountUnreadable ? Say(TText::AmountNotReadable) : MoneyText(r.Amount);
}

void AppendMoney(std::string& out, int64_t hundredths) {
  char buf[32];
  const char* p = MoneyDigits(buf + sizeof buf, hundredths);
  out.append(p, static_cast<size_t>(buf + sizeof buf - p));
}

void AddMoney(int64_t& sum, int64_t amount) {
  int64_t r;
  if (__builtin_add_overflow(sum, amount, &r))
    throw EHost(ExitRefused, Say(TText::SumOverflow));
  sum = r;
}

std::string IsoDate(uint64_t fileTime) {
  if (fileTime == 0) return std::string();
  // File times count 100 ns from 1601-01-01; days from 1970 feed the civil
  // calendar conversion (proleptic Gregorian).
  int64_t days = static_cast<int64_t>(fileTime / 864000000000ULL) - 134774;
  // Moves day zero from 1970-01-01 to 0000-03-01. With years that begin in March a leap day is the
  // last day of its year and shifts no month. For 1970-01-01 this gives 719468, which lies in era
  // 4 (400-year blocks of 146097 days) at day 135080, year 369 of the era and day 306 of that
  // year.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months are counted from March as 0: day 306 gives mp 10, which is January, and day of the
  // month 1.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the calendar year after the one counted from March: 369 + 1600
  // + 1 = 1970.
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  // Written by hand: a report writes a date for each of a million documents.
  // The year has four digits or, past 9999, five.
  char buf[16];
  // Filled from the end, so the day is written first and the year last. Five digits of year and
  // six more characters fit in 16.
  char* p = buf + sizeof buf;
  auto put2 = [&p](int64_t v) {
    *--p = static_cast<char>('0' + v % 10);
    *--p = static_cast<char>('0' + v / 10);
  };
  put2(d);
  *--p = '-';
  put2(m);
  *--p = '-';
  int64_t year = y;
  for (int k = 0; k < 4 || year > 0; ++k) {
    *--p = static_cast<char>('0' + year % 10);
    year /= 10;
  }
  return std::string(p, static_cast<size_t>(buf + sizeof buf - p));
}

// Refuses a file whose first line does not begin as a documents file's;
// true when it begins with a UTF-8 byte-order mark before that. Bytes holds
// Size bytes and a zero after them.
bool TDocSource::CheckHead(const char* bytes, size_t size) const {
  if (IsZvenData(bytes)) return false;
  if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 && IsZvenData(bytes + 3)) return true;
  throw EHost(ExitRefused, Say(TText::NotDocuments, Name));
}

TDocSource::TDocSource(const std::string& path, const std::string& dictPath,
                       const std::vector<std::string>& messages, const std::string& shown, const TReadPlan& plan)
    : Name(shown.empty() ? PathText(path) : shown), Path(path), DictPath(dictPath), Plan(plan) {
  if (Plan.Workers == 0) Plan.Workers = 1;
  // Read as the module reads it, and stamped: a file that changes while it
  // is read gives a reading of no one version of it.
  if (!StatFile(Path, Before)) throw EHost(ExitNotFound, Say(TText::FileUnopenable, Name));
  File = std::make_unique<TxxFilePieces>(Path);
  // With the system's words for why ("Permission denied").
  auto unreadable = [&] {
    return EHost(ExitNotFound, Say(File->Failed() == std::string("cannot open ") ? TText::FileUnopenable
                                                                                 : TText::FileUnreadable,
                                   Name) +
                                   (File->Error() != 0 ? ": " + SystemWords(File->Error()) : std::string()));
  };
  if (File->Failed()) throw unreadable();
  // The first line's beginning is looked at before the first piece is read:
  // a piece runs to a line end, so a file that is no documents file (zero
  // bytes, one endless line) would otherwise be read whole before it is
  // refused.
  TxxFilePiece head;
  const size_t headBytes = static_cast<size_t>(std::min<uint64_t>(File->Size(), 9));
  if (!File->Reread(0, headBytes, false, head)) throw EHost(ExitNotFound, Say(TText::FileUnreadable, Name));
  const bool bom = CheckHead(head.Data.get(), head.Size);
  File->Next(Plan.PieceBytes, FirstPiece);
  if (File->Failed()) throw unreadable();
  HaveFirst = true;
  // The first piece holds the same head, unless the file changed under the
  // reading (which the stamp says at its end).
  CheckHead(FirstPiece.Data.get(), FirstPiece.Size);
  if (bom) FileWarnings.push_back(Say(TText::WarnBom));

  // The module treats a missing dictionary as an empty one; an unreadable one
  // stops it from opening the file, but a report is still worth having, so it
  // goes on as the module would without one, and says so. Read once, it is
  // copied for each worker's parser.
  if (GetFileAttributesA(DictPath.c_str()) == INVALID_FILE_ATTRIBUTES &&
      (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)) {
    Dict = TDictState::Missing;
    FileWarnings.push_back(Say(TText::WarnDictMissing, PathText(DictPath)));
  } else {
    try {
      Dictionary = TxxZvenIni(DictPath);
    } catch (const Exception& e) {
      Dict = TDictState::Unreadable;
      FileWarnings.push_back(Say(TText::WarnDictUnreadable, PathText(DictPath)));
    }
  }

  static const TText kFallback[4] = {TText::ParseNotDocument, TText::ParseEndsInTag, TText::ParseNoBar,
                                      TText::ParseBadHeader};
  for (size_t k = 0; k < 4; ++k)
    ParseMessages.push_back(messages.size() > 16 + k ? Utf8Of(messages[16 + k], CpOem) : Say(kFallback[k]));
  Parsers.push_back(NewParser());
}

TDocSource::~TDocSource() = default;

std::unique_ptr<TDocParser> TDocSource::NewParser() const {
  return std::make_unique<TDocParser>(std::make_unique<TxxZvenParser>(TxxZvenIni(Dictionary)), ParseMessages);
}

TDocParser::TDocParser(std::unique_ptr<TxxZvenParser> parser, const std::vector<std::string>& messages)
    : Parser(std::move(parser)), ParseMessages(messages) {}

TDocParser::~TDocParser() = default;

namespace {

// What bytes a line holds beside printable ASCII.
struct TLineBytes {
  bool Zero = false, Control = false, High = false;
  // Zero is kept apart from the other control characters because Scan warns of it separately. A
  // tab and byte 127 count as Control.
  void Add(unsigned char c) {
    if (c == 0)
      Zero = true;
    else if (c < 32 || c == 127)
      Control = true;
    else if (c >= 128)
      High = true;
  }
};

// Eight bytes at a time: a word of printable ASCII alone, by far the most
// common, is passed over without looking at its bytes one by one.
TLineBytes BytesOf(std::string_view l) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  TLineBytes b;
  size_t i = 0;
  for (; i + 8 <= l.size(); i += 8) {
    // Copied rather than read through a cast pointer, since a line may begin at any address.
    uint64_t w;
    std::memcpy(&w, l.data() + i, 8);
    // Subtracting 32 from each byte sets the top bit of those below 32, and ~w leaves out bytes
    // from 128 up. A borrow can mark the byte above a real hit wrongly, but that word goes to the
    // exact loop anyway.
    const uint64_t below32 = (w - kOnes * 32) & ~w & kHighs;
    // The XOR turns byte 127 into zero, and the rest is the usual test for a zero byte.
    const uint64_t del = ((w ^ (kOnes * 127)) - kOnes) & ~(w ^ (kOnes * 127)) & kHighs;
    if (((w & kHighs) | below32 | del) == 0) continue;
    for (size_t k = 0; k < 8; ++k) b.Add(static_cast<unsigned char>(l[i + k]));
  }
  for (; i < l.size(); ++i) b.Add(static_cast<unsigned char>(l[i]));
  return b;
}

// What the lines of a stretch of the file hold that the file's warnings
// name; stretches are joined in file order.
struct TLineScan {
  TLineTally Utf8, Zeros, Controls;
  void Clear() { *this = TLineScan(); }
  void Add(std::string_view l, size_t line) {
    const TLineBytes b = BytesOf(l);
    if (b.Zero) Zeros.Add(line);
    if (b.Control) Controls.Add(line);
    if (b.High && LooksLikeUtf8(l)) Utf8.Add(line);
  }
  static void Join(TLineTally& to, const TLineTally& from) {
    for (size_t line : from.First)
      if (to.First.size() < kListedLines) to.First.push_back(line);
    to.Count += from.Count;
  }
  void Join(const TLineScan& o) {
    Join(Utf8, o.Utf8);
    Join(Zeros, o.Zeros);
    Join(Controls, o.Controls);
  }
  void Warn(std::vector<std::string>& to) const {
    if (Utf8.Count)
      to.push_back(Say(TText::WarnUtf8Lines, std::to_string(Utf8.Count), LineList(Utf8.First, Utf8.Count)));
    if (Zeros.Count)
      to.push_back(Say(TText::WarnZeroBytes, std::to_string(Zeros.Count), LineList(Zeros.First, Zeros.Count)));
    if (Controls.Count)
      to.push_back(
          Say(TText::WarnControlChars, std::to_string(Controls.Count), LineList(Controls.First, Controls.Count)));
  }
};

}  // namespace

void TDocParser::Describe(TxxZvenFault fault, std::string_view message, TDocRecord& r) const {
  r.ParseError.clear();
  if (fault == TxxZvenFault::None) return;
  r.ParseError = ParseMessages[static_cast<size_t>(fault) - 1] + ": ";
  AppendUtf8(r.ParseError, message, CpAnsi);
}

namespace {

// Clearing instead of assigning a new string lets a reused record keep its storage from document
// to document.
void SetText(std::string& dst, std::string_view src) {
  dst.clear();
  AppendUtf8(dst, src, CpAnsi);
}

void SetDate(TDocRecord& r, const FILETIME& t) {
  r.DateValue = (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  r.Date = IsoDate(r.DateValue);
}

// The fields the full parse and the lean summary both give, under the same
// names.
template <class TSummary>
void SetSummary(TDocRecord& r, size_t i, const TSummary& s, TxxZvenFault fault) {
  r.Index = i;
  r.Line = i + 2;
  SetText(r.Signature, s.Signature);
  SetText(r.Type, s.DocType);
  SetText(r.SubType, s.DocSubType);
  r.Number = s.DocNumber;
  SetDate(r, s.CrDate);
  // An amount tag that cannot be read leaves the document with no amount,
  // whatever other amount tag the line holds, and so does a parse that
  // stopped before any amount tag: its figure is in no sum.
  r.AmountUnreadable = AmountUnread(s, fault);
  r.Amount = r.AmountUnreadable ? 0 : static_cast<int64_t>(s.Sum);
  SetText(r.Creator, s.CrClCode);
  SetText(r.Payer, s.SdClCode);
  SetText(r.Payee, s.RcClCode);
  r.Errors.clear();
}

// What SetSummary sets but the texts: those are left empty, the date's
// value aside.
template <class TSummary>
void SetFigures(TDocRecord& r, size_t i, const TSummary& s, TxxZvenFault fault) {
  r.Index = i;
  r.Line = i + 2;
  for (std::string* t : {&r.Signature, &r.Type, &r.SubType, &r.Date, &r.Creator, &r.Payer, &r.Payee}) t->clear();
  r.Number = s.DocNumber;
  r.DateValue = (static_cast<uint64_t>(s.CrDate.dwHighDateTime) << 32) | s.CrDate.dwLowDateTime;
  r.AmountUnreadable = AmountUnread(s, fault);
  r.Amount = r.AmountUnreadable ? 0 : static_cast<int64_t>(s.Sum);
  r.Errors.clear();
}

}  // namespace

void TDocParser::Read(std::string_view l, size_t i, TDocRecord& r, bool withTags, TxxZvenTagArr& Tags) {
  LineText.assign(l.data(), l.size());
  int32_t errCount = 0;
  r.ParseError.clear();
  TxxZvenFault fault = TxxZvenFault::None;
  try {
    Parser->ParseLine(Tags, errCount, Info, LineText);
  } catch (const EZvenParseError_NotZvenString& e) {
    fault = TxxZvenFault::NotZvenString;
    Describe(fault, e.Msg(), r);
  } catch (const EZvenParseError_BadEndOfZvenString& e) {
    fault = TxxZvenFault::BadEndOfZvenString;
    Describe(fault, e.Msg(), r);
  } catch (const EZvenParseError_BadTagLength& e) {
    fault = TxxZvenFault::BadTagLength;
    Describe(fault, e.Msg(), r);
  } catch (const EZvenParseError_BadTagLengthDefine& e) {
    fault = TxxZvenFault::BadTagLengthDefine;
    Describe(fault, e.Msg(), r);
  }
  SetSummary(r, i, Info, fault);
  r.TagCount = static_cast<int32_t>(std::min<size_t>(Tags.size(), INT32_MAX));
  r.ErrCount = errCount;
  r.Tags.resize(withTags ? Tags.size() : 0);
  for (size_t k = 0; k < Tags.size(); ++k) {
    const TxxZvenTag& t = Tags[k];
    if (withTags) {
      SetText(r.Tags[k].Code, t.Code);
      SetText(r.Tags[k].Value, t.Value);
    }
    if (t.ErrText.empty()) continue;
    // Error texts each end in CR LF.
    size_t p = 0;
    while (p < t.ErrText.size()) {
      size_t e = t.ErrText.find("\r\n", p);
      if (e == std::string::npos) e = t.ErrText.size();
      std::string text = Utf8Of(t.Code, CpAnsi) + " - ";
      AppendUtf8(text, std::string_view(t.ErrText).substr(p, e - p), CpAnsi);
      r.Errors.push_back(std::move(text));
      p = e + 2;
    }
  }
}

void TDocParser::Summarize(std::string_view l, size_t i, TDocRecord& r, bool errorTexts, bool texts) {
  SummarizeAs(l, i, r, errorTexts, texts ? static_cast<unsigned>(kKeepAll) : 0u);
}

void TDocParser::SummarizeKey(std::string_view l, size_t i, TDocRecord& r, unsigned keep) {
  SummarizeAs(l, i, r, true, keep | kKeepType);
}

void TDocParser::SummarizeAs(std::string_view l, size_t i, TDocRecord& r, bool errorTexts, unsigned texts) {
  Parser->SummarizeLine(Summary, l);
  if (errorTexts && (Summary.Fault != TxxZvenFault::None || Summary.ErrCount != 0)) {
    Read(l, i, r, false);
    return;
  }
  if (texts == kKeepAll) {
    SetSummary(r, i, Summary, Summary.Fault);
  } else {
    SetFigures(r, i, Summary, Summary.Fault);
    if (texts & kKeepType) SetText(r.Type, Summary.DocType);
    if (texts & kKeepPayer) SetText(r.Payer, Summary.SdClCode);
    if (texts & kKeepPayee) SetText(r.Payee, Summary.RcClCode);
    if (texts & kKeepCreator) SetText(r.Creator, Summary.CrClCode);
    if (texts & kKeepDate) r.Date = IsoDate(r.DateValue);
  }
  r.TagCount = Summary.TagCount;
  r.ErrCount = Summary.ErrCount;
  Describe(Summary.Fault, Summary.FaultMessage, r);
  r.Tags.clear();
}

namespace {

// One file call at a time in the process: the readers of two files (diff)
// and the reads back share it.
#if JX_REPORT_THREADS
using TFileLock = std::lock_guard<std::mutex>;
std::mutex& FileCalls() {
  static std::mutex m;
  return m;
}
#else
struct TFileLock {
  explicit TFileLock(int) {}
};
int FileCalls() { return 0; }
#endif

}  // namespace

// A piece of the file as a worker parses it and Take sees it.
struct TBatch {
  size_t Worker = 0;  // whose parser filled it; its slots go back to it
  size_t Seq = 0, First = 0, Count = 0;
  uint64_t Through = 0;  // the end of the piece in the file
  std::unique_ptr<TxxDocLines> Lines = std::make_unique<TxxDocLines>();
  size_t Room = 0;  // the bytes the lines' block has room for
  std::vector<TDocSlot> Slots;
  // Of a look: the bytes read, where they lie, which lines go to Take.
  TxxFilePiece Piece;
  bool Head = false, EndsDocs = false;
  std::vector<char> Kept;
  TLineScan Scan;
};

namespace {

void Fill(TBatch& b, TDocParser& p, TDocVisitor* v) {
  b.Count = b.Lines->size();
  b.Scan.Clear();
  if (b.Slots.size() < b.Count) b.Slots.resize(b.Count);
  for (size_t k = 0; k < b.Count; ++k) {
    const std::string_view line = b.Lines->View(k);
    b.Scan.Add(line, b.First + k + 2);
    if (v)
      v->Parse(p, line, b.First + k, b.Slots[k]);
    else
      b.Slots[k].Keep = false;
  }
}

void Drain(TBatch& b, TDocVisitor* v, TLineScan& scan) {
  scan.Join(b.Scan);
  if (!v) return;
  constexpr size_t kAhead = 8;
  for (size_t k = 0; k < b.Count && k < kAhead; ++k)
    if (b.Slots[k].Keep) v->Coming(b.Slots[k]);
  for (size_t k = 0; k < b.Count; ++k) {
    if (k + kAhead < b.Count && b.Slots[k + kAhead].Keep) v->Coming(b.Slots[k + kAhead]);
    if (b.Slots[k].Keep) v->Take(b.Slots[k], b.Lines->View(k));
  }
}

unsigned NumberOf(const char* text, unsigned fallback) {
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  return *end == '\0' && v > 0 && v <= 1u << 30 ? static_cast<unsigned>(v) : fallback;
}

}  // namespace

TReadPlan TReadPlan::FromEnvironment() {
  TReadPlan p;
#if JX_REPORT_THREADS
  p.Workers = std::max(1u, std::thread::hardware_concurrency());
#if defined(__linux__)
  // The cores this process may run on (taskset, a container's share).
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
    p.Workers = static_cast<unsigned>(CPU_COUNT(&cores));
#endif
#endif
  p.Workers = NumberOf(std::getenv("JX_REPORT_WORKERS"), p.Workers);
  p.PieceBytes = NumberOf(std::getenv("JX_REPORT_PIECE"), static_cast<unsigned>(p.PieceBytes));
  return p;
}

bool TDocSource::ReadPiece(TxxDocLines& lines, size_t& room, size_t& first, uint64_t& through) {
  // The block of the lines' last piece takes the next one.
  TxxFilePiece piece;
  piece.Data = lines.TakeBuffer();
  piece.Capacity = piece.Data ? room : 0;
  while (!FileEnded) {
    if (HaveFirst) {
      piece = std::move(FirstPiece);
      HaveFirst = false;
    } else if (!File->Next(Plan.PieceBytes, piece)) {
      throw EHost(ExitNotFound, Say(TText::FileUnreadable, Name));
    }
    Hash.Add(piece.Data.get(), piece.Size);
    if (piece.Last) {
      FileEnded = true;
      TFileStamp after;
      if (File->SizeChanged() || File->Size() != Before.Size || !StatFile(Path, after) || !after.SameFile(Before))
        throw EHost(ExitNotFound, Say(TText::FileChangedReading, Name));
      Stamp = Before;
      Stamp.Hash = Hash.Value();
      Stamp.HasHash = true;
    }
    // Bytes after the line that ends the documents are read for the stamp
    // alone.
    if (DocsEnded) continue;
    TPieceEntry e;
    e.Offset = piece.Offset;
    e.Size = piece.Size;
    e.First = Documents;
    e.Last = piece.Last;
    e.Head = Pieces.empty();
    room = piece.Capacity;
    lines.Assign(std::move(piece.Data), piece.Size, piece.Last);
    DocsEnded = e.Head ? lines.TakeHeader(HeaderLine) : lines.EndAtEof();
    e.Count = lines.size();
    Documents += e.Count;
    Pieces.push_back(e);
    first = e.First;
    through = e.Offset + e.Size;
    return true;
  }
  return false;
}

void TDocSource::Walk(TDocVisitor& visitor) {
  if (!Done) {
    WalkWith(&visitor);
    return;
  }
  // Read through before: the documents again, from their pieces.
  TDocSlot s;
  for (size_t i = 0; i < Documents; ++i) {
    if ((i & 4095) == 0) CheckCancel();
    const std::string_view line = LineBytes(i);
    visitor.Parse(Parser(), line, i, s);
    if (s.Keep) visitor.Take(s, LineBytes(i));
  }
}

namespace {

// Reads pieces with Read(batch) (under the lock of file calls; false at the
// end), has Workers threads fill them with Fill(batch, worker) and gives
// them to Drain(batch) on the calling thread in file order. Each worker has
// two batches of its own, which come back to it once drained. Workers 1:
// everything on the calling thread.
template <class TRead, class TFill, class TDrain>
void OverPieces(unsigned workers, TRead&& read, TFill&& fill, TDrain&& drain) {
#if JX_REPORT_THREADS
  if (workers > 1) {
    std::mutex m;
    // Each worker waits for a batch of its own to come back, and the walk
    // for the piece it takes next: a wake-up goes to the one thread that
    // waits for it, not to all.
    std::condition_variable ready;
    std::unique_ptr<std::condition_variable[]> freed(new std::condition_variable[workers]);
    size_t wanted = 0;  // the piece the walk waits for
    std::map<size_t, TBatch*> done;  // filled, by their place in the file
    std::vector<std::vector<TBatch*>> spare(workers);
    std::vector<std::unique_ptr<TBatch>> batches;
    for (unsigned w = 0; w < workers; ++w)
      for (int k = 0; k < 2; ++k) {
        batches.push_back(std::make_unique<TBatch>());
        batches.back()->Worker = w;
        spare[w].push_back(batches.back().get());
      }
    bool stop = false, allRead = false;
    size_t total = 0, next = 0;
    std::exception_ptr failure;
    auto work = [&](unsigned w) {
      // The module's parser runs here: a stack overflow in it reaches the
      // crash handler too.
      TCrashStack crashStack;
      try {
        for (;;) {
          TBatch* b;
          {
            std::unique_lock<std::mutex> l(m);
            freed[w].wait(l, [&] { return stop || !spare[w].empty(); });
            if (stop) return;
            b = spare[w].back();
            spare[w].pop_back();
          }
          bool got;
          size_t seq = 0;
          {
            TFileLock f(FileCalls());
            got = read(*b);
            seq = next;
            if (got) ++next;
          }
          if (!got) {
            std::lock_guard<std::mutex> l(m);
            allRead = true;
            total = seq;
            ready.notify_all();
            return;
          }
          b->Seq = seq;
          fill(*b, w);
          std::lock_guard<std::mutex> l(m);
          done[seq] = b;
          if (seq == wanted) ready.notify_one();
        }
      } catch (...) {
        std::lock_guard<std::mutex> l(m);
        if (!failure) failure = std::current_exception();
        stop = true;
        ready.notify_all();
        for (unsigned k = 0; k < workers; ++k) freed[k].notify_all();
      }
    };
    std::vector<std::thread> threads;
    // However the walk ends (an error of a worker or of Drain), the workers
    // stop before the file and the parsers go. A walk may run on a thread of
    // its own (the panel reads ahead so), hence a scope of its own, not the
    // run's clean-up list.
    struct TJoin {
      std::function<void()> Fn;
      ~TJoin() { Run(); }
      void Run() {
        if (Fn) std::exchange(Fn, nullptr)();
      }
    } joined{[&] {
      {
        std::lock_guard<std::mutex> l(m);
        stop = true;
      }
      for (unsigned k = 0; k < workers; ++k) freed[k].notify_all();
      for (auto& t : threads) t.join();
      threads.clear();
    }};
    try {
      for (unsigned w = 0; w < workers; ++w) threads.emplace_back(work, w);
    } catch (const std::system_error&) {
      if (threads.empty()) throw;
    }
    for (size_t seq = 0;; ++seq) {
      TBatch* b = nullptr;
      {
        std::unique_lock<std::mutex> l(m);
        wanted = seq;
        ready.wait(l, [&] { return stop || done.count(seq) || (allRead && seq >= total); });
        if (failure) {
          std::exception_ptr e = failure;
          l.unlock();
          joined.Run();
          std::rethrow_exception(e);
        }
        if (!done.count(seq)) break;
        b = done[seq];
        done.erase(seq);
      }
      drain(*b);
      {
        std::lock_guard<std::mutex> l(m);
        spare[b->Worker].push_back(b);
      }
      freed[b->Worker].notify_one();
    }
    joined.Run();
    return;
  }
#endif
  (void)workers;
  TBatch b;
  for (;;) {
    {
      TFileLock f(FileCalls());
      if (!read(b)) break;
    }
    fill(b, 0);
    drain(b);
  }
}

}  // namespace

void TDocSource::Look(TLineLook& v) {
  unsigned workers = Plan.Workers;
#if !JX_REPORT_THREADS
  workers = 1;
#endif
  TxxFilePieces file(Path);
  if (file.Failed()) throw EHost(ExitNotFound, Say(TText::FileUnreadable, Name));
  bool head = true, fileEnded = false, docsEnded = false;
  // Only the bytes are read under the lock; the workers split them into
  // lines. What follows a line that ends the documents is not looked at.
  OverPieces(
      workers,
      [&](TBatch& b) {
        if (fileEnded) return false;
        b.Piece.Data = b.Lines->TakeBuffer();
        b.Piece.Capacity = b.Piece.Data ? b.Room : 0;
        if (!file.Next(Plan.PieceBytes, b.Piece)) throw EHost(ExitNotFound, Say(TText::FileUnreadable, Name));
        fileEnded = b.Piece.Last;
        b.Head = head;
        head = false;
        return true;
      },
      [&](TBatch& b, unsigned w) {
        if (workers == 1) CheckCancel();
        b.Room = b.Piece.Capacity;
        b.Lines->Assign(std::move(b.Piece.Data), b.Piece.Size, b.Piece.Last);
        std::string header;
        b.EndsDocs = b.Head ? b.Lines->TakeHeader(header) : b.Lines->EndAtEof();
        b.Count = b.Lines->size();
        b.Kept.assign(b.Count, 0);
        for (size_t k = 0; k < b.Count; ++k) b.Kept[k] = v.Look(w, b.Lines->View(k));
      },
      [&](TBatch& b) {
        if (workers > 1) CheckCancel();
        if (docsEnded) return;
        docsEnded = b.EndsDocs;
        for (size_t k = 0; k < b.Count; ++k)
          if (b.Kept[k]) v.Take(b.Lines->View(k));
      });
}

void TDocSource::WalkWith(TDocVisitor* v) {
  TLineScan scan;
  unsigned workers = Plan.Workers;
#if !JX_REPORT_THREADS
  workers = 1;
#endif
  // Parsers[0] is the calling thread's; with one worker it parses too.
  while (Parsers.size() < (workers > 1 ? workers + 1 : 1)) Parsers.push_back(NewParser());
  OverPieces(
      workers, [&](TBatch& b) { return ReadPiece(*b.Lines, b.Room, b.First, b.Through); },
      [&](TBatch& b, unsigned w) {
        if (workers == 1) CheckCancel();
        Fill(b, *Parsers[workers > 1 ? w + 1 : 0], v);
      },
      [&](TBatch& b) {
        if (workers > 1) CheckCancel();
        Taken = b.Through;
        Drain(b, v, scan);
        Keep(b);
      });
  scan.Warn(FileWarnings);
  Done = true;
}

void TDocSource::Keep(TBatch& b) {
  if (!Holding) return;
  Held.push_back(std::move(b.Lines));
  b.Lines = std::make_unique<TxxDocLines>();
  b.Room = 0;
}

std::string_view TDocSource::LineBytes(size_t i) {
  Walked();
  if (i >= Documents) throw std::out_of_range("no document " + std::to_string(i));
  auto hit = std::upper_bound(Pieces.begin(), Pieces.end(), i,
                              [](size_t at, const TPieceEntry& e) { return at < e.First + e.Count; });
  const size_t k = static_cast<size_t>(hit - Pieces.begin());
  const TPieceEntry& e = Pieces[k];
  if (k < Held.size()) return Held[k]->View(i - e.First);
  if (k != Cached) {
    CheckCancel();
    Cached = SIZE_MAX;
    TFileStamp now;
    if (!StatFile(Path, now) || !now.SameFile(Stamp)) throw EHost(ExitNotFound, Say(TText::FileChangedReading, Name));
    TxxFilePiece piece;
    piece.Data = CachedLines.TakeBuffer();
    piece.Capacity = piece.Data ? CachedRoom : 0;
    bool ok;
    {
      TFileLock f(FileCalls());
      ok = File->Reread(e.Offset, e.Size, e.Last, piece);
    }
    if (!ok) throw EHost(ExitNotFound, Say(TText::FileUnreadable, Name));
    CachedRoom = piece.Capacity;
    CachedLines.Assign(std::move(piece.Data), piece.Size, piece.Last);
    std::string header;
    if (e.Head)
      CachedLines.TakeHeader(header);
    else
      CachedLines.EndAtEof();
    if (CachedLines.size() != e.Count) throw EHost(ExitNotFound, Say(TText::FileChangedReading, Name));
    Cached = k;
  }
  return CachedLines.View(i - e.First);
}

namespace {

class TSummaryWalk : public TDocVisitor {
 public:
  // Keep: for SummarizeKey, or kKeepAll for Summarize.
  TSummaryWalk(const std::function<void(const TDocRecord&)>& take, const TDocFilter* filter,
               const std::function<void(const TDocRecord&)>& coming, bool errorTexts, bool texts,
               unsigned keep = kKeepAll)
      : Take_(take), Coming_(coming), Filter(filter), ErrorTexts(errorTexts), Texts(texts), Keep(keep) {}
  void Parse(TDocParser& p, std::string_view line, size_t i, TDocSlot& s) override {
    if (Keep == kKeepAll)
      p.Summarize(line, i, s.Rec, ErrorTexts, Texts);
    else
      p.SummarizeKey(line, i, s.Rec, Keep);
    s.Keep = !Filter || Filter->Match(s.Rec);
  }
  void Take(TDocSlot& s, std::string_view) override { Take_(s.Rec); }
  void Coming(const TDocSlot& s) override {
    if (Coming_) Coming_(s.Rec);
  }

 private:
  const std::function<void(const TDocRecord&)>& Take_;
  const std::function<void(const TDocRecord&)>& Coming_;
  const TDocFilter* Filter;
  bool ErrorTexts, Texts;
  unsigned Keep;
};

}  // namespace

void WalkSummaries(TDocSource& src, const std::function<void(const TDocRecord&)>& take, const TDocFilter* filter,
                   const std::function<void(const TDocRecord&)>& coming, bool errorTexts, bool texts) {
  TSummaryWalk w(take, filter, coming, errorTexts, texts);
  src.Walk(w);
}

void WalkKeyedSummaries(TDocSource& src, const std::function<void(const TDocRecord&)>& take, const TDocFilter* filter,
                        const std::function<void(const TDocRecord&)>& coming, unsigned keep) {
  TSummaryWalk w(take, filter, coming, true, true, keep | kKeepType);
  src.Walk(w);
}

// The conditions that are set must all hold; a filter with none set matches every document.
bool TDocFilter::Match(const TDocRecord& r) const {
  if (ErrorsOnly && !r.HasErrors()) return false;
  if (HasType && r.Type != Type) return false;
  if (HasNumber && r.Number != Number) return false;
  return true;
}

std::string TDocFilter::Describe() const {
  // Each option brings a leading space and the first one is cut off at the end, as in "--errors
  // --number 12".
  std::string r;
  if (ErrorsOnly) r += " --errors";
  if (HasType) r += " --type " + Type;
  if (HasNumber) r += " --number " + std::to_string(Number);
  return r.empty() ? r : r.substr(1);
}

bool ParseDocNumber(const std::string& text, int32_t& value) {
  if (text.empty()) return false;
  size_t i = 0;
  bool neg = false;
  if (text[0] == '+' || text[0] == '-') {
    neg = text[0] == '-';
    i = 1;
  }
  // A sign without digits is refused. On every refusal value keeps what it had.
  if (i >= text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // Checked after each digit, so v cannot overflow however long the text is. One above INT32_MAX
    // is let through here for -2147483648; without the minus it fails the check after the loop.
    if (v > static_cast<int64_t>(INT32_MAX) + 1) return false;
  }
  if (neg) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace host::report
