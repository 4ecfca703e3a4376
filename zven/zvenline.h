// The document line grammar, walked once by position and length. The full
// parser and the panel's summary both walk a line through here, so they cut
// it the same way and break on the same faults.
#ifndef JX_ZVEN_ZVENLINE_H
#define JX_ZVEN_ZVENLINE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "xxlib/xxstr.h"
#include "zven/zven.h"

namespace zvenline {

inline bool IsTrimmed(char ch) { return static_cast<unsigned char>(ch) <= 32; }

// Positions 2 to 4 without blanks and control characters at either end; a
// document line has exactly three characters there.
inline std::string_view Signature(std::string_view line) {
  size_t b = line.size() < 1 ? line.size() : 1, e = line.size() < 4 ? line.size() : 4;
  while (b < e && IsTrimmed(line[b])) ++b;
  while (e > b && IsTrimmed(line[e - 1])) --e;
  return line.substr(b, e - b);
}

// The tag's length text as an integer. Plain short digit runs, the usual
// case, are read here; anything else goes to the system's integer reader.
inline bool ReadTagLength(std::string_view text, int32_t& len) {
  // One or two digits, most lengths, are read without a loop whose end
  // would vary from tag to tag.
  if (!text.empty() && text.size() <= 2) {
    const unsigned a = static_cast<unsigned char>(text[0]) - '0';
    const unsigned b = static_cast<unsigned char>(text[text.size() - 1]) - '0';
    if (a <= 9 && b <= 9) {
      len = static_cast<int32_t>(text.size() == 2 ? a * 10 + b : a);
      return true;
    }
  }
  if (!text.empty() && text.size() <= 9) {
    int32_t v = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
      unsigned d = static_cast<unsigned char>(text[i]) - '0';
      if (d > 9) break;
      v = v * 10 + static_cast<int32_t>(d);
    }
    if (i == text.size()) {
      len = v;
      return true;
    }
  }
  return TryStrToInt(std::string(text), len);
}

// The index of the first colon among the eight bytes at s, 8 when there is
// none: the eight are looked at together, without a branch per byte. A byte
// is zero after the XOR exactly when it was a colon; the borrow trick below
// marks every zero byte, and marks others only above a zero one, so the
// lowest mark is the first colon.
inline size_t FirstColon(const char* s) {
  uint64_t x;
  std::memcpy(&x, s, 8);
  // The bytes in line order, the first lowest, whatever the byte order.
  const uint16_t probe = 1;
  if (*static_cast<const unsigned char*>(static_cast<const void*>(&probe)) == 0) x = __builtin_bswap64(x);
  const uint64_t ones = 0x0101010101010101ull;
  const uint64_t y = x ^ (ones * ':');
  const uint64_t marks = (y - ones) & ~y & (ones * 0x80);
  return marks == 0 ? 8 : static_cast<size_t>(__builtin_ctzll(marks)) / 8;
}

// Walks a line whose signature has three characters: the head text first,
// then the tags, each handed to OnTag(code, header, value) in line order
// (the head with the code "@@" and an empty header). Ends after the end tag
// with None, or at the first fault with its kind and, in Message, the header
// the fault is reported with (a view into the line; left alone with None).
template <class TOnTag>
TxxZvenFault WalkTags(std::string_view line, std::string_view& Message, TOnTag&& OnTag) {
  const char* s = line.data();
  const size_t n = line.size();

  // Positions below are 0-based. Without any bar the head text stops one
  // short of the last visible character, where the first tag is then looked
  // for (and not found).
  uint64_t p;
  if (const void* bar = std::memchr(s, '|', n)) {
    p = static_cast<size_t>(static_cast<const char*>(bar) - s);
  } else {
    size_t t = n;
    while (t > 0 && IsTrimmed(s[t - 1])) --t;
    p = t - 1;  // the signature leaves at least four visible characters
  }
  OnTag(std::string_view("@@"), std::string_view(), std::string_view(s, static_cast<size_t>(p)));

  std::string_view prev;
  auto fault = [&Message](TxxZvenFault kind, std::string_view header) {
    Message = header;
    return kind;
  };
  for (;;) {
    if (p >= n) return fault(TxxZvenFault::BadEndOfZvenString, prev);
    const size_t at = static_cast<size_t>(p);
    if (s[at] != '|') return fault(TxxZvenFault::BadTagLength, prev);
    // The colon mostly stands a few bytes after the bar (code and a short
    // length): those are looked at here, the rest of the line searched.
    size_t c = at + 1;
    const size_t stop = n - c < 8 ? n : c + 8;
    if (stop == c + 8)
      c += FirstColon(s + c);
    else
      while (c < stop && s[c] != ':') ++c;
    if (c == stop) {
      const void* colonPtr = c < n ? std::memchr(s + c, ':', n - c) : nullptr;
      if (colonPtr == nullptr) return fault(TxxZvenFault::BadTagLengthDefine, prev);
      c = static_cast<size_t>(static_cast<const char*>(colonPtr) - s);
    }
    const std::string_view header(s + at, c - at + 1);

    // The length stands between the code and the colon; a colon right after
    // the bar or after one character leaves the rest of the line to read.
    int32_t len = 0;
    if (c != at + 3) {
      std::string_view text;
      if (c > at + 3)
        text = std::string_view(s + at + 3, c - at - 3);
      else if (at + 3 < n)
        text = std::string_view(s + at + 3, n - at - 3);
      if (!ReadTagLength(text, len) || len < 0) return fault(TxxZvenFault::BadTagLengthDefine, header);
    }
    const size_t avail = n - c - 1;
    const std::string_view value(s + c + 1, static_cast<size_t>(len) < avail ? static_cast<size_t>(len) : avail);

    OnTag(header.substr(1, 2), header, value);
    if (header == "|EE:") return TxxZvenFault::None;
    prev = header;
    // 64 bits: a position below 2^63 plus a length below 2^31 cannot wrap.
    p = static_cast<uint64_t>(c) + 1 + static_cast<uint64_t>(len);
  }
}

}  // namespace zvenline

#endif  // JX_ZVEN_ZVENLINE_H
