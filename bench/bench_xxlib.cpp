// Word wrapping and replacing over long texts: the cost per byte must not grow
// with the text, so the 1 MB and the 10 MB runs report the same ns per byte
// (counter "ns_per_byte") within noise.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "xxlib/xxstr.h"

namespace {

// Text of realistic words (lengths 1 to 12, now and then a comma or a full
// stop) in one long line, as a long tag value is.
std::string Words(size_t size) {
  static const char* const kWords[] = {"the",     "payment", "of",        "account", "a",        "transfer",
                                       "bank",    "for",     "amount",    "to",      "received", "document",
                                       "and",     "client",  "processing", "in",     "order",    "by",
                                       "reference", "number", "date",     "is",      "with",     "identifier"};
  const size_t count = sizeof kWords / sizeof kWords[0];
  std::string t;
  t.reserve(size + 16);
  uint32_t seed = 20261216;
  while (t.size() < size) {
    seed = seed * 1664525u + 1013904223u;
    t += kWords[(seed >> 8) % count];
    uint32_t mark = (seed >> 20) % 16;
    if (mark == 0) t += ',';
    if (mark == 1) t += '.';
    t += ' ';
  }
  t.resize(size);
  return t;
}

const std::string& Text(int64_t size) {
  static std::string oneMb = Words(1 << 20);
  static std::string tenMb = Words(10 << 20);
  return size == (1 << 20) ? oneMb : tenMb;
}

void SetCounters(benchmark::State& state, size_t size) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
  // Time per 1e-9 of the bytes: nanoseconds per byte.
  state.counters["ns_per_byte"] = benchmark::Counter(static_cast<double>(size) * 1e-9,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_WrapLines(benchmark::State& state) {
  const std::string& source = Text(state.range(0));
  std::string text;
  for (auto _ : state) {
    state.PauseTiming();
    text = source;
    state.ResumeTiming();
    WrapLines(text, 78, 21, "\r\n");
    benchmark::DoNotOptimize(text.data());
  }
  SetCounters(state, source.size());
}

void BM_ReplaceAll(benchmark::State& state) {
  const std::string& source = Text(state.range(0));
  for (auto _ : state) {
    std::string out = ReplaceAll(source, "the ", "that ");
    benchmark::DoNotOptimize(out.data());
  }
  SetCounters(state, source.size());
}

}  // namespace

BENCHMARK(BM_WrapLines)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAll)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
