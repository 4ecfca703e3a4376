/*
 * Plays the host's side of the Far plugin interface inside a test. Constructing a TestHost makes
 * it the running one and gives it a temp folder; FillRecords then hands the module a table of
 * service functions. A service finds the running host through one global pointer, logs the call,
 * takes its answer from a test's handler or from a queue of prepared results, and keeps a record
 * the test can examine. Dialogs run without a screen: a handler acts as the user through Dialog,
 * whose items are written back to the caller at the end. One host may run at a time.
 */
#include "testhost/testhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/term/files.h"
#include "host/core/rules.h"
#include "plugin/plugin.h"

namespace testhost {

namespace {

// The services are plain functions with no context argument, so this pointer is their way to the
// host. The constructor sets it and the destructor clears it.
TestHost* TheHost = nullptr;

// Turns null into an empty text. Where a test must tell the two apart, the call's record carries a
// separate null flag.
std::string OrEmpty(const char* s) { return s ? std::string(s) : std::string(); }

// Hands out prepared answers in the order they were queued, and the default once the queue is
// empty: with 2 and 0 queued for menus, a third menu gets -1.
template <typename T>
T Pop(std::deque<T>& queue, T def) {
  if (queue.empty()) return def;
  T v = queue.front();
  queue.pop_front();
  return v;
}

// Cuts the text to fit and terminates it: ten characters into a buffer of eight leave seven and
// the zero. The size must be at least 1, since size - 1 is unsigned.
void CopyCut(char* dest, size_t size, const std::string& text) {
  size_t n = std::min(text.size(), size - 1);
  std::memcpy(dest, text.data(), n);
  dest[n] = '\0';
}

// Services the scripts do not cover: a call is a test failure, answered
// with a zero value.
template <typename F, int Id>
struct Unexpected;

// Takes the function pointer type apart to build a function of exactly that signature. Id has no
// other use than to make a separate type, and so a separate name, for each field.
template <typename R, typename... A, int Id>
struct Unexpected<R(WINAPI*)(A...), Id> {
  // The name sits in a static of this instantiation, because Call receives just the module's
  // arguments and could not otherwise say which service it stands for.
  static const char*& Name() {
    static const char* name = "";
    return name;
  }
  static R WINAPI Call(A...) {
    ADD_FAILURE() << "the module called the host service " << Name() << ", which the test host does not offer";
    return R();
  }
};

// Functions with an ellipsis do not match the pattern above and need their own; they also use the
// C calling convention.
template <typename R, typename... A, int Id>
struct Unexpected<R(__cdecl*)(A..., ...), Id> {
  static const char*& Name() {
    static const char* name = "";
    return name;
  }
  static R __cdecl Call(A..., ...) {
    ADD_FAILURE() << "the module called the host service " << Name() << ", which the test host does not offer";
    return R();
  }
};

// The first argument serves to deduce the field's type and its value is ignored; the name must be
// stored before the module can call the stub.
template <int Id, typename F>
F Stub(F, const char* name) {
  Unexpected<F, Id>::Name() = name;
  return &Unexpected<F, Id>::Call;
}

// __COUNTER__ grows with each use, so two fields of the same type still get separate stubs.
// Without it they would share one, and a failure would name the field filled last.
#define JX_UNEXPECTED(rec, field) ((rec).field = Stub<__COUNTER__>((rec).field, #field))

}  // namespace

// ------------------------------------------------------------------ Dialog

const DialogCall& Dialog::Call() const { return Host->Dialogs.at(Record); }

// Passes a message to the dialog procedure, or answers as the host would when there is none: the
// given topic for help, consent for closing, zero otherwise. The message is recorded after the
// answer, so that the entry can hold it.
LONG_PTR Dialog::Send(int msg, int param1, LONG_PTR param2) {
  LONG_PTR result = 0;
  if (Proc) {
    result = Proc(Handle(), msg, param1, param2);
  } else if (msg == DN_HELP) {
    // No procedure: the host's own default answers.
    result = param2;
  } else if (msg == DN_CLOSE) {
    result = TRUE;
  }
  Host->ProcMessages.push_back(DlgMessage{msg, param1, param2, result});
  return result;
}

// Changes the live item directly and cuts the text to the field. The dialog procedure is not told;
// a test that wants it to know has to send the message itself.
void Dialog::SetText(int i, const std::string& text) { CopyCut(Item(i).Data, sizeof Item(i).Data, text); }

// Returns true when the click would close the dialog, which is the case just for a button without
// DIF_BTNNOCLOSE. It does not close anything: the handler decides what to return.
bool Dialog::Click(int i) {
  // Worked out before the message goes out, because the procedure is given the state the item is
  // about to take, not the one it has.
  LONG_PTR state = host::ClickedState(Item(i));
  Focus = i;
  // A non-zero answer means the procedure dealt with the click, so the item keeps its state and
  // the dialog stays open.
  if (Send(DN_BTNCLICK, i, state) != 0) return false;
  FarDialogItem& it = Item(i);  // the procedure may have changed the items
  if (it.Type == DI_CHECKBOX) {
    it.Selected = state;
    return false;
  }
  if (it.Type == DI_RADIOBUTTON) {
    // Gets the whole item list, since choosing one radio button affects the others of its group.
    host::SelectRadio(Live, static_cast<size_t>(i));
    return false;
  }
  if (it.Type == DI_BUTTON && !(it.Flags & DIF_BTNNOCLOSE)) {
    it.Selected = 1;
    return true;
  }
  return false;
}

// Moves the focus to the item and asks for its help topic. The answer is an address carried in an
// integer; zero becomes an empty text, and anything else must point to a terminated string.
std::string Dialog::Help(int i) {
  Focus = i;
  LONG_PTR topic = Send(DN_HELP, i, reinterpret_cast<LONG_PTR>(HelpTopic.c_str()));
  return topic ? std::string(reinterpret_cast<const char*>(topic)) : std::string();
}

// ---------------------------------------------------------------- services

struct TestHost::Services {
  // Reports a call made while no host exists. It can still return null, so each service checks and
  // leaves with a harmless value instead of crashing the test run.
  static TestHost* Host(const char* service) {
    if (!TheHost) ADD_FAILURE() << "host service " << service << " called with no test host running";
    return TheHost;
  }

  // Looks through the dialogs now open, nested ones included. A handle kept from a dialog that has
  // ended is not found and fails the test.
  static Dialog* DialogOf(TestHost* h, HANDLE hDlg, const char* service) {
    for (Dialog* d : h->Running)
      if (d->Handle() == hDlg) return d;
    ADD_FAILURE() << service << " with a handle that is no running dialog";
    return nullptr;
  }

  static int WINAPI Message(int PluginNumber, DWORD Flags, const char* HelpTopic, const char* const* Items,
                            int ItemsNumber, int ButtonsNumber) {
    TestHost* h = Host("Message");
    if (!h) return -1;
    h->Log.push_back("Message");
    h->CheckPluginNumber(PluginNumber, "Message");
    MessageCall call;
    call.PluginNumber = PluginNumber;
    call.Flags = Flags;
    call.HelpTopic = OrEmpty(HelpTopic);
    if (ItemsNumber > 0 && !Items) ADD_FAILURE() << "Message with " << ItemsNumber << " lines and no array";
    // The array is tested in the loop condition as well, so a null array with a positive count
    // fails the test but is not read. A null line is recorded as empty.
    for (int i = 0; Items && i < ItemsNumber; ++i) {
      if (!Items[i]) ADD_FAILURE() << "Message line " << i << " is null";
      call.Items.push_back(OrEmpty(Items[i]));
    }
    call.ButtonsNumber = ButtonsNumber;
    // A handler takes precedence and leaves the queue untouched. The call is recorded afterwards,
    // so during the handler the list does not yet contain it.
    call.Result = h->OnMessage ? h->OnMessage(call) : Pop(h->MessageResults, -1);
    h->Messages.push_back(call);
    return call.Result;
  }

  static int WINAPI Menu(int PluginNumber, int X, int Y, int MaxHeight, DWORD Flags, const char* Title,
                         const char* Bottom, const char* HelpTopic, const int* BreakKeys, int* BreakCode,
                         const FarMenuItem* Item, int ItemsNumber) {
    TestHost* h = Host("Menu");
    if (!h) return -1;
    h->Log.push_back("Menu");
    h->CheckPluginNumber(PluginNumber, "Menu");
    MenuCall call;
    call.PluginNumber = PluginNumber;
    call.X = X;
    call.Y = Y;
    call.MaxHeight = MaxHeight;
    call.Flags = Flags;
    call.Title = OrEmpty(Title);
    call.TitleNull = Title == nullptr;
    call.Bottom = OrEmpty(Bottom);
    call.BottomNull = Bottom == nullptr;
    call.HelpTopic = OrEmpty(HelpTopic);
    call.HelpTopicNull = HelpTopic == nullptr;
    call.BreakKeysNull = BreakKeys == nullptr;
    call.BreakCodeNull = BreakCode == nullptr;
    if (ItemsNumber > 0 && !Item) ADD_FAILURE() << "Menu with " << ItemsNumber << " items and no array";
    for (int i = 0; Item && i < ItemsNumber; ++i) {
      // The text is an array inside the item, and its zero has to lie within that array, or later
      // reading would run past the end.
      if (!std::memchr(Item[i].Text, 0, sizeof Item[i].Text)) ADD_FAILURE() << "menu item " << i << " unterminated";
      // Items are copied by value, so the record outlives the module's array.
      call.Items.push_back(Item[i]);
    }
    call.Result = h->OnMenu ? h->OnMenu(call) : Pop(h->MenuResults, -1);
    h->Menus.push_back(call);
    return call.Result;
  }

  static int WINAPI DialogEx(int PluginNumber, int X1, int Y1, int X2, int Y2, const char* HelpTopic,
                             FarDialogItem* Item, int ItemsNumber, DWORD Reserved, DWORD Flags,
                             FARWINDOWPROC DlgProc, LONG_PTR Param) {
    TestHost* h = Host("DialogEx");
    if (!h) return -1;
    h->Log.push_back("DialogEx");
    h->CheckPluginNumber(PluginNumber, "DialogEx");
    DialogCall call;
    call.PluginNumber = PluginNumber;
    call.X1 = X1;
    call.Y1 = Y1;
    call.X2 = X2;
    call.Y2 = Y2;
    call.HelpTopic = OrEmpty(HelpTopic);
    if (ItemsNumber > 0 && !Item) ADD_FAILURE() << "DialogEx with " << ItemsNumber << " items and no array";
    // Copied before anything runs: this is how the module passed the items, to compare later with
    // ItemsAfter.
    if (Item && ItemsNumber > 0) call.Items.assign(Item, Item + ItemsNumber);
    call.Reserved = Reserved;
    call.Flags = Flags;
    call.Proc = DlgProc;
    call.Param = Param;
    // A negative far corner is refused as a failed dialog. The call is still recorded, but no
    // procedure runs and the module's items are not written to.
    if (X2 < 0 || Y2 < 0) {
      call.Result = -1;
      h->Dialogs.push_back(call);
      return -1;
    }
    call.Rect = host::DialogRect(X1, Y1, X2, Y2, h->ScreenWidth, h->ScreenHeight);
    // Recorded before the dialog runs, unlike messages and menus, because Dialog::Call looks the
    // record up meanwhile. An index is kept and not a reference, as nested dialogs add to the same
    // list.
    h->Dialogs.push_back(call);
    const size_t index = h->Dialogs.size() - 1;

    Dialog dlg;
    dlg.Host = h;
    dlg.Record = index;
    dlg.Proc = DlgProc;
    // The dialog works on its own copy; the module's array stays as it was until the dialog ends.
    dlg.Live = h->Dialogs[index].Items;
    dlg.HelpTopic = call.HelpTopic;
    for (size_t i = 0; i < dlg.Live.size(); ++i)
      if (dlg.Live[i].Focus) dlg.Focus = static_cast<int>(i);
    h->Running.push_back(&dlg);
    // Takes the dialog off the list on leaving, even by an exception from a handler, so no pointer
    // to this local object remains. Nested dialogs end first, so the last entry is this one.
    struct Unwind {
      std::vector<Dialog*>& Open;
      ~Unwind() { Open.pop_back(); }
    } unwind{h->Running};

    // Sent once the dialog is on the running list, so that the procedure can already use its
    // handle to send messages back.
    dlg.Send(DN_INITDIALOG, dlg.Focus, Param);
    int result = h->OnDialog ? h->OnDialog(dlg) : Pop(h->DialogResults, -1);
    // A refusal is noted in CloseAccepted but does not keep the dialog open: the result is
    // returned either way.
    bool accepted = dlg.Send(DN_CLOSE, result, 0) != 0;

    // The host writes every field of every item back.
    for (size_t i = 0; i < dlg.Live.size(); ++i) {
      FarDialogItem item = dlg.Live[i];
      // A right edge left of the left one is raised to it: X1 5 with X2 0 comes back as X2 5.
      if (item.X2 < item.X1) item.X2 = item.X1;
      Item[i] = item;
      h->Dialogs[index].ItemsAfter.push_back(item);
    }
    h->Dialogs[index].Result = result;
    h->Dialogs[index].CloseAccepted = accepted;
    return result;
  }

  // The older call is the extended one with no procedure, flags or parameter. It therefore appears
  // in the log as DialogEx.
  static int WINAPI DialogPlain(int PluginNumber, int X1, int Y1, int X2, int Y2, const char* HelpTopic,
                                FarDialogItem* Item, int ItemsNumber) {
    return DialogEx(PluginNumber, X1, Y1, X2, Y2, HelpTopic, Item, ItemsNumber, 0, 0, nullptr, 0);
  }

  // Answers from the dialog's live state without passing the message to the dialog procedure. An
  // unknown handle fails the test and gets zero.
  static LONG_PTR WINAPI SendDlgMessage(HANDLE hDlg, int Msg, int Param1, LONG_PTR Param2) {
    TestHost* h = Host("SendDlgMessage");
    if (!h) return 0;
    h->Log.push_back("SendDlgMessage " + std::to_string(Msg));
    LONG_PTR result = 0;
    Dialog* d = DialogOf(h, hDlg, "SendDlgMessage");
    if (d) result = Answer(*d, Msg, Param1, Param2);
    h->SentMessages.push_back(DlgMessage{Msg, Param1, Param2, result});
    return result;
  }

  static LONG_PTR Answer(Dialog& d, int Msg, int Param1, LONG_PTR Param2) {
    // An index outside the items gives a null item here, and the cases that need an item then
    // answer zero. This keeps the bounds check in one place.
    const bool valid = Param1 >= 0 && static_cast<size_t>(Param1) < d.Live.size();
    FarDialogItem* item = valid ? &d.Live[Param1] : nullptr;
    switch (Msg) {
      case DM_GETDLGRECT:
        if (!Param2) return FALSE;
        *reinterpret_cast<SMALL_RECT*>(Param2) = d.Rect();
        return TRUE;
      case DM_GETDLGITEM:
        if (!item || !Param2) return FALSE;
        *reinterpret_cast<FarDialogItem*>(Param2) = *item;
        return TRUE;
      case DM_SETDLGITEM:
        if (!item || !Param2) return FALSE;
        *item = *reinterpret_cast<const FarDialogItem*>(Param2);
        return TRUE;
      case DM_GETCHECK:
        return item ? item->Selected : 0;
      case DM_SETCHECK: {
        if (!item) return 0;
        // The previous state is the answer, so it has to be read before it is overwritten.
        LONG_PTR old = item->Selected;
        item->Selected = Param2;
        return old;
      }
      case DM_GETTEXTLENGTH:
        return item ? static_cast<LONG_PTR>(std::strlen(item->Data)) : 0;
      case DM_GETTEXTPTR:
        if (!item) return 0;
        // Copies the text with its zero and no length limit, so the buffer must hold the length
        // plus one. A null buffer asks for the length alone.
        if (Param2) std::strcpy(reinterpret_cast<char*>(Param2), item->Data);
        return static_cast<LONG_PTR>(std::strlen(item->Data));
      case DM_SETTEXTPTR:
        if (!item) return FALSE;
        CopyCut(item->Data, sizeof item->Data, OrEmpty(reinterpret_cast<const char*>(Param2)));
        return TRUE;
      case DM_CLOSE:
        // Just a note for the handler: DialogEx ends when the handler returns, so a handler that
        // wants to honour the request has to look at it.
        d.CloseRequested = Param1;
        return TRUE;
      case DM_SETFOCUS:
        if (!item) return FALSE;
        d.Focus = Param1;
        return TRUE;
      case DM_GETFOCUS:
        return d.Focus;
      case DM_ENABLE:
        return item ? host::SwitchItemFlag(*item, DIF_DISABLE, Param2) : 0;
      case DM_SHOWITEM:
        return item ? host::SwitchItemFlag(*item, DIF_HIDDEN, Param2) : 0;
      case DM_GETDLGDATA:
        return d.Data;
      case DM_SETDLGDATA: {
        LONG_PTR old = d.Data;
        d.Data = Param2;
        return old;
      }
      // Nothing is drawn here, so these are accepted without effect.
      case DM_ENABLEREDRAW:
      case DM_REDRAW:
      case DM_SHOWDIALOG:
        return TRUE;
      default:
        return 0;
    }
  }

  static LONG_PTR WINAPI DefDlgProc(HANDLE hDlg, int Msg, int Param1, LONG_PTR Param2) {
    TestHost* h = Host("DefDlgProc");
    if (!h) return 0;
    h->Log.push_back("DefDlgProc " + std::to_string(Msg));
    // Called for its check alone: an unknown handle fails the test, yet the default answer is
    // still given.
    DialogOf(h, hDlg, "DefDlgProc");
    LONG_PTR result = host::DefaultDialogAnswer(Msg, Param2);
    h->DefProcMessages.push_back(DlgMessage{Msg, Param1, Param2, result});
    return result;
  }

  // The text returned belongs to the host and stays valid until SetLanguage is called or the host
  // is gone.
  static const char* WINAPI GetMsg(int PluginNumber, int MsgId) {
    TestHost* h = Host("GetMsg");
    if (!h) return "";
    h->Log.push_back("GetMsg " + std::to_string(MsgId));
    h->CheckPluginNumber(PluginNumber, "GetMsg");
    h->GetMsgIds.push_back(MsgId);
    return h->Text(MsgId);
  }

  static int WINAPI Control(HANDLE hPlugin, int Command, void* Param) {
    TestHost* h = Host("Control");
    if (!h) return 0;
    h->Log.push_back("Control " + std::to_string(Command));
    ControlCall call{hPlugin, Command, Param, 0};
    // Panel queries are answered from the two panels a test has filled in, and ControlResult
    // decides whether they succeed. On failure the module's record is left as it was.
    if (Command == FCTL_GETPANELINFO || Command == FCTL_GETANOTHERPANELINFO) {
      if (!Param) ADD_FAILURE() << "Control " << Command << " without a PanelInfo";
      call.Result = h->ControlResult;
      if (Param && call.Result)
        *static_cast<PanelInfo*>(Param) = Command == FCTL_GETPANELINFO ? h->ActivePanel : h->PassivePanel;
    } else {
      // Other commands go to the test's handler; with none set, zero says the command failed.
      call.Result = h->OnControl ? h->OnControl(call) : 0;
    }
    h->Controls.push_back(call);
    return call.Result;
  }

  static HANDLE WINAPI SaveScreen(int X1, int Y1, int X2, int Y2) {
    TestHost* h = Host("SaveScreen");
    if (!h) return nullptr;
    h->Log.push_back("SaveScreen");
    HANDLE screen = h->NewScreen();
    // Saves and restores share one list, told apart by the first field, so a test can check their
    // order.
    h->Screens.push_back(ScreenCall{true, X1, Y1, X2, Y2, screen});
    return screen;
  }

  static void WINAPI RestoreScreen(HANDLE hScreen) {
    TestHost* h = Host("RestoreScreen");
    if (!h) return;
    h->Log.push_back(hScreen ? "RestoreScreen" : "RestoreScreen null");
    h->Screens.push_back(ScreenCall{false, 0, 0, 0, 0, hScreen});
    // A null handle is logged and recorded but restores nothing. Other handles must belong to a
    // saved screen, and those still open at the end are reported by the destructor.
    if (!hScreen) return;
    if (!h->Saved.Restore(hScreen)) ADD_FAILURE() << "RestoreScreen of a screen that is not saved";
  }

  static void Opening(FileWindowCall& call, const char* FileName, const char* Title, int X1, int Y1, int X2, int Y2,
                      DWORD Flags) {
    call.FileName = OrEmpty(FileName);
    call.Title = OrEmpty(Title);
    call.X1 = X1;
    call.Y1 = Y1;
    call.X2 = X2;
    call.Y2 = Y2;
    call.Flags = Flags;
    // The file is read while the call runs, so the record keeps its contents even if the module
    // deletes the file afterwards.
    call.FileExisted = ReadTextFile(call.FileName, call.Contents);
  }

  static int WINAPI Editor(const char* FileName, const char* Title, int X1, int Y1, int X2, int Y2, DWORD Flags,
                           int StartLine, int StartChar) {
    TestHost* h = Host("Editor");
    if (!h) return EEC_OPEN_ERROR;
    h->Log.push_back("Editor");
    EditorCall call;
    // Comes before the handler, which may change the file as a user would: Contents still holds
    // what the module wrote.
    Opening(call, FileName, Title, X1, Y1, X2, Y2, Flags);
    call.StartLine = StartLine;
    call.StartChar = StartChar;
    call.Result = h->OnEditor ? h->OnEditor(call) : Pop(h->EditorResults, static_cast<int>(EEC_NOT_MODIFIED));
    h->Editors.push_back(call);
    return call.Result;
  }

  static int WINAPI Viewer(const char* FileName, const char* Title, int X1, int Y1, int X2, int Y2, DWORD Flags) {
    TestHost* h = Host("Viewer");
    if (!h) return FALSE;
    h->Log.push_back("Viewer");
    ViewerCall call;
    Opening(call, FileName, Title, X1, Y1, X2, Y2, Flags);
    h->Viewers.push_back(call);
    // Succeeds if the file could be read, so a test makes the viewer fail by leaving the file out.
    return call.FileExisted ? TRUE : FALSE;
  }

  static int WINAPI AdvControl(int ModuleNumber, int Command, void* Param) {
    TestHost* h = Host("AdvControl");
    if (!h) return 0;
    h->Log.push_back("AdvControl " + std::to_string(Command));
    h->CheckPluginNumber(ModuleNumber, "AdvControl");
    // The version is the one command answered; zero goes back for the rest.
    return Command == ACTL_GETFARVERSION ? FARMANAGERVERSION : 0;
  }

  static BOOL WINAPI ShowHelp(const char* ModuleName, const char* Topic, DWORD Flags) {
    TestHost* h = Host("ShowHelp");
    if (!h) return FALSE;
    h->Log.push_back("ShowHelp " + OrEmpty(Topic));
    return TRUE;
  }

  static char* WINAPI MkTemp(char* Dest, const char* Prefix) {
    TestHost* h = Host("MkTemp");
    if (!h) return nullptr;
    h->Log.push_back("MkTemp");
    MkTempCall call;
    call.Prefix = OrEmpty(Prefix);
    call.PrefixNull = Prefix == nullptr;
    char* result = nullptr;
    if (!Dest) ADD_FAILURE() << "MkTemp without a buffer";
    // Two ways to make the service fail: the switch, or a handler returning an empty name. Both
    // give null and leave the buffer alone.
    if (Dest && !h->MkTempFails) {
      call.Result = h->OnMkTemp ? h->OnMkTemp(call.Prefix) : h->MakeTempName(Prefix);
      if (!call.Result.empty()) {
        // The buffer must have MAX_PATH bytes, the size the service assumes since it is not told
        // one.
        CopyCut(Dest, MAX_PATH, call.Result);
        result = Dest;
      }
    }
    h->MkTemps.push_back(call);
    return result;
  }
};

// ---------------------------------------------------------------- TestHost

TestHost* TestHost::Current() { return TheHost; }

TestHost::TestHost() {
  if (TheHost) ADD_FAILURE() << "a second test host while one is running";
  TheHost = this;
  // Key presses left by an earlier test would otherwise be read by the module in this one.
  ClearInput();
  char base[MAX_PATH + 1] = {};
  DWORD n = GetTempPathA(MAX_PATH, base);
  // A result above the limit is the length needed, not a length written, so it counts as failure
  // too.
  if (n == 0 || n > MAX_PATH) ADD_FAILURE() << "no temp folder";
  std::string dir(base, n);
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "jxth%08lX%04X", static_cast<unsigned long>(GetTickCount()),
                  (++serial) & 0xFFFF);
    // Fails when the folder exists, and the next attempt then takes a new number. The static
    // serial keeps apart hosts made within one clock tick.
    if (CreateDirectoryA((dir + name).c_str(), nullptr)) {
      Temp = dir + name;
      break;
    }
  }
  if (Temp.empty()) ADD_FAILURE() << "cannot make the test host's temp folder in " << dir;
  // A name only: no file is made here, but the folder it names exists.
  ModuleName = Temp + "\\jxzven.dll";
}

TestHost::~TestHost() {
  // Checked before the rest is torn down, so a module that forgets to restore a screen fails the
  // test that caused it.
  if (Saved.Open() > 0) ADD_FAILURE() << Saved.Open() << " saved screen(s) never restored";
  // Pages and copies of the module land in folders below it: the whole tree goes.
  if (!Temp.empty()) host::RemoveTree(Temp);
  ClearInput();
  // Cleared only if it still points here, so ending one host does not cut off another that has
  // taken its place.
  if (TheHost == this) TheHost = nullptr;
}

void TestHost::FillRecords(PluginStartupInfo& info, FarStandardFunctions& fsf) {
  // Must come first: JX_UNEXPECTED reads a field before setting it, and any field not set below
  // stays null.
  std::memset(&fsf, 0, sizeof fsf);
  fsf.StructSize = sizeof fsf;
  JX_UNEXPECTED(fsf, atoi);
  JX_UNEXPECTED(fsf, atoi64);
  JX_UNEXPECTED(fsf, itoa);
  JX_UNEXPECTED(fsf, itoa64);
  JX_UNEXPECTED(fsf, sprintf);
  JX_UNEXPECTED(fsf, sscanf);
  JX_UNEXPECTED(fsf, qsort);
  JX_UNEXPECTED(fsf, bsearch);
  JX_UNEXPECTED(fsf, qsortex);
  JX_UNEXPECTED(fsf, LIsLower);
  JX_UNEXPECTED(fsf, LIsUpper);
  JX_UNEXPECTED(fsf, LIsAlpha);
  JX_UNEXPECTED(fsf, LIsAlphanum);
  JX_UNEXPECTED(fsf, LUpper);
  JX_UNEXPECTED(fsf, LLower);
  JX_UNEXPECTED(fsf, LUpperBuf);
  JX_UNEXPECTED(fsf, LLowerBuf);
  JX_UNEXPECTED(fsf, LStrupr);
  JX_UNEXPECTED(fsf, LStrlwr);
  JX_UNEXPECTED(fsf, LStricmp);
  JX_UNEXPECTED(fsf, LStrnicmp);
  JX_UNEXPECTED(fsf, Unquote);
  JX_UNEXPECTED(fsf, ExpandEnvironmentStr);
  JX_UNEXPECTED(fsf, LTrim);
  JX_UNEXPECTED(fsf, RTrim);
  JX_UNEXPECTED(fsf, Trim);
  JX_UNEXPECTED(fsf, TruncStr);
  JX_UNEXPECTED(fsf, TruncPathStr);
  JX_UNEXPECTED(fsf, QuoteSpaceOnly);
  JX_UNEXPECTED(fsf, PointToName);
  JX_UNEXPECTED(fsf, GetPathRoot);
  JX_UNEXPECTED(fsf, AddEndSlash);
  JX_UNEXPECTED(fsf, CopyToClipboard);
  JX_UNEXPECTED(fsf, PasteFromClipboard);
  JX_UNEXPECTED(fsf, FarKeyToName);
  JX_UNEXPECTED(fsf, FarNameToKey);
  JX_UNEXPECTED(fsf, FarInputRecordToKey);
  JX_UNEXPECTED(fsf, XLat);
  JX_UNEXPECTED(fsf, GetFileOwner);
  JX_UNEXPECTED(fsf, GetNumberOfLinks);
  JX_UNEXPECTED(fsf, FarRecursiveSearch);
  fsf.MkTemp = &Services::MkTemp;
  JX_UNEXPECTED(fsf, DeleteBuffer);
  JX_UNEXPECTED(fsf, ProcessName);
  JX_UNEXPECTED(fsf, MkLink);
  JX_UNEXPECTED(fsf, ConvertNameToReal);
  JX_UNEXPECTED(fsf, GetReparsePointInfo);

  std::memset(&info, 0, sizeof info);
  info.StructSize = sizeof info;
  CopyCut(info.ModuleName, sizeof info.ModuleName, ModuleName);
  info.ModuleNumber = ModuleNumber;
  // Points into the host's own string, so it holds while the host lives and RootKey is unchanged.
  // The module's name, by contrast, is copied into the record.
  info.RootKey = RootKey.c_str();
  info.Menu = &Services::Menu;
  info.Dialog = &Services::DialogPlain;
  info.Message = &Services::Message;
  info.GetMsg = &Services::GetMsg;
  info.Control = &Services::Control;
  info.SaveScreen = &Services::SaveScreen;
  info.RestoreScreen = &Services::RestoreScreen;
  JX_UNEXPECTED(info, GetDirList);
  JX_UNEXPECTED(info, GetPluginDirList);
  JX_UNEXPECTED(info, FreeDirList);
  info.Viewer = &Services::Viewer;
  info.Editor = &Services::Editor;
  JX_UNEXPECTED(info, CmpName);
  JX_UNEXPECTED(info, CharTable);
  JX_UNEXPECTED(info, Text);
  JX_UNEXPECTED(info, EditorControl);
  // A pointer, not a copy: the functions have to live as long as the startup record is in use.
  info.FSF = &fsf;
  info.ShowHelp = &Services::ShowHelp;
  info.AdvControl = &Services::AdvControl;
  JX_UNEXPECTED(info, InputBox);
  info.DialogEx = &Services::DialogEx;
  info.SendDlgMessage = &Services::SendDlgMessage;
  info.DefDlgProc = &Services::DefDlgProc;
}

PluginStartupInfo TestHost::StartupInfo() {
  // The standard functions must outlive the returned record.
  static FarStandardFunctions fsf;
  PluginStartupInfo info;
  // Refills the one static table, to which records returned earlier point as well.
  FillRecords(info, fsf);
  return info;
}

// Lends the records for the length of the call. Both are then overwritten, so a module that kept a
// pointer instead of copying them meets garbage at its next use rather than working by luck.
void TestHost::WithStartupInfo(const std::function<void(const PluginStartupInfo*)>& f) {
  PluginStartupInfo info;
  FarStandardFunctions fsf;
  FillRecords(info, fsf);
  f(&info);
  // Gone, as the host's stack frame is.
  std::memset(&info, 0xCD, sizeof info);
  std::memset(&fsf, 0xCD, sizeof fsf);
}

void TestHost::Install() { WithStartupInfo(SetFarStartupInfo); }

void TestHost::SetLanguage(const std::vector<std::string>& table) {
  // Texts already handed out are cached by number and would hide the new table. Clearing also
  // frees them, so pointers from earlier GetMsg calls end here.
  Texts.clear();
  Language = table;
}

// Gives the text for a message number and remembers it, so repeated calls return the same pointer.
// With no table set the text is made from the number: 5 gives M5, which lets a test see which
// message was used.
const char* TestHost::Text(int id) {
  auto it = Texts.find(id);
  if (it != Texts.end()) return it->second.get();
  std::string text;
  if (Language.empty()) {
    text = "M" + std::to_string(id);
  } else if (id >= 0 && static_cast<size_t>(id) < Language.size()) {
    text = Language[id];
  } else {
    // The real host shows "message not found" and quits.
    ADD_FAILURE() << "GetMsg " << id << " past the message table (" << Language.size() << " texts)";
    // Not stored in the cache, so each further request for the same bad number fails again.
    return "";
  }
  // Each text has its own block, so adding others to the map does not move it.
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  const char* p = copy.get();
  Texts[id] = std::move(copy);
  return p;
}

void TestHost::CheckPluginNumber(int number, const char* service) {
  if (number != ModuleNumber)
    ADD_FAILURE() << service << " with plugin number " << number << ", not the module's " << ModuleNumber;
}

HANDLE TestHost::NewScreen() { return Saved.Save(); }

// Finds an unused name but does not create the file. The counter is cut to 24 bits, six
// hexadecimal digits: the prefix is followed by 000001, then 000002, and names already taken are
// skipped.
std::string TestHost::MakeTempName(const char* prefix) {
  std::string head = host::TempPrefix(prefix);
  for (;;) {
    char unique[16];
    std::snprintf(unique, sizeof unique, "%06X", ++TempCounter & 0xFFFFFF);
    std::string name = Temp + "\\" + head + unique;
    if (!FileExists(name)) return name;
  }
}

void TestHost::SetCurDir(PanelInfo& panel, const std::string& dir) {
  // Clears the whole field, so nothing of a longer earlier folder remains behind a shorter one.
  std::memset(panel.CurDir, 0, sizeof panel.CurDir);
  std::memcpy(panel.CurDir, dir.data(), std::min(dir.size(), sizeof panel.CurDir));
}

// Folders count as existing too, since it is enough that the name has attributes.
bool TestHost::FileExists(const std::string& fileName) {
  return GetFileAttributesA(fileName.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool TestHost::ReadTextFile(const std::string& fileName, std::string& contents) {
  contents.clear();
  // Sharing for writing lets the read succeed while another handle still has the file open for
  // writing, if that handle allows reading.
  HANDLE f = CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  char buf[4096];
  DWORD got = 0;
  // The loop ends on a failed read or on one that yields no bytes. The flag tells them apart;
  // after a failure the contents may hold what was read so far.
  bool ok = true;
  while ((ok = ReadFile(f, buf, sizeof buf, &got, nullptr) != FALSE) && got > 0) contents.append(buf, got);
  CloseHandle(f);
  return ok;
}

bool TestHost::WriteTextFile(const std::string& fileName, const std::string& contents) {
  HANDLE f = CreateFileA(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // An empty text needs no write, since creating the file has already emptied it. Otherwise a
  // short write counts as failure.
  bool ok = contents.empty() ||
            (WriteFile(f, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
             written == contents.size());
  // Closing stands first, so the handle is released even when the write failed.
  return CloseHandle(f) && ok;
}

// Tells whether standard input is a console at all, not whether events are waiting: the query
// fails on a pipe or a file.
bool TestHost::HasConsoleInput() {
  DWORD n = 0;
  return GetNumberOfConsoleInputEvents(GetStdHandle(STD_INPUT_HANDLE), &n) != FALSE;
}

// Puts a press or a release into the input queue. Character and scan code stay zero, so code under
// test must go by the virtual key.
void TestHost::PushKey(WORD virtualKey, bool down) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  DWORD n = 0;
  if (!WriteConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), &r, 1, &n) || n != 1) ADD_FAILURE() << "cannot push a key";
}

void TestHost::PushMouse() {
  INPUT_RECORD r{};
  r.EventType = MOUSE_EVENT;
  // The lowest bit is the leftmost button, pressed here at position 0, 0.
  r.Event.MouseEvent.dwButtonState = 1;
  DWORD n = 0;
  if (!WriteConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), &r, 1, &n) || n != 1)
    ADD_FAILURE() << "cannot push a mouse event";
}

void TestHost::ClearInput() { FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE)); }

DWORD TestHost::PendingInput() {
  // Stays zero when the query fails, so without a console nothing appears to be pending.
  DWORD n = 0;
  GetNumberOfConsoleInputEvents(GetStdHandle(STD_INPUT_HANDLE), &n);
  return n;
}

}  // namespace testhost
