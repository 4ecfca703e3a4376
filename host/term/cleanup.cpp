#include "host/term/cleanup.h"

namespace host {

namespace {
TCleanup* Newest = nullptr;
}  // namespace

void TCleanup::Set(std::function<void()> fn) {
  Fn = std::move(fn);
  if (Listed) return;
  Older = Newest;
  if (Newest) Newest->Newer = this;
  Newest = this;
  Listed = true;
}

void TCleanup::Unlist() {
  if (!Listed) return;
  if (Newer)
    Newer->Older = Older;
  else
    Newest = Older;
  if (Older) Older->Newer = Newer;
  Older = Newer = nullptr;
  Listed = false;
}

void TCleanup::Run() {
  if (!Listed) return;
  Unlist();
  std::function<void()> fn = std::move(Fn);
  try {
    if (fn) fn();
  } catch (...) {
    // Clean-up is best effort; the run's own outcome is what gets reported.
  }
}

void TCleanup::Dismiss() {
  Unlist();
  Fn = nullptr;
}

void RunCleanup() {
  while (Newest) Newest->Run();
}

}  // namespace host
