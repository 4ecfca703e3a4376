// The panel's condition language: what each condition lets through of a few
// documents, and where a text that cannot be read is wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/live/query.h"
#include "host/report/checkreport.h"

namespace host {
namespace {

// Runs condition texts over four fixed records and compares the indices that pass, or the place
// and words of the error. Passing sets the order of calls: Parse, then Bind to the fields, then
// Match for each index; the table of unreadable texts stops at Parse. The last test takes the same
// four records through Fill and AddToGroup and compares the tallies with those of records grouped
// directly, so its own list has to change together with Fields.
report::TDocRecord Doc(const char* type, int32_t number, const char* date, int64_t amount, const char* payer,
                       bool errors) {
  report::TDocRecord r;
  r.Type = type;
  r.Number = number;
  r.Date = date;
  r.DateValue = *date ? 1 : 0;  // only whether there is one counts here
  r.Amount = amount;
  r.Payer = payer;
  r.Payee = "B00401";
  r.ErrCount = errors ? 1 : 0;
  return r;
}

TDocFields Fields() {
  // The order of the Add calls gives the indices in the expected strings: a record put in the
  // middle shifts the ones after it in the whole table.
  TDocFields f;
  f.Add(Doc("01", 101, "2026-12-01", 125000, "K00017", false));
  f.Add(Doc("02", 202, "2026-12-05", 64000, "K00023", true));
  report::TDocRecord unreadable = Doc("01", 105, "", 0, "", false);
  // ErrCount stays 0 here, so this record passes "errors" through its ParseError alone, while
  // record 1 passes through its count.
  unreadable.ParseError = "Bad tag header";
  unreadable.AmountUnreadable = true;
  f.Add(unreadable);
  f.Add(Doc("09", 1231, "2025-12-31", -5, "K00017", false));
  return f;
}

// The documents (by index) the query lets through, as "0,3".
std::string Passing(const std::string& text) {
  TDocFields f = Fields();
  TDocQuery q;
  TQueryError e;
  // A failed parse comes back as text that can't equal a list of indices, so the failing case
  // prints the position and the reason.
  if (!q.Parse(text, e)) return "error at " + std::to_string(e.At) + ": " + e.Why;
  q.Bind(f);
  std::string r;
  for (size_t i = 0; i < f.Count(); ++i)
    if (q.Match(f, i, nullptr)) r += (r.empty() ? "" : ",") + std::to_string(i);
  return r;
}

// Amounts are stored in hundredths: "amount=640,00..1250" spans 64000 to 125000, and both ends
// belong to it, so records 0 and 1 pass. Conditions parted by blanks must all hold: "errors" gives
// 1 and 2, "type=01" gives 0 and 2, which leaves 2.
TEST(Query, EachKindOfCondition) {
  struct TCase {
    const char* Text;
    const char* Passing;
  } cases[] = {
      {"", "0,1,2,3"},
      {"type=01", "0,2"},
      {"TYPE=0*", "0,1,2,3"},
      {"number=105", "2"},
      {"number=100..200", "0,2"},
      {"number>=202", "1,3"},
      {"number<105", "0"},
      {"amount>=1000", "0"},
      {"amount=640", "1"},
      {"amount=640,00..1250", "0,1"},
      {"amount<0", "3"},
      {"amount=1000..", "0"},
      {"amount=0", ""},  // an amount that cannot be read meets no comparison
      {"date=01.12.2026", "0"},
      {"date=2026-12-01", "0"},
      {"date=01.12..05.12", "0,1"},
      {"date=30.12..02.01", "3"},  // over the year's end
      {"date>=05.12.2026", "1"},
      {"date=\"\"", "2"},
      {"payer=K00017", "0,3"},
      {"payer=\"\"", "2"},
      {"!payer=K00017", "1,2"},
      {"payee=B004*", "0,1,2,3"},
      {"payee=\"B004*\"", ""},  // quoted, the star is itself
      {"errors", "1,2"},
      {"clean", "0,3"},
      {"errors type=01", "2"},
      {"  clean   number>200  ", "3"},
  };
  for (const auto& c : cases) EXPECT_EQ(Passing(c.Text), c.Passing) << c.Text;
}

TEST(Query, TextsThatCannotBeReadSayWhere) {
  struct TCase {
    const char* Text;
    // Counted from 0: in "type=01 amount>=x" the second condition starts at 8, its sign at 14 and
    // the bad value at 16. Where something is missing at the end, as in "amount", the place is the
    // length of the text, 6.
    size_t At;  // in characters
    const char* Says;
  } cases[] = {
      {"tipe=01", 0, "unknown field «tipe»"},
      {"type=01 amount>=x", 16, "an amount is digits"},
      {"amount=1.234", 7, "an amount is digits"},
      {"type>01", 4, "type is compared with = only"},
      {"errors=1", 6, "errors takes no value"},
      {"amount", 6, "amount needs a comparison"},
      {"payer=\"K0", 6, "the quote is not closed"},
      {"payer=\"K0\"x", 10, "a blank must follow"},
      {"date=32.12", 5, "a day is"},
      {"date=01.12..05.12.2026", 5, "both ends of a range of days"},
      {"amount=200..100", 7, "the range ends before it begins"},
      {"number=1.5", 7, "a document number is an integer"},
      {"number=5..x", 10, "a document number is an integer"},
      {"type=01 тип=1", 8, "unknown field «тип»"},
      {"text=ы amount>x", 14, "an amount is digits"},  // places count characters, not bytes
  };
  for (const auto& c : cases) {
    TDocQuery q;
    TQueryError e;
    EXPECT_FALSE(q.Parse(c.Text, e)) << c.Text;
    EXPECT_EQ(e.At, c.At) << c.Text;
    EXPECT_NE(e.Why.find(c.Says), std::string::npos) << c.Text << ": " << e.Why;
    // The first condition of "type=01 amount>=x" reads well, yet nothing of it may stay in the
    // query after the failure.
    EXPECT_TRUE(q.Empty()) << c.Text;
  }
}

// The panel's counts are check's grouping over the same records: a filled
// record groups as the parsed one does.
TEST(Query, FieldsGroupAsTheReportGroups) {
  TDocFields f = Fields();
  report::TGroupTallies fromFields, fromRecords;
  // One record serves every index, so Fill has to overwrite what the document before left in it,
  // such as the payer K00023 of record 1 before the blank one of record 2.
  report::TDocRecord r;
  for (size_t i = 0; i < f.Count(); ++i) {
    f.Fill(i, r);
    report::AddToGroup(fromFields, report::TGroupField::Payer, r);
  }
  report::TDocRecord unreadable = Doc("01", 105, "", 0, "", false);
  // The words differ from those in Fields; the tallies are expected to be equal all the same,
  // since they count parse errors and don't keep their text.
  unreadable.ParseError = "x";
  unreadable.AmountUnreadable = true;
  for (const auto& d : {Doc("01", 101, "2026-12-01", 125000, "K00017", false),
                        Doc("02", 202, "2026-12-05", 64000, "K00023", true), unreadable,
                        Doc("09", 1231, "2025-12-31", -5, "K00017", false)})
    report::AddToGroup(fromRecords, report::TGroupField::Payer, d);
  // The loop below walks the groups of fromRecords only, so a group found just in fromFields would
  // show up nowhere but here.
  ASSERT_EQ(fromFields.size(), fromRecords.size());
  for (const auto& [value, t] : fromRecords) {
    const report::TTally& u = fromFields[value];
    EXPECT_EQ(u.Documents, t.Documents) << value;
    EXPECT_EQ(u.Clean, t.Clean) << value;
    EXPECT_EQ(u.WithParseError, t.WithParseError) << value;
    EXPECT_EQ(u.SumClean, t.SumClean) << value;
    EXPECT_EQ(u.SumWithErrors, t.SumWithErrors) << value;
    EXPECT_EQ(u.AmountsNotReadable, t.AmountsNotReadable) << value;
  }
  // Counted in and out again, a tally is where it began.
  report::TTally t;
  // Count without arguments is the number of documents; with an index and a tally it adds that
  // document to the tally, and Uncount takes it out.
  for (size_t i = 0; i < f.Count(); ++i) f.Count(i, t);
  for (size_t i = 0; i < f.Count(); ++i) f.Uncount(i, t);
  EXPECT_EQ(t.Documents, 0);
  EXPECT_EQ(t.Clean, 0);
  EXPECT_EQ(t.SumClean, 0);
  EXPECT_EQ(t.SumWithErrors, 0);
  EXPECT_EQ(t.AmountsNotReadable, 0);
}

}  // namespace
}  // namespace host
