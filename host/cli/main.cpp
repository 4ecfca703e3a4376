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
#include "host/term/cleanup.h"
#include "host/term/interrupt.h"
#include "host/term/streams.h"

namespace host {
namespace {

// The host catches a module's crash and unloads the module; here the run
// ends instead, but still gives back the settings of this run and removes its
// temporary folders, as far as the damaged process allows.
#ifdef _WIN32
LONG WINAPI OnCrash(EXCEPTION_POINTERS* e) {
  static volatile LONG entered = 0;
  if (InterlockedExchange(&entered, 1) != 0) ExitProcess(ExitHostFailure);
  char buf[96];
  std::snprintf(buf, sizeof buf, "zvenhost: the module crashed (exception 0x%08lX)\n",
                static_cast<unsigned long>(e->ExceptionRecord->ExceptionCode));
  std::fflush(stdout);
  std::fputs(buf, stderr);
  SetEndingCode(ExitHostFailure);
  RunCleanup();
  std::fflush(stderr);
  ExitProcess(ExitHostFailure);
  return EXCEPTION_EXECUTE_HANDLER;
}

void GuardCrashes() { SetUnhandledExceptionFilter(OnCrash); }
#else
void OnCrash(int sig) {
  static volatile sig_atomic_t entered = 0;
  if (entered) _exit(ExitHostFailure);
  entered = 1;
  const char* what = sig == SIGSEGV ? "segmentation fault)\n"
                     : sig == SIGBUS ? "bus error)\n"
                     : sig == SIGFPE ? "arithmetic fault)\n"
                                     : "illegal instruction)\n";
  std::fflush(stdout);
  static const char kHead[] = "zvenhost: the module crashed (";
  ssize_t ignored = write(2, kHead, sizeof kHead - 1);
  ignored = write(2, what, std::strlen(what));
  (void)ignored;
  SetEndingCode(ExitHostFailure);
  RunCleanup();
  _exit(ExitHostFailure);
}

void GuardCrashes() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnCrash;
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
  host::GuardCrashes();
  host::CatchInterrupt();
  int code = host::RunArgs(argc, argv);
  std::fflush(stdout);
  return code;
}
