// The ten functions the host finds by name. This layer keeps the host's
// records, answers the host's questions from the settings, opens panels and
// hands every panel call to its TPlugin. Each function runs its work through
// AnswerHost (plugin/boundary.h) and states there what the host gets when the
// work fails and when it is cancelled.
#include <windows.h>

#include <list>
#include <string>

#include "config/config.h"
#include "far/far.h"
#include "jxzven/jxzven.h"
#include "main/tplugin.h"
#include "mess/mess.h"
#include "plugin/boundary.h"
#include "plugin/plugin.h"
#include "xxlib/xxstr.h"
#include "zven/zven.h"

namespace {

// Menu entries handed to the host: all three are the module's title. The
// host reads the arrays after GetPluginInfo returns, so they are static.
const char* DiskMenuText = nullptr;
const char* PluginMenuText = nullptr;
const char* ConfigMenuText = nullptr;
const char* DiskMenuStrings[1];
const char* PluginMenuStrings[1];
const char* PluginConfigStrings[1];

// Every command prefix ever handed out stays alive: the host may keep the
// pointer from an earlier GetPluginInfo while the settings dialog has already
// changed the value.
std::list<std::string>& PrefixTexts() {
  static std::list<std::string> texts;
  return texts;
}

const char* KeepPrefix(const std::string& prefix) {
  auto& texts = PrefixTexts();
  if (texts.empty() || texts.back() != prefix) texts.push_back(prefix);
  return texts.back().c_str();
}

// The host's message texts are freed when the user switches its interface
// language, so they are fetched again whenever they are handed out.
void FetchMenuTexts() {
  DiskMenuText = Msg(MsgTitle);
  PluginMenuText = Msg(MsgTitle);
  ConfigMenuText = Msg(MsgTitle);
}

// The host's answers for "no panel" and for "the user cancelled the opening".
HANDLE NoPanel() { return INVALID_HANDLE_VALUE; }
HANDLE OpenCancelled() { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-2)); }

TPlugin* PanelOf(HANDLE hPlugin) {
  if (hPlugin == nullptr || hPlugin == INVALID_HANDLE_VALUE) return nullptr;
  return static_cast<TPlugin*>(hPlugin);
}

}  // namespace

extern "C" {

void WINAPI SetStartupInfo(const PluginStartupInfo* Info) {
  AnswerHost([&] {
    SetFarStartupInfo(Info);
    LoadOptions();
    FetchMenuTexts();
  });
}

void WINAPI GetPluginInfo(PluginInfo* Info) {
  AnswerHost([&] {
    if (Info == nullptr) return;
    Info->StructSize = sizeof(PluginInfo);
    Info->Flags = 0;
    // Note the inverted sense: the setting offers the entry, the flag hides it.
    if (!IsOn(Setting::Allow_OPEN_PLUGINSMENU)) Info->Flags |= PF_DISABLEPANELS;
    if (IsOn(Setting::Allow_OPEN_EDITOR)) Info->Flags |= PF_EDITOR;
    if (IsOn(Setting::Allow_OPEN_VIEWER)) Info->Flags |= PF_VIEWER;
    if (IsOn(Setting::Allow_OPEN_COMMANDLINE)) Info->CommandPrefix = KeepPrefix(SettingText(Setting::CommandPrefix));
    FetchMenuTexts();
    if (IsOn(Setting::Allow_OPEN_DISKMENU)) {
      DiskMenuStrings[0] = DiskMenuText;
      Info->DiskMenuStrings = DiskMenuStrings;
      Info->DiskMenuStringsNumber = 1;
    }
    PluginMenuStrings[0] = PluginMenuText;
    Info->PluginMenuStrings = PluginMenuStrings;
    Info->PluginMenuStringsNumber = 1;
    PluginConfigStrings[0] = ConfigMenuText;
    Info->PluginConfigStrings = PluginConfigStrings;
    Info->PluginConfigStringsNumber = 1;
  });
}

HANDLE WINAPI OpenPlugin(int OpenFrom, INT_PTR Item) {
  // Every refusal is silent, the silent abort included.
  return AnswerHost<HANDLE>({NoPanel(), NoPanel()}, [&]() -> HANDLE {
    // Only the command line opens a panel; the menus offer nothing to open.
    if (OpenFrom != OPEN_COMMANDLINE) return NoPanel();
    if (!IsOn(Setting::Allow_OPEN_COMMANDLINE)) return NoPanel();
    const char* typed = reinterpret_cast<const char*>(Item);
    // The host quotes a name with blanks when it puts it on the command
    // line, so one pair of quotes around the typed text is taken off.
    std::string text = UnquoteStr(Trim(typed != nullptr ? std::string(typed) : std::string()));
    std::string path = ResolvePath(PanelCurDir(true), text);
    return static_cast<HANDLE>(new TPlugin(path));
  });
}

HANDLE WINAPI OpenFilePlugin(char* Name, const unsigned char* Data, int DataSize) {
  return AnswerHost<HANDLE>({NoPanel(), OpenCancelled()}, [&]() -> HANDLE {
    if (!IsOn(Setting::Allow_OPEN_FILE)) return NoPanel();
    // The host's buffer need not end with a zero, so the magic is tested on a
    // bounded copy of at most its first bytes.
    if (Data == nullptr || DataSize < 6 || Name == nullptr) return NoPanel();
    char head[7] = {};
    for (int i = 0; i < 6; ++i) head[i] = static_cast<char>(Data[i]);
    if (!IsZvenData(head)) return NoPanel();
    return static_cast<HANDLE>(new TPlugin(Name));
  });
}

void WINAPI GetOpenPluginInfo(HANDLE hPlugin, OpenPluginInfo* Info) {
  AnswerHost([&] {
    TPlugin* panel = PanelOf(hPlugin);
    if (panel != nullptr && Info != nullptr) panel->DescribePanel(Info);
  });
}

int WINAPI GetFindData(HANDLE hPlugin, PluginPanelItem** pPanelItem, int* pItemsNumber, int OpMode) {
  // 0 is "no list" whatever the reason: Esc, find mode or an error.
  return AnswerHost<int>({0, 0}, [&] {
    TPlugin* panel = PanelOf(hPlugin);
    if (panel == nullptr || pPanelItem == nullptr || pItemsNumber == nullptr) return 0;
    return panel->ListDocs(pPanelItem, pItemsNumber, OpMode);
  });
}

void WINAPI FreeFindData(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber) {
  AnswerHost([&] {
    TPlugin* panel = PanelOf(hPlugin);
    if (panel != nullptr) panel->FreeDocList(PanelItem, ItemsNumber);
  });
}

int WINAPI GetFiles(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber, int Move, char* DestPath,
                    int OpMode) {
  // 0 tells the host there is no page to show, cancelled or failed alike.
  return AnswerHost<int>({0, 0}, [&] {
    TPlugin* panel = PanelOf(hPlugin);
    if (panel == nullptr || PanelItem == nullptr || DestPath == nullptr) return 0;
    return panel->RenderDoc(PanelItem, ItemsNumber, DestPath, OpMode);
  });
}

void WINAPI ClosePlugin(HANDLE hPlugin) {
  AnswerHost([&] { delete PanelOf(hPlugin); });
}

int WINAPI Configure(int ItemNumber) {
  // The host redraws nothing for 0, and the dialogs have done their drawing.
  return AnswerHost<int>({0, 0}, [&] {
    ConfigMenu();
    return 0;
  });
}

}  // extern "C"
