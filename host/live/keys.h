// Every key of the interactive panel and of its viewer, in one table: the
// panel's --help, its F1 topic (zvenhost's own, in the language of the run)
// and the key bar's labels come from it.
#ifndef JX_HOST_LIVE_KEYS_H
#define JX_HOST_LIVE_KEYS_H

#include <string>
#include <vector>

namespace host {

// The keys as plain text, one "  KEYS  what they do" line each, for --help.
std::string PanelKeysText();
// The F1 topic of the host's own keys in the help files' form (OEM lines):
// a link leads on to the module's help.
std::vector<std::string> PanelKeysTopic();
// The topic's name for the help viewer: a topic of the host's own.
extern const char* const kPanelKeysTopic;

}  // namespace host

#endif  // JX_HOST_LIVE_KEYS_H
