#include "host/term/interrupt.h"

#include <windows.h>

#include <csignal>
#include <cstring>

#ifndef _WIN32
#include <winlinux.h>
#endif

namespace host {

namespace {
volatile std::sig_atomic_t InterruptCount = 0;
}  // namespace

bool Interrupted() { return InterruptCount != 0; }

#ifdef _WIN32
namespace {
BOOL WINAPI OnCtrl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  if (InterruptCount != 0) return FALSE;  // the second press: the default, which ends the process
  InterruptCount = 1;
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = TRUE;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = VK_ESCAPE;
  r.Event.KeyEvent.uChar.AsciiChar = 27;
  DWORD n = 0;
  WriteConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), &r, 1, &n);
  return TRUE;
}
}  // namespace

void CatchInterrupt() { SetConsoleCtrlHandler(OnCtrl, TRUE); }

unsigned long EscapesTaken() { return static_cast<unsigned long>(InterruptCount); }
#else
namespace {
void OnInterrupt(int) {
  InterruptCount = 1;
  WinPostEscape();
}
}  // namespace

void CatchInterrupt() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnInterrupt;
  sa.sa_flags = SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  // A closed pipe is an error of the write, handled there.
  std::signal(SIGPIPE, SIG_IGN);
}

unsigned long EscapesTaken() { return WinEscapesRead(); }
#endif

}  // namespace host
