// The host's side of the plugin interface: the startup record with every
// service the module may call, the module's messages read from its language
// file, and the host's dialog engine. Services never let an exception reach
// the module's frames: a failure of the host ends the run (Fatal).
#ifndef JX_HOST_HOSTSVC_H
#define JX_HOST_HOSTSVC_H

#include <cstdio>
#include <string>
#include <vector>

#include "far/far.h"
#include "host/hostscript.h"

namespace host {

// The module's place in the host's plugin list: not 0, so a module that
// passes a constant instead of its ModuleNumber is caught.
constexpr int kModuleNumber = 1;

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

void SetupHost(const THostSetup& setup);
const THostSetup& Setup();

// Fills the startup record and the standard functions as the host hands them
// to SetStartupInfo (info.FSF points at fsf).
void MakeStartupInfo(PluginStartupInfo& info, FarStandardFunctions& fsf);

// The module's messages as GetMsg serves them (the language file is read at
// the first use); ends the run when no language file exists.
const std::vector<std::string>& ModuleMessages();
// The language file in use (empty before the first use).
std::string LangFilePath();
// The interface language changes: later GetMsg calls read the new language's
// file. Texts handed out before stay readable (the module may keep them),
// though no longer current.
void SwitchLanguage(const std::string& language);

// Shows a help topic ("Topic" of the module's .hlf, ":Topic" of the host's).
void ShowHelpTopic(const std::string& topic);

// Text of a service trace line, when tracing.
void Trace(const std::string& text);
// Text on the screen stream, converted from the OEM page.
void Show(const std::string& utf8);
std::string Quote(const std::string& oemText);  // "..." in UTF-8 with escapes

// After the run: what the module left open (screens, dialogs) as notes.
void ReportLeftovers();

// The dialog engine (hostdlg.cpp).
int WINAPI HostDialogEx(int PluginNumber, int X1, int Y1, int X2, int Y2, const char* HelpTopic,
                        FarDialogItem* Item, int ItemsNumber, DWORD Reserved, DWORD Flags, FARWINDOWPROC DlgProc,
                        LONG_PTR Param);
int WINAPI HostDialog(int PluginNumber, int X1, int Y1, int X2, int Y2, const char* HelpTopic, FarDialogItem* Item,
                      int ItemsNumber);
LONG_PTR WINAPI HostSendDlgMessage(HANDLE hDlg, int Msg, int Param1, LONG_PTR Param2);
LONG_PTR WINAPI HostDefDlgProc(HANDLE hDlg, int Msg, int Param1, LONG_PTR Param2);
int OpenDialogs();

// How the host draws a dialog's items on the screen: rect is the dialog's
// place on it, texts the items' texts, focus the focused item and caret the
// cursor's place in a focused edit line.
struct TScreenDialogView {
  SMALL_RECT Rect;
  const std::vector<FarDialogItem>* Items;
  const std::vector<std::string>* Texts;
  int Focus;
  int Caret;
};
class TScreen;
void DrawDialog(TScreen& s, const TScreenDialogView& v);

}  // namespace host

// One boundary for every service: whatever goes wrong in the host ends the
// run here, before it could unwind into the module.
#define HOST_SERVICE_BEGIN try {
#define HOST_SERVICE_END(name)                                                        \
  }                                                                                   \
  catch (const host::EHost& e) {                                                      \
    host::Fatal(e.Code, std::string(name) + ": " + e.what());                         \
  }                                                                                   \
  catch (const std::exception& e) {                                                   \
    host::Fatal(host::ExitHostFailure, std::string(name) + ": " + e.what());          \
  }                                                                                   \
  catch (...) {                                                                       \
    host::Fatal(host::ExitHostFailure, std::string(name) + ": unexpected failure");   \
  }

#endif  // JX_HOST_HOSTSVC_H
