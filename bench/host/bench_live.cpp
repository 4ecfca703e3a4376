// The interactive panel on a large file: how long the first screen takes
// against the module's own listing, what a sort and one key press cost.
//
// Usage: bench_live MODULE [documents]   (or JX_BENCH_DOCS=n; default 1000000)
// MODULE is the built jxzven.so; its folder holds the language files and the
// dictionary. Times are processor time of the process; the screen is a
// console buffer that is never shown, so the figures are the host's own work
// (the terminal's share is ncurses', which sends only the changed cells).
// The listing alone and the first screen take turns for JX_BENCH_ROUNDS
// rounds (default 3), so that the machine's load slows both alike; the
// middle figure of each is compared.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/host/livebench.h"
#include "host/core/module.h"
#include "host/core/script.h"
#include "host/core/services.h"
#include "host/core/store.h"
#include "host/live/draw.h"
#include "host/live/model.h"
#include "host/live/session.h"
#include "host/panel/session.h"
#include "host/core/context.h"
#include "host/term/files.h"

int main(int argc, char** argv) {
  using namespace host;
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_live MODULE [documents]\n");
    return 2;
  }
  long docs = 1000000;
  if (const char* env = std::getenv("JX_BENCH_DOCS")) docs = std::strtol(env, nullptr, 10);
  if (argc > 2) docs = std::strtol(argv[2], nullptr, 10);
  SetFileApisToOEM();
  char tmpl[] = "/tmp/jx-bench-live-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string file = dir + "/docs.txt";
  bench::WriteSampleDocs(file, docs, false);
  bool failed = false;
  try {
    TCommandContext context;
    THostSetup s = bench::BenchSetup(argv[1], dir);
    UseSetup(s);
    THostModule module(s.ModuleName);
    StartModule(module);
    TOpenRequest o;
    o.File = file;

    int rounds = 3;
    if (const char* env = std::getenv("JX_BENCH_ROUNDS")) rounds = std::max(1, std::atoi(env));
    Console().Open(true);
    std::vector<double> listed, givenBack, first;
    std::unique_ptr<TLiveSession> live;
    std::unique_ptr<TLiveModel> p;
    for (int r = 0; r < rounds; ++r) {
      p.reset();
      live.reset();
      {
        // The module's listing as the host gets it, given back at once.
        TLiveSession alone(module);
        alone.Open(o);
        PluginPanelItem* items = nullptr;
        int count = 0;
        double t = bench::Clock::now();
        module.Exports().GetFindData(alone.Handle(), &items, &count, 0);
        listed.push_back(bench::Clock::now() - t);
        t = bench::Clock::now();
        module.Exports().FreeFindData(alone.Handle(), items, count);
        givenBack.push_back(bench::Clock::now() - t);
      }
      // The first screen: the same listing arranged, drawn and shown. The
      // listing is given back when the panel closes, outside the time.
      live = std::make_unique<TLiveSession>(module);
      p = std::make_unique<TLiveModel>();
      live->Open(o);
      double t = bench::Clock::now();
      live->Describe(*p);
      live->List(*p);
      live->Describe(*p);
      TScreen screen(100, 30);
      DrawLivePanel(screen, *p);
      Console().Show(screen);
      first.push_back(bench::Clock::now() - t);
    }
    auto middle = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    std::printf("documents: %ld, %d rounds\n", docs, rounds);
    for (int r = 0; r < rounds; ++r)
      std::printf("round %d: ListDocs %.3f s, first screen %.3f s = %.2fx\n", r + 1, listed[static_cast<size_t>(r)],
                  first[static_cast<size_t>(r)], first[static_cast<size_t>(r)] / listed[static_cast<size_t>(r)]);
    double list = middle(listed), screen = middle(first);
    std::printf("ListDocs (GetFindData):                   %.3f s (middle of the rounds)\n", list);
    std::printf("FreeFindData, when the panel closes:      %.3f s\n", middle(givenBack));
    std::printf("first screen (listing, arrange, draw, show): %.3f s  = %.2fx ListDocs (goal 1.3x)\n", screen,
                screen / list);
    // The baseline: a stable sort by name whose comparison reads the items'
    // names, letters of either case alike (the panel's sort before its keys).
    {
      std::vector<int> order = p->Shown;
      const auto& items = p->Items();
      double tb = bench::Clock::now();
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const char* x = items[static_cast<size_t>(a)].FindData.cFileName;
        const char* y = items[static_cast<size_t>(b)].FindData.cFileName;
        for (size_t i = 0; i < MAX_PATH; ++i) {
          int c = std::toupper(static_cast<unsigned char>(x[i])), d = std::toupper(static_cast<unsigned char>(y[i]));
          if (c != d) return c < d;
          if (c == 0) break;
        }
        return false;
      });
      std::printf("baseline: a stable sort by name comparing the items' names: %.3f s\n", bench::Clock::now() - tb);
    }
    // The sorts, each from the module's order.
    const struct {
      const char* Name;
      WORD Vk;
    } sorts[] = {{"name (Ctrl+F3)", VK_F3}, {"time (Ctrl+F5)", VK_F5}, {"size (Ctrl+F6)", VK_F6}};
    for (const auto& sort : sorts) {
      TKey k;
      k.Vk = sort.Vk;
      k.Ctrl = LEFT_CTRL_PRESSED;
      double ts = bench::Clock::now();
      LiveKey(*p, k, LiveRows(30));
      std::printf("sort by %s: %.3f s (goal 0.5 s)\n", sort.Name, bench::Clock::now() - ts);
      TKey unsorted;
      unsorted.Vk = VK_F7;
      unsorted.Ctrl = LEFT_CTRL_PRESSED;
      LiveKey(*p, unsorted, LiveRows(30));
    }
    // Key presses: the cursor walks down a page and back, the screen scrolls.
    const int presses = 20000;
    long long rowsBefore = Console().RowsWritten();
    double t = bench::Clock::now();
    for (int i = 0; i < presses; ++i) {
      TKey k;
      k.Vk = (i / 40) % 2 == 0 ? VK_DOWN : VK_UP;
      LiveKey(*p, k, LiveRows(30));
      TScreen s2(100, 30);
      DrawLivePanel(s2, *p);
      Console().Show(s2);
    }
    double each = (bench::Clock::now() - t) / presses;
    double rows = static_cast<double>(Console().RowsWritten() - rowsBefore) / presses;
    std::printf("one key press (model, drawing, console write): %.1f us, %.1f rows of 30 written (a frame at 60 Hz: "
                "16667 us)\n",
                each * 1e6, rows);
    p.reset();
    live.reset();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_live: %s\n", e.what());
    failed = true;
  }
  std::string rm = "rm -rf '" + dir + "'";
  return std::system(rm.c_str()) == 0 && !failed ? 0 : 1;
}
