// The reconciliation report of one documents file: counts and sums kept
// apart for clean documents and those with errors, per type and per chosen
// field, the documents with errors with their lines, duplicates and what is
// wrong with the file as a whole. Documents arrive one by one and those with
// errors are written as they come, so a file of any size streams through.
#ifndef JX_HOST_REPORT_CHECKREPORT_H
#define JX_HOST_REPORT_CHECKREPORT_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/report/docfile.h"
#include "host/report/outfile.h"
#include "host/report/textconv.h"

namespace report {

// Counts and sums of a set of documents. A document is clean when it parsed
// to its end and no tag has an error.
struct TTally {
  int64_t Documents = 0, Clean = 0, WithParseError = 0, WithTagErrors = 0;
  int64_t SumClean = 0, SumWithErrors = 0;
  void Add(const TDocRecord& r);
};

// The fields a report groups by.
enum class TGroupField { Type, Payer, Payee, Creator, Date };
// "type", "payer", "payee", "creator" or "date"; false for any other.
bool ParseGroupField(const std::string& name, TGroupField& field);
const char* GroupFieldName(TGroupField field);
// The document's value of the field (payer, payee and creator are the
// client codes of the summary).
const std::string& GroupValue(const TDocRecord& r, TGroupField field);

// The key two documents are the same by: number, type and creation date.
struct TDocKey {
  int32_t Number = 0;
  uint64_t Date = 0;
  std::string Type;
  bool operator==(const TDocKey& o) const { return Number == o.Number && Date == o.Date && Type == o.Type; }
  bool Empty() const { return Number == 0 && Date == 0 && Type.empty(); }
};
struct TDocKeyHash {
  size_t operator()(const TDocKey& k) const;
};
TDocKey KeyOf(const TDocRecord& r);
// "number 105, type 01 and date 2026-12-02" for messages.
std::string KeyText(const TDocKey& k);

class TCheckReport {
 public:
  // FileName is shown in the report as given (UTF-8).
  TCheckReport(TOutput& Out, bool Json, std::vector<TGroupField> GroupBy, std::string FileName);
  ~TCheckReport();

  // Writes the report's opening.
  void Begin();
  // One document that passed the filter, in file order.
  void Add(const TDocRecord& r);
  // Writes totals, per-type sums, groups and warnings and ends the report.
  // Filter says what was asked for, for a report with no document in it.
  void Finish(const std::vector<std::string>& FileWarnings, const TDocFilter& Filter);

  const TTally& Totals() const { return All; }

 private:
  void WriteDocument(const TDocRecord& r);

  TOutput& Out;
  bool Json;
  std::vector<TGroupField> GroupBy;
  std::string FileName;
  TTally All;
  std::map<std::string, TTally> ByType;
  std::vector<std::map<std::string, TTally>> Groups;
  std::unordered_map<TDocKey, size_t, TDocKeyHash> FirstLine;
  std::vector<std::string> Duplicates;
  size_t Reported = 0;
};

}  // namespace report

#endif  // JX_HOST_REPORT_CHECKREPORT_H
