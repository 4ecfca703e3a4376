// Files, directories and directory searches over POSIX.
//
// Sharing. Windows refuses an open whose access another open's share mode
// does not allow, or whose share mode does not allow another open's access;
// POSIX has nothing of the kind. Every open made here therefore holds read
// locks of the open-file-description kind (fcntl F_OFD_*, one owner per
// handle, so they also work between handles of one process) on bytes far
// behind any real data:
//
//   slot 0 held: this handle reads          slot 2 held: it denies reading
//   slot 1 held: this handle writes         slot 3 held: it denies writing
//   slot 4 held: it denies deleting and renaming (no FILE_SHARE_DELETE)
//
// A new open first asks (F_OFD_GETLK) whether anyone holds the slots that
// exclude it, all under an flock gate so two opens cannot pass the test
// together, then takes its own slots. This holds between all handles of all
// processes that use this library; other programs (an editor, a shell) take
// no part and are neither stopped nor stopping. DeleteFileA and MoveFileA
// honour slot 4. Locks need a readable description: a write-only handle keeps
// a second, read-only description of the same file for them, and when even
// that cannot be had (a file without read permission) the handle goes without
// sharing control.
//
// Reserved device names (CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9, with or
// without an extension) are not files here: every function that takes a name
// refuses them with ERROR_INVALID_NAME, so none is ever created.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "wincp.h"
#include "winobj.h"

namespace {

using winimpl::ObjKind;

const off_t SlotBase = LLONG_MAX - 64;
enum Slot { SlotRead = 0, SlotWrite = 1, SlotDenyRead = 2, SlotDenyWrite = 3, SlotDenyDelete = 4 };

bool SlotTaken(int fd, Slot slot) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = SlotBase + slot;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

bool TakeSlot(int fd, Slot slot) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = SlotBase + slot;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

struct FileObj : winimpl::Object {
  int Fd = -1;
  int LockFd = -1;  // the description that holds the sharing slots (may be Fd)
  bool CanRead = false;
  bool CanWrite = false;
  FileObj() : Object(ObjKind::File) {}
  ~FileObj() override {
    if (LockFd >= 0 && LockFd != Fd) close(LockFd);
    if (Fd >= 0) close(Fd);
  }
};

struct FindObj : winimpl::Object {
  std::vector<WIN32_FIND_DATAA> Entries;
  size_t Next = 0;
  FindObj() : Object(ObjKind::Find) {}
};

FileObj* FileOf(HANDLE h) {
  auto* f = static_cast<FileObj*>(winimpl::ObjectOf(h, ObjKind::File));
  if (f == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

// A description of fd's file that may hold read locks, or -1.
int LockDescription(int fd, bool readable) {
  if (readable) return fd;
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  return open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

// Applies the sharing rules to a fresh open; false (last error set) when the
// file is open elsewhere in a way that excludes it.
bool EnterSharing(int lockFd, bool read, bool write, DWORD share) {
  if (flock(lockFd, LOCK_EX) != 0) return true;
  bool denied = (read && SlotTaken(lockFd, SlotDenyRead)) || (write && SlotTaken(lockFd, SlotDenyWrite)) ||
                (!(share & FILE_SHARE_READ) && SlotTaken(lockFd, SlotRead)) ||
                (!(share & FILE_SHARE_WRITE) && SlotTaken(lockFd, SlotWrite));
  if (!denied) {
    if (read) TakeSlot(lockFd, SlotRead);
    if (write) TakeSlot(lockFd, SlotWrite);
    if (!(share & FILE_SHARE_READ)) TakeSlot(lockFd, SlotDenyRead);
    if (!(share & FILE_SHARE_WRITE)) TakeSlot(lockFd, SlotDenyWrite);
    if (!(share & FILE_SHARE_DELETE)) TakeSlot(lockFd, SlotDenyDelete);
  }
  flock(lockFd, LOCK_UN);
  if (denied) SetLastError(ERROR_SHARING_VIOLATION);
  return !denied;
}

// False (ERROR_SHARING_VIOLATION) when some handle keeps the file at path
// from being deleted or renamed.
bool MayDelete(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return true;
  bool taken = SlotTaken(fd, SlotDenyDelete);
  close(fd);
  if (taken) SetLastError(ERROR_SHARING_VIOLATION);
  return !taken;
}

void SetErrno(int e, const std::string& path) { SetLastError(winimpl::ErrnoToError(e, path)); }

FILETIME ToFileTime(const struct timespec& ts) {
  // 100-nanosecond ticks since 1601-01-01.
  int64_t ticks = (static_cast<int64_t>(ts.tv_sec) + 11644473600LL) * 10000000LL + ts.tv_nsec / 100;
  if (ticks < 0) ticks = 0;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return ft;
}

DWORD AttributesOf(const struct stat& st, const std::string& name) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode))
    a |= FILE_ATTRIBUTE_DIRECTORY;
  else if (S_ISREG(st.st_mode))
    a |= FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  // Dot files are hidden, as wine shows them.
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  return a == 0 ? FILE_ATTRIBUTE_NORMAL : a;
}

std::string LastComponent(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Case-insensitive comparison of one character of the file-API code page:
// Latin letters and the Cyrillic letters of the page fold together.
unsigned char Fold(unsigned char c, UINT cp) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  if (cp == 1251) {
    if (c >= 0xE0) return static_cast<unsigned char>(c - 0x20);
    switch (c) {
      case 0xB8: return 0xA8;  // ё
      case 0xBA: return 0xAA;  // є
      case 0xBF: return 0xAF;  // ї
      case 0xB3: return 0xB2;  // і
      case 0xB4: return 0xA5;  // ґ
      case 0xA2: return 0xA1;  // ў
      default: break;
    }
  } else {
    if (c >= 0xA0 && c <= 0xAF) return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xEF) return static_cast<unsigned char>(c - 0x50);
    if (c == 0xF1 || c == 0xF3 || c == 0xF5 || c == 0xF7) return static_cast<unsigned char>(c - 1);  // ё є ї ў
  }
  return c;
}

// Wildcard match: "*" any run, "?" one character; linear in practice with
// the classic backtrack to the last star.
bool WildMatch(const std::string& mask, const std::string& name, UINT cp) {
  size_t m = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (m < mask.size() &&
               (mask[m] == '?' || Fold(static_cast<unsigned char>(mask[m]), cp) ==
                                      Fold(static_cast<unsigned char>(name[n]), cp))) {
      ++m;
      ++n;
    } else if (star != std::string::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// The masks of the DOS tradition: "*.*" and "name.*" also match names without
// a dot, "name." matches the name without an extension.
bool MaskMatches(const std::string& mask, const std::string& name, UINT cp) {
  if (WildMatch(mask, name, cp)) return true;
  if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
    return WildMatch(mask.substr(0, mask.size() - 2), name, cp);
  if (!mask.empty() && mask.back() == '.' && name.find('.') == std::string::npos)
    return WildMatch(mask.substr(0, mask.size() - 1), name, cp);
  return false;
}

}  // namespace

namespace {

HANDLE CreateFileImpl(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                      DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes) {
  std::string path;
  if (!winimpl::DosToUnix(lpFileName, true, path)) return INVALID_HANDLE_VALUE;
  const bool read = (dwDesiredAccess & GENERIC_READ) != 0;
  const bool write = (dwDesiredAccess & GENERIC_WRITE) != 0;
  if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING ||
      (dwCreationDisposition == TRUNCATE_EXISTING && !write)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  int mode = write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
  // Opening never waits: a FIFO without a writer would hold open() until one
  // came, where Windows answers at once. Reads and writes wait as usual.
  mode |= O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  mode_t perm = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  // The object owns the descriptor from the moment it is open, so no way out
  // of here leaves it open.
  auto file = std::make_unique<FileObj>();
  int& fd = file->Fd;
  bool existed = false;
  const char* p = path.c_str();
  switch (dwCreationDisposition) {
    case CREATE_NEW:
      fd = open(p, mode | O_CREAT | O_EXCL, perm);
      if (fd < 0 && errno == EEXIST) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      break;
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
      fd = open(p, mode);
      existed = true;
      break;
    default:  // CREATE_ALWAYS, OPEN_ALWAYS
      for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        fd = open(p, mode | O_CREAT | O_EXCL, perm);
        if (fd >= 0 || errno != EEXIST) break;
        fd = open(p, mode);
        existed = fd >= 0;
        if (fd < 0 && errno != ENOENT) break;
      }
      break;
  }
  if (fd < 0) {
    SetErrno(errno, path);
    return INVALID_HANDLE_VALUE;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file->CanRead = read;
  file->CanWrite = write;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {  // directories are not opened as files
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  file->LockFd = LockDescription(fd, !write || read);
  if (file->LockFd >= 0 && !EnterSharing(file->LockFd, read, write, dwShareMode)) return INVALID_HANDLE_VALUE;
  if (existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING)) {
    if (ftruncate(fd, 0) != 0) {
      SetErrno(errno, path);
      return INVALID_HANDLE_VALUE;
    }
  }
  if (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS)
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  else
    SetLastError(ERROR_SUCCESS);
  HANDLE handle = winimpl::Register(file.get());
  file.release();
  return handle;
}

}  // namespace

// A C entry point: running out of memory is an error code here, as on
// Windows, never an exception into the caller.
extern "C" HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  try {
    return CreateFileImpl(lpFileName, dwDesiredAccess, dwShareMode, dwCreationDisposition, dwFlagsAndAttributes);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
}

extern "C" BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
  FileObj* f = FileOf(hFile);
  if (f == nullptr) return FALSE;
  if (!f->CanRead) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (lpBuffer == nullptr && nNumberOfBytesToRead > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* buf = static_cast<char*>(lpBuffer);
  DWORD done = 0;
  while (done < nNumberOfBytesToRead) {
    ssize_t n = read(f->Fd, buf + done, nNumberOfBytesToRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetErrno(errno, std::string());
      if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = done;
      return FALSE;
    }
    if (n == 0) break;  // end of file: success with what was read
    done += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = done;
  return TRUE;
}

extern "C" BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
  FileObj* f = FileOf(hFile);
  if (f == nullptr) return FALSE;
  if (!f->CanWrite) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (lpBuffer == nullptr && nNumberOfBytesToWrite > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* buf = static_cast<const char*>(lpBuffer);
  DWORD done = 0;
  while (done < nNumberOfBytesToWrite) {
    ssize_t n = write(f->Fd, buf + done, nNumberOfBytesToWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetErrno(errno, std::string());
      if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = done;
  return TRUE;
}

extern "C" BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  FileObj* f = FileOf(hFile);
  if (f == nullptr) return FALSE;
  if (!f->CanWrite) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (fsync(f->Fd) != 0 && errno != EINVAL && errno != EROFS) {
    SetErrno(errno, std::string());
    return FALSE;
  }
  return TRUE;
}

extern "C" DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  FileObj* f = FileOf(hFile);
  if (f == nullptr) return INVALID_FILE_SIZE;
  struct stat st;
  if (fstat(f->Fd, &st) != 0) {
    SetErrno(errno, std::string());
    return INVALID_FILE_SIZE;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (lpFileSizeHigh != nullptr) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  // A low part of all ones is also the failure answer; as on Windows the
  // caller then looks at the last error, which says success.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

extern "C" DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                       DWORD dwMoveMethod) {
  FileObj* f = FileOf(hFile);
  if (f == nullptr) return INVALID_SET_FILE_POINTER;
  // Without a high part the distance is a signed 32-bit one, as on Windows.
  const int64_t distance = lpDistanceToMoveHigh != nullptr
                               ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                                      static_cast<uint32_t>(lDistanceToMove))
                               : static_cast<int64_t>(lDistanceToMove);
  const int whence = dwMoveMethod == FILE_BEGIN ? SEEK_SET : dwMoveMethod == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  if (dwMoveMethod > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  const off_t at = lseek(f->Fd, static_cast<off_t>(distance), whence);
  if (at < 0) {
    SetErrno(errno, std::string());
    return INVALID_SET_FILE_POINTER;
  }
  const uint64_t pos = static_cast<uint64_t>(at);
  if (lpDistanceToMoveHigh != nullptr) *lpDistanceToMoveHigh = static_cast<LONG>(pos >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(pos);
}

extern "C" BOOL WINAPI CloseHandle(HANDLE hObject) {
  winimpl::Object* obj = winimpl::ObjectAny(hObject);
  if (obj == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!obj->Closable()) return TRUE;
  if (!winimpl::Unregister(obj)) {  // another thread closed it first
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete obj;
  return TRUE;
}

extern "C" BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  std::string path;
  if (!winimpl::DosToUnix(lpFileName, true, path)) return FALSE;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    SetErrno(errno, path);
    return FALSE;
  }
  // Directories and read-only files are not deleted by this call on Windows.
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (S_ISREG(st.st_mode) && !MayDelete(path)) return FALSE;
  if (unlink(path.c_str()) != 0) {
    SetErrno(errno, path);
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  std::string from, to;
  if (!winimpl::DosToUnix(lpExistingFileName, true, from) || !winimpl::DosToUnix(lpNewFileName, true, to))
    return FALSE;
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) {
    SetErrno(errno, from);
    return FALSE;
  }
  if (S_ISREG(st.st_mode) && !MayDelete(from)) return FALSE;
  // The target must not exist: MoveFile never replaces.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
  int e = errno;
  if (e == EINVAL || e == ENOSYS) {  // file systems without the no-replace rename
    struct stat target;
    if (lstat(to.c_str(), &target) == 0) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    if (rename(from.c_str(), to.c_str()) == 0) return TRUE;
    e = errno;
  }
  if (e == EEXIST || e == ENOTEMPTY) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  // A missing directory on the target side is a path error.
  SetLastError(e == ENOENT ? ERROR_PATH_NOT_FOUND : winimpl::ErrnoToError(e, to));
  return FALSE;
}

extern "C" BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  std::string path;
  if (!winimpl::DosToUnix(lpPathName, true, path)) return FALSE;
  if (mkdir(path.c_str(), 0777) != 0) {
    int e = errno;
    SetLastError(e == ENOENT ? ERROR_PATH_NOT_FOUND : winimpl::ErrnoToError(e, path));
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
  std::string path;
  if (!winimpl::DosToUnix(lpPathName, true, path)) return FALSE;
  if (rmdir(path.c_str()) != 0) {
    int e = errno;
    SetLastError(e == ENOTDIR ? ERROR_DIRECTORY : winimpl::ErrnoToError(e, path));
    return FALSE;
  }
  return TRUE;
}

extern "C" DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  std::string path;
  if (!winimpl::DosToUnix(lpFileName, true, path)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (stat(path.empty() ? "/" : path.c_str(), &st) != 0) {
    SetErrno(errno, path);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(st, LastComponent(path));
}

extern "C" HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (lpFileName == nullptr || lpFindFileData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string pattern = lpFileName;
  size_t cut = pattern.find_last_of("\\/");
  if (cut == std::string::npos && pattern.size() >= 2 && pattern[1] == ':') cut = 1;
  std::string dir = cut == std::string::npos ? std::string(".") : pattern.substr(0, cut + 1);
  std::string mask = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
  if (mask.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  for (unsigned char c : mask) {
    if (c < 32 || std::strchr("<>\":|/\\", c) != nullptr) {
      SetLastError(ERROR_INVALID_NAME);
      return INVALID_HANDLE_VALUE;
    }
  }
  std::string path;
  if (!winimpl::DosToUnix(dir.c_str(), false, path)) return INVALID_HANDLE_VALUE;
  if (path.empty()) path = "/";
  DIR* d = opendir(path.c_str());
  if (d == nullptr) {
    int e = errno;
    SetLastError(e == ENOENT || e == ENOTDIR ? ERROR_PATH_NOT_FOUND : winimpl::ErrnoToError(e, path));
    return INVALID_HANDLE_VALUE;
  }
  const UINT cp = winimpl::FileApiCodePage();
  const bool root = path == "/";
  auto find = std::make_unique<FindObj>();
  while (struct dirent* ent = readdir(d)) {
    std::string unixName = ent->d_name;
    if (root && (unixName == "." || unixName == "..")) continue;  // a drive's root has neither
    std::string name = winimpl::DosNameOf(unixName, cp);
    if (name.size() >= MAX_PATH || !MaskMatches(mask, name, cp)) continue;
    std::string full = path + (path.back() == '/' ? "" : "/") + unixName;
    struct stat st;
    if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;
    WIN32_FIND_DATAA data;
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = AttributesOf(st, name);
    data.ftCreationTime = ToFileTime(st.st_ctim);
    data.ftLastAccessTime = ToFileTime(st.st_atim);
    data.ftLastWriteTime = ToFileTime(st.st_mtim);
    if (!S_ISDIR(st.st_mode)) {
      uint64_t size = static_cast<uint64_t>(st.st_size);
      data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
      data.nFileSizeLow = static_cast<DWORD>(size);
    }
    std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
    find->Entries.push_back(data);
  }
  closedir(d);
  if (find->Entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *lpFindFileData = find->Entries[0];
  find->Next = 1;
  return winimpl::Register(find.release());
}

extern "C" BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  auto* find = static_cast<FindObj*>(winimpl::ObjectOf(hFindFile, ObjKind::Find));
  if (find == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (lpFindFileData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (find->Next >= find->Entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *lpFindFileData = find->Entries[find->Next++];
  return TRUE;
}

extern "C" BOOL WINAPI FindClose(HANDLE hFindFile) {
  auto* find = static_cast<FindObj*>(winimpl::ObjectOf(hFindFile, ObjKind::Find));
  if (find == nullptr || !winimpl::Unregister(find)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete find;
  return TRUE;
}
