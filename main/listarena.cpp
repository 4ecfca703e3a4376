#include "main/listarena.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

// Blocks grow with the listing, up to a size that a large listing wastes
// little of at its end.
constexpr size_t kFirstBlock = 16 << 10;
constexpr size_t kLargestBlock = 4 << 20;
// Shared texts are looked up in a table of at most this many; a listing of
// ever new texts then stops sharing instead of growing the table.
constexpr size_t kMaxShared = 1 << 16;

// Every bit of the key reaches the low bits the table takes: digit codes
// differ mostly in a word's top byte.
uint64_t HashOf(const TxxShortText& k) {
  uint64_t h = k.Lo * 0x9E3779B97F4A7C15ull;
  h ^= (k.Hi + k.Size) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

}  // namespace

void* TxxListArena::Take(size_t Size, size_t Align) {
  size_t pad = (Align - reinterpret_cast<uintptr_t>(Next) % Align) % Align;
  if (Next == nullptr || pad + Size > Left) {
    size_t block = Blocks.empty() ? kFirstBlock : std::min(Total, kLargestBlock);
    if (block < Size + Align) block = Size + Align;
    // Owned before the list of blocks may grow, so a failure there loses
    // nothing.
    std::unique_ptr<char[]> fresh(new char[block]);
    Blocks.push_back(std::move(fresh));
    Total += block;
    Next = Blocks.back().get();
    Left = block;
    pad = (Align - reinterpret_cast<uintptr_t>(Next) % Align) % Align;
  }
  char* at = Next + pad;
  Next = at + Size;
  Left -= pad + Size;
  return at;
}

char* TxxListArena::Copy(std::string_view Text) {
  char* p = static_cast<char*>(Take(Text.size() + 1, 1));
  if (!Text.empty()) std::memcpy(p, Text.data(), Text.size());
  p[Text.size()] = '\0';
  return p;
}

char* TxxListArena::Shared(std::string_view Text) {
  TxxShortText Key;
  if (!Key.Assign(Text)) return Copy(Text);
  return Shared(Key, Text);
}

char* TxxListArena::Shared(const TxxShortText& Key, std::string_view Text) {
  if (Table.empty()) Table.resize(1024);
  const uint64_t hash = HashOf(Key);
  const size_t mask = Table.size() - 1;
  size_t i = hash & mask;
  for (; Table[i].Text != nullptr; i = (i + 1) & mask) {
    if (Table[i].Key == Key) return Table[i].Text;
  }
  char* p = Copy(Text);
  if (Used >= kMaxShared) return p;
  Table[i] = TEntry{Key, p};
  if (++Used * 2 > Table.size()) {
    std::vector<TEntry> old(Table.size() * 2);
    old.swap(Table);
    const size_t m = Table.size() - 1;
    for (const TEntry& e : old) {
      if (e.Text == nullptr) continue;
      size_t k = HashOf(e.Key) & m;
      while (Table[k].Text != nullptr) k = (k + 1) & m;
      Table[k] = e;
    }
  }
  return p;
}

char** TxxListArena::Pointers(size_t Count) {
  return static_cast<char**>(Take(Count * sizeof(char*), alignof(char*)));
}
