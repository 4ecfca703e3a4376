// The registry, kept in one text file per user (or the file the host names
// with WinSetRegistryFile).
//
// Every call reads the file afresh, so what another process wrote is seen at
// once; every change writes the whole store again into a new file beside the
// old one and renames it over, so a crash or a full disk leaves either the old
// or the new store, never a mix. A store reached through a symlink is written
// through it: the new file goes beside the link's target and replaces it, and
// the link stays. A replaced store keeps its mode.
//
// Changes of several processes are serialised by an advisory lock on
// "<target>.lock". A process holds it for each change and, besides, from the
// opening of a key for writing (KEY_SET_VALUE or KEY_CREATE_SUB_KEY) to its
// closing: a save (a key opened for writing, its values set, the key closed)
// is then one change to every other process, and of two saves at once the
// last one wins whole. A key opened for writing and never closed holds the
// other processes' changes back until the process ends.
//
// A store that is missing reads as an empty registry; an empty file is an
// empty store. A store that is not a regular file, cannot be read or is not
// whole in our format is damaged: every call on it answers
// ERROR_REGISTRY_CORRUPT (1015), and it is never written. A change that
// fails is kept for WinTakeRegistryFailure, so the host can tell the user
// what the module was not told of.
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
#include <map>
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
#ifndef ERROR_REGISTRY_CORRUPT
#define ERROR_REGISTRY_CORRUPT 1015L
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
  std::string LockFile;  // the store lock this key holds while open for writing, if any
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

// Reads text as a store into top; false, with the first line that does not
// read (1 for a first line that is not ours), when it is not whole.
bool ParseStore(const std::string& text, RegKey& top, DWORD& badLine) {
  top = EmptyTree();
  badLine = 0;
  if (text.empty()) return true;
  std::vector<std::string> lines = SplitOn(text, '\n');
  if (lines.front() != kMagic) {
    badLine = 1;
    return false;
  }
  // The text ends with a line feed after the end mark, so the last piece is
  // empty.
  bool ended = false;
  RegKey* cur = nullptr;
  for (size_t i = 1; i < lines.size(); ++i) {
    badLine = static_cast<DWORD>(i + 1);
    const std::string& line = lines[i];
    if (ended) {
      if (i + 1 == lines.size() && line.empty()) {
        badLine = 0;
        return true;
      }
      return false;
    }
    if (line == "END") {
      ended = true;
      continue;
    }
    std::vector<std::string> f = SplitOn(line, ' ');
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
  // No end mark, or no line feed after it.
  return false;
}

// Reads the store file into top. A store that is not good reads as empty;
// err gets the errno of a file that cannot be read (0 for one that reads but
// is not whole, with badLine its first broken line).
StoreState LoadStore(const std::string& file, RegKey& top, int& err, DWORD& badLine) {
  top = EmptyTree();
  err = 0;
  badLine = 0;
  if (file.empty()) return StoreState::Missing;
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  // A path through a regular file can hold no store, so none is there.
  if (fd < 0) {
    err = errno;
    return err == ENOENT || err == ENOTDIR ? StoreState::Missing : StoreState::Bad;
  }
  struct stat st;
  std::string text;
  bool ok = fstat(fd, &st) == 0;
  if (!ok) err = errno;
  if (ok && !S_ISREG(st.st_mode)) {
    ok = false;
    err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  }
  if (ok && st.st_size > kMaxStoreSize) {
    ok = false;
    err = EFBIG;
  }
  if (ok) {
    char buf[65536];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ok = false;
        err = errno;
      }
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
      if (static_cast<off_t>(text.size()) > kMaxStoreSize) {
        ok = false;
        err = EFBIG;
        break;
      }
    }
  }
  close(fd);
  if (!ok || !ParseStore(text, top, badLine)) {
    top = EmptyTree();
    return StoreState::Bad;
  }
  return StoreState::Good;
}

StoreState LoadStore(const std::string& file, RegKey& top) {
  int err = 0;
  DWORD badLine = 0;
  return LoadStore(file, top, err, badLine);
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

// The first change that failed since the host last asked.
struct Failure {
  LONG Code = ERROR_SUCCESS;
  int Errno = 0;
};

Failure& FirstFailure() {
  static Failure f;
  return f;
}

// Keeps a failed change's error for the host and answers it.
LONG Failed(LONG code, int err) {
  if (FirstFailure().Code == ERROR_SUCCESS) FirstFailure() = Failure{code, err};
  return code;
}

std::string DirOf(const std::string& file) {
  size_t p = file.rfind('/');
  if (p == std::string::npos) return ".";
  if (p == 0) return "/";
  return file.substr(0, p);
}

// The file a change replaces: the store, or the file its symlinks lead to.
// A chain too long to follow is left to open(), which refuses it.
std::string TargetOf(const std::string& file) {
  std::string f = file;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(f.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return f;
    char buf[4096];
    ssize_t n = readlink(f.c_str(), buf, sizeof buf);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) return f;
    std::string to(buf, static_cast<size_t>(n));
    f = to[0] == '/' ? to : DirOf(f) + "/" + to;
  }
  return f;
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

// Writes top as the store's new content; a failure is kept for the host.
LONG SaveStore(const std::string& storeFile, const RegKey& top) {
  if (storeFile.empty()) return Failed(ERROR_CANTWRITE, ENOENT);
  const std::string file = TargetOf(storeFile);
  std::string dir = DirOf(file);
  std::string base = file.substr(file.rfind('/') + 1);
  std::string tmp = dir + "/." + base + ".XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back(0);
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    return Failed(ErrnoToError(e), e);
  }
  tmp = name.data();
  struct stat old;
  bool ok = true;
  int err = 0;
  if (stat(file.c_str(), &old) == 0 && fchmod(fd, old.st_mode & 07777) != 0) {
    ok = false;
    err = errno;
  }
  std::string text = FormatStore(top);
  if (ok && !(WriteAll(fd, text) && fsync(fd) == 0)) {
    ok = false;
    err = errno;
  }
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && rename(tmp.c_str(), file.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(tmp.c_str());
    return Failed(ErrnoToError(err), err);
  }
  // The rename itself must reach the disk too.
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return ERROR_SUCCESS;
}

// The store locks this process holds, by the lock file's path, with the
// number of holders (changes under way and keys open for writing).
struct HeldLock {
  int Fd = -1;
  int Holders = 0;
};

std::map<std::string, HeldLock>& HeldLocks() {
  static std::map<std::string, HeldLock> locks;
  return locks;
}

// The lock file of a store: beside the file its links lead to, so every
// name of one store takes one lock.
std::string LockFileOf(const std::string& file) { return file.empty() ? file : TargetOf(file) + ".lock"; }

// Takes the store's cross-process lock, or one more hold of it; answers the
// lock file to let go of (empty when there is none to take: no store, or a
// folder where it cannot be made, in which case the change fails anyway).
std::string HoldLock(const std::string& file) {
  std::string lockFile = LockFileOf(file);
  if (lockFile.empty()) return lockFile;
  HeldLock& held = HeldLocks()[lockFile];
  if (held.Holders == 0) {
    MakeDirs(DirOf(lockFile));
    held.Fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (held.Fd < 0) held.Fd = open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (held.Fd < 0) {
      HeldLocks().erase(lockFile);
      return std::string();
    }
    while (flock(held.Fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ++held.Holders;
  return lockFile;
}

void LetGo(const std::string& lockFile) {
  auto it = HeldLocks().find(lockFile);
  if (it == HeldLocks().end()) return;
  if (--it->second.Holders == 0) {
    close(it->second.Fd);
    HeldLocks().erase(it);
  }
}

// Holds the store's lock for one read-modify-write.
class StoreLock {
 public:
  explicit StoreLock(const std::string& file) : LockFile(HoldLock(file)) {}
  ~StoreLock() { LetGo(LockFile); }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  std::string LockFile;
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
  if (obj->Access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) obj->LockFile = HoldLock(file);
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

// The key behind t as its store holds it now, read into top, or the error
// the call answers: the store is damaged, or the key was deleted since the
// handle was opened. A change refused for a damaged store is kept for the
// host.
LONG LoadKey(const Target& t, RegKey& top, RegKey*& key, bool change) {
  key = nullptr;
  if (LoadStore(t.File, top) == StoreState::Bad)
    return change ? Failed(ERROR_REGISTRY_CORRUPT, 0) : ERROR_REGISTRY_CORRUPT;
  key = FindKey(top, t.Path);
  return key != nullptr ? ERROR_SUCCESS : ERROR_KEY_DELETED;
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

DWORD WINAPI WinRegistryFileState(LPCSTR unixPath, DWORD* badLine, int* sysErrno) {
  DWORD line = 0;
  int err = 0;
  DWORD state = WINREG_STORE;
  if (unixPath == nullptr) {
    state = WINREG_UNREADABLE;
    err = EINVAL;
  } else {
    RegKey top;
    StoreState was = LoadStore(unixPath, top, err, line);
    if (was == StoreState::Missing) {
      // A name below a regular file can never be made.
      state = err == ENOTDIR ? WINREG_UNREADABLE : WINREG_MISSING;
      if (state == WINREG_MISSING) err = 0;
    } else if (was == StoreState::Bad) {
      state = err != 0 ? WINREG_UNREADABLE : WINREG_DAMAGED;
    }
  }
  if (badLine != nullptr) *badLine = line;
  if (sysErrno != nullptr) *sysErrno = err;
  return state;
}

BOOL WINAPI WinIsRegistryFile(LPCSTR unixPath) {
  DWORD state = WinRegistryFileState(unixPath, nullptr, nullptr);
  return state == WINREG_MISSING || state == WINREG_STORE ? TRUE : FALSE;
}

LONG WINAPI WinTakeRegistryFailure(int* sysErrno) {
  std::lock_guard<std::mutex> g(Lock());
  Failure f = FirstFailure();
  FirstFailure() = Failure();
  if (sysErrno != nullptr) *sysErrno = f.Errno;
  return f.Code;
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
  RegKey* k = nullptr;
  if (LONG rc = LoadKey(t, top, k, false)) return rc;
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
  // The lock comes before the reading: a key opened for writing holds it
  // from here.
  StoreLock lock(t.File);
  RegKey top;
  RegKey* k = nullptr;
  if (LONG rc = LoadKey(t, top, k, true)) return rc;
  bool created = false;
  if (FindKey(top, path) == nullptr) {
    MakeKey(top, path, &created);
    if (LONG rc = SaveStore(t.File, top)) return rc;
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
  RegKey* k = nullptr;
  if (LONG rc = LoadKey(t, top, k, false)) return rc;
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
  RegKey* k = nullptr;
  if (LONG rc = LoadKey(t, top, k, true)) return rc;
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
  return SaveStore(t.File, top);
}

LONG WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  std::lock_guard<std::mutex> g(Lock());
  Target t;
  if (LONG rc = ResolveWith(hKey, KEY_SET_VALUE, t)) return rc;
  StoreLock lock(t.File);
  RegKey top;
  RegKey* k = nullptr;
  if (LONG rc = LoadKey(t, top, k, true)) return rc;
  std::string name = lpValueName != nullptr ? lpValueName : "";
  for (size_t i = 0; i < k->Values.size(); ++i) {
    if (SameName(k->Values[i].Name, name)) {
      k->Values.erase(k->Values.begin() + static_cast<std::ptrdiff_t>(i));
      return SaveStore(t.File, top);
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
  RegKey* k = nullptr;
  if (LONG rc = LoadKey(t, top, k, true)) return rc;
  KeyPath parentPath(path.begin(), path.end() - 1);
  RegKey* parent = FindKey(top, parentPath);
  if (parent == nullptr) return ERROR_FILE_NOT_FOUND;
  for (size_t i = 0; i < parent->Subs.size(); ++i) {
    if (SameName(parent->Subs[i].Name, path.back())) {
      // As on Windows, a key with subkeys is not deleted.
      if (!parent->Subs[i].Subs.empty()) return ERROR_ACCESS_DENIED;
      parent->Subs.erase(parent->Subs.begin() + static_cast<std::ptrdiff_t>(i));
      return SaveStore(t.File, top);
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
  RegKey* k = nullptr;
  if (LONG rc = LoadKey(t, top, k, false)) return rc;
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
  if (!obj->LockFile.empty()) LetGo(obj->LockFile);
  delete obj;
  return ERROR_SUCCESS;
}

}  // extern "C"
