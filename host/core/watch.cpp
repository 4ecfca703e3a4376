#include "host/core/watch.h"

#include "host/core/boundary.h"
#include "host/core/imports.h"

#ifdef _WIN32
#include <iterator>
#include <map>
#include <string>
#else
#include <winlinux.h>
#endif

namespace host {

namespace {

TRegistryWatch& Watcher() {
  static TRegistryWatch watch = nullptr;
  return watch;
}

#ifdef _WIN32

// The module calls the registry from the host's thread only (its exports are
// called from there), so the keys need no lock.
struct TWatchedKeys {
  std::map<HKEY, std::string> Paths;  // the keys the module opened, by path below HKEY_CURRENT_USER
  bool Seen = true;                   // the last module's calls are all redirected
  LONG Failed = ERROR_SUCCESS;        // the first change that failed since TakeFailedChange
};

TWatchedKeys& Keys() {
  static TWatchedKeys k;
  return k;
}

std::string PathOf(HKEY key) {
  if (key == HKEY_CURRENT_USER) return std::string();
  auto it = Keys().Paths.find(key);
  return it == Keys().Paths.end() ? std::string() : it->second;
}

// A key opened below one the watch knows (or below HKEY_CURRENT_USER); keys
// of the other roots stay unknown, as they never hold the module's settings.
void Remember(HKEY parent, LPCSTR subKey, HKEY opened) {
  if (parent != HKEY_CURRENT_USER && Keys().Paths.count(parent) == 0) return;
  std::string path = PathOf(parent);
  std::string sub = subKey ? subKey : "";
  if (!path.empty() && !sub.empty()) path += '\\';
  Keys().Paths[opened] = path + sub;
}

void NoteFailure(LONG rc) {
  if (rc != ERROR_SUCCESS && Keys().Failed == ERROR_SUCCESS) Keys().Failed = rc;
}

void Tell(HKEY key, LPCSTR valueName, bool write) {
  if (Watcher() == nullptr) return;
  std::string path = PathOf(key);
  Watcher()(path.c_str(), valueName ? valueName : "", write);
}

// The module's registry functions: each makes the real call (through the
// host's own imports, which stay as the loader made them) and tells it.
// The module calls these in place of the registry's own: like every service
// of the host they let no failure of the host's reach its frames.
LONG WINAPI WatchedOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM sam, PHKEY result) {
  HOST_SERVICE_BEGIN
  LONG rc = RegOpenKeyExA(key, subKey, options, sam, result);
  if (rc == ERROR_SUCCESS && result != nullptr) Remember(key, subKey, *result);
  return rc;
  HOST_SERVICE_END("RegOpenKeyExA")
}

LONG WINAPI WatchedCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                               LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition) {
  HOST_SERVICE_BEGIN
  LONG rc = RegCreateKeyExA(key, subKey, reserved, cls, options, sam, security, result, disposition);
  if (rc == ERROR_SUCCESS && result != nullptr) Remember(key, subKey, *result);
  // Opened to write into it: the module's save starts here.
  if (sam & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) NoteFailure(rc);
  return rc;
  HOST_SERVICE_END("RegCreateKeyExA")
}

LONG WINAPI WatchedQueryValueEx(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  HOST_SERVICE_BEGIN
  Tell(key, name, false);
  return RegQueryValueExA(key, name, reserved, type, data, size);
  HOST_SERVICE_END("RegQueryValueExA")
}

LONG WINAPI WatchedSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  HOST_SERVICE_BEGIN
  Tell(key, name, true);
  LONG rc = RegSetValueExA(key, name, reserved, type, data, size);
  NoteFailure(rc);
  return rc;
  HOST_SERVICE_END("RegSetValueExA")
}

LONG WINAPI WatchedCloseKey(HKEY key) {
  HOST_SERVICE_BEGIN
  // A handle value comes back for another key once closed.
  Keys().Paths.erase(key);
  return RegCloseKey(key);
  HOST_SERVICE_END("RegCloseKey")
}

// The module's imports the watch takes over.
const TImportRedirect kRedirects[] = {
    {"RegOpenKeyExA", reinterpret_cast<ULONG_PTR>(&WatchedOpenKeyEx)},
    {"RegCreateKeyExA", reinterpret_cast<ULONG_PTR>(&WatchedCreateKeyEx)},
    {"RegQueryValueExA", reinterpret_cast<ULONG_PTR>(&WatchedQueryValueEx)},
    {"RegSetValueExA", reinterpret_cast<ULONG_PTR>(&WatchedSetValueEx)},
    {"RegCloseKey", reinterpret_cast<ULONG_PTR>(&WatchedCloseKey)},
};

#else

// win/ calls this inside the module's registry call.
void WINAPI Tell(LPCSTR keyPath, LPCSTR valueName, BOOL write) {
  HOST_SERVICE_BEGIN
  if (Watcher() != nullptr) Watcher()(keyPath ? keyPath : "", valueName ? valueName : "", write != FALSE);
  HOST_SERVICE_END("the registry watch")
}

#endif

}  // namespace

void WatchRegistry(TRegistryWatch watch) {
  Watcher() = watch;
#ifndef _WIN32
  WinSetRegistryHook(watch ? Tell : nullptr);
#endif
}

#ifdef _WIN32
bool WatchModule(HMODULE module) {
  Keys().Paths.clear();
  Keys().Seen = module != nullptr && RedirectImports(module, kRedirects, std::size(kRedirects));
  return Keys().Seen;
}

bool ModuleWatched() { return Keys().Seen; }

LONG TakeFailedChange(int& systemError) {
  LONG rc = Keys().Failed;
  Keys().Failed = ERROR_SUCCESS;
  systemError = static_cast<int>(rc);
  return rc;
}
#else
bool WatchModule(HMODULE) { return true; }

bool ModuleWatched() { return true; }

LONG TakeFailedChange(int& systemError) { return WinTakeRegistryFailure(&systemError); }
#endif

}  // namespace host
