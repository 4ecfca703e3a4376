/*
 * Counts documents and their amounts into tallies and writes the outcome as text or as one JSON
 * object. A document given to the report enters the overall tally, its type's tally and one table
 * per chosen field, then a table of keys that finds repeats; if it has errors it is written out at
 * once. Totals, groups and warnings stay in memory until the end. The output is built from pieces
 * that fit only in order: Begin, Add for each document, then Finish once. The tally helpers need
 * no report object, so merged tallies can be written through them too.
 */
#include "host/report/checkreport.h"

#include <cstdio>

#include "host/report/jsonout.h"
#include "host/texts/texts.h"

namespace host::report {

// The two error counts may overlap: a document with both a parse error and a tag error raises each
// of them but Documents only once. Documents minus Clean is therefore the number with errors, not
// the sum of the two counts.
void TTally::Add(const TDocRecord& r) {
  ++Documents;
  if (!r.ParseError.empty()) ++WithParseError;
  if (r.ErrCount > 0) ++WithTagErrors;
  if (r.AmountUnreadable) ++AmountsNotReadable;
  if (!r.HasErrors()) ++Clean;
  // The document is already counted above, perhaps as clean, but its amount enters neither sum.
  // Clean can thus include documents whose money is missing from SumClean.
  if (r.AmountUnreadable) return;
  AddMoney(r.HasErrors() ? SumWithErrors : SumClean, r.Amount);
}

// Adds field by field, so a field added to TTally needs its line here or merged reports lose it.
void TTally::Merge(const TTally& o) {
  Documents += o.Documents;
  Clean += o.Clean;
  WithParseError += o.WithParseError;
  WithTagErrors += o.WithTagErrors;
  AmountsNotReadable += o.AmountsNotReadable;
  AddMoney(SumClean, o.SumClean);
  AddMoney(SumWithErrors, o.SumWithErrors);
}

void MergeTallies(std::map<std::string, TTally>& into, const std::map<std::string, TTally>& o) {
  // A key that into lacks starts as an empty tally and so ends up equal to the one from o.
  for (const auto& [key, tally] : o) into[key].Merge(tally);
}

namespace {

struct TFieldName {
  TGroupField Field;
  const char* Name;
  TText Heading;  // of the field's list in the text report
};
// Names, headings and parsing all read this table. A new TGroupField needs a row here and a case
// in GroupValue; without the row its name comes out empty and its heading falls back to that of
// the type.
const TFieldName kFields[] = {{TGroupField::Type, "type", TText::ByType},
                              {TGroupField::Payer, "payer", TText::ByPayer},
                              {TGroupField::Payee, "payee", TText::ByPayee},
                              {TGroupField::Creator, "creator", TText::ByCreator},
                              {TGroupField::Date, "date", TText::ByDate}};

}  // namespace

TText GroupHeading(TGroupField field) {
  for (const auto& f : kFields)
    if (f.Field == field) return f.Heading;
  return TText::ByType;
}

TJsonValue TotalsJson(const TTally& t) {
  TJsonValue j;
  j["documents"] = t.Documents;
  j["clean"] = t.Clean;
  j["with_parse_error"] = t.WithParseError;
  j["with_tag_errors"] = t.WithTagErrors;
  j["sum_clean"] = MoneyText(t.SumClean);
  j["sum_with_errors"] = MoneyText(t.SumWithErrors);
  j["amounts_not_readable"] = t.AmountsNotReadable;
  return j;
}

// The tally kept under a type or a group's value. The JSON names of the
// key and of the clean sum differ between the two tables ("type" and "sum",
// "value" and "sum_clean"): readers of the report know them so.
TJsonValue TallyJson(const char* keyName, const std::string& key, const char* sumName, const TTally& tally) {
  TJsonValue e;
  e[keyName] = key;
  e["documents"] = tally.Documents;
  e["clean"] = tally.Clean;
  e[sumName] = MoneyText(tally.SumClean);
  e["sum_with_errors"] = MoneyText(tally.SumWithErrors);
  return e;
}

// An empty key gets the wording for "none", so documents without a value still have a visible
// line.
std::string TallyLine(const std::string& key, const TTally& tally) {
  return "  " +
         Say(TText::TallyLine, key.empty() ? Say(TText::NoneValue) : TerminalText(key),
             SayCount(TText::DocumentsCount, tally.Documents), MoneyText(tally.SumClean),
             MoneyText(tally.SumWithErrors)) +
         "\n";
}

// The groups run parallel to groupBy: groups[g] holds the tallies of groupBy[g], so there must be
// at least as many tables as fields. Lines follow the byte order of the keys, as the maps keep
// them.
std::string TalliesText(const TTally& all, const std::map<std::string, TTally>& byType,
                        const std::vector<TGroupField>& groupBy, const std::vector<TGroupTallies>& groups) {
  std::string t;
  t += Say(TText::CheckDocuments, std::to_string(all.Documents), std::to_string(all.Clean),
           std::to_string(all.WithParseError), std::to_string(all.WithTagErrors)) +
       "\n";
  t += Say(TText::CheckSumClean, MoneyText(all.SumClean)) + "\n";
  t += Say(TText::CheckSumErrors, MoneyText(all.SumWithErrors)) + "\n";
  if (all.AmountsNotReadable > 0) t += Say(TText::TotalsUnreadable, std::to_string(all.AmountsNotReadable)) + "\n";
  if (!byType.empty()) {
    t += Say(TText::ByType) + "\n";
    for (const auto& [type, tally] : byType) t += TallyLine(type, tally);
  }
  for (size_t g = 0; g < groupBy.size(); ++g) {
    t += Say(GroupHeading(groupBy[g])) + "\n";
    for (const auto& [value, tally] : groups[g]) t += TallyLine(value, tally);
  }
  return t;
}

// The match is exact, case included; field is left untouched when the name is unknown.
bool ParseGroupField(const std::string& name, TGroupField& field) {
  for (const auto& f : kFields)
    if (name == f.Name) {
      field = f.Field;
      return true;
    }
  return false;
}

const char* GroupFieldName(TGroupField field) {
  for (const auto& f : kFields)
    if (f.Field == field) return f.Name;
  return "";
}

std::vector<std::string> GroupFieldNames() {
  std::vector<std::string> r;
  for (const auto& f : kFields) r.push_back(f.Name);
  return r;
}

// Returns a reference into the record, valid only while r lives and is not refilled. Date here is
// the document's text, unlike the numeric DateValue used in its key.
const std::string& GroupValue(const TDocRecord& r, TGroupField field) {
  switch (field) {
    case TGroupField::Type: return r.Type;
    case TGroupField::Payer: return r.Payer;
    case TGroupField::Payee: return r.Payee;
    case TGroupField::Creator: return r.Creator;
    case TGroupField::Date: return r.Date;
  }
  return r.Type;
}

void AddToGroup(TGroupTallies& groups, TGroupField field, const TDocRecord& r) { groups[GroupValue(r, field)].Add(r); }

TDocKey KeyOf(const TDocRecord& r) {
  TDocKey k;
  k.Number = r.Number;
  k.Date = r.DateValue;
  k.Type = r.Type;
  return k;
}

// The type goes in raw because the warning may end up in JSON; for the text report Finish passes
// the whole warning through TerminalText.
std::string KeyText(const TDocKey& k) {
  std::string date = IsoDate(k.Date);
  return Say(TText::DocKey, std::to_string(k.Number), k.Type.empty() ? Say(TText::NoneValue) : k.Type,
             date.empty() ? Say(TText::NoneValue) : date);
}

// The lambda holds out by reference, so the output must outlive the report.
TCheckReport::TCheckReport(TOutput& out, bool json, std::vector<TGroupField> groupBy, std::string fileName)
    : TCheckReport([&out](std::string_view bytes) { out.Write(bytes); }, json, std::move(groupBy),
                   std::move(fileName)) {}

// Groups takes its size from the member GroupBy, since the parameter has been moved from by then.
// This relies on GroupBy being declared before Groups in the class.
TCheckReport::TCheckReport(std::function<void(std::string_view)> write, bool json, std::vector<TGroupField> groupBy,
                           std::string fileName)
    : Out(std::move(write)), Json(json), GroupBy(std::move(groupBy)), FileName(std::move(fileName)), Groups(GroupBy.size()) {}

TCheckReport::~TCheckReport() = default;

void TCheckReport::Begin() {
  if (Json)
    Out("{\"file\": " + JsonText(FileName) + ",\n\"documents\": [");
  else
    Out(Say(TText::CheckOf, TerminalText(FileName)) + "\n");
}

void TCheckReport::Add(const TDocRecord& r) {
  All.Add(r);
  ByType[r.Type].Add(r);
  for (size_t g = 0; g < GroupBy.size(); ++g) AddToGroup(Groups[g], GroupBy[g], r);
  const TDocKey key = KeyOf(r);
  // A document with no number, date or type has nothing to be recognised by, so two such documents
  // are not reported as duplicates.
  if (!key.Empty()) {
    bool added = false;
    // The reference points into the table's slots, which a later Get may move, so it is used
    // before the next call.
    size_t& first = FirstLine.Get(key, added);
    if (added) {
      first = r.Line;
    } else {
      ++DuplicateCount;
      // The text names the first few, as the other warnings do; JSON all.
      if (Json || Duplicates.size() < kListedDuplicates)
        Duplicates.push_back(Say(TText::SameDocument, std::to_string(first), std::to_string(r.Line), KeyText(key)));
    }
  }
  if (r.HasErrors()) WriteDocument(r);
}

void TCheckReport::WriteDocument(const TDocRecord& r) {
  if (Json) {
    TJsonValue d;
    d["index"] = r.Index;
    d["line"] = r.Line;
    d["number"] = r.Number;
    d["type"] = r.Type;
    d["date"] = r.Date;
    d["amount"] = AmountJson(r);
    d["errors"] = r.Errors;
    d["parse_error"] = r.ParseError.empty() ? TJsonValue(nullptr) : TJsonValue(r.ParseError);
    // The separator goes before the object, as it is not known whether another will follow;
    // Reported is still 0 for the first.
    Out(std::string(Reported ? ",\n" : "\n") + JsonText(d));
  } else {
    std::string t =
        Say(TText::CheckDocLine, std::to_string(r.Line), std::to_string(r.Index),
            Say(TText::DocSummary, std::to_string(r.Number), TerminalText(r.Type), AmountWords(r))) +
        "\n";
    if (!r.ParseError.empty()) t += "  " + Say(TText::ParseErrorLine, TerminalText(r.ParseError)) + "\n";
    for (const auto& e : r.Errors) t += "  " + TerminalText(e) + "\n";
    Out(t);
  }
  ++Reported;
}

std::vector<std::string> TCheckReport::AllWarnings(const std::vector<std::string>& fileWarnings) const {
  std::vector<std::string> warnings = fileWarnings;
  warnings.insert(warnings.end(), Duplicates.begin(), Duplicates.end());
  // With 8 repeats the text report keeps 5 and adds a line for the other 3. For JSON the two
  // numbers are equal and no such line appears.
  if (DuplicateCount > Duplicates.size())
    warnings.push_back(SayCount(TText::MoreDuplicates, static_cast<int64_t>(DuplicateCount - Duplicates.size())));
  return warnings;
}

void TCheckReport::Finish(const std::vector<std::string>& fileWarnings, const TDocFilter& filter) {
  const std::vector<std::string> warnings = AllWarnings(fileWarnings);
  std::string none;
  // An empty result is explained in one of two ways: the filter matched nothing, or the file holds
  // no document.
  if (All.Documents == 0)
    none = filter.Active() ? Say(TText::NoMatch, filter.Describe()) : Say(TText::NoDocumentInFile);
  if (Json) {
    // Closes the array that Begin opened; with no document written it stays "[]".
    std::string t = std::string(Reported ? "\n" : "") + "],\n\"totals\": " + JsonText(TotalsJson(All));
    TJsonValue types = TJsonValue::array();
    for (const auto& [type, tally] : ByType) types.push_back(TallyJson("type", type, "sum", tally));
    t += ",\n\"by_type\": " + JsonText(types);
    TJsonValue groups = TJsonValue::object();
    for (size_t g = 0; g < GroupBy.size(); ++g) {
      TJsonValue list = TJsonValue::array();
      for (const auto& [value, tally] : Groups[g]) list.push_back(TallyJson("value", value, "sum_clean", tally));
      groups[GroupFieldName(GroupBy[g])] = list;
    }
    t += ",\n\"groups\": " + JsonText(groups);
    t += ",\n\"filter\": " + JsonText(filter.Describe());
    t += ",\n\"note\": " + (none.empty() ? std::string("null") : JsonText(none));
    t += ",\n\"warnings\": " + JsonText(TJsonValue(warnings)) + "}\n";
    Out(t);
    return;
  }
  std::string t;
  if (!none.empty()) t += none + "\n";
  for (const auto& w : warnings) t += Say(TText::WarningLine, TerminalText(w)) + "\n";
  t += TalliesText(All, ByType, GroupBy, Groups);
  Out(t);
}

}  // namespace host::report
