#include "host/term/cleanup.h"

#include <vector>

namespace host {

namespace {

std::vector<std::function<void()>>& Cleanups() {
  static std::vector<std::function<void()>> list;
  return list;
}

}  // namespace

void AtCleanup(std::function<void()> fn) { Cleanups().push_back(std::move(fn)); }

size_t CleanupCount() { return Cleanups().size(); }

void RunCleanup(size_t keep) {
  auto& list = Cleanups();
  while (list.size() > keep) {
    auto fn = std::move(list.back());
    list.pop_back();
    try {
      fn();
    } catch (...) {
      // Clean-up is best effort; the run's own outcome is what gets reported.
    }
  }
}

}  // namespace host
