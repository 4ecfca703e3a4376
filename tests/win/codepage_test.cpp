// Code pages 866 and 1251 as the module relies on them: the letters and the
// characters both pages share convert exactly, UTF-8 and UTF-16 round trips.
// Holds on Windows as on the Linux layer.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using WStr = std::basic_string<WCHAR>;

WStr Wide(const char16_t* s) {
  WStr r;
  for (; *s; ++s) r += static_cast<WCHAR>(*s);
  return r;
}

std::string Oem2Ansi(const std::string& s) {
  std::string r(s.size(), '\0');
  EXPECT_TRUE(OemToCharBuffA(s.data(), &r[0], static_cast<DWORD>(s.size())));
  return r;
}

std::string Ansi2Oem(const std::string& s) {
  std::string r(s.size(), '\0');
  EXPECT_TRUE(CharToOemBuffA(s.data(), &r[0], static_cast<DWORD>(s.size())));
  return r;
}

std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

WStr ToWide(UINT cp, const std::string& s) {
  int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  WStr r(static_cast<size_t>(n), 0);
  if (n > 0) {
    EXPECT_EQ(MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), &r[0], n), n);
  }
  return r;
}

std::string FromWide(UINT cp, const WStr& s, LPCSTR def = nullptr, BOOL* used = nullptr) {
  int n = WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, def, used);
  std::string r(static_cast<size_t>(n), '\0');
  if (n > 0) {
    EXPECT_EQ(WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), &r[0], n, def, used), n);
  }
  return r;
}

TEST(CodePage, PagesAreRussian) {
  EXPECT_EQ(GetACP(), 1251u);
  EXPECT_EQ(GetOEMCP(), 866u);
}

// Every letter of the Russian alphabet, and the other characters that both
// pages hold, convert exactly in both directions.
TEST(CodePage, SharedCharactersMapExactly) {
  struct Pair {
    int Ansi, Oem;
  };
  std::vector<Pair> pairs;
  for (int i = 0; i < 32; ++i) pairs.push_back({0xC0 + i, 0x80 + i});  // А..Я
  for (int i = 0; i < 16; ++i) pairs.push_back({0xE0 + i, 0xA0 + i});  // а..п
  for (int i = 0; i < 16; ++i) pairs.push_back({0xF0 + i, 0xE0 + i});  // р..я
  const Pair others[] = {{0xA8, 0xF0}, {0xB8, 0xF1}, {0xAA, 0xF2}, {0xBA, 0xF3}, {0xAF, 0xF4}, {0xBF, 0xF5},
                         {0xA1, 0xF6}, {0xA2, 0xF7}, {0xB0, 0xF8}, {0xB7, 0xFA}, {0xB9, 0xFC}, {0xA4, 0xFD},
                         {0xA0, 0xFF}};
  pairs.insert(pairs.end(), std::begin(others), std::end(others));
  for (int b = 32; b < 127; ++b) pairs.push_back({b, b});
  for (const Pair& p : pairs) {
    EXPECT_EQ(Ansi2Oem(Byte(p.Ansi)), Byte(p.Oem)) << std::hex << p.Ansi;
    EXPECT_EQ(Oem2Ansi(Byte(p.Oem)), Byte(p.Ansi)) << std::hex << p.Oem;
  }
}

TEST(CodePage, WideConversions) {
  const WStr privet = Wide(u"Привет, Ёж №1");
  EXPECT_EQ(ToWide(1251, "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6 \xB9\x31"), privet);
  EXPECT_EQ(ToWide(CP_ACP, "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6 \xB9\x31"), privet);
  EXPECT_EQ(ToWide(866, "\x8F\xE0\xA8\xA2\xA5\xE2, \xF0\xA6 \xFC\x31"), privet);
  EXPECT_EQ(ToWide(CP_OEMCP, "\xC9\xCD\xBB"), Wide(u"╔═╗"));
  EXPECT_EQ(FromWide(1251, privet), "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6 \xB9\x31");
  EXPECT_EQ(FromWide(866, Wide(u"╔═╗")), "\xC9\xCD\xBB");

  std::string all866;
  for (int i = 0; i < 256; ++i) all866 += static_cast<char>(i);
  EXPECT_EQ(FromWide(866, ToWide(866, all866)), all866);

  BOOL used = FALSE;
  EXPECT_EQ(FromWide(1251, Wide(u"a\u4E2Db"), nullptr, &used), "a?b");
  EXPECT_TRUE(used);
  EXPECT_EQ(FromWide(866, Wide(u"a\u4E2Db"), "*", &used), "a*b");
  EXPECT_TRUE(used);
  EXPECT_EQ(FromWide(866, Wide(u"ab"), "*", &used), "ab");
  EXPECT_FALSE(used);
}

TEST(CodePage, Utf8) {
  const std::string utf8 = "\xD0\x81\xD0\xB6 \xF0\x9D\x84\x9E \xE2\x82\xAC";  // Ёж 𝄞 €
  const WStr wide = Wide(u"Ёж \U0001D11E €");
  EXPECT_EQ(ToWide(CP_UTF8, utf8), wide);
  EXPECT_EQ(FromWide(CP_UTF8, wide), utf8);
  EXPECT_EQ(wide.size(), 7u);  // the clef is a surrogate pair
  const WCHAR lone[] = {L'a', 0xD800, L'b'};
  EXPECT_EQ(FromWide(CP_UTF8, WStr(lone, 3)), "a\xEF\xBF\xBD" "b");
}

TEST(CodePage, BufferRules) {
  WCHAR w[8];
  // -1: the terminating zero is converted and counted.
  EXPECT_EQ(MultiByteToWideChar(1251, 0, "ab", -1, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(1251, 0, "ab", -1, w, 8), 3);
  EXPECT_EQ(w[2], 0);
  EXPECT_EQ(MultiByteToWideChar(1251, 0, "abc", 3, w, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(1251, 0, "abc", 0, w, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  char b[8];
  const WCHAR zhe[] = {0x0416, 0};
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, zhe, -1, nullptr, 0, nullptr, nullptr), 3);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, zhe, 1, b, 1, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace
