// zvenhost: stands in for FAR Manager 1.70 in front of the module. It loads
// the module by file, finds the ten exports by name, hands it the host's
// startup record and services, and calls it the way the host does when the
// user opens a file, views an item or configures the module.
#include <windows.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <winlinux.h>
#include <csignal>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>

#include "host/cli/commands.h"
#include "host/term/crashstack.h"
#include "host/term/interrupt.h"
#include "host/term/streams.h"
#include "host/term/sweep.h"

namespace host {
namespace {

// The host catches a module's crash and unloads the module; here the run
// ends instead, with a fixed line and exit code 4 and nothing more: the
// process may have crashed inside the heap or holding a lock, so the handler
// touches neither, nor the store, nor any file. What the run leaves behind
// (its temporary folders, the overlay of --set) the next run removes
// (sweep.h).
#ifdef _WIN32
LONG WINAPI OnCrash(EXCEPTION_POINTERS* e) {
  static volatile LONG entered = 0;
  if (InterlockedExchange(&entered, 1) != 0) TerminateProcess(GetCurrentProcess(), ExitHostFailure);
  char line[] = "zvenhost: the module crashed (exception 0x00000000)\n";
  const DWORD code = e->ExceptionRecord->ExceptionCode;
  char* digits = std::strchr(line, 'x') + 1;
  for (int k = 0; k < 8; ++k) digits[k] = "0123456789ABCDEF"[(code >> (28 - 4 * k)) & 0xF];
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, sizeof line - 1, &written, nullptr);
  TerminateProcess(GetCurrentProcess(), ExitHostFailure);
  return EXCEPTION_EXECUTE_HANDLER;
}

void GuardCrashes() { SetUnhandledExceptionFilter(OnCrash); }
#else
void Tell(const char* text, size_t n) {
  ssize_t ignored = write(STDERR_FILENO, text, n);
  (void)ignored;
}

void OnCrash(int sig) {
  static volatile sig_atomic_t entered = 0;
  if (entered) _exit(ExitHostFailure);
  entered = 1;
  // The terminal back as it was, when the panel holds it: bytes worked out
  // before, and the saved terminal settings.
  WinRestoreTerminal();
  static const char kSegv[] = "zvenhost: the module crashed (segmentation fault)\n";
  static const char kBus[] = "zvenhost: the module crashed (bus error)\n";
  static const char kFpe[] = "zvenhost: the module crashed (arithmetic fault)\n";
  static const char kIll[] = "zvenhost: the module crashed (illegal instruction)\n";
  if (sig == SIGSEGV)
    Tell(kSegv, sizeof kSegv - 1);
  else if (sig == SIGBUS)
    Tell(kBus, sizeof kBus - 1);
  else if (sig == SIGFPE)
    Tell(kFpe, sizeof kFpe - 1);
  else
    Tell(kIll, sizeof kIll - 1);
  _exit(ExitHostFailure);
}

void GuardCrashes() {
  // On a stack of its own where the thread has one (TCrashStack), so that a
  // stack overflow reaches it.
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnCrash;
  sa.sa_flags = SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &sa, nullptr);
}
#endif

}  // namespace
}  // namespace host

int main(int argc, char** argv) {
#ifdef _WIN32
  // The same bytes as everywhere else: no CR added before LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  host::TCrashStack crashStack;
  host::GuardCrashes();
  host::CatchInterrupt();
  // What runs that crashed or were killed left in the temporary folder.
  host::SweepDeadRuns();
  return host::FinishStdout(host::RunArgs(argc, argv), true);
}
