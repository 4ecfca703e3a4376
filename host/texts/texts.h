// zvenhost's own texts, in the operator's terms and in the language of the
// run (--lang en|ru): one table of them, each named.
#ifndef JX_HOST_TEXTS_TEXTS_H
#define JX_HOST_TEXTS_TEXTS_H

#include <string>
#include <vector>

namespace host {

enum class TText {
  NoSuchFile,
  IsFolder,
  NotAFile,
  FileChanged,
  NotDocuments,
  ModuleRefused,
  FileOpeningOff,
  OpenStopped,
  AnsweredZero,
  CommandLineRefused,
  NoPrefix,
  ListingCancelled,
  ListingRefused,
  NoPage,
  NoItem,
  NoNumber,
  ItemColumnCount,
  ItemNoColumnData,
  ItemUserBlock,
  Totals,
  TotalsUnreadable,
  TotalsNone,
  ListedOtherBytes,
  Tags,
  SetNeverRead,
  SetSwitchWordIsOn,
  SetSavedToOverlay,
  RegistryNotStore,
  RegistryNoFolder,
  RegistryIsFolder,
  NoModule,
  NoModuleFolder,
  ModuleNotLoaded,
  NoOwnFolder,
  NoFullPath,
  NoTempFolder,
  NoFolderIn,
  BatchNoOutputs,
  BatchEnded,
  PanelNeedsFile,
  PanelNeedsTerminal,
  CommandUnknown,
  NoCommand,
  SeeHelp,
  // The command line and its help.
  UsageHead,
  UsageCommandHead,
  UsageIntro,
  UsageCommands,
  UsageList,
  UsageView,
  UsageCheck,
  UsageExport,
  UsageDiff,
  UsageInfo,
  UsageConfig,
  UsagePanel,
  UsageBatch,
  UsageRunOptions,
  UsageOptions,
  UsageExitCodes,
  OptRegistry,
  OptSet,
  OptModule,
  OptModuleDir,
  OptLang,
  OptScript,
  OptTrace,
  OptHelp,
  ArgNotTaken,
  OptionUnknown,
  OptionNeedsValue,
  OptionOnce,
  FlagNoValue,
  ArgsNotUnderstood,
  ArgCount,
  SetNeedsPair,
  LangChoice,
  OptionNeedsFile,
  OptionNeedsFolder,
  RunOptionRefused,
  FiltersNeedFile,
  NumberInDigits,
  IndexFromZero,
  GroupByChoice,
  Or,
  ExportOneFormat,
  EncodingChoice,
  NoMatch,
  // The interactive panel's own texts.
  InfoTitle,
  InfoFile,
  InfoDocuments,
  InfoClean,
  InfoParseError,
  InfoTagErrors,
  InfoSumClean,
  InfoSumErrors,
  InfoUnreadable,
  InfoNoTotals,
  FilterShown,
  FilterNeedsReport,
  SearchText,
  PanelBoxTitle,
  PanelCancelled,
  ViewBoxTitle,
  PageNone,
  PanelReadAgain,
  FileKeepsChanging,
  ReadingFile,
  InfoBothErrors,
  ViewSearchTitle,
  ViewSearchPrompt,
  ViewNotFound,
  ViewNoFurther,
  LooksUtf8,
  BomRefused,
  KeyHelp,
  KeyView,
  KeyEdit,
  KeyErrors,
  KeyAll,
  KeySetup,
  KeyQuit,
  Count_
};

// "en" or "ru"; English until set.
void SetHostLanguage(const std::string& lang);
const std::string& HostLanguage();

// The text with %1 to %4 replaced by the arguments (UTF-8).
std::string Say(TText id, const std::string& a1 = std::string(), const std::string& a2 = std::string(),
                const std::string& a3 = std::string(), const std::string& a4 = std::string());

// Words that are one of a list, in the language of the run: "a, b or c".
std::string Alternatives(const std::vector<std::string>& words);

// The interface terms behind a message (an export and its answer), shown
// only to who asked for them with --verbose or --trace: " (what)" or "".
void SetShowDetails(bool on);
bool ShowsDetails();
std::string Detail(const std::string& what);

}  // namespace host

#endif  // JX_HOST_TEXTS_TEXTS_H
