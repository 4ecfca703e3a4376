#include "host/term/sweep.h"

#include <windows.h>
#ifndef _WIN32
#include <winlinux.h>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstring>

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
bool Ours(const std::string& path, bool& folder) {
  const DWORD a = GetFileAttributesA(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  folder = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}
#else
bool Alive(unsigned long pid) {
  if (pid == static_cast<unsigned long>(getpid())) return true;
  if (pid == 0 || pid > 0x7fffffffUL) return true;  // no process of ours, whatever it is
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// A folder or a plain file, not a link, of this user.
bool Ours(const std::string& path, bool& folder) {
  char sys[4096];
  const DWORD n = WinDosToUnixPath(path.c_str(), sys, sizeof sys);
  if (n == 0 || n >= sizeof sys) return false;
  struct stat st;
  if (lstat(sys, &st) != 0 || st.st_uid != geteuid()) return false;
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return false;
  folder = S_ISDIR(st.st_mode);
  return true;
}
#endif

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

void SweepDeadRunsIn(const std::string& folder) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(JoinPath(folder, "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> gone;
  do {
    unsigned long pid = 0;
    const std::string name = fd.cFileName;
    if (IsRunLeftoverName(name, pid) && !Alive(pid)) gone.push_back(name);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  for (const std::string& name : gone) {
    const std::string path = JoinPath(folder, name);
    bool isFolder = false;
    if (!Ours(path, isFolder)) continue;
    if (isFolder)
      RemoveTree(path);
    else
      DeleteFileA(path.c_str());
  }
}

void SweepDeadRuns() {
  char tmp[MAX_PATH];
  const DWORD n = GetTempPathA(sizeof tmp, tmp);
  if (n == 0 || n >= sizeof tmp) return;
  std::string base(tmp, n);
  while (base.size() > 3 && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  try {
    SweepDeadRunsIn(base);
  } catch (...) {
    // The run goes on: the leftovers wait for another.
  }
}

}  // namespace host
