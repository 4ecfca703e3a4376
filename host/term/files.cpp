#include "host/term/files.h"

#include <windows.h>
#ifndef _WIN32
#include <winlinux.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "host/term/private.h"
#include "host/term/stamp.h"
#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

struct TFile {
  HANDLE H;
  explicit TFile(HANDLE h) : H(h) {}
  ~TFile() {
    if (H != INVALID_HANDLE_VALUE) CloseHandle(H);
  }
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;
};

#ifndef _WIN32
// "/a/./b/../c" to "/a/c", so the Windows form names the file plainly.
std::string NormalUnixPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string r;
  for (const auto& p : parts) r += "/" + p;
  return r.empty() ? "/" : r;
}
#endif

}  // namespace

std::string DosPathOfArg(const std::string& arg) {
  if (arg.empty()) throw EHost(ExitUsage, "an empty file name");
#ifdef _WIN32
  std::string oem = ArgText(arg, CP_OEMCP);
  char buf[MAX_PATH * 4];
  DWORD n = GetFullPathNameA(oem.c_str(), sizeof buf, buf, nullptr);
  if (n == 0 || n >= sizeof buf) throw EHost(ExitNotFound, Say(TText::NoFullPath, arg));
  return std::string(buf, n);
#else
  std::string unixPath = arg;
  if (unixPath[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) throw EHost(ExitNotFound, "the current folder is unreachable");
    unixPath = std::string(cwd) + "/" + unixPath;
  }
  unixPath = NormalUnixPath(unixPath);
  char buf[4096 * 2];
  DWORD n = WinUnixToDosPath(unixPath.c_str(), buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) throw EHost(ExitNotFound, "no Windows path for " + arg);
  return std::string(buf, n);
#endif
}

std::string ShownPath(const std::string& path) {
#ifndef _WIN32
  char unixPath[4096];
  DWORD n = WinDosToUnixPath(path.c_str(), unixPath, sizeof unixPath);
  if (n > 0 && n < sizeof unixPath) return std::string(unixPath, n);
#endif
  return ToUtf8(path, CP_OEMCP);
}

std::string SystemWords(unsigned long error) {
#ifdef _WIN32
  char* text = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string words = n > 0 && text != nullptr ? ToUtf8(std::string(text, n), CP_ACP) : std::string();
  if (text != nullptr) LocalFree(text);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' || words.back() == '.'))
    words.pop_back();
  return words.empty() ? "error " + std::to_string(error) : words;
#else
  // win/ answers these for the errno values of its calls.
  static const struct {
    unsigned long Error;
    int Errno;
  } kErrnoOf[] = {
      {ERROR_FILE_NOT_FOUND, ENOENT},       {ERROR_PATH_NOT_FOUND, ENOENT},   {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
      {ERROR_ACCESS_DENIED, EACCES},        {ERROR_NOT_ENOUGH_MEMORY, ENOMEM}, {ERROR_OUTOFMEMORY, ENOMEM},
      {ERROR_SHARING_VIOLATION, EBUSY},     {ERROR_FILE_EXISTS, EEXIST},      {ERROR_ALREADY_EXISTS, EEXIST},
      {ERROR_DISK_FULL, ENOSPC},            {ERROR_INVALID_NAME, EINVAL},     {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
      {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG}, {ERROR_DIRECTORY, ENOTDIR}, {ERROR_CANTWRITE, EIO},
      {ERROR_CANTREAD, EIO},                {ERROR_MOD_NOT_FOUND, ENOENT},    {193 /* ERROR_BAD_EXE_FORMAT */, ENOEXEC},
  };
  for (const auto& e : kErrnoOf)
    if (e.Error == error) return std::strerror(e.Errno);
  return "error " + std::to_string(error);
#endif
}

std::string DirOf(const std::string& path) {
  size_t p = path.find_last_of("\\/");
  if (p == std::string::npos) {
    size_t colon = path.find(':');
    return colon == std::string::npos ? std::string() : path.substr(0, colon + 1);
  }
  if (p == 2 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, p);
}

std::string NameOf(const std::string& path) {
  size_t p = path.find_last_of("\\/:");
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return IsSep(dir.back()) ? dir + name : dir + "\\" + name;
}

bool IsDir(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsFile(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

#ifdef _WIN32
TFileKind KindOf(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return TFileKind::Missing;
  if (a & FILE_ATTRIBUTE_DIRECTORY) return TFileKind::Folder;
  // Opening a pipe or a device here never waits; only its type is asked.
  TFile f(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (f.H == INVALID_HANDLE_VALUE) return TFileKind::File;  // reading it will say why
  return GetFileType(f.H) == FILE_TYPE_DISK ? TFileKind::File : TFileKind::Other;
}

#else
namespace {
bool StatOf(const std::string& path, struct stat& st) {
  char unixPath[4096];
  DWORD n = WinDosToUnixPath(path.c_str(), unixPath, sizeof unixPath);
  return n > 0 && n < sizeof unixPath && stat(unixPath, &st) == 0;
}
}  // namespace

TFileKind KindOf(const std::string& path) {
  struct stat st;
  if (!StatOf(path, st)) return TFileKind::Missing;
  if (S_ISDIR(st.st_mode)) return TFileKind::Folder;
  return S_ISREG(st.st_mode) ? TFileKind::File : TFileKind::Other;
}
#endif

void ReadFilePieces(const std::string& path, const std::function<bool(const char* data, size_t size)>& take,
                    const std::string& shown) {
  TFile f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr));
  auto named = [&] { return shown.empty() ? ShownPath(path) : shown; };
  if (f.H == INVALID_HANDLE_VALUE)
    throw EHost(ExitNotFound, "cannot open " + named() + ": " + SystemWords(GetLastError()));
  char buf[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(f.H, buf, sizeof buf, &got, nullptr))
      throw EHost(ExitNotFound, "cannot read " + named() + ": " + SystemWords(GetLastError()));
    if (got == 0 || !take(buf, got)) return;
  }
}

std::string ReadFileBytes(const std::string& path, size_t max, const std::string& shown) {
  std::string data;
  if (max == 0) return data;
  ReadFilePieces(
      path,
      [&](const char* p, size_t n) {
        data.append(p, std::min(n, max - data.size()));
        return data.size() < max;
      },
      shown);
  return data;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  TFile f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (f.H == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  if (!bytes.empty() && (!WriteFile(f.H, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) ||
                         done != bytes.size()))
    return false;
  return true;
}

std::vector<TDirEntry> ListDir(const std::string& dir) {
  std::vector<TDirEntry> r;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(JoinPath(dir, "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return r;
  do {
    std::string name = fd.cFileName;
    if (name == "." || name == "..") continue;
    r.push_back({name, (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return r;
}

std::string UniqueChars(size_t n) {
  static std::atomic<unsigned long long> counter{0};
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
#ifdef _WIN32
  unsigned long long pid = GetCurrentProcessId();
#else
  unsigned long long pid = static_cast<unsigned long long>(getpid());
#endif
  unsigned long long v = (pid * 2654435761ULL) ^ (static_cast<unsigned long long>(std::time(nullptr)) << 20) ^
                         (counter.fetch_add(1) * 40503ULL) ^ GetTickCount();
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += kDigits[v % 36];
    v /= 36;
    if (v == 0) v = (pid + i + 1) * 7919ULL + counter.load();
  }
  return s;
}

std::string MakeTempDir(const std::string& prefix) {
  char tmp[MAX_PATH];
  DWORD n = GetTempPathA(sizeof tmp, tmp);
  if (n == 0 || n >= sizeof tmp) throw EHost(ExitNotFound, Say(TText::NoTempFolder));
  std::string base(tmp, n);
  while (base.size() > 3 && IsSep(base.back())) base.pop_back();
  // Pages hold the documents' texts: the folder is the user's alone from
  // its first moment, under a name no other user can plant beforehand.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string dir = JoinPath(base, PrivateName(prefix));
    std::string sys = SystemPathOf(dir);
    if (sys.empty()) break;
    if (CreatePrivateDir(sys)) return dir;
    if (errno != EEXIST) break;
  }
  throw EHost(ExitNotFound, Say(TText::NoFolderIn, ToUtf8(base, CP_OEMCP)));
}

#ifdef _WIN32
void RemoveTree(const std::string& dir) {
  DWORD a = GetFileAttributesA(dir.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return;
  // A link or junction is removed as itself, never entered.
  if ((a & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    DeleteFileA(dir.c_str());
    return;
  }
  if ((a & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(JoinPath(dir, "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      std::vector<std::string> names;
      do {
        std::string name = fd.cFileName;
        if (name != "." && name != "..") names.push_back(name);
      } while (FindNextFileA(h, &fd));
      FindClose(h);
      for (const auto& name : names) RemoveTree(JoinPath(dir, name));
    }
  }
  RemoveDirectoryA(dir.c_str());
}
#else
namespace {
// Removes name in the folder open as parent: a folder with what it holds, a
// link or anything else as itself. A link is never entered, so what it
// points to stays whole.
void RemoveTreeAt(int parent, const char* name) {
  int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    unlinkat(parent, name, 0);
    return;
  }
  DIR* d = fdopendir(fd);
  if (d == nullptr) {
    close(fd);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  }
  for (const auto& n : names) {
    struct stat st;
    if (fstatat(dirfd(d), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
      RemoveTreeAt(dirfd(d), n.c_str());
    else
      unlinkat(dirfd(d), n.c_str(), 0);
  }
  closedir(d);
  unlinkat(parent, name, AT_REMOVEDIR);
}
}  // namespace

void RemoveTree(const std::string& dir) {
  std::string sys = SystemPathOf(dir);
  if (!sys.empty()) RemoveTreeAt(AT_FDCWD, sys.c_str());
}
#endif

#ifdef _WIN32
bool StatFile(const std::string& path, TFileStamp& stamp) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d)) return false;
  stamp = TFileStamp();
  stamp.Size = (static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
  stamp.WriteTime = (static_cast<uint64_t>(d.ftLastWriteTime.dwHighDateTime) << 32) | d.ftLastWriteTime.dwLowDateTime;
  return true;
}
#else
bool StatFile(const std::string& path, TFileStamp& stamp) {
  struct stat st;
  if (!StatOf(path, st)) return false;
  stamp = TFileStamp();
  stamp.Size = static_cast<uint64_t>(st.st_size);
  // As the Windows API tells it: 100 ns since 1601.
  stamp.WriteTime = (static_cast<uint64_t>(st.st_mtim.tv_sec) + 11644473600ULL) * 10000000ULL +
                    static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
  return true;
}
#endif

bool StampFile(const std::string& path, TFileStamp& stamp) {
  TFileStamp before;
  if (!StatFile(path, before)) return false;
  TFile f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (f.H == INVALID_HANDLE_VALUE) return false;
  TContentHash h;
  const size_t kChunk = 1 << 20;
  std::unique_ptr<char[]> buf(new char[kChunk]);
  uint64_t got = 0;
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(f.H, buf.get(), static_cast<DWORD>(kChunk), &n, nullptr)) return false;
    if (n == 0) break;
    h.Add(buf.get(), n);
    got += n;
  }
  TFileStamp after;
  if (!StatFile(path, after) || !after.SameFile(before) || got != before.Size) return false;
  stamp = before;
  stamp.Hash = h.Value();
  stamp.HasHash = true;
  return true;
}

}  // namespace host
