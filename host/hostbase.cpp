/*
 * Converts text between 8-bit code pages and UTF-8 by way of UTF-16, and gives the host one way to
 * end a run. Out, Note, Fatal and the clean-up list lean on each other: a failed write to stdout
 * in Out calls Fatal, which notes the message, stores the ending code, runs the clean-up and
 * exits. The clean-up list, the ending code and the interrupt count are shared by the whole
 * process. The Ctrl+C part has one body for Windows and one for other systems, behind the same
 * functions.
 */
#include "host/hostbase.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifndef _WIN32
#include <winlinux.h>
#endif

namespace host {

namespace {

std::basic_string<WCHAR> Wide(const std::string& text, UINT cp) {
  // A length of 0 is an error to MultiByteToWideChar, so empty text is answered here. The first
  // call below measures, the second fills a buffer of exactly that size; a failed conversion gives
  // an empty result.
  if (text.empty()) return {};
  int n = MultiByteToWideChar(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::basic_string<WCHAR> w(static_cast<size_t>(n), WCHAR());
  MultiByteToWideChar(cp, 0, text.data(), static_cast<int>(text.size()), &w[0], n);
  return w;
}

std::string Narrow(const std::basic_string<WCHAR>& w, UINT cp) {
  if (w.empty()) return {};
  // With CP_UTF8 the default character must be null, or WideCharToMultiByte fails.
  const char* dflt = cp == CP_UTF8 ? nullptr : "?";
  int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, dflt, nullptr);
  if (n <= 0) return {};
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), &s[0], n, dflt, nullptr);
  return s;
}

std::vector<std::function<void()>>& Cleanups() {
  static std::vector<std::function<void()>> list;
  return list;
}

}  // namespace

std::string ToUtf8(const std::string& text, UINT cp) {
  // ASCII is the same in every page the host shows and in UTF-8; most of a
  // listing is, and it goes by without two conversions.
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return text;
  return Narrow(Wide(text, cp), CP_UTF8);
}

std::string FromUtf8(const std::string& text, UINT cp) { return Narrow(Wide(text, CP_UTF8), cp); }

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    if (j == std::string::npos) j = text.size();
    lines.push_back(text.substr(i, j - i));
    // One CR goes with the LF: "a\r\n\nb" gives "a", "" and "b".
    if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
    i = j + 1;
  }
  return lines;
}

std::string ArgText(const std::string& arg, UINT cp) {
#ifdef _WIN32
  return Narrow(Wide(arg, CP_ACP), cp);
#else
  return FromUtf8(arg, cp);
#endif
}

void AtCleanup(std::function<void()> fn) { Cleanups().push_back(std::move(fn)); }

size_t CleanupCount() { return Cleanups().size(); }

void RunCleanup(size_t keep) {
  auto& list = Cleanups();
  while (list.size() > keep) {
    auto fn = std::move(list.back());
    // The entry leaves the list before it runs. If it ends the process through Fatal, the nested
    // RunCleanup goes on with the older entries and does not run this one again.
    list.pop_back();
    try {
      fn();
    } catch (...) {
      // Clean-up is best effort; the run's own outcome is what gets reported.
    }
  }
}

void Note(const std::string& msg) {
  Out(stderr, "zvenhost: " + msg + "\n");
}

int TheEndingCode = 0;

int EndingCode() { return TheEndingCode; }
void SetEndingCode(int code) { TheEndingCode = code; }

void Fatal(int code, const std::string& msg) {
  std::fflush(stdout);
  Note(msg);
  // Set before the clean-up, whose functions may ask for it through EndingCode.
  SetEndingCode(code);
  RunCleanup();
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(code);
}

void Out(FILE* f, const std::string& text) {
  if (text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size() && f == stdout) {
    // The clean-up that Fatal runs may write to stdout again; this flag makes that second failure
    // return instead of entering Fatal anew.
    static bool closing = false;
    if (closing) return;
    closing = true;
    Fatal(ExitCancelled, "the output was closed; the run stops");
  }
}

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
  // Stored before the Esc is posted, so code woken by the Esc already finds Interrupted() true.
  InterruptCount = 1;
  WinPostEscape();
}
}  // namespace

void CatchInterrupt() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnInterrupt;
  // The default action is back after the first signal, which is why a second Ctrl+C ends the
  // process.
  sa.sa_flags = SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  // A closed pipe is an error of the write, handled there.
  std::signal(SIGPIPE, SIG_IGN);
}

unsigned long EscapesTaken() { return WinEscapesRead(); }
#endif

}  // namespace host
