// Speed and memory of zvenhost's reports on a large file, each against the
// module's own listing of the same file in the same run: check, export as
// CSV and as JSON, and diff of two versions (against both files listed at
// once). The documents are those of bench_panel.
//
// Usage: bench_report [documents]   (or JX_BENCH_DOCS=n; default 1000000)
// The reports run on every core (JX_REPORT_WORKERS=n sets the workers), so
// their figure is wall time, against the module's own open + ListDocs in
// wall time too (one thread, so about its processor time); the processor
// time of each is printed beside. Memory is the peak resident size above
// what the process held before each step.
#include <windows.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/benchutil.h"
#include "config/config.h"
#include "host/report/checkreport.h"
#include "host/report/diff.h"
#include "host/report/docfile.h"
#include "host/report/export.h"
#include "host/term/outfile.h"
#include "main/tplugin.h"
#include "plugin/plugin.h"

namespace {

using namespace bench;

// The Linux name of a file in the work folder, for the report's output.
std::string UnixName(const std::string& dos) {
  std::string r = dos.substr(2);
  for (auto& c : r)
    if (c == '\\') c = '/';
  return r;
}

struct TStep {
  double Seconds = 0;  // processor time
  double Wall = 0;
  uint64_t Peak = 0;
};

double WallNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One step in a process of its own, so that no memory an earlier step left
// with the allocator hides this one's peak: the child prints its time and
// peak, the parent reads them.
TStep RunStep(const char* self, const std::string& step, const std::string& dir) {
  // What earlier steps wrote goes to the disk first, not during this one.
  sync();
  std::string cmd = std::string("'") + self + "' --step " + step + " '" + dir + "'";
  FILE* p = popen(cmd.c_str(), "r");
  Check(p != nullptr, "starting a step");
  TStep s;
  unsigned long long peak = 0;
  if (std::fscanf(p, "%lf %lf %llu", &s.Seconds, &s.Wall, &peak) != 3) {
    std::fprintf(stderr, "bench_report: step %s gave no figures\n", step.c_str());
    std::exit(1);
  }
  pclose(p);
  s.Peak = peak;
  return s;
}

void Line(const char* what, const TStep& s, const TStep& list, const TStep& open, const char* against) {
  const double base = list.Wall + open.Wall;
  std::printf("%-30s %6.3f s wall (processor %.3f s) = %.2fx %s (goal <= 0.5x on 2 cores); peak +%.1f MB = %.2fx "
              "the module's (goal <= 0.5x)\n",
              what, s.Wall, s.Seconds, s.Wall / base, against, MB(s.Peak),
              static_cast<double>(s.Peak) / static_cast<double>(list.Peak));
}

void StartHost(const std::string& dir) {
  static PluginStartupInfo info{};
  info.StructSize = sizeof info;
  std::strncpy(info.ModuleName, (dir + "\\jxzven.dll").c_str(), sizeof info.ModuleName - 1);
  info.GetMsg = HostGetMsg;
  info.Message = HostMessage;
  info.SaveScreen = HostSaveScreen;
  info.RestoreScreen = HostRestoreScreen;
  SetFarStartupInfo(&info);
}

// Runs one measured step in this process and prints "seconds peak-bytes".
int Step(const std::string& step, const std::string& dir) {
  StartHost(dir);
  const std::string oldFile = dir + "\\old.txt";
  const std::string newFile = dir + "\\new.txt";
  const std::string dictFile = dir + "\\zven3.ini";
  const std::string out = UnixName(dir + "\\out");
  const std::vector<std::string> messages(32, "Message");
  std::vector<std::unique_ptr<TPlugin>> plugins;
  const uint64_t base = CurrentRss();
  double t = Clock::now();
  double wall = WallNow();
  double seconds = 0;
  if (step == "open" || step == "list" || step == "list2") {
    const int n = step == "list2" ? 2 : 1;
    for (int k = 0; k < n; ++k) plugins.push_back(std::make_unique<TPlugin>(k ? newFile : oldFile));
    if (step == "open") {
      seconds = Seconds(t);
    } else {
      t = Clock::now();  // ListDocs alone
      wall = WallNow();
      for (auto& p : plugins) {
        PluginPanelItem* items = nullptr;
        int count = 0;
        Check(p->ListDocs(&items, &count, OPM_SILENT) == 1, "listing");
      }
      seconds = Seconds(t);
    }
  } else if (step == "check") {
    host::report::TDocSource src(oldFile, dictFile, messages);
    host::TOutput o(out);
    host::report::TCheckReport rep(o, true, {host::report::TGroupField::Payer}, "old.txt");
    rep.Begin();
    host::report::WalkSummaries(
        src, [&rep](const host::report::TDocRecord& r) { rep.Add(r); }, nullptr,
        [&rep](const host::report::TDocRecord& r) { rep.Coming(r); });
    rep.Finish(src.Warnings(), host::report::TDocFilter());
    o.Commit();
    seconds = Seconds(t);
  } else if (step == "export" || step == "export-json") {
    host::report::TDocSource src(oldFile, dictFile, messages);
    host::TOutput o(out);
    host::report::TExporter ex(o, step == "export-json", host::report::TCsvEncoding::Utf8Bom);
    host::report::ExportAll(src, ex);
    ex.Finish();
    o.Commit();
    seconds = Seconds(t);
  } else if (step == "diff") {
    host::report::TDocSource a(oldFile, dictFile, messages);
    host::report::TDocSource b(newFile, dictFile, messages);
    host::report::TDiff d(a, b, host::report::TDocFilter());
    host::TOutput o(out);
    d.Write(o, true, "old.txt", "new.txt", host::report::TDocFilter());
    o.Commit();
    seconds = Seconds(t);
    std::fprintf(stderr, "diff: %zu added, %zu removed, %zu changed\n", d.AddedDocs().size(), d.RemovedDocs().size(),
                 d.ChangedDocs().size());
  } else {
    return 2;
  }
  wall = WallNow() - wall;
  std::printf("%.6f %.6f %llu\n", seconds, wall, static_cast<unsigned long long>(PeakRss() - base));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--step") return Step(argv[2], argv[3]);
  long docs = 1000000;
  if (const char* env = std::getenv("JX_BENCH_DOCS")) docs = std::strtol(env, nullptr, 10);
  if (argc > 1) docs = std::strtol(argv[1], nullptr, 10);
  if (docs < 100) docs = 100;

  char temp[MAX_PATH + 1] = {};
  Check(GetTempPathA(MAX_PATH, temp) > 0, "finding the temp folder");
  std::string dir = temp;
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  dir += "\\jx-bench-report-" + std::to_string(GetTickCount());
  Check(CreateDirectoryA(dir.c_str(), nullptr) != 0, "creating the work folder");
  const std::string oldFile = dir + "\\old.txt";
  const std::string newFile = dir + "\\new.txt";
  const std::string dictFile = dir + "\\zven3.ini";

  // The new version: one document in a thousand has another amount, one in
  // ten thousand is gone and as many are new.
  uint64_t fileSize = 0;
  {
    Writer(dictFile).Put(Dictionary);
    Writer o(oldFile), n(newFile);
    o.Put("ZVEN3:bench\r\n");
    n.Put("ZVEN3:bench\r\n");
    for (long i = 0; i < docs; ++i) {
      std::string line = DocLine(static_cast<uint64_t>(i)) + "\r\n";
      fileSize += line.size();
      o.Put(line);
      if (i % 10000 == 5) continue;
      if (i % 1000 == 7) {
        size_t at = line.find("|SM9:");
        line[at + 5] = line[at + 5] == '9' ? '8' : static_cast<char>(line[at + 5] + 1);
      }
      n.Put(line);
      if (i % 10000 == 9) n.Put(DocLine(static_cast<uint64_t>(docs + i)) + "\r\n");
    }
  }
  std::printf("documents file: %ld documents, %.1f MB; each step in a process of its own; reports on %u worker(s)\n",
              docs, MB(fileSize), host::report::TReadPlan::FromEnvironment().Workers);
  const TStep open = RunStep(argv[0], "open", dir);
  const TStep list = RunStep(argv[0], "list", dir);
  const TStep list2 = RunStep(argv[0], "list2", dir);
  std::printf("module (wall): open %.3f s, ListDocs %.3f s, peak open and listed +%.1f MB; both versions: ListDocs "
              "%.3f s, peak +%.1f MB\n",
              open.Wall, list.Wall, MB(list.Peak), list2.Wall, MB(list2.Peak));
  const TStep check = RunStep(argv[0], "check", dir);
  const TStep exportCsv = RunStep(argv[0], "export", dir);
  const TStep exportJson = RunStep(argv[0], "export-json", dir);
  const TStep diff = RunStep(argv[0], "diff", dir);
  const TStep open2 = {2 * open.Seconds, 2 * open.Wall, 0};
  Line("check --json --group-by payer", check, list, open, "open + ListDocs");
  Line("export --csv", exportCsv, list, open, "open + ListDocs");
  Line("export --json", exportJson, list, open, "open + ListDocs");
  Line("diff --json", diff, list2, open2, "both opened + listed");
  // JX_BENCH_KEEP: the two versions and the dictionary stay, for a profile
  // of zvenhost over them; the folder is named on the error output.
  const char* keep = std::getenv("JX_BENCH_KEEP");
  if (keep != nullptr && *keep != '\0') {
    std::fprintf(stderr, "kept for the host: %s\n", UnixName(dir).c_str());
    return 0;
  }
  DeleteFileA(oldFile.c_str());
  DeleteFileA(newFile.c_str());
  DeleteFileA(dictFile.c_str());
  DeleteFileA((dir + "\\out").c_str());
  RemoveDirectoryA(dir.c_str());
  return 0;
}
