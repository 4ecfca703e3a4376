// The texts of one listing handed to the host (column texts, descriptions
// and the columns' pointer arrays), taken from a few large blocks and given
// back all at once. A listing of a million documents then costs no block per
// item, and the texts that repeat from item to item (the empty description,
// the marks, a client's code, a tag count) are kept once and shared.
#ifndef JX_MAIN_LISTARENA_H
#define JX_MAIN_LISTARENA_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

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
  // Room for Count pointers.
  char** Pointers(size_t Count);

  // Bytes taken from the system so far.
  size_t Reserved() const { return Total; }

  static constexpr size_t kShareMax = 16;

 private:
  void* Take(size_t Size, size_t Align);

  struct TEntry {
    char* Text = nullptr;
    uint32_t Hash = 0;
    uint32_t Size = 0;
  };
  std::vector<std::unique_ptr<char[]>> Blocks;
  char* Next = nullptr;
  size_t Left = 0;
  size_t Total = 0;
  std::vector<TEntry> Table;  // open addressing, at most half full
  size_t Used = 0;
};

#endif  // JX_MAIN_LISTARENA_H
