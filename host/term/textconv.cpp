#include "host/term/textconv.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace host {

namespace {

std::basic_string<WCHAR> Wide(const std::string& text, UINT cp) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::basic_string<WCHAR> w(static_cast<size_t>(n), WCHAR());
  MultiByteToWideChar(cp, 0, text.data(), static_cast<int>(text.size()), &w[0], n);
  return w;
}

std::string Narrow(const std::basic_string<WCHAR>& w, UINT cp) {
  if (w.empty()) return {};
  const char* dflt = cp == CP_UTF8 ? nullptr : "?";
  int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, dflt, nullptr);
  if (n <= 0) return {};
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), &s[0], n, dflt, nullptr);
  return s;
}

// UTF-8 of each byte from 128 up, taken once from the system's own tables.
struct TPage {
  std::array<std::string, 128> High;
  explicit TPage(UINT cp) {
    for (int b = 128; b < 256; ++b) {
      char c = static_cast<char>(b);
      WCHAR w[2] = {0, 0};
      int n = MultiByteToWideChar(cp, 0, &c, 1, w, 2);
      char u[8];
      int m = n > 0 ? WideCharToMultiByte(CP_UTF8, 0, w, n, u, sizeof u, nullptr, nullptr) : 0;
      High[b - 128] = m > 0 ? std::string(u, static_cast<size_t>(m)) : std::string("\xEF\xBF\xBD");
    }
  }
};

const TPage& Page(UINT cp) {
  static const TPage Ansi(CpAnsi);
  static const TPage Oem(CpOem);
  return cp == CpOem ? Oem : Ansi;
}

// Length of the well-formed UTF-8 sequence at p (at most n bytes), 0 when
// there is none.
size_t Utf8SeqLen(const unsigned char* p, size_t n) {
  unsigned char c = p[0];
  size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || len > n) return 0;
  if (len == 2 && c < 0xC2) return 0;  // overlong
  for (size_t k = 1; k < len; ++k)
    if ((p[k] & 0xC0) != 0x80) return 0;
  if (len == 3 && c == 0xE0 && p[1] < 0xA0) return 0;
  if (len == 3 && c == 0xED && p[1] >= 0xA0) return 0;  // surrogates
  if (len == 4 && (c > 0xF4 || (c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90))) return 0;
  return len;
}

}  // namespace

namespace {

bool IsAscii(const std::string& text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  uint64_t high = 0;
  for (; end - p >= 8; p += 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    high |= w;
  }
  for (; p < end; ++p) high |= static_cast<unsigned char>(*p);
  return (high & 0x8080808080808080ULL) == 0;
}

}  // namespace

std::string ToUtf8(const std::string& text, UINT cp) {
  // ASCII is the same in every page the host shows and in UTF-8; most of a
  // listing is, and it goes by without two conversions.
  if (IsAscii(text)) return text;
  return Narrow(Wide(text, cp), CP_UTF8);
}

void AppendToUtf8(std::string& out, const std::string& text, UINT cp) {
  if (IsAscii(text))
    out += text;
  else
    out += Narrow(Wide(text, cp), CP_UTF8);
}

std::string FromUtf8(const std::string& text, UINT cp) { return Narrow(Wide(text, CP_UTF8), cp); }

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    if (j == std::string::npos) j = text.size();
    lines.push_back(text.substr(i, j - i));
    if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
    i = j + 1;
  }
  return lines;
}

std::string ArgText(const std::string& arg, UINT cp) {
#ifdef _WIN32
  return Narrow(Wide(arg, CP_ACP), cp);
#else
  return FromUtf8(arg, cp);
#endif
}

void AppendUtf8(std::string& out, std::string_view text, UINT cp) {
  const TPage& page = Page(cp);
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* run = p;  // ASCII bytes from here on are not yet copied
  while (p < end) {
    // Eight bytes at a time through ASCII, which most values are.
    uint64_t w;
    if (end - p >= 8 && (std::memcpy(&w, p, 8), (w & 0x8080808080808080ULL) == 0)) {
      p += 8;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      ++p;
      continue;
    }
    out.append(run, static_cast<size_t>(p - run));
    out += page.High[c - 128];
    run = ++p;
  }
  out.append(run, static_cast<size_t>(end - run));
}

std::string Utf8Of(std::string_view text, UINT cp) {
  std::string r;
  r.reserve(text.size());
  AppendUtf8(r, text, cp);
  return r;
}

void AppendCp1251(std::string& out, std::string_view utf8, size_t& lost) {
  static const std::unordered_map<std::string, char> Back = [] {
    std::unordered_map<std::string, char> m;
    const TPage& page = Page(CpAnsi);
    for (int b = 128; b < 256; ++b)
      if (page.High[b - 128] != "\xEF\xBF\xBD") m.emplace(page.High[b - 128], static_cast<char>(b));
    return m;
  }();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8.data());
  size_t i = 0;
  while (i < utf8.size()) {
    if (p[i] < 0x80) {
      out += static_cast<char>(p[i++]);
      continue;
    }
    size_t len = Utf8SeqLen(p + i, utf8.size() - i);
    if (len == 0) {
      out += '?';
      ++lost;
      ++i;
      continue;
    }
    auto it = Back.find(std::string(utf8.substr(i, len)));
    if (it == Back.end()) {
      out += '?';
      ++lost;
    } else {
      out += it->second;
    }
    i += len;
  }
}

bool LooksLikeUtf8(std::string_view text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  bool multi = false;
  size_t i = 0;
  while (i < text.size()) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    size_t len = Utf8SeqLen(p + i, text.size() - i);
    if (len == 0) return false;
    multi = true;
    i += len;
  }
  return multi;
}

std::string TerminalText(std::string_view text, bool keepLineBreaks, UINT cp) {
  std::string r;
  r.reserve(text.size());
  AppendTerminalText(r, text, keepLineBreaks, cp);
  return r;
}

namespace {

void AppendEscape(std::string& out, unsigned c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02x", c);
  out += buf;
}

// For each byte of an 8-bit page: whether it stands for a control character.
struct TControls {
  std::array<bool, 256> Is{};
  explicit TControls(const TPage& page) {
    for (int b = 0; b < 256; ++b) Is[b] = b < 32 || b == 127;
    for (int b = 128; b < 256; ++b) {
      const std::string& u = page.High[b - 128];
      Is[b] = u.size() == 2 && static_cast<unsigned char>(u[0]) == 0xC2 && static_cast<unsigned char>(u[1]) < 0xA0;
    }
  }
};

// Where the next byte from i on that UTF-8 text shows escaped stands: a C0
// control (but a line end, with keepLineBreaks), DEL, a C1 control or a byte
// that begins no well-formed character; n when there is none.
size_t NextEscape(const unsigned char* p, size_t n, size_t i, bool keepLineBreaks) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  while (i < n) {
    // Eight printable ASCII bytes at a time: no high bit, none below 32, no DEL.
    uint64_t w;
    if (n - i >= 8 && (std::memcpy(&w, p + i, 8), ((w | ((w - kOnes * 0x20) & ~w) | ((w + kOnes) & kHighs)) & kHighs) == 0)) {
      i += 8;
      continue;
    }
    const unsigned char c = p[i];
    if (c >= 32 && c < 127) {
      ++i;
    } else if (c >= 128) {
      const size_t len = Utf8SeqLen(p + i, n - i);
      if (len == 0 || (c == 0xC2 && p[i + 1] < 0xA0)) return i;
      i += len;
    } else if (keepLineBreaks && (c == '\n' || (c == '\r' && i + 1 < n && p[i + 1] == '\n'))) {
      ++i;
    } else {
      return i;
    }
  }
  return n;
}

}  // namespace

void AppendTerminalText(std::string& out, std::string_view text, bool keepLineBreaks, UINT cp) {
  // Runs without a control character are copied whole: a text panel passes
  // every cell of a million items through here.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  auto lineEnd = [&](size_t i) {
    return keepLineBreaks && (p[i] == '\n' || (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n'));
  };
  size_t run = 0;
  if (cp != CP_UTF8) {
    static const TControls Ansi(Page(CpAnsi)), Oem(Page(CpOem));
    const TControls& controls = cp == CpOem ? Oem : Ansi;
    for (size_t i = 0; i < n; ++i) {
      if (!controls.Is[p[i]] || lineEnd(i)) continue;
      out.append(text.data() + run, i - run);
      run = i + 1;
      // Shown as the character the page decodes the byte to.
      AppendEscape(out, p[i] < 128 ? p[i] : static_cast<unsigned char>(Page(cp).High[p[i] - 128][1]));
    }
    out.append(text.data() + run, n - run);
    return;
  }
  for (size_t i = NextEscape(p, n, 0, keepLineBreaks); i < n; i = NextEscape(p, n, i, keepLineBreaks)) {
    size_t len = p[i] >= 128 ? Utf8SeqLen(p + i, n - i) : 1;
    unsigned shown = p[i];
    if (len == 0) len = 1;
    else if (len == 2) shown = p[i + 1];  // a C1 control
    out.append(text.data() + run, i - run);
    AppendEscape(out, shown);
    i += len;
    run = i;
  }
  out.append(text.data() + run, n - run);
}

bool TerminalSafe(std::string_view text, bool keepLineBreaks) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  return NextEscape(p, text.size(), 0, keepLineBreaks) == text.size();
}

void TTerminalPieces::Append(std::string& out, std::string_view piece) {
  std::string joined;
  if (!Held.empty()) {
    joined = Held + std::string(piece);
    piece = joined;
    Held.clear();
  }
  // What may go on: the piece up to a CR at its very end, or up to the
  // start of a UTF-8 sequence that its last bytes begin but do not end.
  size_t keep = piece.size();
  if (keep > 0 && piece[keep - 1] == '\r') {
    --keep;
  } else {
    for (size_t back = 1; back <= 3 && back <= keep; ++back) {
      const unsigned char c = static_cast<unsigned char>(piece[keep - back]);
      if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
      const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (len > back && c >= 0xC0) keep -= back;
      break;
    }
  }
  Held.assign(piece.substr(keep));
  AppendTerminalText(out, piece.substr(0, keep), true);
}

void TTerminalPieces::End(std::string& out) {
  AppendTerminalText(out, Held, true);
  Held.clear();
}

}  // namespace host
