#include "host/hostreg.h"

#include <windows.h>
#ifndef _WIN32
#include <winlinux.h>
#endif

#include <set>
#include <vector>

#include "host/hostbase.h"
#include "host/hostfs.h"

namespace host {

namespace {

std::set<std::string>& Saved() {
  static std::set<std::string> names;
  return names;
}

// Closes its key when the scope ends, also when SetValue throws. Keep it a local and don't copy
// it: both copies would close the same handle.
struct TKey {
  HKEY H = nullptr;
  ~TKey() {
    if (H) RegCloseKey(H);
  }
};

}  // namespace

std::string SelectStore(const std::string& registryArg) {
  static const std::string kRoot = "Software\\Far\\Plugins";
#ifdef _WIN32
  if (registryArg.empty()) return kRoot;
  std::string name = NameOf(ArgText(registryArg, CP_ACP));
  for (auto& c : name)
    if (c == '\\' || c == '/' || static_cast<unsigned char>(c) < 32) c = '_';
  if (name.empty()) throw EHost(ExitUsage, "--registry needs a name");
  return "Software\\Far\\Users\\zvenhost-" + name + "\\Plugins";
#else
  if (registryArg.empty()) {
    WinSetRegistryFile(nullptr);
  } else {
    std::string dos = DosPathOfArg(registryArg);
    char unixPath[4096];
    DWORD n = WinDosToUnixPath(dos.c_str(), unixPath, sizeof unixPath);
    if (n == 0 || n >= sizeof unixPath) throw EHost(ExitUsage, "--registry " + registryArg + ": not a usable path");
    if (IsDir(dos)) throw EHost(ExitUsage, "--registry " + registryArg + " is a folder");
    WinSetRegistryFile(unixPath);
  }
  return kRoot;
#endif
}

void SetForThisRun(const std::string& root, const std::string& name, const std::string& value) {
  std::string path = root + "\\" + kSettingsKey;
  TKey key;
  DWORD disp = 0;
  LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key.H, &disp);
  if (rc != ERROR_SUCCESS) throw EHost(ExitNotFound, "cannot open the settings key (error " + std::to_string(rc) + ")");
  // The value as it was before the first --set of this name comes back.
  if (Saved().insert(name).second) {
    DWORD type = 0, size = 0;
    bool had = RegQueryValueExA(key.H, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    std::vector<BYTE> old(size + 1);
    if (had && RegQueryValueExA(key.H, name.c_str(), nullptr, &type, old.data(), &size) != ERROR_SUCCESS) had = false;
    old.resize(size);
    bool newKey = disp == REG_CREATED_NEW_KEY;
    AtCleanup([path, name, had, type, old, newKey, root]() {
      Saved().erase(name);
      TKey k;
      if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &k.H) != ERROR_SUCCESS) return;
      if (had)
        RegSetValueExA(k.H, name.c_str(), 0, type, old.data(), static_cast<DWORD>(old.size()));
      else
        RegDeleteValueA(k.H, name.c_str());
      if (!newKey) return;
      // A key that exists only because of this run goes again when empty.
      char vname[256];
      DWORD vlen = sizeof vname;
      if (RegEnumValueA(k.H, 0, vname, &vlen, nullptr, nullptr, nullptr, nullptr) == ERROR_NO_MORE_ITEMS) {
        RegCloseKey(k.H);
        k.H = nullptr;
        TKey parent;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, root.c_str(), 0, KEY_ALL_ACCESS, &parent.H) == ERROR_SUCCESS)
          RegDeleteKeyA(parent.H, kSettingsKey);
      }
    });
  }
  rc = RegSetValueExA(key.H, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>(value.size() + 1));
  if (rc != ERROR_SUCCESS) throw EHost(ExitNotFound, "cannot store " + name + " (error " + std::to_string(rc) + ")");
}

}  // namespace host
