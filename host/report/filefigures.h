// The figures of each file of a check of many files, and those over all:
// what the report's end and the page are written from.
#ifndef JX_HOST_REPORT_FILEFIGURES_H
#define JX_HOST_REPORT_FILEFIGURES_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/report/checkreport.h"
#include "host/term/outfile.h"

namespace host::report {

// A document with errors as the page lists it.
struct TBrokenDoc {
  size_t Line = 0;
  int32_t Number = 0;
  std::string Type, Amount;  // Amount: MoneyText, or "not readable"
  std::vector<std::string> Errors;  // the parse error first, then the tags'
};

// What became of one file of the many.
struct TFileResult {
  enum TState { Checked, NotRead, Skipped } State = Checked;
  std::string Shown;   // the name reports give it
  std::string Reason;  // NotRead, Skipped: why
  std::string Report;  // Checked: its one-file report, text or JSON (its end)
  // The report's beginning, when it grew long while it waited for the
  // files before it: memory holds a bounded part of it.
  std::unique_ptr<TScratch> Spilled;
  TTally Totals;
  std::map<std::string, TTally> ByType;
  std::vector<TGroupTallies> Groups;  // one per --group-by field
  std::vector<std::string> Warnings;  // the file's and its duplicates
  // For the page: sums per day, payer and payee, and the first documents
  // with errors (BrokenCount counts them all).
  TGroupTallies Days, Payers, Payees;
  std::vector<TBrokenDoc> Broken;
  size_t BrokenCount = 0;
};

// The figures over all files, for the report's end and the page.
struct TManyTotals {
  size_t Checked = 0, NotRead = 0, Skipped = 0;
  TTally All;
  std::map<std::string, TTally> ByType;
  std::vector<TGroupTallies> Groups;
  TGroupTallies Days, Payers, Payees;
  std::vector<std::string> Warnings;  // of the run: files given twice, folders without documents
};

}  // namespace host::report

#endif  // JX_HOST_REPORT_FILEFIGURES_H
