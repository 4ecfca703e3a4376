// Loading a module by file and finding its exports by name, over dlopen and
// dlsym. A module handle is the dlopen handle; the handles given out are
// counted here, so a stale or foreign handle is refused instead of being
// handed to the dynamic loader, which would crash on it.
#include <windows.h>
#include <winlinux.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

constexpr DWORD kErrorBadExeFormat = 193;  // the file is there but is no loadable module

std::mutex& ModLock() {
  static std::mutex m;
  return m;
}

// dlopen handle -> number of LoadLibraryA calls not yet matched by FreeLibrary.
std::map<void*, int>& Loaded() {
  static std::map<void*, int> loaded;
  return loaded;
}

bool IsLoaded(void* h) {
  std::lock_guard<std::mutex> g(ModLock());
  return Loaded().count(h) != 0;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ExePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return std::string(buf, static_cast<size_t>(n));
}

// The Unix file a module name stands for. A name with a path is a Windows
// path; a bare name is looked for beside the executable first, as Windows
// does, and else left to the dynamic loader's own search.
std::string UnixModulePath(const char* name) {
  if (std::strpbrk(name, "\\/:") != nullptr) {
    char buf[PATH_MAX];
    DWORD n = WinDosToUnixPath(name, buf, sizeof buf);
    if (n == 0 || n >= sizeof buf) return std::string();
    return std::string(buf, n);
  }
  std::string exe = ExePath();
  size_t slash = exe.rfind('/');
  if (slash != std::string::npos) {
    std::string beside = exe.substr(0, slash + 1) + name;
    if (FileExists(beside)) return beside;
  }
  return name;
}

// Copies text into a caller's buffer the way GetModuleFileNameA does: cut to
// the buffer with a terminator, and ERROR_INSUFFICIENT_BUFFER when cut.
DWORD CopyOut(const std::string& text, LPSTR buf, DWORD size) {
  if (buf == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (text.size() >= size) {
    std::memcpy(buf, text.data(), size - 1);
    buf[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buf, text.c_str(), text.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(text.size());
}

}  // namespace

extern "C" HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
  if (lpLibFileName == nullptr || *lpLibFileName == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string path = UnixModulePath(lpLibFileName);
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) {
    bool named = path.find('/') != std::string::npos;
    SetLastError(named && FileExists(path) ? kErrorBadExeFormat : ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> g(ModLock());
    ++Loaded()[h];
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<HMODULE>(h);
}

extern "C" FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  void* h = static_cast<void*>(hModule);
  if (h == nullptr || !IsLoaded(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Export ordinals (values below 0x10000 in place of a name) do not exist here.
  if (reinterpret_cast<uintptr_t>(lpProcName) < 0x10000) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  dlerror();
  void* sym = dlsym(h, lpProcName);
  if (sym == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  // dlsym also finds what the module's own dependencies define; Windows only
  // answers with what the module itself exports.
  struct link_map* own = nullptr;
  struct link_map* found = nullptr;
  Dl_info info;
  if (dlinfo(h, RTLD_DI_LINKMAP, &own) != 0 ||
      dladdr1(sym, &info, reinterpret_cast<void**>(&found), RTLD_DL_LINKMAP) == 0 || found != own) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<FARPROC>(sym);
}

extern "C" BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  void* h = static_cast<void*>(hLibModule);
  {
    std::lock_guard<std::mutex> g(ModLock());
    auto it = Loaded().find(h);
    if (h == nullptr || it == Loaded().end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (--it->second == 0) Loaded().erase(it);
  }
  if (dlclose(h) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  std::string unixPath;
  if (hModule == nullptr) {
    unixPath = ExePath();
  } else {
    void* h = static_cast<void*>(hModule);
    struct link_map* lm = nullptr;
    if (!IsLoaded(h) || dlinfo(h, RTLD_DI_LINKMAP, &lm) != 0 || lm == nullptr || lm->l_name == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    unixPath = lm->l_name;
    char full[PATH_MAX];
    if (realpath(unixPath.c_str(), full) != nullptr) unixPath = full;
  }
  if (unixPath.empty()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  char dos[PATH_MAX];
  DWORD n = WinUnixToDosPath(unixPath.c_str(), dos, sizeof dos);
  if (n == 0 || n >= sizeof dos) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  return CopyOut(std::string(dos, n), lpFilename, nSize);
}
