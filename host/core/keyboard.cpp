#include "host/core/keyboard.h"

#ifdef _WIN32
#include <iterator>

#include "host/core/boundary.h"
#include "host/core/imports.h"
#endif

namespace host {

#ifdef _WIN32
namespace {

// The last look that found nothing, kept for kQuietMs: its handle, its
// answer and error code, and until when (performance counter ticks) it
// stands. The module looks from the host's thread only.
struct TQuietLook {
  HANDLE Handle = nullptr;
  BOOL Answer = FALSE;
  DWORD Error = 0;
  LONGLONG Until = 0;
};
constexpr LONGLONG kQuietMs = 10;

TQuietLook& Quiet() {
  static TQuietLook q;
  return q;
}

LONGLONG Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

LONGLONG Ticks(LONGLONG ms) {
  static const LONGLONG perSecond = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  return perSecond * ms / 1000;
}

BOOL WINAPI QuickPeekConsoleInput(HANDLE input, PINPUT_RECORD buffer, DWORD length, LPDWORD read) {
  HOST_SERVICE_BEGIN
  TQuietLook& q = Quiet();
  const LONGLONG now = Now();
  if (read != nullptr && input == q.Handle && now < q.Until) {
    *read = 0;
    if (!q.Answer) SetLastError(q.Error);
    return q.Answer;
  }
  const BOOL answer = PeekConsoleInputA(input, buffer, length, read);
  const DWORD error = GetLastError();
  // A look that found something is never kept: the key is read next.
  if (read != nullptr && (!answer || *read == 0))
    q = {input, answer, error, now + Ticks(kQuietMs)};
  else
    q = {};
  if (!answer) SetLastError(error);
  return answer;
  HOST_SERVICE_END("PeekConsoleInputA")
}

const TImportRedirect kRedirects[] = {
    {"PeekConsoleInputA", reinterpret_cast<ULONG_PTR>(&QuickPeekConsoleInput)},
};

}  // namespace

void EaseKeyboardLooks(HMODULE module) {
  Quiet() = {};
  if (module != nullptr) RedirectImports(module, kRedirects, std::size(kRedirects));
}
#else
void EaseKeyboardLooks(HMODULE) {}
#endif

}  // namespace host
