// The host's own figures beside the module's rows: a reading of the documents
// file through the format core built into zvenhost (the one check reads
// with), never the texts the module's columns show. The list command's
// totals and filter and the interactive panel's info panel and filter all
// come from such a reading, and only when it is of the bytes the module
// listed.
#ifndef JX_HOST_PANEL_FIGURES_H
#define JX_HOST_PANEL_FIGURES_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/report/checkreport.h"
#include "host/report/docfile.h"
#include "host/term/stamp.h"

namespace host {

// What the panel's conditions, sums and value counts ask of each document,
// kept from the reading in columns (a million documents cost some 40 bytes
// each): its number, date and amount, whether it has errors, and its type,
// client codes and date as texts kept once each.
class TDocFields {
 public:
  enum TField { Type, Payer, Payee, Creator, DateText, FieldCount };
  void Add(const report::TDocRecord& r);
  size_t Count() const { return Number.size(); }
  int32_t NumberOf(size_t i) const { return Number[i]; }
  uint64_t DateOf(size_t i) const { return Date[i]; }
  int64_t AmountOf(size_t i) const { return Amount[i]; }
  bool HasErrors(size_t i) const { return (Flags[i] & kErrors) != 0; }
  bool AmountReadable(size_t i) const { return (Flags[i] & kUnreadable) == 0; }
  // The text's id for document i, and the text of an id (UTF-8).
  uint32_t IdOf(TField t, size_t i) const { return Ids[t][i]; }
  const std::string& Text(uint32_t id) const { return Texts[id]; }
  uint32_t TextCount() const { return static_cast<uint32_t>(Texts.size()); }
  // The id of a text, or -1 when no document has it.
  int64_t Find(const std::string& text) const;
  // Document i as far as the reports' tallies and groups read it: its texts,
  // number, date, amount and whether it has errors of either kind.
  void Fill(size_t i, report::TDocRecord& r) const;
  // Document i counted into a tally as the reports count it, or taken out
  // of one it was counted into.
  void Count(size_t i, report::TTally& t) const;
  void Uncount(size_t i, report::TTally& t) const;

 private:
  static constexpr uint8_t kErrors = 1, kParseError = 2, kTagErrors = 4, kUnreadable = 8;
  uint32_t Keep(const std::string& text);
  std::vector<int32_t> Number;
  std::vector<uint64_t> Date;
  std::vector<int64_t> Amount;
  std::vector<uint8_t> Flags;
  std::vector<uint32_t> Ids[FieldCount];
  std::vector<std::string> Texts;
  std::unordered_map<std::string, uint32_t> TextIds;
};

struct TDocFigures {
  bool Read = false;
  std::string Failure;  // UTF-8: why there are no figures
  int FailureCode = 0;  // the exit code the failure stands for
  report::TTally Tally;  // of the documents the filter passes
  // By document index (an item's UserData): whether the filter passes it,
  // and whether it has errors.
  std::vector<bool> Pass, Errors;
  TFileStamp Stamp;  // what the reading saw of the file
  // Every document's fields, and the reading itself (its lines and parser),
  // for conditions on tag values and for export: of the same bytes.
  TDocFields Fields;
  std::shared_ptr<report::TDocSource> Source;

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
// progress, when given, is kept up to date every few thousand documents;
// a reading stopped by it gives no figures (FailureCode ExitCancelled).
struct TReadProgress {
  std::atomic<bool> Stop{false};  // set to stop the reading, from any thread
  // While the file is read, its bytes taken of its size; once read, the
  // documents summarized of all of them.
  std::atomic<size_t> Done{0}, All{0};
  // Called on the reading's own thread at each step, when set: a reading
  // on the thread that draws shows its progress and takes Esc so.
  std::function<void(TReadProgress&)> Tick;
};
TDocFigures ReadFigures(const std::string& path, const std::string& moduleDir, const std::vector<std::string>& messages,
                        const report::TDocFilter& filter, const std::string& shown,
                        TReadProgress* progress = nullptr);
// What ReadFigures gives of the tally, the filter's Pass (empty without a
// filter) and the stamp alone, for a listing that shows the totals line:
// no document's fields kept, no lines held, Errors and Source empty.
// progress as for ReadFigures. A reading made beside the module's listing
// (beside) parses on its own thread alone, unless JX_REPORT_WORKERS asks
// for more workers: the module's listing takes longer than it does, and
// more workers would only spend more of the processor.
TDocFigures ReadTotals(const std::string& path, const std::string& moduleDir, const report::TDocFilter& filter,
                       const std::string& shown, TReadProgress* progress = nullptr, bool beside = false);

}  // namespace host

#endif  // JX_HOST_PANEL_FIGURES_H
