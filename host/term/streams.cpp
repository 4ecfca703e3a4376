#include "host/term/streams.h"

#include <cstdlib>
#ifdef _WIN32
#include <io.h>
#else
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
  // something to escape, and at each such write: batch points stdout at
  // files and back.
  if (TerminalSafe(text, true) || !IsTerminal(f))
    OutControls(f, text);
  else
    OutControls(f, TerminalText(text, true));
}

TOutPieces::TOutPieces(FILE* f) : F(f), Terminal(IsTerminal(f)) {}

void TOutPieces::Write(std::string_view piece) {
  if (!Terminal) {
    OutControls(F, std::string(piece));
    return;
  }
  Shown.clear();
  Pieces.Append(Shown, piece);
  OutControls(F, Shown);
}

void TOutPieces::End() {
  if (!Terminal) return;
  Shown.clear();
  Pieces.End(Shown);
  OutControls(F, Shown);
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
#ifdef _WIN32
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))), &mode) != 0;
#else
  return isatty(fileno(f)) != 0;
#endif
}

}  // namespace host
