#include "host/core/store.h"

#include <windows.h>
#ifndef _WIN32
#include <winlinux.h>
#endif

#include <cctype>
#include <set>
#include <vector>

#include "host/core/context.h"
#include "host/core/watch.h"
#include "host/term/cleanup.h"
#include "host/term/files.h"
#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

namespace {

struct TKey {
  HKEY H = nullptr;
  ~TKey() {
    if (H) RegCloseKey(H);
  }
};

// Registry names compare without regard to case.
std::string Folded(const std::string& s) {
  std::string r = s;
  for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

TOverlayState& Overlay() { return Host().Overlay; }

void SetValue(const std::string& path, const std::string& name, const std::string& value) {
  TKey key;
  LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key.H, nullptr);
  if (rc == ERROR_SUCCESS)
    rc = RegSetValueExA(key.H, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1));
  if (rc != ERROR_SUCCESS)
    throw EHost(ExitNotFound, "cannot store " + ToUtf8(name, CpOem) + " for this run (error " + std::to_string(rc) + ")");
}

// The values of a key as one text, to tell whether they changed.
std::string ValuesOf(const std::string& path) {
  TKey key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key.H) != ERROR_SUCCESS) return std::string();
  std::string all;
  for (DWORD i = 0;; ++i) {
    char name[512];
    BYTE data[4096];
    DWORD nameLen = sizeof name, dataLen = sizeof data, type = 0;
    if (RegEnumValueA(key.H, i, name, &nameLen, nullptr, &type, data, &dataLen) != ERROR_SUCCESS) break;
    all += std::string(name, nameLen) + '\0' + std::to_string(type) + '\0' +
           std::string(reinterpret_cast<char*>(data), dataLen) + '\n';
  }
  return all;
}

void OnRegistry(const char* keyPath, const char* valueName, bool write) {
  std::string key = Folded(keyPath);
  std::string tail = std::string("\\") + kSettingsKey;
  if (key.size() < tail.size() || key.compare(key.size() - tail.size(), tail.size(), tail) != 0) return;
  if (write)
    Overlay().Written = true;
  else
    Overlay().Read.insert(Folded(valueName));
}

#ifndef _WIN32
std::string UnixOf(const std::string& dos) {
  char buf[4096];
  DWORD n = WinDosToUnixPath(dos.c_str(), buf, sizeof buf);
  return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}
#endif

}  // namespace

std::string SelectStore(const std::string& registryArg) {
  static const std::string kRoot = "Software\\Far\\Plugins";
  WatchRegistry(nullptr);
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
    return kRoot;
  }
  std::string dos = DosPathOfArg(registryArg);
  std::string unixPath = UnixOf(dos);
  if (unixPath.empty()) throw EHost(ExitUsage, "--registry " + registryArg + ": not a usable path");
  TFileKind kind = KindOf(dos);
  if (kind == TFileKind::Folder) throw EHost(ExitUsage, Say(TText::RegistryIsFolder, registryArg));
  // The store's folder is the user's to make: a typing error must not leave
  // new folders behind.
  if (!IsDir(DirOf(dos))) throw EHost(ExitUsage, Say(TText::RegistryNoFolder, registryArg, ToUtf8(DirOf(dos), CP_OEMCP)));
  if (kind == TFileKind::Other || !WinIsRegistryFile(unixPath.c_str()))
    throw EHost(ExitUsage, Say(TText::RegistryNotStore, registryArg));
  WinSetRegistryFile(unixPath.c_str());
  return kRoot;
#endif
}

std::string UseOverlay(const std::string& root, const std::vector<std::pair<std::string, std::string>>& sets,
                       TCleanup& gone) {
  TOverlayState& o = Overlay();
  o = TOverlayState();
  o.On = true;
  for (const auto& kv : sets) o.Names.push_back(kv.first);
  std::string from = root + "\\" + kSettingsKey;
#ifdef _WIN32
  std::string branch = "Software\\Far\\Users\\zvenhost-run-" + UniqueChars(10);
  o.Root = branch + "\\Plugins";
  o.Where = "HKEY_CURRENT_USER\\" + o.Root;
  std::string to = o.Root + "\\" + kSettingsKey;
  // Set first: the branch goes whatever happens while it is filled.
  gone.Set([branch, to]() {
    // The module's registry calls are watched for this run's --set only.
    WatchRegistry(nullptr);
    RegDeleteKeyA(HKEY_CURRENT_USER, to.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, (branch + "\\Plugins").c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, branch.c_str());
  });
  {
    TKey src;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, from.c_str(), 0, KEY_READ, &src.H) == ERROR_SUCCESS) {
      for (DWORD i = 0;; ++i) {
        char name[512];
        BYTE data[4096];
        DWORD nameLen = sizeof name, dataLen = sizeof data, type = 0;
        if (RegEnumValueA(src.H, i, name, &nameLen, nullptr, &type, data, &dataLen) != ERROR_SUCCESS) break;
        TKey dst;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, to.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &dst.H, nullptr) == ERROR_SUCCESS)
          RegSetValueExA(dst.H, name, 0, type, data, dataLen);
      }
    }
  }
#else
  o.Root = root;
  std::string dir = MakeTempDir("ZVS");
  gone.Set([dir]() {
    // The module's registry calls are watched for this run's --set only.
    WatchRegistry(nullptr);
    if (IsDir(dir)) RemoveTree(dir);
  });
  std::string copy = JoinPath(dir, "registry");
  char store[4096];
  DWORD n = WinGetRegistryFile(store, sizeof store);
  if (n > 0 && n < sizeof store && WinIsRegistryFile(store)) {
    char dos[4096 * 2];
    DWORD m = WinUnixToDosPath(store, dos, sizeof dos);
    if (m > 0 && m < sizeof dos && IsFile(std::string(dos, m))) {
      std::string bytes = ReadFileBytes(std::string(dos, m));
      if (!WriteFileBytes(copy, bytes)) throw EHost(ExitNotFound, "cannot copy the settings store for this run");
    }
  }
  std::string copyUnix = UnixOf(copy);
  WinSetRegistryFile(copyUnix.c_str());
  o.Where = copyUnix;
#endif
  for (const auto& kv : sets) SetValue(o.Root + "\\" + kSettingsKey, kv.first, kv.second);
  o.Before = ValuesOf(o.Root + "\\" + kSettingsKey);
  WatchRegistry(OnRegistry);
  o.Watched = true;
  return o.Root;
}

bool OverlaySaved(std::string& where) {
  TOverlayState& o = Overlay();
  if (!o.On) return false;
  where = o.Where;
  return o.Written || ValuesOf(o.Root + "\\" + kSettingsKey) != o.Before;
}

bool SetsNeverRead(std::vector<std::string>& names) {
  TOverlayState& o = Overlay();
  names.clear();
  if (!o.On || !o.Watched) return false;
  WatchRegistry(nullptr);
  o.Watched = false;
  if (!ModuleWatched()) return false;
  std::set<std::string> told;
  for (const auto& n : o.Names)
    if (o.Read.count(Folded(n)) == 0 && told.insert(Folded(n)).second) names.push_back(n);
  return true;
}

}  // namespace host
