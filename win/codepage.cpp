// Code pages: OEM is 866 (the Russian DOS page of the console), ANSI is 1251.
// Every byte of either page maps to one Unicode character; the two pages meet
// through Unicode, and where a character of one page has no counterpart in
// the other, Windows' best fit stands in for it (table below), so the
// byte-for-byte conversions are total and give what Windows gives.
#include <windows.h>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "wincp.h"

namespace {

// Upper halves (bytes 0x80..0xFF); the lower halves are ASCII.
const char16_t Cp866High[128] = {
    // 0x80..0x9F: А..Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0..0xAF: а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C,
    0x043D, 0x043E, 0x043F,
    // 0xB0..0xDF: shades, box drawing, blocks
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D,
    0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554,
    0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553,
    0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0..0xEF: р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C,
    0x044D, 0x044E, 0x044F,
    // 0xF0..0xFF: Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ no-break space
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116,
    0x00A4, 0x25A0, 0x00A0};

const char16_t Cp1251High[128] = {
    // 0x80..0x8F
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F,
    // 0x90..0x9F (0x98 is unassigned and passes through as the C1 control)
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A,
    0x045C, 0x045B, 0x045F,
    // 0xA0..0xAF
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC,
    0x00AD, 0x00AE, 0x0407,
    // 0xB0..0xBF
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458,
    0x0405, 0x0455, 0x0457,
    // 0xC0..0xFF: А..я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443,
    0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Best fits for the characters that only one of the two pages has, as a
// Russian Windows gives them (recorded byte by byte for both directions): the
// character of the other page that stands in. Some are far from the original
// ("╔" becomes "г", "§" the control code 0x15), but the module's texts
// must come out as the real system writes them. A character not listed here,
// or not in either page, becomes the default character "?".
struct BestFit {
  char16_t From;
  char16_t To;
};
const BestFit BestFits[] = {
    // 866 only, into 1251: shades, box drawing, blocks, and three signs
    {0x2591, '-'},    {0x2592, '-'},    {0x2593, '-'},    {0x2502, 0x00A6}, {0x2524, '+'},    {0x2561, 0x00A6},
    {0x2562, 0x00A6}, {0x2556, 0x00AC}, {0x2555, 0x00AC}, {0x2563, 0x00A6}, {0x2551, 0x00A6}, {0x2557, 0x00AC},
    {0x255D, '-'},    {0x255C, '-'},    {0x255B, '-'},    {0x2510, 0x00AC}, {0x2514, 'L'},    {0x2534, '+'},
    {0x252C, 'T'},    {0x251C, '+'},    {0x2500, '-'},    {0x253C, '+'},    {0x255E, 0x00A6}, {0x255F, 0x00A6},
    {0x255A, 'L'},    {0x2554, 0x0433}, {0x2569, 0x00A6}, {0x2566, 'T'},    {0x2560, 0x00A6}, {0x2550, '='},
    {0x256C, '+'},    {0x2567, 0x00A6}, {0x2568, 0x00A6}, {0x2564, 'T'},    {0x2565, 'T'},    {0x2559, 'L'},
    {0x2558, 'L'},    {0x2552, '-'},    {0x2553, 0x0433}, {0x256B, '+'},    {0x256A, '+'},    {0x2518, '-'},
    {0x250C, '-'},    {0x2588, '-'},    {0x2584, '-'},    {0x258C, 0x00A6}, {0x2590, 0x00A6}, {0x2580, '-'},
    {0x2219, 0x2022}, {0x221A, 'v'},    {0x25A0, 0x00A6},
    // 1251 only, into 866: punctuation and signs (the letters of other
    // Cyrillic alphabets, the euro and 0x98 have none)
    {0x201A, '\''},   {0x201E, '"'},    {0x2026, ':'},    {0x2020, 0x253C}, {0x2021, 0x256A}, {0x2030, '%'},
    {0x2039, '<'},    {0x2018, '\''},   {0x2019, '\''},   {0x201C, '"'},    {0x201D, '"'},    {0x2022, 0x0007},
    {0x2013, '-'},    {0x2014, '-'},    {0x2122, 'T'},    {0x203A, '>'},    {0x00A6, 0x2502}, {0x00A7, 0x0015},
    {0x00A9, 'c'},    {0x00AB, '<'},    {0x00AC, 0x2510}, {0x00AD, '-'},    {0x00AE, 'R'},    {0x00B1, '+'},
    {0x00B5, 0x0447}, {0x00B6, 0x0014}, {0x00BB, '>'},
};

struct Page {
  const char16_t* High;
  std::unordered_map<char16_t, unsigned char> Back;  // Unicode -> byte (upper half)
  explicit Page(const char16_t* high) : High(high) {
    for (int i = 0; i < 128; ++i) Back.emplace(high[i], static_cast<unsigned char>(0x80 + i));
  }
  char16_t ToWide(unsigned char b) const { return b < 0x80 ? b : High[b - 0x80]; }
  // The byte of u, or -1.
  int FromWide(char32_t u) const {
    if (u < 0x80) return static_cast<int>(u);
    if (u > 0xFFFF) return -1;
    auto it = Back.find(static_cast<char16_t>(u));
    return it == Back.end() ? -1 : it->second;
  }
};

const Page& Oem() {
  static const Page p(Cp866High);
  return p;
}
const Page& Ansi() {
  static const Page p(Cp1251High);
  return p;
}

// The byte of u in the page, else of its best fit there; -1 when neither.
int ByteOrBestFit(const Page& to, char32_t u) {
  int out = to.FromWide(u);
  if (out >= 0) return out;
  for (const BestFit& f : BestFits)
    if (f.From == u) return to.FromWide(f.To);
  return -1;
}

// Byte-for-byte table from one page to the other, best fits included.
std::array<unsigned char, 256> Crossing(const Page& from, const Page& to) {
  std::array<unsigned char, 256> t{};
  for (int b = 0; b < 256; ++b) {
    int out = ByteOrBestFit(to, from.ToWide(static_cast<unsigned char>(b)));
    t[static_cast<size_t>(b)] = static_cast<unsigned char>(out < 0 ? '?' : out);
  }
  return t;
}

const std::array<unsigned char, 256>& OemToAnsiTable() {
  static const auto t = Crossing(Oem(), Ansi());
  return t;
}
const std::array<unsigned char, 256>& AnsiToOemTable() {
  static const auto t = Crossing(Ansi(), Oem());
  return t;
}

// Which page a code-page number names: 1 OEM, 2 ANSI, 3 UTF-8, 0 unknown.
int PageKind(UINT cp) {
  switch (cp) {
    case CP_OEMCP:
    case 866:
      return 1;
    case CP_ACP:
    case 1251:
      return 2;
    case CP_UTF8:
      return 3;
    default:
      return 0;
  }
}

// UTF-8 to UTF-16; false on the first invalid sequence when strict, else
// every invalid byte becomes U+FFFD.
bool DecodeUtf8(const unsigned char* s, size_t n, bool strict, std::u16string& out) {
  size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    if (c < 0x80) {
      out += static_cast<char16_t>(c);
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0, min = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
      min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
      min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
      min = 0x10000;
    }
    bool ok = len > 0 && i + static_cast<size_t>(len) <= n;
    for (int k = 1; ok && k < len; ++k) {
      unsigned char cc = s[i + static_cast<size_t>(k)];
      if ((cc & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      if (strict) return false;
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += static_cast<size_t>(len);
  }
  return true;
}

// The code point at s[i] (a surrogate pair taken whole); unpaired surrogates
// give U+FFFD and set *bad.
char32_t NextCodePoint(const char16_t* s, size_t n, size_t& i, bool* bad) {
  char16_t c = s[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < n && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
    char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i] - 0xDC00);
    ++i;
    return cp;
  }
  if (c >= 0xD800 && c <= 0xDFFF) {
    *bad = true;
    return 0xFFFD;
  }
  return c;
}

void EncodeUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

const Page& PageOf(int kind) { return kind == 1 ? Oem() : Ansi(); }

}  // namespace

namespace winimpl {

std::string PageToUtf8(const std::string& s, UINT cp) {
  const Page& page = PageOf(PageKind(cp));
  std::string out;
  out.reserve(s.size() * 2);
  for (char c : s) EncodeUtf8(page.ToWide(static_cast<unsigned char>(c)), out);
  return out;
}

bool Utf8ToPage(const std::string& s, UINT cp, std::string& out) {
  const Page& page = PageOf(PageKind(cp));
  out.clear();
  std::u16string wide;
  bool ok = DecodeUtf8(reinterpret_cast<const unsigned char*>(s.data()), s.size(), false, wide);
  for (size_t i = 0; i < wide.size();) {
    bool bad = false;
    char32_t u = NextCodePoint(wide.data(), wide.size(), i, &bad);
    int b = bad || u == 0xFFFD ? -1 : page.FromWide(u);
    if (b < 0) {
      ok = false;
      b = '?';
    }
    out += static_cast<char>(b);
  }
  return ok;
}

}  // namespace winimpl

extern "C" UINT WINAPI GetACP(void) { return 1251; }
extern "C" UINT WINAPI GetOEMCP(void) { return 866; }

extern "C" int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                                          LPWSTR lpWideCharStr, int cchWideChar) {
  int kind = PageKind(CodePage);
  if (kind == 0 || lpMultiByteStr == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (cchWideChar > 0 && lpWideCharStr == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = cbMultiByte == -1 ? std::char_traits<char>::length(lpMultiByteStr) + 1
                               : static_cast<size_t>(cbMultiByte);
  const auto* src = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
  std::u16string wide;
  if (kind == 3) {
    if (!DecodeUtf8(src, n, (dwFlags & MB_ERR_INVALID_CHARS) != 0, wide)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else {
    const Page& page = PageOf(kind);
    wide.reserve(n);
    for (size_t i = 0; i < n; ++i) wide += page.ToWide(src[i]);
  }
  if (wide.size() > static_cast<size_t>(INT32_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cchWideChar == 0) return static_cast<int>(wide.size());
  if (wide.size() > static_cast<size_t>(cchWideChar)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  wide.copy(reinterpret_cast<char16_t*>(lpWideCharStr), wide.size());
  return static_cast<int>(wide.size());
}

extern "C" int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                                          LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                                          LPBOOL lpUsedDefaultChar) {
  int kind = PageKind(CodePage);
  if (kind == 0 || lpWideCharStr == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && lpMultiByteStr == nullptr) ||
      (kind == 3 && (lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = cchWideChar == -1 ? std::char_traits<char16_t>::length(lpWideCharStr) + 1
                               : static_cast<size_t>(cchWideChar);
  const char16_t* src = lpWideCharStr;
  std::string out;
  bool usedDefault = false;
  if (kind == 3) {
    out.reserve(n * 3);
    for (size_t i = 0; i < n;) {
      bool bad = false;
      char32_t cp = NextCodePoint(src, n, i, &bad);
      if (bad && (dwFlags & WC_ERR_INVALID_CHARS) != 0) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
      }
      EncodeUtf8(cp, out);
    }
  } else {
    const Page& page = PageOf(kind);
    char def = lpDefaultChar != nullptr ? lpDefaultChar[0] : '?';
    out.reserve(n);
    for (size_t i = 0; i < n;) {
      bool bad = false;
      char32_t cp = NextCodePoint(src, n, i, &bad);
      int b = bad ? -1 : (dwFlags & WC_NO_BEST_FIT_CHARS) != 0 ? page.FromWide(cp) : ByteOrBestFit(page, cp);
      if (b < 0) {
        usedDefault = true;
        out += def;
      } else {
        out += static_cast<char>(b);
      }
    }
  }
  if (out.size() > static_cast<size_t>(INT32_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cbMultiByte == 0) {
    if (lpUsedDefaultChar != nullptr) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
    return static_cast<int>(out.size());
  }
  if (out.size() > static_cast<size_t>(cbMultiByte)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  out.copy(lpMultiByteStr, out.size());
  if (lpUsedDefaultChar != nullptr) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
  return static_cast<int>(out.size());
}

namespace {

BOOL MapBuffer(LPCSTR src, LPSTR dst, DWORD n, const std::array<unsigned char, 256>& table) {
  if (src == nullptr || dst == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  auto* d = reinterpret_cast<unsigned char*>(dst);
  for (DWORD i = 0; i < n; ++i) d[i] = table[s[i]];  // byte by byte, so src == dst works too
  return TRUE;
}

}  // namespace

extern "C" BOOL WINAPI OemToCharBuffA(LPCSTR lpszSrc, LPSTR lpszDst, DWORD cchDstLength) {
  return MapBuffer(lpszSrc, lpszDst, cchDstLength, OemToAnsiTable());
}

extern "C" BOOL WINAPI CharToOemBuffA(LPCSTR lpszSrc, LPSTR lpszDst, DWORD cchDstLength) {
  return MapBuffer(lpszSrc, lpszDst, cchDstLength, AnsiToOemTable());
}
