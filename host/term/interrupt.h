// Cancelling a run from the keyboard.
#ifndef JX_HOST_TERM_INTERRUPT_H
#define JX_HOST_TERM_INTERRUPT_H

namespace host {

// Ctrl+C: the first press asks the module to stop as Esc would (an Esc in
// the console input) and the host to stop at its next step; a second one
// ends the process at once.
void CatchInterrupt();
bool Interrupted();
// A number that grows whenever an Esc press reached the module: every Esc
// taken from the console input here, only Ctrl+C presses on Windows.
unsigned long EscapesTaken();

}  // namespace host

#endif  // JX_HOST_TERM_INTERRUPT_H
