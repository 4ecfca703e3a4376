// Where a report goes: the one output path of every command that writes one.
//
// - No name: the standard output, as it is produced.
// - A regular file (also reached through a symlink, which stays a link):
//   written into a private temporary file beside it (the symlink's target's
//   folder) and renamed into place only when everything was written, so an
//   interrupted or failed run leaves no partial file for a spreadsheet to
//   open; the file replaced keeps its mode and, where the user may set it,
//   its owner. Its other names (hard links) keep the old contents.
// - Anything else that exists (a device, a FIFO, /dev/fd/N): written in
//   place, never replaced, so /dev/null stays a device and process
//   substitution works.
// - A folder, or a file the run reads: refused before anything is read.
// A terminal gets the text with its control characters escaped
// (TerminalText); a file or a pipe gets the bytes.
#ifndef JX_HOST_TERM_OUTFILE_H
#define JX_HOST_TERM_OUTFILE_H

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/term/textconv.h"

namespace host {

// A file the run reads: the host's path (DosPathOfArg), and the name the
// refusal of an output that is this file gives it (as the user named it).
struct TInputFile {
  std::string Path, Shown;
};

class TOutput {
 public:
  // Path empty: the standard output. Otherwise Path as the system names files
  // (the command line's text). Inputs: the files the run reads; an output
  // that is one of them (the same file by any name: a hard link, a symlink)
  // is EHost(ExitUsage), also when the standard output is that file. A
  // folder, a folder that is missing or cannot be written:
  // EHost(ExitNotFound). All before anything is written.
  explicit TOutput(const std::string& Path, const std::vector<TInputFile>& Inputs = {});
  ~TOutput();
  TOutput(const TOutput&) = delete;
  TOutput& operator=(const TOutput&) = delete;

  // A write that fails is WriteFailure's EHost (ExitNotFound, a closed pipe
  // ExitCancelled); a file's temporary file is gone then.
  void Write(std::string_view bytes);
  // Flushes and closes, and for a file renames it into place; the same
  // EHost when that fails, the temporary file gone.
  void Commit();
  // Removes the temporary file (also done by the destructor without Commit).
  void Discard();

  bool ToFile() const { return !Path.empty(); }
  // The temporary file's name, empty when the output is written in place.
  const std::string& TempPath() const { return Temp; }

 private:
  void Flush();
  // Hands bytes to the file (Fail when they cannot all be written).
  void Put(std::string_view bytes);
  void WriteInPlace();
  [[noreturn]] void Fail(int err);

  std::string Path, Target, Temp;  // Target: the file renamed over (a link's target)
  std::FILE* F = nullptr;
  std::string Buf;
  bool Done = false;
  // stdout on a terminal: what is written shows with its controls escaped.
  bool Terminal = false;
  TTerminalPieces Pieces;
  std::string Shown;
  bool Replaces = false;  // a regular file was there: its mode and owner go over
  unsigned Mode = 0;
  long long Uid = -1, Gid = -1, Links = 0;
  int Slot = -1;  // in the list RemovePendingOutputs empties
};

// A regular file as the system tells one from another, whatever its name
// (a hard link, a symlink, another spelling of the path): two names of one
// file give the same text. Path as the host names files; empty when it is
// no regular file or cannot be looked at.
std::string FileIdentity(const std::string& Path);

// Removes every temporary file still open (TOutput's, and TScratch's on
// Windows), for a run that is being stopped. Safe in a signal handler: it
// takes no lock and allocates nothing, only removes names.
void RemovePendingOutputs();

// A scratch file in the system's temporary folder, private to the user; on
// Linux it has no name from its first moment, elsewhere it is removed when
// closed and when the run is stopped.
class TScratch {
 public:
  TScratch();
  ~TScratch();
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;
  std::FILE* File() const { return F; }

 private:
  std::string Path;
  std::FILE* F = nullptr;
  int Slot = -1;
};

}  // namespace host

#endif  // JX_HOST_TERM_OUTFILE_H
