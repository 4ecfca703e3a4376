#include "host/term/stamp.h"

#include <windows.h>
#ifndef _WIN32
#include <winlinux.h>
#include <sys/stat.h>
#endif

#include <cstring>
#include <memory>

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

// Closes the handle however the reading ends.
struct THandle {
  HANDLE H;
  explicit THandle(HANDLE h) : H(h) {}
  ~THandle() {
    if (H != INVALID_HANDLE_VALUE) CloseHandle(H);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
};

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

#ifdef _WIN32
bool StatFile(const std::string& path, TFileStamp& stamp) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d)) return false;
  stamp = TFileStamp();
  stamp.Size = (static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
  stamp.WriteTime = (static_cast<uint64_t>(d.ftLastWriteTime.dwHighDateTime) << 32) | d.ftLastWriteTime.dwLowDateTime;
  return true;
}
#else
bool StatFile(const std::string& path, TFileStamp& stamp) {
  char unixPath[4096];
  DWORD n = WinDosToUnixPath(path.c_str(), unixPath, sizeof unixPath);
  struct stat st;
  if (n == 0 || n >= sizeof unixPath || stat(unixPath, &st) != 0) return false;
  stamp = TFileStamp();
  stamp.Size = static_cast<uint64_t>(st.st_size);
  // As the Windows API tells it: 100 ns since 1601.
  stamp.WriteTime = (static_cast<uint64_t>(st.st_mtim.tv_sec) + 11644473600ULL) * 10000000ULL +
                    static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
  return true;
}
#endif

bool StampFile(const std::string& path, TFileStamp& stamp) {
  TFileStamp before;
  if (!StatFile(path, before)) return false;
  THandle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (f.H == INVALID_HANDLE_VALUE) return false;
  TContentHash h;
  const size_t kChunk = 1 << 20;
  std::unique_ptr<char[]> buf(new char[kChunk]);
  uint64_t got = 0;
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(f.H, buf.get(), static_cast<DWORD>(kChunk), &n, nullptr)) return false;
    if (n == 0) break;
    h.Add(buf.get(), n);
    got += n;
  }
  TFileStamp after;
  if (!StatFile(path, after) || !after.SameFile(before) || got != before.Size) return false;
  stamp = before;
  stamp.Hash = h.Value();
  stamp.HasHash = true;
  return true;
}

}  // namespace host
