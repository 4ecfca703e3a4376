// The report commands of zvenhost: check, export and diff, and the document
// filter that list shares with them. They read the documents file with the
// module's own file rules and parser (host/report/), over the dictionary
// the module loads, so every figure is the module's own and exact.
#ifndef JX_HOST_REPORT_RUN_H
#define JX_HOST_REPORT_RUN_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/report/checkreport.h"
#include "host/report/docfile.h"
#include "host/term/outfile.h"

namespace host::report {

struct TReportArgs {
  std::vector<std::string> Files;  // as typed
  bool Json = false;
  bool Csv = false;
  std::string Output;                  // as typed; empty: the standard output
  std::string Html;                    // check --html PATH: the page, as typed
  std::string Encoding = "utf-8-bom";  // export --csv
  bool KeepFormulas = false;           // export --csv: cells unguarded
  std::vector<std::string> GroupBy;    // check
  bool Errors = false;
  bool HasType = false;
  std::string Type;
  bool HasNumber = false;
  std::string Number;
};

// Where the host says the module lives: the folder of its dictionary, and
// its messages (the language file is read when they are first asked for).
struct TModuleFiles {
  std::string Dir;
  std::function<const std::vector<std::string>&()> Messages;
};

// The filter the options ask for; EHost(ExitUsage) for a bad --number.
TDocFilter FilterOf(const TReportArgs& a);
// The fields of --group-by; EHost(ExitUsage) for one that is none.
std::vector<TGroupField> GroupsOf(const TReportArgs& a);
// The run's output, before anything is read: "-" is the standard output,
// and an output that is one of Inputs (the files read) is refused (TOutput).
std::unique_ptr<TOutput> OutputOf(const std::string& Path, const std::vector<TInputFile>& Inputs);
// The dictionary the module loads, in its folder.
std::string DictionaryOf(const TModuleFiles& Module);
// Reports name a file by its name alone, so they read the same wherever the
// file lies.
std::string ShownName(const std::string& arg);

// Each answers the run's exit code; errors are raised as EHost.
int RunCheck(const TReportArgs& a, const TModuleFiles& Module);
int RunExport(const TReportArgs& a, const TModuleFiles& Module);
int RunDiff(const TReportArgs& a, const TModuleFiles& Module);

// For list: whether item Index (a document index) passes the filter, with the
// file read once on the first call.
class TListFilter {
 public:
  TListFilter(const std::string& Path, const TModuleFiles& Module, const TDocFilter& Filter);
  ~TListFilter();
  bool Match(size_t Index);

 private:
  std::vector<bool> Pass;
};

}  // namespace host::report

#endif  // JX_HOST_REPORT_RUN_H
