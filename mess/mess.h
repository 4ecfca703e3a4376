// Numbered messages of the module's language file, read through the host.
#ifndef JX_MESS_MESS_H
#define JX_MESS_MESS_H

#include <string>

#include "mess/msgid.h"

// The host's text for message id & 0x7F in the user's interface language,
// returned unchanged (OEM text; host memory, valid while the module is loaded
// and the language stays).
const char* Msg(unsigned id);

// The same text as a string of our own, which outlives a switch of the
// host's language; empty when the host has none.
std::string MsgText(unsigned id);

#endif  // JX_MESS_MESS_H
