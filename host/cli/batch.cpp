#include "host/cli/batch.h"

#include <windows.h>
#ifdef _WIN32
#include <io.h>
#else
#include <winlinux.h>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/term/cleanup.h"
#include "host/term/files.h"
#include "host/term/interrupt.h"
#include "host/term/private.h"
#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

namespace {

std::string LineNote(size_t line, const std::string& what) {
  return "batch line " + std::to_string(line) + ": " + what;
}

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

// The words of one line; false when a quote is left open.
bool SplitWords(const std::string& line, std::vector<std::string>& words) {
  size_t i = 0;
  const size_t n = line.size();
  while (true) {
    while (i < n && IsBlankChar(line[i])) ++i;
    if (i >= n) return true;
    std::string word;
    while (i < n && !IsBlankChar(line[i])) {
      if (line[i] != '"') {
        word += line[i++];
        continue;
      }
      ++i;
      while (i < n && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
        word += line[i++];
      }
      if (i >= n) return false;
      ++i;
    }
    words.push_back(word);
  }
}

// The lines of a batch file as they come, each turned into its command.
class TBatchLines {
 public:
  // Bytes of the file in order, in pieces of any size.
  void Add(const char* data, size_t size) {
    for (size_t at = 0; at < size;) {
      const char* end = static_cast<const char*>(std::memchr(data + at, '\n', size - at));
      const size_t upto = end ? static_cast<size_t>(end - data) : size;
      Pending.append(data + at, upto - at);
      Bound();
      at = upto;
      if (!end) break;
      Take();
      ++at;
    }
  }
  // The file's end: its last line, when it has no line end.
  std::vector<TBatchCommand> End() {
    if (!Pending.empty()) Take();
    return std::move(Commands);
  }

 private:
  void Bound() const {
    // A line end (CR LF) besides the line's own bytes.
    if (Pending.size() > kMaxBatchLine + 1 || (Pending.size() == kMaxBatchLine + 1 && Pending.back() != '\r'))
      throw EHost(ExitUsage, LineNote(Line + 1, "longer than " + std::to_string(kMaxBatchLine) +
                                                    " bytes, the most a batch line may hold"));
  }
  void Take() {
    std::string s;
    s.swap(Pending);
    ++Line;
    if (Line == 1 && s.compare(0, 3, "\xEF\xBB\xBF") == 0) s.erase(0, 3);
    if (!s.empty() && s.back() == '\r') s.pop_back();
    std::vector<std::string> words;
    if (!SplitWords(s, words)) throw EHost(ExitUsage, LineNote(Line, "a quote is not closed"));
    if (words.empty() || (!words[0].empty() && words[0][0] == '#')) return;
    if (words[0] == "cd") {
      if (words.size() != 2) throw EHost(ExitUsage, LineNote(Line, "cd takes one folder"));
      Folder = words[1];
      return;
    }
    if (words[0] == "batch") throw EHost(ExitUsage, LineNote(Line, "a batch does not run batches"));
    if (words[0] == "panel") throw EHost(ExitUsage, LineNote(Line, "the panel needs the terminal; a batch has none"));
    size_t from = s.find_first_not_of(" \t");
    Commands.push_back({words, Folder, Line, s.substr(from)});
  }

  std::vector<TBatchCommand> Commands;
  std::string Folder, Pending;
  size_t Line = 0;  // lines taken so far
};

// The file N.out, N.err or N.rc of a command made new, open for writing:
// whatever held the name (an earlier run's file, or a link planted there) is
// removed, never followed, and the file is created exclusively. -1 with the
// system's error in errno.
int CreateFresh(const std::string& dosPath) {
  if (!DeleteFileA(dosPath.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
    errno = GetLastError() == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
    return -1;
  }
  const std::string path = SystemPathOf(dosPath);
  if (path.empty()) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return CreateNewFile(path, 0644);
}

std::string CannotWrite(const std::string& dosPath, int err) {
  return "cannot write " + ToUtf8(dosPath, CP_OEMCP) + ": " + ErrnoText(err);
}

#ifdef _WIN32
int Dup(int fd) { return _dup(fd); }
int Dup2(int from, int to) { return _dup2(from, to); }
int CloseFd(int fd) { return _close(fd); }
int WriteFd(int fd, const char* p, size_t n) { return _write(fd, p, static_cast<unsigned>(n)); }
#else
int Dup(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 3); }
int Dup2(int from, int to) {
  int r;
  do r = dup2(from, to);
  while (r < 0 && errno == EINTR);
  return r;
}
int CloseFd(int fd) { return close(fd); }
int WriteFd(int fd, const char* p, size_t n) {
  ssize_t r;
  do r = write(fd, p, n);
  while (r < 0 && errno == EINTR);
  return r < 0 ? -1 : static_cast<int>(r);
}
#endif

// Writes the file made new with these bytes; false with errno.
bool WriteFresh(const std::string& dosPath, const std::string& bytes) {
  int fd = CreateFresh(dosPath);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    int n = WriteFd(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      int e = n < 0 ? errno : ENOSPC;
      CloseFd(fd);
      errno = e;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return CloseFd(fd) == 0;
}

// The standard output and error output of one command, sent into its files
// for as long as the object lives. The C streams are flushed on both sides of
// the switch, so no byte lands in the wrong file.
class TCapture {
 public:
  TCapture(const std::string& outPath, const std::string& errPath) {
    std::fflush(stdout);
    std::fflush(stderr);
    int out = CreateFresh(outPath);
    int err = out < 0 ? -1 : CreateFresh(errPath);
    if (out < 0 || err < 0) {
      const int e = errno;
      if (out >= 0) CloseFd(out);
      throw EHost(ExitNotFound, Say(TText::BatchNoOutputs, ToUtf8(DirOf(outPath), CP_OEMCP)) + " (" +
                                    ErrnoText(e) + ")");
    }
    SavedOut = Dup(1);
    SavedErr = SavedOut < 0 ? -1 : Dup(2);
    const bool sent = SavedErr >= 0 && Dup2(out, 1) >= 0 && Dup2(err, 2) >= 0;
    const int e = errno;
    CloseFd(out);
    CloseFd(err);
    if (!sent) {
      Restore();
      if (SavedOut >= 0) CloseFd(SavedOut);
      SavedOut = SavedErr = -1;
      throw EHost(ExitNotFound, "cannot send a command's output to its files: " + ErrnoText(e));
    }
  }
  ~TCapture() { Restore(); }
  TCapture(const TCapture&) = delete;
  TCapture& operator=(const TCapture&) = delete;

  // Gives the batch its own streams back; false (with errno) when they
  // cannot be, and the streams then stay where they are.
  bool Restore() {
    if (SavedOut < 0 || SavedErr < 0) return true;
    std::fflush(stdout);
    std::fflush(stderr);
    if (Dup2(SavedOut, 1) < 0 || Dup2(SavedErr, 2) < 0) return false;
    CloseFd(SavedOut);
    CloseFd(SavedErr);
    SavedOut = SavedErr = -1;
    return true;
  }

 private:
  int SavedOut = -1, SavedErr = -1;
};

std::string CurrentFolder() {
  char buf[MAX_PATH * 4];
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  if (n == 0 || n >= sizeof buf) throw EHost(ExitNotFound, "the current folder is unreachable");
  return std::string(buf, n);
}

bool EnterFolder(const std::string& dosPath) {
#ifdef _WIN32
  return SetCurrentDirectoryA(dosPath.c_str()) != 0;
#else
  // The host takes relative names against the process's own folder.
  const std::string path = SystemPathOf(dosPath);
  return !path.empty() && chdir(path.c_str()) == 0;
#endif
}

// Where the batch stands, for the clean-up that runs when a command ends the
// process: that command's files are closed and its exit code written.
struct TBatchState {
  const std::vector<TBatchCommand>* Commands = nullptr;
  std::string Dir;
  bool Report = false;
  size_t Current = 0;  // 0-based
  bool CommandDone = true;
  TCapture* Capture = nullptr;
};
TBatchState State;

std::string FileOf(size_t index, const char* ext) {
  return JoinPath(State.Dir, std::to_string(index + 1) + ext);
}

// Whether a name is one the batch gives its files: N.out, N.err or N.rc.
bool IsOutputName(const std::string& name) {
  size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  if (digits == 0 || name[0] == '0') return false;
  const std::string ext = name.substr(digits);
  return ext == ".out" || ext == ".err" || ext == ".rc";
}

// Removes the files of an earlier run from the output folder, so that none
// is taken for this run's: each command's files are made new, and those of
// commands this run has not (or not yet) run are gone.
void RemoveEarlierOutputs(const std::string& dir) {
  for (const TDirEntry& e : ListDir(dir)) {
    if (e.Dir || !IsOutputName(e.Name)) continue;
    const std::string path = JoinPath(dir, e.Name);
    if (!DeleteFileA(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
      throw EHost(ExitNotFound, "cannot remove " + ToUtf8(path, CP_OEMCP) + ", the output of an earlier batch");
  }
}

// The report of one finished command on stdout (when no folder was named),
// each file copied through in pieces.
void ReportCommand(size_t index, int code) {
  const TBatchCommand& c = (*State.Commands)[index];
  std::string head = "=== " + std::to_string(index + 1) + " (line " + std::to_string(c.Line) + "): " + c.Text + "\n";
  Out(stdout, head);
  for (const char* ext : {".out", ".err"}) {
    const std::string path = FileOf(index, ext);
    if (!IsFile(path)) continue;
    bool any = false;
    char last = '\n';
    TOutPieces out(stdout);
    ReadFilePieces(path, [&](const char* data, size_t size) {
      if (!any && ext[1] == 'e') Out(stdout, "--- messages\n");
      any = true;
      last = data[size - 1];
      out.Write(std::string_view(data, size));
      return true;
    });
    out.End();
    if (last != '\n') Out(stdout, "\n");
  }
  Out(stdout, "=== " + std::to_string(index + 1) + ": exit " + std::to_string(code) + "\n");
}

void FinishCommand(int code) {
  if (State.Capture != nullptr && !State.Capture->Restore())
    throw EHost(ExitNotFound, "cannot give the batch its own output back: " + ErrnoText(errno));
  const std::string rc = FileOf(State.Current, ".rc");
  if (!WriteFresh(rc, std::to_string(code) + "\n")) throw EHost(ExitNotFound, CannotWrite(rc, errno));
  if (State.Report) ReportCommand(State.Current, code);
}

// Runs last when a command ends the process.
void OnEndInsideCommand() {
  if (State.CommandDone || State.Commands == nullptr) return;
  State.CommandDone = true;
  try {
    FinishCommand(EndingCode());
  } catch (const EHost& e) {
    Note(e.what());
  }
  size_t left = State.Commands->size() - State.Current - 1;
  Note(Say(TText::BatchEnded, std::to_string(State.Current + 1), std::to_string(left)));
  std::fflush(stdout);
}

}  // namespace

std::vector<TBatchCommand> ParseBatch(const std::string& text) {
  TBatchLines lines;
  lines.Add(text.data(), text.size());
  return lines.End();
}

std::vector<TBatchCommand> ReadBatch(const std::string& dosPath) {
  TBatchLines lines;
  ReadFilePieces(dosPath, [&](const char* data, size_t size) {
    lines.Add(data, size);
    return true;
  });
  return lines.End();
}

int RunBatch(const std::string& batchFile, const std::string& outDir,
             const std::function<int(int argc, char** argv)>& runOne) {
  // As every command does first: file names are OEM from here on.
  SetFileApisToOEM();
  const std::vector<TBatchCommand> commands = ReadBatch(DosPathOfArg(batchFile));
  const std::string start = CurrentFolder();
  const bool report = outDir.empty();
  std::string dir;
  // However the batch ends, the report's folder goes (after the clean-up of
  // a command that ended the process, which reports from it).
  TCleanup removeDir;
  if (report) {
    dir = MakeTempDir("ZHB");
    removeDir.Set([dir] { RemoveTree(dir); });
  } else {
    dir = DosPathOfArg(outDir);
    if (!IsDir(dir) && !CreateDirectoryA(dir.c_str(), nullptr))
      throw EHost(ExitNotFound, "cannot make the folder " + ToUtf8(dir, CP_OEMCP));
    RemoveEarlierOutputs(dir);
  }
  State.Commands = &commands;
  State.Dir = dir;
  State.Report = report;

  int first = ExitOk;
  for (size_t k = 0; k < commands.size(); ++k) {
    const TBatchCommand& c = commands[k];
    State.Current = k;
    State.CommandDone = false;
    int code = ExitOk;
    {
      TCapture capture(FileOf(k, ".out"), FileOf(k, ".err"));
      State.Capture = &capture;
      // Only for a command that ends the process: its files are closed and
      // its exit code written all the same.
      TCleanup ending(OnEndInsideCommand);
      std::string folder = start;
      bool there = EnterFolder(start);
      if (there && !c.Folder.empty()) {
        try {
          folder = DosPathOfArg(c.Folder);
          there = EnterFolder(folder);
        } catch (const EHost&) {
          there = false;
        }
      }
      if (!there) {
        Note("no folder " + c.Folder);
        code = ExitNotFound;
      } else {
        std::vector<std::string> args;
        args.push_back("zvenhost");
        for (const std::string& w : c.Words) {
#ifdef _WIN32
          // What the system hands a program: its arguments in the ANSI page.
          args.push_back(FromUtf8(w, CP_ACP));
#else
          args.push_back(w);
#endif
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        code = runOne(static_cast<int>(args.size()), argv.data());
      }
      std::fflush(stdout);
      State.CommandDone = true;
      ending.Dismiss();
      State.Capture = nullptr;
      if (!capture.Restore())
        throw EHost(ExitNotFound, "cannot give the batch its own output back: " + ErrnoText(errno));
    }
    FinishCommand(code);
    if (first == ExitOk) first = code;
    // Ctrl+C, SIGTERM and SIGHUP stop the batch with its command, and the
    // batch ends as a cancelled run, whatever an earlier command gave.
    if (Interrupted()) {
      first = ExitCancelled;
      break;
    }
  }
  EnterFolder(start);
  State.Commands = nullptr;
  return first;
}

}  // namespace host
