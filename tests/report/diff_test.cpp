/*
 * Writes an old and a new documents file, opens both and checks what a comparison of the two
 * reports. Documents meet by a key, and the results are indexes counted from zero within the file
 * each belongs to. A document without a partner is removed or added; one whose tags differ under
 * the same key is changed. The last test needs no file and compares the tags of two records built
 * in memory.
 */
#include "host/report/diff.h"

#include <gtest/gtest.h>

#include "tests/report/reportfixture.h"

namespace {

// Fixes the type at 01, so number and date alone decide the key, while amount and purpose can
// change under it.
std::string D(const char* number, const char* date, const char* amount, const char* purpose = "x") {
  return Doc({{"NU", number}, {"DT", date}, {"VO", "01"}, {"SU", amount}, {"NP", purpose}});
}

class DiffTest : public ReportFixture {};

TEST_F(DiffTest, AddedRemovedAndChangedByNumberTypeAndDate) {
  auto o = Open(WriteDocs("old.txt", {D("000001", "011226", "100"), D("000002", "011226", "200"),
                                      D("000003", "011226", "300")}));
  auto n = Open(WriteDocs("new.txt", {D("000001", "011226", "100"), D("000003", "011226", "301"),
                                      D("000004", "011226", "400"), D("000002", "021226", "200")}));
  host::report::TDiff d(*o, *n, host::report::TDocFilter());
  EXPECT_TRUE(d.Differ());
  // Number 2 moved to another date: removed there, added here.
  EXPECT_EQ(d.RemovedDocs(), std::vector<size_t>({1}));
  EXPECT_EQ(d.AddedDocs(), std::vector<size_t>({2, 3}));
  ASSERT_EQ(d.ChangedDocs().size(), 1u);
  // Old index first, new index second: 000003 stands at 2 in the old file and at 1 in the new, its
  // amount gone from 300 to 301.
  EXPECT_EQ(d.ChangedDocs()[0], std::make_pair(size_t{2}, size_t{1}));
  EXPECT_EQ(d.OldTotals().SumClean, 600);
  EXPECT_EQ(d.NewTotals().SumClean, 1001);
}

TEST_F(DiffTest, RepeatedKeysPairInFileOrder) {
  // Three documents under one key; the new file drops the second.
  auto o = Open(WriteDocs("old.txt", {D("000005", "011226", "1", "a"), D("000005", "011226", "2", "b"),
                                      D("000005", "011226", "3", "c")}));
  auto n = Open(WriteDocs("new.txt", {D("000005", "011226", "1", "a"), D("000005", "011226", "3", "c")}));
  host::report::TDiff d(*o, *n, host::report::TDocFilter());
  // In file order the second new one pairs with the second old one.
  EXPECT_EQ(d.RemovedDocs(), std::vector<size_t>({2}));
  EXPECT_TRUE(d.AddedDocs().empty());
  ASSERT_EQ(d.ChangedDocs().size(), 1u);
  // The pair is b against c, which differ in amount and purpose; old c is then left without a
  // partner.
  EXPECT_EQ(d.ChangedDocs()[0], std::make_pair(size_t{1}, size_t{1}));
}

TEST_F(DiffTest, SameDocumentsDoNotDiffer) {
  // A line that does not parse and a repeated key must pair with their twins too, or equal files
  // would seem to differ.
  std::vector<std::string> lines = {D("000001", "011226", "100"), "broken", D("000001", "011226", "100")};
  auto o = Open(WriteDocs("old.txt", lines));
  auto n = Open(WriteDocs("new.txt", lines));
  host::report::TDiff d(*o, *n, host::report::TDocFilter());
  EXPECT_FALSE(d.Differ());
}

// Tags that only changed places are the same document; two tags of the
// amount that change places change it.
TEST_F(DiffTest, TagsInAnotherOrderAreNoChange) {
  const std::string a = Doc({{"NU", "000001"}, {"DT", "011226"}, {"VO", "01"}, {"SU", "100"}, {"NP", "x"}});
  const std::string b = Doc({{"NU", "000001"}, {"NP", "x"}, {"SU", "100"}, {"VO", "01"}, {"DT", "011226"}});
  const std::string c = Doc({{"NU", "000002"}, {"SU", "100"}, {"SU", "200"}});
  const std::string d = Doc({{"NU", "000002"}, {"SU", "200"}, {"SU", "100"}});
  auto o = Open(WriteDocs("old.txt", {a, c}));
  auto n = Open(WriteDocs("new.txt", {b, d}));
  host::report::TDiff diff(*o, *n, host::report::TDocFilter());
  ASSERT_EQ(diff.ChangedDocs().size(), 1u);
  EXPECT_EQ(diff.ChangedDocs()[0], std::make_pair(size_t{1}, size_t{1}));
  host::report::TDocRecord ro, rn;
  o->Read(1, ro);
  n->Read(1, rn);
  // The first SU goes from 100 to 200 and the second from 200 to 100: two changes, though the
  // values are the same set.
  EXPECT_EQ(host::report::CompareTags(ro, rn).size(), 2u);
}

TEST_F(DiffTest, FiltersApplyToBothFiles) {
  auto o = Open(WriteDocs("old.txt", {D("000001", "011226", "100"), D("000002", "011226", "200")}));
  auto n = Open(WriteDocs("new.txt", {D("000001", "011226", "100"), D("000002", "011226", "999")}));
  host::report::TDocFilter f;
  f.HasNumber = true;
  f.Number = 1;
  host::report::TDiff d(*o, *n, f);
  EXPECT_FALSE(d.Differ());
  // Totals count what the filter lets through, so 000002 with its 200 is missing here as well.
  EXPECT_EQ(d.OldTotals().Documents, 1);
}

TEST(CompareTags, ByCodeAndOccurrence) {
  host::report::TDocRecord a, b;
  a.Tags = {{"NU", "1"}, {"NP", "x"}, {"NP", "y"}, {"KS", "k"}};
  b.Tags = {{"NU", "1"}, {"NP", "x"}, {"NP", "z"}, {"IN", "i"}};
  auto c = host::report::CompareTags(a, b);
  // The first NP agrees and the second differs. KS has no new value and IN no old one; tags found
  // in the new record alone come last.
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].Code, "NP");
  EXPECT_EQ(c[0].Old, "y");
  EXPECT_EQ(c[0].New, "z");
  EXPECT_EQ(c[1].Code, "KS");
  EXPECT_TRUE(c[1].HasOld);
  EXPECT_FALSE(c[1].HasNew);
  EXPECT_EQ(c[2].Code, "IN");
  EXPECT_FALSE(c[2].HasOld);
}

}  // namespace
