#include "host/core/services.h"

#include <windows.h>
#ifdef _WIN32
#include <process.h>
#else
#include <winlinux.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <set>

#include "host/core/boundary.h"
#include "host/core/console.h"
#include "host/core/dialogs.h"
#include "host/core/langfiles.h"
#include "host/core/rules.h"
#include "host/core/screens.h"
#include "host/term/cleanup.h"
#include "host/term/files.h"
#include "host/term/interrupt.h"
#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

namespace {



std::string Num(long long v) { return std::to_string(v); }

std::string Hex(unsigned long v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%lX", v);
  return buf;
}

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

std::string QuoteOrNull(const char* s) { return s ? Quote(s) : "null"; }

// A module text (OEM) for the screen, its control characters escaped.
std::string Shown(const std::string& oem) { return ToUtf8(TerminalText(oem, false, CpOem), CpOem); }

// The progress box, on a terminal, as one line that is drawn over: the
// message and the bar, 79 cells at most; stdout never sees it.
constexpr size_t kProgressWidth = 79;

void DrawProgressLine(const std::vector<std::string>& lines) {
  std::string msg = lines.size() > 1 ? lines[1] : (lines.empty() ? std::string() : lines[0]);
  size_t b = msg.find_first_not_of(' ');
  msg = b == std::string::npos ? std::string() : msg.substr(b, msg.find_last_not_of(' ') - b + 1);
  std::string text = TerminalText(msg, false, CpOem) + (lines.size() > 2 ? " " + lines[2] : std::string());
  if (text.size() > kProgressWidth) text.resize(kProgressWidth);
  text += std::string(kProgressWidth - text.size(), ' ');
  OutControls(stderr, "\r");
  Out(stderr, ToUtf8(text, CpOem));
  std::fflush(stderr);
  Host().ProgressDrawn = true;
}

void ClearProgressLine() {
  if (!Host().ProgressDrawn) return;
  OutControls(stderr, "\r" + std::string(kProgressWidth, ' ') + "\r");
  std::fflush(stderr);
  Host().ProgressDrawn = false;
}

int Answer(TAsk ask, TAnswer& a) { return Host().Script.Next(ask, a) ? 1 : 0; }

// ------------------------------------------------------------------ GetMsg

const char* WINAPI SvcGetMsg(int PluginNumber, int MsgId) {
  HOST_SERVICE_BEGIN
  if (PluginNumber != kModuleNumber)
    Fatal(ExitHostFailure, "GetMsg(" + Num(PluginNumber) + ", " + Num(MsgId) + "): the module's number is " +
                               Num(kModuleNumber));
  const auto& msgs = ModuleMessages();
  if (MsgId < 0 || static_cast<size_t>(MsgId) >= msgs.size())
    Fatal(ExitHostFailure, "Incorrect or damaged " + ToUtf8(Host().LangFile, CP_OEMCP) + ": Message " + Num(MsgId) +
                               " not found");
  if (Setup().Trace) Trace("GetMsg(" + Num(MsgId) + ") -> " + Quote(msgs[MsgId]));
  return msgs[MsgId].c_str();
  HOST_SERVICE_END("GetMsg")
}

// ----------------------------------------------------------------- Message

int WINAPI SvcMessage(int PluginNumber, DWORD Flags, const char* HelpTopic, const char* const* Items,
                      int ItemsNumber, int ButtonsNumber) {
  HOST_SERVICE_BEGIN
  Trace("Message(flags " + Hex(Flags) + ", help " + QuoteOrNull(HelpTopic) + ", " + Num(ItemsNumber) + " items, " +
        Num(ButtonsNumber) + " buttons)");
  TMessageLayout layout;
  std::string trouble;
  if (!LayoutMessage(Flags, Items, ItemsNumber, ButtonsNumber, GetLastError(), layout, trouble)) {
    if (!trouble.empty()) Fatal(ExitHostFailure, trouble);
    return -1;
  }
  const std::vector<std::string>& lines = layout.Lines;
  const std::vector<std::string>& buttons = layout.Buttons;
  if (buttons.empty() && Setup().ProgressLine) {
    DrawProgressLine(lines);
    return -1;
  }
  if (UiActive()) {
    TMessageBox box;
    box.Lines = lines;
    box.Buttons = buttons;
    box.Warning = (Flags & FMSG_WARNING) != 0;
    box.LeftAlign = (Flags & FMSG_LEFTALIGN) != 0;
    return UiMessage(box, Text(HelpTopic));
  }
  if (buttons.empty() && !Setup().ShowProgress) return -1;
  std::string kind = (Flags & FMSG_WARNING) ? "warning" : "message";
  std::string head = kind + " " + (lines.empty() ? std::string("\"\"") : Quote(lines[0]));
  if (HelpTopic && *HelpTopic) head += ", help " + Quote(HelpTopic);
  Show(head + "\n");
  for (size_t i = 1; i < lines.size(); ++i) Show("  " + Shown(lines[i]) + "\n");
  if (buttons.empty()) return -1;
  std::string bl = "  buttons:";
  for (size_t i = 0; i < buttons.size(); ++i) bl += " [" + Num(i) + "] " + Shown(buttons[i]);
  Show(bl + "\n");
  for (;;) {
    TAnswer a;
    if (!Answer(TAsk::Message, a)) return -1;
    if (a.Verb == "help") {
      ShowHelpTopic(Text(HelpTopic));
      continue;
    }
    if (a.Number < 0 || static_cast<size_t>(a.Number) >= buttons.size())
      Fatal(ExitHostFailure, a.Source + ": the box has no button " + Num(a.Number));
    return a.Number;
  }
  HOST_SERVICE_END("Message")
}

// -------------------------------------------------------------------- Menu

int WINAPI SvcMenu(int PluginNumber, int X, int Y, int MaxHeight, DWORD Flags, const char* Title,
                   const char* Bottom, const char* HelpTopic, const int* BreakKeys, int* BreakCode,
                   const FarMenuItem* Item, int ItemsNumber) {
  HOST_SERVICE_BEGIN
  Trace("Menu(" + Num(X) + ", " + Num(Y) + ", " + Num(MaxHeight) + ", flags " + Hex(Flags) + ", " +
        Num(ItemsNumber) + " items)");
  if (BreakCode) *BreakCode = -1;
  if (Item == nullptr || ItemsNumber <= 0) return -1;
  if (UiActive()) {
    TMenuBox box;
    box.Title = Text(Title);
    box.Bottom = Text(Bottom);
    box.Wrap = (Flags & FMENU_WRAPMODE) != 0;
    for (int i = 0; i < ItemsNumber; ++i) {
      TMenuLine l;
      l.Text = std::string(Item[i].Text, strnlen(Item[i].Text, sizeof Item[i].Text));
      l.Separator = Item[i].Separator != 0;
      l.Checked = Item[i].Checked != 0;
      if (Item[i].Selected) box.Cursor = i;
      box.Lines.push_back(l);
    }
    return UiMenu(box, Text(HelpTopic));
  }
  std::string head = "menu " + QuoteOrNull(Title);
  if (Bottom && *Bottom) head += ", bottom " + Quote(Bottom);
  if (HelpTopic && *HelpTopic) head += ", help " + Quote(HelpTopic);
  Show(head + "\n");
  for (int i = 0; i < ItemsNumber; ++i) {
    const FarMenuItem& it = Item[i];
    std::string text(it.Text, strnlen(it.Text, sizeof it.Text));
    if (it.Separator) {
      Show("      ---- " + Shown(text) + "\n");
      continue;
    }
    std::string mark = it.Selected ? " >" : "  ";
    std::string idx = Num(i);
    Show(mark + std::string(3 - std::min<size_t>(3, idx.size()), ' ') + idx + (it.Checked ? " * " : "   ") +
         Shown(text) + "\n");
  }
  for (;;) {
    TAnswer a;
    if (!Answer(TAsk::Menu, a)) return -1;
    if (a.Verb == "help") {
      ShowHelpTopic(Text(HelpTopic));
      continue;
    }
    if (a.Number < 0 || a.Number >= ItemsNumber || Item[a.Number].Separator)
      Fatal(ExitHostFailure, a.Source + ": the menu has no item " + Num(a.Number) + " to choose");
    return a.Number;
  }
  HOST_SERVICE_END("Menu")
}

// ----------------------------------------------------------------- Control

int WINAPI SvcControl(HANDLE hPlugin, int Command, void* Param) {
  HOST_SERVICE_BEGIN
  Trace("Control(" + Num(Command) + ")");
  switch (Command) {
    case FCTL_GETPANELINFO:
    case FCTL_GETANOTHERPANELINFO: {
      if (Param == nullptr) return FALSE;
      PanelInfo* pi = static_cast<PanelInfo*>(Param);
      std::memset(pi, 0, sizeof *pi);
      bool active = Command == FCTL_GETPANELINFO;
      pi->PanelType = PTYPE_FILEPANEL;
      pi->PanelRect.left = active ? 0 : kScreenWidth / 2;
      pi->PanelRect.top = 1;
      pi->PanelRect.right = active ? kScreenWidth / 2 - 1 : kScreenWidth - 1;
      pi->PanelRect.bottom = kScreenHeight - 3;
      pi->Visible = 1;
      pi->Focus = active ? 1 : 0;
      pi->ViewMode = 2;
      pi->SortMode = SM_NAME;
      // Both panels show the folder the host was started in.
      char cur[MAX_PATH * 2];
      DWORD n = GetCurrentDirectoryA(sizeof cur, cur);
      std::string dir = n > 0 && n < sizeof cur ? std::string(cur, n) : std::string();
      while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
      std::strncpy(pi->CurDir, dir.c_str(), sizeof pi->CurDir - 1);
      return TRUE;
    }
    case FCTL_UPDATEPANEL:
    case FCTL_UPDATEANOTHERPANEL:
    case FCTL_REDRAWPANEL:
    case FCTL_REDRAWANOTHERPANEL:
      return TRUE;
    default:
      return FALSE;
  }
  HOST_SERVICE_END("Control")
}

// ------------------------------------------------------ screen save/restore

HANDLE WINAPI SvcSaveScreen(int X1, int Y1, int X2, int Y2) {
  HOST_SERVICE_BEGIN
  HANDLE h;
  if (UiActive()) {
    h = UiSaveScreen();
    Host().Screens.Add(h);
  } else {
    h = Host().Screens.Save();
  }
  Trace("SaveScreen(" + Num(X1) + ", " + Num(Y1) + ", " + Num(X2) + ", " + Num(Y2) + ")");
  return h;
  HOST_SERVICE_END("SaveScreen")
}

void WINAPI SvcRestoreScreen(HANDLE hScreen) {
  HOST_SERVICE_BEGIN
  Trace(hScreen ? "RestoreScreen(saved)" : "RestoreScreen(null)");
  if (hScreen == nullptr) return;
  ClearProgressLine();
  if (!Host().Screens.Restore(hScreen)) {
    Note(Say(TText::NoSuchScreen));
    return;
  }
  if (UiActive()) UiRestoreScreen(hScreen);
  HOST_SERVICE_END("RestoreScreen")
}

// ------------------------------------------------------------ editor, viewer

}  // namespace

std::string UserEditor() {
  const char* e = std::getenv("VISUAL");
  if (!e || !*e) e = std::getenv("EDITOR");
#ifdef _WIN32
  return e && *e ? e : "notepad";
#else
  return e && *e ? e : "vi";
#endif
}

namespace {

#ifdef _WIN32
int RunUserEditor(const std::string& path) {
  std::string editor = UserEditor();
  std::string quoted = "\"" + path + "\"";
  // Ctrl+C is the editor's while it runs: it never ends the host under it.
  TInterruptsIgnored ignored;
  return static_cast<int>(_spawnlp(_P_WAIT, editor.c_str(), editor.c_str(), quoted.c_str(), nullptr));
}
#else
int RunUserEditor(const std::string& path) {
  char unixPath[4096];
  DWORD n = WinDosToUnixPath(path.c_str(), unixPath, sizeof unixPath);
  if (n == 0 || n >= sizeof unixPath) return -1;
  // The user's editor command may carry options; the file goes in as a
  // separate argument, never through the shell's parsing. The shell becomes
  // the editor (exec), so that Ctrl+C reaches the editor alone.
  std::string script = "exec " + UserEditor() + " \"$1\"";
  std::fflush(nullptr);
  // Ctrl+C is the editor's while it runs: it never ends the host under it.
  TInterruptsIgnored ignored;
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::signal(SIGINT, SIG_DFL);
    execl("/bin/sh", "sh", "-c", script.c_str(), "sh", unixPath, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // An editor a signal ended, as the shell tells it: 128 and the signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}
#endif

}  // namespace

int UiEditFile(const std::string& path) {
  // The user's editor gets the terminal to itself meanwhile.
  Console().Close();
  int r = RunUserEditor(path);
  Console().Open();
  Console().Show(Console().Shown());
  return r;
}

namespace {

int WINAPI SvcEditor(const char* FileName, const char* Title, int X1, int Y1, int X2, int Y2, DWORD Flags,
                     int StartLine, int StartChar) {
  HOST_SERVICE_BEGIN
  Trace("Editor(" + QuoteOrNull(FileName) + ", flags " + Hex(Flags) + ")");
  if (FileName == nullptr || *FileName == '\0') return EEC_OPEN_ERROR;
  std::string path = FileName;
  if (!IsFile(path)) {
    if (!(Flags & EF_CREATENEW) || !WriteFileBytes(path, std::string())) return EEC_OPEN_ERROR;
  }
  std::string before = ReadFileBytes(path);
  if (UiActive()) {
    if (UiEditFile(path) < 0) return EEC_OPEN_ERROR;
    return ReadFileBytes(path) != before ? EEC_MODIFIED : EEC_NOT_MODIFIED;
  }
  Show("editor " + QuoteOrNull(Title) + " at (" + Num(X1) + "," + Num(Y1) + ")-(" + Num(X2) + "," + Num(Y2) +
       "), flags " + Hex(Flags) + ", line " + Num(StartLine) + ", column " + Num(StartChar) + "\n");
  if (Host().Script.Interactive() && !Host().Script.HasScript()) {
    if (RunUserEditor(path) < 0) return EEC_OPEN_ERROR;
    std::string after = ReadFileBytes(path);
    return after != before ? EEC_MODIFIED : EEC_NOT_MODIFIED;
  }
  {
    std::string shown = before;
    size_t i = 0;
    while (i < shown.size()) {
      size_t j = shown.find('\n', i);
      if (j == std::string::npos) j = shown.size();
      std::string line = shown.substr(i, j - i);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      Show("  | " + Shown(line) + "\n");
      i = j + 1;
    }
  }
  TAnswer a;
  if (!Answer(TAsk::Editor, a) || a.Verb == "keep") return EEC_NOT_MODIFIED;
  if (a.Verb == "help") return EEC_NOT_MODIFIED;
  std::string text = FromUtf8(a.Text, CpOem);
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  if (!WriteFileBytes(path, crlf)) Fatal(ExitNotFound, "the editor cannot save " + ShownPath(path));
  return EEC_MODIFIED;
  HOST_SERVICE_END("Editor")
}

int WINAPI SvcViewer(const char* FileName, const char* Title, int X1, int Y1, int X2, int Y2, DWORD Flags) {
  HOST_SERVICE_BEGIN
  Trace("Viewer(" + QuoteOrNull(FileName) + ")");
 if (FileName == nullptr || !IsFile(FileName)) return FALSE;
  if (UiActive()) {
    UiViewer(MakeViewer(ToUtf8(Title ? Title : FileName, CpOem), ReadFileBytes(FileName)));
    return TRUE;
  }
  Show("viewer " + QuoteOrNull(Title) + "\n");
  Show(ToUtf8(TerminalText(ReadFileBytes(FileName), true, CpOem), CpOem) + "\n");
  return TRUE;
  HOST_SERVICE_END("Viewer")
}

// ------------------------------------------------------- the rest of the record

// The services this host does not emulate answer as a failed call does, and
// say so in the trace: a module that leans on them shows there why it got
// nothing.
void NotEmulated(const std::string& call, const std::string& answer) {
  Trace(call + ": not emulated by this host; answered " + answer);
}

// A folder's list the host does not make: none, said so.
int NoDirList(const char* call, const char* Dir, PluginPanelItem** pPanelItem, int* pItemsNumber) {
  if (pPanelItem) *pPanelItem = nullptr;
  if (pItemsNumber) *pItemsNumber = 0;
  NotEmulated(std::string(call) + "(" + QuoteOrNull(Dir) + ")", "FALSE with no items");
  return FALSE;
}

int WINAPI SvcGetDirList(const char* Dir, PluginPanelItem** pPanelItem, int* pItemsNumber) {
  HOST_SERVICE_BEGIN
  return NoDirList("GetDirList", Dir, pPanelItem, pItemsNumber);
  HOST_SERVICE_END("GetDirList")
}

int WINAPI SvcGetPluginDirList(int PluginNumber, HANDLE hPlugin, const char* Dir, PluginPanelItem** pPanelItem,
                               int* pItemsNumber) {
  HOST_SERVICE_BEGIN
  return NoDirList("GetPluginDirList", Dir, pPanelItem, pItemsNumber);
  HOST_SERVICE_END("GetPluginDirList")
}

void WINAPI SvcFreeDirList(const PluginPanelItem* PanelItem) {
  HOST_SERVICE_BEGIN
  NotEmulated("FreeDirList", "nothing");
  HOST_SERVICE_END("FreeDirList")
}

bool WildMatch(const char* p, const char* s) {
  for (; *p; ++p, ++s) {
    if (*p == '*') {
      for (const char* t = s;; ++t) {
        if (WildMatch(p + 1, t)) return true;
        if (!*t) return false;
      }
    }
    if (!*s) return false;
    if (*p != '?' && std::toupper(static_cast<unsigned char>(*p)) != std::toupper(static_cast<unsigned char>(*s)))
      return false;
  }
  return *s == '\0';
}

int WINAPI SvcCmpName(const char* Pattern, const char* String, int SkipPath) {
  HOST_SERVICE_BEGIN
  if (!Pattern || !String) return FALSE;
  if (SkipPath) {
    const char* p = std::strrchr(String, '\\');
    if (p) String = p + 1;
  }
  return WildMatch(Pattern, String) ? TRUE : FALSE;
  HOST_SERVICE_END("CmpName")
}

int WINAPI SvcCharTable(int Command, char* Buffer, int BufferSize) {
  HOST_SERVICE_BEGIN
  NotEmulated("CharTable(" + Num(Command) + ")", "-1");
  return -1;
  HOST_SERVICE_END("CharTable")
}

void WINAPI SvcText(int X, int Y, int Color, const char* Str) {
  HOST_SERVICE_BEGIN
  NotEmulated("Text(" + Num(X) + ", " + Num(Y) + ", " + QuoteOrNull(Str) + ")", "nothing drawn");
  HOST_SERVICE_END("Text")
}

int WINAPI SvcEditorControl(int Command, void* Param) {
  HOST_SERVICE_BEGIN
  NotEmulated("EditorControl(" + Num(Command) + ")", "0");
  return 0;
  HOST_SERVICE_END("EditorControl")
}

BOOL WINAPI SvcShowHelp(const char* ModuleName, const char* Topic, DWORD Flags) {
  HOST_SERVICE_BEGIN
  Trace("ShowHelp(" + QuoteOrNull(Topic) + ")");
  ShowHelpTopic(Text(Topic));
  return TRUE;
  HOST_SERVICE_END("ShowHelp")
}

int WINAPI SvcAdvControl(int ModuleNumber, int Command, void* Param) {
  HOST_SERVICE_BEGIN
  Trace("AdvControl(" + Num(Command) + ")");
  return Command == ACTL_GETFARVERSION ? FARMANAGERVERSION : 0;
  HOST_SERVICE_END("AdvControl")
}

int WINAPI SvcInputBox(const char* Title, const char* SubTitle, const char* HistoryName, const char* SrcText,
                       char* DestText, int DestLength, const char* HelpTopic, DWORD Flags) {
  HOST_SERVICE_BEGIN
  Trace("InputBox(" + QuoteOrNull(Title) + ")");
  if (DestText == nullptr || DestLength <= 0) return FALSE;
  Show("input " + QuoteOrNull(Title) + ": " + QuoteOrNull(SubTitle) + " [" + ToUtf8(Text(SrcText), CpOem) + "]\n");
  TAnswer a;
  for (;;) {
    if (!Answer(TAsk::Input, a)) return FALSE;
    if (a.Verb != "help") break;
    ShowHelpTopic(Text(HelpTopic));
  }
  std::string text = FromUtf8(a.Text, CpOem);
  if (text.size() >= static_cast<size_t>(DestLength)) text.resize(static_cast<size_t>(DestLength) - 1);
  std::memcpy(DestText, text.c_str(), text.size() + 1);
  return TRUE;
  HOST_SERVICE_END("InputBox")
}

// ------------------------------------------------------- standard functions

namespace {
// The folder the module's temporary files go into: the run's own, made
// private (0700) on the first MkTemp and removed when the process ends, so
// no other user can plant a link or a file under a name the module is given
// (the shared temporary folder of Linux is everyone's). The page copies'
// kind, so a crashed run's folder is swept as theirs is.
std::string ModuleTempDir() {
  static std::string dir;
  static TCleanup gone;
  if (dir.empty() || !IsDir(dir)) {
    dir = MakeTempDir("ZVH");
    gone.Set([d = dir]() {
      if (IsDir(d)) RemoveTree(d);
    });
  }
  return dir;
}
}  // namespace

// A folder of the run's own in the host's temp folder, up to four characters
// of the prefix ("FTMP" when there is none) and unique characters; the file
// itself is not created. The host upper-cases the whole text; here only the
// name part is, since the folder part names a real folder and this file
// system tells cases apart.
char* WINAPI FsfMkTemp(char* Dest, const char* Prefix) {
  HOST_SERVICE_BEGIN
  if (Dest == nullptr) return nullptr;
  std::string tmp;
  try {
    tmp = ModuleTempDir() + "\\";
  } catch (const EHost&) {
    return nullptr;  // the module says it has no name
  }
  std::string pre = TempPrefix(Prefix);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string name = tmp + pre + UniqueChars(6);
    if (name.size() >= MAX_PATH) return nullptr;
    if (GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    std::memcpy(Dest, name.c_str(), name.size() + 1);
    Trace("MkTemp(" + QuoteOrNull(Prefix) + ")");
    return Dest;
  }
  return nullptr;
  HOST_SERVICE_END("MkTemp")
}

int WINAPI FsfAtoi(const char* s) {
  HOST_SERVICE_BEGIN
  return s ? std::atoi(s) : 0;
  HOST_SERVICE_END("FSF.atoi")
}

LONGLONG WINAPI FsfAtoi64(const char* s) {
  HOST_SERVICE_BEGIN
  return s ? std::atoll(s) : 0;
  HOST_SERVICE_END("FSF.atoi64")
}

int __cdecl FsfSprintf(char* Buffer, const char* Format, ...) {
  HOST_SERVICE_BEGIN
  if (!Buffer || !Format) return -1;
  va_list ap;
  va_start(ap, Format);
  int r = std::vsprintf(Buffer, Format, ap);
  va_end(ap);
  return r;
  HOST_SERVICE_END("FSF.sprintf")
}

int __cdecl FsfSscanf(const char* Buffer, const char* Format, ...) {
  HOST_SERVICE_BEGIN
  if (!Buffer || !Format) return -1;
  va_list ap;
  va_start(ap, Format);
  int r = std::vsscanf(Buffer, Format, ap);
  va_end(ap);
  return r;
  HOST_SERVICE_END("FSF.sscanf")
}

void WINAPI FsfQsort(void* base, size_t nelem, size_t width, FARSTDSORTCMP fcmp) {
  HOST_SERVICE_BEGIN
  if (base && fcmp) std::qsort(base, nelem, width, fcmp);
  HOST_SERVICE_END("FSF.qsort")
}

void* WINAPI FsfBsearch(const void* key, const void* base, size_t nelem, size_t width, FARSTDSORTCMP fcmp) {
  HOST_SERVICE_BEGIN
  return base && fcmp ? std::bsearch(key, base, nelem, width, fcmp) : nullptr;
  HOST_SERVICE_END("FSF.bsearch")
}

int WINAPI FsfLStricmp(const char* a, const char* b) {
  HOST_SERVICE_BEGIN
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  for (;; ++a, ++b) {
    int ca = std::toupper(static_cast<unsigned char>(*a)), cb = std::toupper(static_cast<unsigned char>(*b));
    if (ca != cb || !ca) return ca - cb;
  }
  HOST_SERVICE_END("FSF.LStricmp")
}

int WINAPI FsfLStrnicmp(const char* a, const char* b, int n) {
  HOST_SERVICE_BEGIN
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  for (int i = 0; i < n; ++i, ++a, ++b) {
    int ca = std::toupper(static_cast<unsigned char>(*a)), cb = std::toupper(static_cast<unsigned char>(*b));
    if (ca != cb || !ca) return ca - cb;
  }
  return 0;
  HOST_SERVICE_END("FSF.LStrnicmp")
}

char* WINAPI FsfPointToName(const char* Path) {
  HOST_SERVICE_BEGIN
  if (!Path) return nullptr;
  const char* r = Path;
  for (const char* p = Path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') r = p + 1;
  return const_cast<char*>(r);
  HOST_SERVICE_END("FSF.PointToName")
}

BOOL WINAPI FsfAddEndSlash(char* Path) {
  HOST_SERVICE_BEGIN
  if (!Path) return FALSE;
  size_t n = std::strlen(Path);
  if (n > 0 && Path[n - 1] == '\\') return TRUE;
  Path[n] = '\\';
  Path[n + 1] = '\0';
  return TRUE;
  HOST_SERVICE_END("FSF.AddEndSlash")
}

}  // namespace

const std::vector<std::string>& ModuleMessages() {
  THostContext& h = Host();
  if (!h.MessagesLoaded) {
    h.LangFile = ChooseLangFile(Setup().ModuleDir, ".lng", Setup().Language);
    if (h.LangFile.empty())
      Fatal(ExitNotFound, "no language file (*.lng) in " + ShownPath(Setup().ModuleDir));
    int longLines = 0;
    h.Messages = ParseLng(ReadFileBytes(h.LangFile), &longLines);
    if (longLines > 0)
      Note(ShownPath(h.LangFile) + ": " + Num(longLines) + " line(s) longer than 1023 bytes, cut there");
    h.MessagesLoaded = true;
  }
  return h.Messages;
}

std::string LangFilePath() { return Host().LangFile; }

bool LangFileExists() { return Host().MessagesLoaded || !ChooseLangFile(Setup().ModuleDir, ".lng", Setup().Language).empty(); }

void SwitchLanguage(const std::string& language) {
  THostContext& h = Host();
  h.EarlierMessages.push_back(std::move(h.Messages));
  h.Messages.clear();
  h.MessagesLoaded = false;
  UseLanguage(language);
}

void ReportLeftovers() {
  if (Host().Screens.Open() > 0)
    Note(Num(static_cast<long long>(Host().Screens.Open())) + " saved screen(s) never restored");
  if (OpenDialogs() > 0) Note(Num(OpenDialogs()) + " dialog(s) still open");
}

void StartModule(THostModule& m) {
  if (m.Exports().SetStartupInfo == nullptr) return;
  // The host hands both records as temporaries of its own stack.
  PluginStartupInfo info;
  FarStandardFunctions fsf;
  MakeStartupInfo(info, fsf);
  m.Exports().SetStartupInfo(&info);
}

void MakeStartupInfo(PluginStartupInfo& info, FarStandardFunctions& fsf) {
  std::memset(&fsf, 0, sizeof fsf);
  fsf.StructSize = sizeof fsf;
  fsf.atoi = FsfAtoi;
  fsf.atoi64 = FsfAtoi64;
  fsf.sprintf = FsfSprintf;
  fsf.sscanf = FsfSscanf;
  fsf.qsort = FsfQsort;
  fsf.bsearch = FsfBsearch;
  fsf.LStricmp = FsfLStricmp;
  fsf.LStrnicmp = FsfLStrnicmp;
  fsf.PointToName = FsfPointToName;
  fsf.AddEndSlash = FsfAddEndSlash;
  fsf.MkTemp = FsfMkTemp;

  std::memset(&info, 0, sizeof info);
  info.StructSize = sizeof info;
  std::strncpy(info.ModuleName, Setup().ModuleName.c_str(), sizeof info.ModuleName - 1);
  info.ModuleNumber = kModuleNumber;
  info.RootKey = Setup().RootKey.c_str();
  info.Menu = SvcMenu;
  info.Dialog = HostDialog;
  info.Message = SvcMessage;
  info.GetMsg = SvcGetMsg;
  info.Control = SvcControl;
  info.SaveScreen = SvcSaveScreen;
  info.RestoreScreen = SvcRestoreScreen;
  info.GetDirList = SvcGetDirList;
  info.GetPluginDirList = SvcGetPluginDirList;
  info.FreeDirList = SvcFreeDirList;
  info.Viewer = SvcViewer;
  info.Editor = SvcEditor;
  info.CmpName = SvcCmpName;
  info.CharTable = SvcCharTable;
  info.Text = SvcText;
  info.EditorControl = SvcEditorControl;
  info.FSF = &fsf;
  info.ShowHelp = SvcShowHelp;
  info.AdvControl = SvcAdvControl;
  info.InputBox = SvcInputBox;
  info.DialogEx = HostDialogEx;
  info.SendDlgMessage = HostSendDlgMessage;
  info.DefDlgProc = HostDefDlgProc;
}

}  // namespace host
