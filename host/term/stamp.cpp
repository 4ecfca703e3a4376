#include "host/term/stamp.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr uint64_t kMul1 = 0x9E3779B97F4A7C15ULL;
constexpr uint64_t kMul2 = 0xC2B2AE3D27D4EB4FULL;

uint64_t Rotl(uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }

// The end of the murmur mix: every bit of the input reaches every bit.
uint64_t Final(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  return h ^ (h >> 33);
}

uint64_t Mix(uint64_t h, uint64_t w) { return Rotl(h ^ (Rotl(w * kMul1, 31) * kMul2), 27) * 5 + 0x52DCE729; }

uint64_t WordAt(const char* p) {
  // Words as the machine holds them (little-endian here and on Windows).
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

}  // namespace

void TContentHash::Block(const char* p) {
  H[0] = Mix(H[0], WordAt(p));
  H[1] = Mix(H[1], WordAt(p + 8));
  H[2] = Mix(H[2], WordAt(p + 16));
  H[3] = Mix(H[3], WordAt(p + 24));
}

void TContentHash::Add(const char* data, size_t n) {
  Total += n;
  if (TailBytes != 0) {
    const size_t take = std::min<size_t>(n, sizeof Tail - TailBytes);
    std::memcpy(Tail + TailBytes, data, take);
    TailBytes += static_cast<unsigned>(take);
    data += take;
    n -= take;
    if (TailBytes < sizeof Tail) return;
    Block(Tail);
    TailBytes = 0;
  }
  for (; n >= sizeof Tail; data += sizeof Tail, n -= sizeof Tail) Block(data);
  std::memcpy(Tail, data, n);
  TailBytes = static_cast<unsigned>(n);
}

uint64_t TContentHash::Value() const {
  uint64_t h = H[0];
  for (int k = 1; k < 4; ++k) h = Mix(h, Final(H[k]));
  // The bytes of the last block, whole words and then a word of what is
  // left with zeros after it (the length counts apart).
  char rest[sizeof Tail + 8] = {};
  std::memcpy(rest, Tail, TailBytes);
  for (unsigned at = 0; at < TailBytes; at += 8) h = Mix(h, WordAt(rest + at));
  return Final(h ^ Total);
}

uint64_t ContentHash(const char* data, size_t n) {
  TContentHash h;
  h.Add(data, n);
  return h.Value();
}

}  // namespace host
