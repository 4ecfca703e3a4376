#include "host/term/cleanup.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <ctime>
#endif

namespace host {

namespace {
TCleanup* Newest = nullptr;

// The list and the work it names are taken by one thread at a time: the
// run's own, or the one that ends a run that did not end by itself
// (interrupt.cpp). The lock is recursive, as a clean-up may end scopes of
// its own; it is never destroyed, as a run may end while it is held.
#ifdef _WIN32
CRITICAL_SECTION& Lock() {
  static CRITICAL_SECTION* cs = [] {
    auto* c = new CRITICAL_SECTION;
    InitializeCriticalSection(c);
    return c;
  }();
  return *cs;
}
void Take() { EnterCriticalSection(&Lock()); }
void Give() { LeaveCriticalSection(&Lock()); }
#else
pthread_mutex_t& Lock() {
  static pthread_mutex_t* m = [] {
    auto* p = new pthread_mutex_t;
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(p, &a);
    pthread_mutexattr_destroy(&a);
    return p;
  }();
  return *m;
}
void Take() { pthread_mutex_lock(&Lock()); }
void Give() { pthread_mutex_unlock(&Lock()); }
#endif

struct THeld {
  THeld() { Take(); }
  ~THeld() { Give(); }
  THeld(const THeld&) = delete;
  THeld& operator=(const THeld&) = delete;
};
}  // namespace

void TCleanup::Set(std::function<void()> fn) {
  THeld held;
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
  THeld held;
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
  THeld held;
  Unlist();
  Fn = nullptr;
}

void RunCleanup() {
  THeld held;
  while (Newest) Newest->Run();
}

void HoldCleanup() { Take(); }

bool HoldCleanupWithin(unsigned ms) {
#ifdef _WIN32
  for (unsigned waited = 0;; waited += 10) {
    if (TryEnterCriticalSection(&Lock())) return true;
    if (waited >= ms) return false;
    Sleep(10);
  }
#else
  timespec until;
  clock_gettime(CLOCK_REALTIME, &until);
  until.tv_sec += static_cast<time_t>(ms / 1000);
  until.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  return pthread_mutex_timedlock(&Lock(), &until) == 0;
#endif
}

}  // namespace host
