// The Linux layer's own side of the code pages: the whole byte range, and its
// answers to invalid input (Windows' best fits hold on both, in
// codepage_test.cpp).
#include <windows.h>
#include <winlinux.h>

#include <gtest/gtest.h>

#include <string>

#include "codepage_conv.h"

namespace {

TEST(CodePageLinux, ConversionIsTotalAndRepeatable) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(Oem2Ansi(all), Oem2Ansi(all));
  EXPECT_EQ(Ansi2Oem(all), Ansi2Oem(all));
  // In place works too.
  std::string inPlace = all;
  EXPECT_TRUE(CharToOemBuffA(inPlace.data(), &inPlace[0], 256));
  EXPECT_EQ(inPlace, Ansi2Oem(all));
  EXPECT_FALSE(CharToOemBuffA(nullptr, &inPlace[0], 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePageLinux, WholeRangeAndInvalidInput) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(FromWide(1251, ToWide(1251, all)), all);  // 0x98 passes as U+0098
  EXPECT_EQ(ToWide(CP_UTF8, "a\xFF" "b\xC0\x80"), u"a\uFFFDb\uFFFD\uFFFD");  // one mark per bad byte
  EXPECT_EQ(ToWide(CP_UTF8, "\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogates are invalid
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  const char16_t lone[] = {u'a', 0xD800, u'b'};
  char out[16];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, out, 16, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  BOOL used = FALSE;  // UTF-8 has no default character to use
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 1, out, 16, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  char16_t w[4];
  EXPECT_EQ(MultiByteToWideChar(437, 0, "abc", 3, w, 4), 0);  // only the Russian pages and UTF-8 are here
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
