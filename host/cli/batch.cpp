#include "host/cli/batch.h"

#include <windows.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <winlinux.h>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdio>

#include "host/term/cleanup.h"
#include "host/term/files.h"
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

// The standard output and error output of one command, sent into its files
// for as long as the object lives. The C streams are flushed on both sides of
// the switch, so no byte lands in the wrong file.
class TCapture {
 public:
  TCapture(const std::string& outPath, const std::string& errPath) {
    std::fflush(stdout);
    std::fflush(stderr);
    int out = OpenForWriting(outPath), err = OpenForWriting(errPath);
    if (out < 0 || err < 0) {
      if (out >= 0) Close(out);
      if (err >= 0) Close(err);
      throw EHost(ExitNotFound, Say(TText::BatchNoOutputs, ToUtf8(DirOf(outPath), CP_OEMCP)));
    }
    SavedOut = Dup(1);
    SavedErr = Dup(2);
    Dup2(out, 1);
    Dup2(err, 2);
    Close(out);
    Close(err);
  }
  ~TCapture() { Restore(); }
  TCapture(const TCapture&) = delete;
  TCapture& operator=(const TCapture&) = delete;

  void Restore() {
    if (SavedOut < 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    Dup2(SavedOut, 1);
    Dup2(SavedErr, 2);
    Close(SavedOut);
    Close(SavedErr);
    SavedOut = SavedErr = -1;
  }

 private:
  int SavedOut = -1, SavedErr = -1;

#ifdef _WIN32
  static int OpenForWriting(const std::string& dosPath) {
    return _open(dosPath.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
  }
  static int Dup(int fd) { return _dup(fd); }
  static void Dup2(int from, int to) { _dup2(from, to); }
  static void Close(int fd) { _close(fd); }
#else
  static int OpenForWriting(const std::string& dosPath) {
    char unixPath[4096 * 2];
    DWORD n = WinDosToUnixPath(dosPath.c_str(), unixPath, sizeof unixPath);
    if (n == 0 || n >= sizeof unixPath) return -1;
    return open(unixPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  static int Dup(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 3); }
  static void Dup2(int from, int to) { dup2(from, to); }
  static void Close(int fd) { close(fd); }
#endif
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
  char unixPath[4096 * 2];
  DWORD n = WinDosToUnixPath(dosPath.c_str(), unixPath, sizeof unixPath);
  return n > 0 && n < sizeof unixPath && chdir(unixPath) == 0;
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

// The report of one finished command on stdout (when no folder was named).
void ReportCommand(size_t index, int code) {
  const TBatchCommand& c = (*State.Commands)[index];
  std::string head = "=== " + std::to_string(index + 1) + " (line " + std::to_string(c.Line) + "): " + c.Text + "\n";
  Out(stdout, head);
  for (const char* ext : {".out", ".err"}) {
    std::string bytes;
    try {
      bytes = ReadFileBytes(FileOf(index, ext));
    } catch (const EHost&) {
    }
    if (bytes.empty()) continue;
    if (ext[1] == 'e') Out(stdout, "--- messages\n");
    if (bytes.back() != '\n') bytes += '\n';
    Out(stdout, bytes);
  }
  Out(stdout, "=== " + std::to_string(index + 1) + ": exit " + std::to_string(code) + "\n");
}

void FinishCommand(int code) {
  if (State.Capture != nullptr) State.Capture->Restore();
  WriteFileBytes(FileOf(State.Current, ".rc"), std::to_string(code) + "\n");
  if (State.Report) ReportCommand(State.Current, code);
}

// Runs last when a command ends the process.
void OnEndInsideCommand() {
  if (State.CommandDone || State.Commands == nullptr) return;
  State.CommandDone = true;
  FinishCommand(EndingCode());
  size_t left = State.Commands->size() - State.Current - 1;
  Note(Say(TText::BatchEnded, std::to_string(State.Current + 1), std::to_string(left)));
  if (State.Report) RemoveTree(State.Dir);
  std::fflush(stdout);
}

}  // namespace

std::vector<TBatchCommand> ParseBatch(const std::string& text) {
  std::vector<TBatchCommand> commands;
  std::string folder;
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0, line = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string s = text.substr(at, end - at);
    at = end + 1;
    ++line;
    if (!s.empty() && s.back() == '\r') s.pop_back();
    std::vector<std::string> words;
    if (!SplitWords(s, words)) throw EHost(ExitUsage, LineNote(line, "a quote is not closed"));
    if (words.empty() || (!words[0].empty() && words[0][0] == '#')) continue;
    if (words[0] == "cd") {
      if (words.size() != 2) throw EHost(ExitUsage, LineNote(line, "cd takes one folder"));
      folder = words[1];
      continue;
    }
    if (words[0] == "batch") throw EHost(ExitUsage, LineNote(line, "a batch does not run batches"));
    if (words[0] == "panel") throw EHost(ExitUsage, LineNote(line, "the panel needs the terminal; a batch has none"));
    size_t from = s.find_first_not_of(" \t");
    commands.push_back({words, folder, line, s.substr(from)});
  }
  return commands;
}

int RunBatch(const std::string& batchFile, const std::string& outDir,
             const std::function<int(int argc, char** argv)>& runOne) {
  // As every command does first: file names are OEM from here on.
  SetFileApisToOEM();
  const std::vector<TBatchCommand> commands = ParseBatch(ReadFileBytes(DosPathOfArg(batchFile)));
  const std::string start = CurrentFolder();
  const bool report = outDir.empty();
  std::string dir;
  if (report) {
    dir = MakeTempDir("ZHB");
  } else {
    dir = DosPathOfArg(outDir);
    if (!IsDir(dir) && !CreateDirectoryA(dir.c_str(), nullptr))
      throw EHost(ExitNotFound, "cannot make the folder " + ToUtf8(dir, CP_OEMCP));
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
      capture.Restore();
      State.Capture = nullptr;
    }
    FinishCommand(code);
    if (first == ExitOk) first = code;
  }
  EnterFolder(start);
  State.Commands = nullptr;
  if (report) RemoveTree(dir);
  return first;
}

}  // namespace host
