// Overwriting the parser's output fields in place. The caller's tag records
// are reused from line to line, so a field mostly receives a text of the
// length it had, or one that fits its storage.
#ifndef JX_ZVEN_ZVENPUT_H
#define JX_ZVEN_ZVENPUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zvenput {

// Copies n bytes that may overlap (a field copied onto itself): everything
// is loaded before anything is stored. Short runs, most fields here, are
// moved without a library call.
inline void MoveBytes(char* d, const char* s, size_t n) {
  if (n > 16) {
    // No text is longer than half the address space; saying so keeps the
    // compiler from warning about sizes no string can have.
    if (n <= static_cast<size_t>(PTRDIFF_MAX)) std::memmove(d, s, n);
  } else if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + n - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + n - 4, 4);
    std::memcpy(d, &a, 4);
    std::memcpy(d + n - 4, &b, 4);
  } else if (n > 0) {
    char a = s[0], b = s[n / 2], c = s[n - 1];
    d[0] = a;
    d[n / 2] = b;
    d[n - 1] = c;
  }
}

// Copies src into dst. Most fields keep their length from one document to
// the next (descriptions of the same tag, fixed-width values, codes, empty
// error texts), and then the bytes are simply overwritten in place; that case
// is handled here, every other one by PutResized.
void PutResized(std::string& dst, std::string_view src);

inline void Put(std::string& dst, std::string_view src) {
  const size_t n = src.size();
  if (n == dst.size() && n <= 16) {
    if (n != 0) MoveBytes(&dst[0], src.data(), n);
  } else {
    PutResized(dst, src);
  }
}

}  // namespace zvenput

#endif  // JX_ZVEN_ZVENPUT_H
