#include "host/report/checkreport.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

#include "tests/report/reportfixture.h"

namespace {

class CheckTest : public ReportFixture {
 protected:
  nlohmann::json Check(const std::string& path, std::vector<host::report::TGroupField> groups = {},
                       const host::report::TDocFilter& filter = host::report::TDocFilter()) {
    auto src = Open(path);
    {
      host::TOutput out(UnixPath("check.json"));
      host::report::TCheckReport rep(out, true, groups, "d.txt");
      rep.Begin();
      host::report::TDocRecord r;
      for (size_t i = 0; i < src->Count(); ++i) {
        src->Read(i, r);
        if (filter.Match(r)) rep.Add(r);
      }
      rep.Finish(src->Warnings(), filter);
      out.Commit();
    }
    return nlohmann::json::parse(ReadBack("check.json"));
  }
};

TEST_F(CheckTest, SumsOfCleanDocumentsAndOfThoseWithErrorsKeptApart) {
  std::string path = WriteDocs(
      "d.txt", {Doc({{"NU", "000001"}, {"VO", "01"}, {"SU", "3000000000"}, {"PL", "K00017"}}),
                Doc({{"NU", "000002"}, {"VO", "01"}, {"SU", "150"}, {"PL", "K00023"}}),
                Doc({{"NU", "000003"}, {"VO", "02"}, {"SU", "99"}, {"ZZ", "?"}, {"PL", "K00017"}}),
                Doc({{"NU", "000004"}, {"VO", "02"}, {"SU", "1"}}).substr(0, 30)});
  nlohmann::json j = Check(path, {host::report::TGroupField::Payer});
  const auto& t = j["totals"];
  EXPECT_EQ(t["documents"], 4);
  EXPECT_EQ(t["clean"], 2);
  EXPECT_EQ(t["with_parse_error"], 1);
  EXPECT_EQ(t["with_tag_errors"], 1);
  EXPECT_EQ(t["sum_clean"], "30000001.50");
  EXPECT_EQ(t["sum_with_errors"], "0.99");
  ASSERT_EQ(j["documents"].size(), 2u);
  EXPECT_EQ(j["documents"][0]["line"], 4);
  EXPECT_EQ(j["documents"][0]["errors"][0], "ZZ - неизвестный тэг");
  EXPECT_TRUE(j["documents"][0]["parse_error"].is_null());
  EXPECT_EQ(j["documents"][1]["line"], 5);
  EXPECT_EQ(j["documents"][1]["index"], 3);
  EXPECT_FALSE(j["documents"][1]["parse_error"].is_null());
  ASSERT_EQ(j["by_type"].size(), 2u);
  EXPECT_EQ(j["by_type"][1]["type"], "02");
  EXPECT_EQ(j["by_type"][1]["documents"], 2);
  EXPECT_EQ(j["by_type"][1]["sum"], "0.00");
  const auto& payers = j["groups"]["payer"];
  ASSERT_EQ(payers.size(), 3u);  // "", K00017, K00023
  EXPECT_EQ(payers[1]["value"], "K00017");
  EXPECT_EQ(payers[1]["documents"], 2);
  EXPECT_EQ(payers[1]["sum_with_errors"], "0.99");
  EXPECT_TRUE(j["warnings"].empty());
}

TEST_F(CheckTest, DuplicatesNameBothLines) {
  std::string a = Doc({{"NU", "000007"}, {"DT", "011226"}, {"VO", "01"}, {"SU", "100"}});
  std::string b = Doc({{"NU", "000007"}, {"DT", "011226"}, {"VO", "02"}, {"SU", "100"}});
  nlohmann::json j = Check(WriteDocs("d.txt", {a, b, a, "x", "y"}));
  // The two broken lines share the empty key: no duplicate is claimed for them.
  ASSERT_EQ(j["warnings"].size(), 1u);
  EXPECT_EQ(j["warnings"][0], "lines 2 and 4 hold the same document: number 7, type 01 and date 2026-12-01");
}

// A file that repeats one document: the text names the first five
// duplicates and counts the rest, as the other warnings do; JSON names all.
TEST_F(CheckTest, ManyDuplicatesNamedFiveAndCounted) {
  const std::string a = Doc({{"NU", "000007"}, {"DT", "011226"}, {"VO", "01"}, {"SU", "100"}});
  const std::string path = WriteDocs("d.txt", std::vector<std::string>(9, a));
  nlohmann::json j = Check(path);
  ASSERT_EQ(j["warnings"].size(), 8u);
  EXPECT_EQ(j["warnings"][7], "lines 2 and 10 hold the same document: number 7, type 01 and date 2026-12-01");
  auto src = Open(path);
  {
    host::TOutput out(UnixPath("check.txt"));
    host::report::TCheckReport rep(out, false, {}, "d.txt");
    rep.Begin();
    host::report::TDocRecord r;
    for (size_t i = 0; i < src->Count(); ++i) {
      src->Read(i, r);
      rep.Add(r);
    }
    rep.Finish(src->Warnings(), host::report::TDocFilter());
    out.Commit();
  }
  const std::string text = ReadBack("check.txt");
  EXPECT_NE(text.find("warning: lines 2 and 7 hold the same document"), std::string::npos) << text;
  EXPECT_EQ(text.find("lines 2 and 8 hold"), std::string::npos) << text;
  EXPECT_NE(text.find("warning: and 3 more lines hold the same document as earlier ones\n"), std::string::npos)
      << text;
}

// Keys that differ in one part only are different documents, however many
// the table holds and however often it has grown.
TEST(KeyTable, EveryKeyFoundAgainAndOnlyIt) {
  host::report::TKeyTable<size_t> table;
  std::map<std::tuple<int32_t, uint64_t, std::string>, size_t> model;
  const char* const types[] = {"", "01", "02", "0", "Оп"};
  auto typeOf = [&types](int32_t number, int k) { return types[static_cast<size_t>(number + 3 + k) % 5]; };
  const uint64_t dates[] = {0, 864000000000, 864000000000ULL << 8};
  size_t line = 0;
  for (int32_t number = -3; number < 600; ++number)
    for (uint64_t date : dates)
      for (int k = 0; k < 2; ++k) {
        const host::report::TDocKey key{number, date, typeOf(number, k)};
        bool added = false;
        table.Get(key, added) = ++line;
        EXPECT_TRUE(added);
        model[{key.Number, key.Date, key.Type}] = line;
      }
  EXPECT_EQ(table.size(), model.size());
  for (const auto& [k, value] : model) {
    const host::report::TDocKey key{std::get<0>(k), std::get<1>(k), std::get<2>(k)};
    size_t* found = table.Find(key);
    ASSERT_NE(found, nullptr) << key.Number;
    EXPECT_EQ(*found, value);
    bool added = true;
    EXPECT_EQ(&table.Get(key, added), found);
    EXPECT_FALSE(added);
    // One part changed: another document, absent.
    EXPECT_EQ(table.Find({key.Number, key.Date + 1, key.Type}), nullptr);
    EXPECT_EQ(table.Find({key.Number + 1000, key.Date, key.Type}), nullptr);
    EXPECT_EQ(table.Find({key.Number, key.Date, typeOf(key.Number, 2)}), nullptr);
    EXPECT_EQ(table.Find({key.Number, key.Date, "99"}), nullptr);
  }
}

TEST_F(CheckTest, AFilterThatMatchesNothingSaysSo) {
  host::report::TDocFilter f;
  f.HasType = true;
  f.Type = "99";
  nlohmann::json j = Check(WriteDocs("d.txt", {Doc({{"NU", "1"}, {"VO", "01"}})}), {}, f);
  EXPECT_EQ(j["totals"]["documents"], 0);
  EXPECT_EQ(j["note"], "no document matches --type 99");
  EXPECT_EQ(j["filter"], "--type 99");
}

TEST(TerminalText, ControlCharactersShownEscaped) {
  EXPECT_EQ(host::TerminalText("a\x1b[31mb\x7f\tc"), "a\\x1b[31mb\\x7f\\x09c");
  EXPECT_EQ(host::TerminalText("Оплата"), "Оплата");
  EXPECT_EQ(host::TerminalText("a\nb\x01\n", true), "a\nb\\x01\n");
}

}  // namespace
