// The registry store of a run and the settings given for one run only.
//
// Here the store is a file (WinSetRegistryFile), and the host's plugin root
// is "Software\Far\Plugins" as always. On Windows the real registry is the
// store; a --registry NAME there selects a user branch as the host's /u
// switch does: the root becomes "Software\Far\Users\zvenhost-<NAME>\Plugins",
// with NAME the file name part of the argument, so runs with different stores
// never see each other's settings.
#ifndef JX_HOST_HOSTREG_H
#define JX_HOST_HOSTREG_H

#include <string>

namespace host {

// The module keeps its settings in this subkey of the host's plugin root.
constexpr const char* kSettingsKey = "JX-ZVEN";

// Selects the store (empty: the per-user default) and answers the host's
// plugin root key for it.
std::string SelectStore(const std::string& registryArg);

// Writes NAME=VALUE (OEM texts) below root\JX-ZVEN as a string value and
// arranges for the previous value, or its absence, to come back when the run
// ends.
void SetForThisRun(const std::string& root, const std::string& name, const std::string& value);

}  // namespace host

#endif  // JX_HOST_HOSTREG_H
