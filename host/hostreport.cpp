/*
 * Carries out the check, export and diff commands on documents files, and works out which
 * documents a filtered list may show. Each command validates its arguments first, then opens its
 * sources, writes through a TOutput and commits it once everything is written; its exit code tells
 * the outcome. Errors of the report code are turned into EHost on the way out, keeping their code
 * and text.
 */
#include "host/hostreport.h"

#include "host/hostbase.h"
#include "host/hostfs.h"
#include "host/hostsvc.h"
#include "host/hosttext.h"
#include "host/report/checkreport.h"
#include "host/report/diff.h"
#include "host/report/export.h"
#include "host/report/outfile.h"

namespace host {

namespace {

std::string DictPath(const std::string& moduleDir) { return JoinPath(moduleDir, "zven3.ini"); }

// Opens a documents file named on the command line; the report's own errors
// become the host's.
std::unique_ptr<report::TDocSource> OpenSource(const std::string& arg, const std::string& moduleDir) {
  std::string path = DosPathOfArg(arg);
  // Folders are tested first so that they get their own message instead of "no such file".
  if (IsDir(path)) throw EHost(ExitNotFound, arg + " is a folder");
  if (!IsFile(path)) throw EHost(ExitNotFound, arg + ": no such file");
  try {
    return std::make_unique<report::TDocSource>(path, DictPath(moduleDir), ModuleMessages());
  } catch (const report::EReport& e) {
    throw EHost(e.Code, e.what());
  }
}

// Reports name a file by its name alone, so they read the same wherever the
// file lies.
std::string ShownName(const std::string& arg) {
  // Both separators count: "in/old\a.txt" gives "a.txt".
  size_t cut = arg.find_last_of("/\\");
  return cut == std::string::npos ? arg : arg.substr(cut + 1);
}

// Export and diff call this after the commit, so notes come once the output is complete; check
// hands its warnings to the report instead.
void Warn(const std::vector<std::string>& warnings) {
  for (const auto& w : warnings) Note("warning: " + report::TerminalText(w));
}

// Runs fn, turning the report's errors into the host's.
template <class F>
int Guarded(F fn) {
  try {
    return fn();
  } catch (const report::EReport& e) {
    throw EHost(e.Code, e.what());
  }
}

}  // namespace

report::TDocFilter FilterOf(const TReportArgs& a) {
  report::TDocFilter f;
  f.ErrorsOnly = a.Errors;
  f.HasType = a.HasType;
  f.Type = a.Type;
  f.HasNumber = a.HasNumber;
  // The number is parsed only when one was given. The commands call this before opening a file, so
  // a bad number is reported ahead of a missing file.
  if (a.HasNumber && !report::ParseDocNumber(a.Number, f.Number))
    throw EHost(ExitUsage, Say(TText::NumberInDigits, a.Number));
  return f;
}

int RunCheck(const TReportArgs& a, const std::string& moduleDir) {
  if (a.Files.size() != 1) throw EHost(ExitUsage, "check takes one FILE");
  report::TDocFilter filter = FilterOf(a);
  std::vector<report::TGroupField> groups;
  for (const auto& g : a.GroupBy) {
    report::TGroupField f;
    if (!report::ParseGroupField(g, f))
      throw EHost(ExitUsage, Say(TText::GroupByChoice, g));
    groups.push_back(f);
  }
  auto src = OpenSource(a.Files[0], moduleDir);
  // Registered before the TOutput exists, so there is no moment when an unfinished output would be
  // left without its cleanup.
  AtCleanup([] { report::RemovePendingOutputs(); });
  return Guarded([&] {
    report::TOutput out(a.Output);
    report::TCheckReport rep(out, a.Json, groups, ShownName(a.Files[0]));
    rep.Begin();
    // One record is refilled for every document, so Add has to take what it needs before the next
    // turn.
    report::TDocRecord r;
    for (size_t i = 0; i < src->Count(); ++i) {
      src->Summarize(i, r);
      if (filter.Match(r)) rep.Add(r);
    }
    rep.Finish(src->Warnings(), filter);
    // An error thrown before this point leaves the output uncommitted.
    out.Commit();
    const report::TTally& t = rep.Totals();
    // Only documents that passed the filter were added: 5 added with 4 clean gives ExitDocErrors,
    // while none added gives ExitOk.
    return t.Documents > t.Clean ? ExitDocErrors : ExitOk;
  });
}

int RunExport(const TReportArgs& a, const std::string& moduleDir) {
  if (a.Files.size() != 1) throw EHost(ExitUsage, "export takes one FILE");
  // Equal flags mean both formats or neither; exactly one must be chosen.
  if (a.Csv == a.Json) throw EHost(ExitUsage, Say(TText::ExportOneFormat));
  report::TCsvEncoding enc;
  if (!report::ParseCsvEncoding(a.Encoding, enc))
    throw EHost(ExitUsage, Say(TText::EncodingChoice, a.Encoding));
  report::TDocFilter filter = FilterOf(a);
  auto src = OpenSource(a.Files[0], moduleDir);
  AtCleanup([] { report::RemovePendingOutputs(); });
  return Guarded([&] {
    report::TOutput out(a.Output);
    report::TExporter ex(out, a.Json, enc);
    report::TDocRecord r;
    for (size_t i = 0; i < src->Count(); ++i) {
      src->Read(i, r, false);
      // LastTags belongs to the latest Read, so it is used before the next document is read.
      if (filter.Match(r)) ex.Add(r, src->LastTags());
    }
    ex.Finish();
    out.Commit();
    Warn(src->Warnings());
    if (ex.Lost() > 0)
      Note("warning: " + std::to_string(ex.Lost()) + " character(s) have no place in cp1251 and were written as ?");
    // An empty export is explained only when a filter was active; without one, the file simply had
    // no rows to give.
    if (ex.Rows() == 0 && filter.Active()) Note(Say(TText::NoMatch, filter.Describe()));
    return ExitOk;
  });
}

int RunDiff(const TReportArgs& a, const std::string& moduleDir) {
  if (a.Files.size() != 2) throw EHost(ExitUsage, "diff takes OLD and NEW");
  report::TDocFilter filter = FilterOf(a);
  auto oldSrc = OpenSource(a.Files[0], moduleDir);
  auto newSrc = OpenSource(a.Files[1], moduleDir);
  AtCleanup([] { report::RemovePendingOutputs(); });
  return Guarded([&] {
    // The comparison is set up before the output is opened, so an error here leaves no output
    // begun.
    report::TDiff d(*oldSrc, *newSrc, filter);
    report::TOutput out(a.Output);
    d.Write(out, a.Json, ShownName(a.Files[0]), ShownName(a.Files[1]), filter);
    out.Commit();
    Warn(oldSrc->Warnings());
    Warn(newSrc->Warnings());
    return d.Differ() ? ExitFilesDiffer : ExitOk;
  });
}

// Judges every document up front and keeps only the verdicts; the source is released when the
// constructor returns, and Match is a plain lookup. A document that cannot be summarized because
// of a report error makes construction fail with EHost.
TListFilter::TListFilter(const std::string& path, const std::string& moduleDir, const report::TDocFilter& filter) {
  auto src = OpenSource(path, moduleDir);
  Guarded([&] {
    report::TDocRecord r;
    Pass.resize(src->Count());
    for (size_t i = 0; i < src->Count(); ++i) {
      src->Summarize(i, r);
      Pass[i] = filter.Match(r);
    }
    return 0;
  });
}

TListFilter::~TListFilter() = default;

// An index past the last document does not match, so a caller with more items than the source had
// gets false for the extra ones.
bool TListFilter::Match(size_t index) { return index < Pass.size() && Pass[index]; }

}  // namespace host
