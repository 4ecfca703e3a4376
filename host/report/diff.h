// What changed between two versions of a documents file. Documents are the
// same document when number, type and creation date agree; a key that
// repeats inside a file pairs its documents in file order. Unpaired ones of
// the old file were removed, of the new one added; a pair whose tags differ
// changed (tags that only stand in another order are no change).
#ifndef JX_HOST_REPORT_DIFF_H
#define JX_HOST_REPORT_DIFF_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/report/checkreport.h"
#include "host/report/docfile.h"
#include "host/term/outfile.h"

namespace host::report {

// One tag whose value differs; an absent side is marked.
struct TTagChange {
  std::string Code;
  bool HasOld = false, HasNew = false;
  std::string Old, New;
};

// The tags of two versions of a document compared code by code (the k-th
// occurrence of a code with the k-th), in the old document's order, then the
// codes only the new one has.
std::vector<TTagChange> CompareTags(const TDocRecord& Old, const TDocRecord& New);
// True when the two versions hold the same tags with the same values, in any
// order (CompareTags finds nothing to list), and the same summary.
bool SameDocument(const TDocRecord& Old, const TDocRecord& New);

class TDiff {
 public:
  // Reads both files through; only documents that pass Filter take part.
  TDiff(TDocSource& Old, TDocSource& New, const TDocFilter& Filter);

  bool Differ() const { return !Added.empty() || !Removed.empty() || !Changed.empty(); }
  const std::vector<size_t>& AddedDocs() const { return Added; }      // indexes in New
  const std::vector<size_t>& RemovedDocs() const { return Removed; }  // indexes in Old
  const std::vector<std::pair<size_t, size_t>>& ChangedDocs() const { return Changed; }
  const TTally& OldTotals() const { return OldTally; }
  const TTally& NewTotals() const { return NewTally; }

  // The report, as text or JSON; names are shown as given (UTF-8).
  void Write(TOutput& Out, bool Json, const std::string& OldName, const std::string& NewName,
             const TDocFilter& Filter);

 private:
  TDocSource& Old;
  TDocSource& New;
  std::vector<size_t> Added, Removed;
  std::vector<std::pair<size_t, size_t>> Changed;
  TTally OldTally, NewTally;
};

}  // namespace host::report

#endif  // JX_HOST_REPORT_DIFF_H
