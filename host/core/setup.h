// How the host of one run is set up: the module's name and folder, the
// interface language, the registry root, where the host shows its boxes and
// whether it traces the module's calls; and the writing of what it shows.
#ifndef JX_HOST_CORE_SETUP_H
#define JX_HOST_CORE_SETUP_H

#include <cstdio>
#include <string>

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
  TScript* Script = nullptr;
};

const THostSetup& Setup();
// The setup from now on (SetupHost gives the services a fresh start too).
void UseSetup(const THostSetup& setup);
// The interface language changes for the rest of the run.
void UseLanguage(const std::string& language);

// Text of a service trace line, when tracing.
void Trace(const std::string& text);
// Text on the screen stream, converted from the OEM page.
void Show(const std::string& utf8);
std::string Quote(const std::string& oemText);  // "..." in UTF-8 with escapes

}  // namespace host

#endif  // JX_HOST_CORE_SETUP_H
