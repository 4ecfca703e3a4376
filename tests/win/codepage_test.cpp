// Code pages 866 and 1251 as the module relies on them: the letters and the
// characters both pages share convert exactly, UTF-8 and UTF-16 round trips.
// Holds on Windows as on the Linux layer.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage_conv.h"

namespace {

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
  for (int b = 32; b < 127; ++b) pairs.push_back({b, b});
  for (const Pair& p : pairs) {
    EXPECT_EQ(Ansi2Oem(Byte(p.Ansi)), Byte(p.Oem)) << std::hex << p.Ansi;
    EXPECT_EQ(Oem2Ansi(Byte(p.Oem)), Byte(p.Ansi)) << std::hex << p.Oem;
  }
}

// What a Russian Windows answers for every upper byte in both directions,
// best fits included; the lower halves are ASCII and map to themselves.
TEST(CodePage, CrossingsAreWindows) {
  const char* oemToAnsi =
      "C0C1C2C3C4C5C6C7C8C9CACBCCCDCECFD0D1D2D3D4D5D6D7D8D9DADBDCDDDEDF"
      "E0E1E2E3E4E5E6E7E8E9EAEBECEDEEEF2D2D2DA62BA6A6ACACA6A6AC2D2D2DAC"
      "4C2B542B2D2BA6A64CE3A654A63D2BA6A654544C4C2DE32B2B2D2D2D2DA6A62D"
      "F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFFA8B8AABAAFBFA1A2B095B776B9A4A6A0";
  const char* ansiToOem =
      "3F3F273F223AC5D83F253F3C3F3F3F3F3F27272222072D2D3F543F3E3F3F3F3F"
      "FFF6F73FFD3FB315F063F23CBF2D52F4F82B3F3F3FE714FAF1FCF33E3F3F3FF5"
      "808182838485868788898A8B8C8D8E8F909192939495969798999A9B9C9D9E9F"
      "A0A1A2A3A4A5A6A7A8A9AAABACADAEAFE0E1E2E3E4E5E6E7E8E9EAEBECEDEEEF";
  auto bytes = [](const char* hex) {
    std::string r;
    for (int i = 0; i < 128; ++i) r += static_cast<char>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
    return r;
  };
  std::string low, high;
  for (int b = 0; b < 128; ++b) low += static_cast<char>(b);
  for (int b = 128; b < 256; ++b) high += static_cast<char>(b);
  EXPECT_EQ(Oem2Ansi(low), low);
  EXPECT_EQ(Ansi2Oem(low), low);
  const std::string o2a = Oem2Ansi(high), a2o = Ansi2Oem(high), wantO2a = bytes(oemToAnsi),
                    wantA2o = bytes(ansiToOem);
  for (int i = 0; i < 128; ++i) {
    EXPECT_EQ(o2a[i] & 0xFF, wantO2a[i] & 0xFF) << "866 byte " << std::hex << 128 + i;
    EXPECT_EQ(a2o[i] & 0xFF, wantA2o[i] & 0xFF) << "1251 byte " << std::hex << 128 + i;
  }
  // Through Unicode the same best fits apply, and none counts as the default.
  BOOL used = TRUE;
  EXPECT_EQ(FromWide(1251, ToWide(866, high), nullptr, &used), o2a);
  EXPECT_FALSE(used);
  EXPECT_EQ(FromWide(866, ToWide(1251, high), nullptr, &used), a2o);
  EXPECT_TRUE(used);  // Ђ, € and their like have no best fit
  EXPECT_EQ(FromWide(866, Wide(u"\u00A7\u2026\u00BB"), nullptr, &used), "\x15:>");
  EXPECT_FALSE(used);
}

TEST(CodePage, BestFitsCanBeRefused) {
  const WStr boxes = Wide(u"\u2554\u2550x");
  char out[8];
  BOOL used = FALSE;
  EXPECT_EQ(WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, boxes.data(), 3, out, 8, nullptr, &used), 3);
  EXPECT_EQ(std::string(out, 3), "??x");
  EXPECT_TRUE(used);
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
