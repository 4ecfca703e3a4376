// The reports read on several workers, in pieces cut short enough to fall
// inside documents, give the bytes one worker gives reading whole pieces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/report/run.h"
#include "host/term/streams.h"
#include "tests/report/reportfixture.h"

namespace {

using host::report::TReportArgs;

class ParallelTest : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    // Documents with errors, repeated keys, Cyrillic (Windows-1251) text, a
    // line that looks like UTF-8, a zero byte and a control character, and
    // every kind of line end.
    std::string oldText = "ZVEN3:\xCF\xEB\xE0\xF2\xE5\xE6\xE8\r\n", newText = oldText;
    const char* ends[] = {"\r\n", "\n", "\r"};
    for (int i = 0; i < 240; ++i) {
      const std::string number = std::to_string(100000 + i % 200);  // the last 40 repeat a key
      std::string payer = i % 3 ? "K0001" + std::to_string(i % 7) : "\xCA\xEB\xE8\xE5\xED\xF2";
      std::string line = Doc({{"NU", number},
                              {"DT", "0" + std::to_string(1 + i % 9) + "1226"},
                              {"VO", i % 5 ? "01" : "02"},
                              {"SU", i % 17 == 3 ? "12,50" : std::to_string(1000 + i)},
                              {"PL", payer},
                              {"NP", "\xCE\xEF\xEB\xE0\xF2\xE0 " + std::to_string(i)}});
      if (i % 23 == 4) line = line.substr(0, line.size() - 9);  // ends inside a tag
      if (i % 31 == 6) line += "|ZZ2:xx";                        // a tag the dictionary lacks
      if (i == 50) line.insert(12, std::string(1, '\0'));
      if (i == 51) line.insert(12, "\x07");
      if (i == 52) line += "|NP4:\xD0\x9F\xD1\x80";
      oldText += line + ends[i % 3];
      if (i % 29 == 8) continue;  // gone from the new version
      if (i % 13 == 2) line = Doc({{"NU", number}, {"DT", "011226"}, {"VO", "01"}, {"SU", "7"}});
      newText += line + ends[(i + 1) % 3];
      if (i % 37 == 9) newText += Doc({{"NU", std::to_string(900 + i)}}) + "\r\n";
    }
    WriteFile("old.txt", oldText);
    WriteFile("new.txt", newText + "\x1A");
  }
  void TearDown() override {
    unsetenv("JX_REPORT_WORKERS");
    unsetenv("JX_REPORT_PIECE");
    ReportFixture::TearDown();
  }

  // The report's bytes and exit code with the given workers and pieces.
  std::string Run(int (*run)(const TReportArgs&, const host::report::TModuleFiles&), TReportArgs a,
                  const char* workers, const char* piece) {
    setenv("JX_REPORT_WORKERS", workers, 1);
    setenv("JX_REPORT_PIECE", piece, 1);
    a.Output = UnixPath("out");
    std::vector<std::string> messages;
    host::report::TModuleFiles module{DosPath(""), [&messages]() -> const std::vector<std::string>& { return messages; }};
    int code = -1;
    try {
      code = run(a, module);
    } catch (const host::EHost& e) {
      return std::string("raised ") + e.what();
    }
    return "exit " + std::to_string(code) + "\n" + ReadBack("out");
  }
};

TEST_F(ParallelTest, ManyWorkersGiveTheBytesOfOne) {
  struct TCase {
    int (*Run)(const TReportArgs&, const host::report::TModuleFiles&);
    std::vector<std::string> Files;
    bool Json, Csv;
    std::vector<std::string> GroupBy;
    bool Errors;
  };
  const std::string o = UnixPath("old.txt"), n = UnixPath("new.txt");
  const TCase cases[] = {
      {host::report::RunCheck, {o}, false, false, {"payer", "date"}, false},
      {host::report::RunCheck, {n}, true, false, {"type"}, false},
      {host::report::RunCheck, {o}, false, false, {}, true},
      {host::report::RunExport, {o}, false, true, {}, false},
      {host::report::RunExport, {n}, true, false, {}, false},
      {host::report::RunDiff, {o, n}, false, false, {}, false},
      {host::report::RunDiff, {o, n}, true, false, {}, true},
  };
  for (const TCase& c : cases) {
    TReportArgs a;
    a.Files = c.Files;
    a.Json = c.Json;
    a.Csv = c.Csv;
    a.GroupBy = c.GroupBy;
    a.Errors = c.Errors;
    const std::string one = Run(c.Run, a, "1", "1000000");
    EXPECT_NE(one.find("exit "), std::string::npos) << one;
    EXPECT_GT(one.size(), 400u);
    for (const char* piece : {"1", "97", "1000"})
      for (const char* workers : {"2", "5"})
        EXPECT_EQ(Run(c.Run, a, workers, piece), one)
            << c.Files[0] << (c.Json ? " json" : "") << " with " << workers << " workers, pieces of " << piece;
  }
}

}  // namespace

namespace {

// A document asked for after the walk is read back from its piece, and a
// file changed since is refused, never read as the other version; a held
// reading keeps the lines it read.
TEST_F(ReportFixture, ReadingBackRefusesAChangedFile) {
  const std::string path = WriteDocs("docs.txt", {Doc({{"NU", "000101"}}), Doc({{"NU", "000102"}})});
  host::report::TReadPlan plan;
  plan.Workers = 2;
  plan.PieceBytes = 8;
  host::report::TDocSource src(path, DosPath("zven3.ini"), {}, "", plan);
  host::report::TDocSource held(path, DosPath("zven3.ini"), {}, "", plan);
  held.Hold();
  ASSERT_EQ(src.Count(), 2u);
  ASSERT_EQ(held.Count(), 2u);
  EXPECT_EQ(src.LineBytes(1), Doc({{"NU", "000102"}}));
  WriteDocs("docs.txt", {Doc({{"NU", "000101"}}), Doc({{"NU", "0001020"}})});
  try {
    src.LineBytes(0);
    FAIL() << "read back a changed file";
  } catch (const host::EHost& e) {
    EXPECT_EQ(e.Code, host::ExitNotFound);
    EXPECT_NE(std::string(e.what()).find("changed while it was read"), std::string::npos) << e.what();
  }
  EXPECT_EQ(held.LineBytes(1), Doc({{"NU", "000102"}}));
}

}  // namespace
