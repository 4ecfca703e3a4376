#include "host/term/streams.h"

#include <cstdlib>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "host/term/cleanup.h"
#include "host/term/textconv.h"

namespace host {

void Note(const std::string& msg) {
  Out(stderr, "zvenhost: " + msg + "\n");
}

int TheEndingCode = 0;

int EndingCode() { return TheEndingCode; }
void SetEndingCode(int code) { TheEndingCode = code; }

void Fatal(int code, const std::string& msg) {
  std::fflush(stdout);
  Note(msg);
  SetEndingCode(code);
  RunCleanup();
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(code);
}

void OutControls(FILE* f, const std::string& text) {
  if (text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size() && f == stdout) {
    static bool closing = false;
    if (closing) return;
    closing = true;
    Fatal(ExitCancelled, "the output was closed; the run stops");
  }
}

void Out(FILE* f, const std::string& text) {
  // The stream is asked whether it is a terminal only for a text that holds
  // something to escape (escapes are longer than what they stand for), and
  // at each such write: batch points stdout at files and back.
  static thread_local std::string shown;
  shown.clear();
  AppendTerminalText(shown, text, true);
  OutControls(f, shown.size() != text.size() && IsTerminal(f) ? shown : text);
}

bool IsTerminal(DWORD which) {
#ifdef _WIN32
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
#else
  return isatty(which == STD_INPUT_HANDLE ? 0 : which == STD_OUTPUT_HANDLE ? 1 : 2) != 0;
#endif
}

bool IsTerminal(FILE* f) {
  if (f == stdout) return IsTerminal(STD_OUTPUT_HANDLE);
  if (f == stderr) return IsTerminal(STD_ERROR_HANDLE);
  return false;
}

}  // namespace host
