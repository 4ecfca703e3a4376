// The module's look at the keyboard during long work. A module asks once per
// item of a listing whether Esc waits (PeekConsoleInputA, then a read of the
// key when one waits). On Windows every such look is a call into the console
// (under wine a round trip to its server, some 40 microseconds), so the host
// points the module's import of PeekConsoleInputA at its own: after a look
// that found nothing (or failed) the looks of the next 10 ms give the same
// answer without the call, so a key is seen at most 10 ms late. On Linux
// win/'s console does the same itself.
#ifndef JX_HOST_CORE_KEYBOARD_H
#define JX_HOST_CORE_KEYBOARD_H

#include <windows.h>

namespace host {

// Called for a module just loaded. A module whose import cannot be
// redirected keeps the console's own function: slower, the same answers.
void EaseKeyboardLooks(HMODULE module);

}  // namespace host

#endif  // JX_HOST_CORE_KEYBOARD_H
