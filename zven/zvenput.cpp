#include "zven/zvenput.h"

namespace zvenput {

// A shorter text only moves the end, and a longer one that still fits
// appends just the difference, so a field that once held a long text keeps
// its storage without a reallocation.
void PutResized(std::string& dst, std::string_view src) {
  const size_t n = src.size(), had = dst.size();
  if (n <= had) {
    MoveBytes(&dst[0], src.data(), n);
    if (n < had) dst.erase(n);
  } else if (n <= dst.capacity()) {
    // A longer text cannot lie within dst: the appended part is read before
    // anything of dst is overwritten.
    dst.append(src.data() + had, n - had);
    MoveBytes(&dst[0], src.data(), had);
  } else {
    dst.assign(src.data(), n);
  }
}

}  // namespace zvenput
