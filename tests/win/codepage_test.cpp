// Code pages 866 and 1251: exact letters, fixed best fits, UTF-8 and UTF-16.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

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
  for (int b = 0; b < 128; ++b) pairs.push_back({b, b});
  for (const Pair& p : pairs) {
    EXPECT_EQ(Ansi2Oem(Byte(p.Ansi)), Byte(p.Oem)) << std::hex << p.Ansi;
    EXPECT_EQ(Oem2Ansi(Byte(p.Oem)), Byte(p.Ansi)) << std::hex << p.Oem;
  }
}

TEST(CodePage, BestFitsAreFixed) {
  struct Fit {
    int From, To;
  };
  const Fit oemToAnsi[] = {
      {0xC4, '-'}, {0xCD, '='}, {0xB3, '|'}, {0xBA, '|'}, {0xDA, '+'}, {0xC5, '+'}, {0xCE, '+'},
      {0xBF, '+'}, {0xB0, '.'}, {0xB1, ':'}, {0xB2, '#'}, {0xDB, '#'}, {0xDC, '#'}, {0xDF, '#'},
      {0xFE, '#'}, {0xF9, 0xB7}, {0xFB, 'v'},
  };
  const Fit ansiToOem[] = {
      {0x80, 'D'},  {0x90, 'd'},  {0x8E, 'C'},  {0x81, 0x83}, {0x83, 0xA3}, {0xA5, 0x83}, {0xB4, 0xA3},
      {0x8A, 0x8B}, {0x9A, 0xAB}, {0x8F, 0x96}, {0x9F, 0xE6}, {0xB2, 'I'},  {0xB3, 'i'},  {0xA3, 'J'},
      {0xBC, 'j'},  {0xBD, 'S'},  {0xBE, 's'},  {0x85, '.'},  {0x96, '-'},  {0x97, '-'},  {0xAB, '<'},
      {0xBB, '>'},  {0x93, '"'},  {0x92, '\''}, {0x95, 0xFA}, {0x88, 'E'},  {0x98, '?'},  {0xA7, '?'},
      {0xB6, '?'},  {0xA9, 'c'},  {0xAD, '-'},
  };
  for (const Fit& f : oemToAnsi) EXPECT_EQ(Oem2Ansi(Byte(f.From)), Byte(f.To)) << std::hex << f.From;
  for (const Fit& f : ansiToOem) EXPECT_EQ(Ansi2Oem(Byte(f.From)), Byte(f.To)) << std::hex << f.From;
}

TEST(CodePage, ConversionIsTotalAndRepeatable) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(Oem2Ansi(all), Oem2Ansi(all));
  EXPECT_EQ(Ansi2Oem(all), Ansi2Oem(all));
  // In place works too.
  std::string inPlace = all;
  EXPECT_TRUE(CharToOemBuffA(inPlace.data(), &inPlace[0], 256));
  EXPECT_EQ(inPlace, Ansi2Oem(all));
  // Whatever came from a page converts back to itself once it is in the other.
  std::string once = Ansi2Oem(all);
  EXPECT_EQ(Ansi2Oem(Oem2Ansi(once)), once);
  EXPECT_FALSE(CharToOemBuffA(nullptr, &inPlace[0], 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

std::u16string ToWide(UINT cp, const std::string& s, DWORD flags = 0) {
  int n = MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::u16string r(static_cast<size_t>(n), u'\0');
  if (n > 0) {
    EXPECT_EQ(MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), &r[0], n), n);
  }
  return r;
}

std::string FromWide(UINT cp, const std::u16string& s, LPCSTR def = nullptr, BOOL* used = nullptr) {
  int n = WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, def, used);
  std::string r(static_cast<size_t>(n), '\0');
  if (n > 0) {
    EXPECT_EQ(WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), &r[0], n, def, used), n);
  }
  return r;
}

TEST(CodePage, WideConversions) {
  const std::u16string privet = u"Привет, Ёж №1";
  EXPECT_EQ(ToWide(1251, "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6 \xB9\x31"), privet);
  EXPECT_EQ(ToWide(CP_ACP, "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6 \xB9\x31"), privet);
  EXPECT_EQ(ToWide(866, "\x8F\xE0\xA8\xA2\xA5\xE2, \xF0\xA6 \xFC\x31"), privet);
  EXPECT_EQ(ToWide(CP_OEMCP, "\xC9\xCD\xBB"), u"╔═╗");
  EXPECT_EQ(FromWide(1251, privet), "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6 \xB9\x31");
  EXPECT_EQ(FromWide(866, u"╔═╗"), "\xC9\xCD\xBB");

  // Every byte survives the trip through UTF-16 in both pages.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(FromWide(1251, ToWide(1251, all)), all);
  EXPECT_EQ(FromWide(866, ToWide(866, all)), all);

  BOOL used = FALSE;
  EXPECT_EQ(FromWide(1251, u"a\u4E2Db", nullptr, &used), "a?b");
  EXPECT_TRUE(used);
  EXPECT_EQ(FromWide(866, u"a\u4E2Db", "*", &used), "a*b");
  EXPECT_TRUE(used);
  EXPECT_EQ(FromWide(866, u"ab", "*", &used), "ab");
  EXPECT_FALSE(used);
}

TEST(CodePage, Utf8) {
  const std::string utf8 = "\xD0\x81\xD0\xB6 \xF0\x9D\x84\x9E \xE2\x82\xAC";  // Ёж 𝄞 €
  const std::u16string wide = u"Ёж \U0001D11E €";
  EXPECT_EQ(ToWide(CP_UTF8, utf8), wide);
  EXPECT_EQ(FromWide(CP_UTF8, wide), utf8);
  EXPECT_EQ(wide.size(), 7u);  // the clef is a surrogate pair

  // Invalid input: replaced, or refused when asked to.
  EXPECT_EQ(ToWide(CP_UTF8, "a\xFF" "b\xC0\x80"), u"a\uFFFDb\uFFFD\uFFFD");
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(ToWide(CP_UTF8, "\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogates are invalid

  const char16_t lone[] = {u'a', 0xD800, u'b'};
  EXPECT_EQ(FromWide(CP_UTF8, std::u16string(lone, 3)), "a\xEF\xBF\xBD" "b");
  char out[16];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, out, 16, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  BOOL used = FALSE;
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 16, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePage, BufferRules) {
  char16_t w[8];
  // -1: the terminating zero is converted and counted.
  EXPECT_EQ(MultiByteToWideChar(1251, 0, "ab", -1, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(1251, 0, "ab", -1, w, 8), 3);
  EXPECT_EQ(w[2], u'\0');
  EXPECT_EQ(MultiByteToWideChar(1251, 0, "abc", 3, w, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(1251, 0, "abc", 0, w, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(MultiByteToWideChar(437, 0, "abc", 3, w, 8), 0);  // a page that is not here
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  char b[8];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u0416", -1, nullptr, 0, nullptr, nullptr), 3);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u0416", 1, b, 1, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace
