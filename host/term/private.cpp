// rand_s is declared only when this comes before the C runtime's headers.
#define _CRT_RAND_S
#include "host/term/private.h"

#include <windows.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#else
#include <winlinux.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

constexpr size_t kRandomChars = 12;  // 36^12: about 62 bits
// Only name clashes use these up; in CreatePrivateFileIn any other error ends the search at the
// first try.
constexpr int kAttempts = 100;

// n bytes from the system's random source; false when it gives none.
bool RandomBytes(unsigned char* out, size_t n) {
#ifdef _WIN32
  // Each rand_s value fills four bytes, lowest first. The test on i + k keeps the last round
  // inside the buffer: with n = 6 the second round writes only out[4] and out[5].
  for (size_t i = 0; i < n; i += 4) {
    unsigned int v = 0;
    if (rand_s(&v) != 0) return false;
    for (size_t k = 0; k < 4 && i + k < n; ++k) out[i + k] = static_cast<unsigned char>(v >> (8 * k));
  }
  return true;
#else
  size_t got = 0;
  while (got < n) {
    // One call may give fewer bytes than asked or be cut off by a signal, so the loop goes on from
    // got until the buffer is full.
    ssize_t r = getrandom(out + got, n - got, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<size_t>(r);
  }
  return true;
#endif
}

int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

std::string JoinSystem(const std::string& dir, const std::string& name) {
#ifdef _WIN32
  const char sep = '\\';
  // A bare drive counts as ended: "C:" and "x" give "C:x", in the drive's current folder, where an
  // added backslash would mean its root.
  bool ends = !dir.empty() && (dir.back() == '\\' || dir.back() == '/' || dir.back() == ':');
#else
  const char sep = '/';
  bool ends = !dir.empty() && dir.back() == '/';
#endif
  if (dir.empty()) return name;
  return ends ? dir + name : dir + sep + name;
}

}  // namespace

// Draws 64 bytes at a time and turns each into at most one character; skipped bytes may call for
// another batch. With n = 0 the random source is not asked.
std::string RandomChars(size_t n) {
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string s;
  unsigned char buf[64];
  while (s.size() < n) {
    if (!RandomBytes(buf, sizeof buf)) {
      // No random source at all: a name nobody could plan for cannot be
      // made, and a guessable one is worse than none.
      std::abort();
    }
    for (unsigned char b : buf) {
      if (s.size() == n) break;
      // Byte 251 gives 35, the last digit; 252 to 255 would give 0 to 3 again and make those four
      // likelier.
      if (b < 252) s += kDigits[b % 36];  // 252 = 7 * 36: every character as likely
    }
  }
  return s;
}

std::string PrivateName(const std::string& prefix) {
  return prefix + "-" + std::to_string(ProcessId()) + "-" + RandomChars(kRandomChars);
}

int CreateNewFile(const std::string& path, int mode) {
#ifdef _WIN32
  (void)mode;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    // Callers look at errno on both systems, and CreatePrivateFileIn tries another name only on
    // EEXIST, so a clash must be told apart here.
    errno = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS ? EEXIST
            : e == ERROR_PATH_NOT_FOUND || e == ERROR_FILE_NOT_FOUND ? ENOENT
            : e == ERROR_DISK_FULL ? ENOSPC
                                   : EACCES;
    return -1;
  }
  // On success the descriptor owns the handle, and closing it closes both. On failure the handle
  // is still held here, so it is closed and the new file removed.
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    DeleteFileA(path.c_str());
    errno = EMFILE;
  }
  return fd;
#else
  int fd;
  do {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  return fd;
#endif
}

int CreatePrivateFileIn(const std::string& dir, const std::string& prefix, std::string& path) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string p = JoinSystem(dir, PrivateName(prefix));
    int fd = CreateNewFile(p, 0600);
    if (fd >= 0) {
      path = p;
      return fd;
    }
    // Another name would not help against, say, a missing folder.
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

std::FILE* OpenPrivateFileIn(const std::string& dir, const std::string& prefix, std::string& path) {
  int fd = CreatePrivateFileIn(dir, prefix, path);
  if (fd < 0) return nullptr;
#ifdef _WIN32
  std::FILE* f = _fdopen(fd, "wb+");
  // Without a stream the descriptor is still ours to close. errno is saved first because the
  // clean-up calls may change it; path keeps the removed file's name.
  if (!f) {
    int e = errno;
    _close(fd);
    DeleteFileA(path.c_str());
    errno = e;
  }
#else
  std::FILE* f = fdopen(fd, "wb+");
  if (!f) {
    int e = errno;
    close(fd);
    unlink(path.c_str());
    errno = e;
  }
#endif
  return f;
}

bool CreatePrivateDir(const std::string& path) {
#ifdef _WIN32
  if (CreateDirectoryA(path.c_str(), nullptr)) return true;
  DWORD e = GetLastError();
  errno = e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS ? EEXIST
          : e == ERROR_PATH_NOT_FOUND                         ? ENOENT
                                                              : EACCES;
  return false;
#else
  // mkdir never follows a symlink at the name itself: that is EEXIST.
  if (mkdir(path.c_str(), 0700) != 0) return false;
  // The umask may have taken bits away, never added any: 0700 or less.
  struct stat st;
  // A umask of 0277, for example, leaves 0500, which the owner could not create files in; chmod
  // brings it back to 0700. If that fails, the folder is removed again.
  if (lstat(path.c_str(), &st) == 0 && (st.st_mode & 07777) != 0700 && chmod(path.c_str(), 0700) != 0) {
    int e = errno;
    rmdir(path.c_str());
    errno = e;
    return false;
  }
  return true;
#endif
}

std::string SystemPathOf(const std::string& dosPath) {
#ifdef _WIN32
  return dosPath;
#else
  char unixPath[4096 * 2];
  DWORD n = WinDosToUnixPath(dosPath.c_str(), unixPath, sizeof unixPath);
  // A length of 0, or of 8192 and more, gives the empty string; callers must check for it before
  // using the result as a path.
  if (n == 0 || n >= sizeof unixPath) return std::string();
  return std::string(unixPath, n);
#endif
}

// Copied into a string at once, as a later strerror call may overwrite the text.
std::string ErrnoText(int err) { return std::strerror(err); }

}  // namespace host
