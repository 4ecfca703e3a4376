#include "host/cli/commands.h"

#include <windows.h>
#ifndef _WIN32
#include <winlinux.h>
#endif

#include <CLI/CLI.hpp>
#include <cctype>
#include <cstring>
#include <memory>

#include "host/cli/batch.h"
#include "host/core/script.h"
#include "host/core/services.h"
#include "host/core/store.h"
#include "host/live/command.h"
#include "host/live/ahead.h"
#include "host/live/keys.h"
#include "host/panel/draw.h"
#include "host/panel/figures.h"
#include "host/panel/model.h"
#include "host/panel/session.h"
#include "host/report/many.h"
#include "host/term/cleanup.h"
#include "host/term/files.h"
#include "host/term/interrupt.h"
#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

#include "config/cfgtable.h"

#ifndef JX_MODULE_FILE
#define JX_MODULE_FILE "jxzven.dll"
#endif
#ifndef JX_VERSION
#define JX_VERSION "unknown"
#endif

namespace host {

namespace {

std::string Num(long long v) { return std::to_string(v); }

std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

std::string AsciiLower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A switch of the settings table (a check box) is on for any text that is
// not blank: "+" is what the dialog stores. The words people write for off
// turn it on, so a --set that gives one is worth a word. Registry names do
// not depend on letter case, and the value's blanks do not count.
bool SwitchGivenOffWord(const std::string& name, const std::string& value) {
  size_t a = value.find_first_not_of(" \t"), b = value.find_last_not_of(" \t");
  std::string word = a == std::string::npos ? std::string() : AsciiLower(value.substr(a, b - a + 1));
  if (word != "0" && word != "off" && word != "false" && word != "no") return false;
  for (const TxxOptionRow& r : CfgTable)
    if (r.Kind == okCheckBox && AsciiLower(r.Name) == AsciiLower(name)) return true;
  return false;
}

// The file or the command line the options open a panel on.
TOpenRequest RequestOf(const TOptions& o) {
  TOpenRequest r;
  if (!o.Args.empty()) r.File = o.Args[0];
  r.ByCommandLine = o.HasCommandLine;
  r.CommandLine = o.CommandLine;
  return r;
}

// The module's folder and messages, for the reports: without a language
// file there, the parse errors are named in the report's own English.
report::TModuleFiles ModuleFiles() {
  return report::TModuleFiles{Setup().ModuleDir, []() -> const std::vector<std::string>& {
                                static const std::vector<std::string> none;
                                return LangFileExists() ? ModuleMessages() : none;
                              }};
}

int NoListing(const TPanelModel& p) {
  if (p.Cancelled) {
    Note(Say(TText::ListingCancelled) + Detail("GetFindData answered 0"));
    return ExitCancelled;
  }
  Note(Say(TText::ListingRefused) + Detail("GetFindData answered 0"));
  return ExitRefused;
}

// ------------------------------------------------------------------ commands

// The line under the listing: the host's own figures, or why there are none.
std::string TotalsLine(const TDocFigures& f) {
  return f.Read ? TotalsText(f.Tally) : Say(TText::TotalsNone, TerminalText(f.Failure)) + "\n";
}

// list: the module's rows as they come, and beside them the host's own
// figures (the totals line, the filter), read before the module opens the
// file (without a filter: while it opens and lists it) and kept only when
// the module listed the same bytes.
int CmdList(THostRun& run) {
  const TOptions& o = run.O;
  const report::TDocFilter filter = report::FilterOf(o.Report);
  if (filter.Active() && o.HasCommandLine) throw EHost(ExitUsage, Say(TText::FiltersNeedFile));
  const bool figures = !o.Json || filter.Active();
  StartModule(run.Module());
  THostPanel panel(run.Module());
  TDocFigures fig;
  std::string path;
  // Without a filter the rows need none of the host's reading, which is
  // then read beside the module's opening and listing.
  TReadingAhead totals;
  TCleanup stopTotals([&totals] { totals.Stop(); });  // also for a run that ends at once
  bool beside = false;
  if (figures && !o.HasCommandLine) {
    path = DosPathOfArg(o.Args[0]);
    // What is no file is left to the opening to refuse, in its words.
    if (KindOf(path) == TFileKind::File) {
      if (filter.Active())
        fig = ReadTotals(path, Setup().ModuleDir, filter, NameOf(ShownPath(path)));
      else
        totals.StartTotals(path, Setup().ModuleDir, NameOf(ShownPath(path)));
      beside = !filter.Active();
    }
  }
  panel.Open(RequestOf(o));
  TPanelModel p;
  panel.Describe(p);
  if (filter.Active() && !fig.Read) throw EHost(fig.FailureCode, fig.Failure);
  TPanelText text(stdout);
  TPanelJson json(stdout);
  long long shown = 0;
  auto onHeader = [&](const TPanelModel& m) {
    if (o.Json)
      json.Header(m);
    else if (m.FindResult != 0)
      text.Header(m);
  };
  auto passes = [&](DWORD_PTR userData) { return !filter.Active() || fig.Passes(static_cast<size_t>(userData)); };
  if (o.Json) {
    panel.List(p, onHeader, [&](const TPanelItem& it) {
      if (!passes(it.Item.UserData)) return;
      ++shown;
      json.Item(it);
    });
  } else {
    // The text list reads the items' cells alone: in place.
    panel.ListInPlace(p, onHeader, [&](const PluginPanelItem& it, int index) {
      if (passes(it.UserData)) {
        ++shown;
        text.Item(it);
      }
      if (index + 1 == p.ItemCount) text.Flush();
    });
  }
  if (beside) fig = totals.Take(path);
  // The reading has ended: a run ended from beside it (a signal) has
  // nothing of it to wait for.
  stopTotals.Run();
  if (figures && o.HasCommandLine && p.FindResult != 0) {
    path = p.HostFile;
    fig = ReadTotals(path, Setup().ModuleDir, filter, NameOf(ShownPath(path)));
  }
  if (fig.Read && !panel.ReadSameBytes(path, fig.Stamp)) {
    // The rows chosen by the filter were chosen by a reading of other bytes.
    if (filter.Active()) throw EHost(ExitNotFound, Say(TText::FileChanged, NameOf(ShownPath(path))));
    fig = TDocFigures::None(Say(panel.WrittenJustBeforeOpen(fig.Stamp) ? TText::WrittenJustBeforeOpen : TText::ListedOtherBytes),
                            ExitNotFound);
  }
  panel.Close();
  if (filter.Active() && shown == 0) Note(Say(TText::NoMatch, filter.Describe()));
  if (o.Json) json.Footer(p);
  if (p.FindResult == 0) return NoListing(p);
  if (!o.Json) text.Footer(TotalsLine(fig));
  return ExitOk;
}

// The number at the start of an item's name (the default name mask begins
// with the document number), compared without its leading zeros.
bool NameHasNumber(const std::string& name, const std::string& number) {
  size_t e = 0;
  while (e < name.size() && name[e] >= '0' && name[e] <= '9') ++e;
  std::string lead = name.substr(0, e);
  auto strip = [](std::string s) {
    size_t b = s.find_first_not_of('0');
    return b == std::string::npos ? std::string("0") : s.substr(b);
  };
  return !lead.empty() && strip(lead) == strip(number);
}

int CmdView(THostRun& run) {
  const TOptions& o = run.O;
  long long index = -1;
  std::string number;
  if (o.HasNumber) {
    number = o.Number;
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
      throw EHost(ExitUsage, Say(TText::NumberInDigits, o.Number));
  } else {
    const std::string& indexText = o.Args.back();
    try {
      size_t used = 0;
      index = std::stoll(indexText, &used);
      if (used != indexText.size()) index = -1;
    } catch (...) {
      index = -1;
    }
    if (index < 0) throw EHost(ExitUsage, Say(TText::IndexFromZero, indexText));
  }
  StartModule(run.Module());
  THostPanel panel(run.Module());
  panel.Open(RequestOf(o));
  TPanelModel p;
  panel.Describe(p);
  TPanelItem chosen;
  bool found = false;
  panel.List(p, nullptr, [&](const TPanelItem& it) {
    if (found) return;
    if (o.HasNumber ? NameHasNumber(it.Name(), number) : it.Index == index) {
      chosen = it;
      found = true;
    }
  });
  if (p.FindResult == 0) return NoListing(p);
  if (!found) {
    if (o.HasNumber) throw EHost(ExitUsage, Say(TText::NoNumber, number));
    throw EHost(ExitUsage, Say(TText::NoItem, Num(index), Num(p.ItemCount)));
  }
  std::string page;
  int r = 0;
  {
    TPageFile written;
    r = panel.Page(chosen.Item, chosen.Index, o.Edit, written);
    if (r == 1 && written.Path().empty()) throw EHost(ExitHostFailure, "GetFiles answered 1 but wrote no file");
    page = written.Bytes();
  }
  panel.Close();
  if (r != 1) {
    Note(Say(TText::NoPage) + Detail("GetFiles answered " + Num(r)));
    return ExitRefused;
  }
  Out(stdout, o.Raw ? page : PageText(page));
  return ExitOk;
}

// The report commands read the documents files themselves: each must be a
// file, never a pipe or a device that would wait or give other bytes.
void NeedFiles(const TOptions& o) {
  for (const auto& f : o.Args) {
    std::string path = DosPathOfArg(f);
    const std::string& shown = f;
    TFileKind kind = KindOf(path);
    if (kind == TFileKind::Missing) throw EHost(ExitNotFound, Say(TText::NoSuchFile, shown));
    if (kind == TFileKind::Folder) throw EHost(ExitNotFound, Say(TText::IsFolder, shown));
    if (kind != TFileKind::File) throw EHost(ExitNotFound, Say(TText::NotAFile, shown));
  }
}

// check, export and diff: the report the row names, over the files named,
// read by the format core built into zvenhost.
template <int (*Report)(const report::TReportArgs&, const report::TModuleFiles&)>
int RunReport(THostRun& run) {
  // Many files, or a folder: a name that is no documents file is a row of
  // the report, not the run's end.
  const bool many = report::ManyFiles(run.O.Args);
  if (!many) NeedFiles(run.O);
  if (Report == &report::RunCheck && (many || !run.O.Report.Html.empty()))
    return report::RunCheckMany(run.O.Report, ModuleFiles());
  if (Report == &report::RunExport && many) return report::RunExportMany(run.O.Report, ModuleFiles());
  return Report(run.O.Report, ModuleFiles());
}

int CmdInfo(THostRun& run) {
  THostModule& m = run.Module();
  StartModule(m);
  m.Need(reinterpret_cast<const void*>(m.Exports().GetPluginInfo), "GetPluginInfo");
  PluginInfo pi;
  std::memset(&pi, 0, sizeof pi);
  m.Exports().GetPluginInfo(&pi);
  auto strings = [](const char* const* list, int n, const char* what) {
    std::vector<std::string> r;
    if (n < 0 || (n > 0 && list == nullptr)) {
      Note(std::string(what) + ": " + Num(n) + " strings at " + (list ? "an address" : "null"));
      return r;
    }
    for (int i = 0; i < n; ++i) r.push_back(Str(list[i]));
    return r;
  };
  TInfoRecord rec;
  rec.Flags = pi.Flags;
  rec.DiskMenu = strings(pi.DiskMenuStrings, pi.DiskMenuStringsNumber, "DiskMenuStrings");
  rec.PluginMenu = strings(pi.PluginMenuStrings, pi.PluginMenuStringsNumber, "PluginMenuStrings");
  rec.ConfigMenu = strings(pi.PluginConfigStrings, pi.PluginConfigStringsNumber, "PluginConfigStrings");
  rec.HasDiskNumbers = pi.DiskMenuNumbers != nullptr && !rec.DiskMenu.empty();
  if (rec.HasDiskNumbers) rec.DiskNumbers.assign(pi.DiskMenuNumbers, pi.DiskMenuNumbers + rec.DiskMenu.size());
  rec.HasPrefix = pi.CommandPrefix != nullptr;
  rec.Prefix = Str(pi.CommandPrefix);
  Out(stdout, run.O.Json ? JsonText(InfoJson(rec)) + "\n" : InfoText(rec));
  return ExitOk;
}

int CmdConfig(THostRun& run) {
  THostModule& m = run.Module();
  StartModule(m);
  m.Need(reinterpret_cast<const void*>(m.Exports().Configure), "Configure");
  // The host lists the configuration entries from GetPluginInfo first.
  if (m.Exports().GetPluginInfo) {
    PluginInfo pi;
    std::memset(&pi, 0, sizeof pi);
    m.Exports().GetPluginInfo(&pi);
  }
  int r = m.Exports().Configure(0);
  Show("Configure answered " + Num(r) + "\n");
  return ExitOk;
}

int CmdLivePanel(THostRun& run) { return CmdPanel(run.Module(), RequestOf(run.O)); }

// The batch file is read as the reports read theirs: a file, never a pipe,
// a device or a folder.
int CmdBatch(THostRun& run) {
  NeedFiles(run.O);
  return RunBatch(run.O.Args[0], run.O.OutDir, RunArgs);
}

const std::vector<TCommand> kCommands = {
    {"list", "FILE", 1, OptJson | OptCommand | OptFilter, TNeeds::Module, CmdList, TText::UsageList},
    {"view", "FILE INDEX", 2, OptEdit | OptRaw | OptCommand | OptNumber, TNeeds::Module, CmdView, TText::UsageView},
    {"check", "FILE...|DIR", -1, OptJson | OptVerbose | OptFilter | OptGroupBy | OptOutput | OptHtml, TNeeds::Host,
     RunReport<report::RunCheck>, TText::UsageCheck},
    {"export", "FILE...|DIR", -1, OptJson | OptCsv | OptOutput | OptEncoding | OptKeepFormulas | OptFilter, TNeeds::Host,
     RunReport<report::RunExport>, TText::UsageExport},
    {"diff", "OLD NEW", 2, OptJson | OptOutput | OptFilter, TNeeds::Host, RunReport<report::RunDiff>, TText::UsageDiff},
    {"info", "", 0, OptJson, TNeeds::Module, CmdInfo, TText::UsageInfo},
    {"config", "", 0, 0, TNeeds::Module, CmdConfig, TText::UsageConfig},
    {"panel", "FILE", 1, OptCommand, TNeeds::Module, CmdLivePanel, TText::UsagePanel},
    {"batch", "FILE", 1, OptOut, TNeeds::Nothing, CmdBatch, TText::UsageBatch},
};

struct TOptionDef {
  unsigned Bit;
  const char* Name;
  const char* Value;  // null for a flag
};
const TOptionDef kCommandOptions[] = {
    {OptJson, "--json", nullptr},    {OptEdit, "--edit", nullptr},       {OptRaw, "--raw", nullptr},
    {OptVerbose, "--verbose", nullptr}, {OptCommand, "--command", "TEXT"}, {OptNumber, "--number", "N"},
    {OptFilter, "--errors] [--type T] [--number", "N"}, {OptGroupBy, "--group-by", "FIELD"},
    {OptCsv, "--csv", nullptr}, {OptOutput, "--output", "PATH|-"}, {OptEncoding, "--encoding", "utf-8|utf-8-bom|cp1251"},
    {OptKeepFormulas, "--keep-formulas", nullptr}, {OptHtml, "--html", "PATH"}, {OptOut, "--out", "DIR"},
};

// What a command does, for --help: its row's text, the fields of --group-by
// named from their table.
std::string UsageOf(const TCommand& c) {
  std::string fields;
  for (const std::string& f : report::GroupFieldNames()) fields += (fields.empty() ? "" : ", ") + f;
  return Say(c.Usage, fields);
}

// A command's name, arguments and options, as the usage text shows them.
std::string Synopsis(const TCommand& c) {
  std::string r = std::string(c.Name) + (*c.Args ? " " + std::string(c.Args) : std::string());
  for (const TOptionDef& d : kCommandOptions)
    if (c.Options & d.Bit) r += " [" + std::string(d.Name) + (d.Value ? " " + std::string(d.Value) : "") + "]";
  return r;
}

// Every line of the text after the indent.
std::string Indented(const std::string& text, const char* indent) {
  std::string r;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    if (j == std::string::npos) j = text.size();
    r += indent + text.substr(i, j - i) + "\n";
    i = j + 1;
  }
  return r;
}

struct TRunOption {
  const char* Synopsis;
  TText Says;
};
const TRunOption kRunOptions[] = {
    {"--registry FILE", TText::OptRegistry}, {"--set NAME=VALUE", TText::OptSet},
    {"--module PATH", TText::OptModule},     {"--module-dir DIR", TText::OptModuleDir},
    {"--lang en|ru", TText::OptLang},        {"--script FILE", TText::OptScript},
    {"--trace", TText::OptTrace},            {"--help, --version", TText::OptHelp},
};

std::string RunOptionsText() {
  std::string r;
  for (const TRunOption& o : kRunOptions) {
    std::string head = "  " + std::string(o.Synopsis);
    head.resize(22, ' ');
    r += head + Say(o.Says, JX_MODULE_FILE) + "\n";
  }
  return r;
}

// The command a command line names, found before it is parsed (for the help
// and the parser's errors): the first word that is a command's name.
std::string CommandOfArgs(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    for (const TCommand& c : kCommands)
      if (std::strcmp(argv[i], c.Name) == 0) return c.Name;
  return std::string();
}

// The parser's complaint in the host's words and language: which option or
// argument, and what is wrong with it.
std::string ParseErrorText(const CLI::ParseError& e, const std::string& command) {
  const std::string what = e.what();
  const std::string named = what.substr(0, what.find(':'));
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    std::string args = what.substr(what.find(": ") + 2);
    return command.empty() ? Say(TText::OptionUnknown, args) : Say(TText::ArgNotTaken, command, args);
  }
  const bool mismatch = dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr;
  if (mismatch && what.find(" missing") != std::string::npos) return Say(TText::OptionNeedsValue, named);
  if (mismatch && what.find(": At Most ") != std::string::npos) return Say(TText::OptionOnce, named);
  static const std::string kConvert = "Could not convert: ";
  if (dynamic_cast<const CLI::ConversionError*>(&e) && what.compare(0, kConvert.size(), kConvert) == 0) {
    std::string rest = what.substr(kConvert.size());
    size_t eq = rest.find(" = ");
    if (eq != std::string::npos) return Say(TText::FlagNoValue, rest.substr(0, eq), rest.substr(eq + 3));
  }
  return Say(TText::ArgsNotUnderstood, what);
}

// The --lang of a command line, read before it is parsed; English when it
// names none, or a language the host does not have.
std::string LangOfArgs(int argc, char** argv) {
  std::string lang;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc)
      lang = argv[++i];
    else if (std::strncmp(argv[i], "--lang=", 7) == 0)
      lang = argv[i] + 7;
  }
  return lang == "ru" ? lang : "en";
}

std::string DefaultModule() {
  char exe[MAX_PATH * 2];
  DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
  if (n == 0 || n >= sizeof exe) throw EHost(ExitNotFound, Say(TText::NoOwnFolder));
  return JoinPath(DirOf(std::string(exe, n)), JX_MODULE_FILE);
}

std::vector<std::string> ScriptLines(const std::string& arg) {
  std::string text = ReadFileBytes(DosPathOfArg(arg));
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return TextLines(text);
}

bool StdinIsTerminal() { return IsTerminal(STD_INPUT_HANDLE); }

}  // namespace

const std::vector<TCommand>& Commands() { return kCommands; }

const TCommand* FindCommand(const std::string& name) {
  for (const TCommand& c : kCommands)
    if (name == c.Name) return &c;
  return nullptr;
}

const char* Version() { return JX_VERSION; }

std::string UsageText(const std::string& command) {
  const TCommand* one = FindCommand(command);
  std::string u;
  if (one) {
    u = Say(TText::UsageCommandHead, Synopsis(*one)) + "\n\n" + Indented(UsageOf(*one), "  ");
    if (one->Usage == TText::UsagePanel) u += "\n" + PanelKeysText();
    if (one->Needs != TNeeds::Nothing) u += "\n" + Say(TText::UsageOptions) + "\n" + RunOptionsText();
  } else {
    u = Say(TText::UsageHead) + "\n\n" + Say(TText::UsageIntro) + "\n\n" + Say(TText::UsageCommands) + "\n";
    for (const TCommand& c : kCommands) u += "  " + Synopsis(c) + "\n" + Indented(UsageOf(c), "      ");
    u += "\n" + Say(TText::UsageRunOptions) + "\n" + RunOptionsText();
  }
  return u + "\n" + Say(TText::UsageExitCodes) + "\n";
}

TOptions ParseCommandLine(int argc, char** argv, bool& help, bool& version) {
  TOptions o;
  help = false;
  version = false;
  CLI::App app("zvenhost");
  // Help and errors are the host's own texts; "/name" is a file name, never
  // an option, on every system.
  app.set_help_flag();
  app.allow_windows_style_options(false);
  app.add_flag("--help,-h", help);
  app.add_flag("--version", version);
  std::vector<std::string> sets;
  app.add_option("--registry", o.Registry);
  app.add_option("--set", sets)->allow_extra_args(false);
  app.add_option("--module", o.Module);
  app.add_option("--module-dir", o.ModuleDir);
  app.add_option("--lang", o.Lang);
  app.add_option("--script", o.Script);
  app.add_flag("--trace", o.Trace);
  std::vector<std::string> stray;
  app.add_option("stray", stray);
  app.require_subcommand(0, 1);
  app.fallthrough();
  for (const TCommand& c : kCommands) {
    CLI::App* sub = app.add_subcommand(c.Name);
    sub->fallthrough();
    sub->allow_windows_style_options(false);
    sub->add_option("args", o.Args);
    if (c.Options & OptJson) sub->add_flag("--json", o.Json);
    if (c.Options & OptEdit) sub->add_flag("--edit", o.Edit);
    if (c.Options & OptRaw) sub->add_flag("--raw", o.Raw);
    if (c.Options & OptVerbose) sub->add_flag("--verbose", o.Verbose);
    if (c.Options & OptCommand) sub->add_option("--command", o.CommandLine);
    if (c.Options & OptNumber) sub->add_option("--number", o.Number);
    if (c.Options & OptFilter) {
      sub->add_flag("--errors", o.Report.Errors);
      sub->add_option("--type", o.Report.Type);
      sub->add_option("--number", o.Report.Number);
    }
    if (c.Options & OptGroupBy) sub->add_option("--group-by", o.Report.GroupBy)->allow_extra_args(false);
    if (c.Options & OptCsv) sub->add_flag("--csv", o.Report.Csv);
    if (c.Options & OptOutput) sub->add_option("--output", o.Report.Output);
    if (c.Options & OptHtml) sub->add_option("--html", o.Report.Html);
    if (c.Options & OptEncoding) sub->add_option("--encoding", o.Report.Encoding);
    if (c.Options & OptKeepFormulas) sub->add_flag("--keep-formulas", o.Report.KeepFormulas);
    if (c.Options & OptOut) sub->add_option("--out", o.OutDir);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    o.Command = CommandOfArgs(argc, argv);
    if (help || version) return o;
    throw EHost(ExitUsage, ParseErrorText(e, o.Command));
  }
  for (const TCommand& c : kCommands)
    if (app.got_subcommand(c.Name)) o.Command = c.Name;
  if (help || version) return o;
  if (o.Command.empty()) {
    if (!stray.empty()) throw EHost(ExitUsage, Say(TText::CommandUnknown, stray[0]));
    throw EHost(ExitUsage, Say(TText::NoCommand));
  }
  const TCommand& c = *FindCommand(o.Command);
  CLI::App* sub = app.get_subcommand(c.Name);
  if (c.Needs == TNeeds::Nothing)
    for (const char* run : {"--registry", "--set", "--module", "--module-dir", "--lang", "--script", "--trace"})
      if (app.count(run) > 0)
        throw EHost(ExitUsage, Say(TText::RunOptionRefused, o.Command, run));
  if ((c.Options & OptOut) && sub->count("--out") > 0 && o.OutDir.empty())
    throw EHost(ExitUsage, Say(TText::OptionNeedsFolder, "--out"));
  o.HasCommandLine = (c.Options & OptCommand) && sub->count("--command") > 0;
  o.HasNumber = (c.Options & OptNumber) && sub->count("--number") > 0;
  o.Report.HasType = (c.Options & OptFilter) && sub->count("--type") > 0;
  o.Report.HasNumber = (c.Options & OptFilter) && sub->count("--number") > 0;
  if ((c.Options & OptOutput) && sub->count("--output") > 0 && o.Report.Output.empty())
    throw EHost(ExitUsage, Say(TText::OptionNeedsFile, "--output"));
  if ((c.Options & OptHtml) && sub->count("--html") > 0 && o.Report.Html.empty())
    throw EHost(ExitUsage, Say(TText::OptionNeedsFile, "--html"));
  if (!stray.empty()) o.Args.insert(o.Args.end(), stray.begin(), stray.end());
  for (const std::string& s : sets) {
    size_t eq = s.find('=');
    if (eq == std::string::npos || eq == 0) throw EHost(ExitUsage, Say(TText::SetNeedsPair, s));
    o.Sets.emplace_back(s.substr(0, eq), s.substr(eq + 1));
  }
  if (o.Lang != "en" && o.Lang != "ru") throw EHost(ExitUsage, Say(TText::LangChoice));
  if (app.count("--registry") > 0 && o.Registry.empty()) throw EHost(ExitUsage, Say(TText::OptionNeedsFile, "--registry"));
  // A count below 0: at least one (files, folders).
  size_t want = static_cast<size_t>(c.ArgCount < 0 ? 1 : c.ArgCount);
  if (o.HasCommandLine && want > 0) --want;
  if (o.HasNumber && want > 0) --want;
  if (c.ArgCount < 0 ? o.Args.size() < want : o.Args.size() != want)
    throw EHost(ExitUsage, Say(TText::ArgCount, o.Command, Num(static_cast<long long>(want)),
                               Num(static_cast<long long>(o.Args.size()))));
  o.Report.Files = o.Args;
  o.Report.Json = o.Json;
  return o;
}

namespace {

// The command's failure as its exit code, and its message as one line on the
// error stream after what the command wrote on its output.
template <class F>
int ExitCodeOf(F run) {
  int code = ExitOk;
  try {
    code = run();
  } catch (const EHost& e) {
    FlushStdout();
    Note(e.what());
    code = e.Code;
  } catch (const std::exception& e) {
    FlushStdout();
    Note(e.what());
    code = ExitHostFailure;
  }
  // A run a signal stopped has said so: what is left is its clean-up.
  if (Interrupted()) EndingByItself();
  return code;
}

// The module as the run options name it: its file, the folder the host says
// it lives in, and the name the host reports for it.
struct TModulePlace {
  std::string Path, Dir, Name;
};

TModulePlace PlaceOf(const TOptions& o, const TCommand& cmd) {
  TModulePlace m;
  m.Path = o.Module.empty() ? DefaultModule() : DosPathOfArg(o.Module);
  // The reports read the module's folder alone: they run without the module.
  if (cmd.Needs == TNeeds::Module && !IsFile(m.Path))
    throw EHost(ExitNotFound, Say(TText::NoModule, ShownPath(m.Path)));
  m.Dir = o.ModuleDir.empty() ? DirOf(m.Path) : DosPathOfArg(o.ModuleDir);
  if (!IsDir(m.Dir)) throw EHost(ExitNotFound, Say(TText::NoModuleFolder, ShownPath(m.Dir)));
  m.Name = o.ModuleDir.empty() ? m.Path : JoinPath(m.Dir, NameOf(m.Path));
  if (m.Name.size() >= MAX_PATH)
    throw EHost(ExitUsage, "the module's path is longer than the host's " + std::to_string(MAX_PATH - 1) +
                               " characters");
  return m;
}

// The host of this command set up as its options say: the store (or the
// overlay of --set, which goes when overlay does its clean-up), where boxes
// are shown, the script's answers or the terminal's, Ctrl+C.
void SetUpHost(const TOptions& o, const TModulePlace& module, TCleanup& overlay) {
  const bool config = o.Command == "config";
  const bool panel = o.Command == "panel";
  THostSetup s;
  s.ModuleName = module.Name;
  s.ModuleDir = module.Dir;
  s.Language = o.Lang == "ru" ? "Russian" : "English";
  s.RootKey = SelectStore(o.Registry);
  s.Screen = config ? stdout : stderr;
  s.ShowProgress = config;
  s.ProgressLine = !config && !panel && IsTerminal(STD_ERROR_HANDLE);
  s.Trace = o.Trace;
  TScript& script = Host().Script;
  if (!o.Script.empty())
    script.Load(ScriptLines(o.Script), s.Screen);
  else
    script.SetInteractive(StdinIsTerminal(), s.Screen);
#ifndef _WIN32
  // Esc on the terminal reaches the module's progress box as it would on
  // the console.
  if (!config && !panel && o.Script.empty() && StdinIsTerminal()) {
    WinAttachTerminalInput(TRUE);
    script.SetTerminalKeys(true);
  }
#endif
  // The reports read the file without the module: Esc on the terminal (the
  // console) reaches them through the host, as it reaches the module's
  // progress box in a listing.
  const bool report = o.Command == "check" || o.Command == "export" || o.Command == "diff";
  WatchEscape(report && o.Script.empty() && StdinIsTerminal());
  if (!o.Sets.empty()) {
    for (const auto& kv : o.Sets)
      if (SwitchGivenOffWord(kv.first, kv.second)) Note(Say(TText::SetSwitchWordIsOn, kv.first, kv.second));
    std::vector<std::pair<std::string, std::string>> sets;
    for (const auto& kv : o.Sets) sets.emplace_back(ArgText(kv.first, CpOem), ArgText(kv.second, CpOem));
    s.RootKey = UseOverlay(s.RootKey, sets, overlay);
  }
  UseSetup(s);
  script.FeedKeys();
}

// What the run has to say once the command is done: script lines left over,
// --set names the module never read, a Save that went to the overlay.
void SayAfterRun(const TOptions& o) {
  const TScript& script = Host().Script;
  if (script.HasScript() && script.Unused() > 0)
    Note(std::to_string(script.Unused()) + " script line(s) left unused");
  std::vector<std::string> unread;
  if (SetsNeverRead(unread))
    for (const auto& name : unread) Note(Say(TText::SetNeverRead, ToUtf8(name, CpOem)));
  std::string where;
  if (o.Command == "config" && OverlaySaved(where)) Note(Say(TText::SetSavedToOverlay, where));
  FlushStdout();
}

}  // namespace

int RunCommand(const TOptions& o) {
  const TCommand& cmd = *FindCommand(o.Command);
  if (cmd.Needs == TNeeds::Nothing)
    return ExitCodeOf([&] {
      THostRun run(o, nullptr);
      return cmd.Run(run);
    });
  // Everything of this command goes with its scope: its context, the overlay
  // of its --set (after the module is unloaded), its temporary files.
  TCommandContext context;
  TCleanup overlay;
  SetHostLanguage(o.Lang);
  SetShowDetails(o.Verbose || o.Trace);
  return ExitCodeOf([&] {
    // The host's very first act: every file name from here on is OEM.
    SetFileApisToOEM();
    const TModulePlace place = PlaceOf(o, cmd);
    SetUpHost(o, place, overlay);
    int code = ExitOk;
    if (cmd.Needs == TNeeds::Module) {
      THostModule module(place.Path);
      THostRun run(o, &module);
      code = cmd.Run(run);
      ReportLeftovers();
    } else {
      THostRun run(o, nullptr);
      code = cmd.Run(run);
    }
    SayAfterRun(o);
    // A save the store refused (a read-only folder, a full disk) fails the
    // run with its message, whatever the module made of it.
    CheckStoreChanges();
    return code;
  });
}

int RunArgs(int argc, char** argv) {
  // The language is known before anything is said: the help and the
  // parser's errors are in it too.
  SetHostLanguage(LangOfArgs(argc, argv));
  bool help = false, version = false;
  TOptions o;
  try {
    o = ParseCommandLine(argc, argv, help, version);
  } catch (const EHost& e) {
    Note(e.what());
    return e.Code;
  }
  // What stdout still holds is written before the run counts as done: a
  // full disk found there is the run's error too.
  if (help) {
    Out(stdout, UsageText(o.Command));
    return FinishStdout(ExitOk);
  }
  if (version) {
    Out(stdout, std::string("zvenhost ") + Version() + "\n");
    return FinishStdout(ExitOk);
  }
  return FinishStdout(RunCommand(o));
}

}  // namespace host
