#include "host/term/streams.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#ifdef _WIN32
#include <io.h>
#else
#include <stdio_ext.h>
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

EHost WriteFailure(const std::string& what, int err) {
  if (err == EPIPE) return EHost(ExitCancelled, "the output was closed; the run stops");
  return EHost(ExitNotFound, "cannot write " + what + (err ? ": " + std::string(std::strerror(err)) : std::string()));
}

namespace {
bool StdoutReported = false;  // a write error of stdout has been told already
int StdoutErrno = 0;          // the reason of a flush that failed during the run

// What stdout's buffer holds after a failed write goes nowhere: not into
// the file a batch sends the next command's output to.
void DropStdout() {
#ifndef _WIN32
  __fpurge(stdout);
#endif
  std::clearerr(stdout);
}
}  // namespace

EHost StdoutFailure(int err) {
  StdoutReported = true;
  return WriteFailure("the standard output", err);
}

void OutControls(FILE* f, std::string_view text) {
  if (text.empty()) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size() && f == stdout) {
    static bool ending = false;  // the clean-up's own writes may fail the same way
    if (ending) return;
    ending = true;
    EHost e = StdoutFailure(errno);
    Fatal(e.Code, e.what());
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

void FlushStdout() {
  errno = 0;
  if (std::fflush(stdout) != 0 && StdoutErrno == 0) StdoutErrno = errno;
}

int FinishStdout(int code, bool last) {
  int early = StdoutErrno;
  StdoutErrno = 0;
  if (StdoutReported) {
    // The run ends with that error already; the bytes held back are lost.
    StdoutReported = false;
    DropStdout();
    return code;
  }
  errno = 0;
  bool ok = std::fflush(stdout) == 0 && !std::ferror(stdout);
  int err = early ? early : errno;
#ifdef _WIN32
  if (ok && last && _close(_fileno(stdout)) != 0 && errno != EBADF) ok = false, err = errno;
#else
  if (ok && last && close(fileno(stdout)) != 0 && errno != EBADF && errno != EINTR) ok = false, err = errno;
#endif
  if (ok) return code;
  DropStdout();
  EHost e = WriteFailure("the standard output", err);
  Note(e.what());
  return e.Code;
}

}  // namespace host
