// zvenhost batch: many commands in one process, each as on a fresh start of
// the host (the module loaded before and unloaded after it), each with its
// own output, error output and exit code.
#ifndef JX_HOST_CLI_BATCH_H
#define JX_HOST_CLI_BATCH_H

#include <functional>
#include <string>
#include <vector>

namespace host {

// One command of a batch file: its words, the folder it runs in (empty: the
// folder the batch started in), and where it stands in the file.
struct TBatchCommand {
  std::vector<std::string> Words;
  std::string Folder;
  size_t Line = 0;     // 1-based
  std::string Text;    // the line as written
};

// The commands of a batch file's text (UTF-8, a byte-order mark allowed).
// One command per line, written as on the command line without "zvenhost":
// words are separated by blanks, "..." keeps blanks inside a word, and there
// \" is a quote and \\ a backslash (elsewhere a backslash is itself, as in
// Windows paths). Blank lines and lines starting with "#" are skipped; the
// line "cd FOLDER" sets the folder of the commands below it. EHost(ExitUsage)
// naming the line when a quote is not closed, or a line is "batch" itself or
// "panel" (which needs the terminal), or a line is longer than
// kMaxBatchLine.
std::vector<TBatchCommand> ParseBatch(const std::string& text);
// The longest line a batch file may hold, its line end not counted: a
// longer one is refused (EHost(ExitUsage) naming the line) as soon as it is
// read, so a file that is no batch file is never read whole into memory.
constexpr size_t kMaxBatchLine = 65536;
// ParseBatch over the file at dosPath (a Windows path in the OEM code page),
// read through once; EHost(ExitNotFound) when it cannot be read.
std::vector<TBatchCommand> ReadBatch(const std::string& dosPath);

// Runs the commands in order through runOne (an argument vector as main gets
// it, the program's name first; it answers the exit code and leaves the
// clean-up to the batch). Each command's standard output and error output go
// to files of their own: with outDir set, outDir\N.out, N.err and N.rc (its
// exit code and a line end), N counting the commands from 1; without, a
// report on stdout gives each command's line, output, messages and exit code
// in turn. A failure that ends the process inside a command (a crash, a
// script that does not fit) still closes that command's files and names the
// commands left unrun. The answer is the first exit code that is not 0, or 0.
int RunBatch(const std::string& batchFile, const std::string& outDir,
             const std::function<int(int argc, char** argv)>& runOne);

}  // namespace host

#endif  // JX_HOST_CLI_BATCH_H
