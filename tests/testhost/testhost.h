// A scripted stand-in for the file manager, for unit tests of the module.
//
// A TestHost owns a PluginStartupInfo and a FarStandardFunctions whose
// services record every call with copies of its arguments and answer from a
// script: queues of results, or callbacks that act as the user (choose a menu
// item, edit dialog items and press buttons through the module's own dialog
// procedure, edit the file in the editor). Tests talk to the module through
// the real records and function pointers, never through its internals.
//
// Usage:
//   testhost::TestHost host;             // at most one at a time
//   host.Install();                      // SetFarStartupInfo with the host's records
//   host.MenuResults.push_back(2);       // the user will choose item 2
//   ... call the module ...
//   EXPECT_EQ(host.Menus.size(), 1u);    // what the module asked for
//   EXPECT_EQ(host.Menus[0].Items[0].Text, std::string("..."));
//
// The host is strict where the real one would misbehave: a wrong plugin
// number, GetMsg past the message table, restoring an unknown screen, a
// SendDlgMessage outside a running dialog, a call of a service that has no
// script here, or screens still saved when the host is destroyed, each add a
// test failure (ADD_FAILURE) and return a neutral answer.
//
// Like the real host, Install hands the records as temporaries and
// overwrites them right after SetFarStartupInfo returns: a module that kept a
// pointer to them reads garbage. Message texts live until SetLanguage, which
// frees them (as the host does on a language switch): sanitizer builds catch
// the use of a stale text.
//
// Console keys for the progress box and PeekKey go through the real console
// queue (WriteConsoleInputA): PushKey / PushMouse / ClearInput.
#ifndef JX_TESTS_TESTHOST_TESTHOST_H
#define JX_TESTS_TESTHOST_TESTHOST_H

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "far/far.h"
#include "host/core/rules.h"

namespace testhost {

// Host Message.
struct MessageCall {
  int PluginNumber = 0;
  DWORD Flags = 0;
  std::string HelpTopic;
  std::vector<std::string> Items;  // title, lines, buttons
  int ButtonsNumber = 0;
  int Result = 0;
};

// Host Menu.
struct MenuCall {
  int PluginNumber = 0;
  int X = 0, Y = 0, MaxHeight = 0;
  DWORD Flags = 0;
  std::string Title, Bottom, HelpTopic;
  bool TitleNull = false, BottomNull = false, HelpTopicNull = false;
  bool BreakKeysNull = true, BreakCodeNull = true;
  std::vector<FarMenuItem> Items;  // copies as passed
  int Result = -1;
};

// Host DialogEx (and Dialog, with Proc null).
struct DialogCall {
  int PluginNumber = 0;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::string HelpTopic;
  std::vector<FarDialogItem> Items;  // copies as passed
  DWORD Reserved = 0, Flags = 0;
  FARWINDOWPROC Proc = nullptr;
  LONG_PTR Param = 0;
  SMALL_RECT Rect{};  // the dialog's screen rectangle
  std::vector<FarDialogItem> ItemsAfter;  // as written back
  int Result = -1;
  bool CloseAccepted = true;  // what the procedure answered to DN_CLOSE
};

// One message that reached the module's dialog procedure, or the host's
// SendDlgMessage / DefDlgProc.
struct DlgMessage {
  int Msg = 0;
  int Param1 = 0;
  LONG_PTR Param2 = 0;
  LONG_PTR Result = 0;
};

// What the host's Editor and Viewer are called with. Contents is what the
// file held when the window was asked to open it.
struct FileWindowCall {
  std::string FileName, Title;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  DWORD Flags = 0;
  bool FileExisted = false;
  std::string Contents;
};

// Host Editor.
struct EditorCall : FileWindowCall {
  int StartLine = 0, StartChar = 0;
  int Result = 0;
};

// Host Viewer.
struct ViewerCall : FileWindowCall {};

struct ControlCall {
  HANDLE Plugin = nullptr;
  int Command = 0;
  void* Param = nullptr;
  int Result = 0;
};

// SaveScreen and RestoreScreen, in call order.
struct ScreenCall {
  bool Save = false;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // SaveScreen only
  HANDLE Handle = nullptr;  // given out, or asked to restore (null: re-read)
};

struct MkTempCall {
  std::string Prefix;
  bool PrefixNull = false;
  std::string Result;  // empty when it failed
};

class TestHost;

// A dialog while it runs: what a dialog callback acts on.
class Dialog {
 public:
  // The host's live copy of the items.
  std::vector<FarDialogItem>& Items() { return Live; }
  FarDialogItem& Item(int i) { return Live.at(static_cast<size_t>(i)); }
  const DialogCall& Call() const;
  HANDLE Handle() { return static_cast<HANDLE>(this); }
  SMALL_RECT Rect() const { return Call().Rect; }

  // Sends an event to the module's dialog procedure (DefDlgProc when it has
  // none) and returns its answer.
  LONG_PTR Send(int msg, int param1, LONG_PTR param2);

  // Sets an edit item's text as if the user typed it.
  void SetText(int i, const std::string& text);

  // The user presses item i: DN_BTNCLICK with 0 for a button, the new state
  // for a check box / radio button. Unless the procedure answers nonzero, a
  // check box toggles, a radio button turns on (its group mates off), and a
  // button gets Selected 1. True when that closes the dialog (a button
  // without DIF_BTNNOCLOSE whose click was not suppressed).
  bool Click(int i);

  // F1 on item i: DN_HELP with the dialog's help topic; the topic the
  // procedure answers, "" for none.
  std::string Help(int i);

  // The item the module asked to close with (DM_CLOSE), -1 when none.
  int CloseRequested = -1;
  // The item that has the focus (DM_SETFOCUS / DM_GETFOCUS, DN_HELP).
  int Focus = 0;

 private:
  friend class TestHost;
  TestHost* Host = nullptr;
  size_t Record = 0;  // index in Host->Dialogs
  FARWINDOWPROC Proc = nullptr;
  LONG_PTR Data = 0;  // DM_GETDLGDATA / DM_SETDLGDATA
  std::vector<FarDialogItem> Live;
  std::string HelpTopic;
};

class TestHost {
 public:
  TestHost();
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  // ---- set before Install / MakeStartupInfo
  int ModuleNumber = 7;
  std::string ModuleName;  // default: <TempDir>\jxzven.dll
  std::string RootKey = "Software\\Far\\Plugins";
  int ScreenWidth = 80, ScreenHeight = 25;

  // Hands the records to the module's SetFarStartupInfo, as temporaries.
  void Install();
  // Calls f with temporaries of the records (for an exported SetStartupInfo)
  // and scrambles them when f returns.
  void WithStartupInfo(const std::function<void(const PluginStartupInfo*)>& f);
  // The records as they would be handed over (FSF points into this host).
  PluginStartupInfo StartupInfo();

  // ---- messages (GetMsg)
  // Texts by id; an empty table answers "M<id>" for every id. Frees every
  // text handed out so far.
  void SetLanguage(const std::vector<std::string>& table);
  std::vector<int> GetMsgIds;  // ids asked for, in order

  // ---- scripts: callbacks win over queues; an empty queue gives the default
  std::deque<int> MessageResults;  // default -1
  std::function<int(const MessageCall&)> OnMessage;
  std::deque<int> MenuResults;  // default -1
  std::function<int(const MenuCall&)> OnMenu;
  std::deque<int> DialogResults;  // default -1 (Esc), used without OnDialog
  std::function<int(Dialog&)> OnDialog;
  std::deque<int> EditorResults;  // default EEC_NOT_MODIFIED
  // May change the file (WriteTextFile) and answers the editor's result.
  std::function<int(EditorCall&)> OnEditor;
  bool MkTempFails = false;
  // Chooses MkTemp's answer instead of a fresh name in TempDir (empty: fail).
  std::function<std::string(const std::string& prefix)> OnMkTemp;

  // The panels FCTL_GETPANELINFO / FCTL_GETANOTHERPANELINFO describe.
  PanelInfo ActivePanel{};
  PanelInfo PassivePanel{};
  // Puts dir into CurDir, cut to the field (260 bytes, no terminator when
  // it fills them).
  static void SetCurDir(PanelInfo& panel, const std::string& dir);
  int ControlResult = 1;
  std::function<int(ControlCall&)> OnControl;  // other commands

  // ---- records, in call order
  std::vector<MessageCall> Messages;
  std::vector<MenuCall> Menus;
  std::vector<DialogCall> Dialogs;
  std::vector<DlgMessage> ProcMessages;  // sent to the module's procedure
  std::vector<DlgMessage> SentMessages;  // module's SendDlgMessage
  std::vector<DlgMessage> DefProcMessages;  // module's DefDlgProc
  std::vector<EditorCall> Editors;
  std::vector<ViewerCall> Viewers;
  std::vector<ControlCall> Controls;
  std::vector<ScreenCall> Screens;
  std::vector<MkTempCall> MkTemps;
  // One line per service call, in order: "Message", "Menu", "DialogEx",
  // "SendDlgMessage 6", "DefDlgProc 4106", "Editor", "Viewer", "Control 1",
  // "SaveScreen", "RestoreScreen null", "RestoreScreen", "GetMsg 3",
  // "MkTemp", "AdvControl 0".
  std::vector<std::string> Log;

  // Screens saved and not yet restored.
  size_t OpenScreens() const { return Saved.Open(); }

  // ---- files and console
  // A folder of its own, removed with everything in it by the destructor.
  const std::string& TempDir() const { return Temp; }
  static bool ReadTextFile(const std::string& fileName, std::string& contents);
  static bool WriteTextFile(const std::string& fileName, const std::string& contents);
  static bool FileExists(const std::string& fileName);
  // Console input queue (GetStdHandle(STD_INPUT_HANDLE)). A Windows test
  // run without a console (wine under ctest) has none: tests that type keys
  // skip themselves then (GTEST_SKIP when HasConsoleInput is false).
  static bool HasConsoleInput();
  static void PushKey(WORD virtualKey, bool down = true);
  static void PushMouse();
  static void ClearInput();
  static DWORD PendingInput();

  // The one running host (null when none).
  static TestHost* Current();

 private:
  friend class Dialog;
  struct Services;

  void FillRecords(PluginStartupInfo& info, FarStandardFunctions& fsf);
  void CheckPluginNumber(int number, const char* service);
  const char* Text(int id);
  HANDLE NewScreen();
  std::string MakeTempName(const char* prefix);

  std::string Temp;
  unsigned TempCounter = 0;
  std::vector<std::string> Language;
  std::map<int, std::unique_ptr<char[]>> Texts;  // handed out, this language
  host::TScreens Saved;
  std::vector<Dialog*> Running;  // open dialogs, innermost last
};

}  // namespace testhost

#endif  // JX_TESTS_TESTHOST_TESTHOST_H
