// The check of many files as one page to look at and to print: totals with
// the two sums apart, a row per file, bar charts drawn as inline SVG, the
// documents with errors, duplicates and warnings. The page is one file that
// asks for nothing from outside (no script, no style sheet, no image), and
// every text of a file or the dictionary in it is escaped for HTML.
#ifndef JX_HOST_REPORT_HTMLREPORT_H
#define JX_HOST_REPORT_HTMLREPORT_H

#include <string>
#include <string_view>
#include <vector>

#include "host/report/filefigures.h"
#include "host/term/outfile.h"

namespace host::report {

// Text for HTML: &, <, >, " and ' as character references.
std::string HtmlText(std::string_view utf8);

class THtmlPage {
 public:
  // One file's result, in the order given (its figures are kept, not its
  // report; the documents with errors up to a bound).
  void AddFile(const TFileResult& r);
  // The page, in the language of the run; Args: the files and folders as
  // given, for the title.
  void Write(TOutput& Out, const TManyTotals& Totals, const std::vector<std::string>& Args) const;

 private:
  struct TRow {
    std::string Shown, Reason;
    TFileResult::TState State = TFileResult::Checked;
    TTally Totals;
    size_t Warnings = 0;
  };
  struct TBroken {
    std::string File;
    TBrokenDoc Doc;
  };
  std::vector<TRow> Rows;
  std::vector<TBroken> Broken;
  size_t BrokenCount = 0;
  std::vector<std::pair<std::string, std::string>> Warnings;  // file, text
  size_t WarningCount = 0;
};

}  // namespace host::report

#endif  // JX_HOST_REPORT_HTMLREPORT_H
