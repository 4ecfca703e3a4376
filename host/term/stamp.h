// What one reading of a file saw: its size, its last write time and a hash of
// its bytes. Two readings with equal stamps read the same bytes; the host
// shows its own figures beside the module's rows only when its reading and
// the module's have the same stamp.
#ifndef JX_HOST_TERM_STAMP_H
#define JX_HOST_TERM_STAMP_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// A 64-bit hash of a file's bytes, made to tell two versions of a file
// apart (not to resist someone who wants a collision), the same whether the
// bytes come whole or in pieces of any size. Blocks of 32 bytes go to four
// lanes of eight bytes each, which the processor mixes side by side.
class TContentHash {
 public:
  void Add(const char* data, size_t n);
  uint64_t Value() const;

 private:
  void Block(const char* p);
  uint64_t H[4] = {0x6A09E667F3BCC908ULL, 0xBB67AE8584CAA73BULL, 0x3C6EF372FE94F82BULL, 0xA54FF53A5F1D36F1ULL};
  char Tail[32] = {};  // the bytes of a block not yet complete
  unsigned TailBytes = 0;
  uint64_t Total = 0;
};

uint64_t ContentHash(const char* data, size_t n);

struct TFileStamp {
  uint64_t Size = 0;
  uint64_t WriteTime = 0;  // a Windows file time: 100 ns since 1601-01-01 UTC
  uint64_t Hash = 0;       // of the bytes; 0 when they were not read
  bool HasHash = false;

  // Same size and time, and the same hash when both have one.
  bool SameFile(const TFileStamp& o) const {
    return Size == o.Size && WriteTime == o.WriteTime && (!HasHash || !o.HasHash || Hash == o.Hash);
  }
};

// The size and last write time of a file (a Windows path, OEM) as it stands
// now; false when it cannot be told.
bool StatFile(const std::string& path, TFileStamp& stamp);

// The size and time, and the hash of the bytes read through; false when the
// file cannot be read, or changed while it was read.
bool StampFile(const std::string& path, TFileStamp& stamp);

}  // namespace host

#endif  // JX_HOST_TERM_STAMP_H
