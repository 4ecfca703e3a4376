/*
 * Checks how lines of a documents file become records: money and date texts, number parsing, the
 * full read with its tags, the summary read without them, file warnings and the filter. The file
 * tests write into the fixture's folder and open a source on it; those that read several documents
 * reuse one record, so a value left over from the previous document would show. The full read is
 * the measure the summary read is held against.
 */
#include "host/report/docfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>

#include "tests/report/reportfixture.h"

namespace {

using host::report::TDocRecord;

TEST(MoneyText, HundredthsAsDecimalText) {
  // The sign must survive a whole part of zero, as in -5 giving -0.05. INT64_MIN has no positive
  // counterpart in 64 bits, so simply negating the value would not do for it.
  const struct {
    int64_t Value;
    const char* Text;
  } cases[] = {{0, "0.00"},           {5, "0.05"},   {50, "0.50"},   {12345, "123.45"},
               {-5, "-0.05"},         {-12345, "-123.45"},             {3000000000, "30000000.00"},
               {INT64_MAX, "92233720368547758.07"}, {INT64_MIN, "-92233720368547758.08"}};
  for (const auto& c : cases) EXPECT_EQ(host::report::MoneyText(c.Value), c.Text) << c.Value;
}

TEST(MoneyText, SumsLeavingSixtyFourBitsAreRefused) {
  // One below the limit: the first addition of 1 lands exactly on INT64_MAX and is accepted, the
  // second has no room left.
  int64_t sum = INT64_MAX - 1;
  host::report::AddMoney(sum, 1);
  EXPECT_EQ(sum, INT64_MAX);
  EXPECT_THROW(host::report::AddMoney(sum, 1), host::EHost);
  EXPECT_EQ(sum, INT64_MAX);  // untouched by the refused addition
}

TEST(IsoDate, FileTimesAsCalendarDates) {
  // Zero stands for no date and gives an empty text, not 1601-01-01; the first day that has a text
  // here is the one after it.
  EXPECT_EQ(host::report::IsoDate(0), "");
  // Midnights, in 100 ns from 1601-01-01.
  EXPECT_EQ(host::report::IsoDate(0ULL + 864000000000ULL * 0), "");
  EXPECT_EQ(host::report::IsoDate(116444736000000000ULL), "1970-01-01");
  // A day is 864000000000 units of 100 ns. From 1970 to 2026 there are 56 years of 365 days,
  // 20440, and 14 leap days, which makes 20454.
  EXPECT_EQ(host::report::IsoDate(116444736000000000ULL + 864000000000ULL * 20454), "2026-01-01");
  EXPECT_EQ(host::report::IsoDate(864000000000ULL * 1), "1601-01-02");
  // 29 February 2000: 11016 days after 1970-01-01.
  EXPECT_EQ(host::report::IsoDate(116444736000000000ULL + 864000000000ULL * 11016), "2000-02-29");
}

TEST(ParseDocNumber, AsTheModuleReadsNumbers) {
  int32_t v = -1;
  EXPECT_TRUE(host::report::ParseDocNumber("000101", v));
  EXPECT_EQ(v, 101);
  EXPECT_TRUE(host::report::ParseDocNumber("-7", v));
  EXPECT_EQ(v, -7);
  // 2147483648 is one more than a signed 32-bit number holds. A leading blank and a decimal point
  // are refused too, so the whole text has to be a number.
  for (const char* bad : {"", "-", "12a", "2147483648", " 1", "1.0"}) EXPECT_FALSE(host::report::ParseDocNumber(bad, v)) << bad;
}

class DocSourceTest : public ReportFixture {};

TEST_F(DocSourceTest, RecordsCarryTheSummaryTagsErrorsAndLineNumbers) {
  std::string path = WriteDocs("d.txt", {Doc({{"NU", "000101"}, {"DT", "011226"}, {"VO", "01"}, {"SU", "3000000000"},
                                              {"PL", "K00017"}, {"RC", "R00502"}}),
                                         "", Doc({{"NU", "000102"}, {"SU", "12.34"}, {"ZZ", "x"}}),
                                         "not a document"});
  auto src = Open(path);
  // The empty line and the line that is no document are counted as well; dropping them would shift
  // the indexes and line numbers of what follows.
  ASSERT_EQ(src->Count(), 4u);
  TDocRecord r;
  src->Read(0, r);
  EXPECT_EQ(r.Index, 0u);
  EXPECT_EQ(r.Line, 2u);
  EXPECT_EQ(r.Signature, "PP1");
  EXPECT_EQ(r.Number, 101);
  EXPECT_EQ(r.Type, "01");
  // The tag holds day, month and two digits of the year: 011226 becomes 2026-12-01.
  EXPECT_EQ(r.Date, "2026-12-01");
  EXPECT_EQ(r.Payer, "K00017");
  EXPECT_EQ(r.Payee, "R00502");
  EXPECT_TRUE(r.ParseError.empty());
  EXPECT_EQ(r.ErrCount, 0);
  EXPECT_FALSE(r.HasErrors());
  // The head comes first as @@, then the six tags given above, then EE: eight in all. SU is the
  // fourth tag given and so has index 4.
  ASSERT_EQ(r.Tags.size(), 8u);
  EXPECT_EQ(r.Tags[0].Code, "@@");
  EXPECT_EQ(r.Tags[4].Code, "SU");
  EXPECT_EQ(r.Tags[4].Value, "3000000000");
  // The amount exceeds a signed 32-bit integer, so a narrower field on the way would spoil it.
  EXPECT_EQ(r.Amount, 3000000000LL);

  src->Read(1, r);  // the empty line is a document line too
  EXPECT_EQ(r.Line, 3u);
  EXPECT_FALSE(r.ParseError.empty());

  src->Read(2, r);
  EXPECT_EQ(r.Line, 4u);
  EXPECT_TRUE(r.ParseError.empty());
  // Two faults are certain, an amount with a decimal point and a tag the dictionary lacks. Their
  // texts follow the order of the tags, hence SU in front and ZZ at the back.
  ASSERT_GE(r.Errors.size(), 2u);
  EXPECT_EQ(r.Errors.back(), "ZZ - неизвестный тэг");
  EXPECT_EQ(r.Errors.front().substr(0, 5), "SU - ");
  EXPECT_TRUE(r.HasErrors());

  src->Read(3, r);
  EXPECT_EQ(r.Line, 5u);
  EXPECT_EQ(r.ParseError, "Not a document line: not a document");
}

// An amount the parser cannot read is told apart from other errors, so no
// total passes over it as a zero, and a readable amount tag beside it gives
// the document no figure; the record is reused between documents.
TEST_F(DocSourceTest, UnreadableAmountsAreMarked) {
  // The rows with two SU tags matter most: one unreadable amount marks the document whether it
  // stands before or after a readable one, while two readable ones do not mark it.
  const struct {
    const char* Amount;
    const char* Other;  // a further tag, or null
    const char* Value;  // its value
    bool Unreadable;
  } cases[] = {{"12 345", nullptr, "", true},          {"125000", nullptr, "", false},
               {"1x", nullptr, "", true},              {"3000000000", "ZZ", "x", false},
               {"12 345", "ZZ", "x", true},            {"12 345", "SU", "12345", true},
               {"12345", "SU", "12 345", true},        {"12345", "SU", "500", false}};
  std::vector<std::string> lines;
  std::vector<bool> unreadable;
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> tags = {{"NU", "1"}, {"SU", c.Amount}};
    if (c.Other) tags.push_back({c.Other, c.Value});
    lines.push_back(Doc(tags));
    unreadable.push_back(c.Unreadable);
  }
  // A parse that stopped before any amount tag never read the amount; one
  // that stopped after it keeps its figure.
  const std::pair<const char*, bool> broken[] = {{"NPP1 OP0001|NU6:000119|SU1O:1250000000|EE:", true},
                                                 {"NPP1 OP0001|NU1:1|SU3:125|NUx:1|EE:", false},
                                                 {"NPP1 OP0001|NU1:1|SU3:1 5|NUx:1|EE:", true},
                                                 {"NPP1 OP0001|NU2:01", true},
                                                 {"not a document", true}};
  for (const auto& [line, u] : broken) {
    lines.push_back(line);
    unreadable.push_back(u);
  }
  auto src = Open(WriteDocs("d.txt", lines));
  TDocRecord r;
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    // The same expectations hold for the full read and for the summary, both into the one record.
    for (int lean = 0; lean < 2; ++lean) {
      if (lean)
        src->Summarize(i, r, false);
      else
        src->Read(i, r, false);
      EXPECT_EQ(r.AmountUnreadable, unreadable[i]);
      // An unreadable amount has to count as an error too, or a filter on errors would pass the
      // document by.
      EXPECT_TRUE(!unreadable[i] || r.HasErrors());
      if (unreadable[i]) {
        EXPECT_EQ(r.Amount, 0);
      }
    }
  }
  // Of two readable amount tags, the later one's figure; the amount read
  // before a parse error.
  src->Summarize(7, r);
  EXPECT_EQ(r.Amount, 500);
  // Index 9 is the second broken line, after the eight cases: SU3:125 was read before the bad
  // length in NUx stopped the parse.
  for (int lean = 0; lean < 2; ++lean) {
    if (lean)
      src->Summarize(std::size(cases) + 1, r, false);
    else
      src->Read(std::size(cases) + 1, r, false);
    EXPECT_EQ(r.Amount, 125);
  }
}

// The lean walk gives every document the record the whole parse gives, also
// to a record reused from a document of another kind; without the error
// texts, all but them; without any texts, the figures alone.
TEST_F(DocSourceTest, SummaryRecordsEqualParsedOnes) {
  // Mixes sound documents, tag errors, and lines that break off at different points, so that
  // neighbours in the list leave different remains in a reused record.
  const std::vector<std::string> lines = {
      Doc({{"NU", "000101"}, {"DT", "011226"}, {"VO", "01"}, {"SU", "3000000000"}, {"PL", "K00017"}, {"RC", "R00502"}}),
      Doc({{"NU", "000102"}, {"SU", "12.34"}, {"ZZ", "x"}}),
      Doc({{"NU", "000103"}, {"SU", "12 345"}}),
      Doc({{"NU", "000106"}, {"SU", "12 345"}, {"SU", "12345"}}),
      Doc({{"NU", "000104"}, {"DT", "311326"}, {"NP", "\xCE\xEF\xEB\xE0\xF2\xE0"}}),
      "",
      "not a document",
      "NPP1 OP|NU6:0001",
      "NPP1 OP|NU2:01X|EE:",
      "NPP1 OP|NU",
      "NPP1 OP|NUx:1|EE:",
      "NPP1 OP|SU3:125|NUx:1|EE:",
      Doc({{"NU", "000105"}, {"VO", "02"}, {"PL", "K0001"}, {"RC", "R00502"}}),
      Doc({}),
  };
  auto src = Open(WriteDocs("d.txt", lines));
  ASSERT_EQ(src->Count(), lines.size());
  TDocRecord lean, whole;
  // Passes 6 and 7: the key's texts alone (the type's), then with those a
  // report groups by, all of them for a document with errors.
  for (size_t pass = 0; pass < 8; ++pass) {
    // Passes 0 and 1 ask for all texts, 2 and 3 leave out the error texts, 4 and 5 leave out every
    // text, 6 and 7 read the key alone.
    const bool key = pass >= 6, texts = pass < 2 || key, anyTexts = pass < 4 || key;
    const unsigned keep = pass == 7 ? host::report::kKeepPayer | host::report::kKeepPayee |
                                          host::report::kKeepCreator | host::report::kKeepDate
                                    : 0;
    for (size_t n = 0; n < lines.size(); ++n) {
      // Odd passes walk backwards, so a document follows another neighbour in the reused record
      // than it did in the even pass.
      const size_t i = pass % 2 ? lines.size() - 1 - n : n;
      if (key)
        src->Parser().SummarizeKey(src->LineBytes(i), i, lean, keep);
      else
        src->Summarize(i, lean, texts, anyTexts);
      src->Read(i, whole, false);
      // From here the full record is cut down to what the lean walk promises in this pass, and the
      // two must then agree field by field.
      if (!texts) whole.Errors.clear();
      // In the key passes a document without errors keeps just its type in pass 6, and in pass 7
      // also date, creator, payer and payee. One with errors keeps all these texts.
      if (!anyTexts || (key && !whole.HasErrors()))
        for (std::string* t : {&whole.Signature, &whole.Type, &whole.SubType, &whole.Date, &whole.Creator,
                               &whole.Payer, &whole.Payee})
          if (!key || (t != &whole.Type && (!keep || t == &whole.Signature || t == &whole.SubType))) t->clear();
      SCOPED_TRACE(lines[i] + (key ? " (the key)" : texts ? "" : anyTexts ? " (no error texts)" : " (no texts)"));
      EXPECT_EQ(lean.Index, whole.Index);
      EXPECT_EQ(lean.Line, whole.Line);
      EXPECT_EQ(lean.Signature, whole.Signature);
      EXPECT_EQ(lean.Type, whole.Type);
      EXPECT_EQ(lean.SubType, whole.SubType);
      EXPECT_EQ(lean.Number, whole.Number);
      EXPECT_EQ(lean.DateValue, whole.DateValue);
      EXPECT_EQ(lean.Date, whole.Date);
      EXPECT_EQ(lean.Amount, whole.Amount);
      EXPECT_EQ(lean.Creator, whole.Creator);
      EXPECT_EQ(lean.Payer, whole.Payer);
      EXPECT_EQ(lean.Payee, whole.Payee);
      EXPECT_EQ(lean.TagCount, whole.TagCount);
      EXPECT_EQ(lean.ErrCount, whole.ErrCount);
      EXPECT_EQ(lean.Errors, whole.Errors);
      EXPECT_EQ(lean.ParseError, whole.ParseError);
      EXPECT_EQ(lean.AmountUnreadable, whole.AmountUnreadable);
      // The lean walk counts tags but does not store them, so TagCount matches while Tags stays
      // empty.
      EXPECT_TRUE(lean.Tags.empty());
    }
  }
}

TEST_F(DocSourceTest, TheEofLineEndsTheDocuments) {
  // The well-formed document after EOF must not be counted.
  auto src = Open(WriteDocs("d.txt", {Doc({{"NU", "1"}}), "EOF", Doc({{"NU", "2"}})}));
  EXPECT_EQ(src->Count(), 1u);
}

TEST_F(DocSourceTest, AFileWithoutTheMagicIsRefused) {
  WriteFile("x.txt", "hello\r\n");
  try {
    Open(DosPath("x.txt"));
    FAIL();
  } catch (const host::EHost& e) {
    // Wrong contents give code 1 and a missing file code 3, so a caller can tell the two apart.
    EXPECT_EQ(e.Code, 1);
    EXPECT_NE(std::string(e.what()).find("does not begin with ZVEN3:"), std::string::npos);
  }
  try {
    Open(DosPath("absent.txt"));
    FAIL();
  } catch (const host::EHost& e) {
    EXPECT_EQ(e.Code, 3);
  }
}

TEST_F(DocSourceTest, WarningsOnTheFileAndItsDictionary) {
  // The utf8 and cp1251 rows hold the same Russian word in two encodings; the first must draw a
  // warning and the second none.
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Dict;
    const char* Warning;  // empty: none
  } cases[] = {
      {"clean", "ZVEN3:\r\n" + Doc({{"NU", "1"}}) + "\r\n", "zven3.ini", ""},
      {"nodict", "ZVEN3:\r\n" + Doc({{"NU", "1"}}) + "\r\n", "absent.ini", "is missing beside the module"},
      {"bom", "\xEF\xBB\xBFZVEN3:\r\n" + Doc({{"NU", "1"}}) + "\r\n", "zven3.ini", "byte-order mark"},
      {"utf8", "ZVEN3:\r\n" + Doc({{"NP", "Оплата"}}) + "\r\n", "zven3.ini", "look like UTF-8"},
      {"cp1251", "ZVEN3:\r\n" + Doc({{"NP", "\xCE\xEF\xEB\xE0\xF2\xE0"}}) + "\r\n", "zven3.ini", ""},
      {"control", "ZVEN3:\r\n" + Doc({{"NP", "a\x1b[31mb"}}) + "\r\n", "zven3.ini", "control characters inside 1"},
  };
  for (const auto& c : cases) {
    WriteFile(c.Name, c.Bytes);
    auto src = Open(DosPath(c.Name), c.Dict);
    // Joined into one text, so a row holds wherever its warning stands in the list, and a row
    // without a warning proves the list empty.
    std::string all;
    for (const auto& w : src->Warnings()) all += w + "\n";
    if (std::string(c.Warning).empty())
      EXPECT_EQ(all, "") << c.Name;
    else
      EXPECT_NE(all.find(c.Warning), std::string::npos) << c.Name << ": " << all;
  }
}

TEST_F(DocSourceTest, AnUnreadableDictionaryIsAWarningAndEveryTagUnknown) {
  // A folder where the dictionary should be: it exists, but cannot be read.
  ASSERT_EQ(mkdir(UnixPath("folder.ini").c_str(), 0755), 0);
  auto src = Open(WriteDocs("d.txt", {Doc({{"NU", "1"}})}), "folder.ini");
  EXPECT_EQ(src->DictState(), host::report::TDictState::Unreadable);
  ASSERT_EQ(src->Warnings().size(), 1u);
  EXPECT_NE(src->Warnings()[0].find("cannot be read"), std::string::npos);
  TDocRecord r;
  src->Read(0, r);
  // NU is in the fixture's own dictionary, but that one was not opened; without a readable
  // dictionary even a known tag is an error.
  EXPECT_TRUE(r.HasErrors());
}

TEST(DocFilter, ErrorsTypeAndNumber) {
  TDocRecord clean, broken;
  clean.Type = "01";
  clean.Number = 5;
  broken.Type = "02";
  broken.Number = 6;
  // A count is enough to make a document erroneous for the filter; no error text is needed.
  broken.ErrCount = 1;
  host::report::TDocFilter f;
  EXPECT_FALSE(f.Active());
  EXPECT_TRUE(f.Match(clean) && f.Match(broken));
  f.ErrorsOnly = true;
  EXPECT_FALSE(f.Match(clean));
  EXPECT_TRUE(f.Match(broken));
  f = host::report::TDocFilter();
  f.HasType = true;
  f.Type = "01";
  EXPECT_TRUE(f.Match(clean));
  EXPECT_FALSE(f.Match(broken));
  // Added to the type condition, not replacing it: the first record has type 01 but number 5, so
  // it now fails.
  f.HasNumber = true;
  f.Number = 6;
  EXPECT_FALSE(f.Match(clean));
  EXPECT_EQ(f.Describe(), "--type 01 --number 6");
}

}  // namespace
