// The listing's arena: a shared text is the same bytes as the one asked for,
// shared only with texts of exactly those bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "main/listarena.h"

namespace {

using namespace std::string_literals;

TEST(ListArena, SharesOnlyTheSameBytes) {
  // Texts of every length a key holds, and some that differ from them in
  // one byte at each place, a zero byte, or a length alone.
  std::vector<std::string> texts;
  for (size_t n = 0; n <= TxxListArena::kShareMax + 2; ++n) {
    const std::string base = std::string("0123456789abcdefgh").substr(0, n);
    texts.push_back(base);
    for (size_t at = 0; at < n; ++at) {
      std::string other = base;
      other[at] = 'X';
      texts.push_back(other);
      other[at] = '\0';
      texts.push_back(other);
    }
    texts.push_back(base + '\0');
  }
  TxxListArena arena;
  std::set<const char*> copies;
  for (int round = 0; round < 2; ++round) {
    for (const std::string& t : texts) {
      // From a buffer of its own each time, so only the bytes count.
      const std::string again = t;
      const char* p = arena.Shared(again);
      ASSERT_EQ(std::string(p, t.size()), t) << testing::PrintToString(t);
      EXPECT_EQ(p[t.size()], '\0');
      if (round == 0) copies.insert(p);
      if (round == 1 && t.size() <= TxxListArena::kShareMax) {
        EXPECT_EQ(copies.count(p), 1u);
      }
    }
  }
  // Each distinct short text has a copy of its own.
  std::set<std::string> distinct;
  size_t longer = 0;
  for (const std::string& t : texts) {
    if (t.size() <= TxxListArena::kShareMax) {
      distinct.insert(t);
    } else {
      ++longer;
    }
  }
  EXPECT_EQ(copies.size(), distinct.size() + longer);
}

}  // namespace
