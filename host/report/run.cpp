/*
 * Runs the check, export and diff commands, and works out which documents pass the filter for
 * list. Each command settles its options first, then opens the output and only then the inputs, so
 * a usage error is raised before any output is opened. Records go from the source into a report,
 * an exporter or a comparison that writes to the output, and Commit follows the last write.
 * Refusals are thrown as EHost; findings show in the returned exit code.
 */
#include "host/report/run.h"

#include "host/report/checkreport.h"
#include "host/report/diff.h"
#include "host/report/export.h"
#include "host/term/cleanup.h"
#include "host/term/files.h"
#include "host/term/outfile.h"
#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host::report {

namespace {

// Opens a documents file named on the command line.
std::unique_ptr<TDocSource> OpenSource(const std::string& arg, const TModuleFiles& module) {
  std::string path = DosPathOfArg(arg);
  // Tested before IsFile so that a folder gets its own message; both errors name the argument as
  // typed, not the converted path.
  if (IsDir(path)) throw EHost(ExitNotFound, arg + " is a folder");
  if (!IsFile(path)) throw EHost(ExitNotFound, arg + ": no such file");
  return std::make_unique<TDocSource>(path, DictionaryOf(module), module.Messages(), arg);
}

std::unique_ptr<TOutput> OutputOf(const TReportArgs& a) {
  std::vector<TInputFile> inputs;
  for (const auto& f : a.Files) inputs.push_back({DosPathOfArg(f), f});
  // Qualified because the one-argument OutputOf here hides the outer function of the same name.
  return report::OutputOf(a.Output, inputs);
}

void Warn(const std::vector<std::string>& warnings) {
  for (const auto& w : warnings) Note(Say(TText::WarningLine, TerminalText(w)));
}

}  // namespace

std::unique_ptr<TOutput> OutputOf(const std::string& path, const std::vector<TInputFile>& inputs) {
  return std::make_unique<TOutput>(path == "-" ? std::string() : path, inputs);
}

std::string DictionaryOf(const TModuleFiles& module) { return JoinPath(module.Dir, "zven3.ini"); }

// Cuts after the last separator of either kind: "days/01.txt" has it at 4 and gives "01.txt". A
// name without one is returned whole.
std::string ShownName(const std::string& arg) {
  size_t cut = arg.find_last_of("/\\");
  return cut == std::string::npos ? arg : arg.substr(cut + 1);
}

std::vector<TGroupField> GroupsOf(const TReportArgs& a) {
  std::vector<TGroupField> groups;
  for (const auto& g : a.GroupBy) {
    TGroupField f;
    if (!ParseGroupField(g, f))
      throw EHost(ExitUsage, Say(TText::GroupByChoice, Alternatives(GroupFieldNames()), g));
    groups.push_back(f);
  }
  return groups;
}

TDocFilter FilterOf(const TReportArgs& a) {
  TDocFilter f;
  f.ErrorsOnly = a.Errors;
  f.HasType = a.HasType;
  f.Type = a.Type;
  f.HasNumber = a.HasNumber;
  // The number is parsed only when one was given; otherwise f.Number keeps its default.
  if (a.HasNumber && !ParseDocNumber(a.Number, f.Number))
    throw EHost(ExitUsage, Say(TText::NumberInDigits, a.Number));
  return f;
}

int RunCheck(const TReportArgs& a, const TModuleFiles& module) {
  if (a.Files.size() != 1) throw EHost(ExitUsage, "check takes one FILE");
  TDocFilter filter = FilterOf(a);
  std::vector<TGroupField> groups = GroupsOf(a);
  // Stands before the output is opened, so RemovePendingOutputs is called also when a later step
  // throws or the run ends through RunCleanup. Locals end in reverse order, so it runs after the
  // output object is gone.
  TCleanup pending(RemovePendingOutputs);
  auto output = OutputOf(a);
  TOutput& out = *output;
  auto src = OpenSource(a.Files[0], module);
  TCheckReport rep(out, a.Json, groups, ShownName(a.Files[0]));
  rep.Begin();
  // Of a clean document the report reads the key, the figures and the texts
  // it groups by; a document with errors is shown with all of its texts.
  unsigned keep = 0;
  for (TGroupField g : groups) {
    if (g == TGroupField::Payer) keep |= kKeepPayer;
    if (g == TGroupField::Payee) keep |= kKeepPayee;
    if (g == TGroupField::Creator) keep |= kKeepCreator;
    if (g == TGroupField::Date) keep |= kKeepDate;
  }
  WalkKeyedSummaries(
      *src, [&rep](const TDocRecord& r) { rep.Add(r); }, &filter, [&rep](const TDocRecord& r) { rep.Coming(r); },
      keep);
  rep.Finish(src->Warnings(), filter);
  out.Commit();
  const TTally& t = rep.Totals();
  // With 5 documents of which 4 are clean the run answers ExitDocErrors; with none, 0 > 0 fails
  // and it is ExitOk. The report is committed either way.
  return t.Documents > t.Clean ? ExitDocErrors : ExitOk;
}

int RunExport(const TReportArgs& a, const TModuleFiles& module) {
  if (a.Files.size() != 1) throw EHost(ExitUsage, "export takes one FILE");
  // Equal flags mean both formats or neither, and both cases are refused.
  if (a.Csv == a.Json) throw EHost(ExitUsage, Say(TText::ExportOneFormat));
  TCsvEncoding enc;
  if (!ParseCsvEncoding(a.Encoding, enc))
    throw EHost(ExitUsage, Say(TText::EncodingChoice, a.Encoding));
  TDocFilter filter = FilterOf(a);
  TCleanup pending(RemovePendingOutputs);
  auto output = OutputOf(a);
  TOutput& out = *output;
  auto src = OpenSource(a.Files[0], module);
  TExporter ex(out, a.Json, enc, a.KeepFormulas);
  ExportAll(*src, ex, &filter);
  ex.Finish();
  out.Commit();
  Warn(src->Warnings());
  if (ex.Lost() > 0)
    Note(Say(TText::WarningLine, Say(TText::WarnCp1251Lost, std::to_string(ex.Lost()))));
  // An export without rows still ends in ExitOk; the note is given only when a filter could be the
  // reason.
  if (ex.Rows() == 0 && filter.Active()) Note(Say(TText::NoMatch, filter.Describe()));
  return ExitOk;
}

int RunDiff(const TReportArgs& a, const TModuleFiles& module) {
  if (a.Files.size() != 2) throw EHost(ExitUsage, "diff takes OLD and NEW");
  TDocFilter filter = FilterOf(a);
  TCleanup pending(RemovePendingOutputs);
  auto output = OutputOf(a);
  TOutput& out = *output;
  auto oldSrc = OpenSource(a.Files[0], module);
  auto newSrc = OpenSource(a.Files[1], module);
  // The order matters: the first file is the old side, the second the new, here and in the names
  // passed to Write.
  TDiff d(*oldSrc, *newSrc, filter);
  d.Write(out, a.Json, ShownName(a.Files[0]), ShownName(a.Files[1]), filter);
  out.Commit();
  Warn(oldSrc->Warnings());
  Warn(newSrc->Warnings());
  return d.Differ() ? ExitFilesDiffer : ExitOk;
}

TListFilter::TListFilter(const std::string& path, const TModuleFiles& module, const TDocFilter& filter) {
  auto src = OpenSource(path, module);
  // The walk gets no filter, so a rejected record also pushes its verdict and positions in Pass
  // stay in step with the records walked. Filter is used only during this walk and need not
  // outlive the constructor.
  WalkSummaries(*src, [this, &filter](const TDocRecord& r) { Pass.push_back(filter.Match(r)); });
}

TListFilter::~TListFilter() = default;

// An index past the last record walked does not pass: with 3 verdicts, Match(3) is false.
bool TListFilter::Match(size_t index) { return index < Pass.size() && Pass[index]; }

}  // namespace host::report
