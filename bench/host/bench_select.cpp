// The interactive panel's selection, filter and value counts on a large file:
// how long each takes once the panel is listed and the host's reading is made,
// and what a key press costs; with --figures, every figure they give, for
// tests/e2e/select_figures.sh to hold against check and export.
//
// Usage: bench_select MODULE [documents] [--all] [--file PATH] [--figures PATH]
// MODULE is the built jxzven.so; its folder holds the language files and the
// dictionary. The file (PATH, else a temporary one) holds the sample's first
// 20 documents over and over, as bench_live's does (4 of them with errors),
// or with --all its 46, parse errors and unreadable amounts included.
// Times are processor time of the process, each the middle of 3 runs.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/host/livebench.h"
#include "host/core/context.h"
#include "host/live/ahead.h"
#include "host/core/module.h"
#include "host/core/services.h"
#include "host/core/store.h"
#include "host/live/model.h"
#include "host/live/session.h"
#include "host/live/tables.h"
#include "host/panel/figures.h"
#include "host/report/checkreport.h"
#include "host/term/files.h"

namespace {

template <class F>
double Middle(F f) {
  std::vector<double> t;
  for (int r = 0; r < 3; ++r) {
    double s = bench::Clock::now();
    f();
    t.push_back(bench::Clock::now() - s);
  }
  std::sort(t.begin(), t.end());
  return t[1];
}

// The conditions measured and checked: every kind of field.
const char* const kFilters[] = {"type=01",
                                "number=105",
                                "date=01.12..05.12",
                                "date=2026-12-03",
                                "amount>=1000",
                                "amount=100..1000",
                                "payer=K00017",
                                "payee=R005*",
                                "creator=0101",
                                "errors",
                                "text=возврат",
                                "type=01 clean amount<5000",
                                "!payer=K0*"};

}  // namespace

int main(int argc, char** argv) {
  using namespace host;
  std::string modulePath, filePath, figuresPath;
  long docs = 1000000;
  bool all = false;
  if (const char* env = std::getenv("JX_BENCH_DOCS")) docs = std::strtol(env, nullptr, 10);
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--file" && i + 1 < argc) filePath = argv[++i];
    else if (a == "--figures" && i + 1 < argc) figuresPath = argv[++i];
    else if (a == "--all") all = true;
    else if (modulePath.empty()) modulePath = a;
    else docs = std::strtol(a.c_str(), nullptr, 10);
  }
  if (modulePath.empty()) {
    std::fprintf(stderr, "usage: bench_select MODULE [documents] [--all] [--file PATH] [--figures PATH]\n");
    return 2;
  }
  SetFileApisToOEM();
  char tmpl[] = "/tmp/jx-bench-select-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  const bool keep = !filePath.empty();
  if (!keep) filePath = dir + "/docs.txt";
  bench::WriteSampleDocs(filePath, docs, all);
  try {
    TCommandContext context;
    THostSetup s = bench::BenchSetup(modulePath, dir);
    UseSetup(s);
    THostModule module(s.ModuleName);
    StartModule(module);
    TOpenRequest o;
    o.File = filePath;
    TLiveSession live(module);
    TLiveModel m;
    // As the panel does it: the host's reading on a thread of its own while
    // the module opens and lists; the wait for it after the listing is wall
    // time.
    TReadingAhead ahead;
    auto wall = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
    double w = wall();
    ahead.Start(DosPathOfArg(o.File), s.ModuleDir, ModuleMessages(), "docs.txt");
    live.Open(o);
    live.Describe(m);
    double t = bench::Clock::now();
    if (!live.List(m)) throw EHost(ExitRefused, "no listing");
    live.Describe(m);
    const double listed = bench::Clock::now() - t, listedWall = wall() - w;  // with the opening
    w = wall();
    std::string of;
    m.Figures = ahead.Take(of);
    report::TGroupTallies firstCounts = CountShown(m, report::TGroupField::Payer);
    const double afterListing = wall() - w;
    t = bench::Clock::now();
    m.Figures = ReadFigures(live.FileOf(m), s.ModuleDir, ModuleMessages(), report::TDocFilter(), "docs.txt");
    const double reading = bench::Clock::now() - t;
    if (!m.Figures.Read || !live.ReadSameBytes(live.FileOf(m), m.Figures.Stamp))
      throw EHost(ExitRefused, "the host's reading failed: " + m.Figures.Failure);
    std::FILE* fig = figuresPath.empty() ? nullptr : std::fopen(figuresPath.c_str(), "w");
    auto tally = [&](const char* kind, const std::string& what, const report::TTally& x) {
      if (fig)
        std::fprintf(fig, "%s\t%s\t%lld\t%s\t%s\t%lld\n", kind, what.c_str(), static_cast<long long>(x.Documents),
                     report::MoneyText(x.SumClean).c_str(), report::MoneyText(x.SumWithErrors).c_str(),
                     static_cast<long long>(x.AmountsNotReadable));
    };
    std::printf("documents: %ld (%s, %lld with errors); the module's opening and listing %.3f s wall (the host "
                "reading beside it: %.3f s processor time of both); the host's reading alone (Ctrl+L, F7 and these "
                "keys) %.3f s\n",
                docs, all ? "the sample's 46 over and over" : "the sample's first 20 over and over",
                static_cast<long long>(m.Figures.Tally.Documents - m.Figures.Tally.Clean), listedWall, listed,
                reading);
    std::printf("the first value count (payer, %zu values), read beside the listing: %.3f s wall after the listing "
                "(goal 0.3 s)\n",
                firstCounts.size(), afterListing);
    // The filters, each on the whole panel.
    double worstFilter = 0;
    for (const char* cond : kFilters) {
      TDocQuery q;
      TQueryError e;
      if (!q.Parse(cond, e)) throw EHost(ExitRefused, std::string("cannot read ") + cond);
      double f = Middle([&] { SetQuery(m, q); });
      worstFilter = std::max(worstFilter, f);
      std::printf("filter %-28s %8zu of %zu  %.3f s\n", cond, m.Shown.size(), m.Items().size(), f);
      tally("filter", cond, m.ShownTally);
    }
    SetQuery(m, TDocQuery());
    // A selection by condition within a filter, and Gray* over all.
    double worstSelect = 0;
    {
      TDocQuery within, by;
      TQueryError e;
      within.Parse("errors", e);
      by.Parse("type=02", e);
      SetQuery(m, within);
      double f = Middle([&] {
        ClearSelection(m);
        SelectShown(m, TSelect::Add, by);
      });
      worstSelect = std::max(worstSelect, f);
      std::printf("select type=02 within the filter errors: %lld selected  %.3f s\n",
                  static_cast<long long>(m.SelectedTally.Documents), f);
      tally("select", "errors|type=02", m.SelectedTally);
      SetQuery(m, TDocQuery());
      by.Parse("payer=K00017", e);
      f = Middle([&] {
        ClearSelection(m);
        SelectShown(m, TSelect::Add, by);
      });
      worstSelect = std::max(worstSelect, f);
      std::printf("select payer=K00017: %lld selected  %.3f s\n", static_cast<long long>(m.SelectedTally.Documents), f);
      tally("select", "|payer=K00017", m.SelectedTally);
      f = Middle([&] { SelectShown(m, TSelect::Invert, TDocQuery()); });
      std::printf("Gray* (the selection turned round): %.3f s\n", f);
      ClearSelection(m);
    }
    // The value counts of each field over the whole file.
    double worstCounts = 0;
    for (const std::string& name : report::GroupFieldNames()) {
      report::TGroupField field;
      report::ParseGroupField(name, field);
      report::TGroupTallies g;
      double f = Middle([&] { g = CountShown(m, field); });
      worstCounts = std::max(worstCounts, f);
      std::printf("counts by %-8s %6zu values  %.3f s\n", name.c_str(), g.size(), f);
      for (const auto& [value, x] : g) tally(("group " + name).c_str(), value, x);
    }
    // Key presses: Ins down a page and back, with a selection of a million
    // documents standing.
    SelectShown(m, TSelect::Invert, TDocQuery());
    const int presses = 20000;
    t = bench::Clock::now();
    for (int i = 0; i < presses; ++i) {
      TKey k;
      k.Vk = i % 40 < 20 ? VK_INSERT : VK_UP;
      LiveKey(m, k, 25);
    }
    const double key = (bench::Clock::now() - t) / presses;
    std::printf("a key press (Ins, Up) with %lld selected: %.2f us\n", static_cast<long long>(m.SelectedTally.Documents),
                key * 1e6);
    std::printf("goals: a filter %.3f s (0.5 s), a selection by condition %.3f s (0.5 s), a value count %.3f s "
                "once read, the first %.3f s after the listing (0.3 s), a key press %.2f us (1000 us)\n",
                worstFilter, worstSelect, worstCounts, afterListing, key * 1e6);
    if (fig) std::fclose(fig);
    live.Close();
  } catch (const EHost& e) {
    std::fprintf(stderr, "bench_select: %s\n", e.what());
    return 1;
  }
  if (!keep) DeleteFileA(bench::DosPath(filePath).c_str());
  return 0;
}
