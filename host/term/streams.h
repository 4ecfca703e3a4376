// How a run of zvenhost speaks and ends: its exit codes, the host's own
// errors, the notes on the error stream, the writing of output that may find
// its reader gone, and the end of a run found while the module's frames are
// on the stack.
#ifndef JX_HOST_TERM_STREAMS_H
#define JX_HOST_TERM_STREAMS_H

#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/term/textconv.h"

namespace host {

enum ExitCode {
  ExitOk = 0,
  ExitRefused = 1,      // the module refused the file, the command line, the listing or the page
  ExitUsage = 2,        // bad arguments
  ExitNotFound = 3,     // a file, folder or the module is missing or unreadable
  ExitHostFailure = 4,  // the module misbehaved, or a script did not fit what the module showed
  ExitDocErrors = 5,    // check: documents with errors
  ExitCancelled = 6,    // the user cancelled (Esc, Ctrl+C), or the output was closed
  ExitFilesDiffer = 7,  // diff: the files differ
};

// An error of the host itself, with the exit code it ends the run with.
class EHost : public std::runtime_error {
 public:
  EHost(int code, const std::string& msg) : std::runtime_error(msg), Code(code) {}
  int Code;
};

// Ends the run at once: for failures found while the module's frames are on
// the stack, where no exception may travel.
[[noreturn]] void Fatal(int code, const std::string& msg);

// The exit code of a run that Fatal or a crash is ending, 0 before: what the
// clean-up reports when the process is about to end.
int EndingCode();
void SetEndingCode(int code);

// "zvenhost: " and the message on the error stream.
void Note(const std::string& msg);

// A write that failed with errno err, what naming where it went ("the
// standard output", a file's name): a closed pipe (EPIPE, the reader left)
// is ExitCancelled, anything else (a full disk) ExitNotFound, each with its
// message.
EHost WriteFailure(const std::string& what, int err);

// The same for the standard output, remembered, so that FinishStdout does
// not tell it twice.
EHost StdoutFailure(int err);

// Writes UTF-8 text to a stream. A terminal gets its control characters
// escaped (TerminalText, line ends kept); a file or a pipe gets the bytes as
// they stand. When a write to stdout fails, the run ends at once as
// WriteFailure says.
void Out(FILE* f, const std::string& text);
// The same for the host's own control characters (the CR that draws the
// progress line over), which reach a terminal as they are: never a text of
// a file, a name or the module.
void OutControls(FILE* f, std::string_view text);

// Text that goes to a stream in pieces (a file copied part by part), as Out
// writes it; on a terminal a CR or a character cut at a piece's end waits
// for the next piece, so that the cut never shows as an escape. End writes
// what still waits.
class TOutPieces {
 public:
  explicit TOutPieces(FILE* f);
  void Write(std::string_view piece);
  void End();

 private:
  FILE* F;
  bool Terminal;
  TTerminalPieces Pieces;
  std::string Shown;
};

// Whether the standard stream (STD_OUTPUT_HANDLE and the like) is a
// terminal; on Windows a console, not merely a character device: NUL is
// one too.
bool IsTerminal(DWORD which);
// The same for any open stream (an --output that names a terminal device).
bool IsTerminal(FILE* f);

// fflush(stdout) during the run, keeping a failure's reason for
// FinishStdout to tell.
void FlushStdout();

// Writes out what the standard output still holds, so that a write error
// the buffer kept back is not lost: the exit code of the run, code or the
// write error's (with its message) when there was one. The last call of a
// run also closes the output (last), where a file system may report it.
int FinishStdout(int code, bool last = false);

}  // namespace host

#endif  // JX_HOST_TERM_STREAMS_H
