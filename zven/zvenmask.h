// Value masks of the tag dictionary: fields of a length and a character class
// (text, digits, hex digits, dates, date-times), literal characters between
// them and an optional tail.
#ifndef JX_ZVEN_ZVENMASK_H
#define JX_ZVEN_ZVENMASK_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// True when Value has the form Mask describes. An empty mask matches every
// value; whatever of the value is left when the mask is used up is not looked
// at. Any bytes in either text give a defined answer.
bool MatchMask(const std::string& Value, const std::string& Mask);

// One field of a mask: takes the field's characters off the front of Rest
// (exactly Len of them when Fixed, else all of Rest, which may then hold at
// most Len characters) and tests them against the class letter. False when the
// length is below zero, the rest is too short (fixed) or too long (not fixed),
// or a character or the date/time fails the class.
bool CheckField(std::string& Rest, int32_t Len, bool Fixed, char Class);

namespace zvenmask {

// Eight bytes at once: every byte a digit (0x30..0x3F, and none past 0x39:
// adding 6 then carries into the high half of a byte).
inline bool DigitWord(uint64_t x) {
  return (x & 0xF0F0F0F0F0F0F0F0ull) == 0x3030303030303030ull &&
         ((x + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) == 0x3030303030303030ull;
}

// Eight bytes at once: every byte of the text class, 32..126 or 192..255.
// A byte below 128 passes when it is 32 or more and not 127; one from 128 up
// when its bit 6 is set. No sum carries from one byte into the next.
inline bool TextWord(uint64_t x) {
  const uint64_t high = 0x8080808080808080ull;
  const uint64_t top = x & high;
  const uint64_t low7 = x & ~high;
  const uint64_t from32 = (low7 + 0x6060606060606060ull) & high;
  const uint64_t is127 = (low7 + 0x0101010101010101ull) & high;
  const uint64_t lowOk = from32 & ~is127;
  const uint64_t highOk = (x << 1) & high;
  return ((top & highOk) | (~top & lowOk & high)) == high;
}

// Whether all of s lies in the class that Word tests eight bytes at a time
// (digits, text). A field of eight or more is taken in words, the last one
// overlapping the word before it; a shorter field is made into one word of
// its own bytes: two overlapping halves, or for one to three bytes the
// first, middle and last byte, the first filling the rest. A field's length
// then costs no branch per byte.
template <bool (*Word)(uint64_t)>
inline bool AllInWords(const char* s, size_t n) {
  uint64_t x;
  if (n >= 8) {
    size_t i = 0;
    for (; i + 8 < n; i += 8) {
      std::memcpy(&x, s + i, 8);
      if (!Word(x)) return false;
    }
    std::memcpy(&x, s + n - 8, 8);
    return Word(x);
  }
  if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + n - 4, 4);
    x = a | static_cast<uint64_t>(b) << 32;
  } else if (n > 0) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
    x = u[0] * 0x0101010101000001ull | static_cast<uint64_t>(u[n / 2]) << 8 | static_cast<uint64_t>(u[n - 1]) << 16;
  } else {
    return true;
  }
  return Word(x);
}

}  // namespace zvenmask

// A mask taken apart once, for a dictionary entry that checks many values:
// Match gives exactly what MatchMask gives for the mask text it was built from.
class TxxZvenMask {
 public:
  TxxZvenMask() = default;
  explicit TxxZvenMask(const std::string& Mask);
  bool Match(std::string_view Value) const {
    switch (Quick) {
      case TWords::Digits: return QuickMatch<zvenmask::DigitWord>(Value);
      case TWords::Text: return QuickMatch<zvenmask::TextWord>(Value);
      default: return Matcher(*this, Value);
    }
  }

 private:
  enum class TStepKind : uint8_t { Literal, Tail, Field };
  // What a field checks beyond its characters.
  enum class TCheck : uint8_t { None, Date, DateTime, BlankOrDate };
  // The classes whose bytes are tested a word at a time.
  enum class TWords : uint8_t { None, Digits, Text };
  struct TStep {
    TStepKind Kind;
    char Ch;        // the literal, or the class letter of a field
    bool Fixed;
    TCheck Check;
    int32_t Len;    // -1: no usable length, the field never matches
    const bool* Admits = nullptr;  // the bytes the field's class lets through
    TWords Words = TWords::None;   // Admits tested eight bytes at once
  };
  using TMatcher = bool (*)(const TxxZvenMask&, std::string_view);

  // A field step of the kind W, C; of any kind, picked by a test.
  template <TWords W, TCheck C>
  static bool FieldMatches(const TStep& step, const char*& at, size_t& left);
  template <TWords W>
  static bool FieldMatchesOf(const TStep& step, const char*& at, size_t& left);
  static bool AnyFieldMatches(const TStep& step, const char*& at, size_t& left);
  // The steps from step to end against what is left of the value.
  static bool RestMatches(const TStep* step, const TStep* end, const char* at, size_t left);
  // The matchers a mask is given: every step walked, or a first field of a
  // known kind matched straight away (One: the mask has no other step).
  static bool MatchSteps(const TxxZvenMask& Mask, std::string_view Value);
  template <TWords W, TCheck C, bool One>
  static bool MatchFirstField(const TxxZvenMask& Mask, std::string_view Value);
  template <TWords W, bool One>
  static TMatcher FirstFieldMatcherOf(TCheck C);
  template <bool One>
  static TMatcher FirstFieldMatcher(const TStep& First);

  // The one field of digits or text a Quick mask is: taken off the front
  // of the value as FieldMatches takes it.
  template <bool (*Word)(uint64_t)>
  bool QuickMatch(std::string_view Value) const {
    if (QuickLen < 0) return false;
    const size_t n = static_cast<size_t>(QuickLen);
    if (QuickFixed ? n > Value.size() : n < Value.size()) return false;
    return zvenmask::AllInWords<Word>(Value.data(), QuickFixed ? n : Value.size());
  }

  std::vector<TStep> Steps;
  TMatcher Matcher = &MatchSteps;
  TWords Quick = TWords::None;  // Digits, Text: the mask is one such field
  bool QuickFixed = false;
  int32_t QuickLen = 0;
};

#endif  // JX_ZVEN_ZVENMASK_H
