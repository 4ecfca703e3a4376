// The settings store of a run, and the settings given for one run only.
//
// Here the store is a file (WinSetRegistryFile), and the host's plugin root
// is "Software\Far\Plugins" as always. On Windows the real registry is the
// store; a --registry NAME there selects a user branch as the host's /u
// switch does: the root becomes "Software\Far\Users\zvenhost-<NAME>\Plugins",
// with NAME the file name part of the argument, so runs with different stores
// never see each other's settings.
//
// A run with --set never writes to the store: it works on an overlay, a
// private copy of the store (a file in a temporary folder here, a branch of
// its own in the registry on Windows) that goes when the run ends. However
// the run ends -- Ctrl+C, a kill, a closed pipe -- the store is as it was.
#ifndef JX_HOST_CORE_STORE_H
#define JX_HOST_CORE_STORE_H

#include <string>
#include <utility>
#include <vector>

#include "host/term/cleanup.h"

namespace host {

// The module keeps its settings in this subkey of the host's plugin root.
constexpr const char* kSettingsKey = "JX-ZVEN";

// Selects the store (empty: the per-user default) and answers the host's
// plugin root key for it. A --registry file that exists but is not a store,
// a folder, or a file in a folder that does not exist is refused
// (EHost(ExitUsage)), and so is a store, named or the per-user one, that is
// damaged (its first line is the store's, its body does not read); one that
// cannot be read is EHost(ExitNotFound). Nothing is created or written: the
// file stays byte for byte as it was.
std::string SelectStore(const std::string& registryArg);

// Puts the run on an overlay of the store holding these settings (OEM
// names and values) and answers the plugin root the module is to use. The
// overlay goes when gone does its clean-up (the end of the command).
std::string UseOverlay(const std::string& root, const std::vector<std::pair<std::string, std::string>>& sets,
                       TCleanup& gone);

// After the run: a change the module made to the store (or the overlay)
// that failed -- a read-only folder, a full disk, a store damaged meanwhile
// -- is an error: EHost(ExitNotFound) naming the store and the system's
// words. The module does not look at what its RegSetValueExA answers, so
// the host is told of each failed change (win/ keeps them here, the watch on
// the module's registry calls on Windows) and asks once the command is done.
void CheckStoreChanges();

// After the run: whether the module saved settings into the overlay, and
// where that is (for the user to read).
bool OverlaySaved(std::string& where);

// After the run: the --set names the module never asked for, when that can
// be told (false when the module's registry calls could not be watched).
bool SetsNeverRead(std::vector<std::string>& names);

}  // namespace host

#endif  // JX_HOST_CORE_STORE_H
