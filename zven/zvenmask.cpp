// Value masks. A field's length comes from the digits collected since the last
// class letter; literals and brackets in between do not reset it, so «1-0n»
// is a field of ten digits after a "-".
#include "zven/zvenmask.h"

#include <cstring>

#include "xxlib/xxstr.h"

namespace {

// Which bytes a class letter admits, one table per class, built once.
struct TClassTables {
  bool Text[256] = {};     // c, x: printable ASCII and the Cyrillic letters А..я
  bool Digits[256] = {};   // n, s, d, t
  bool Spaced[256] = {};   // i, g: digits and the space
  bool Hex[256] = {};      // m: digits and upper-case A..F
  TClassTables() {
    for (int c = 32; c <= 126; ++c) Text[c] = true;
    for (int c = 192; c <= 255; ++c) Text[c] = true;
    for (int c = '0'; c <= '9'; ++c) Digits[c] = Spaced[c] = Hex[c] = true;
    Spaced[static_cast<unsigned char>(' ')] = true;
    for (int c = 'A'; c <= 'F'; ++c) Hex[c] = true;
  }
};

const TClassTables& Classes() {
  static const TClassTables t;
  return t;
}

bool IsClassLetter(char ch) {
  switch (ch) {
    case 'c': case 'd': case 'g': case 'i': case 'm': case 'n': case 's': case 't': case 'x':
      return true;
    default:
      return false;
  }
}

bool AllIn(std::string_view s, const bool* table) {
  for (char ch : s)
    if (!table[static_cast<unsigned char>(ch)]) return false;
  return true;
}

// Two characters of the field from the 0-based index, read as an integer;
// a part that is missing or not a number makes the date or time invalid.
// The class test has let only digits and spaces through, so the integer
// reading comes down to: leading spaces, then digits to the end of the part.
bool ReadPart(std::string_view field, size_t at, int32_t& value) {
  if (at >= field.size()) return false;
  std::string_view part = field.substr(at, 2);
  size_t i = 0;
  while (i < part.size() && part[i] == ' ') ++i;
  if (i == part.size()) return false;
  int32_t v = 0;
  for (; i < part.size(); ++i) {
    if (part[i] < '0' || part[i] > '9') return false;
    v = v * 10 + (part[i] - '0');
  }
  value = v;
  return true;
}

// Dates of the documents are DDMMYY within the years 2000 to 2099.
bool ValidDate(std::string_view field) {
  int32_t day = 0, month = 0, year = 0;
  if (!ReadPart(field, 0, day) || !ReadPart(field, 2, month) || !ReadPart(field, 4, year)) return false;
  if (month < 1 || month > 12 || day < 1) return false;
  static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int64_t fullYear = 2000 + static_cast<int64_t>(year);
  bool leap = (fullYear % 4 == 0 && fullYear % 100 != 0) || fullYear % 400 == 0;
  int32_t last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= last;
}

bool ValidTime(std::string_view field) {
  int32_t hour = 0, minute = 0, second = 0;
  if (!ReadPart(field, 6, hour) || !ReadPart(field, 8, minute) || !ReadPart(field, 10, second)) return false;
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

bool CheckClass(std::string_view field, char cls) {
  const TClassTables& t = Classes();
  switch (cls) {
    case 'c':
    case 'x':
      return AllIn(field, t.Text);
    case 'n':
    case 's':
      return AllIn(field, t.Digits);
    case 'i':
      return AllIn(field, t.Spaced);
    case 'm':
      return AllIn(field, t.Hex);
    case 'd':
      return AllIn(field, t.Digits) && ValidDate(field);
    case 'g':
      return AllIn(field, t.Spaced) && (field == "      " || ValidDate(field));
    case 't':
      return AllIn(field, t.Digits) && ValidDate(field) && ValidTime(field);
    default:
      return false;
  }
}

bool CheckFieldView(std::string_view& rest, int32_t len, bool fixed, char cls) {
  if (len < 0) return false;
  std::string_view field;
  size_t n = static_cast<size_t>(len);
  if (fixed) {
    if (n > rest.size()) return false;
    field = rest.substr(0, n);
    rest.remove_prefix(n);
  } else {
    if (n < rest.size()) return false;
    field = rest;
    rest = std::string_view();
  }
  return CheckClass(field, cls);
}

using zvenmask::AllInWords;
using zvenmask::DigitWord;
using zvenmask::TextWord;

bool AllInTable(const char* s, size_t n, const bool* table) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
  size_t i = 0;
  for (; i + 4 <= n; i += 4)
    if (!(table[u[i]] & table[u[i + 1]] & table[u[i + 2]] & table[u[i + 3]])) return false;
  for (; i < n; ++i)
    if (!table[u[i]]) return false;
  return true;
}

inline int32_t TwoDigits(const char* s) { return (s[0] - '0') * 10 + (s[1] - '0'); }

// A date (and time) field already known to hold digits only: six or twelve
// of them, the usual widths, are read straight away; other widths take the
// general reading.
inline bool ValidDigitDate(std::string_view field) {
  if (field.size() < 6) return ValidDate(field);
  int32_t day = TwoDigits(field.data()), month = TwoDigits(field.data() + 2), year = TwoDigits(field.data() + 4);
  if (month < 1 || month > 12 || day < 1) return false;
  static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = year % 4 == 0;  // 2000 to 2099: every fourth year, 2000 included
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

inline bool ValidDigitTime(std::string_view field) {
  if (field.size() < 12) return ValidTime(field);
  int32_t hour = TwoDigits(field.data() + 6), minute = TwoDigits(field.data() + 8),
          second = TwoDigits(field.data() + 10);
  return hour <= 23 && minute <= 59 && second <= 59;
}

// The collected digits as a field length; -1 when there are none or they do
// not fit.
int32_t FieldLength(const std::string& digits) {
  int32_t n = -1;
  if (digits.empty() || !TryStrToInt(digits, n)) return -1;
  return n;
}

}  // namespace

bool CheckField(std::string& Rest, int32_t Len, bool Fixed, char Class) {
  std::string_view rest(Rest);
  bool ok = CheckFieldView(rest, Len, Fixed, Class);
  // The rest is a tail of Rest, so cutting the front keeps it.
  Rest.erase(0, Rest.size() - rest.size());
  return ok;
}

bool MatchMask(const std::string& Value, const std::string& Mask) { return TxxZvenMask(Mask).Match(Value); }

TxxZvenMask::TxxZvenMask(const std::string& Mask) {
  std::string digits;
  bool fixed = false;
  for (char ch : Mask) {
    if (ch == '!') {
      fixed = true;
    } else if (ch >= '0' && ch <= '9') {
      digits += ch;
    } else if (ch == '[') {
      Steps.push_back({TStepKind::Tail, ch, false, TCheck::None, 0, nullptr});
    } else if (ch == ']') {
    } else if (IsClassLetter(ch)) {
      const TClassTables& t = Classes();
      TStep step{TStepKind::Field, ch, fixed, TCheck::None, FieldLength(digits), nullptr};
      switch (ch) {
        case 'c': case 'x': step.Admits = t.Text; break;
        case 'n': case 's': step.Admits = t.Digits; break;
        case 'i': step.Admits = t.Spaced; break;
        case 'm': step.Admits = t.Hex; break;
        case 'd': step.Admits = t.Digits; step.Check = TCheck::Date; break;
        case 't': step.Admits = t.Digits; step.Check = TCheck::DateTime; break;
        default: step.Admits = t.Spaced; step.Check = TCheck::BlankOrDate; break;  // g
      }
      step.Words = step.Admits == t.Digits ? TWords::Digits : step.Admits == t.Text ? TWords::Text : TWords::None;
      Steps.push_back(step);
      digits.clear();
      fixed = false;
    } else {
      Steps.push_back({TStepKind::Literal, ch, false, TCheck::None, 0, nullptr});
    }
  }
  // Most masks are one field ("10n", "40c") or begin with one ("!6d[!6n]"):
  // that field is matched without a walk over the steps and without a test
  // of its kind, by a matcher made for that kind.
  if (!Steps.empty() && Steps[0].Kind == TStepKind::Field)
    Matcher = Steps.size() == 1 ? FirstFieldMatcher<true>(Steps[0]) : FirstFieldMatcher<false>(Steps[0]);
  // One field of digits or text and nothing more, the commonest masks, is
  // matched inline by the caller (Match).
  if (Steps.size() == 1 && Steps[0].Kind == TStepKind::Field && Steps[0].Check == TCheck::None &&
      Steps[0].Words != TWords::None) {
    Quick = Steps[0].Words;
    QuickLen = Steps[0].Len;
    QuickFixed = Steps[0].Fixed;
  }
}

// Whether the field step takes its characters off the front of the value
// (at, left), moving past them; W and C are the step's Words and Check,
// known here when the mask's matcher was picked for them.
template <TxxZvenMask::TWords W, TxxZvenMask::TCheck C>
inline bool TxxZvenMask::FieldMatches(const TStep& step, const char*& at, size_t& left) {
  if (step.Len < 0) return false;
  size_t n = static_cast<size_t>(step.Len);
  if (step.Fixed ? n > left : n < left) return false;
  if (!step.Fixed) n = left;
  const std::string_view field(at, n);
  at += n;
  left -= n;
  bool in;
  if constexpr (W == TWords::Digits)
    in = AllInWords<DigitWord>(field.data(), n);
  else if constexpr (W == TWords::Text)
    in = AllInWords<TextWord>(field.data(), n);
  else
    in = AllInTable(field.data(), n, step.Admits);
  if (!in) return false;
  if constexpr (C == TCheck::Date) return ValidDigitDate(field);
  if constexpr (C == TCheck::DateTime) return ValidDigitDate(field) && ValidDigitTime(field);
  if constexpr (C == TCheck::BlankOrDate) return field == "      " || ValidDate(field);
  return true;
}

template <TxxZvenMask::TWords W>
bool TxxZvenMask::FieldMatchesOf(const TStep& step, const char*& at, size_t& left) {
  switch (step.Check) {
    case TCheck::None: return FieldMatches<W, TCheck::None>(step, at, left);
    case TCheck::Date: return FieldMatches<W, TCheck::Date>(step, at, left);
    case TCheck::DateTime: return FieldMatches<W, TCheck::DateTime>(step, at, left);
    case TCheck::BlankOrDate: return FieldMatches<W, TCheck::BlankOrDate>(step, at, left);
  }
  return false;
}

bool TxxZvenMask::AnyFieldMatches(const TStep& step, const char*& at, size_t& left) {
  switch (step.Words) {
    case TWords::None: return FieldMatchesOf<TWords::None>(step, at, left);
    case TWords::Digits: return FieldMatchesOf<TWords::Digits>(step, at, left);
    case TWords::Text: return FieldMatchesOf<TWords::Text>(step, at, left);
  }
  return false;
}

bool TxxZvenMask::RestMatches(const TStep* step, const TStep* end, const char* at, size_t left) {
  for (; step != end; ++step) {
    switch (step->Kind) {
      case TStepKind::Literal:
        if (left == 0 || *at != step->Ch) return false;
        ++at;
        --left;
        break;
      case TStepKind::Tail:
        if (left == 0) return true;
        break;
      case TStepKind::Field:
        if (!AnyFieldMatches(*step, at, left)) return false;
        break;
    }
  }
  return true;
}

bool TxxZvenMask::MatchSteps(const TxxZvenMask& Mask, std::string_view Value) {
  const TStep* steps = Mask.Steps.data();
  return RestMatches(steps, steps + Mask.Steps.size(), Value.data(), Value.size());
}

template <TxxZvenMask::TWords W, TxxZvenMask::TCheck C, bool One>
bool TxxZvenMask::MatchFirstField(const TxxZvenMask& Mask, std::string_view Value) {
  const char* at = Value.data();
  size_t left = Value.size();
  const TStep* steps = Mask.Steps.data();
  if (!FieldMatches<W, C>(steps[0], at, left)) return false;
  // A value that ends with the field and a tail next ("!6d[!6n]") needs
  // no walk over the rest.
  return One || (left == 0 && steps[1].Kind == TStepKind::Tail) ||
         RestMatches(steps + 1, steps + Mask.Steps.size(), at, left);
}

template <TxxZvenMask::TWords W, bool One>
TxxZvenMask::TMatcher TxxZvenMask::FirstFieldMatcherOf(TCheck C) {
  switch (C) {
    case TCheck::None: return &MatchFirstField<W, TCheck::None, One>;
    case TCheck::Date: return &MatchFirstField<W, TCheck::Date, One>;
    case TCheck::DateTime: return &MatchFirstField<W, TCheck::DateTime, One>;
    case TCheck::BlankOrDate: return &MatchFirstField<W, TCheck::BlankOrDate, One>;
  }
  return &MatchSteps;
}

template <bool One>
TxxZvenMask::TMatcher TxxZvenMask::FirstFieldMatcher(const TStep& First) {
  switch (First.Words) {
    case TWords::None: return FirstFieldMatcherOf<TWords::None, One>(First.Check);
    case TWords::Digits: return FirstFieldMatcherOf<TWords::Digits, One>(First.Check);
    case TWords::Text: return FirstFieldMatcherOf<TWords::Text, One>(First.Check);
  }
  return &MatchSteps;
}
