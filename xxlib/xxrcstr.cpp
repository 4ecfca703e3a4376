#include "xxlib/xxrcstr.h"

#include <ostream>

namespace xx {

const std::string& RcStr::EmptyText() noexcept {
  static const std::string empty;
  return empty;
}

void RcStr::Free(TRep* p) noexcept { delete p; }

std::ostream& operator<<(std::ostream& os, const RcStr& s) { return os << s.str(); }

}  // namespace xx
