// What every part of the host emulator shares: exit codes, the host's own
// errors, text conversion for the terminal, and the clean-up that must run
// however the run ends (temporary folders, settings given for one run).
#ifndef JX_HOST_HOSTBASE_H
#define JX_HOST_HOSTBASE_H

#include <windows.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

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

// The host's texts are shown on an OEM console: module messages and
// descriptions are in 866, document texts in 1251. They are named by number
// so the terminal output is the same on every system.
constexpr UINT CpOem = 866;
constexpr UINT CpAnsi = 1251;

// 8-bit text of the code page to UTF-8 for the terminal, and back (characters
// the page lacks become "?").
std::string ToUtf8(const std::string& text, UINT cp);
std::string FromUtf8(const std::string& text, UINT cp);

// The lines of a text, split at LF, each without a CR before it; a last
// line without LF counts, an LF at the very end opens none.
std::vector<std::string> TextLines(const std::string& text);

// A command-line argument as text of the code page cp (the arguments are
// UTF-8 here and ANSI on Windows).
std::string ArgText(const std::string& arg, UINT cp);

// Runs fn when the run ends, normally or through Fatal; the latest first.
// RunCleanup(keep) runs all but the first keep of them: a command inside a
// batch cleans up after itself and leaves the batch's own to the batch.
void AtCleanup(std::function<void()> fn);
size_t CleanupCount();
void RunCleanup(size_t keep = 0);

// Ends the run at once: for failures found while the module's frames are on
// the stack, where no exception may travel.
[[noreturn]] void Fatal(int code, const std::string& msg);

// The exit code of a run that Fatal or a crash is ending, 0 before: what the
// clean-up reports when the process is about to end.
int EndingCode();
void SetEndingCode(int code);

// "zvenhost: " and the message on the error stream.
void Note(const std::string& msg);

// Writes UTF-8 text to a stream as it stands. When stdout is closed under
// the run (a pipe whose reader left), the run ends with ExitCancelled.
void Out(FILE* f, const std::string& text);

// Ctrl+C: the first press asks the module to stop as Esc would (an Esc in
// the console input) and the host to stop at its next step; a second one
// ends the process at once.
void CatchInterrupt();
bool Interrupted();
// A number that grows whenever an Esc press reached the module: every Esc
// taken from the console input here, only Ctrl+C presses on Windows.
unsigned long EscapesTaken();

}  // namespace host

#endif  // JX_HOST_HOSTBASE_H
