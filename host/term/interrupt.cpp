#include "host/term/interrupt.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <winlinux.h>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#endif

#include "host/term/cleanup.h"
#include "host/term/streams.h"
#include "host/texts/texts.h"

namespace host {

namespace {

// How long a run may take to end by itself after the first signal, and then
// for its clean-up once it has taken the signal up.
constexpr DWORD kGraceMs = 300;
constexpr DWORD kEndingMs = 5000;

std::atomic<bool> Ending{false};  // EndingByItself

std::atomic<bool> EscWatched{false};
std::atomic<DWORD> LastLook{0};
// Taken by the thread that looks at the console: the checks of many files
// at once call CheckCancel on several threads, and one looks at a time (the
// one that takes the Esc ends the run for all).
std::atomic_flag Looking = ATOMIC_FLAG_INIT;

// An Esc press waiting in the console input; the records before it go.
bool EscWaiting() {
  if (!EscWatched.load(std::memory_order_relaxed)) return false;
  if (Looking.test_and_set(std::memory_order_acquire)) return false;
  struct TDone {
    ~TDone() { Looking.clear(std::memory_order_release); }
  } done;
  const DWORD now = GetTickCount();
  if (now - LastLook.load(std::memory_order_relaxed) < 20) return false;
  LastLook.store(now, std::memory_order_relaxed);
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(in, &waiting)) return false;
  bool esc = false;
  while (waiting > 0 && !esc) {
    INPUT_RECORD r[16];
    DWORD got = 0;
    if (!ReadConsoleInputA(in, r, waiting < 16 ? waiting : 16, &got) || got == 0) break;
    for (DWORD k = 0; k < got; ++k)
      if (r[k].EventType == KEY_EVENT && r[k].Event.KeyEvent.bKeyDown &&
          r[k].Event.KeyEvent.wVirtualKeyCode == VK_ESCAPE)
        esc = true;
    waiting = got < waiting ? waiting - got : 0;
  }
  return esc;
}

}  // namespace

void WatchEscape(bool on) { EscWatched = on; }

void EndingByItself() { Ending = true; }

void CheckCancel() {
  if (Interrupted() || EscWaiting()) throw EHost(ExitCancelled, CancelText());
}

#ifdef _WIN32
namespace {
volatile LONG Presses = 0;
volatile LONG Ignoring = 0;
volatile LONG Forcing = 0;

// However the clean-up of a stuck run goes, the process ends kEndingMs later.
DWORD WINAPI Deadline(LPVOID) {
  Sleep(kEndingMs);
  TerminateProcess(GetCurrentProcess(), ExitCancelled);
  return 0;
}

[[noreturn]] void EndFromBeside() {
  if (InterlockedExchange(&Forcing, 1) != 0)
    for (;;) Sleep(INFINITE);  // the other handler ends the process
  HANDLE deadline = CreateThread(nullptr, 0, Deadline, nullptr, 0, nullptr);
  if (deadline != nullptr) CloseHandle(deadline);
  // A clean-up of the run's own that hangs is not waited for without end.
  if (HoldCleanupWithin(kEndingMs)) RunCleanup();
  if (!Ending) Note(CancelText());
  std::fflush(stderr);
  ExitProcess(ExitCancelled);
}

BOOL WINAPI OnCtrl(DWORD type) {
  const bool key = type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT;
  if (key && Ignoring != 0) return TRUE;
  const LONG n = InterlockedIncrement(&Presses);
  if (n == 1) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = TRUE;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = VK_ESCAPE;
    r.Event.KeyEvent.uChar.AsciiChar = 27;
    DWORD written = 0;
    WriteConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), &r, 1, &written);
    // The handler runs on a thread of its own: the run may end meanwhile.
    for (DWORD waited = 0; waited < kGraceMs && Presses == 1; waited += 10) Sleep(10);
    for (DWORD waited = 0; Ending && waited < kEndingMs && Presses == 1; waited += 10) Sleep(10);
  }
  EndFromBeside();
}
}  // namespace

void CatchInterrupt() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  SetConsoleCtrlHandler(OnCtrl, TRUE);
}

bool Interrupted() { return Presses != 0; }

std::string CancelText() { return Say(TText::RunCancelled); }

unsigned long EscapesTaken() { return static_cast<unsigned long>(Presses); }

TInterruptsIgnored::TInterruptsIgnored() { InterlockedExchange(&Ignoring, 1); }
TInterruptsIgnored::~TInterruptsIgnored() { InterlockedExchange(&Ignoring, 0); }
#else
namespace {
// Read by the run's threads and the one that ends it: lock-free atomics,
// which a signal handler may set.
std::atomic<int> Signals{0};      // how many came
std::atomic<int> FirstSignal{0};  // the first of them
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets these");
int Wake[2] = {-1, -1};                      // the handler's byte to the thread that ends the run
const int kCaught[3] = {SIGINT, SIGTERM, SIGHUP};

void OnSignal(int sig) {
  const int saved = errno;
  int none = 0;
  FirstSignal.compare_exchange_strong(none, sig);
  Signals.fetch_add(1);
  WinPostEscape();
  const char byte = 1;
  ssize_t ignored = write(Wake[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

const char* SignalName(int sig) {
  return sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : "SIGINT";
}

bool EndsBySignal(int sig) { return sig == SIGTERM || sig == SIGHUP; }

// After SIGTERM or SIGHUP: the process ends by the same signal. A normal
// end flushes the streams first; the thread that ends a stuck run does not,
// as the run's own thread may hold a stream, stuck in its write.
void EndBySignal(bool flush) {
  const int sig = FirstSignal;
  if (!EndsBySignal(sig)) return;
  if (flush) std::fflush(nullptr);
  std::signal(sig, SIG_DFL);
  kill(getpid(), sig);
  // Delivered to a thread that does not block it; until then:
  for (int k = 0; k < 100; ++k) usleep(10000);
  _exit(128 + sig);
}

// The normal end of a process (main returns, Fatal): a run ending from
// beside it finishes first, and none starts after.
void AtEnd() {
  HoldCleanup();
  EndBySignal(true);
}

bool ReadByte(int timeoutMs) {
  pollfd p{Wake[0], POLLIN, 0};
  int r = poll(&p, 1, timeoutMs);
  if (r <= 0) return false;
  char byte;
  return read(Wake[0], &byte, 1) == 1;
}

// However the clean-up of a stuck run goes (a step of it may wait on what
// the stuck thread holds), the process ends kEndingMs later.
void* Deadline(void*) {
  usleep(kEndingMs * 1000);
  EndBySignal(false);
  _exit(ExitCancelled);
}

void* Watch(void*) {
  while (!ReadByte(-1)) {
  }
  // The run's own end first: it stops at its next step, and its scopes do
  // their clean-up in order.
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD waited = GetTickCount() - start;
    const DWORD limit = Ending ? kGraceMs + kEndingMs : kGraceMs;
    if (Signals > 1 || waited >= limit) break;
    ReadByte(static_cast<int>(std::min<DWORD>(limit - waited, 50)));
  }
  pthread_t deadline;
  if (pthread_create(&deadline, nullptr, Deadline, nullptr) == 0) pthread_detach(deadline);
  // A clean-up of the run's own that hangs is not waited for without end.
  if (HoldCleanupWithin(kEndingMs)) RunCleanup();
  // Past the streams, for the same reason.
  if (!Ending) {
    const std::string line = "zvenhost: " + CancelText() + "\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
  }
  EndBySignal(false);
  _exit(ExitCancelled);
}
}  // namespace

void CatchInterrupt() {
  static bool caught = false;
  if (caught) return;
  if (pipe(Wake) != 0) return;
  for (int fd : Wake) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  // The thread that ends a run takes none of the signals itself.
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : kCaught) sigaddset(&block, sig);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  pthread_t t;
  const bool started = pthread_create(&t, nullptr, Watch, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (!started) return;
  pthread_detach(t);
  caught = true;
  std::atexit(AtEnd);
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnSignal;
  sa.sa_mask = block;
  // Reads and writes go on where a signal met them: the run stops at its
  // next step, not with an error of the call. A wait for a key (poll) still
  // ends early, which the panel takes as a look at its keys.
  sa.sa_flags = SA_RESTART;
  for (int sig : kCaught) {
    struct sigaction was;
    // A signal the caller ignores stays ignored (nohup).
    if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN && sig == SIGHUP) continue;
    sigaction(sig, &sa, nullptr);
  }
  // A closed pipe is an error of the write, handled there.
  std::signal(SIGPIPE, SIG_IGN);
}

bool Interrupted() { return Signals != 0; }

std::string CancelText() {
  const int sig = FirstSignal;
  return EndsBySignal(sig) ? Say(TText::RunStoppedBy, SignalName(sig)) : Say(TText::RunCancelled);
}

unsigned long EscapesTaken() { return WinEscapesRead(); }

namespace {
struct sigaction InterruptWas;
}

TInterruptsIgnored::TInterruptsIgnored() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, &InterruptWas);
}

TInterruptsIgnored::~TInterruptsIgnored() { sigaction(SIGINT, &InterruptWas, nullptr); }
#endif

}  // namespace host
