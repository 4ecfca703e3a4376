// The texts of one listing handed to the host (column texts, descriptions
// and the columns' pointer arrays), taken from a few large blocks and given
// back all at once. A listing of a million documents then costs no block per
// item, and the texts that repeat from item to item (the empty description,
// the marks, a client's code, a tag count) are kept once and shared.
#ifndef JX_MAIN_LISTARENA_H
#define JX_MAIN_LISTARENA_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

// A text of at most TxxListArena::kShareMax bytes held in two words, its
// bytes in order from the low end, zero past its end: two texts are the same
// when their keys are. The words are read whole from the text, a few
// overlapping reads for the sizes between, never through bytes stored one
// by one and read back as a word (which stalls the processor).
struct TxxShortText {
  uint64_t Lo = 0, Hi = 0;
  uint32_t Size = 0;
  // False, and the key left as it was, for a longer text.
  bool Assign(std::string_view Text) {
    const size_t n = Text.size();
    if (n > 16) return false;
    const char* p = Text.data();
    if (n >= 8) {
      Lo = Word8(p);
      // The last eight bytes, of which those before the ninth are Lo's.
      Hi = n > 8 ? Word8(p + n - 8) >> (8 * (16 - n)) : 0;
    } else if (n >= 4) {
      Lo = Word4(p) | Word4(p + n - 4) << (8 * (n - 4));
      Hi = 0;
    } else {
      Lo = n == 0 ? 0
                  : uint64_t{static_cast<unsigned char>(p[0])} |
                        uint64_t{static_cast<unsigned char>(p[n / 2])} << (8 * (n / 2)) |
                        uint64_t{static_cast<unsigned char>(p[n - 1])} << (8 * (n - 1));
      Hi = 0;
    }
    Size = static_cast<uint32_t>(n);
    return true;
  }
  bool operator==(const TxxShortText& o) const { return Lo == o.Lo && Hi == o.Hi && Size == o.Size; }

 private:
  // Eight (four) bytes at p as a number whose low byte is p[0], on a
  // processor of either byte order.
  static uint64_t Word8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return LittleEnd() ? w : __builtin_bswap64(w);
  }
  static uint64_t Word4(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return LittleEnd() ? w : __builtin_bswap32(w);
  }
  static bool LittleEnd() {
    const uint16_t probe = 1;
    unsigned char low;
    std::memcpy(&low, &probe, 1);
    return low == 1;
  }
};

class TxxListArena {
 public:
  TxxListArena() = default;
  TxxListArena(const TxxListArena&) = delete;
  TxxListArena& operator=(const TxxListArena&) = delete;

  // Text followed by a zero byte, a copy of its own.
  char* Copy(std::string_view Text);
  // The same, shared with every earlier text of the same bytes up to
  // kShareMax of them long (while the table of shared texts has room).
  char* Shared(std::string_view Text);
  // The same for a text whose key the caller has made already (Key holds
  // Text).
  char* Shared(const TxxShortText& Key, std::string_view Text);
  // Room for Count pointers.
  char** Pointers(size_t Count);
  // Room for Size bytes.
  char* Bytes(size_t Size) { return static_cast<char*>(Take(Size, 1)); }

  // Bytes taken from the system so far.
  size_t Reserved() const { return Total; }

  static constexpr size_t kShareMax = 16;

 private:
  void* Take(size_t Size, size_t Align);

  struct TEntry {
    TxxShortText Key;
    char* Text = nullptr;
  };
  std::vector<std::unique_ptr<char[]>> Blocks;
  char* Next = nullptr;
  size_t Left = 0;
  size_t Total = 0;
  std::vector<TEntry> Table;  // open addressing, at most half full
  size_t Used = 0;
};

#endif  // JX_MAIN_LISTARENA_H
