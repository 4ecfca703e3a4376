#include "host/core/store.h"

#include <windows.h>
#ifndef _WIN32
#include <winlinux.h>
#endif

#include <cctype>
#include <cstring>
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

// The store as messages name it: the --registry file as the user gave it,
// the per-user file, or the key on Windows.
std::string& StoreShown() {
  static std::string shown;
  return shown;
}

void SetValue(const std::string& path, const std::string& name, const std::string& value) {
  TKey key;
  LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key.H, nullptr);
  if (rc == ERROR_SUCCESS)
    rc = RegSetValueExA(key.H, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1));
  if (rc != ERROR_SUCCESS)
    throw EHost(ExitNotFound,
                "cannot store " + ToUtf8(name, CpOem) + " for this run: " + SystemWords(static_cast<DWORD>(rc)));
}

struct TValue {
  std::string Name;
  DWORD Type = REG_NONE;
  std::string Data;
};

// Every value of a key, each whole, in the order the key gives them; the
// error of the call that failed otherwise.
LONG ReadValues(HKEY key, std::vector<TValue>& values) {
  values.clear();
  // A value name has at most 16383 characters.
  const size_t kMaxName = 16384;
  std::vector<char> name(256);
  std::vector<BYTE> data(4096);
  for (DWORD i = 0;;) {
    DWORD nameLen = static_cast<DWORD>(name.size()), dataLen = static_cast<DWORD>(data.size()), type = 0;
    LONG rc = RegEnumValueA(key, i, name.data(), &nameLen, nullptr, &type, data.data(), &dataLen);
    if (rc == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (rc == ERROR_MORE_DATA) {
      // The data's size is told; a name too long for its buffer is not.
      if (dataLen > data.size())
        data.resize(dataLen);
      else if (name.size() < kMaxName)
        name.resize(name.size() * 2);
      else
        return rc;
      continue;
    }
    if (rc != ERROR_SUCCESS) return rc;
    values.push_back(TValue{std::string(name.data(), nameLen), type,
                            std::string(reinterpret_cast<const char*>(data.data()), dataLen)});
    ++i;
  }
}

// The values of a key as one text, to tell whether they changed.
std::string ValuesOf(const std::string& path) {
  TKey key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key.H) != ERROR_SUCCESS) return std::string();
  std::vector<TValue> values;
  LONG rc = ReadValues(key.H, values);
  if (rc != ERROR_SUCCESS)
    throw EHost(ExitNotFound, Say(TText::StoreUnreadable, StoreShown(), SystemWords(static_cast<DWORD>(rc))));
  std::string all;
  for (const TValue& v : values)
    all += v.Name + '\0' + std::to_string(v.Type) + '\0' + v.Data + '\n';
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

// Refuses a store the registry would not use: one that is damaged (its
// first line is the store's, its body does not read) or not a store at all
// (EHost(ExitUsage)), one that cannot be read (EHost(ExitNotFound)). The
// file is left as it is. given is the store as messages name it.
void RefuseUnusable(const std::string& unixPath, const std::string& given, bool named) {
  DWORD line = 0;
  int err = 0;
  DWORD state = WinRegistryFileState(unixPath.c_str(), &line, &err);
  if (state == WINREG_DAMAGED && line == 1 && named) throw EHost(ExitUsage, Say(TText::RegistryNotStore, given));
  if (state == WINREG_DAMAGED) throw EHost(ExitUsage, Say(TText::StoreDamaged, given, std::to_string(line)));
  if (state == WINREG_UNREADABLE) throw EHost(ExitNotFound, Say(TText::StoreUnreadable, given, std::strerror(err)));
}
#endif

}  // namespace

std::string SelectStore(const std::string& registryArg) {
  static const std::string kRoot = "Software\\Far\\Plugins";
  WatchRegistry(nullptr);
  // Failed changes are told for this command's module alone.
  int ignored = 0;
  TakeFailedChange(ignored);
#ifdef _WIN32
  if (registryArg.empty()) {
    StoreShown() = "HKEY_CURRENT_USER\\" + kRoot + "\\" + kSettingsKey;
    return kRoot;
  }
  std::string name = NameOf(ArgText(registryArg, CP_ACP));
  for (auto& c : name)
    if (c == '\\' || c == '/' || static_cast<unsigned char>(c) < 32) c = '_';
  if (name.empty()) throw EHost(ExitUsage, "--registry needs a name");
  std::string root = "Software\\Far\\Users\\zvenhost-" + name + "\\Plugins";
  StoreShown() = "HKEY_CURRENT_USER\\" + root + "\\" + kSettingsKey;
  return root;
#else
  if (registryArg.empty()) {
    WinSetRegistryFile(nullptr);
    char file[4096];
    DWORD n = WinGetRegistryFile(file, sizeof file);
    StoreShown() = n > 0 && n < sizeof file ? std::string(file, n) : std::string("~/.config/jxzven/registry");
    if (n > 0 && n < sizeof file) RefuseUnusable(StoreShown(), StoreShown(), false);
    return kRoot;
  }
  StoreShown() = registryArg;
  std::string dos = DosPathOfArg(registryArg);
  std::string unixPath = UnixOf(dos);
  if (unixPath.empty()) throw EHost(ExitUsage, "--registry " + registryArg + ": not a usable path");
  TFileKind kind = KindOf(dos);
  if (kind == TFileKind::Folder) throw EHost(ExitUsage, Say(TText::RegistryIsFolder, registryArg));
  // The store's folder is the user's to make: a typing error must not leave
  // new folders behind.
  if (!IsDir(DirOf(dos))) throw EHost(ExitUsage, Say(TText::RegistryNoFolder, registryArg, ShownPath(DirOf(dos))));
  if (kind == TFileKind::Other) throw EHost(ExitUsage, Say(TText::RegistryNotStore, registryArg));
  RefuseUnusable(unixPath, registryArg, true);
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
    // Every value is copied whole, or the run does not start: a setting
    // missing from the overlay would silently run with its default.
    auto failed = [](const char* what, LONG rc) {
      return EHost(ExitNotFound, "cannot copy the settings store for this run: " + std::string(what) + ": " +
                                     SystemWords(static_cast<DWORD>(rc)));
    };
    TKey src;
    LONG rc = RegOpenKeyExA(HKEY_CURRENT_USER, from.c_str(), 0, KEY_READ, &src.H);
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) throw failed("RegOpenKeyExA", rc);
    std::vector<TValue> values;
    if (rc == ERROR_SUCCESS) {
      rc = ReadValues(src.H, values);
      if (rc != ERROR_SUCCESS) throw failed("RegEnumValueA", rc);
    }
    TKey dst;
    rc = RegCreateKeyExA(HKEY_CURRENT_USER, to.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                         nullptr, &dst.H, nullptr);
    if (rc != ERROR_SUCCESS) throw failed("RegCreateKeyExA", rc);
    for (const TValue& v : values) {
      rc = RegSetValueExA(dst.H, v.Name.c_str(), 0, v.Type, reinterpret_cast<const BYTE*>(v.Data.data()),
                          static_cast<DWORD>(v.Data.size()));
      if (rc != ERROR_SUCCESS) throw failed("RegSetValueExA", rc);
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
  StoreShown() = o.Where;
  for (const auto& kv : sets) SetValue(o.Root + "\\" + kSettingsKey, kv.first, kv.second);
  o.Before = ValuesOf(o.Root + "\\" + kSettingsKey);
  WatchRegistry(OnRegistry);
  o.Watched = true;
  return o.Root;
}

void CheckStoreChanges() {
  int systemError = 0;
  LONG rc = TakeFailedChange(systemError);
  if (rc == ERROR_SUCCESS) return;
  std::string why;
#ifdef _WIN32
  why = SystemWords(static_cast<DWORD>(rc));
#else
  if (systemError != 0) {
    why = std::strerror(systemError);
  } else {
    // The store was damaged while the command ran.
    char file[4096];
    DWORD n = WinGetRegistryFile(file, sizeof file), line = 0;
    if (n > 0 && n < sizeof file) WinRegistryFileState(file, &line, nullptr);
    why = Say(TText::StoreDamaged, StoreShown(), std::to_string(line));
  }
#endif
  throw EHost(ExitNotFound, Say(TText::StoreNotSaved, StoreShown(), why));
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
