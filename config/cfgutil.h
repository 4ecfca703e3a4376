// Helpers that the option table and the settings dialog share.
#ifndef JX_CONFIG_CFGUTIL_H
#define JX_CONFIG_CFGUTIL_H

#include <string>

namespace cfg {

// The text of message id, empty when the host has none.
std::string MsgText(unsigned id);

// The settings key below HKEY_CURRENT_USER: the host's plugin key, then
// "JX-ZVEN".
std::string SettingsKeyPath();

}  // namespace cfg

#endif  // JX_CONFIG_CFGUTIL_H
