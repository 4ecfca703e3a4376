// Text utilities. Positions arrive as 32-bit values from every caller; all
// position arithmetic is done in 64 bits so that start + count and the like
// never wrap.
#include "xxlib/xxstr.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace xx {

CharSet::CharSet(std::initializer_list<unsigned char> chars) {
  for (unsigned char c : chars) Bits.set(c);
}

CharSet CharSet::Range(unsigned char first, unsigned char last) {
  CharSet r;
  r.AddRange(first, last);
  return r;
}

CharSet& CharSet::AddRange(unsigned char first, unsigned char last) {
  for (unsigned c = first; c <= last; ++c) Bits.set(c);
  return *this;
}

}  // namespace xx

namespace {

inline bool IsTrimChar(char c) { return static_cast<unsigned char>(c) <= 32; }
inline bool IsWrapBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int32_t MaxOf(int32_t a, int32_t b) { return a > b ? a : b; }

bool IsBlank(const std::string& s) {
  for (char c : s)
    if (!IsTrimChar(c)) return false;
  return true;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsTrimChar(s[b])) ++b;
  while (e > b && IsTrimChar(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string TrimRight(const std::string& s) {
  size_t e = s.size();
  while (e > 0 && IsTrimChar(s[e - 1])) --e;
  return s.substr(0, e);
}

std::string RepeatStr(const std::string& s, int32_t n) {
  std::string r;
  if (n <= 0 || s.empty()) return r;
  r.reserve(s.size() * static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) r += s;
  return r;
}

std::string HeadStr(const std::string& s, int32_t n) {
  if (n <= 0) return std::string();
  if (static_cast<size_t>(n) >= s.size()) return s;
  return s.substr(0, static_cast<size_t>(n));
}

std::string TailStr(const std::string& s, int32_t n) {
  if (n <= 0) return std::string();
  if (static_cast<size_t>(n) >= s.size()) return s;
  return s.substr(s.size() - static_cast<size_t>(n));
}

std::string PadLeft(const std::string& s, int32_t width, char fill) {
  if (width <= 0) return std::string();
  size_t w = static_cast<size_t>(width);
  if (s.size() >= w) return s.substr(s.size() - w);
  return std::string(w - s.size(), fill) + s;
}

std::string PadRight(const std::string& s, int32_t width, char fill) {
  if (width <= 0) return std::string();
  size_t w = static_cast<size_t>(width);
  if (s.size() >= w) return s.substr(0, w);
  return s + std::string(w - s.size(), fill);
}

std::string CenterStr(const std::string& s, int32_t width, char fill) {
  if (width <= 0) return std::string();
  size_t w = static_cast<size_t>(width);
  if (s.size() >= w) return s.substr(0, w);
  size_t d = w - s.size();
  std::string r;
  r.reserve(w);
  r.append(d / 2, fill);
  r += s;
  r.append(d - d / 2, fill);
  return r;
}

std::string SubStr(const std::string& s, int32_t start, int32_t count) {
  if (start == 0) return std::string();
  int64_t st = start < 0 ? 1 : start;
  if (st > static_cast<int64_t>(s.size())) return std::string();
  size_t from = static_cast<size_t>(st - 1);
  if (count < 0) return s.substr(from);
  return s.substr(from, static_cast<size_t>(count));  // substr stops at the end
}

std::string ReplaceAll(const std::string& s, const std::string& old, const std::string& repl) {
  const size_t m = old.size();
  if (m == 0 || s.size() < m) return s;
  // Knuth-Morris-Pratt keeps the search linear whatever the pattern; while no
  // prefix of old is pending, memchr skips to the next candidate first byte.
  std::vector<size_t> fail(m, 0);
  for (size_t i = 1, k = 0; i < m; ++i) {
    while (k > 0 && old[i] != old[k]) k = fail[k - 1];
    if (old[i] == old[k]) ++k;
    fail[i] = k;
  }
  std::string r;
  r.reserve(s.size());
  const char* data = s.data();
  const size_t n = s.size();
  size_t copied = 0;  // s[0, copied) is already in r
  size_t k = 0;       // length of the matched prefix of old ending before i
  size_t i = 0;
  while (i < n) {
    if (k == 0) {
      const void* hit = std::memchr(data + i, old[0], n - i);
      if (hit == nullptr) break;
      i = static_cast<size_t>(static_cast<const char*>(hit) - data);
    }
    while (k > 0 && data[i] != old[k]) k = fail[k - 1];
    if (data[i] == old[k]) ++k;
    ++i;
    if (k == m) {
      size_t start = i - m;
      r.append(data + copied, start - copied);
      r += repl;
      copied = i;
      k = 0;  // no overlap: the search starts afresh behind the occurrence
    }
  }
  if (copied == 0) return s;
  r.append(data + copied, n - copied);
  return r;
}

bool AllCharsIn(const std::string& s, const xx::CharSet& set) {
  for (char c : s)
    if (!set.Has(static_cast<unsigned char>(c))) return false;
  return true;
}

int32_t PosFrom(const std::string& sub, const std::string& s, int32_t start) {
  int64_t st = start < 1 ? 1 : start;
  if (s.empty() || st > static_cast<int64_t>(s.size())) return 0;
  if (sub.empty()) return static_cast<int32_t>(st);
  size_t at = s.find(sub, static_cast<size_t>(st - 1));
  if (at == std::string::npos) return 0;
  // Texts of 2 GB and more are not handled by the module; a hit that far out
  // cannot be expressed as a position and counts as none.
  if (at >= static_cast<size_t>(INT32_MAX)) return 0;
  return static_cast<int32_t>(at + 1);
}

std::string ExtractToken(std::string& source, const xx::CharSet& tokenChars, const xx::CharSet& delimiters,
                         bool remove) {
  if (source.empty()) return std::string();
  if (tokenChars.Empty() && delimiters.Empty()) return std::string();
  const bool byToken = !tokenChars.Empty();
  auto isToken = [&](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return byToken ? tokenChars.Has(u) : !delimiters.Has(u);
  };
  size_t b = 0;
  while (b < source.size() && !isToken(source[b])) ++b;
  if (b == source.size()) {
    if (remove) source.clear();
    return std::string();
  }
  size_t e = b;
  while (e < source.size() && isToken(source[e])) ++e;
  std::string token = source.substr(b, e - b);
  if (remove) source.erase(0, e);
  return token;
}

std::string UnquoteStr(const std::string& s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

std::string ResolvePath(const std::string& dir, const std::string& typedName) {
  std::string r = Trim(typedName);
  if (r.empty()) return r;
  if (IsBlank(dir)) return r;
  if (r[0] == '\\') return r;
  if (r.size() >= 2 && r[1] == ':') return r;
  if (r.compare(0, 2, ".\\") == 0) r.erase(0, 2);
  std::string joined = dir + r;
  std::string full(MAX_PATH, '\0');
  DWORD n = GetFullPathNameA(joined.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
  if (n >= full.size()) {  // too small: n is the size needed with the zero
    full.assign(n, '\0');
    n = GetFullPathNameA(joined.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (n >= full.size()) n = 0;
  }
  // Should the expansion refuse the name, the joined text is the best answer:
  // the file operations that follow report what is wrong with it.
  r = n == 0 ? joined : full.substr(0, n);
  std::string typedRight = TrimRight(typedName);
  if (!typedRight.empty() && typedRight.back() == '\\' && (r.empty() || r.back() != '\\')) r += '\\';
  return r;
}

bool IsPlainFileName(const std::string& Name) {
  if (Name.empty()) return false;
  for (unsigned char c : Name) {
    if (c < 32 || std::strchr("\\/:<>\"|?*", c)) return false;
  }
  // Windows strips trailing dots and blanks, so "..", "CON." or ". ." name
  // something else than they seem.
  std::string s = Name;
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
  if (s.empty()) return false;
  std::string Base = s.substr(0, s.find('.'));
  while (!Base.empty() && Base.back() == ' ') Base.pop_back();
  for (char& c : Base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  static const char* const Devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* d : Devices) {
    if (Base == d) return false;
  }
  if (Base.size() == 4 && (Base.compare(0, 3, "COM") == 0 || Base.compare(0, 3, "LPT") == 0) && Base[3] >= '0' &&
      Base[3] <= '9')
    return false;
  return true;
}

std::string IfStr(bool cond, const std::string& a, const std::string& b) { return cond ? a : b; }
int32_t IfInt(bool cond, int32_t a, int32_t b) { return cond ? a : b; }

namespace {

// The conversion calls take a 32-bit length; longer texts go in slices.
template <typename Fn>
std::string ConvertPage(const std::string& s, Fn fn) {
  std::string r(s.size(), '\0');
  const size_t slice = 1u << 30;
  for (size_t at = 0; at < s.size(); at += slice) {
    size_t len = s.size() - at < slice ? s.size() - at : slice;
    fn(s.data() + at, &r[at], static_cast<DWORD>(len));
  }
  return r;
}

}  // namespace

std::string OemToAnsiStr(const std::string& s) {
  if (s.empty()) return std::string();
  return ConvertPage(s, [](const char* src, char* dst, DWORD n) { OemToCharBuffA(src, dst, n); });
}

std::string AnsiToOemStr(const std::string& s) {
  if (s.empty()) return std::string();
  return ConvertPage(s, [](const char* src, char* dst, DWORD n) { CharToOemBuffA(src, dst, n); });
}

void WrapLines(std::string& text, int32_t width, int32_t indent, const std::string& lineBreak) {
  if (width < 1 || indent >= width) return;
  // A negative indent is no indent.
  const int64_t W = width;
  const int64_t I = indent < 0 ? 0 : indent;
  const int64_t M = I + (W - I) / 10;
  const int64_t len = static_cast<int64_t>(text.size());
  if (W >= len) return;  // the first line already holds everything

  // The text is rebuilt in one pass. At every step the text as edited so far
  // is out followed by the unread rest of text (from in); the current line
  // begins inside out (at its indent) or right at its end, and every position
  // that the break search looks at lies in the unread rest.
  std::string out;
  // Room for the breaks of lines filled to the width; runs of blanks can make
  // far fewer, so the guess never exceeds twice the text.
  double guess = static_cast<double>(len) / static_cast<double>(W - I) *
                 static_cast<double>(lineBreak.size() + static_cast<size_t>(I));
  out.reserve(text.size() + static_cast<size_t>(guess < static_cast<double>(len) ? guess : static_cast<double>(len)) +
              16);
  const char* src = text.data();
  int64_t in = 0;
  int64_t p = 0;  // 0-based start of the current line in the edited text
  for (;;) {
    const int64_t base = static_cast<int64_t>(out.size());
    const int64_t editedLen = base + (len - in);
    const int64_t e = p + W - 1;  // 0-based last position of a full line
    if (e >= editedLen - 1) break;
    int64_t q = e + 1;
    bool atBlank = false;
    for (int64_t pos = e + 1; pos >= p + M; --pos) {
      if (IsWrapBlank(src[in + (pos - base)])) {
        q = pos;
        atBlank = true;
        break;
      }
    }
    out.append(src + in, static_cast<size_t>(q - base));
    in += q - base;
    if (atBlank)
      while (in < len && IsWrapBlank(src[in])) ++in;
    out += lineBreak;
    p = static_cast<int64_t>(out.size());
    out.append(static_cast<size_t>(I), ' ');
  }
  out.append(src + in, static_cast<size_t>(len - in));
  text.swap(out);
}

namespace {

inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

namespace {

// The reader behind TryStrToInt and TryStrToInt64: decimal values up to
// Limit (one more below zero), hexadecimal ones always a 32-bit pattern.
bool ReadIntText(const std::string& s, uint64_t Limit, int64_t& value) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == ' ') ++i;
  if (i == n) return false;
  size_t hexAt = std::string::npos;
  if (s[i] == '$' || s[i] == 'x' || s[i] == 'X')
    hexAt = i + 1;
  else if (s[i] == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X'))
    hexAt = i + 2;
  if (hexAt != std::string::npos) {
    size_t digits = n - hexAt;
    if (digits < 1 || digits > 8) return false;
    uint32_t v = 0;
    for (size_t k = hexAt; k < n; ++k) {
      int d = HexDigit(s[k]);
      if (d < 0) return false;
      v = (v << 4) | static_cast<uint32_t>(d);
    }
    value = static_cast<int32_t>(v);
    return true;
  }
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') {
    negative = s[i] == '-';
    ++i;
  }
  if (i == n) return false;
  const uint64_t limit = negative ? Limit + 1 : Limit;
  uint64_t v = 0;
  for (; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    const uint64_t d = static_cast<uint64_t>(s[i] - '0');
    if (v > (limit - d) / 10) return false;
    v = v * 10 + d;
  }
  // The lowest value has no positive twin: its magnitude is formed unsigned.
  value = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return true;
}

}  // namespace

bool TryStrToInt(const std::string& s, int32_t& value) {
  int64_t v = 0;
  if (!ReadIntText(s, INT32_MAX, v)) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool TryStrToInt64(const std::string& s, int64_t& value) { return ReadIntText(s, INT64_MAX, value); }

int32_t StrToIntDef(const std::string& s, int32_t def) {
  int32_t v = def;
  return TryStrToInt(s, v) ? v : def;
}

std::string IntToStr(int64_t v) {
  char buf[24];
  char* p = buf + sizeof buf;
  uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0) *--p = '-';
  return std::string(p, buf + sizeof buf);
}
