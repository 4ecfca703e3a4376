// The commands of zvenhost: each drives the module through its exports the
// way the host does for the matching user action.
#ifndef JX_HOST_HOSTCMD_H
#define JX_HOST_HOSTCMD_H

#include <string>
#include <utility>
#include <vector>

#include "host/hostmodule.h"
#include "host/hostreport.h"

namespace host {

struct TOptions {
  std::string Command;                 // list, view, check, info, config
  std::vector<std::string> Args;       // what follows the command
  bool Json = false;
  bool Edit = false;
  bool Raw = false;
  bool Verbose = false;
  bool Trace = false;
  bool HasCommandLine = false;
  std::string CommandLine;             // list --command TEXT
  std::string Registry;
  std::vector<std::pair<std::string, std::string>> Sets;
  std::string ModuleDir;
  std::string Module;
  std::string Lang = "en";
  std::string Script;
  TReportArgs Report;  // check, export, diff and the filters of list
};

// Each answers the run's exit code; host errors are raised as EHost.
int CmdList(THostModule& m, const TOptions& o);
int CmdView(THostModule& m, const TOptions& o);
int CmdCheck(THostModule& m, const TOptions& o);
int CmdInfo(THostModule& m, const TOptions& o);
int CmdConfig(THostModule& m, const TOptions& o);
int CmdExport(THostModule& m, const TOptions& o);
int CmdDiff(THostModule& m, const TOptions& o);

}  // namespace host

#endif  // JX_HOST_HOSTCMD_H
