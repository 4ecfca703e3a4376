// Timing services.
#include <windows.h>

#include <time.h>

#include <cerrno>

extern "C" DWORD WINAPI GetTickCount(void) {
  // Milliseconds since boot, wrapping at 2^32 like the Windows counter.
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Working in 64 bits leaves the wrap to the final cast; 2 s and 500000000 ns give 2500.
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

extern "C" void WINAPI Sleep(DWORD dwMilliseconds) {
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(dwMilliseconds / 1000);
  ts.tv_nsec = static_cast<long>(dwMilliseconds % 1000) * 1000000L;
  // A signal leaves the unslept time in ts, so the next round sleeps only the rest.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
