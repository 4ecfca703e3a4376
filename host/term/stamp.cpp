#include "host/term/stamp.h"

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

}  // namespace

void TContentHash::Word(uint64_t w) { H = Rotl(H ^ (Rotl(w * kMul1, 31) * kMul2), 27) * 5 + 0x52DCE729; }

void TContentHash::Add(const char* data, size_t n) {
  Total += n;
  while (n > 0 && TailBytes != 0) {
    Tail |= static_cast<uint64_t>(static_cast<unsigned char>(*data)) << (8 * TailBytes);
    ++data;
    --n;
    if (++TailBytes == 8) {
      Word(Tail);
      Tail = 0;
      TailBytes = 0;
    }
  }
  // Words as the machine holds them (little-endian here and on Windows),
  // the same order the bytes of a tail are put together in.
  for (; n >= 8; data += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, data, 8);
    Word(w);
  }
  for (; n > 0; ++data, --n) Tail |= static_cast<uint64_t>(static_cast<unsigned char>(*data)) << (8 * TailBytes++);
}

uint64_t TContentHash::Value() const {
  uint64_t h = H;
  if (TailBytes != 0) h = Rotl(h ^ (Rotl(Tail * kMul1, 31) * kMul2), 27) * 5 + 0x52DCE729;
  return Final(h ^ Total);
}

uint64_t ContentHash(const char* data, size_t n) {
  TContentHash h;
  h.Add(data, n);
  return h.Value();
}

}  // namespace host
