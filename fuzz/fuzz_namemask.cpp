// The item-name formatter. Input: the mask and the five argument texts, cut at
// zero bytes.
//
// The formatter must agree with a plain reading of the mask rules kept here
// (result and rejection alike), never give more than its limit, and give the
// same characters under every limit, only fewer.
#include <string>

#include "fuzzcheck.h"
#include "main/namemask.h"
#include "xxlib/xxerror.h"

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Digits at i, saturated: the values only ever meet small limits.
uint64_t Number(const std::string& m, size_t& i) {
  uint64_t v = 0;
  while (i < m.size() && Digit(m[i])) {
    v = v > 1000000000u ? v : v * 10 + static_cast<uint64_t>(m[i] - '0');
    ++i;
  }
  return v;
}

// False when the mask is rejected.
bool Model(const std::string& m, const std::string (&a)[NameMaskArgCount], std::string& out) {
  out.clear();
  size_t i = 0, next = 0;
  while (i < m.size()) {
    if (m[i] != '%') {
      out += m[i++];
      continue;
    }
    if (++i == m.size()) return true;
    if (m[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    uint64_t index = next;
    size_t j = i;
    while (j < m.size() && Digit(m[j])) ++j;
    if (j > i && j < m.size() && m[j] == ':') {
      index = Number(m, i);
      ++i;
    }
    bool left = false;
    if (i < m.size() && m[i] == '-') {
      left = true;
      ++i;
    }
    bool hasWidth = false;
    uint64_t width = 0;
    if (i < m.size() && Digit(m[i])) {
      hasWidth = true;
      width = Number(m, i);
    }
    bool hasPrec = false;
    uint64_t prec = 0;
    if (i < m.size() && m[i] == '.') {
      ++i;
      hasPrec = true;
      prec = Number(m, i);
    }
    if (i == m.size()) return true;  // the mask ends inside the conversion
    if (m[i] != 's' && m[i] != 'S') return false;  // "*" and any other letter
    ++i;
    if (index > 4) return false;
    next = static_cast<size_t>(index) + 1;
    std::string t = a[index];
    if (hasPrec && prec < t.size()) t.resize(static_cast<size_t>(prec));
    if (hasWidth && width > t.size()) {
      const std::string pad(static_cast<size_t>(std::min<uint64_t>(width - t.size(), 4096)), ' ');
      t = left ? t + pad : pad + t;
    }
    out += t;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> p = fuzz::SplitAtZero(fuzz::Bytes(data, size), 6);
  const std::string Args[NameMaskArgCount] = {p[1], p[2], p[3], p[4], p[5]};
  std::string Expected;
  const bool Accepted = Model(p[0], Args, Expected);
  // The model caps padding at 4096: compare within that many characters.
  const size_t Limit = 4096;
  if (Expected.size() > Limit) Expected.resize(Limit);
  for (size_t L : {Limit, size_t{259}, size_t{1}, size_t{0}, Expected.size() / 2}) {
    try {
      const std::string Got = FormatNameMask(p[0], Args, L);
      FUZZ_CHECK(Accepted);
      FUZZ_CHECK(Got.size() <= L);
      FUZZ_CHECK(Got == Expected.substr(0, L));
    } catch (const Exception&) {
      FUZZ_CHECK(!Accepted);
    }
  }
  return 0;
}
