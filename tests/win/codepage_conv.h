// Conversions through the code page calls, for the code page tests: each
// checks that the call succeeds and gives back the text it made.
#ifndef JX_TESTS_WIN_CODEPAGE_CONV_H
#define JX_TESTS_WIN_CODEPAGE_CONV_H

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

using WStr = std::basic_string<WCHAR>;

// A UTF-16 literal as WCHARs (wchar_t on Windows, char16_t here).
inline WStr Wide(const char16_t* s) {
  WStr r;
  for (; *s; ++s) r += static_cast<WCHAR>(*s);
  return r;
}

inline std::string Oem2Ansi(const std::string& s) {
  std::string r(s.size(), '\0');
  EXPECT_TRUE(OemToCharBuffA(s.data(), &r[0], static_cast<DWORD>(s.size())));
  return r;
}

inline std::string Ansi2Oem(const std::string& s) {
  std::string r(s.size(), '\0');
  EXPECT_TRUE(CharToOemBuffA(s.data(), &r[0], static_cast<DWORD>(s.size())));
  return r;
}

inline WStr ToWide(UINT cp, const std::string& s) {
  int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  WStr r(static_cast<size_t>(n), 0);
  if (n > 0) {
    EXPECT_EQ(MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), &r[0], n), n);
  }
  return r;
}

inline std::string FromWide(UINT cp, const WStr& s, LPCSTR def = nullptr, BOOL* used = nullptr) {
  int n = WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, def, used);
  std::string r(static_cast<size_t>(n), '\0');
  if (n > 0) {
    EXPECT_EQ(WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), &r[0], n, def, used), n);
  }
  return r;
}

#endif  // JX_TESTS_WIN_CODEPAGE_CONV_H
