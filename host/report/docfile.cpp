#include "host/report/docfile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "host/term/stamp.h"
#include "host/term/textconv.h"

namespace host::report {

namespace {

std::string PathText(const std::string& path) { return Utf8Of(path, CpOem); }

// Line numbers for a warning: the first few, then how many more.
std::string LineList(const std::vector<size_t>& lines, size_t total) {
  std::string r;
  for (size_t k = 0; k < lines.size(); ++k) r += (k ? ", " : "") + std::to_string(lines[k]);
  if (total > lines.size()) r += " and " + std::to_string(total - lines.size()) + " more";
  return r;
}

constexpr size_t kListedLines = 5;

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
  char buf[32];
  const char* p = MoneyDigits(buf + sizeof buf, hundredths);
  return std::string(p, static_cast<size_t>(buf + sizeof buf - p));
}

std::string AmountWords(const TDocRecord& r) {
  return r.AmountUnreadable ? std::string("not readable") : MoneyText(r.Amount);
}

void AppendMoney(std::string& out, int64_t hundredths) {
  char buf[32];
  const char* p = MoneyDigits(buf + sizeof buf, hundredths);
  out.append(p, static_cast<size_t>(buf + sizeof buf - p));
}

void AddMoney(int64_t& sum, int64_t amount) {
  int64_t r;
  if (__builtin_add_overflow(sum, amount, &r))
    throw EHost(ExitRefused, "a sum of amounts leaves the 64-bit range, so it cannot be given exactly");
  sum = r;
}

std::string IsoDate(uint64_t fileTime) {
  if (fileTime == 0) return std::string();
  // File times count 100 ns from 1601-01-01; days from 1970 feed the civil
  // calendar conversion (proleptic Gregorian).
  int64_t days = static_cast<int64_t>(fileTime / 864000000000ULL) - 134774;
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  // Written by hand: a report writes a date for each of a million documents.
  // The year has four digits or, past 9999, five.
  char buf[16];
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

TDocSource::TDocSource(const std::string& Path, const std::string& DictPath,
                       const std::vector<std::string>& Messages, const std::string& Shown) {
  const std::string name = Shown.empty() ? PathText(Path) : Shown;
  // Read as the module reads it, and stamped: a file that changes while it
  // is read gives a reading of no one version of it.
  TFileStamp before;
  if (!StatFile(Path, before)) throw EHost(ExitNotFound, name + " cannot be opened for reading");
  TxxFileBytes file;
  try {
    file = ReadWholeFile(Path);
  } catch (const std::bad_alloc&) {
    throw EHost(ExitNotFound, name + " is too large to read");
  }
  if (file.Failed)
    throw EHost(ExitNotFound, name + (file.Failed == std::string("cannot open ") ? " cannot be opened for reading"
                                                                                : " cannot be read"));
  TFileStamp after;
  if (file.SizeChanged || !StatFile(Path, after) || !after.SameFile(before) || file.Size != before.Size)
    throw EHost(ExitNotFound, name + " changed while it was read");
  Stamp = before;
  Stamp.Hash = ContentHash(file.Data.get(), file.Size);
  Stamp.HasHash = true;

  const char* bytes = file.Data.get();
  bool bom = file.Size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0;
  if (!IsZvenData(bytes)) {
    if (!(bom && IsZvenData(bytes + 3)))
      throw EHost(ExitRefused, name + " is not a documents file: its first line does not begin with ZVEN3:");
    FileWarnings.push_back(
        "the file begins with a UTF-8 byte-order mark, while documents are Windows-1251 text; the host does not "
        "open such a file by Enter");
  }

  Lines.Assign(std::move(file.Data), file.Size);
  Lines.TakeHeader(HeaderLine);

  // The module treats a missing dictionary as an empty one; an unreadable one
  // stops it from opening the file, but a report is still worth having, so it
  // goes on as the module would without one, and says so.
  if (GetFileAttributesA(DictPath.c_str()) == INVALID_FILE_ATTRIBUTES &&
      (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)) {
    Dict = TDictState::Missing;
    FileWarnings.push_back("the dictionary " + PathText(DictPath) +
                           " is missing beside the module, so every tag is unknown");
    Parser = std::make_unique<TxxZvenParser>(TxxZvenIni());
  } else {
    try {
      Parser = std::make_unique<TxxZvenParser>(DictPath);
    } catch (const Exception& e) {
      Dict = TDictState::Unreadable;
      FileWarnings.push_back("the dictionary " + PathText(DictPath) +
                             " cannot be read, so every tag is unknown (the module would not open the file)");
      Parser = std::make_unique<TxxZvenParser>(TxxZvenIni());
    }
  }

  static const char* const kFallback[4] = {"Not a document line", "Line ends inside a tag",
                                           "Wrong tag length, no bar after", "Bad tag header or length"};
  for (size_t k = 0; k < 4; ++k)
    ParseMessages.push_back(Messages.size() > 16 + k ? Utf8Of(Messages[16 + k], CpOem) : kFallback[k]);
  Scan();
}

TDocSource::~TDocSource() = default;

namespace {

// What bytes a line holds beside printable ASCII.
struct TLineBytes {
  bool Zero = false, Control = false, High = false;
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
    uint64_t w;
    std::memcpy(&w, l.data() + i, 8);
    const uint64_t below32 = (w - kOnes * 32) & ~w & kHighs;
    const uint64_t del = ((w ^ (kOnes * 127)) - kOnes) & ~(w ^ (kOnes * 127)) & kHighs;
    if (((w & kHighs) | below32 | del) == 0) continue;
    for (size_t k = 0; k < 8; ++k) b.Add(static_cast<unsigned char>(l[i + k]));
  }
  for (; i < l.size(); ++i) b.Add(static_cast<unsigned char>(l[i]));
  return b;
}

}  // namespace

void TDocSource::Scan() {
  TLineTally utf8, zeros, controls;
  for (size_t i = 0; i < Lines.size(); ++i) {
    std::string_view l = Lines.View(i);
    const TLineBytes b = BytesOf(l);
    const size_t line = i + 2;
    if (b.Zero) zeros.Add(line);
    if (b.Control) controls.Add(line);
    if (b.High && LooksLikeUtf8(l)) utf8.Add(line);
  }
  if (utf8.Count)
    FileWarnings.push_back(std::to_string(utf8.Count) + " document line(s) look like UTF-8 text, while documents are " +
                           "Windows-1251 text: line " + LineList(utf8.First, utf8.Count));
  if (zeros.Count)
    FileWarnings.push_back("zero bytes inside " + std::to_string(zeros.Count) + " document(s): line " +
                           LineList(zeros.First, zeros.Count));
  if (controls.Count)
    FileWarnings.push_back("control characters inside " + std::to_string(controls.Count) + " document(s): line " +
                           LineList(controls.First, controls.Count));
}

void TDocSource::Describe(TxxZvenFault fault, std::string_view message, TDocRecord& r) const {
  r.ParseError.clear();
  if (fault == TxxZvenFault::None) return;
  r.ParseError = ParseMessages[static_cast<size_t>(fault) - 1] + ": ";
  AppendUtf8(r.ParseError, message, CpAnsi);
}

namespace {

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
void SetSummary(TDocRecord& r, size_t i, const TSummary& s) {
  r.Index = i;
  r.Line = i + 2;
  SetText(r.Signature, s.Signature);
  SetText(r.Type, s.DocType);
  SetText(r.SubType, s.DocSubType);
  r.Number = s.DocNumber;
  SetDate(r, s.CrDate);
  r.Amount = static_cast<int64_t>(s.Sum);
  SetText(r.Creator, s.CrClCode);
  SetText(r.Payer, s.SdClCode);
  SetText(r.Payee, s.RcClCode);
  r.Errors.clear();
  r.AmountUnreadable = false;
}

}  // namespace

void TDocSource::Read(size_t i, TDocRecord& r, bool withTags) {
  std::string_view l = Lines.View(i);
  LineText.assign(l.data(), l.size());
  int32_t errCount = 0;
  r.ParseError.clear();
  try {
    Parser->ParseLine(Tags, errCount, Info, LineText);
  } catch (const EZvenParseError_NotZvenString& e) {
    Describe(TxxZvenFault::NotZvenString, e.Msg(), r);
  } catch (const EZvenParseError_BadEndOfZvenString& e) {
    Describe(TxxZvenFault::BadEndOfZvenString, e.Msg(), r);
  } catch (const EZvenParseError_BadTagLength& e) {
    Describe(TxxZvenFault::BadTagLength, e.Msg(), r);
  } catch (const EZvenParseError_BadTagLengthDefine& e) {
    Describe(TxxZvenFault::BadTagLengthDefine, e.Msg(), r);
  }
  SetSummary(r, i, Info);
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
    if (t.ErrText.find(Parser->MsgBadSum) != std::string::npos) r.AmountUnreadable = true;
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

void TDocSource::Summarize(size_t i, TDocRecord& r) {
  Parser->SummarizeLine(Summary, Lines.View(i));
  if (Summary.Fault != TxxZvenFault::None || Summary.ErrCount != 0) {
    Read(i, r, false);
    return;
  }
  SetSummary(r, i, Summary);
  r.TagCount = Summary.TagCount;
  r.ErrCount = 0;
  r.ParseError.clear();
  r.Tags.clear();
}

bool TDocFilter::Match(const TDocRecord& r) const {
  if (ErrorsOnly && !r.HasErrors()) return false;
  if (HasType && r.Type != Type) return false;
  if (HasNumber && r.Number != Number) return false;
  return true;
}

std::string TDocFilter::Describe() const {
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
  if (i >= text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    if (v > static_cast<int64_t>(INT32_MAX) + 1) return false;
  }
  if (neg) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace host::report
