// The commands of zvenhost, in one table: each row names the command, its
// arguments, the options it accepts, its handler and its line of the usage
// text. The command line is parsed from the table alone, so a command takes
// exactly the options of its row and no other.
#ifndef JX_HOST_CLI_COMMANDS_H
#define JX_HOST_CLI_COMMANDS_H

#include <string>
#include <utility>
#include <vector>

#include "host/core/module.h"
#include "host/report/run.h"
#include "host/texts/texts.h"

namespace host {

// Options of one command (the run options -- --registry, --set, --module,
// --module-dir, --lang, --trace, --script -- go with every command).
enum TOptionBit : unsigned {
  OptJson = 1u << 0,     // --json
  OptEdit = 1u << 1,     // --edit
  OptRaw = 1u << 2,      // --raw
  OptVerbose = 1u << 3,  // --verbose
  OptCommand = 1u << 4,  // --command TEXT instead of FILE
  OptNumber = 1u << 5,   // --number N instead of INDEX (view)
  OptFilter = 1u << 6,   // --errors, --type T, --number N: which documents
  OptGroupBy = 1u << 7,  // --group-by FIELD, repeated
  OptCsv = 1u << 8,      // --csv
  OptOutput = 1u << 9,   // --output PATH
  OptEncoding = 1u << 10,  // --encoding E
  OptOut = 1u << 11,     // --out DIR (batch)
  OptKeepFormulas = 1u << 12,  // --keep-formulas (export)
  OptHtml = 1u << 13,    // --html PATH (check)
};

struct TOptions {
  std::string Command;                 // the table's name of the command
  std::vector<std::string> Args;       // what follows the command
  bool Json = false;
  bool Edit = false;
  bool Raw = false;
  bool Verbose = false;
  bool Trace = false;
  bool HasCommandLine = false;
  std::string CommandLine;             // --command TEXT
  bool HasNumber = false;
  std::string Number;                  // --number N
  std::string Registry;
  std::vector<std::pair<std::string, std::string>> Sets;
  std::string ModuleDir;
  std::string Module;
  std::string Lang = "en";
  std::string Script;
  report::TReportArgs Report;  // check, export, diff and the filters of list
  std::string OutDir;  // --out DIR
};

class THostRun;

// What a command needs of the host.
enum class TNeeds {
  Nothing,  // runs without the host and takes none of the run options (batch)
  Host,     // the host set up as the run options say, the module not loaded:
            // its folder's dictionary and language file are read (the reports)
  Module,   // the module loaded and called as the host does
};

struct TCommand {
  const char* Name;
  // The arguments in the usage text, and how many there are; a FILE given
  // by --command, an INDEX given by --number, count one less each.
  const char* Args;
  int ArgCount;
  unsigned Options;     // TOptionBit
  TNeeds Needs;
  int (*Run)(THostRun& run);
  TText Usage;          // what it does, for --help (%1: the fields of --group-by)
};

const std::vector<TCommand>& Commands();
const TCommand* FindCommand(const std::string& name);

// Parses argv against the table; EHost(ExitUsage) for anything it does not
// take. help / version: the option was given (nothing else is checked; the
// answer's Command is the command named, if any, for its help).
TOptions ParseCommandLine(int argc, char** argv, bool& help, bool& version);

// The usage text, from the table, in the language of the run: of the whole
// program, or of one command when it names one.
std::string UsageText(const std::string& command = std::string());

// The version of this build (dist/VERSION at build time).
const char* Version();

// One command from start to end: the host set up as its options say, the
// module loaded, the handler run, the module unloaded and the run's
// clean-up done. Answers the exit code; the messages are on stderr.
int RunCommand(const TOptions& o);

// A whole command line as main gets it: parsed, then --help, --version or
// the command run.
int RunArgs(int argc, char** argv);

// What a handler works with.
class THostRun {
 public:
  THostRun(const TOptions& o, THostModule* m) : O(o), M(m) {}
  const TOptions& O;
  THostModule& Module() { return *M; }  // only for a row that needs it

 private:
  THostModule* M;
};

}  // namespace host

#endif  // JX_HOST_CLI_COMMANDS_H
