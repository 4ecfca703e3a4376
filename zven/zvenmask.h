// Value masks of the tag dictionary: fields of a length and a character class
// (text, digits, hex digits, dates, date-times), literal characters between
// them and an optional tail.
#ifndef JX_ZVEN_ZVENMASK_H
#define JX_ZVEN_ZVENMASK_H

#include <cstdint>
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

// A mask taken apart once, for a dictionary entry that checks many values:
// Match gives exactly what MatchMask gives for the mask text it was built from.
class TxxZvenMask {
 public:
  TxxZvenMask() = default;
  explicit TxxZvenMask(const std::string& Mask);
  bool Match(std::string_view Value) const { return Matcher(*this, Value); }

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

  std::vector<TStep> Steps;
  TMatcher Matcher = &MatchSteps;
};

#endif  // JX_ZVEN_ZVENMASK_H
