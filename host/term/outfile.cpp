#include "host/term/outfile.h"

#include <windows.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "host/term/private.h"
#include "host/term/streams.h"
#include "host/term/sweep.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

namespace {

constexpr size_t kBufBytes = 1 << 20;

// The temporary files not yet in place or removed, as fixed slots of
// characters, so that a signal handler can remove them while the run is
// anywhere: no lock, no allocation.
constexpr int kSlots = 16;
constexpr size_t kSlotBytes = 4096;
std::atomic<bool> Claimed[kSlots];
std::atomic<bool> Ready[kSlots];
char SlotName[kSlots][kSlotBytes];

int AddPending(const std::string& path) {
  if (path.size() < kSlotBytes)
    for (int i = 0; i < kSlots; ++i) {
      bool free = false;
      if (!Claimed[i].compare_exchange_strong(free, true)) continue;
      std::memcpy(SlotName[i], path.c_str(), path.size() + 1);
      Ready[i].store(true);
      return i;
    }
  throw EHost(ExitHostFailure, "too many temporary files at once");
}

void DropPending(int& slot) {
  if (slot < 0) return;
  Ready[slot].store(false);
  Claimed[slot].store(false);
  slot = -1;
}

void RemoveName(const char* path) {
#ifdef _WIN32
  DeleteFileA(path);
#else
  unlink(path);
#endif
}

// The folder a file named by the system's path lies in.
std::string FolderOf(const std::string& path) {
#ifdef _WIN32
  size_t p = path.find_last_of("\\/:");
  if (p == std::string::npos) return ".";
  return path.substr(0, p + 1);
#else
  size_t p = path.rfind('/');
  if (p == std::string::npos) return ".";
  return p == 0 ? std::string("/") : path.substr(0, p);
#endif
}

// A file as the system tells one from another, whatever its name.
struct TFileId {
  unsigned long long Dev = 0, Ino = 0;
  bool operator==(const TFileId& o) const { return Dev == o.Dev && Ino == o.Ino; }
};

#ifdef _WIN32
bool IdOfHandle(HANDLE h, TFileId& id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info))
    return false;
  id.Dev = info.dwVolumeSerialNumber;
  id.Ino = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool IdOf(const std::string& path, TFileId& id) {
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  bool ok = IdOfHandle(h, id);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return ok;
}

bool IdOfStdout(TFileId& id) { return IdOfHandle(GetStdHandle(STD_OUTPUT_HANDLE), id); }
#else
bool IdOfStat(const struct stat& st, TFileId& id) {
  if (!S_ISREG(st.st_mode)) return false;
  id.Dev = static_cast<unsigned long long>(st.st_dev);
  id.Ino = static_cast<unsigned long long>(st.st_ino);
  return true;
}

bool IdOf(const std::string& path, TFileId& id) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && IdOfStat(st, id);
}

bool IdOfStdout(TFileId& id) {
  struct stat st;
  return fstat(1, &st) == 0 && IdOfStat(st, id);
}

// Steps P, a symlink, to the name it points to (against P's folder); false
// when the link cannot be read.
bool FollowOnce(std::string& p) {
  char buf[PATH_MAX];
  ssize_t n = readlink(p.c_str(), buf, sizeof buf);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return false;
  std::string to(buf, static_cast<size_t>(n));
  p = to[0] == '/' ? to : FolderOf(p) + "/" + to;
  return true;
}

// The name a chain of symlinks ends at, when that name does not exist yet:
// the output is created there, and the links stay links.
std::string EndOfLinks(const std::string& path) {
  std::string p = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || !FollowOnce(p)) return p;
  }
  return p;
}

// A link on the way to the output that another user made in a folder every
// user may write to (a sticky /tmp): the system refuses to follow such a
// link there (fs.protected_symlinks), since whoever planted it chose where
// the output goes. The output follows links by their names, so it refuses
// it itself. The link's name in FOUND.
bool ForeignLink(const std::string& path, std::string& found) {
  std::string p = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st, folder;
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    if (stat(FolderOf(p).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH) &&
        st.st_uid != geteuid() && st.st_uid != folder.st_uid) {
      found = p;
      return true;
    }
    if (!FollowOnce(p)) return false;
  }
  return false;
}

// The file a name stands for, through its symlinks.
std::string RealName(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string r = real;
  std::free(real);
  return r;
}
#endif

// The file written in place: a device, a FIFO, what /dev/fd/N names.
std::FILE* OpenInPlace(const std::string& path) {
#ifdef _WIN32
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = EACCES;
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, "wb");
  if (!f) _close(fd);
  return f;
#else
  int fd;
  do {
    fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "wb");
  if (!f) close(fd);
  return f;
#endif
}

std::string Reason() { return std::strerror(errno); }

}  // namespace

std::string FileIdentity(const std::string& path) {
  TFileId id;
  const std::string sys = SystemPathOf(path);
  if (sys.empty() || !IdOf(sys, id)) return std::string();
  return std::to_string(id.Dev) + ":" + std::to_string(id.Ino);
}

TOutput::TOutput(const std::string& path, const std::vector<TInputFile>& inputs) : Path(path) {
  std::vector<std::pair<TFileId, std::string>> ins;
  for (const auto& in : inputs) {
    TFileId id;
    std::string sys = SystemPathOf(in.Path);
    if (!sys.empty() && IdOf(sys, id)) ins.push_back({id, in.Shown});
  }
  auto refuseInput = [&](const TFileId& id, const std::string& shown) {
    for (const auto& in : ins)
      if (in.first == id)
        throw EHost(ExitUsage, "the output " + shown + " is the same file as the input " + in.second +
                                   "; give another output");
  };
  if (Path.empty()) {
    TFileId id;
    if (IdOfStdout(id)) refuseInput(id, "(the standard output)");
    F = stdout;
    Terminal = IsTerminal(stdout);
    Buf.reserve(kBufBytes);
    return;
  }
#ifdef _WIN32
  DWORD a = GetFileAttributesA(Path.c_str());
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY))
    throw EHost(ExitNotFound, "cannot write " + Path + ": it is a folder");
  Target = Path;
  if (a != INVALID_FILE_ATTRIBUTES) {
    HANDLE h = CreateFileA(Path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool disk = h == INVALID_HANDLE_VALUE || GetFileType(h) == FILE_TYPE_DISK;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!disk) {
      WriteInPlace();
      return;
    }
    TFileId id;
    if (IdOf(Path, id)) refuseInput(id, Path);
    Replaces = true;
  }
#else
  std::string foreign;
  if (ForeignLink(Path, foreign))
    throw EHost(ExitNotFound, "cannot write " + Path + ": " + foreign +
                                  " is a symlink another user made in a folder every user may write to;"
                                  " name the file itself");
  struct stat st;
  if (stat(Path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw EHost(ExitNotFound, "cannot write " + Path + ": it is a folder");
    if (!S_ISREG(st.st_mode)) {
      WriteInPlace();
      return;
    }
    TFileId id;
    IdOfStat(st, id);
    refuseInput(id, Path);
    Target = RealName(Path);
    Replaces = true;
    Mode = static_cast<unsigned>(st.st_mode & 07777);
    Uid = static_cast<long long>(st.st_uid);
    Gid = static_cast<long long>(st.st_gid);
    Links = static_cast<long long>(st.st_nlink);
  } else if (errno == ENOENT) {
    Target = EndOfLinks(Path);
  } else {
    throw EHost(ExitNotFound, "cannot write " + Path + ": " + Reason());
  }
#endif
  // What a crashed run left of its output beside this one goes first.
  SweepDeadOutputsIn(FolderOf(Target));
  F = OpenPrivateFileIn(FolderOf(Target), "zvh", Temp);
  if (!F) throw EHost(ExitNotFound, "cannot write " + Path + ": " + Reason());
  Slot = AddPending(Temp);
  Buf.reserve(kBufBytes);
}

// A device, a FIFO or a terminal is written as it stands, never replaced.
void TOutput::WriteInPlace() {
  F = OpenInPlace(Path);
  if (!F) throw EHost(ExitNotFound, "cannot write " + Path + ": " + Reason());
  Terminal = IsTerminal(F);  // --output /dev/tty
  Buf.reserve(kBufBytes);
}

TOutput::~TOutput() {
  if (!Done) Discard();
}

void TOutput::Fail(int err) {
  Discard();
  if (!ToFile()) throw StdoutFailure(err);
  throw WriteFailure(Path, err);
}

void TOutput::Flush() {
  if (Buf.empty()) return;
  Put(Buf);
  Buf.clear();
}

void TOutput::Put(std::string_view bytes) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), F) != bytes.size()) Fail(errno);
}

void TOutput::Write(std::string_view bytes) {
  if (Done) return;
  if (Terminal) {
    Shown.clear();
    Pieces.Append(Shown, bytes);
    bytes = Shown;
  }
  if (Buf.size() + bytes.size() > kBufBytes) Flush();
  // A large piece goes out as it stands, without a copy.
  if (bytes.size() > kBufBytes) {
    Put(bytes);
    return;
  }
  Buf.append(bytes.data(), bytes.size());
}

void TOutput::Commit() {
  if (Done) return;
  if (Terminal) Pieces.End(Buf);
  Flush();
  errno = 0;
  if (std::fflush(F) != 0) Fail(errno);
  if (!ToFile()) {
    Done = true;
    return;
  }
#ifndef _WIN32
  if (!Temp.empty()) {
    // Private while it was written; in place, it is what the replaced file
    // was (its owner where the user may give it, then its mode, which a
    // change of owner may have cut), or a new file as the user makes them.
    int fd = fileno(F);
    if (Replaces) {
      if (fchown(fd, static_cast<uid_t>(Uid), static_cast<gid_t>(Gid)) != 0)
        (void)!fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(Gid));
    } else {
      mode_t mask = umask(0);
      umask(mask);
      Mode = 0666 & ~mask;
    }
    if (fchmod(fd, static_cast<mode_t>(Mode)) != 0) Fail(errno);
  }
#endif
  std::FILE* f = F;
  F = nullptr;
  if (std::fclose(f) != 0) Fail(errno);
  if (!Temp.empty()) {
#ifdef _WIN32
    if (!MoveFileExA(Temp.c_str(), Target.c_str(), MOVEFILE_REPLACE_EXISTING)) Fail(EACCES);
#else
    if (std::rename(Temp.c_str(), Target.c_str()) != 0) Fail(errno);
#endif
    DropPending(Slot);
  }
  Done = true;
  if (Links > 1)
    Note(Say(TText::WarningLine, Path + " had " + std::to_string(Links - 1) +
                                     " other name(s) (hard links); they keep the old contents"));
}

void TOutput::Discard() {
  Done = true;
  if (F && F != stdout) std::fclose(F);
  F = nullptr;
  if (!Temp.empty()) RemoveName(Temp.c_str());
  DropPending(Slot);
}

void RemovePendingOutputs() {
  for (int i = 0; i < kSlots; ++i) {
    if (!Ready[i].exchange(false)) continue;
    RemoveName(SlotName[i]);
    Claimed[i].store(false);
  }
}

TScratch::TScratch() {
#ifdef _WIN32
  char dir[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof dir, dir);
  std::string folder = n > 0 && n < sizeof dir ? std::string(dir, n) : std::string(".\\");
#else
  const char* env = std::getenv("TMPDIR");
  std::string folder = env && *env ? std::string(env) : std::string("/tmp");
#endif
  F = OpenPrivateFileIn(folder, "zvh", Path);
  if (!F) throw EHost(ExitNotFound, "cannot write a temporary file in " + folder + ": " + Reason());
#ifdef _WIN32
  Slot = AddPending(Path);
#else
  // Nameless from now on: nothing is left however the run ends.
  unlink(Path.c_str());
  Path.clear();
#endif
}

TScratch::~TScratch() {
  if (F) std::fclose(F);
  if (!Path.empty()) RemoveName(Path.c_str());
  DropPending(Slot);
}

}  // namespace host
