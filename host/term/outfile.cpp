#include "host/term/outfile.h"

#include <windows.h>
#ifdef _WIN32
#include <process.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "host/term/private.h"
#include "host/term/streams.h"


namespace host {

namespace {

constexpr size_t kBufBytes = 1 << 20;

std::set<std::string>& Pending() {
  static std::set<std::string> s;
  return s;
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

bool ReplaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

std::string Reason() { return std::strerror(errno); }

}  // namespace

TOutput::TOutput(const std::string& path) : Path(path) {
  Buf.reserve(kBufBytes);
  if (Path.empty()) {
    F = stdout;
    Terminal = IsTerminal(stdout);
    return;
  }
  F = OpenPrivateFileIn(FolderOf(Path), "zvh", Temp);
  if (!F) throw EHost(ExitNotFound, "cannot write " + Path + ": " + Reason());
  Pending().insert(Temp);
}

TOutput::~TOutput() {
  if (!Done) Discard();
}

void TOutput::Flush() {
  if (Buf.empty()) return;
  if (std::fwrite(Buf.data(), 1, Buf.size(), F) != Buf.size()) {
    std::string why = Reason();
    Buf.clear();
    if (ToFile()) {
      Discard();
      throw EHost(ExitNotFound, "cannot write " + Path + ": " + why);
    }
    throw EHost(ExitNotFound, "cannot write the standard output: " + why);
  }
  Buf.clear();
}

void TOutput::Write(std::string_view bytes) {
  if (Done) return;
  if (Terminal) {
    Shown.clear();
    Pieces.Append(Shown, bytes);
    bytes = Shown;
  }
  if (Buf.size() + bytes.size() > kBufBytes) Flush();
  if (bytes.size() > kBufBytes) {
    Buf.assign(bytes.data(), bytes.size());
    Flush();
    return;
  }
  Buf.append(bytes.data(), bytes.size());
}

void TOutput::Commit() {
  if (Done) return;
  if (Terminal) Pieces.End(Buf);
  Flush();
  if (!ToFile()) {
    std::fflush(F);
    Done = true;
    return;
  }
  bool ok = std::fflush(F) == 0;
  std::string why = ok ? std::string() : Reason();
#ifndef _WIN32
  // Private while it was written; in place, a file as the user makes them.
  mode_t mask = umask(0);
  umask(mask);
  if (ok && fchmod(fileno(F), 0666 & ~mask) != 0) {
    ok = false;
    why = Reason();
  }
#endif
  ok = std::fclose(F) == 0 && ok;
  F = nullptr;
  if (ok && !ReplaceFile(Temp, Path)) {
    ok = false;
    why = Reason();
  }
  if (!ok) {
    Discard();
    throw EHost(ExitNotFound, "cannot write " + Path + (why.empty() ? std::string() : ": " + why));
  }
  Pending().erase(Temp);
  Done = true;
}

void TOutput::Discard() {
  Done = true;
  if (!ToFile()) return;
  if (F) std::fclose(F);
  F = nullptr;
  std::remove(Temp.c_str());
  Pending().erase(Temp);
}

void RemovePendingOutputs() {
  for (const auto& t : Pending()) std::remove(t.c_str());
  Pending().clear();
}

TScratch::TScratch() {
#ifdef _WIN32
  char dir[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof dir, dir);
  std::string folder = n > 0 && n < sizeof dir ? std::string(dir, n) : std::string(".\\");
#else
  const char* env = std::getenv("TMPDIR");
  std::string folder = env && *env ? std::string(env) + "/" : std::string("/tmp/");
#endif
  F = OpenPrivateFileIn(folder, "zvh", Path);
  if (!F) throw EHost(ExitNotFound, "cannot write a temporary file in " + folder + ": " + Reason());
#ifdef _WIN32
  Pending().insert(Path);
#else
  // Nameless from now on: nothing is left however the run ends.
  unlink(Path.c_str());
  Path.clear();
#endif
}

TScratch::~TScratch() {
  if (F) std::fclose(F);
  if (Path.empty()) return;
  std::remove(Path.c_str());
  Pending().erase(Path);
}

}  // namespace host
