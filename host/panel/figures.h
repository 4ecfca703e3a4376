// The host's own figures beside the module's rows: a reading of the documents
// file through the format core built into zvenhost (the one check reads
// with), never the texts the module's columns show. The list command's
// totals and filter and the interactive panel's info panel and filter all
// come from such a reading, and only when it is of the bytes the module
// listed.
#ifndef JX_HOST_PANEL_FIGURES_H
#define JX_HOST_PANEL_FIGURES_H

#include <string>
#include <vector>

#include "host/report/checkreport.h"
#include "host/report/docfile.h"
#include "host/term/stamp.h"

namespace host {

struct TDocFigures {
  bool Read = false;
  std::string Failure;  // UTF-8: why there are no figures
  int FailureCode = 0;  // the exit code the failure stands for
  report::TTally Tally;  // of the documents the filter passes
  // By document index (an item's UserData): whether the filter passes it,
  // and whether it has errors.
  std::vector<bool> Pass, Errors;
  TFileStamp Stamp;  // what the reading saw of the file

  bool Tried() const { return Read || !Failure.empty(); }
  bool Passes(size_t index) const { return index < Pass.size() && Pass[index]; }
  // A document the reading does not know is taken as one with errors, so a
  // filter on errors never hides it.
  bool HasErrors(size_t index) const { return index >= Errors.size() || Errors[index]; }
  // No figures, for this reason.
  static TDocFigures None(const std::string& why, int code);
};

// Reads the documents file at path (a Windows path, OEM) as check does,
// over the dictionary in moduleDir and the module's messages; what cannot be
// read becomes the answer's Failure (which names the file as shown, UTF-8),
// never an exception.
TDocFigures ReadFigures(const std::string& path, const std::string& moduleDir, const std::vector<std::string>& messages,
                        const report::TDocFilter& filter, const std::string& shown);

}  // namespace host

#endif  // JX_HOST_PANEL_FIGURES_H
