#include "host/term/outfile.h"

#include <windows.h>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "host/term/streams.h"


namespace host {

namespace {

constexpr size_t kBufBytes = 1 << 20;

std::set<std::string>& Pending() {
  static std::set<std::string> s;
  return s;
}

int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(getpid());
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
    return;
  }
  static std::atomic<int> serial{0};
  Temp = Path + ".~" + std::to_string(ProcessId()) + "-" + std::to_string(serial++) + ".tmp";
  F = std::fopen(Temp.c_str(), "wb");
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
  Flush();
  if (!ToFile()) {
    std::fflush(F);
    Done = true;
    return;
  }
  bool ok = std::fflush(F) == 0;
  std::string why = ok ? std::string() : Reason();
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
  static std::atomic<int> serial{0};
  Path = folder + "zvh~" + std::to_string(ProcessId()) + "-" + std::to_string(serial++) + ".tmp";
  F = std::fopen(Path.c_str(), "wb+");
  if (!F) throw EHost(ExitNotFound, "cannot write a temporary file " + Path + ": " + Reason());
  Pending().insert(Path);
}

TScratch::~TScratch() {
  if (F) std::fclose(F);
  std::remove(Path.c_str());
  Pending().erase(Path);
}

}  // namespace host
