// Value masks. Input: the value, a zero byte, the mask.
//
// MatchMask (the mask taken apart once, TxxZvenMask, as the dictionary
// prepares it) must give, for any bytes, what a plain reading of the mask
// rules written here field by field through CheckField gives.
#include <string>

#include "fuzzcheck.h"
#include "xxlib/xxstr.h"
#include "zven/zvenmask.h"

namespace {

bool IsClassLetter(char ch) {
  switch (ch) {
    case 'c': case 'd': case 'g': case 'i': case 'm': case 'n': case 's': case 't': case 'x':
      return true;
    default:
      return false;
  }
}

bool ReadPart(const std::string& f, size_t pos, int32_t& v) {
  if (pos > f.size()) return false;
  return TryStrToInt(SubStr(f, static_cast<int32_t>(pos), 2), v);
}

// Day, month and year are two characters each, from position 1. The month is checked before it
// indexes Days. "290224" passes because 2024 is a leap year; "290223" fails.
bool DateOk(const std::string& f) {
  int32_t d = 0, m = 0, y = 0;
  if (!ReadPart(f, 1, d) || !ReadPart(f, 3, m) || !ReadPart(f, 5, y)) return false;
  if (m < 1 || m > 12 || d < 1) return false;
  static const int32_t Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int64_t Year = 2000 + static_cast<int64_t>(y);
  const bool Leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
  return d <= Days[m - 1] + (m == 2 && Leap ? 1 : 0);
}

bool TimeOk(const std::string& f) {
  int32_t h = 0, m = 0, s = 0;
  if (!ReadPart(f, 7, h) || !ReadPart(f, 9, m) || !ReadPart(f, 11, s)) return false;
  return h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59;
}

// Takes an unsigned byte so that the test for 192 and above works; 127 to 191 are refused in every
// class.
bool Allowed(unsigned char c, char cls) {
  const bool Digit = c >= '0' && c <= '9';
  switch (cls) {
    case 'c': case 'x': return (c >= 32 && c <= 126) || c >= 192;
    case 'n': case 's': case 'd': case 't': return Digit;
    case 'i': case 'g': return Digit || c == ' ';
    case 'm': return Digit || (c >= 'A' && c <= 'F');
  }
  return false;
}

// R is the value still to be matched, L the length digits and F the exact-length flag. L and F are
// cleared only after a class letter has used them.
bool ModelMatch(const std::string& Value, const std::string& Mask) {
  std::string R = Value;
  std::string L;
  bool F = false;
  for (char ch : Mask) {
    if (ch == '!') {
      F = true;
    } else if (ch >= '0' && ch <= '9') {
      L += ch;
    } else if (ch == '[') {
      // A value used up at an opening bracket matches, whatever the mask still holds: "12" fits
      // "2!n[/3n]". The closing bracket has no effect.
      if (R.empty()) return true;
    } else if (ch == ']') {
    } else if (IsClassLetter(ch)) {
      int32_t N = -1;
      // A missing length, or one too large for the integer, stays -1 and makes the field fail.
      if (L.empty() || !TryStrToInt(L, N)) N = -1;
      std::string Before = R;
      // CheckField changes R, so Before keeps the old text to show that exactly the field was cut
      // from its front.
      const bool Ok = CheckField(R, N, F, ch);
      // CheckField against the rules.
      bool Expect = N >= 0;
      std::string Field;
      if (Expect && F) {
        Expect = static_cast<size_t>(N) <= Before.size();
        if (Expect) Field = Before.substr(0, static_cast<size_t>(N));
      } else if (Expect) {
        // Without the flag the field takes all that remains, up to N characters: "3n" accepts "12"
        // and refuses "1234".
        Expect = static_cast<size_t>(N) >= Before.size();
        if (Expect) Field = Before;
      }
      if (Expect) {
        for (char c : Field) Expect = Expect && Allowed(static_cast<unsigned char>(c), ch);
        if (ch == 'd') Expect = Expect && DateOk(Field);
        // Six blanks stand in for a date in this class only.
        if (ch == 'g') Expect = Expect && (Field == "      " || DateOk(Field));
        if (ch == 't') Expect = Expect && DateOk(Field) && TimeOk(Field);
      }
      FUZZ_CHECK(Ok == Expect);
      if (Expect) FUZZ_CHECK(Before == Field + R);
      if (!Ok) return false;
      L.clear();
      F = false;
    } else {
      if (R.empty() || R[0] != ch) return false;
      R.erase(0, 1);
    }
  }
  // Text left over is no mismatch: "12AB" fits "2!n", with "AB" still in R.
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = fuzz::SplitAtZero(fuzz::Bytes(data, size), 2);
  const std::string& Value = parts[0];
  const std::string& Mask = parts[1];
  const bool m = MatchMask(Value, Mask);
  FUZZ_CHECK(TxxZvenMask(Mask).Match(Value) == m);
  FUZZ_CHECK(ModelMatch(Value, Mask) == m);
  return 0;
}
