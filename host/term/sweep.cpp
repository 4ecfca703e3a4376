#include "host/term/sweep.h"

#include <windows.h>
#ifndef _WIN32
#include <winlinux.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstring>
#include <vector>

#include "host/term/files.h"

namespace host {

namespace {

const char* const kPrefixes[] = {"ZVS", "ZVH", "ZHB", "zvh"};

bool IsRandomPart(const std::string& s) {
  if (s.size() < 8) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

// A name of the given kind (every kind of ours, or the output files alone)
// whose process is gone.
bool Dead(const std::string& name, bool outputsOnly);

#ifdef _WIN32
bool Alive(unsigned long pid) {
  if (pid == GetCurrentProcessId()) return true;
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (h != nullptr) {
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
  }
  // No such process; another error (no access) keeps it.
  return GetLastError() != ERROR_INVALID_PARAMETER;
}

// The user's own temporary folder: whatever is there of ours is the user's.
void SweepIn(const std::string& folder, bool outputsOnly) {
  const std::string dir = folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder : folder + "\\";
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> gone;
  do {
    if (Dead(fd.cFileName, outputsOnly)) gone.push_back(fd.cFileName);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  for (const std::string& name : gone) {
    const std::string path = dir + name;
    const DWORD a = GetFileAttributesA(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    if (a & FILE_ATTRIBUTE_DIRECTORY)
      RemoveTree(path);
    else
      DeleteFileA(path.c_str());
  }
}

std::string TempFolder() {
  char tmp[MAX_PATH];
  const DWORD n = GetTempPathA(sizeof tmp, tmp);
  return n > 0 && n < sizeof tmp ? std::string(tmp, n) : std::string();
}
#else
bool Alive(unsigned long pid) {
  if (pid == static_cast<unsigned long>(getpid())) return true;
  if (pid == 0 || pid > 0x7fffffffUL) return true;  // no process of ours, whatever it is
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// Folders and plain files of this user, never a link.
void SweepIn(const std::string& folder, bool outputsOnly) {
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) return;
  std::vector<std::string> gone;
  while (const dirent* e = readdir(d))
    if (Dead(e->d_name, outputsOnly)) gone.push_back(e->d_name);
  for (const std::string& name : gone) {
    struct stat st;
    if (fstatat(dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != geteuid()) continue;
    if (S_ISREG(st.st_mode)) {
      unlinkat(dirfd(d), name.c_str(), 0);
    } else if (S_ISDIR(st.st_mode)) {
      char dos[8192];
      const std::string path = folder + "/" + name;
      const DWORD n = WinUnixToDosPath(path.c_str(), dos, sizeof dos);
      if (n > 0 && n < sizeof dos) RemoveTree(std::string(dos, n));
    }
  }
  closedir(d);
}

std::string TempFolder() {
  // As win/ gives the temporary folder: TMPDIR when it is a full path.
  const char* env = std::getenv("TMPDIR");
  return env && env[0] == '/' ? std::string(env) : std::string("/tmp");
}
#endif

bool Dead(const std::string& name, bool outputsOnly) {
  unsigned long pid = 0;
  if (!IsRunLeftoverName(name, pid) || Alive(pid)) return false;
  return !outputsOnly || name.compare(0, 4, "zvh-") == 0;
}

}  // namespace

bool IsRunLeftoverName(const std::string& name, unsigned long& pid) {
  for (const char* prefix : kPrefixes) {
    const size_t p = std::strlen(prefix);
    if (name.compare(0, p, prefix) != 0 || name.size() <= p || name[p] != '-') continue;
    const size_t dash = name.find('-', p + 1);
    if (dash == std::string::npos || dash == p + 1 || dash - p - 1 > 10) return false;
    unsigned long v = 0;
    for (size_t k = p + 1; k < dash; ++k) {
      if (name[k] < '0' || name[k] > '9') return false;
      v = v * 10 + static_cast<unsigned long>(name[k] - '0');
    }
    if (!IsRandomPart(name.substr(dash + 1))) return false;
    pid = v;
    return true;
  }
  return false;
}

void SweepDeadRuns() {
  try {
    const std::string folder = TempFolder();
    if (!folder.empty()) SweepIn(folder, false);
  } catch (...) {
    // The run goes on: the leftovers wait for another.
  }
}

void SweepDeadOutputsIn(const std::string& folder) {
  try {
    SweepIn(folder, true);
  } catch (...) {
    // As above.
  }
}

}  // namespace host
