// Value masks. A field's length comes from the digits collected since the last
// class letter; literals and brackets in between do not reset it, so «1-0n»
// is a field of ten digits after a "-".
#include "zven/zvenmask.h"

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

bool MatchMask(const std::string& Value, const std::string& Mask) {
  std::string_view rest(Value);
  std::string digits;
  bool fixed = false;
  for (char ch : Mask) {
    if (ch == '!') {
      fixed = true;
    } else if (ch >= '0' && ch <= '9') {
      digits += ch;
    } else if (ch == '[') {
      if (rest.empty()) return true;
    } else if (ch == ']') {
      // closes the optional tail; nothing to check
    } else if (IsClassLetter(ch)) {
      if (!CheckFieldView(rest, FieldLength(digits), fixed, ch)) return false;
      digits.clear();
      fixed = false;
    } else {
      if (rest.empty() || rest.front() != ch) return false;
      rest.remove_prefix(1);
    }
  }
  return true;
}

TxxZvenMask::TxxZvenMask(const std::string& Mask) {
  std::string digits;
  bool fixed = false;
  for (char ch : Mask) {
    if (ch == '!') {
      fixed = true;
    } else if (ch >= '0' && ch <= '9') {
      digits += ch;
    } else if (ch == '[') {
      Steps.push_back({TStepKind::Tail, ch, false, 0});
    } else if (ch == ']') {
    } else if (IsClassLetter(ch)) {
      Steps.push_back({TStepKind::Field, ch, fixed, FieldLength(digits)});
      digits.clear();
      fixed = false;
    } else {
      Steps.push_back({TStepKind::Literal, ch, false, 0});
    }
  }
}

bool TxxZvenMask::Match(std::string_view Value) const {
  std::string_view rest = Value;
  for (const TStep& step : Steps) {
    switch (step.Kind) {
      case TStepKind::Literal:
        if (rest.empty() || rest.front() != step.Ch) return false;
        rest.remove_prefix(1);
        break;
      case TStepKind::Tail:
        if (rest.empty()) return true;
        break;
      case TStepKind::Field:
        if (!CheckFieldView(rest, step.Len, step.Fixed, step.Ch)) return false;
        break;
    }
  }
  return true;
}
