// The registry, kept in one text file per user (or the file the host names
// with WinSetRegistryFile).
//
// Every call reads the file afresh, so what another process wrote is seen at
// once; every change writes the whole store again into a new file beside the
// old one and renames it over, so a crash or a full disk leaves either the old
// or the new store, never a mix. Changes of several processes are serialised
// by an advisory lock on "<file>.lock". A store that is missing, unreadable or
// not in our format reads as an empty registry; the first change then keeps
// the unreadable file as "<file>.bad" rather than losing it silently.
//
// File format (all lines end with LF):
//   JXZVEN-REGISTRY 1
//   K <root>\<key>\<key>...              a key (its parents exist implicitly)
//   V <name> <type> <data>               a value of the key above it
//   END
// Names and data are byte strings written with every byte outside "!".."~",
// and "%" and "\", as %XX; the empty string is a lone "%". Data is kept raw,
// whatever its type, so values come back byte for byte.
#include <windows.h>
#include <winlinux.h>

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "winobj.h"

#ifndef ERROR_BAD_PATHNAME
#define ERROR_BAD_PATHNAME 161L
#endif
#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif

namespace {

const char kMagic[] = "JXZVEN-REGISTRY 1";
// A store beyond this size is not ours; reading it would only waste memory.
const off_t kMaxStoreSize = 64L * 1024 * 1024;

const winimpl::ObjKind kKeyKind = static_cast<winimpl::ObjKind>(0x484B4559);  // 'HKEY'

struct RegValue {
  std::string Name;
  DWORD Type = REG_NONE;
  std::string Data;
};

struct RegKey {
  std::string Name;
  std::vector<RegValue> Values;  // in the order they were first set
  std::vector<RegKey> Subs;
};

using KeyPath = std::vector<std::string>;  // root name first

// An opened key: where it lives and what it may do. A handle names its key by
// path, so it keeps working while other handles or processes rewrite the store.
struct KeyObj : winimpl::Object {
  KeyObj() : winimpl::Object(kKeyKind) {}
  std::string File;
  KeyPath Path;
  REGSAM Access = 0;
};

struct RootDef {
  HKEY Handle;
  const char* Name;
};
const RootDef kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, "HKEY_USERS"},
};

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

WINREGHOOK& Hook() {
  static WINREGHOOK hook = nullptr;
  return hook;
}

void Tell(const KeyPath& path, LPCSTR valueName, bool write) {
  if (Hook() == nullptr) return;
  std::string p;
  for (size_t i = 1; i < path.size(); ++i) p += (i > 1 ? "\\" : "") + path[i];
  Hook()(p.c_str(), valueName != nullptr ? valueName : "", write ? TRUE : FALSE);
}

std::string& ChosenFile() {
  static std::string f;
  return f;
}

unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(static_cast<unsigned char>(a[i])) != Lower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string DefaultFile() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is invalid by its own rules and is ignored.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/jxzven/registry";
  const char* home = std::getenv("HOME");
  std::string h = (home != nullptr && home[0] != 0) ? home : "";
  if (h.empty()) {
    if (const passwd* pw = getpwuid(getuid())) {
      if (pw->pw_dir != nullptr) h = pw->pw_dir;
    }
  }
  if (h.empty()) return std::string();
  return h + "/.config/jxzven/registry";
}

std::string CurrentFile() {
  const std::string& f = ChosenFile();
  return f.empty() ? DefaultFile() : f;
}

// ---- encoding -------------------------------------------------------------

bool Plain(unsigned char c) { return c > 0x20 && c < 0x7F && c != '%' && c != '\\'; }

void Escape(std::string& out, const std::string& s) {
  static const char hex[] = "0123456789ABCDEF";
  if (s.empty()) {
    out += '%';
    return;
  }
  for (unsigned char c : s) {
    if (Plain(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(const std::string& s, std::string& out) {
  out.clear();
  if (s == "%") return true;
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '%') {
      if (i + 2 >= s.size()) return false;
      int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (Plain(c)) {
      out += static_cast<char>(c);
    } else {
      return false;
    }
  }
  return true;
}

std::vector<std::string> SplitOn(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    if (p == std::string::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, p - start));
    start = p + 1;
  }
}

// ---- the tree -------------------------------------------------------------

RegKey* FindSub(RegKey& k, const std::string& name) {
  for (RegKey& s : k.Subs)
    if (SameName(s.Name, name)) return &s;
  return nullptr;
}

RegKey* FindKey(RegKey& top, const KeyPath& path) {
  RegKey* k = &top;
  for (const std::string& n : path) {
    k = FindSub(*k, n);
    if (k == nullptr) return nullptr;
  }
  return k;
}

RegKey& MakeKey(RegKey& top, const KeyPath& path, bool* created) {
  RegKey* k = &top;
  for (const std::string& n : path) {
    RegKey* s = FindSub(*k, n);
    if (s == nullptr) {
      k->Subs.push_back(RegKey{n, {}, {}});
      s = &k->Subs.back();
      if (created != nullptr) *created = true;
    }
    k = s;
  }
  return *k;
}

RegValue* FindValue(RegKey& k, const std::string& name) {
  for (RegValue& v : k.Values)
    if (SameName(v.Name, name)) return &v;
  return nullptr;
}

// A fresh tree holds the four roots, which always exist.
RegKey EmptyTree() {
  RegKey top;
  for (const RootDef& r : kRoots) top.Subs.push_back(RegKey{r.Name, {}, {}});
  return top;
}

bool IsRootName(const std::string& n) {
  for (const RootDef& r : kRoots)
    if (SameName(n, r.Name)) return true;
  return false;
}

// ---- reading and writing the store ----------------------------------------

enum class StoreState { Missing, Good, Bad };

bool ParseStore(const std::string& text, RegKey& top) {
  top = EmptyTree();
  std::vector<std::string> lines = SplitOn(text, '\n');
  // The text ends with a line feed, so the last piece is empty.
  if (lines.size() < 3 || !lines.back().empty()) return false;
  lines.pop_back();
  if (lines.front() != kMagic || lines.back() != "END") return false;
  RegKey* cur = nullptr;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    std::vector<std::string> f = SplitOn(lines[i], ' ');
    if (f.size() == 2 && f[0] == "K") {
      KeyPath path;
      for (const std::string& part : SplitOn(f[1], '\\')) {
        std::string name;
        if (!Unescape(part, name) || name.empty()) return false;
        path.push_back(name);
      }
      if (!IsRootName(path.front())) return false;
      cur = &MakeKey(top, path, nullptr);
    } else if (f.size() == 4 && f[0] == "V" && cur != nullptr) {
      RegValue v;
      if (!Unescape(f[1], v.Name) || !Unescape(f[3], v.Data)) return false;
      const std::string& t = f[2];
      if (t.empty() || t.size() > 10 || t.find_first_not_of("0123456789") != std::string::npos) return false;
      unsigned long long type = std::strtoull(t.c_str(), nullptr, 10);
      if (type > 0xFFFFFFFFull) return false;
      v.Type = static_cast<DWORD>(type);
      if (RegValue* old = FindValue(*cur, v.Name))
        *old = v;
      else
        cur->Values.push_back(v);
    } else {
      return false;
    }
  }
  return true;
}

StoreState LoadStore(const std::string& file, RegKey& top) {
  top = EmptyTree();
  if (file.empty()) return StoreState::Missing;
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? StoreState::Missing : StoreState::Bad;
  struct stat st;
  std::string text;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxStoreSize;
  if (ok) {
    char buf[65536];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
      if (static_cast<off_t>(text.size()) > kMaxStoreSize) {
        ok = false;
        break;
      }
    }
  }
  close(fd);
  if (!ok || !ParseStore(text, top)) {
    top = EmptyTree();
    return StoreState::Bad;
  }
  return StoreState::Good;
}

void WriteKey(std::string& out, const RegKey& k, std::string path, bool isRoot) {
  if (!path.empty()) path += '\\';
  Escape(path, k.Name);
  if (!isRoot || !k.Values.empty()) {
    out += "K ";
    out += path;
    out += '\n';
    for (const RegValue& v : k.Values) {
      out += "V ";
      Escape(out, v.Name);
      out += ' ';
      out += std::to_string(v.Type);
      out += ' ';
      Escape(out, v.Data);
      out += '\n';
    }
  }
  for (const RegKey& s : k.Subs) WriteKey(out, s, path, false);
}

std::string FormatStore(const RegKey& top) {
  std::string out = kMagic;
  out += '\n';
  for (const RegKey& root : top.Subs) WriteKey(out, root, std::string(), true);
  out += "END\n";
  return out;
}

LONG ErrnoToError(int e) {
  switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_CANTWRITE;
  }
}

std::string DirOf(const std::string& file) {
  size_t p = file.rfind('/');
  if (p == std::string::npos) return ".";
  if (p == 0) return "/";
  return file.substr(0, p);
}

// mkdir -p for the store's folder; the folder is private to the user.
void MakeDirs(const std::string& dir) {
  struct stat st;
  if (dir.empty() || stat(dir.c_str(), &st) == 0) return;
  MakeDirs(DirOf(dir));
  mkdir(dir.c_str(), 0700);
}

bool WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

LONG SaveStore(const std::string& file, const RegKey& top, StoreState was) {
  if (file.empty()) return ERROR_CANTWRITE;
  std::string dir = DirOf(file);
  std::string base = file.substr(file.rfind('/') + 1);
  std::string tmp = dir + "/." + base + ".XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back(0);
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return ErrnoToError(errno);
  tmp = name.data();
  std::string text = FormatStore(top);
  bool ok = WriteAll(fd, text) && fsync(fd) == 0;
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok) {
    if (was == StoreState::Bad) {
      std::string bad = file + ".bad";
      unlink(bad.c_str());
      if (link(file.c_str(), bad.c_str()) != 0) rename(file.c_str(), bad.c_str());
    }
    ok = rename(tmp.c_str(), file.c_str()) == 0;
    err = errno;
  }
  if (!ok) {
    unlink(tmp.c_str());
    return ErrnoToError(err);
  }
  // The rename itself must reach the disk too.
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return ERROR_SUCCESS;
}

// Holds the store's cross-process lock for one read-modify-write.
class StoreLock {
 public:
  explicit StoreLock(const std::string& file) {
    if (file.empty()) return;
    MakeDirs(DirOf(file));
    Fd = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (Fd >= 0) {
      while (flock(Fd, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~StoreLock() {
    if (Fd >= 0) close(Fd);
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  int Fd = -1;
};

// ---- handles --------------------------------------------------------------

// What a handle stands for: a predefined root in the current store, or an
// opened key.
struct Target {
  std::string File;
  KeyPath Path;
  REGSAM Access = 0;
};

REGSAM MapAccess(REGSAM sam) {
  const REGSAM kGenericRead = 0x80000000u, kGenericWrite = 0x40000000u, kGenericAll = 0x10000000u,
               kMaximumAllowed = 0x02000000u;
  REGSAM a = sam;
  if (sam & kGenericRead) a |= KEY_READ;
  if (sam & kGenericWrite) a |= KEY_WRITE;
  if (sam & (kGenericAll | kMaximumAllowed)) a |= KEY_ALL_ACCESS;
  return a;
}

bool Resolve(HKEY h, Target& t) {
  for (const RootDef& r : kRoots) {
    if (h == r.Handle) {
      t.File = CurrentFile();
      t.Path = KeyPath{r.Name};
      t.Access = KEY_ALL_ACCESS;
      return true;
    }
  }
  auto* obj = static_cast<KeyObj*>(winimpl::ObjectOf(static_cast<HANDLE>(h), kKeyKind));
  if (obj == nullptr) return false;
  t.File = obj->File;
  t.Path = obj->Path;
  t.Access = obj->Access;
  return true;
}

// Splits a subkey path; false for a path that no key can have (a leading
// separator or an empty name in the middle). A trailing separator is allowed.
bool SplitSubKey(const char* sub, KeyPath& out) {
  out.clear();
  if (sub == nullptr || sub[0] == 0) return true;
  std::vector<std::string> parts = SplitOn(sub, '\\');
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  for (const std::string& p : parts) {
    if (p.empty()) return false;
    out.push_back(p);
  }
  return true;
}

HKEY NewHandle(const std::string& file, RegKey& top, const KeyPath& path, REGSAM sam) {
  auto obj = std::make_unique<KeyObj>();
  obj->File = file;
  // Keep the names as the store spells them.
  RegKey* k = &top;
  for (const std::string& n : path) {
    k = FindSub(*k, n);
    obj->Path.push_back(k != nullptr ? k->Name : n);
    if (k == nullptr) break;
  }
  obj->Access = MapAccess(sam);
  HANDLE h = winimpl::Register(obj.get());
  obj.release();
  return static_cast<HKEY>(h);
}

KeyPath Join(const KeyPath& a, const KeyPath& b) {
  KeyPath r = a;
  r.insert(r.end(), b.begin(), b.end());
  return r;
}

LONG CopyOut(const std::string& data, LPBYTE lpData, LPDWORD lpcbData) {
  DWORD size = static_cast<DWORD>(data.size());
  if (lpData != nullptr) {
    if (*lpcbData < size) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    if (size != 0) std::memcpy(lpData, data.data(), size);
  }
  if (lpcbData != nullptr) *lpcbData = size;
  return ERROR_SUCCESS;
}

// The key a call names by a handle and a subkey path: its store and the full
// path, or the error the call answers.
LONG ResolveSubKey(HKEY h, LPCSTR sub, Target& t, KeyPath& path) {
  if (!Resolve(h, t)) return ERROR_INVALID_HANDLE;
  KeyPath parts;
  if (!SplitSubKey(sub, parts)) return ERROR_BAD_PATHNAME;
  path = Join(t.Path, parts);
  return ERROR_SUCCESS;
}

// The key behind a handle opened with the access a call needs, or the error
// the call answers.
LONG ResolveWith(HKEY h, REGSAM need, Target& t) {
  if (!Resolve(h, t)) return ERROR_INVALID_HANDLE;
  return (t.Access & need) == need ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// The key behind t as its store holds it now, read into top; null when the
// key was deleted since the handle was opened. was gets the store's state.
RegKey* LoadKey(const Target& t, RegKey& top, StoreState& was) {
  was = LoadStore(t.File, top);
  return FindKey(top, t.Path);
}

RegKey* LoadKey(const Target& t, RegKey& top) {
  StoreState was;
  return LoadKey(t, top, was);
}

}  // namespace

extern "C" {

void WINAPI WinSetRegistryFile(LPCSTR unixPath) {
  std::lock_guard<std::mutex> g(Lock());
  ChosenFile() = unixPath != nullptr ? unixPath : "";
}

DWORD WINAPI WinGetRegistryFile(LPSTR unixPath, DWORD size) {
  std::string f;
  {
    std::lock_guard<std::mutex> g(Lock());
    f = CurrentFile();
  }
  if (f.empty()) return 0;
  if (unixPath == nullptr || size <= f.size()) return static_cast<DWORD>(f.size() + 1);
  std::memcpy(unixPath, f.c_str(), f.size() + 1);
  return static_cast<DWORD>(f.size());
}

BOOL WINAPI WinIsRegistryFile(LPCSTR unixPath) {
  if (unixPath == nullptr) return FALSE;
  int fd = open(unixPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? TRUE : FALSE;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok && st.st_size > 0) {
    char head[sizeof kMagic];
    ssize_t n = read(fd, head, sizeof head);
    ok = n == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kMagic, sizeof kMagic - 1) == 0 &&
         head[sizeof kMagic - 1] == '\n';
  }
  close(fd);
  return ok ? TRUE : FALSE;
}

void WINAPI WinSetRegistryHook(WINREGHOOK hook) {
  std::lock_guard<std::mutex> g(Lock());
  Hook() = hook;
}

LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  std::lock_guard<std::mutex> g(Lock());
  Target t;
  KeyPath path;
  if (LONG rc = ResolveSubKey(hKey, lpSubKey, t, path)) return rc;
  RegKey top;
  if (LoadKey(t, top) == nullptr) return ERROR_KEY_DELETED;
  if (FindKey(top, path) == nullptr) return ERROR_FILE_NOT_FOUND;
  *phkResult = NewHandle(t.File, top, path, samDesired);
  return ERROR_SUCCESS;
}

LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                            REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                            LPDWORD lpdwDisposition) {
  if (phkResult == nullptr || lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  std::lock_guard<std::mutex> g(Lock());
  Target t;
  KeyPath path;
  if (LONG rc = ResolveSubKey(hKey, lpSubKey, t, path)) return rc;
  RegKey top;
  if (LoadKey(t, top) == nullptr) return ERROR_KEY_DELETED;
  bool created = false;
  if (FindKey(top, path) == nullptr) {
    StoreLock lock(t.File);
    StoreState was;
    if (LoadKey(t, top, was) == nullptr) return ERROR_KEY_DELETED;
    MakeKey(top, path, &created);
    if (created) {
      LONG rc = SaveStore(t.File, top, was);
      if (rc != ERROR_SUCCESS) return rc;
    }
  }
  if (lpdwDisposition != nullptr) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *phkResult = NewHandle(t.File, top, path, samDesired);
  return ERROR_SUCCESS;
}

LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData) {
  if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr)) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> g(Lock());
  Target t;
  if (LONG rc = ResolveWith(hKey, KEY_QUERY_VALUE, t)) return rc;
  Tell(t.Path, lpValueName, false);
  RegKey top;
  RegKey* k = LoadKey(t, top);
  if (k == nullptr) return ERROR_KEY_DELETED;
  RegValue* v = FindValue(*k, lpValueName != nullptr ? lpValueName : "");
  if (v == nullptr) return ERROR_FILE_NOT_FOUND;
  if (lpType != nullptr) *lpType = v->Type;
  return CopyOut(v->Data, lpData, lpcbData);
}

LONG WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                           DWORD cbData) {
  if (lpData == nullptr && cbData != 0) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> g(Lock());
  Target t;
  if (LONG rc = ResolveWith(hKey, KEY_SET_VALUE, t)) return rc;
  Tell(t.Path, lpValueName, true);
  StoreLock lock(t.File);
  RegKey top;
  StoreState was;
  RegKey* k = LoadKey(t, top, was);
  if (k == nullptr) return ERROR_KEY_DELETED;
  RegValue nv;
  nv.Name = lpValueName != nullptr ? lpValueName : "";
  nv.Type = dwType;
  if (cbData != 0) nv.Data.assign(reinterpret_cast<const char*>(lpData), cbData);
  if (RegValue* v = FindValue(*k, nv.Name)) {
    v->Type = nv.Type;
    v->Data = nv.Data;
  } else {
    k->Values.push_back(nv);
  }
  return SaveStore(t.File, top, was);
}

LONG WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  std::lock_guard<std::mutex> g(Lock());
  Target t;
  if (LONG rc = ResolveWith(hKey, KEY_SET_VALUE, t)) return rc;
  StoreLock lock(t.File);
  RegKey top;
  StoreState was;
  RegKey* k = LoadKey(t, top, was);
  if (k == nullptr) return ERROR_KEY_DELETED;
  std::string name = lpValueName != nullptr ? lpValueName : "";
  for (size_t i = 0; i < k->Values.size(); ++i) {
    if (SameName(k->Values[i].Name, name)) {
      k->Values.erase(k->Values.begin() + static_cast<std::ptrdiff_t>(i));
      return SaveStore(t.File, top, was);
    }
  }
  return ERROR_FILE_NOT_FOUND;
}

LONG WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> g(Lock());
  Target t;
  KeyPath path;
  if (LONG rc = ResolveSubKey(hKey, lpSubKey, t, path)) return rc;
  // The roots themselves cannot go.
  if (path.size() < 2) return ERROR_ACCESS_DENIED;
  StoreLock lock(t.File);
  RegKey top;
  StoreState was;
  if (LoadKey(t, top, was) == nullptr) return ERROR_KEY_DELETED;
  KeyPath parentPath(path.begin(), path.end() - 1);
  RegKey* parent = FindKey(top, parentPath);
  if (parent == nullptr) return ERROR_FILE_NOT_FOUND;
  for (size_t i = 0; i < parent->Subs.size(); ++i) {
    if (SameName(parent->Subs[i].Name, path.back())) {
      // As on Windows, a key with subkeys is not deleted.
      if (!parent->Subs[i].Subs.empty()) return ERROR_ACCESS_DENIED;
      parent->Subs.erase(parent->Subs.begin() + static_cast<std::ptrdiff_t>(i));
      return SaveStore(t.File, top, was);
    }
  }
  return ERROR_FILE_NOT_FOUND;
}

LONG WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                          LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpValueName == nullptr || lpcchValueName == nullptr || lpReserved != nullptr ||
      (lpData != nullptr && lpcbData == nullptr))
    return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> g(Lock());
  Target t;
  if (LONG rc = ResolveWith(hKey, KEY_QUERY_VALUE, t)) return rc;
  RegKey top;
  RegKey* k = LoadKey(t, top);
  if (k == nullptr) return ERROR_KEY_DELETED;
  if (dwIndex >= k->Values.size()) return ERROR_NO_MORE_ITEMS;
  const RegValue& v = k->Values[dwIndex];
  // The name buffer counts characters with the terminator; the answer without.
  if (*lpcchValueName <= v.Name.size()) return ERROR_MORE_DATA;
  std::memcpy(lpValueName, v.Name.c_str(), v.Name.size() + 1);
  *lpcchValueName = static_cast<DWORD>(v.Name.size());
  if (lpType != nullptr) *lpType = v.Type;
  return CopyOut(v.Data, lpData, lpcbData);
}

LONG WINAPI RegCloseKey(HKEY hKey) {
  for (const RootDef& r : kRoots)
    if (hKey == r.Handle) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> g(Lock());
  auto* obj = static_cast<KeyObj*>(winimpl::ObjectOf(static_cast<HANDLE>(hKey), kKeyKind));
  if (obj == nullptr || !winimpl::Unregister(obj)) return ERROR_INVALID_HANDLE;
  delete obj;
  return ERROR_SUCCESS;
}

}  // extern "C"
