/*
 * Supplies RcStr's shared empty text and the deletion its last release triggers.
 */
#include "xxlib/xxrcstr.h"

namespace xx {

const std::string& RcStr::EmptyText() noexcept {
  static const std::string empty;
  return empty;
}

void RcStr::Free(TRep* p) noexcept { delete p; }

}  // namespace xx
