#include "host/report/many.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <set>

#include "host/report/htmlreport.h"
#include "host/report/jsonout.h"
#include "host/term/cleanup.h"
#include "host/term/crashstack.h"
#include "host/term/files.h"
#include "host/term/interrupt.h"
#include "host/term/outfile.h"
#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/term/threads.h"
#include "host/texts/texts.h"
#include "zven/zven.h"

#if JX_HOST_THREADS
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace host::report {

namespace {

// The page lists at most this many documents with errors of one file.
constexpr size_t kBrokenListed = 200;
// A file's report that waits holds at most this much in memory; the rest
// waits in a scratch file.
constexpr size_t kReportHeld = 1 << 20;

// One file to read, in the order given; a folder's files in name order.
struct TInput {
  std::string Path;         // as the host names files
  std::string Shown;        // as reports name it
  std::string Given;        // as the command line names it (a folder's file: the folder's text, then its name)
  int Folder = -1;          // the folder it was found in, of TInputs::Folders
  std::string Skip;         // why it is skipped before it is read (a folder in the folder)
  std::string NotRead;      // why it cannot be read (a name that is no file)
};

struct TInputs {
  std::vector<TInput> Files;
  std::vector<std::string> Folders;   // by name, as reports show them
  std::vector<std::string> Warnings;  // files given twice
  // The paths of the files read, for the output that must be none of them.
  std::vector<TInputFile> Paths() const {
    std::vector<TInputFile> r;
    for (const auto& f : Files)
      if (f.Skip.empty() && f.NotRead.empty()) r.push_back({f.Path, f.Given});
    return r;
  }
};

TInputs InputsOf(const std::vector<std::string>& args) {
  TInputs in;
  std::set<std::string> seen;
  auto add = [&](TInput f) {
    // The same file by another name (a link, another spelling) is the same.
    std::string id = FileIdentity(f.Path);
    if (id.empty()) id = f.Path;
    if (!seen.insert(id).second) {
      in.Warnings.push_back(Say(TText::ManyGivenTwice, f.Shown));
      return;
    }
    in.Files.push_back(std::move(f));
  };
  for (const std::string& arg : args) {
    const std::string path = DosPathOfArg(arg);
    const TFileKind kind = KindOf(path);
    if (kind != TFileKind::Folder) {
      TInput f;
      f.Path = path;
      f.Shown = ShownName(arg);
      f.Given = arg;
      if (kind == TFileKind::Missing) f.NotRead = Say(TText::NoSuchFile, arg);
      if (kind == TFileKind::Other) f.NotRead = Say(TText::NotAFile, arg);
      add(std::move(f));
      continue;
    }
    const int folder = static_cast<int>(in.Folders.size());
    // Named by its name alone, as files are ("month/" as "month").
    std::string name = arg;
    while (name.size() > 1 && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    in.Folders.push_back(ShownName(name));
    std::vector<TDirEntry> entries = ListDir(path);
    std::sort(entries.begin(), entries.end(),
              [](const TDirEntry& x, const TDirEntry& y) { return x.Name < y.Name; });
    for (const TDirEntry& e : entries) {
      TInput f;
      f.Path = JoinPath(path, e.Name);
      f.Shown = NameOf(ShownPath(f.Path));
      f.Given = name + "/" + f.Shown;
      f.Folder = folder;
      const TFileKind k = KindOf(f.Path);
      if (k == TFileKind::Folder) f.Skip = Say(TText::IsFolder, f.Shown);
      if (k != TFileKind::Folder && k != TFileKind::File) f.Skip = Say(TText::NotAFile, f.Shown);
      if (k == TFileKind::File) {
        // Only its documents files are the folder's inputs (and so no
        // output may be one of them); the first line says which they are.
        try {
          std::string head = ReadFileBytes(f.Path, 16);
          if (head.compare(0, 3, "\xEF\xBB\xBF") == 0) head.erase(0, 3);
          if (!IsZvenData(head.c_str())) f.Skip = Say(TText::NotDocuments, f.Shown);
        } catch (const EHost& e) {
          f.NotRead = e.what();
        }
      }
      add(std::move(f));
    }
  }
  return in;
}

// What check asks of each file.
struct TCheckJob {
  const TReportArgs& Args;
  const TModuleFiles& Module;
  const std::vector<TGroupField>& Groups;
  const TDocFilter& Filter;
  // The module's messages, read once on the run's thread before the
  // workers start.
  const std::vector<std::string>* Messages = nullptr;
  bool Page = false;            // the figures the page draws are kept
  bool Single = false;          // one file named: its failure is the run's
  std::atomic<uint64_t>* Documents = nullptr;  // documents taken, for the progress line
};

TBrokenDoc BrokenOf(const TDocRecord& r) {
  TBrokenDoc b;
  b.Line = r.Line;
  b.Number = r.Number;
  b.Type = r.Type;
  b.Amount = AmountWords(r);
  if (!r.ParseError.empty()) b.Errors.push_back(Say(TText::ParseErrorLine, r.ParseError));
  b.Errors.insert(b.Errors.end(), r.Errors.begin(), r.Errors.end());
  return b;
}

#if JX_HOST_THREADS
std::mutex& ScratchLock() {
  static std::mutex m;
  return m;
}
#endif

// Appends bytes to the report; what was held before goes to the scratch
// file first when it is long (the end always stays in memory).
void KeepReport(TFileResult& res, std::string_view bytes) {
  if (res.Report.size() >= kReportHeld) {
    if (!res.Spilled) {
#if JX_HOST_THREADS
      std::lock_guard<std::mutex> l(ScratchLock());
#endif
      res.Spilled = std::make_unique<TScratch>();
    }
    if (std::fwrite(res.Report.data(), 1, res.Report.size(), res.Spilled->File()) != res.Report.size())
      throw EHost(ExitNotFound, "cannot write a temporary file");
    res.Report.clear();
  }
  res.Report.append(bytes.data(), bytes.size());
}

// Writes what the scratch file holds of the report.
void WriteSpilled(TOutput& out, TFileResult& res) {
  if (!res.Spilled) return;
  std::FILE* f = res.Spilled->File();
  if (std::fflush(f) != 0 || std::fseek(f, 0, SEEK_SET) != 0)
    throw EHost(ExitNotFound, "cannot read back a temporary file");
  std::string chunk(1 << 20, '\0');
  size_t n = 0;
  while ((n = std::fread(&chunk[0], 1, chunk.size(), f)) > 0) out.Write(std::string_view(chunk.data(), n));
  if (std::ferror(f)) throw EHost(ExitNotFound, "cannot read back a temporary file");
  res.Spilled.reset();
}

TFileResult CheckOne(const TInput& in, const TCheckJob& job, const TReadPlan& plan) {
  TFileResult res;
  res.Shown = in.Shown;
  if (!in.Skip.empty() || !in.NotRead.empty()) {
    res.State = in.Skip.empty() ? TFileResult::NotRead : TFileResult::Skipped;
    res.Reason = in.Skip.empty() ? in.NotRead : in.Skip;
    return res;
  }
  try {
    TDocSource src(in.Path, DictionaryOf(job.Module), *job.Messages, in.Shown, plan);
    TCheckReport rep([&res](std::string_view bytes) { KeepReport(res, bytes); }, job.Args.Json, job.Groups,
                     in.Shown);
    rep.Begin();
    uint64_t taken = 0;
    WalkSummaries(
        src,
        [&](const TDocRecord& r) {
          rep.Add(r);
          if (job.Page) {
            AddToGroup(res.Days, TGroupField::Date, r);
            AddToGroup(res.Payers, TGroupField::Payer, r);
            AddToGroup(res.Payees, TGroupField::Payee, r);
            if (r.HasErrors() && res.BrokenCount++ < kBrokenListed) res.Broken.push_back(BrokenOf(r));
          }
          if ((++taken & 1023) == 0 && job.Documents) job.Documents->fetch_add(1024, std::memory_order_relaxed);
        },
        &job.Filter, [&rep](const TDocRecord& r) { rep.Coming(r); });
    rep.Finish(src.Warnings(), job.Filter);
    if (job.Documents) job.Documents->fetch_add(taken & 1023, std::memory_order_relaxed);
    res.Totals = rep.Totals();
    res.ByType = rep.TypeTallies();
    res.Groups = rep.GroupTallies();
    res.Warnings = rep.AllWarnings(src.Warnings());
  } catch (const EHost& e) {
    if (e.Code == ExitCancelled || job.Single) throw;
    res = TFileResult();
    res.Shown = in.Shown;
    // A file of a folder that is no documents file is not one of the month's.
    res.State = in.Folder >= 0 && e.Code == ExitRefused ? TFileResult::Skipped : TFileResult::NotRead;
    res.Reason = e.what();
  }
  return res;
}

// How the cores are shared: files side by side, each read by the workers
// left for it (one each when there are at least as many files as cores).
struct TSharing {
  unsigned Files = 1;
  TReadPlan Each;
};

TSharing SharingOf(size_t files) {
  TSharing s;
  s.Each = TReadPlan::FromEnvironment();
  const unsigned cores = std::max(1u, s.Each.Workers);
#if JX_HOST_THREADS
  s.Files = static_cast<unsigned>(std::max<size_t>(1, std::min<size_t>(cores, files)));
#endif
  s.Each.Workers = std::max(1u, cores / s.Files);
  return s;
}

// The progress line on a terminal: files done of all and documents done.
class TProgress {
 public:
  TProgress(size_t all, std::atomic<uint64_t>& docs) : All(all), Docs(docs), On(IsTerminal(STD_ERROR_HANDLE)) {}
  ~TProgress() { Clear(); }
  void Show(size_t done) {
    if (!On) return;
    const DWORD now = GetTickCount();
    if (Shown && now - Last < 200) return;
    Last = now;
    std::string t = Say(TText::ManyProgress, std::to_string(done), std::to_string(All),
                        std::to_string(Docs.load(std::memory_order_relaxed)));
    Width = std::max(Width, t.size());
    OutControls(stderr, "\r" + t);
    std::fflush(stderr);
    Shown = true;
  }
  void Clear() {
    if (!Shown) return;
    OutControls(stderr, "\r" + std::string(Width, ' ') + "\r");
    std::fflush(stderr);
    Shown = false;
  }

 private:
  size_t All;
  std::atomic<uint64_t>& Docs;
  bool On;
  bool Shown = false;
  DWORD Last = 0;
  size_t Width = 0;
};

// Checks every input, on the cores as SharingOf shares them, and hands the
// results to Take in the order of the inputs. At most one result per file
// worker, and one more, waits for Take (its report mostly in a scratch
// file), so memory is the workers', whatever the number of files.
void CheckAll(const TInputs& in, const TCheckJob& job, TProgress& progress,
              const std::function<void(TFileResult&)>& take) {
  const size_t n = in.Files.size();
  const TSharing share = SharingOf(n);
#if JX_HOST_THREADS
  if (share.Files > 1) {
    std::mutex m;
    std::condition_variable cv;
    std::map<size_t, TFileResult> done;
    size_t next = 0, written = 0;
    bool stop = false;
    std::exception_ptr failure;
    const size_t window = share.Files + 1;
    auto work = [&] {
      // The module's parser runs here: a stack overflow in it reaches the
      // crash handler too.
      TCrashStack crashStack;
      for (;;) {
        size_t i = 0;
        {
          std::unique_lock<std::mutex> l(m);
          cv.wait(l, [&] { return stop || next >= n || next < written + window; });
          if (stop || next >= n) return;
          i = next++;
        }
        try {
          TFileResult r = CheckOne(in.Files[i], job, share.Each);
          std::lock_guard<std::mutex> l(m);
          done.emplace(i, std::move(r));
        } catch (...) {
          std::lock_guard<std::mutex> l(m);
          if (!failure) failure = std::current_exception();
          stop = true;
        }
        cv.notify_all();
      }
    };
    std::vector<std::thread> threads;
    auto joinAll = [&] {
      {
        std::lock_guard<std::mutex> l(m);
        stop = true;
      }
      cv.notify_all();
      for (auto& t : threads) t.join();
      threads.clear();
    };
    TCleanup joined(joinAll);
    for (unsigned w = 0; w < share.Files; ++w) threads.emplace_back(work);
    while (written < n) {
      TFileResult r;
      {
        std::unique_lock<std::mutex> l(m);
        while (!done.count(written) && !failure) {
          cv.wait_for(l, std::chrono::milliseconds(50));
          l.unlock();
          progress.Show(written);
          CheckCancel();
          l.lock();
        }
        if (failure) {
          std::exception_ptr e = failure;
          l.unlock();
          joined.Run();
          std::rethrow_exception(e);
        }
        r = std::move(done[written]);
        done.erase(written);
      }
      cv.notify_all();
      progress.Show(written + 1);
      take(r);
      {
        std::lock_guard<std::mutex> l(m);
        ++written;
      }
      cv.notify_all();
    }
    joined.Run();
    return;
  }
#endif
  for (size_t i = 0; i < n; ++i) {
    progress.Show(i);
    TFileResult r = CheckOne(in.Files[i], job, share.Each);
    take(r);
  }
}

std::string RowText(const TFileResult& r) {
  if (r.State == TFileResult::NotRead) return "  " + Say(TText::ManyNotRead, TerminalText(r.Shown), TerminalText(r.Reason));
  if (r.State == TFileResult::Skipped) return "  " + Say(TText::ManySkipped, TerminalText(r.Shown), TerminalText(r.Reason));
  const TTally& t = r.Totals;
  std::string s = "  " + Say(TText::ManyRow, TerminalText(r.Shown), SayCount(TText::DocumentsCount, t.Documents),
                             std::to_string(t.Clean), std::to_string(t.Documents - t.Clean));
  s += "; " + Say(TText::ManySums, MoneyText(t.SumClean), MoneyText(t.SumWithErrors));
  if (!r.Warnings.empty()) s += "; " + SayCount(TText::ManyWarnings, static_cast<int64_t>(r.Warnings.size()));
  return s;
}

}  // namespace

bool ManyFiles(const std::vector<std::string>& args) {
  if (args.size() > 1) return true;
  return args.size() == 1 && KindOf(DosPathOfArg(args[0])) == TFileKind::Folder;
}

int RunCheckMany(const TReportArgs& a, const TModuleFiles& module) {
  const TDocFilter filter = FilterOf(a);
  const std::vector<TGroupField> groups = GroupsOf(a);
  const TInputs in = InputsOf(a.Files);
  const bool single = !ManyFiles(a.Files);
  TCleanup pending(RemovePendingOutputs);
  // Neither the report nor the page may be a file the run reads, nor the
  // page the report.
  const std::vector<TInputFile> inputs = in.Paths();
  auto output = OutputOf(a.Output, inputs);
  TOutput& out = *output;
  std::unique_ptr<TOutput> page;
  if (!a.Html.empty()) {
    std::vector<TInputFile> notPage = inputs;
    if (!a.Output.empty() && a.Output != "-") notPage.push_back({DosPathOfArg(a.Output), a.Output});
    page = OutputOf(a.Html, notPage);
  }
  std::atomic<uint64_t> documents{0};
  TCheckJob job{a, module, groups, filter};
  job.Messages = &module.Messages();
  job.Page = page != nullptr;
  job.Single = single;
  job.Documents = &documents;

  TManyTotals m;
  m.Groups.resize(groups.size());
  m.Warnings = in.Warnings;
  std::vector<size_t> folderFiles(in.Folders.size(), 0);
  std::vector<TFileResult> rows;  // each without its report
  THtmlPage html;
  if (a.Json) out.Write("{\"files\": [");
  size_t written = 0;
  {
    TProgress progress(in.Files.size(), documents);
    CheckAll(in, job, progress, [&](TFileResult& r) {
      const int folder = in.Files[rows.size()].Folder;
      if (r.State == TFileResult::Checked) {
        ++m.Checked;
        if (folder >= 0) ++folderFiles[folder];
        m.All.Merge(r.Totals);
        MergeTallies(m.ByType, r.ByType);
        for (size_t g = 0; g < groups.size(); ++g) MergeTallies(m.Groups[g], r.Groups[g]);
        MergeTallies(m.Days, r.Days);
        MergeTallies(m.Payers, r.Payers);
        MergeTallies(m.Payees, r.Payees);
        progress.Clear();
        if (a.Json && !r.Report.empty() && r.Report.back() == '\n') r.Report.pop_back();
        out.Write(a.Json ? (written ? ",\n" : "\n") : (written ? "\n" : ""));
        WriteSpilled(out, r);
        out.Write(r.Report);
        ++written;
      } else if (r.State == TFileResult::NotRead) {
        ++m.NotRead;
      } else {
        ++m.Skipped;
      }
      if (page) html.AddFile(r);
      r.Report.clear();
      r.Report.shrink_to_fit();
      r.Broken.clear();
      r.Days.clear();
      r.Payers.clear();
      r.Payees.clear();
      r.ByType.clear();
      r.Groups.clear();
      rows.push_back(std::move(r));
    });
  }
  for (size_t f = 0; f < in.Folders.size(); ++f)
    if (folderFiles[f] == 0) m.Warnings.push_back(Say(TText::ManyNoDocumentsFile, in.Folders[f]));
  bool noneInFolder = false;
  for (size_t f = 0; f < in.Folders.size(); ++f) noneInFolder = noneInFolder || folderFiles[f] == 0;

  if (single) {
    // One file named, with --html: its report stands as without the page.
  } else if (a.Json) {
    std::string t = std::string(written ? "\n" : "") + "],\n\"not_read\": ";
    TJsonValue notRead = TJsonValue::array(), skipped = TJsonValue::array();
    for (const auto& r : rows) {
      if (r.State == TFileResult::NotRead) notRead.push_back({{"file", r.Shown}, {"reason", r.Reason}});
      if (r.State == TFileResult::Skipped) skipped.push_back({{"file", r.Shown}, {"reason", r.Reason}});
    }
    t += JsonText(notRead) + ",\n\"skipped\": " + JsonText(skipped);
    TJsonValue totals = TJsonValue::object();
    totals["files"] = m.Checked;
    totals["files_not_read"] = m.NotRead;
    totals["files_skipped"] = m.Skipped;
    totals.update(TotalsJson(m.All));
    t += ",\n\"totals\": " + JsonText(totals);
    TJsonValue types = TJsonValue::array();
    for (const auto& [type, tally] : m.ByType) types.push_back(TallyJson("type", type, "sum", tally));
    t += ",\n\"by_type\": " + JsonText(types);
    TJsonValue gj = TJsonValue::object();
    for (size_t g = 0; g < groups.size(); ++g) {
      TJsonValue list = TJsonValue::array();
      for (const auto& [value, tally] : m.Groups[g]) list.push_back(TallyJson("value", value, "sum_clean", tally));
      gj[GroupFieldName(groups[g])] = list;
    }
    t += ",\n\"groups\": " + JsonText(gj);
    t += ",\n\"filter\": " + JsonText(filter.Describe());
    t += ",\n\"warnings\": " + JsonText(TJsonValue(m.Warnings)) + "}\n";
    out.Write(t);
  } else {
    std::string t = std::string(written ? "\n" : "") +
                    Say(TText::ManyFiles, std::to_string(m.Checked), std::to_string(m.NotRead),
                        std::to_string(m.Skipped)) +
                    "\n";
    for (const auto& r : rows) t += RowText(r) + "\n";
    for (const auto& w : m.Warnings) t += Say(TText::WarningLine, TerminalText(w)) + "\n";
    t += Say(TText::ManyAllFiles) + "\n";
    t += TalliesText(m.All, m.ByType, groups, m.Groups);
    out.Write(t);
  }
  if (page) {
    html.Write(*page, m, a.Files);
    page->Commit();
  }
  out.Commit();
  if (single)
    for (const auto& w : m.Warnings) Note(Say(TText::WarningLine, TerminalText(w)));
  if (m.All.Documents > m.All.Clean) return ExitDocErrors;
  if (m.NotRead > 0 || noneInFolder) return ExitNotFound;
  return ExitOk;
}

int RunExportMany(const TReportArgs& a, const TModuleFiles& module) {
  if (a.Csv == a.Json) throw EHost(ExitUsage, Say(TText::ExportOneFormat));
  TCsvEncoding enc;
  if (!ParseCsvEncoding(a.Encoding, enc)) throw EHost(ExitUsage, Say(TText::EncodingChoice, a.Encoding));
  const TDocFilter filter = FilterOf(a);
  const TInputs in = InputsOf(a.Files);
  TCleanup pending(RemovePendingOutputs);
  auto output = OutputOf(a.Output, in.Paths());
  TOutput& out = *output;
  TExporter ex(out, a.Json, enc, a.KeepFormulas);
  std::vector<size_t> folderFiles(in.Folders.size(), 0);
  std::vector<std::string> notes = in.Warnings;
  int code = ExitOk;
  for (const TInput& f : in.Files) {
    if (!f.Skip.empty()) {
      notes.push_back(Say(TText::ManySkipped, f.Shown, f.Skip));
      continue;
    }
    if (!f.NotRead.empty()) {
      notes.push_back(f.NotRead);
      code = ExitNotFound;
      continue;
    }
    const size_t before = ex.Rows();
    try {
      TDocSource src(f.Path, DictionaryOf(module), module.Messages(), f.Shown);
      ex.SetFile(f.Shown);
      ExportAll(src, ex, &filter);
      for (const auto& w : src.Warnings()) notes.push_back(f.Shown + ": " + w);
      if (f.Folder >= 0) ++folderFiles[f.Folder];
    } catch (const EHost& e) {
      // A file that failed after some of its rows were written (it changed
      // while read) leaves no table.
      if (e.Code == ExitCancelled || ex.Rows() != before) throw;
      // A file of a folder that is no documents file is not one of them.
      if (f.Folder >= 0 && e.Code == ExitRefused) {
        notes.push_back(Say(TText::ManySkipped, f.Shown, e.what()));
        continue;
      }
      notes.push_back(e.what());
      code = ExitNotFound;
    }
  }
  for (size_t k = 0; k < in.Folders.size(); ++k)
    if (folderFiles[k] == 0) {
      notes.push_back(Say(TText::ManyNoDocumentsFile, in.Folders[k]));
      code = ExitNotFound;
    }
  ex.Finish();
  out.Commit();
  for (const auto& w : notes) Note(Say(TText::WarningLine, TerminalText(w)));
  if (ex.Lost() > 0)
    Note(Say(TText::WarningLine, Say(TText::WarnCp1251Lost, std::to_string(ex.Lost()))));
  if (ex.Rows() == 0 && filter.Active()) Note(Say(TText::NoMatch, filter.Describe()));
  return code;
}

}  // namespace host::report
