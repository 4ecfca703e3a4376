// The host's side of the plugin interface: the startup record with every
// service the module may call, and the module's messages read from its
// language file. Services never let an exception reach the module's frames:
// a failure of the host ends the run (Fatal).
#ifndef JX_HOST_CORE_SERVICES_H
#define JX_HOST_CORE_SERVICES_H

#include <string>
#include <vector>

#include "far/far.h"
#include "host/core/context.h"
#include "host/core/module.h"

namespace host {

// The module's place in the host's plugin list: not 0, so a module that
// passes a constant instead of its ModuleNumber is caught.
constexpr int kModuleNumber = 1;

// Fills the startup record and the standard functions as the host hands them
// to SetStartupInfo (info.FSF points at fsf).
void MakeStartupInfo(PluginStartupInfo& info, FarStandardFunctions& fsf);

// SetStartupInfo with fresh temporaries, as the host does, when the module
// exports it.
void StartModule(THostModule& m);

// The module's messages as GetMsg serves them (the language file is read at
// the first use); ends the run when no language file exists.
const std::vector<std::string>& ModuleMessages();
// Whether the module's folder holds a language file (GetMsg would serve).
bool LangFileExists();
// The language file in use (empty before the first use).
std::string LangFilePath();
// The interface language changes: later GetMsg calls read the new language's
// file. Texts handed out before stay readable (the module may keep them),
// though no longer current.
void SwitchLanguage(const std::string& language);

// The user's editor ($VISUAL, else $EDITOR, else vi; notepad on Windows) as
// its command is written, and the editor run on a file (full Windows path,
// OEM) with the terminal given to it meanwhile: its exit code, or -1 when it
// could not be run.
std::string UserEditor();
int UiEditFile(const std::string& path);

// After the run: what the module left open (screens, dialogs) as notes.
void ReportLeftovers();

}  // namespace host

#endif  // JX_HOST_CORE_SERVICES_H
