// zvenhost: stands in for FAR Manager 1.70 in front of the module. It loads
// the module by file, finds the ten exports by name, hands it the host's
// startup record and services, and calls it the way the host does when the
// user opens a file, views an item or configures the module.
#include <windows.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <winlinux.h>
#include <csignal>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/hostbase.h"
#include "host/hostbatch.h"
#include "host/hostcmd.h"
#include "host/hostfs.h"
#include "host/hostmodule.h"
#include "host/hostlive.h"
#include "host/hostreg.h"
#include "host/hostscript.h"
#include "host/hostsvc.h"

#ifndef JX_MODULE_FILE
// A build may define its own name beforehand. It must be a string literal, because kUsage joins it
// to its neighbours by literal concatenation and DefaultModule passes it to JoinPath.
#define JX_MODULE_FILE "jxzven.dll"
#endif

namespace host {
namespace {

const char kUsage[] =
    "usage: zvenhost COMMAND [ARGS] [OPTIONS]\n"
    "\n"
    "Drives the module through its ten exports as FAR Manager 1.70 does.\n"
    "\n"
    "commands:\n"
    "  list FILE [--json]           open FILE as the host does (Enter on the file) and show the panel\n"
    "  list --command TEXT [--json] open through the command line (TEXT follows the prefix)\n"
    "  view FILE INDEX [--edit] [--raw]\n"
    "                               the page of item INDEX (from 0) as F3 (F4 with --edit) gets it;\n"
    "                               --raw: its exact bytes, else as text for this terminal\n"
    "  check FILE [--json] [--group-by FIELD]... [--output PATH]\n"
    "                               the reconciliation report: totals, sums of clean documents and\n"
    "                               of those with errors, per type and per FIELD (type, payer,\n"
    "                               payee, creator, date), the documents with errors, duplicates\n"
    "                               and warnings; exit code 5 when any document has an error\n"
    "  export FILE --csv|--json [--output PATH] [--encoding utf-8|utf-8-bom|cp1251]\n"
    "                               every document as a CSV row or a JSON object\n"
    "  diff OLD NEW [--json] [--output PATH]\n"
    "                               documents added, removed and changed; exit code 7 when the\n"
    "                               files differ, 0 when they do not\n"
    "  list, check, export and diff take the filters --errors (only documents with errors),\n"
    "  --type T and --number N\n"
    "  info [--json]                what GetPluginInfo answers\n"
    "  config                       Configure, answered by --script or at the terminal\n"
    "  panel FILE | --command TEXT  the panel on the whole terminal, used with the host's keys\n"
    "  batch FILE [--out DIR]       the commands in FILE, one per line (as here, without zvenhost),\n"
    "                               in this one process, each meeting a freshly loaded module; each\n"
    "                               command's output, messages and exit code reported apart (with\n"
    "                               --out: DIR/N.out, N.err, N.rc for the N-th command)\n"
    "\n"
    "options:\n"
    "  --registry FILE     the settings store (default: the per-user store)\n"
    "  --set NAME=VALUE    a setting for this run only (the old value comes back afterwards)\n"
    "  --module PATH       the module (default: " JX_MODULE_FILE " beside zvenhost)\n"
    "  --module-dir DIR    where the host says the module lives (language, help, dictionary)\n"
    "  --lang en|ru        interface language (default en)\n"
    "  --script FILE       answers for menus, messages, dialogs and the editor\n"
    "  --trace             every host service call on the error stream\n"
    "  --help              this text\n"
    "\n"
    "exit codes: 0 done, 1 the module refused, 2 bad arguments, 3 a file or the module is\n"
    "missing or an output cannot be written, 4 the module misbehaved or the script did not fit,\n"
    "5 check found errors, 7 diff found differences\n";

// Works in two passes. The loop collects options in whatever order they come and only checks
// values on their own; the rules on which option goes with which command wait until the loop is
// over, since the command may stand after its options. Each refusal is thrown as EHost with
// ExitUsage, which Run turns into a message and the exit code.
TOptions ParseArgs(int argc, char** argv, bool& help) {
  TOptions o;
  help = false;
  // Takes i by reference and moves it onto the value, so the loop does not read the value again as
  // an option or argument. The next word is taken whatever it looks like: "--type --json" makes
  // "--json" the type.
  auto value = [&](int& i, const std::string& name) -> std::string {
    if (i + 1 >= argc) throw EHost(ExitUsage, name + " needs a value");
    return argv[++i];
  };
  // Set by "--"; after it each word is a command or argument, so a file whose name begins with "-"
  // can be given.
  bool noMore = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // The size test leaves a lone "-" as an ordinary argument.
    if (!noMore && a.size() > 1 && a[0] == '-') {
      if (a == "--") {
        noMore = true;
      } else if (a == "--help" || a == "-h") {
        help = true;
      } else if (a == "--json") {
        o.Json = true;
      } else if (a == "--edit") {
        o.Edit = true;
      } else if (a == "--raw") {
        o.Raw = true;
      } else if (a == "--verbose") {
        o.Verbose = true;
      } else if (a == "--trace") {
        o.Trace = true;
      } else if (a == "--command") {
        o.HasCommandLine = true;
        o.CommandLine = value(i, a);
      } else if (a == "--registry") {
        o.Registry = value(i, a);
        if (o.Registry.empty()) throw EHost(ExitUsage, "--registry needs a file");
      } else if (a == "--set") {
        std::string s = value(i, a);
        size_t eq = s.find('=');
        // The first "=" divides the pair, so "A=b=c" sets A to "b=c". An empty name is refused, an
        // empty value ("A=") is accepted.
        if (eq == std::string::npos || eq == 0) throw EHost(ExitUsage, "--set needs NAME=VALUE: " + s);
        o.Sets.emplace_back(s.substr(0, eq), s.substr(eq + 1));
      } else if (a == "--module-dir") {
        o.ModuleDir = value(i, a);
      } else if (a == "--module") {
        o.Module = value(i, a);
      } else if (a == "--lang") {
        o.Lang = value(i, a);
        if (o.Lang != "en" && o.Lang != "ru") throw EHost(ExitUsage, "--lang takes en or ru");
      } else if (a == "--script") {
        o.Script = value(i, a);
      } else if (a == "--errors") {
        o.Report.Errors = true;
      } else if (a == "--type") {
        o.Report.HasType = true;
        o.Report.Type = value(i, a);
      } else if (a == "--number") {
        o.Report.HasNumber = true;
        o.Report.Number = value(i, a);
      } else if (a == "--group-by") {
        o.Report.GroupBy.push_back(value(i, a));
      } else if (a == "--csv") {
        o.Report.Csv = true;
      } else if (a == "--output") {
        o.Report.Output = value(i, a);
        if (o.Report.Output.empty()) throw EHost(ExitUsage, "--output needs a file");
      } else if (a == "--encoding") {
        o.Report.Encoding = value(i, a);
      } else {
        throw EHost(ExitUsage, "unknown option " + a + " (see --help)");
      }
      continue;
    }
    // The first word that is no option is the command, the later ones its arguments in their
    // order.
    if (o.Command.empty())
      o.Command = a;
    else
      o.Args.push_back(a);
  }
  // Returns ahead of the checks below, so --help works without a command or beside options that do
  // not fit together. An unknown option or a lacking value has still thrown in the loop.
  if (help) return o;
  if (o.Command.empty()) throw EHost(ExitUsage, "no command (see --help)");
  // "batch" is absent because Run takes it out beforehand, and only as the very first word:
  // "--trace batch FILE" arrives here and is an unknown command.
  static const char* const kCommands[] = {"list", "view", "check", "export", "diff", "info", "config", "panel"};
  bool known = false;
  for (const char* c : kCommands) known = known || o.Command == c;
  if (!known) throw EHost(ExitUsage, "unknown command " + o.Command + " (see --help)");
  if (o.HasCommandLine && o.Command != "list" && o.Command != "view" && o.Command != "panel")
    throw EHost(ExitUsage, "--command goes with list, view or panel");
  // view takes FILE and INDEX, diff takes OLD and NEW, info and config take nothing, the others
  // one file. The text of --command stands in for the file, so list and panel then take 0
  // arguments and view only its INDEX.
  size_t files = o.Command == "view" || o.Command == "diff" ? 2 : (o.Command == "info" || o.Command == "config") ? 0 : 1;
  if (o.HasCommandLine && files > 0) --files;
  if (o.Args.size() != files)
    throw EHost(ExitUsage, o.Command + " takes " + std::to_string(files) + " argument(s), not " +
                               std::to_string(o.Args.size()) + " (see --help)");
  if (o.Edit && o.Command != "view") throw EHost(ExitUsage, "--edit goes with view");
  if (o.Raw && o.Command != "view") throw EHost(ExitUsage, "--raw goes with view");
  if (o.Verbose && o.Command != "check") throw EHost(ExitUsage, "--verbose goes with check");
  if (o.Json && (o.Command == "view" || o.Command == "config" || o.Command == "panel"))
    throw EHost(ExitUsage, "--json goes with list, check, export, diff or info");
  bool report = o.Command == "check" || o.Command == "export" || o.Command == "diff";
  const TReportArgs& r = o.Report;
  if ((r.Errors || r.HasType || r.HasNumber) && !report && o.Command != "list")
    throw EHost(ExitUsage, "--errors, --type and --number go with list, check, export and diff");
  if (!r.GroupBy.empty() && o.Command != "check") throw EHost(ExitUsage, "--group-by goes with check");
  if (!r.Output.empty() && !report) throw EHost(ExitUsage, "--output goes with check, export and diff");
  // An encoding other than utf-8-bom counts as given by the user. This holds only while
  // TReportArgs starts with utf-8-bom; with another default every command but export would be
  // refused here.
  if ((r.Csv || r.Encoding != "utf-8-bom") && o.Command != "export")
    throw EHost(ExitUsage, "--csv and --encoding go with export");
  // The report arguments carry their own copy of the files and of the JSON flag, made last, when
  // both are complete.
  o.Report.Files = o.Args;
  o.Report.Json = o.Json;
  return o;
}

std::string DefaultModule() {
  char exe[MAX_PATH * 2];
  // The call answers 0 when it fails and the full buffer size when the name was cut short, so both
  // are refused rather than a truncated path used. Run calls this after SetFileApisToOEM, and
  // treats the result as an OEM name.
  DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
  if (n == 0 || n >= sizeof exe) throw EHost(ExitNotFound, "cannot tell where zvenhost lives; give --module");
  return JoinPath(DirOf(std::string(exe, n)), JX_MODULE_FILE);
}

// Splits at LF only, so a CR before it stays in the line. "a\n\nb" gives "a", "" and "b"; a
// closing LF adds no empty line after it. A UTF-8 mark at the start is dropped, or it would become
// part of the first answer.
std::vector<std::string> ScriptLines(const std::string& arg) {
  std::string text = ReadFileBytes(DosPathOfArg(arg));
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    if (j == std::string::npos) j = text.size();
    lines.push_back(text.substr(i, j - i));
    i = j + 1;
  }
  return lines;
}

bool StdinIsTerminal() {
#ifdef _WIN32
  // A console, not merely a character device: NUL is one too.
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
  return isatty(0) != 0;
#endif
}

// Declared ahead because the two call each other: Run hands "batch" to RunBatchCommand, which
// passes Run on to RunBatch.
int Run(int argc, char** argv);

// zvenhost batch FILE [--out DIR]
int RunBatchCommand(int argc, char** argv) {
  std::string file, out;
  try {
    // Starts at 2, past the program's name and the word "batch". Words are judged as they come, so
    // --help wins only over what follows it.
    for (int i = 2; i < argc; ++i) {
      std::string a = argv[i];
      if (a == "--out") {
        if (i + 1 >= argc) throw EHost(ExitUsage, "--out needs a folder");
        out = argv[++i];
      } else if (a == "--help" || a == "-h") {
        Out(stdout, kUsage);
        return ExitOk;
      } else if (!a.empty() && a[0] == '-') {
        throw EHost(ExitUsage, "batch takes no option " + a + " (each command names its own)");
      } else if (file.empty()) {
        file = a;
      } else {
        throw EHost(ExitUsage, "batch takes one file");
      }
    }
    if (file.empty()) throw EHost(ExitUsage, "batch needs a file of commands");
    // Run reports EHost and standard exceptions itself and returns a code, so such a failure in
    // one command does not unwind the batch.
    return RunBatch(file, out, Run);
  } catch (const EHost& e) {
    Note(e.what());
    return e.Code;
  } catch (const std::exception& e) {
    Note(e.what());
    return ExitHostFailure;
  }
}

// Carries out one command from its arguments to its exit code. It may be called many times in one
// process, so whatever it keeps between calls must be reset at the start, as script is.
int Run(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "batch") == 0) return RunBatchCommand(argc, argv);
  bool help = false;
  TOptions o;
  try {
    // Parsed in a try of its own, before the file functions are switched to OEM or the store is
    // selected: a usage error or --help leaves all of that untouched.
    o = ParseArgs(argc, argv, help);
  } catch (const EHost& e) {
    Note(e.what());
    return e.Code;
  }
  if (help) {
    Out(stdout, kUsage);
    return ExitOk;
  }
  // The services keep its address; a command of a batch starts it afresh.
  static TScript script;
  script = TScript();
  try {
    // The host's very first act: every file name from here on is OEM.
    SetFileApisToOEM();
    std::string modulePath = o.Module.empty() ? DefaultModule() : DosPathOfArg(o.Module);
    if (!IsFile(modulePath)) throw EHost(ExitNotFound, "no module at " + ToUtf8(modulePath, CP_OEMCP));
    std::string moduleDir = o.ModuleDir.empty() ? DirOf(modulePath) : DosPathOfArg(o.ModuleDir);
    if (!IsDir(moduleDir)) throw EHost(ExitNotFound, "no folder " + ToUtf8(moduleDir, CP_OEMCP));
    // This is the name told to the module, not always the file that is loaded. With --module
    // C:\a\x.dll --module-dir D:\b the module is loaded from C:\a but is told D:\b\x.dll.
    std::string moduleName = o.ModuleDir.empty() ? modulePath : JoinPath(moduleDir, NameOf(modulePath));
    // MAX_PATH counts the closing zero, so with its value of 260 the longest name accepted has 259
    // characters.
    if (moduleName.size() >= MAX_PATH)
      throw EHost(ExitUsage, "the module's path is longer than the host's " + std::to_string(MAX_PATH - 1) +
                                 " characters");

    bool config = o.Command == "config";
    THostSetup s;
    s.ModuleName = moduleName;
    s.ModuleDir = moduleDir;
    s.Language = o.Lang == "ru" ? "Russian" : "English";
    s.RootKey = SelectStore(o.Registry);
    // Only config draws on stdout; for the other commands the screen goes to stderr, which keeps
    // menus and messages out of results that are redirected to a file.
    s.Screen = config ? stdout : stderr;
    s.ShowProgress = config;
    s.Trace = o.Trace;
    s.Script = &script;
    if (!o.Script.empty())
      script.Load(ScriptLines(o.Script), s.Screen);
    else
      script.SetInteractive(StdinIsTerminal(), s.Screen);
#ifndef _WIN32
    // Esc on the terminal reaches the module's progress box as it would on
    // the console.
    if (!config && o.Command != "panel" && o.Script.empty() && StdinIsTerminal()) {
      WinAttachTerminalInput(TRUE);
      script.SetTerminalKeys(true);
    }
#endif
    SetupHost(s);
    // Must come before the module is loaded: it reads its settings in SetStartupInfo, through
    // LoadOptions, and would otherwise start with the stored values.
    for (const auto& kv : o.Sets) SetForThisRun(s.RootKey, ArgText(kv.first, CpOem), ArgText(kv.second, CpOem));
    script.FeedKeys();

    int code = ExitOk;
    {
      THostModule module(modulePath);
      // ParseArgs lets eight names through and seven are tested here, so the last branch is
      // config. A name added to kCommands without a branch here would run CmdConfig.
      if (o.Command == "list")
        code = CmdList(module, o);
      else if (o.Command == "view")
        code = CmdView(module, o);
      else if (o.Command == "check")
        code = CmdCheck(module, o);
      else if (o.Command == "export")
        code = CmdExport(module, o);
      else if (o.Command == "diff")
        code = CmdDiff(module, o);
      else if (o.Command == "info")
        code = CmdInfo(module, o);
      else if (o.Command == "panel")
        code = CmdPanel(module, o);
      else
        code = CmdConfig(module, o);
      // Inside the block, so it runs while the module object still exists; the object is destroyed
      // at the closing brace, before the unused script lines are counted.
      ReportLeftovers();
    }
    // Only a note: the command's exit code stays as it is. A command that ended in an exception
    // does not get here.
    if (script.HasScript() && script.Unused() > 0)
      Note(std::to_string(script.Unused()) + " script line(s) left unused");
    return code;
  } catch (const EHost& e) {
    Note(e.what());
    return e.Code;
  } catch (const std::exception& e) {
    Note(e.what());
    return ExitHostFailure;
  }
}

// The host catches a module's crash and unloads the module; here the run
// ends instead, but still gives back the settings of this run and removes its
// temporary folders, as far as the damaged process allows.
#ifdef _WIN32
LONG WINAPI OnCrash(EXCEPTION_POINTERS* e) {
  static volatile LONG entered = 0;
  // The exchange returns the earlier value, 0 for the first crash. A further one, such as a fault
  // inside RunCleanup, finds 1 and ends the process at once instead of starting the cleanup again.
  if (InterlockedExchange(&entered, 1) != 0) ExitProcess(ExitHostFailure);
  char buf[96];
  // The finished line has 52 characters, so 96 bytes hold it with room to spare; an access
  // violation shows as 0xC0000005.
  std::snprintf(buf, sizeof buf, "zvenhost: the module crashed (exception 0x%08lX)\n",
                static_cast<unsigned long>(e->ExceptionRecord->ExceptionCode));
  // Flushed by hand, as the process will not end by returning from main, and before the message,
  // so that earlier output comes first on a shared terminal.
  std::fflush(stdout);
  std::fputs(buf, stderr);
  SetEndingCode(ExitHostFailure);
  RunCleanup();
  std::fflush(stderr);
  ExitProcess(ExitHostFailure);
  // Not reached, since ExitProcess does not return; it only satisfies the signature.
  return EXCEPTION_EXECUTE_HANDLER;
}

// The filter is called only for exceptions that no handler in the process has taken.
void GuardCrashes() { SetUnhandledExceptionFilter(OnCrash); }
#else
void OnCrash(int sig) {
  static volatile sig_atomic_t entered = 0;
  if (entered) _exit(ExitHostFailure);
  entered = 1;
  // Each text closes the bracket opened in kHead. The last one stands for SIGILL, the only other
  // signal GuardCrashes registers; a signal added there needs its own text here.
  const char* what = sig == SIGSEGV ? "segmentation fault)\n"
                     : sig == SIGBUS ? "bus error)\n"
                     : sig == SIGFPE ? "arithmetic fault)\n"
                                     : "illegal instruction)\n";
  std::fflush(stdout);
  static const char kHead[] = "zvenhost: the module crashed (";
  // Written straight to descriptor 2, without stdio's buffers. The length leaves out the literal's
  // closing zero.
  ssize_t ignored = write(2, kHead, sizeof kHead - 1);
  ignored = write(2, what, std::strlen(what));
  (void)ignored;
  SetEndingCode(ExitHostFailure);
  RunCleanup();
  // Unlike exit, this runs no atexit handlers or static destructors over the damaged state.
  _exit(ExitHostFailure);
}

void GuardCrashes() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnCrash;
  // No further signals are blocked during the handler, so a different fault in the cleanup enters
  // OnCrash again and stops at its entered test. The signal being handled stays blocked, as
  // sa_flags is zero; if a fault raises it again, Linux ends the process.
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &sa, nullptr);
}
#endif

}  // namespace
}  // namespace host

int main(int argc, char** argv) {
#ifdef _WIN32
  // The same bytes as everywhere else: no CR added before LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  // Comes before Run, so that a crash while the module is being loaded is caught too.
  host::GuardCrashes();
  int code = host::Run(argc, argv);
  std::fflush(stdout);
  // Reached for failed commands as well, because Run returns their codes instead of letting EHost
  // or a standard exception out. The results are flushed before it starts.
  host::RunCleanup();
  return code;
}
