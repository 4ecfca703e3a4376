#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/report/export.h"
#include "tests/report/reportfixture.h"

namespace {

TEST(CsvField, QuotedOnlyWhenItMustBe) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {{"", ""},           {"plain", "plain"},           {"a,b", "\"a,b\""},
               {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"two\nlines", "\"two\nlines\""},
               {"cr\rhere", "\"cr\rhere\""},        {" padded ", "\" padded \""}, {"Оплата", "Оплата"},
               // Longer than a word: what needs quotes may sit in any byte of any word.
               {"abcdefgh", "abcdefgh"},     {"abcdefghijklmnopq", "abcdefghijklmnopq"},
               {"abcdefg,", "\"abcdefg,\""}, {"abcdefghijklmno\n", "\"abcdefghijklmno\n\""},
               {"abcdefgh\"\"ijklmnop\"", "\"abcdefgh\"\"\"\"ijklmnop\"\"\""}, {"\"abcdefghij", "\"\"\"abcdefghij\""}};
  for (const auto& c : cases) {
    std::string row;
    host::report::AppendCsvField(row, c.In);
    EXPECT_EQ(row, c.Out) << c.In;
  }
}

// A cell a spreadsheet would run as a formula gets an apostrophe before it,
// then quotes where it needs them; plain numbers and other texts stay.
TEST(CsvField, FormulasGuarded) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {{"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""}, {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
               {"-2+3", "'-2+3"},          {"@SUM(A1)", "'@SUM(A1)"},       {"\tx", "'\tx"},
               {"\rx", "\"'\rx\""},        {"=a,b", "\"'=a,b\""},           {"-", "'-"},
               {"-0,05", "\"'-0,05\""},    {"-5 ", "\"'-5 \""},             {"+1e5", "'+1e5"},
               {"-.5", "'-.5"},            {"-5.", "'-5."},                 {"-0.05", "-0.05"},
               {"+12", "+12"},             {"-7", "-7"},                    {"0.05", "0.05"},
               {" =1", "\" =1\""},         {"a=b", "a=b"},                  {"", ""}};
  for (const auto& c : cases) {
    std::string row;
    host::report::AppendCsvField(row, c.In, true);
    EXPECT_EQ(row, c.Out) << c.In;
    row.clear();
    host::report::AppendCsvField(row, c.In);
    EXPECT_EQ(row.find("'" + std::string(c.In)), std::string::npos) << c.In;
  }
}

class ExportTest : public ReportFixture {
 protected:
  // Exports every document of the file into out.csv and gives its bytes.
  std::string Export(const std::string& path, host::report::TCsvEncoding enc, bool json = false,
                     bool keepFormulas = false) {
    auto src = Open(path);
    {
      host::TOutput out(UnixPath("out.csv"));
      host::report::TExporter ex(out, json, enc, keepFormulas);
      host::report::TDocRecord r;
      for (size_t i = 0; i < src->Count(); ++i) {
        src->Read(i, r, false);
        ex.Add(r, src->LastTags());
      }
      ex.Finish();
      out.Commit();
    }
    return ReadBack("out.csv");
  }
};

TEST_F(ExportTest, HeaderRowsAndTagColumnsInTheOrderFirstSeen) {
  std::string path = WriteDocs("d.txt", {Doc({{"NU", "000101"}, {"SU", "125000"}}),
                                         Doc({{"NU", "000102"}, {"NP", "for \"goods\", with VAT"}, {"SU", "5"}})});
  std::string csv = Export(path, host::report::TCsvEncoding::Utf8);
  const std::string head =
      "index,line,signature,number,type,subtype,date,amount,creator,payer,payee,tags,errors,parse_error,"
      "'@@ Head,NU Number,SU Amount,EE End,NP Purpose\r\n";
  ASSERT_EQ(csv.substr(0, head.size()), head);
  // The first row was written before NP was seen: it still has every column.
  EXPECT_EQ(csv.substr(head.size()),
            "0,2,PP1,101,,,,1250.00,,,,4,,,NPP1 OP0001,000101,125000,,\r\n"
            "1,3,PP1,102,,,,0.05,,,,5,,,NPP1 OP0001,000102,5,,\"for \"\"goods\"\", with VAT\"\r\n");
}

// Tag values go from the file's text into the table: ASCII as it stands,
// Windows-1251 converted, quoted where they must be, a repeated code's values
// joined in its one column.
TEST_F(ExportTest, TagValuesConvertedQuotedAndJoined) {
  std::string path = WriteDocs(
      "d.txt", {Doc({{"NU", "000101"}, {"NP", "\xCE\xEF\xEB\xE0\xF2\xE0, 12345678"}, {"NP", "second, long value"}}),
                Doc({{"NU", "000102"}, {"NP", "plain value of some length"}}),
                Doc({{"NU", "000103"}, {"NP", " \xCE\xEF"}, {"NP", "x"}, {"NP", "y\"z"}})});
  std::string csv = Export(path, host::report::TCsvEncoding::Utf8);
  size_t at = csv.find("\r\n") + 2;
  EXPECT_EQ(csv.substr(at),
            "0,2,PP1,101,,,,0.00,,,,5,,,NPP1 OP0001,000101,\"Оплата, 12345678\nsecond, long value\",\r\n"
            "1,3,PP1,102,,,,0.00,,,,4,,,NPP1 OP0001,000102,plain value of some length,\r\n"
            "2,4,PP1,103,,,,0.00,,,,6,,,NPP1 OP0001,000103,\" Оп\nx\ny\"\"z\",\r\n");
}

TEST_F(ExportTest, Encodings) {
  std::string path = WriteDocs("d.txt", {Doc({{"NP", "\xCE\xEF\xEB\xE0\xF2\xE0"}})});  // «Оплата» in 1251
  std::string bom = Export(path, host::report::TCsvEncoding::Utf8Bom);
  EXPECT_EQ(bom.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(bom.find("Оплата"), std::string::npos);
  std::string utf8 = Export(path, host::report::TCsvEncoding::Utf8);
  EXPECT_EQ(utf8, bom.substr(3));
  std::string ansi = Export(path, host::report::TCsvEncoding::Cp1251);
  EXPECT_NE(ansi.find("\xCE\xEF\xEB\xE0\xF2\xE0"), std::string::npos);
  EXPECT_EQ(ansi.find("Оплата"), std::string::npos);
}

// Values of the file that a spreadsheet would run are guarded in every
// encoding, the amounts the export writes are not; --keep-formulas and JSON
// give the values as they stand.
TEST_F(ExportTest, FormulaValuesGuardedUnlessKept) {
  std::string path = WriteDocs("d.txt", {Doc({{"NP", "=1+1"}, {"SU", "-5"}}), Doc({{"NP", "@\xCE\xEF"}, {"SU", "125"}})});
  for (auto enc : {host::report::TCsvEncoding::Utf8Bom, host::report::TCsvEncoding::Utf8,
                   host::report::TCsvEncoding::Cp1251}) {
    std::string csv = Export(path, enc);
    EXPECT_NE(csv.find(",'=1+1,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(enc == host::report::TCsvEncoding::Cp1251 ? ",'@\xCE\xEF" : ",'@Оп"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",-5,"), std::string::npos) << csv;
  }
  std::string kept = Export(path, host::report::TCsvEncoding::Utf8, false, true);
  EXPECT_EQ(kept.find('\''), std::string::npos) << kept;
  EXPECT_NE(kept.find(",=1+1,"), std::string::npos) << kept;
  EXPECT_NE(kept.find(",@Оп"), std::string::npos) << kept;
  std::string json = Export(path, host::report::TCsvEncoding::Utf8, true);
  EXPECT_EQ(json.find('\''), std::string::npos) << json;
  EXPECT_NE(json.find("\"value\":\"=1+1\""), std::string::npos) << json;
}

TEST_F(ExportTest, ErrorsAreOneTextPerLineOfTheirField) {
  std::string path = WriteDocs("d.txt", {Doc({{"NU", "12a"}, {"ZZ", "1"}})});
  std::string csv = Export(path, host::report::TCsvEncoding::Utf8);
  EXPECT_NE(csv.find("\"NU - тэг не соответствует маске 6n\nZZ - неизвестный тэг\""), std::string::npos) << csv;
}

TEST_F(ExportTest, JsonHoldsTheSameRecords) {
  std::string path = WriteDocs("d.txt", {Doc({{"NU", "000101"}, {"SU", "125000"}}), "ab"});
  std::string json = Export(path, host::report::TCsvEncoding::Utf8, true);
  EXPECT_EQ(json.substr(0, 2), "[\n");
  EXPECT_NE(json.find("\"amount\":\"1250.00\""), std::string::npos);
  EXPECT_NE(json.find("\"parse_error\":\"Not a document line: ab\""), std::string::npos);
  EXPECT_NE(json.find("{\"code\":\"SU\",\"value\":\"125000\"}"), std::string::npos);
}

// Each object is the text the JSON writer gives for it, escapes and all,
// whatever bytes the values hold.
TEST_F(ExportTest, JsonObjectsAreAsTheWriterWritesThem) {
  const std::vector<std::string> values = {"plain",          "say \"hi\"",  "back\\slash", "tab\there",
                                           "\x01\x1f control", "del\x7f",       "\xCE\xEF\xEB\xE0\xF2\xE0",
                                           "\x98 unmapped",   "a/b <c> & d", ""};
  std::vector<std::string> lines;
  for (const auto& v : values) lines.push_back(Doc({{"NU", "000101"}, {"NP", v}}));
  lines.push_back("a\"b\\c");
  std::string path = WriteDocs("d.txt", lines);
  std::string json = Export(path, host::report::TCsvEncoding::Utf8, true);
  ASSERT_EQ(json.substr(0, 2), "[\n");
  size_t objects = 0;
  for (size_t at = 2; at < json.size() && json[at] == '{'; ++objects) {
    size_t end = json.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    std::string text = json.substr(at, end - at);
    if (!text.empty() && text.back() == ',') text.pop_back();
    const auto parsed = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(parsed.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace), text);
    at = end + 1;
  }
  EXPECT_EQ(objects, lines.size());
  EXPECT_NE(json.find("{\"code\":\"NP\",\"value\":\"say \\\"hi\\\"\"}"), std::string::npos) << json;
  EXPECT_NE(json.find("\"value\":\"Оплата\""), std::string::npos) << json;
}

// The export of a whole file, whose header is found before its rows, gives
// what the documents added one by one give, on one worker and on several
// with pieces of a few lines: a code first seen in the last document, codes
// in another order, a code twice, lines that stop early or are no document,
// codes after the line that ends the documents.
TEST_F(ExportTest, TheWholeFileAsTheDocumentsOneByOne) {
  const std::vector<std::vector<std::string>> files = {
      {Doc({{"NU", "000101"}, {"SU", "125000"}}), Doc({{"NU", "000102"}, {"SU", "5"}}),
       Doc({{"NU", "000103"}, {"SU", "5"}, {"NP", "last"}})},
      {Doc({{"NP", "a"}, {"NU", "000101"}}), Doc({{"NU", "000102"}, {"NP", "b"}, {"NP", "c"}}), "ab",
       "NPP1 OP0001|NU6:000104|ZZ", "NPP1 OP0001|XY3:abc|Q:1|EE:", Doc({{"DT", "011226"}})},
      {Doc({{"NU", "000101"}}), "EOF", Doc({{"NP", "after the end"}})},
  };
  for (size_t f = 0; f < files.size(); ++f) {
    std::vector<std::string> lines;
    for (int round = 0; round < 20; ++round)
      for (const auto& l : files[f]) lines.push_back(l);
    // Rounds of the same lines, and the file's lines once more at the end
    // with a code of its own.
    lines.push_back(Doc({{"VO", "01"}}));
    std::string path = WriteDocs("d.txt", lines);
    for (auto enc : {host::report::TCsvEncoding::Utf8Bom, host::report::TCsvEncoding::Cp1251}) {
      const std::string one = Export(path, enc);
      for (unsigned workers : {1u, 3u}) {
        host::report::TReadPlan plan;
        plan.Workers = workers;
        plan.PieceBytes = 100;
        {
          host::report::TDocSource src(path, DosPath("zven3.ini"), {}, std::string(), plan);
          host::TOutput out(UnixPath("out.csv"));
          host::report::TExporter ex(out, false, enc);
          host::report::ExportAll(src, ex);
          ex.Finish();
          out.Commit();
        }
        EXPECT_EQ(ReadBack("out.csv"), one) << "file " << f << ", " << workers << " worker(s)";
      }
    }
  }
}

// A row whose code the header lacks, or a column of the header that no row
// fills, is refused: the file changed between the look and the walk.
TEST_F(ExportTest, ColumnsForeseenAreTheRowsColumns) {
  // The first document has the codes of the second and one more.
  std::string path = WriteDocs("d.txt", {Doc({{"NU", "000101"}, {"NP", "x"}}), Doc({{"NU", "000102"}})});
  auto src = Open(path);
  host::report::TDocRecord r;
  for (int unused : {0, 1}) {
    host::TOutput out(UnixPath("out.csv"));
    host::report::TExporter ex(out, false, host::report::TCsvEncoding::Utf8);
    src->Read(unused ? 0 : 1, r, false);
    ex.Foresee(src->LastTags());
    ex.StartRows();
    src->Read(unused ? 1 : 0, r, false);
    if (unused) {
      ex.Add(r, src->LastTags());
      EXPECT_THROW(ex.CheckForeseen(), host::report::TExporter::EColumnsUnforeseen);
    } else {
      EXPECT_THROW(ex.Add(r, src->LastTags()), host::report::TExporter::EColumnsUnforeseen);
    }
  }
}

TEST_F(ExportTest, AnOutputThatCannotBeWrittenLeavesNothing) {
  namespace fs = std::filesystem;
  EXPECT_THROW(host::TOutput(UnixPath("no-such-folder/out.csv")), host::EHost);
  std::string temp;
  {
    host::TOutput out(UnixPath("out.csv"));
    out.Write("half");
    temp = out.TempPath();
    // Written into a file of its own beside the output.
    EXPECT_TRUE(fs::exists(temp)) << temp;
    // No Commit: the run ended early.
  }
  EXPECT_FALSE(fs::exists(temp)) << temp;
  std::vector<std::string> left;
  for (const fs::directory_entry& e : fs::directory_iterator(Dir)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"zven3.ini"});
}

}  // namespace
