// Cancelling a run: Ctrl+C, Esc on the terminal, and the signals that end a
// process.
#ifndef JX_HOST_TERM_INTERRUPT_H
#define JX_HOST_TERM_INTERRUPT_H

#include <string>

namespace host {

// From here on, Ctrl+C (SIGINT), SIGTERM and SIGHUP end the run, with its
// clean-up done (cleanup.h). The first of them asks the module to stop as Esc
// would (an Esc in the console input) and the host to stop at its next step
// (Interrupted, CheckCancel); a run that has not ended a third of a second
// later, or a second signal, is ended from beside it: the clean-up that still
// stands runs, a line says why, and the exit code is 6. After SIGTERM or
// SIGHUP the process then ends by that signal again, as the shell expects of
// a program a signal stopped (exit status 128 + the signal's number). The
// signal handlers only set flags and wake the thread that ends the run.
// On Windows Ctrl+C, Ctrl+Break and the console's closing do the same, and
// the exit code is 6.
void CatchInterrupt();
bool Interrupted();
// The line a run ends with when cancelled, in the language of the run.
std::string CancelText();
// The run has taken up the signal and said its line: what is left is its
// clean-up, which the thread that ends a stuck run gives a few seconds more
// (a second signal still ends it at once), and then says nothing.
void EndingByItself();
// Raises EHost(ExitCancelled, CancelText()) when the run was interrupted or,
// with WatchEscape on, an Esc press waits in the console input (the
// terminal's on Linux): cheap enough for every piece of a file a report
// reads, as the console is looked at every 20 ms at most.
void CheckCancel();
void WatchEscape(bool on);
// A number that grows whenever an Esc press reached the module: every Esc
// taken from the console input here, only Ctrl+C presses on Windows.
unsigned long EscapesTaken();

// While it stands Ctrl+C does nothing to the host: the user's editor has the
// terminal, and the key is its own. A child started meanwhile on Linux puts
// SIGINT back to its default before it runs its program.
class TInterruptsIgnored {
 public:
  TInterruptsIgnored();
  ~TInterruptsIgnored();
  TInterruptsIgnored(const TInterruptsIgnored&) = delete;
  TInterruptsIgnored& operator=(const TInterruptsIgnored&) = delete;
};

}  // namespace host

#endif  // JX_HOST_TERM_INTERRUPT_H
