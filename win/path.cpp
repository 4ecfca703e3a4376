// Paths. The Linux file system is drive Z: (Z:\ is /); no other drive holds
// files, but names on other drives still expand by the Windows rules, as the
// expansion is pure text work. Names are in the file-API code page and are
// turned into UTF-8 for the file system.
//
// A name the code page cannot spell ("plat\u2713.txt") or that no Windows
// name may be ("a?b", "con", "file.") is given an alias, as Windows
// gives such a name a short form an ANSI program can use: its ASCII letters,
// digits, "_" and "-" (up to 8), "~", eight hex digits of a hash of the whole
// name, and the extension's (up to 8): "plat~5C2F1B0E.txt". The alias is
// made from the name alone, so it is the same in both code pages and in
// every process. A file function given an alias that names no file finds
// the entry of its folder that has it; a real file of the alias's name wins,
// and an alias two names of one folder share names neither.
#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "wincp.h"
#include "winlinux.h"

namespace {

// Shared by the whole process and read at each conversion through FileApiCodePage; atomic, so
// threads may switch it without a lock.
std::atomic<bool> FileApisAnsi{true};

bool IsSep(char c) { return c == '\\' || c == '/'; }
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The process's current directory in Windows form, "Z:\..." without a
// trailing "\" except at the root.
std::string CurrentDos() {
  std::string buf(256, '\0');
  while (getcwd(&buf[0], buf.size()) == nullptr) {
    // ERANGE only means the buffer is too small and is retried at twice the size; other failures
    // answer the root, so callers get a path that starts with a drive.
    if (errno != ERANGE) return "Z:\\";
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::strlen(buf.c_str()));
  std::string dos;
  if (!winimpl::UnixToDos(buf, dos)) return "Z:\\";
  return dos;
}

// Copies text into a caller's buffer by the rules of the *A path functions:
// the length without the zero on success, the size needed with the zero when
// the buffer is too small (nothing written then).
DWORD ToBuffer(const std::string& text, DWORD size, LPSTR buffer) {
  // "Z:\tmp" has 6 characters and needs size 7: size 7 returns 6, size 6 returns 7. A result below
  // size therefore means the text was copied.
  if (text.size() + 1 > size || buffer == nullptr) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

bool IsReservedDevice(const std::string& component) {
  // The device is named by what stands before the first dot, trailing blanks
  // ignored: "nul", "NUL.txt" and "com1 .log" all name a device.
  std::string base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = Upper(c);
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  // Exactly four characters with a digit from 1 to 9, so "COM1" is a device while "COM0" and
  // "COM10" are ordinary names.
  if (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
      base[3] <= '9')
    return true;
  return false;
}

bool AsciiWordChar(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
}

// The name as the code page spells it; false when it cannot, or when no
// Windows name may be it: a character such a name may not hold, a device's
// name ("con", "nul.txt"), or a trailing dot or blank, which Windows drops
// ("file." would name "file").
bool Spelt(const std::string& name, UINT cp, std::string& page) {
  if (!winimpl::Utf8ToPage(name, cp, page)) return false;
  for (unsigned char c : page)
    if (c < 32 || std::strchr("<>:\"|?*", c) != nullptr) return false;
  if (name != "." && name != ".." && !page.empty() && (page.back() == '.' || page.back() == ' ')) return false;
  return !IsReservedDevice(page);
}

std::string AliasOf(const std::string& name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  size_t dot = name.rfind('.');
  if (dot == 0) dot = std::string::npos;  // ".name" has no extension
  auto ascii = [](const std::string& part) {
    std::string r;
    for (unsigned char c : part)
      if (AsciiWordChar(c) && r.size() < 8) r += static_cast<char>(c);
    return r;
  };
  char hex[16];
  std::snprintf(hex, sizeof hex, "~%08X", static_cast<unsigned>(h));
  std::string ext = dot == std::string::npos ? std::string() : ascii(name.substr(dot + 1));
  return ascii(name.substr(0, dot)) + hex + (ext.empty() ? "" : "." + ext);
}

// Whether a name has an alias's form: a stem without "~", "~" and eight
// upper-case hex digits, then the end or an extension.
bool AliasForm(const std::string& name) {
  size_t t = name.find('~');
  if (t == std::string::npos || name.size() < t + 9) return false;
  for (size_t i = t + 1; i < t + 9; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::islower(static_cast<unsigned char>(name[i])))
      return false;
  return name.size() == t + 9 || name[t + 9] == '.';
}

// The entry of dir whose alias is alias; false when none or several have it.
bool EntryOfAlias(const std::string& dir, const std::string& alias, std::string& entry) {
  DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
  if (d == nullptr) return false;
  int found = 0;
  const UINT cp = winimpl::FileApiCodePage();
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name, page;
    if (Spelt(name, cp, page) || AliasOf(name) != alias) continue;
    entry = name;
    ++found;
  }
  closedir(d);
  return found == 1;
}

// Puts back the names behind the aliases of a Unix path: each component of
// an alias's form that names no entry and is the alias of one.
void ResolveAliases(std::string& unixPath) {
  if (unixPath.find('~') == std::string::npos) return;
  std::vector<std::string> parts;
  for (size_t i = 0;;) {
    size_t j = unixPath.find('/', i);
    parts.push_back(unixPath.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  std::string prefix, entry;
  for (size_t k = 0; k < parts.size(); ++k) {
    std::string& part = parts[k];
    struct stat st;
    if (k > 0 && AliasForm(part) && lstat((prefix + "/" + part).c_str(), &st) != 0 && errno == ENOENT &&
        EntryOfAlias(prefix, part, entry))
      part = entry;
    prefix += (k > 0 ? "/" : "") + part;
  }
  unixPath = prefix;
}

}  // namespace

namespace winimpl {

UINT FileApiCodePage() { return FileApisAnsi.load() ? 1251u : 866u; }

// Splits the name into a root that ".." cannot remove and a rest that is resolved part by part.
// Whether the path exists is not checked; only relative forms ask the system, for the current
// directory.
std::string FullDosPath(const std::string& name) {
  if (name.empty()) return std::string();
  std::string s = name;
  for (char& c : s)
    if (c == '/') c = '\\';

  std::string root;  // "X:" or "\\server\share"
  std::string rest;  // what follows the root, separators included
  if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
    // Device namespace names ("\\?\...") are taken literally, as Windows does.
    if (s.size() >= 4 && s[2] == '?' && s[3] == '\\') return s;
    // "\\srv\share\a\..\b" gets the root "\\srv\share" and the rest "\a\..\b", which ends as
    // "\\srv\share\b". Without a separator after the share, the whole name is the root.
    size_t server = s.find('\\', 2);
    size_t share = server == std::string::npos ? std::string::npos : s.find('\\', server + 1);
    root = s.substr(0, share);
    rest = share == std::string::npos ? std::string() : s.substr(share);
  } else if (s.size() >= 2 && IsDriveLetter(s[0]) && s[1] == ':') {
    if (s.size() >= 3 && s[2] == '\\') {
      root = s.substr(0, 2);
      rest = s.substr(2);
    } else {
      // "X:name": relative to that drive's current directory. Only Z: has one
      // besides its root.
      std::string cur = CurrentDos();
      // With the current directory "Z:\home", "z:a" becomes "Z:\home\a" and a bare "Z:" becomes
      // "Z:\home".
      if (Upper(s[0]) == Upper(cur[0])) {
        root = cur.substr(0, 2);
        rest = s.size() > 2 ? cur.substr(2) + "\\" + s.substr(2) : cur.substr(2);
      } else {
        // On another drive the name hangs from the root: "c:a" gives "C:\a".
        root = std::string(1, Upper(s[0])) + ":";
        rest = "\\" + s.substr(2);
      }
    }
  } else {
    std::string cur = CurrentDos();
    root = cur.substr(0, 2);
    // A leading separator keeps only the current drive. At the root cur.substr(2) is already "\",
    // so the rest starts with two separators, which the loop below skips as one.
    rest = s[0] == '\\' ? s : cur.substr(2) + "\\" + s;
  }

  std::vector<std::string> parts;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && rest[i] == '\\') ++i;
    size_t j = i;
    while (j < rest.size() && rest[j] != '\\') ++j;
    std::string part = rest.substr(i, j - i);
    i = j;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root there is nothing to pop and ".." is dropped: "Z:\a\..\..\b" gives "Z:\b".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  // Taken from the raw text, since the split loses it: "Z:\a\" keeps its last separator, "Z:\a\.."
  // has none.
  bool trailing = !rest.empty() && rest.back() == '\\';
  // Windows drops dots and blanks at the end of the last name ("file." is
  // "file"); a last name made of nothing else goes away.
  if (!trailing && !parts.empty()) {
    // Only the last name is trimmed, and only without a separator after it. "Z:\a\..." loses its
    // last part and becomes "Z:\a\".
    std::string& last = parts.back();
    while (!last.empty() && (last.back() == '.' || last.back() == ' ')) last.pop_back();
    if (last.empty()) {
      parts.pop_back();
      trailing = true;
    }
  }
  std::string r = root;
  if (parts.empty()) {
    // A bare "Z:" would mean the drive's current directory, so a drive root needs its separator; a
    // share root gets one only if the name had it.
    if (root.size() == 2 || trailing) r += '\\';
    return r;
  }
  for (const std::string& p : parts) r += "\\" + p;
  if (trailing) r += '\\';
  return r;
}

std::string DosNameOf(const std::string& unixName, UINT cp) {
  std::string page;
  return Spelt(unixName, cp, page) ? page : AliasOf(unixName);
}

bool UnixToDos(const std::string& unixPath, std::string& dosPath) {
  std::string abs = unixPath;
  if (abs.empty() || abs[0] != '/') {
    std::string buf(256, '\0');
    while (getcwd(&buf[0], buf.size()) == nullptr) {
      if (errno != ERANGE) return false;
      buf.resize(buf.size() * 2);
    }
    buf.resize(std::strlen(buf.c_str()));
    abs = buf + (abs.empty() ? "" : "/" + abs);
  }
  if (abs.find('\\') != std::string::npos) return false;
  const UINT cp = FileApiCodePage();
  std::string r = "Z:";
  size_t i = 0;
  while (i < abs.size()) {
    size_t j = abs.find('/', i);
    if (j == std::string::npos) j = abs.size();
    std::string part = abs.substr(i, j - i), page;
    if (!part.empty()) r += Spelt(part, cp, page) ? page : AliasOf(part);
    // "//" is one separator.
    if (j < abs.size() && r.back() != '\\') r += '\\';
    i = j + 1;
  }
  dosPath = r;
  return true;
}

bool DosToUnix(LPCSTR name, bool refuseDevices, std::string& unixPath) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (*name == '\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::string full = FullDosPath(name);
  // The *A functions take names of fewer than MAX_PATH characters.
  if (full.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  for (size_t i = 0; i < full.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(full[i]);
    bool driveColon = i == 1 && c == ':';
    if (c < 32 || std::strchr("<>\"|?*", c) != nullptr || (c == ':' && !driveColon)) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
  }
  if (full.size() < 3 || Upper(full[0]) != 'Z' || full[1] != ':' || full[2] != '\\') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (refuseDevices) {
    size_t slash = full.find_last_of('\\');
    if (IsReservedDevice(full.substr(slash + 1))) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
  }
  std::string rest = full.substr(2);
  for (char& c : rest)
    if (c == '\\') c = '/';
  unixPath = PageToUtf8(rest, FileApiCodePage());
  ResolveAliases(unixPath);
  return true;
}

// Takes the errno value as an argument because the stat below may overwrite errno; callers save it
// right after the failed call.
DWORD ErrnoToError(int e, const std::string& unixPath) {
  switch (e) {
    // Windows tells a missing file from a missing folder, ENOENT does not, so the parent is
    // checked. For "/a/b/" that is "/a": if it is a directory the file is missing, otherwise the
    // path is.
    case ENOENT: {
      std::string dir = unixPath;
      while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
      size_t slash = dir.find_last_of('/');
      dir = slash == std::string::npos || slash == 0 ? "/" : dir.substr(0, slash);
      struct stat st;
      if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
      return ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EBUSY:
    case EAGAIN:
      return ERROR_SHARING_VIOLATION;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

}  // namespace winimpl

extern "C" DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer,
                                         LPSTR* lpFilePart) {
  if (lpFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (*lpFileName == '\0') {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  std::string full = winimpl::FullDosPath(lpFileName);
  DWORD n = ToBuffer(full, nBufferLength, lpBuffer);
  // ToBuffer returns the plain length only when it copied; with a short buffer lpFilePart is not
  // written. A path ending in a separator has no file part and gives null.
  if (lpFilePart != nullptr && n == full.size()) {
    size_t slash = full.find_last_of('\\');
    bool named = !full.empty() && full.back() != '\\';
    *lpFilePart = named ? lpBuffer + (slash == std::string::npos ? 0 : slash + 1) : nullptr;
  }
  return n;
}

extern "C" DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  return ToBuffer(CurrentDos(), nBufferLength, lpBuffer);
}

extern "C" BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
  std::string unixPath;
  if (!winimpl::DosToUnix(lpPathName, false, unixPath)) return FALSE;
  if (chdir(unixPath.empty() ? "/" : unixPath.c_str()) != 0) {
    int e = errno;
    // ENOTDIR is answered here before the shared mapping, which would report ERROR_PATH_NOT_FOUND.
    SetLastError(e == ENOTDIR ? ERROR_DIRECTORY : winimpl::ErrnoToError(e, unixPath));
    return FALSE;
  }
  return TRUE;
}

extern "C" DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  std::string dos;
  const char* env = std::getenv("TMPDIR");
  // TMPDIR counts only if it is absolute and UnixToDos accepts it.
  if (env == nullptr || env[0] != '/' || !winimpl::UnixToDos(env, dos)) dos = "Z:\\tmp";
  if (dos.back() != '\\') dos += '\\';
  return ToBuffer(dos, nBufferLength, lpBuffer);
}

extern "C" UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                                        LPSTR lpTempFileName) {
  if (lpPathName == nullptr || lpTempFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string base = lpPathName;
  if (!base.empty() && !IsSep(base.back())) base += '\\';
  if (lpPrefixString != nullptr) base += std::string(lpPrefixString).substr(0, 3);
  static const char Hex[] = "0123456789ABCDEF";
  auto nameFor = [&](UINT u) {
    std::string hex;
    // Four digits, highest first: 0x1A2 gives "01A2".
    for (int shift = 12; shift >= 0; shift -= 4) hex += Hex[(u >> shift) & 0xF];
    return base + hex + ".TMP";
  };
  // Only the low 16 bits count, so 0x10000 acts like 0 and starts the search.
  uUnique &= 0xFFFF;
  // A number chosen by the caller only builds the name; no file is created and an existing one is
  // not noticed.
  if (uUnique != 0) {
    std::string name = nameFor(uUnique);
    // The output buffer comes without a size, so the caller must provide MAX_PATH characters; this
    // check keeps the copy within them.
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return 0;
    }
    std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
    return uUnique;
  }
  // Numbers are tried from a start that differs between processes and calls,
  // until a name is free; the file is created to claim it.
  static std::atomic<UINT> counter{0};
  UINT start = (static_cast<UINT>(getpid()) * 7919u + GetTickCount() + counter.fetch_add(1) * 31u) & 0xFFFF;
  for (UINT k = 0; k < 0x10000; ++k) {
    UINT u = (start + k) & 0xFFFF;
    // Zero is the failure result, so it is never handed out as a number.
    if (u == 0) continue;
    std::string name = nameFor(u);
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return 0;
    }
    // CREATE_NEW fails on an existing file, so two processes trying the same number cannot both
    // claim it.
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
      return u;
    }
    DWORD err = GetLastError();
    // Only a taken name is worth another number; other errors end the search.
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) {
      if (err == ERROR_PATH_NOT_FOUND || err == ERROR_FILE_NOT_FOUND) SetLastError(ERROR_DIRECTORY);
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

extern "C" void WINAPI SetFileApisToOEM(void) { FileApisAnsi.store(false); }
extern "C" void WINAPI SetFileApisToANSI(void) { FileApisAnsi.store(true); }
extern "C" BOOL WINAPI AreFileApisANSI(void) { return FileApisAnsi.load() ? TRUE : FALSE; }

extern "C" DWORD WINAPI WinUnixToDosPath(LPCSTR unixPath, LPSTR dosPath, DWORD size) {
  std::string dos;
  if (unixPath == nullptr || !winimpl::UnixToDos(unixPath, dos)) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  return ToBuffer(dos, size, dosPath);
}

extern "C" DWORD WINAPI WinDosToUnixPath(LPCSTR dosPath, LPSTR unixPath, DWORD size) {
  std::string name;
  // DosToUnix also refuses a null path and has already set the last error.
  if (!winimpl::DosToUnix(dosPath, false, name)) return 0;
  if (name.empty()) name = "/";
  return ToBuffer(name, size, unixPath);
}
