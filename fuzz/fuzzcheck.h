// What the fuzz targets share: a check that stops the run with the broken
// rule (libFuzzer then saves the input), and the ways the targets cut their
// input into parts.
#ifndef JX_FUZZ_FUZZCHECK_H
#define JX_FUZZ_FUZZCHECK_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(cond)                                                             \
  do {                                                                               \
    if (!(cond)) {                                                                   \
      std::fprintf(stderr, "%s:%d: broken rule: %s\n", __FILE__, __LINE__, #cond);  \
      std::abort();                                                                  \
    }                                                                                \
  } while (0)

namespace fuzz {

inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Cuts the input at its first Count - 1 zero bytes into Count parts; missing
// parts are empty. Zero bytes after the last cut stay in the last part.
inline std::vector<std::string> SplitAtZero(std::string_view in, size_t Count) {
  std::vector<std::string> parts;
  while (parts.size() + 1 < Count) {
    const size_t z = in.find('\0');
    if (z == std::string_view::npos) break;
    parts.emplace_back(in.substr(0, z));
    in.remove_prefix(z + 1);
  }
  parts.emplace_back(in);
  parts.resize(Count);
  return parts;
}

// Splits at LF only: CR and every other byte stay inside a line.
inline std::vector<std::string> SplitLines(std::string_view in) {
  std::vector<std::string> lines;
  for (;;) {
    const size_t e = in.find('\n');
    lines.emplace_back(in.substr(0, e));
    if (e == std::string_view::npos) break;
    in.remove_prefix(e + 1);
  }
  return lines;
}

}  // namespace fuzz

#endif  // JX_FUZZ_FUZZCHECK_H
