// Where a report goes: the standard output as it is produced, or a file that
// appears whole or not at all (written under a temporary name beside it and
// renamed at the end), so an interrupted or failed run leaves no partial
// file for a spreadsheet to open. A terminal gets the text with its control
// characters escaped (TerminalText); a file or a pipe gets the bytes.
#ifndef JX_HOST_TERM_OUTFILE_H
#define JX_HOST_TERM_OUTFILE_H

#include <cstdio>
#include <string>
#include <string_view>

#include "host/term/textconv.h"

namespace host {

class TOutput {
 public:
  // Path empty: the standard output. Otherwise Path as the system names files
  // (the command line's text); its folder must exist and be writable, else
  // EHost(ExitNotFound) before anything is written.
  explicit TOutput(const std::string& Path);
  ~TOutput();
  TOutput(const TOutput&) = delete;
  TOutput& operator=(const TOutput&) = delete;

  void Write(std::string_view bytes);
  // Flushes and, for a file, renames it into place. EHost(ExitNotFound) when that
  // fails; the temporary file is gone then.
  void Commit();
  // Removes the temporary file (also done by the destructor without Commit).
  void Discard();

  bool ToFile() const { return !Path.empty(); }
  const std::string& TempPath() const { return Temp; }

 private:
  void Flush();

  std::string Path, Temp;
  std::FILE* F = nullptr;
  std::string Buf;
  bool Done = false;
  // stdout on a terminal: what is written shows with its controls escaped.
  bool Terminal = false;
  TTerminalPieces Pieces;
  std::string Shown;
};

// The temporary file names still open, for removal when the run is stopped
// by a signal (the host's clean-up calls this).
void RemovePendingOutputs();

// A scratch file in the system's temporary folder, removed when closed and
// when the run is stopped.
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
};

}  // namespace host

#endif  // JX_HOST_TERM_OUTFILE_H
