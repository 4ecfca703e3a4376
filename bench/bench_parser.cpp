// Speed of the document line parser against the cheapest thing a listing can
// do with the same bytes: split them, already in memory, into one string view
// per line (and, as before, read the file and split it into one string per
// line). A file of 100,000 documents of about 215 bytes and 12 tags each is
// generated with a dictionary of about 60 sections (signature-specific keys,
// masks, sub-tags, summary fields). ParseLine, which builds every tag record,
// is meant to cost at most four times the split in memory; the listing's
// summary (SummarizeLine) is measured beside it. A tag's sub-tags are cut
// when first read, so ParseLine with every sub-tag read is measured too.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <time.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "zven/zven.h"

namespace {

const char* const kSignatures[] = {"PAY", "ORD", "INV", "RET", "ACK"};

struct TTagKind {
  std::string Code;
  std::string Mask;
  int Length;  // typical value length
  char Class;  // d: date, t: date-time, n: digits, c: text
};

// The dictionary and the kinds of tag the generated lines use.
struct TFixture {
  std::string DictText;
  std::vector<TTagKind> Kinds;
  std::string FilePath;
  std::string FileText;
  size_t LineCount = 0;
};

std::string TextValue(std::mt19937& rng, int len) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ0123456789.,\xe0\xe1\xe2\xe3\xe4\xc0\xc1\xc2";
  std::string s;
  for (int i = 0; i < len; ++i) s += kLetters[rng() % (sizeof kLetters - 1)];
  return s;
}

std::string DigitValue(std::mt19937& rng, int len) {
  std::string s;
  for (int i = 0; i < len; ++i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

std::string Two(unsigned v) { return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10); }

std::string DateValue(std::mt19937& rng) { return Two(1 + rng() % 28) + Two(1 + rng() % 12) + Two(rng() % 30); }

const TFixture& Fixture() {
  static TFixture f = [] {
    TFixture fx;
    std::mt19937 rng(42);
    std::ostringstream dict;
    dict << "; generated tag dictionary\n[@@]\n_LDescr0=Document head\n_SDescr0=Head\n\n"
            "[EE]\n_LDescr0=End of document\n\n";
    // 58 tag codes of four kinds.
    for (int i = 0; i < 58; ++i) {
      TTagKind k;
      k.Code = std::string(1, static_cast<char>('A' + i % 26)) + static_cast<char>('0' + i / 26);
      switch (i % 4) {
        case 0: k.Mask = "10n"; k.Length = 10; k.Class = 'n'; break;
        case 1: k.Mask = "!6d[!6n]"; k.Length = 6; k.Class = 'd'; break;
        case 2: k.Mask = "40c"; k.Length = 24; k.Class = 'c'; break;
        default: k.Mask = "12t"; k.Length = 12; k.Class = 't'; break;
      }
      dict << "[" << k.Code << "]\n";
      if (i % 3 == 0) dict << "Signatures=PAY,ORD,INV,RET\n";
      dict << "_LDescr0=Long description of tag " << k.Code << " in the documents\n";
      dict << "_SDescr0=Tag " << k.Code << "\n";
      dict << "_DefVal0=\n";
      dict << "PAY_LDescr0=Payment order field " << k.Code << "\n";
      dict << "ORD_SDescr0=Ord " << k.Code << "\n";
      dict << "_Mask0=" << k.Mask << "\n";
      if (k.Class == 'd' || k.Class == 't') {
        dict << "_SubLen1=2\n_LDescr1=Day\n_SubLen2=2\n_LDescr2=Month\n_SubLen3=2\n_LDescr3=Year\n";
        if (k.Class == 't') dict << "_SubLen4=6\n_LDescr4=Time\n";
      }
      if (k.Class == 'n' && i % 8 == 0) dict << "_SubLen1=4\n_LDescr1=Branch\n_SubLen2=6\n_LDescr2=Account\n";
      if (i == 0) dict << "_InfoType0=DOCNUMBER\n";
      if (i == 1) dict << "_InfoType0=CRDATE\n";
      if (i == 4) dict << "_InfoType0=SUM\nINV_InfoType0=\n";
      if (i == 2) dict << "_InfoType0=DOCTYPE\n";
      if (i == 6) dict << "_InfoType0=CRCLCODE\n";
      if (i == 10) dict << "RET_SubLen1=5\nRET_LDescr1=Return code\nRET_InfoType1=RCCLCODE\n";
      dict << "\n";
      fx.Kinds.push_back(k);
    }
    fx.DictText = dict.str();

    // Every kind of document carries its own tags in its own order: the
    // summary tags first, then eight more; now and then one is left out.
    std::vector<std::vector<int>> layouts;
    for (size_t sig = 0; sig < 5; ++sig) {
      std::vector<int> l = {0, 1, 2, 4};
      for (int i = 0; i < 8; ++i) l.push_back(5 + static_cast<int>(rng() % 53));
      layouts.push_back(l);
    }
    // 100,000 lines; JX_BENCH_LINES asks for another count (a short run
    // under a profiler).
    int lineCount = 100000;
    if (const char* env = std::getenv("JX_BENCH_LINES")) lineCount = std::max(1, std::atoi(env));
    std::string text = "ZVEN3:generated documents\r\n";
    for (int line = 0; line < lineCount; ++line) {
      size_t sig = rng() % 5;
      std::string s = std::string("1") + kSignatures[sig] + " " + DigitValue(rng, 6) + " head";
      auto tag = [&](const TTagKind& k) {
        std::string v;
        switch (k.Class) {
          case 'n': v = DigitValue(rng, k.Length); break;
          case 'd': v = DateValue(rng); break;
          case 't': v = DateValue(rng) + Two(rng() % 24) + Two(rng() % 60) + Two(rng() % 60); break;
          default: v = TextValue(rng, 8 + static_cast<int>(rng() % 25)); break;
        }
        if (rng() % 50 == 0) v += "x";  // now and then a mask error
        s += "|" + k.Code + std::to_string(v.size()) + ":" + v;
      };
      size_t skip = rng() % 10 == 0 ? 4 + rng() % 8 : 99;
      for (size_t i = 0; i < layouts[sig].size(); ++i)
        if (i != skip) tag(fx.Kinds[static_cast<size_t>(layouts[sig][i])]);
      s += "|EE:";
      text += s + "\r\n";
    }
    text += "EOF\r\n";
    fx.LineCount = static_cast<size_t>(lineCount) + 1;
    fx.FileText = text;
    fx.FilePath = "/tmp/jx_bench_parser_" + std::to_string(::getpid()) + ".txt";
    std::ofstream(fx.FilePath, std::ios::binary) << text;
    return fx;
  }();
  return f;
}

std::vector<std::string> ReadAndSplit(const std::string& path) {
  std::string buf;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    buf.resize(size > 0 ? static_cast<size_t>(size) : 0);
    buf.resize(std::fread(&buf[0], 1, buf.size(), f));
    std::fclose(f);
  }
  std::vector<std::string> lines;
  size_t pos = 0;
  const char* data = buf.data();
  while (pos < buf.size()) {
    const void* lf = std::memchr(data + pos, '\n', buf.size() - pos);
    size_t eol = lf ? static_cast<size_t>(static_cast<const char*>(lf) - data) : buf.size();
    size_t end = eol > pos && data[eol - 1] == '\r' ? eol - 1 : eol;
    lines.emplace_back(data + pos, end - pos);
    pos = eol + 1;
  }
  return lines;
}

// The text split in memory into one view per line, with no copies, by the
// documents file's rule: a line ends at CR, at LF, or at the pair CR LF.
__attribute__((noinline, aligned(64))) std::vector<std::string_view> SplitViews(std::string_view text) {
  std::vector<std::string_view> lines;
  const char* c = text.data();
  const size_t n = text.size();
  size_t p = 0;
  while (p < n) {
    size_t e = p;
    while (e < n && c[e] != '\r' && c[e] != '\n') ++e;
    lines.emplace_back(c + p, e - p);
    p = e + 1;
    if (e < n && c[e] == '\r' && p < n && c[p] == '\n') ++p;
  }
  return lines;
}

double BestSplitSeconds = 1e9, BestViewSeconds = 1e9, BestParseSeconds = 1e9, BestGroupedSeconds = 1e9,
       BestSummarySeconds = 1e9, BestSubTagsSeconds = 1e9;

// Processor time of this thread: the machine is shared, and wall time would
// count the other processes.
double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void BM_ReadAndSplit(benchmark::State& state) {
  const TFixture& fx = Fixture();
  for (auto _ : state) {
    double t0 = CpuSeconds();
    std::vector<std::string> lines = ReadAndSplit(fx.FilePath);
    benchmark::DoNotOptimize(lines.data());
    BestSplitSeconds = std::min(BestSplitSeconds, CpuSeconds() - t0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fx.FileText.size()));
}

void BM_SplitViews(benchmark::State& state) {
  const TFixture& fx = Fixture();
  for (auto _ : state) {
    double t0 = CpuSeconds();
    std::vector<std::string_view> lines = SplitViews(fx.FileText);
    benchmark::DoNotOptimize(lines.data());
    BestViewSeconds = std::min(BestViewSeconds, CpuSeconds() - t0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fx.FileText.size()));
}

// Parses every document of the file; with grouped, the documents come sorted
// by their kind (as in a file written one kind after another), so that each
// tag record mostly meets the tag it held for the line before. With
// readSubs, every sub-tag of every line is read after its parse.
void ParseAll(benchmark::State& state, bool grouped, bool readSubs, double& best) {
  const TFixture& fx = Fixture();
  std::vector<std::string> lines = ReadAndSplit(fx.FilePath);
  // Only the documents: the header and the end line are not parsed.
  lines.erase(lines.begin());
  lines.pop_back();
  if (grouped)
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return a.compare(1, 3, b, 1, 3) < 0; });
  TxxZvenIni dict;
  dict.LoadFromText(fx.DictText);
  TxxZvenParser parser(std::move(dict));
  TxxZvenTagArr tags;
  TxxZvenDocInfo info;
  int32_t errCount = 0;
  int64_t errors = 0, failures = 0, subBytes = 0;
  for (auto _ : state) {
    double t0 = CpuSeconds();
    errors = failures = 0;
    for (const std::string& line : lines) {
      try {
        parser.ParseLine(tags, errCount, info, line);
      } catch (const EZvenParseError&) {
        ++failures;
      }
      errors += errCount;
      if (readSubs)
        for (const TxxZvenTag& tag : tags)
          for (const TxxZvenSubTag& sub : tag.SubTags) subBytes += sub.Value.size();
    }
    benchmark::DoNotOptimize(errors);
    benchmark::DoNotOptimize(subBytes);
    best = std::min(best, CpuSeconds() - t0);
  }
  state.counters["tag_errors"] = static_cast<double>(errors);
  state.counters["parse_errors"] = static_cast<double>(failures);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fx.FileText.size()));
}

void BM_SummarizeLine(benchmark::State& state) {
  const TFixture& fx = Fixture();
  std::vector<std::string_view> lines = SplitViews(fx.FileText);
  lines.erase(lines.begin());
  lines.pop_back();
  TxxZvenIni dict;
  dict.LoadFromText(fx.DictText);
  TxxZvenParser parser(std::move(dict));
  TxxZvenDocSummary doc;
  int64_t errors = 0, failures = 0;
  for (auto _ : state) {
    double t0 = CpuSeconds();
    errors = failures = 0;
    for (std::string_view line : lines) {
      parser.SummarizeLine(doc, line);
      failures += doc.Fault != TxxZvenFault::None;
      errors += doc.ErrCount;
    }
    benchmark::DoNotOptimize(errors);
    BestSummarySeconds = std::min(BestSummarySeconds, CpuSeconds() - t0);
  }
  state.counters["tag_errors"] = static_cast<double>(errors);
  state.counters["parse_errors"] = static_cast<double>(failures);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fx.FileText.size()));
}

void BM_ParseLine(benchmark::State& state) { ParseAll(state, false, false, BestParseSeconds); }
void BM_ParseLineGrouped(benchmark::State& state) { ParseAll(state, true, false, BestGroupedSeconds); }
void BM_ParseLineSubTags(benchmark::State& state) { ParseAll(state, false, true, BestSubTagsSeconds); }

BENCHMARK(BM_ReadAndSplit)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SplitViews)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SummarizeLine)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ParseLine)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ParseLineGrouped)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ParseLineSubTags)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The split, ParseLine and SummarizeLine taking turns over the same lines
// for several rounds: a busy machine then slows the three of one round
// alike. The ratios are the middle ones of the rounds' ratios, which hold
// better than the ratios of runs made one after another; the speeds are the
// best of the rounds.
struct TTurns {
  int Rounds = 0;
  double Split = 1e9, Parse = 1e9, Summary = 1e9;
  double ParseRatio = 0, SummaryRatio = 0;
};

double Middle(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

TTurns TakeTurns(int rounds) {
  const TFixture& fx = Fixture();
  std::vector<std::string> lines = ReadAndSplit(fx.FilePath);
  lines.erase(lines.begin());
  lines.pop_back();
  TxxZvenIni dict;
  dict.LoadFromText(fx.DictText);
  TxxZvenParser parser(std::move(dict));
  TxxZvenTagArr tags;
  TxxZvenDocInfo info;
  TxxZvenDocSummary doc;
  TTurns best;
  best.Rounds = rounds;
  std::vector<double> parseRatios, summaryRatios;
  for (int r = 0; r < rounds; ++r) {
    double t0 = CpuSeconds();
    std::vector<std::string_view> views = SplitViews(fx.FileText);
    benchmark::DoNotOptimize(views.data());
    const double split = CpuSeconds() - t0;
    best.Split = std::min(best.Split, split);

    int64_t errors = 0;
    t0 = CpuSeconds();
    for (const std::string& line : lines) {
      int32_t errCount = 0;
      try {
        parser.ParseLine(tags, errCount, info, line);
      } catch (const EZvenParseError&) {
        ++errors;
      }
      errors += errCount;
    }
    benchmark::DoNotOptimize(errors);
    const double parse = CpuSeconds() - t0;
    best.Parse = std::min(best.Parse, parse);

    t0 = CpuSeconds();
    for (const std::string& line : lines) {
      parser.SummarizeLine(doc, line);
      errors += doc.ErrCount;
    }
    benchmark::DoNotOptimize(errors);
    const double summary = CpuSeconds() - t0;
    best.Summary = std::min(best.Summary, summary);
    // The first round fills the tag records and the parser's tables.
    if (r == 0) continue;
    parseRatios.push_back(parse / split);
    summaryRatios.push_back(summary / split);
  }
  best.ParseRatio = Middle(parseRatios);
  best.SummaryRatio = Middle(summaryRatios);
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const TFixture& fx = Fixture();
  std::printf("file: %zu documents, %.1f MB (%.0f bytes a line); dictionary %zu bytes\n", fx.LineCount - 1,
              fx.FileText.size() / 1e6, static_cast<double>(fx.FileText.size()) / static_cast<double>(fx.LineCount),
              fx.DictText.size());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double mb = fx.FileText.size() / 1e6;
  if (BestViewSeconds < 1e9 && BestParseSeconds < 1e9)
    std::printf("best runs: split in memory into views %.0f MB/s, ParseLine %.0f MB/s; ParseLine costs %.2fx the "
                "split (goal: 4x at most)\n",
                mb / BestViewSeconds, mb / BestParseSeconds, BestParseSeconds / BestViewSeconds);
  if (BestViewSeconds < 1e9 && BestSummarySeconds < 1e9)
    std::printf("listing's summary: SummarizeLine %.0f MB/s, %.2fx the split\n", mb / BestSummarySeconds,
                BestSummarySeconds / BestViewSeconds);
  if (BestViewSeconds < 1e9 && BestGroupedSeconds < 1e9)
    std::printf("documents grouped by kind: ParseLine %.0f MB/s, %.2fx the split\n", mb / BestGroupedSeconds,
                BestGroupedSeconds / BestViewSeconds);
  if (BestViewSeconds < 1e9 && BestSubTagsSeconds < 1e9)
    std::printf("sub-tags read as well: ParseLine and every sub-tag %.0f MB/s, %.2fx the split\n",
                mb / BestSubTagsSeconds, BestSubTagsSeconds / BestViewSeconds);
  if (BestSplitSeconds < 1e9 && BestParseSeconds < 1e9)
    std::printf("read from the file and split into strings: %.0f MB/s; ParseLine %.2fx that\n",
                mb / BestSplitSeconds, BestParseSeconds / BestSplitSeconds);
  const TTurns turns = TakeTurns(21);
  std::printf("taking turns, %d rounds: split in memory into views %.0f MB/s, ParseLine %.0f MB/s, SummarizeLine "
              "%.0f MB/s at best; ParseLine costs %.2fx the split (goal: 4x at most), SummarizeLine %.2fx (middle of "
              "the rounds)\n",
              turns.Rounds, mb / turns.Split, mb / turns.Parse, mb / turns.Summary, turns.ParseRatio,
              turns.SummaryRatio);
  std::remove(fx.FilePath.c_str());
  return 0;
}
