// Speed and memory of the document panel on a large file: opening it (read
// and split into lines) and listing it, together against the floor of
// reading the same file into fresh memory and splitting it into string views
// with no copies (and, as before, against splitting it into one std::string
// per line); peak memory against the file size; and rendering a page with a
// huge value, which must stay linear.
//
// Usage: bench_panel [documents]   (or JX_BENCH_DOCS=n; default 1000000)
// Times are processor time of the process.
#include <windows.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/benchutil.h"
#include "config/config.h"
#include "main/tplugin.h"
#include "plugin/plugin.h"

namespace {

using namespace bench;

std::string Words(size_t size) {
  std::string s;
  s.reserve(size);
  static const char* const W[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
  for (size_t k = 0; s.size() < size; ++k) {
    if (!s.empty()) s += ' ';
    s += W[k * 5 % 8];
  }
  s.resize(size);
  return s;
}

// Reads the whole file and splits it into one string per line: what the
// simplest loader would do.
size_t PlainSplit(const std::string& path, uint64_t& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  Check(h != INVALID_HANDLE_VALUE, "opening the file");
  DWORD high = 0;
  const DWORD low = GetFileSize(h, &high);
  std::string text;
  text.resize((static_cast<uint64_t>(high) << 32) | low);
  size_t got = 0;
  while (got < text.size()) {
    DWORD n = 0;
    Check(ReadFile(h, &text[got], static_cast<DWORD>(std::min<size_t>(text.size() - got, 1u << 30)), &n, nullptr) != 0,
          "reading");
    if (n == 0) break;
    got += n;
  }
  CloseHandle(h);
  bytes = got;
  std::vector<std::string> lines;
  size_t p = 0;
  const char* c = text.data();
  while (p < got) {
    size_t e = p;
    while (e < got && c[e] != '\r' && c[e] != '\n') ++e;
    lines.emplace_back(c + p, e - p);
    p = e + 1;
    if (e < got && text[e] == '\r' && p < got && text[p] == '\n') ++p;
  }
  return lines.size();
}

// Reads the whole file into fresh memory and splits it into string views:
// the least a listing can do with the file.
size_t ViewSplit(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  Check(h != INVALID_HANDLE_VALUE, "opening the file");
  DWORD high = 0;
  const DWORD low = GetFileSize(h, &high);
  const size_t size = static_cast<size_t>((static_cast<uint64_t>(high) << 32) | low);
  std::unique_ptr<char[]> text(new char[size]);
  size_t got = 0;
  while (got < size) {
    DWORD n = 0;
    Check(ReadFile(h, text.get() + got, static_cast<DWORD>(std::min<size_t>(size - got, 1u << 30)), &n, nullptr) != 0,
          "reading");
    if (n == 0) break;
    got += n;
  }
  CloseHandle(h);
  std::vector<std::string_view> lines;
  const char* c = text.get();
  size_t p = 0;
  while (p < got) {
    size_t e = p;
    while (e < got && c[e] != '\r' && c[e] != '\n') ++e;
    lines.emplace_back(c + p, e - p);
    p = e + 1;
    if (e < got && c[e] == '\r' && p < got && c[p] == '\n') ++p;
  }
  return lines.size();
}

}  // namespace

int main(int argc, char** argv) {
  long docs = 1000000;
  if (const char* env = std::getenv("JX_BENCH_DOCS")) docs = std::strtol(env, nullptr, 10);
  if (argc > 1) docs = std::strtol(argv[1], nullptr, 10);
  if (docs < 1) docs = 1;

  char temp[MAX_PATH + 1] = {};
  Check(GetTempPathA(MAX_PATH, temp) > 0, "finding the temp folder");
  std::string dir = temp;
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  dir += "\\jx-bench-panel-" + std::to_string(GetTickCount());
  Check(CreateDirectoryA(dir.c_str(), nullptr) != 0, "creating the work folder");
  const std::string docsFile = dir + "\\docs.txt";
  const std::string dictFile = dir + "\\zven3.ini";
  const std::string bigFile = dir + "\\big.txt";
  const std::string pageFile = dir + "\\page.txt";

  PluginStartupInfo info{};
  info.StructSize = sizeof info;
  std::strncpy(info.ModuleName, (dir + "\\jxzven.dll").c_str(), sizeof info.ModuleName - 1);
  info.GetMsg = HostGetMsg;
  info.Message = HostMessage;
  info.SaveScreen = HostSaveScreen;
  info.RestoreScreen = HostRestoreScreen;
  SetFarStartupInfo(&info);

  uint64_t fileSize = 0;
  {
    Writer(dictFile).Put(Dictionary);
    Writer w(docsFile);
    std::string head = "ZVEN3:bench\r\n";
    w.Put(head);
    fileSize += head.size();
    for (long i = 0; i < docs; ++i) {
      std::string line = DocLine(static_cast<uint64_t>(i)) + "\r\n";
      fileSize += line.size();
      w.Put(line);
    }
    w.Put("EOF\r\n");
    fileSize += 5;
  }
  std::printf("documents file: %ld documents, %.1f MB (%.0f bytes a line)\n", docs, MB(fileSize),
              static_cast<double>(fileSize) / static_cast<double>(docs));

  // Reading and splitting into views, the floor.
  auto t = Clock::now();
  const size_t viewLines = ViewSplit(docsFile);
  const double views = Seconds(t);
  std::printf("read + split into views: %.3f s (%zu lines)\n", views, viewLines);

  // Plain reading and splitting into strings, the former yardstick.
  ResetPeak();
  const uint64_t splitBase = CurrentRss();
  uint64_t readBytes = 0;
  t = Clock::now();
  const size_t plainLines = PlainSplit(docsFile, readBytes);
  const double split = Seconds(t);
  const uint64_t splitPeak = PeakRss() - splitBase;
  std::printf("read + split into strings: %.3f s (%zu lines), peak +%.1f MB (%.2fx file)\n", split, plainLines,
              MB(splitPeak), static_cast<double>(splitPeak) / static_cast<double>(fileSize));

  // Opening and listing: the best of 5 rounds, each opening the file anew,
  // as the floor program takes the best of its 5; the peak is the highest
  // of the rounds. The last round's items stay for the figures below.
  constexpr int kRounds = 5;
  double open = 1e9, list = 1e9;
  uint64_t openPeak = 0, listPeak = 0;
  std::unique_ptr<TPlugin> plugin;
  PluginPanelItem* items = nullptr;
  int count = 0;
  for (int r = 0; r < kRounds; ++r) {
    if (plugin) {
      plugin->FreeDocList(items, count);
      plugin.reset();
      items = nullptr;
      count = 0;
    }
    ResetPeak();
    const uint64_t base = CurrentRss();
    t = Clock::now();
    plugin = std::make_unique<TPlugin>(docsFile);
    const double opened = Seconds(t);
    openPeak = std::max(openPeak, PeakRss() - base);
    OpenPluginInfo opi{};
    plugin->DescribePanel(&opi);
    t = Clock::now();
    const int listed = plugin->ListDocs(&items, &count, OPM_SILENT);
    const double listing = Seconds(t);
    listPeak = std::max(listPeak, PeakRss() - base);
    if (listed != 1 || count != docs) {
      std::fprintf(stderr, "bench_panel: listing failed (%d, %d items)\n", listed, count);
      return 1;
    }
    if (opened + listing < open + list) {
      open = opened;
      list = listing;
    }
  }
  int withErrors = 0;
  for (int i = 0; i < count; ++i) withErrors += items[i].CustomColumnData[5][0] == '!';
  std::printf("open (read + split + dictionary): %.3f s = %.2fx split into strings, peak +%.1f MB (%.2fx file)\n",
              open, open / split, MB(openPeak), static_cast<double>(openPeak) / static_cast<double>(fileSize));
  std::printf("ListDocs: %.3f s = %.2fx split into strings, %d items, %d with a parse error, first \"%s\"\n", list,
              list / split, count, withErrors, items[0].FindData.cFileName);
  // The goal is held against the floor program, which scripts/bench.sh runs
  // on this file; the split in this process is slower per byte.
  std::printf("open + ListDocs: %.3f s = %.2fx read + split into views in this process (best of %d rounds)\n",
              open + list, (open + list) / views, kRounds);
  // What the item array alone costs, which the host's interface fixes: a
  // zeroed block of that size with every page written, as ListDocs writes
  // each item.
  double itemsAlone = 1e9;
  for (int r = 0; r < 3; ++r) {
    t = Clock::now();
    char* block = static_cast<char*>(std::calloc(static_cast<size_t>(count), sizeof(PluginPanelItem)));
    Check(block != nullptr, "allocating the item array");
    const size_t size = static_cast<size_t>(count) * sizeof(PluginPanelItem);
    for (size_t at = 0; at < size; at += 4096) block[at] = 1;
    std::free(block);
    itemsAlone = std::min(itemsAlone, Seconds(t));
  }
  std::printf("the item array alone (%d items, zeroed, every page written; best of 3): %.3f s\n", count, itemsAlone);
  const uint64_t itemBytes = sizeof(PluginPanelItem) * static_cast<uint64_t>(count);
  std::printf("peak while open and listed: +%.1f MB = %.2fx file (goal <= 2.5x); the items alone are %zu bytes each, "
              "%.1f MB = %.2fx file\n",
              MB(listPeak), static_cast<double>(listPeak) / static_cast<double>(fileSize), sizeof(PluginPanelItem),
              MB(itemBytes), static_cast<double>(itemBytes) / static_cast<double>(fileSize));
  // The shipped module is 32-bit: its item record is 366 bytes (far/far.h
  // checks that) and a pointer 4 bytes. The same listing in that layout,
  // worked out from the figures above: every other part has the same size
  // in both builds.
  const uint64_t kItem32 = 366;
  // Only the column pointers kept apart from their item take memory of
  // their own; those in the item's record are part of its size.
  uint64_t columnPointers = 0;
  for (int i = 0; i < count; ++i) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(items[i].CustomColumnData);
    const uintptr_t item = reinterpret_cast<uintptr_t>(&items[i]);
    if (at < item || at >= item + sizeof(PluginPanelItem))
      columnPointers += static_cast<uint64_t>(items[i].CustomColumnNumber);
  }
  const uint64_t peak32 = listPeak - static_cast<uint64_t>(count) * (sizeof(PluginPanelItem) - kItem32) -
                          columnPointers * (sizeof(char*) - 4);
  std::printf("the same in the 32-bit module's layout (366-byte items, 4-byte pointers; worked out, not measured): "
              "+%.1f MB = %.2fx file (goal <= 2.5x), %.0f bytes a document\n",
              MB(peak32), static_cast<double>(peak32) / static_cast<double>(fileSize),
              static_cast<double>(peak32) / static_cast<double>(count));
  plugin->FreeDocList(items, count);
  plugin.reset();
  // JX_BENCH_KEEP: the documents file and its dictionary stay for the host's
  // benchmark, which lists the same file through the exports.
  const char* keep = std::getenv("JX_BENCH_KEEP");
  const bool keepDocs = keep != nullptr && *keep != '\0';
  if (!keepDocs) DeleteFileA(docsFile.c_str());

  // Rendering: a value of 1 MB and one of 10 MB.
  {
    Writer w(bigFile);
    w.Put("ZVEN3:big\r\n");
    w.Put("1PP1" + Tag("PP", Words(1u << 20)) + "|EE:\r\n");
    w.Put("1PP1" + Tag("PP", Words(10u << 20)) + "|EE:\r\n");
  }
  TPlugin big(bigFile);
  const std::string out = dir;
  // The best of several rounds, the two sizes taking turns, so that a busy
  // machine disturbs both alike.
  double times[2] = {1e9, 1e9};
  for (int r = 0; r < 8; ++r) {
    for (int d = 0; d < 2; ++d) {
      PluginPanelItem item{};
      std::strcpy(item.FindData.cFileName, "page.txt");
      item.UserData = static_cast<DWORD_PTR>(d);
      for (int k = 0; k < (d == 0 ? 3 : 1); ++k) {
        t = Clock::now();
        big.RenderDoc(&item, 1, out.c_str(), OPM_SILENT | OPM_VIEW);
        times[d] = std::min(times[d], Seconds(t));
      }
    }
  }
  std::printf("RenderDoc: 1 MB value %.4f s, 10 MB value %.4f s = %.1fx (goal <= 12x)\n", times[0], times[1],
              times[1] / times[0]);

  DeleteFileA(pageFile.c_str());
  DeleteFileA(bigFile.c_str());
  if (keepDocs) {
    std::printf("kept for the host: %s\n", dir.c_str());
    return 0;
  }
  DeleteFileA(dictFile.c_str());
  RemoveDirectoryA(dir.c_str());
  return 0;
}
