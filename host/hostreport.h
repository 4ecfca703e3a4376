// The report commands of zvenhost: check, export and diff, and the document
// filter that list shares with them. They read the documents file with the
// module's own file rules and parser (host/report/), over the dictionary
// the module loads, so every figure is the module's own and exact.
#ifndef JX_HOST_HOSTREPORT_H
#define JX_HOST_HOSTREPORT_H

#include <string>
#include <vector>

#include "host/report/docfile.h"

namespace host {

struct TReportArgs {
  std::vector<std::string> Files;  // as typed
  bool Json = false;
  bool Csv = false;
  std::string Output;                  // as typed; empty: the standard output
  std::string Encoding = "utf-8-bom";  // export --csv
  std::vector<std::string> GroupBy;    // check
  bool Errors = false;
  bool HasType = false;
  std::string Type;
  bool HasNumber = false;
  std::string Number;
};

// The filter the options ask for; EHost(ExitUsage) for a bad --number.
report::TDocFilter FilterOf(const TReportArgs& a);

// Each answers the run's exit code; errors are raised as EHost. ModuleDir is
// where the host says the module lives (its dictionary and messages).
int RunCheck(const TReportArgs& a, const std::string& ModuleDir);
int RunExport(const TReportArgs& a, const std::string& ModuleDir);
int RunDiff(const TReportArgs& a, const std::string& ModuleDir);

// For list: whether item Index (a document index) passes the filter, with the
// file read once on the first call.
class TListFilter {
 public:
  TListFilter(const std::string& Path, const std::string& ModuleDir, const report::TDocFilter& Filter);
  ~TListFilter();
  bool Match(size_t Index);

 private:
  std::vector<bool> Pass;
};

}  // namespace host

#endif  // JX_HOST_HOSTREPORT_H
