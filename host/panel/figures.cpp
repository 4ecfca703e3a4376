#include "host/panel/figures.h"

#include <cstdlib>

#include "host/term/files.h"
#include "host/term/streams.h"
#include "host/texts/texts.h"

namespace host {

TDocFigures TDocFigures::None(const std::string& why, int code) {
  TDocFigures f;
  f.Failure = why;
  f.FailureCode = code;
  return f;
}

uint32_t TDocFields::Keep(const std::string& text) {
  auto hit = TextIds.find(text);
  if (hit != TextIds.end()) return hit->second;
  Texts.push_back(text);
  return TextIds.emplace(text, static_cast<uint32_t>(Texts.size() - 1)).first->second;
}

void TDocFields::Add(const report::TDocRecord& r) {
  Number.push_back(r.Number);
  Date.push_back(r.DateValue);
  Amount.push_back(r.Amount);
  Flags.push_back(static_cast<uint8_t>((r.HasErrors() ? kErrors : 0) | (r.ParseError.empty() ? 0 : kParseError) |
                                       (r.ErrCount > 0 ? kTagErrors : 0) | (r.AmountUnreadable ? kUnreadable : 0)));
  const std::string* texts[FieldCount] = {&r.Type, &r.Payer, &r.Payee, &r.Creator, &r.Date};
  for (int t = 0; t < FieldCount; ++t) {
    // A file mostly holds few values of each, in runs.
    std::vector<uint32_t>& ids = Ids[t];
    if (!ids.empty() && Texts[ids.back()] == *texts[t])
      ids.push_back(ids.back());
    else
      ids.push_back(Keep(*texts[t]));
  }
}

int64_t TDocFields::Find(const std::string& text) const {
  auto hit = TextIds.find(text);
  return hit == TextIds.end() ? -1 : static_cast<int64_t>(hit->second);
}

void TDocFields::Fill(size_t i, report::TDocRecord& r) const {
  r.Index = i;
  r.Line = i + 2;
  r.Number = Number[i];
  r.DateValue = Date[i];
  r.Amount = Amount[i];
  r.AmountUnreadable = (Flags[i] & kUnreadable) != 0;
  // Only whether there is an error is known here, not its text.
  if ((Flags[i] & kParseError) != 0)
    r.ParseError = "!";
  else
    r.ParseError.clear();
  r.ErrCount = (Flags[i] & kTagErrors) != 0 ? 1 : 0;
  r.Type = Texts[Ids[Type][i]];
  r.Payer = Texts[Ids[Payer][i]];
  r.Payee = Texts[Ids[Payee][i]];
  r.Creator = Texts[Ids[Creator][i]];
  r.Date = Texts[Ids[DateText][i]];
}

void TDocFields::Count(size_t i, report::TTally& t) const {
  // What TTally::Add reads of a record, and no more: this runs for every
  // document a filter shows.
  static thread_local report::TDocRecord r;
  r.ParseError.assign((Flags[i] & kParseError) != 0 ? "!" : "");
  r.ErrCount = (Flags[i] & kTagErrors) != 0 ? 1 : 0;
  r.AmountUnreadable = (Flags[i] & kUnreadable) != 0;
  r.Amount = Amount[i];
  t.Add(r);
}

void TDocFields::Uncount(size_t i, report::TTally& t) const {
  // TTally::Add turned round.
  --t.Documents;
  if ((Flags[i] & kParseError) != 0) --t.WithParseError;
  if ((Flags[i] & kTagErrors) != 0) --t.WithTagErrors;
  if ((Flags[i] & kUnreadable) != 0) --t.AmountsNotReadable;
  if ((Flags[i] & kErrors) != 0) {
    report::AddMoney(t.SumWithErrors, -Amount[i]);
  } else {
    --t.Clean;
    report::AddMoney(t.SumClean, -Amount[i]);
  }
}

namespace {

// ReadFigures, or with whole false ReadTotals.
TDocFigures Reading(const std::string& path, const std::string& moduleDir, const std::vector<std::string>& messages,
                    const report::TDocFilter& filter, const std::string& shown, TReadProgress* progress, bool whole,
                    bool alone = false) {
  try {
    // One core fewer than a report takes: the panel reads beside the module's
    // listing.
    report::TReadPlan plan = report::TReadPlan::FromEnvironment();
    if (plan.Workers > 1) --plan.Workers;
    if (alone && std::getenv("JX_REPORT_WORKERS") == nullptr) plan.Workers = 1;
    auto source =
        std::make_shared<report::TDocSource>(path, JoinPath(moduleDir, "zven3.ini"), messages, shown, plan);
    report::TDocSource& src = *source;
    TDocFigures f;
    f.Source = source;
    // The panel asks for documents again while it lives: their lines stay.
    if (whole) src.Hold();
    const bool passes = whole || filter.Active();
    // How far it has come, every few thousand documents: while the file is
    // read, its bytes taken of its size; then the documents of all of them.
    // A reading told to stop ends there.
    struct TStopped {};
    auto tell = [progress](size_t done, size_t all) {
      progress->Done = done;
      progress->All = all;
      if (progress->Tick) progress->Tick(*progress);
      if (progress->Stop.load(std::memory_order_relaxed)) throw TStopped();
    };
    try {
      // The panel shows how many documents have errors, never their texts:
      // none is parsed whole for them.
      report::WalkSummaries(src, [&](const report::TDocRecord& doc) {
        if (progress != nullptr && (doc.Index & 4095) == 0)
          tell(static_cast<size_t>(src.BytesTaken()), static_cast<size_t>(src.FileSize()));
        const bool pass = filter.Match(doc);
        if (whole) {
          f.Errors.push_back(doc.HasErrors());
          f.Fields.Add(doc);
        }
        if (passes) f.Pass.push_back(pass);
        if (pass) f.Tally.Add(doc);
      }, nullptr, nullptr, /*ErrorTexts=*/false, /*Texts=*/whole || filter.HasType);
      if (progress != nullptr) tell(src.Count(), src.Count());
    } catch (const TStopped&) {
      return TDocFigures::None(Say(TText::ReadingStopped), ExitCancelled);
    }
    f.Stamp = src.FileStamp();
    f.Read = true;
    if (!whole) f.Source.reset();
    return f;
  } catch (const EHost& e) {
    return TDocFigures::None(e.what(), e.Code);
  }
}

}  // namespace

TDocFigures ReadFigures(const std::string& path, const std::string& moduleDir, const std::vector<std::string>& messages,
                        const report::TDocFilter& filter, const std::string& shown, TReadProgress* progress) {
  return Reading(path, moduleDir, messages, filter, shown, progress, true);
}

TDocFigures ReadTotals(const std::string& path, const std::string& moduleDir, const report::TDocFilter& filter,
                       const std::string& shown, TReadProgress* progress, bool beside) {
  return Reading(path, moduleDir, {}, filter, shown, progress, false, beside);
}

}  // namespace host
