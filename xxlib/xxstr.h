// Text utilities over the module's 8-bit strings. Positions are 1-based and
// count bytes; counts, widths and positions are 32-bit signed, and any value
// (negative, zero, huge) gives a defined result. No function reads or writes
// outside its strings.
#ifndef JX_XXLIB_XXSTR_H
#define JX_XXLIB_XXSTR_H

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace xx {

// A set of byte values.
class CharSet {
 public:
  CharSet() = default;
  CharSet(std::initializer_list<unsigned char> chars);
  static CharSet Range(unsigned char first, unsigned char last);
  CharSet& Add(unsigned char c) { Bits.set(c); return *this; }
  CharSet& AddRange(unsigned char first, unsigned char last);
  bool Has(unsigned char c) const { return Bits.test(c); }
  bool Empty() const { return Bits.none(); }
  CharSet operator|(const CharSet& o) const { CharSet r; r.Bits = Bits | o.Bits; return r; }

 private:
  std::bitset<256> Bits;
};

}  // namespace xx

int32_t MaxOf(int32_t a, int32_t b);

// True when s is empty or holds only characters of code 0 to 32.
bool IsBlank(const std::string& s);

// s without the characters of code 0 to 32 at both ends (128 and up stay).
std::string Trim(const std::string& s);
std::string TrimRight(const std::string& s);

std::string RepeatStr(const std::string& s, int32_t n);
std::string HeadStr(const std::string& s, int32_t n);
std::string TailStr(const std::string& s, int32_t n);
std::string PadLeft(const std::string& s, int32_t width, char fill);
std::string PadRight(const std::string& s, int32_t width, char fill);
std::string CenterStr(const std::string& s, int32_t width, char fill);
std::string SubStr(const std::string& s, int32_t start, int32_t count);

// Every occurrence of old replaced by repl, left to right, never overlapping,
// inserted text never searched again; an empty old leaves s as it is. Linear.
std::string ReplaceAll(const std::string& s, const std::string& old, const std::string& repl);

bool AllCharsIn(const std::string& s, const xx::CharSet& set);

// Position of the first occurrence of sub in s at or after start, 0 if none.
int32_t PosFrom(const std::string& sub, const std::string& s, int32_t start);

// The first run of token characters of source (members of tokenChars, or when
// that set is empty, non-members of delimiters); with remove, source keeps
// only what follows the run.
std::string ExtractToken(std::string& source, const xx::CharSet& tokenChars, const xx::CharSet& delimiters,
                         bool remove);

// s without one pair of double quotes around it, when it begins and ends
// with one (and is more than that one character); else s unchanged.
std::string UnquoteStr(const std::string& s);

// The typed name made absolute against dir (which ends with "\") through the
// platform's full-path expansion; rooted and drive-qualified names are kept.
std::string ResolvePath(const std::string& dir, const std::string& typedName);

// True when Name, joined to a directory, names a plain file inside that
// directory on every system the module runs on: not empty, no "\", "/", ":",
// control character or character Windows forbids in names, not only dots and
// blanks, and no device name (CON, PRN, AUX, NUL, COM0..9, LPT0..9, CONIN$,
// CONOUT$, in any case, with or without extension, with trailing dots or
// blanks).
bool IsPlainFileName(const std::string& Name);

std::string IfStr(bool cond, const std::string& a, const std::string& b);
int32_t IfInt(bool cond, int32_t a, int32_t b);

// Code-page conversion between the OEM and the ANSI page, byte for byte.
std::string OemToAnsiStr(const std::string& s);
std::string AnsiToOemStr(const std::string& s);

// Breaks text in place into lines of at most width characters, continuation
// lines starting with lineBreak and indent blanks. Unchanged when width < 1 or
// indent >= width. Linear in the text length.
void WrapLines(std::string& text, int32_t width, int32_t indent, const std::string& lineBreak);

// The one integer reader of the system: leading blanks (code 32) skipped, then
// either an optional sign and decimal digits within the 32-bit signed range,
// or "$", "x", "X", "0x", "0X" and one to eight hex digits taken as a 32-bit
// pattern; nothing may follow the digits. False when the text is not such a
// number (value then untouched).
bool TryStrToInt(const std::string& s, int32_t& value);
int32_t StrToIntDef(const std::string& s, int32_t def);
// The same reading where decimal values take the signed 64-bit range (money
// in hundredths outgrows 32 bits); the hexadecimal forms still give a 32-bit
// pattern, so "$FFFFFFFF" is -1 here too.
bool TryStrToInt64(const std::string& s, int64_t& value);

// Decimal text of v, with "-" for negatives (the lowest value included).
std::string IntToStr(int64_t v);

#endif  // JX_XXLIB_XXSTR_H
