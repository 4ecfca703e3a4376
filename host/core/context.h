// The host as one command meets it: how it is set up (the module, its
// folder, the language, the registry root, where boxes are shown, tracing),
// and all it keeps while the command runs: the script's answers, the
// module's messages, the screens and dialogs the module has open, the
// overlay of --set. Each command runs in a context of its own
// (TCommandContext), so it meets the host as a fresh start of the host
// would, and nothing of one command is left for the next.
#ifndef JX_HOST_CORE_CONTEXT_H
#define JX_HOST_CORE_CONTEXT_H

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/core/rules.h"
#include "host/core/script.h"

namespace host {

struct THostSetup {
  std::string ModuleName;    // ModuleName as reported: full Windows path, OEM
  std::string ModuleDir;     // the folder of the .lng and .hlf files
  std::string Language;      // interface and help language: "English", "Russian"
  std::string RootKey;       // the host's registry root for plugins
  FILE* Screen = stderr;     // where boxes, menus, dialogs and the editor are shown
  bool ShowProgress = false; // also show boxes without buttons (progress)
  bool ProgressLine = false; // show a box without buttons as one updating line on stderr
  bool Trace = false;        // every service call on the error stream
};

// The settings given for one run (store.h): the overlay they live on, and
// what the module did with them.
struct TOverlayState {
  bool On = false;
  std::string Where;     // for the user: the copy's file, or its registry branch
  std::string Root;      // the plugin root inside the overlay
  std::string Before;    // its settings as the run began
  std::vector<std::string> Names;  // the --set names, as given
  std::set<std::string> Read;      // the names the module asked for, folded
  bool Written = false;            // the module set a value
  bool Watched = false;
};

struct TDialog;  // a dialog the module has open (dialogs.cpp)
class TScreen;

struct THostContext {
  THostSetup Setup;
  TScript Script;
  // The module's messages, read from its language file at the first GetMsg;
  // the texts of a language switched away from stay readable, as the module
  // may keep them.
  std::vector<std::string> Messages;
  std::string LangFile;
  bool MessagesLoaded = false;
  std::vector<std::vector<std::string>> EarlierMessages;
  TScreens Screens;            // saved and not yet restored
  bool ProgressDrawn = false;  // a progress line stands on stderr
  std::vector<TDialog*> Dialogs;  // open, the newest last
  // While the interactive panel owns the console the services draw on it;
  // the screens saved there are the host's to free.
  bool UiActive = false;
  std::set<TScreen*> SavedScreens;
  TOverlayState Overlay;

  THostContext() = default;
  ~THostContext();
  THostContext(const THostContext&) = delete;
  THostContext& operator=(const THostContext&) = delete;
};

// The context of the command that runs; outside any command, one of its own.
THostContext& Host();

// A command's context, current from its construction to its end; the one
// before (a batch's) is current again after it. The host's language and the
// showing of details come back as they were too.
class TCommandContext {
 public:
  TCommandContext();
  ~TCommandContext();
  TCommandContext(const TCommandContext&) = delete;
  TCommandContext& operator=(const TCommandContext&) = delete;

 private:
  THostContext Own;
  THostContext* Outer;
  std::string OuterLanguage;
  bool OuterDetails;
};

const THostSetup& Setup();
void UseSetup(const THostSetup& setup);
// The interface language changes for the rest of the command.
void UseLanguage(const std::string& language);

// Text of a service trace line, when tracing.
void Trace(const std::string& text);
// Text on the screen stream, converted from the OEM page.
void Show(const std::string& utf8);
std::string Quote(const std::string& oemText);  // "..." in UTF-8 with escapes

}  // namespace host

#endif  // JX_HOST_CORE_CONTEXT_H
