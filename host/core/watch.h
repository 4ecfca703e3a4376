// The registry values the module reads and writes, as the host sees them.
//
// A setting given for one run has an effect only if the module reads it, so
// the host watches the module's registry calls. Here win/ is the registry and
// tells every call itself. On Windows the module calls advapi32 directly: the
// host redirects the registry entries of the module's import address table
// to its own functions, which tell the call and make the real one.
#ifndef JX_HOST_CORE_WATCH_H
#define JX_HOST_CORE_WATCH_H

#include <windows.h>

namespace host {

// Told of each value asked for (found or not; write false) or set (write
// true): the key's path below HKEY_CURRENT_USER and the value's name.
// A key the watch did not see opened has an empty path.
using TRegistryWatch = void (*)(const char* keyPath, const char* valueName, bool write);

// From now on every registry value call of the module is told to watch; null
// stops it.
void WatchRegistry(TRegistryWatch watch);

// Called for a module just loaded. Answers whether its registry calls are
// seen from now on: true here; on Windows, when its imports of the registry
// functions could be redirected (a module importing none of them is seen
// whole, as it reads nothing).
bool WatchModule(HMODULE module);

// Whether the calls of the last module handed to WatchModule are seen.
bool ModuleWatched();

// The first change of the store (a value set, a key made) that failed since
// the last call, as the error its call answered (ERROR_SUCCESS: none), with
// the system's error behind it (errno here, 0 when the store was damaged;
// the same error on Windows); and forgets it. Here win/ keeps it; on
// Windows the module's calls redirected by WatchModule do.
LONG TakeFailedChange(int& systemError);

}  // namespace host

#endif  // JX_HOST_CORE_WATCH_H
