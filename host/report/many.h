// check and export over many documents files at once: the files named, or
// every documents file of a folder (a folder of days closed as a month).
// Each file is read as the one-file report reads it; the figures over all
// are the files' own figures added up, sums kept apart as for one file.
#ifndef JX_HOST_REPORT_MANY_H
#define JX_HOST_REPORT_MANY_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/report/checkreport.h"
#include "host/report/filefigures.h"
#include "host/report/export.h"
#include "host/report/run.h"

namespace host::report {

// Whether the arguments ask for the report of many files: more than one,
// or a folder.
bool ManyFiles(const std::vector<std::string>& Args);

// check and export of many files (also of one, when check writes a page);
// each answers the run's exit code, as RunCheck and RunExport do.
int RunCheckMany(const TReportArgs& a, const TModuleFiles& Module);
int RunExportMany(const TReportArgs& a, const TModuleFiles& Module);

}  // namespace host::report

#endif  // JX_HOST_REPORT_MANY_H
