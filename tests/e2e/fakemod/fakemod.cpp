// A stand-in module with the ten exports, for testing zvenhost alone: it
// opens files whose first line starts with "FAKE:" and lists one item per
// line "name|size|description|c0|c1|c2|c3|c4|c5"; lines starting with "!"
// make it use (or misuse) a host service while it lists. Configure shows a
// menu, a dialog with a masked edit, a check box and an editor button, and
// message boxes, and stores what was accepted in the registry.
#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "far/far.h"

#if defined(_WIN32)
// C linkage keeps the export names unmangled, so the host can look them up by their plain names.
#define FAKE_EXPORT extern "C" __declspec(dllexport)
#else
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// Both tables are copies that SetStartupInfo fills; the host calls below go through them, so
// nothing here may run before it.
PluginStartupInfo Info;
FarStandardFunctions Fsf;
// The multi-line text that the editor button changes: its lines are joined by form feeds, without
// one at the end. DlgProc turns it into a file and back, and SettingsDialog stores it as
// FakeValue.
std::string Value = "first line\x0Csecond line";
// Global because GetPluginInfo gives the host a pointer into it, which must outlive that call.
std::string PrefixText;
int Listings = 0;  // GetFindData calls of the process, for "!progress-again"

const char* Msg(int id) { return Info.GetMsg(Info.ModuleNumber, id); }

// Reads a string from the module's key under the host's root key. A missing key, a missing value,
// a type other than REG_SZ and a text too long for the buffer all give the empty string, so
// callers cannot tell "not stored" from "stored empty".
std::string Setting(const char* name) {
  std::string key = std::string(Info.RootKey) + "\\JX-ZVEN";
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return std::string();
  char buf[512];
  // One byte is held back so that the terminator written at buf[size] still fits when the stored
  // string fills the rest and has none of its own.
  DWORD size = sizeof buf - 1, type = 0;
  std::string r;
  if (RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS &&
      type == REG_SZ) {
    buf[size] = '\0';
    r = buf;
  }
  RegCloseKey(h);
  return r;
}

// "!overflow": a recursion that runs the stack out.
int Deeper(int n) {
  // Volatile keeps the 4 KB in each frame, and reading frame[0] after the inner call keeps the
  // recursion from becoming a loop.
  volatile char frame[4096];
  frame[0] = static_cast<char>(n);
  if (n < 0) return 0;
  return Deeper(n + 1) + frame[0];
}

// Creates the key when it is missing; when that fails the value is dropped silently. The size
// includes the terminating zero, as REG_SZ data should.
void Store(const char* name, const std::string& value) {
  std::string key = std::string(Info.RootKey) + "\\JX-ZVEN";
  HKEY h = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
      ERROR_SUCCESS)
    return;
  RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(h);
}

// One open file. Its address is the plugin handle: Load creates it, ClosePlugin deletes it, and
// GetOpenPluginInfo lends out pointers to its strings in between.
struct Panel {
  std::string File, Header, Title;
  std::vector<std::string> Lines;
};

// Keeps empty parts and returns at least one part: "a||b" gives "a", "", "b", and an empty string
// gives one empty part. GetFindData relies on this when it reads w[0] and r[0] unchecked.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> r;
  size_t i = 0;
  for (;;) {
    size_t j = s.find(sep, i);
    r.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) return r;
    i = j + 1;
  }
}

bool ReadAll(const std::string& name, std::string& data) {
  HANDLE f = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  char buf[4096];
  DWORD got = 0;
  data.clear();
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) data.append(buf, got);
  CloseHandle(f);
  return true;
}

// CREATE_ALWAYS empties an existing file first, so a shorter text leaves no old tail behind. A
// short write counts as failure.
bool WriteAll(const std::string& name, const std::string& data) {
  HANDLE f = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &done, nullptr);
  CloseHandle(f);
  return done == data.size();
}

// Takes the first line as header and the rest as item lines, without carriage returns or empty
// lines at the end. "FAKE:x\r\na|1\r\n" gives the header "FAKE:x" and the single line "a|1".
// Returns null when the file cannot be opened; otherwise the caller owns the panel.
Panel* Load(const std::string& name) {
  std::string data;
  if (!ReadAll(name, data)) return nullptr;
  auto* p = new Panel;
  p->File = name;
  for (auto& l : Split(data, '\n')) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    p->Lines.push_back(l);
  }
  p->Header = p->Lines.empty() ? std::string() : p->Lines[0];
  if (!p->Lines.empty()) p->Lines.erase(p->Lines.begin());
  while (!p->Lines.empty() && p->Lines.back().empty()) p->Lines.pop_back();
  // The title uses the name after the last backslash or colon: "C:\d\a.txt" with the header
  // "FAKE:x" becomes "a.txt [FAKE:x]".
  size_t slash = name.find_last_of("\\:");
  p->Title = name.substr(slash == std::string::npos ? 0 : slash + 1) + " [" + p->Header + "]";
  return p;
}

// The copy belongs to the item list; FreeFindData releases it with delete[], so it must come from
// new[].
char* Dup(const std::string& s) {
  char* r = new char[s.size() + 1];
  std::memcpy(r, s.c_str(), s.size() + 1);
  return r;
}

// Mode and Titles are global because the host gets pointers to them and reads them after
// GetOpenPluginInfo has returned.
PanelMode Mode;
const char* Titles[5];

LONG_PTR WINAPI DlgProc(HANDLE hDlg, int Event, int Param1, LONG_PTR Param2) {
  LONG_PTR r = Info.DefDlgProc(hDlg, Event, Param1, Param2);
  // 6 is the index of the editor button in the items array of SettingsDialog; the two must change
  // together.
  if (Event == DN_BTNCLICK && Param1 == 6) {
    SMALL_RECT rect;
    FarDialogItem box;
    // The dialog's rectangle is in screen coordinates and the box's is relative to the dialog, so
    // their sum places the editor, and the 1 on each side keeps it inside the frame. With the
    // dialog at column 16 and the box from 3 to 44, the editor spans columns 20 to 59.
    Info.SendDlgMessage(hDlg, DM_GETDLGRECT, 0, reinterpret_cast<LONG_PTR>(&rect));
    Info.SendDlgMessage(hDlg, DM_GETDLGITEM, 0, reinterpret_cast<LONG_PTR>(&box));
    char name[MAX_PATH];
    if (!Fsf.MkTemp(name, "FK~")) return r;
    std::string text;
    // The file gets CR LF where Value has a form feed; the loop after the editor drops each CR and
    // turns LF back into a form feed.
    for (char c : Value) text += c == '\x0C' ? std::string("\r\n") : std::string(1, c);
    WriteAll(name, text);
    int e = Info.Editor(name, Msg(15), rect.Left + box.X1 + 1, rect.Top + box.Y1 + 1, rect.Left + box.X2 - 1,
                        rect.Top + box.Y2 - 1, EF_DISABLEHISTORY, 0, 0);
    // Value is replaced only when the editor reports a saved change and the file can be read
    // again.
    if (e == EEC_MODIFIED && ReadAll(name, text)) {
      Value.clear();
      for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') continue;
        Value += text[i] == '\n' ? '\x0C' : text[i];
      }
    }
    DeleteFileA(name);
  }
  if (Event == DN_HELP && Param1 == 2) return reinterpret_cast<LONG_PTR>("Width");
  return r;
}

// Expects a zeroed item: the copy leaves the last byte of Data alone, which must already be zero
// to end a long text, and fields such as Selected and Mask are not set here.
void Item(FarDialogItem& it, int type, int x1, int y1, int x2, int y2, DWORD flags, const char* data) {
  it.Type = type;
  it.X1 = x1;
  it.Y1 = y1;
  it.X2 = x2;
  it.Y2 = y2;
  it.Flags = flags;
  if (data) std::strncpy(it.Data, data, sizeof it.Data - 1);
}

// The order of the items is part of the logic: DlgProc knows the editor button as 6, and the
// result of DialogEx is compared with 7, the accepting button.
void SettingsDialog() {
  FarDialogItem items[9];
  std::memset(items, 0, sizeof items);
  Item(items[0], DI_DOUBLEBOX, 3, 1, 44, 8, 0, Msg(10));
  Item(items[1], DI_CHECKBOX, 5, 2, 40, 2, 0, Msg(11));
  items[1].Selected = Setting("FakeFlag").empty() ? 0 : 1;
  Item(items[2], DI_TEXT, 5, 3, 20, 3, 0, Msg(12));
  std::string width = Setting("FakeWidth");
  Item(items[3], DI_FIXEDIT, 21, 3, 23, 3, DIF_MASKEDIT, width.empty() ? " 10" : width.c_str());
  items[3].Mask = "###";
  Item(items[4], DI_EDIT, 5, 4, 40, 4, 0, Setting("FakeName").c_str());
  Item(items[5], DI_TEXT, 5, 5, 40, 5, DIF_DISABLE, "disabled");
  Item(items[6], DI_BUTTON, 5, 6, 0, 6, DIF_BTNNOCLOSE, Msg(13));
  Item(items[7], DI_BUTTON, 0, 7, 0, 7, DIF_CENTERGROUP, Msg(8));
  items[7].DefaultButton = 1;
  Item(items[8], DI_BUTTON, 0, 7, 0, 7, DIF_CENTERGROUP, Msg(9));
  int r = Info.DialogEx(Info.ModuleNumber, -1, -1, 48, 10, "Config", items, 9, 0, 0, DlgProc, 0);
  // Any other result, such as the second button's 8 or a cancelled dialog, stores nothing.
  if (r != 7) return;
  // Stored as "+" or empty, matching the test above that takes any non-empty text as checked.
  Store("FakeFlag", items[1].Selected ? "+" : "");
  Store("FakeWidth", items[3].Data);
  Store("FakeName", items[4].Data);
  Store("FakeValue", Value);
  std::string shown = "width [" + std::string(items[3].Data) + "] name [" + items[4].Data + "] value [" + Value + "]";
  // Form feeds are shown as bars so that the value stays on one line of the message.
  for (auto& c : shown)
    if (c == '\x0C') c = '|';
  const char* lines[] = {Msg(0), Msg(14), shown.c_str()};
  Info.Message(Info.ModuleNumber, FMSG_MB_OK, "Config", lines, 3, 0);
}

}  // namespace

FAKE_EXPORT void WINAPI SetStartupInfo(const PluginStartupInfo* info) {
  std::memset(&Info, 0, sizeof Info);
  // Copies no more than both sides know: a host with a shorter structure leaves the remaining
  // members zero, and a longer one is cut to the size known here.
  std::memcpy(&Info, info, std::min<size_t>(sizeof Info, static_cast<size_t>(info->StructSize)));
  std::memset(&Fsf, 0, sizeof Fsf);
  std::memcpy(&Fsf, info->FSF, std::min<size_t>(sizeof Fsf, static_cast<size_t>(info->FSF->StructSize)));
  // The copied pointer still leads to the host's own table, so it is turned to the copy.
  Info.FSF = &Fsf;
  // The text is dropped; the call makes the host serve a message while it is still starting the
  // module.
  Msg(0);
}

FAKE_EXPORT void WINAPI GetPluginInfo(PluginInfo* pi) {
  static const char* menu[1];
  menu[0] = Msg(0);
  pi->StructSize = sizeof *pi;
  pi->Flags = PF_DISABLEPANELS;
  pi->PluginMenuStrings = menu;
  pi->PluginMenuStringsNumber = 1;
  pi->PluginConfigStrings = menu;
  pi->PluginConfigStringsNumber = 1;
  PrefixText = Setting("FakePrefix");
  // Without a stored prefix the member is left as the host set it.
  if (!PrefixText.empty()) pi->CommandPrefix = PrefixText.c_str();
}

// Takes command line text only. A name with a colon as its second character is used as it stands;
// others are taken from the current panel's directory, so " a.txt" in "C:\d" opens "C:\d\a.txt".
FAKE_EXPORT HANDLE WINAPI OpenPlugin(int OpenFrom, INT_PTR Item) {
  if (OpenFrom != OPEN_COMMANDLINE) return INVALID_HANDLE_VALUE;
  std::string text = reinterpret_cast<const char*>(Item);
  PanelInfo pi;
  Info.Control(INVALID_HANDLE_VALUE, FCTL_GETPANELINFO, &pi);
  std::string dir = pi.CurDir;
  // A root such as "C:\" already ends in a backslash.
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  size_t b = text.find_first_not_of(' ');
  text = b == std::string::npos ? std::string() : text.substr(b);
  Panel* p = Load(text.size() > 1 && text[1] == ':' ? text : dir + text);
  return p ? static_cast<HANDLE>(p) : INVALID_HANDLE_VALUE;
}

// The size is tested before each comparison, so short files are never read past their end. Data
// only decides whether to open; Load then reads the file itself. The headers "FAKE:zero" and
// "FAKE:stop" return special handles instead of a panel.
FAKE_EXPORT HANDLE WINAPI OpenFilePlugin(char* Name, const unsigned char* Data, int DataSize) {
  if (!Name || !Data || DataSize < 5 || std::memcmp(Data, "FAKE:", 5) != 0) return INVALID_HANDLE_VALUE;
  if (DataSize >= 9 && std::memcmp(Data, "FAKE:zero", 9) == 0) return nullptr;
  if (DataSize >= 9 && std::memcmp(Data, "FAKE:stop", 9) == 0) return reinterpret_cast<HANDLE>(-2);
  Panel* p = Load(Name);
  return p ? static_cast<HANDLE>(p) : INVALID_HANDLE_VALUE;
}

FAKE_EXPORT void WINAPI GetOpenPluginInfo(HANDLE h, OpenPluginInfo* info) {
  Panel* p = static_cast<Panel*>(h);
  info->StructSize = sizeof *info;
  info->Flags = OPIF_ADDDOTS;
  info->HostFile = p->File.c_str();
  info->PanelTitle = p->Title.c_str();
  // One title for each of the five column types below, in the same order.
  for (int i = 0; i < 5; ++i) Titles[i] = Msg(2 + i);
  Titles[4] = nullptr;  // the host's own title
  Mode.ColumnTypes = "N,S,Z,C0,C1";
  Mode.ColumnWidths = "12,6,0,8,5";
  Mode.ColumnTitles = Titles;
  Mode.StatusColumnTypes = "N,C0";
  Mode.StatusColumnWidths = "0,8";
  Mode.FullScreen = 0;
  info->PanelModesArray = &Mode;
  info->PanelModesNumber = 1;
  info->StartPanelMode = '0';
  info->StartSortMode = SM_UNSORTED;
}

FAKE_EXPORT int WINAPI GetFindData(HANDLE h, PluginPanelItem** pItems, int* pCount, int OpMode) {
  Panel* p = static_cast<Panel*>(h);
  if (OpMode & OPM_FIND) return 0;
  // Counted after the search check, so refused search calls do not use up the first listing.
  ++Listings;
  HANDLE screen = Info.SaveScreen(0, 0, -1, -1);
  const char* progress[] = {Msg(0), Msg(1)};
  Info.Message(Info.ModuleNumber, 0, "", progress, 2, 0);
  std::vector<std::vector<std::string>> rows;
  for (const auto& line : p->Lines) {
    if (line.empty()) continue;
    if (line[0] == '!') {
      // "!msg 12" becomes "msg" and "12", so that command needs its number after one space.
      std::vector<std::string> w = Split(line.substr(1), ' ');
      if (w[0] == "msg") Msg(std::atoi(w[1].c_str()));
      if (w[0] == "refuse") {
        Info.RestoreScreen(nullptr);
        Info.RestoreScreen(screen);
        return 0;
      }
      // Reports success with a count of -1, to show what the host makes of it; nullitems does the
      // same with three items and no array.
      if (w[0] == "negcount") {
        *pItems = nullptr;
        *pCount = -1;
        return 1;
      }
      if (w[0] == "nullitems") {
        *pItems = nullptr;
        *pCount = 3;
        return 1;
      }
      if (w[0] == "ask") {
        const char* lines[] = {Msg(0), Msg(7), Msg(8), Msg(9)};
        int r = Info.Message(Info.ModuleNumber, FMSG_WARNING, "Ask", lines, 4, 2);
        // The chosen button becomes an item of its own, named "answer" with a description such as
        // "button 0", so the panel shows what the host returned.
        rows.push_back({"answer", "0", "button " + std::to_string(r)});
      }
      // "progress-again": so for every listing but the process's first.
      if (w[0] == "progress" || (w[0] == "progress-again" && Listings > 1)) {
        // The progress box drawn again and again, as a long listing does,
        // until Esc cancels the listing; other input (a resize) is passed over.
        HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        // Peeking first keeps the loop drawing, since a read would wait for input; the read then
        // removes the record, or the same one would be seen forever.
        for (;;) {
          Info.Message(Info.ModuleNumber, 0, "", progress, 2, 0);
          INPUT_RECORD rec;
          DWORD n = 0;
          if (PeekConsoleInputA(in, &rec, 1, &n) && n == 1) {
            ReadConsoleInputA(in, &rec, 1, &n);
            if (rec.EventType == KEY_EVENT && rec.Event.KeyEvent.bKeyDown &&
                rec.Event.KeyEvent.wVirtualKeyCode == VK_ESCAPE) {
              Info.RestoreScreen(nullptr);
              Info.RestoreScreen(screen);
              return 0;
            }
          }
          Sleep(20);
        }
      }
      if (w[0] == "badcolumns") rows.push_back({"badcolumns"});
      if (w[0] == "overflow") rows.push_back({std::to_string(Deeper(0))});
      if (w[0] == "crash") {
#if defined(_WIN32)
        volatile int* nowhere = nullptr;
        *nowhere = 1;
#else
        raise(SIGSEGV);
#endif
      }
      // A command line gives no item itself; only the rows pushed above appear.
      continue;
    }
    rows.push_back(Split(line, '|'));
  }
  Info.RestoreScreen(nullptr);
  Info.RestoreScreen(screen);
  auto* items = new PluginPanelItem[rows.size()];
  // The zeros end the names cut by strncpy and leave unset pointers null, which FreeFindData
  // depends on.
  std::memset(items, 0, sizeof(PluginPanelItem) * rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    auto& r = rows[i];
    // Name, size, description and six columns make nine fields: "a|5" is filled up with seven
    // empty ones, and surplus fields are cut.
    r.resize(9);
    PluginPanelItem& it = items[i];
    std::strncpy(it.FindData.cFileName, r[0].c_str(), MAX_PATH - 1);
    it.FindData.nFileSizeLow = static_cast<DWORD>(std::atoi(r[1].c_str()));
    // Field by field: the packed item leaves its times unaligned.
    it.FindData.ftCreationTime.dwLowDateTime = 0x12345678u + static_cast<DWORD>(i);
    it.FindData.ftCreationTime.dwHighDateTime = 0x01C00000u;
    it.FindData.ftLastWriteTime.dwLowDateTime = it.FindData.ftCreationTime.dwLowDateTime;
    it.FindData.ftLastWriteTime.dwHighDateTime = it.FindData.ftCreationTime.dwHighDateTime;
    it.Description = Dup(r[2]);
    // The position in the list, which GetFiles uses to name its page.
    it.UserData = i;
    if (r[0] == "badcolumns") {
      // Claims six columns while the column array stays null.
      it.CustomColumnNumber = 6;
      continue;
    }
    it.CustomColumnNumber = 6;
    it.CustomColumnData = new char*[6];
    for (int k = 0; k < 6; ++k) it.CustomColumnData[k] = Dup(r[3 + static_cast<size_t>(k)]);
  }
  *pItems = items;
  *pCount = static_cast<int>(rows.size());
  return 1;
}

// Undoes GetFindData's allocations in reverse. The column pointer is tested before the count is
// used, because a "badcolumns" item has a count of 6 and no array.
FAKE_EXPORT void WINAPI FreeFindData(HANDLE h, PluginPanelItem* items, int n) {
  if (!items) return;
  for (int i = 0; i < n; ++i) {
    if (items[i].CustomColumnData) {
      for (int k = 0; k < items[i].CustomColumnNumber; ++k) delete[] items[i].CustomColumnData[k];
      delete[] items[i].CustomColumnData;
    }
    delete[] items[i].Description;
  }
  delete[] items;
}

// Writes a page that reports what the host passed, so a test can read it back: item 0 gives
// "item0.txt" in DestPath. Anything but exactly one item is refused.
FAKE_EXPORT int WINAPI GetFiles(HANDLE h, PluginPanelItem* items, int n, int Move, char* DestPath, int OpMode) {
  if (n != 1 || !items || !DestPath) return 0;
  std::string dest = DestPath;
  std::string page = "item " + std::string(items[0].FindData.cFileName) + "\r\n";
  page += "opmode " + std::to_string(OpMode) + ", move " + std::to_string(Move) + ", dest ends with \\: " +
          (dest.empty() || dest.back() != '\\' ? "no" : "yes") + "\r\n";
  page += "description " + std::string(items[0].Description ? items[0].Description : "(null)") + "\r\n";
  // The second condition covers items that claim columns but have no array.
  for (int k = 0; k < items[0].CustomColumnNumber && items[0].CustomColumnData; ++k)
    page += "column " + std::to_string(k) + " " + items[0].CustomColumnData[k] + "\r\n";
  page += "value " + Setting("FakeValue") + "\r\n";
  // Item names may hold letters the file system takes differently here and
  // under wine; the page's own name stays plain.
  if (!WriteAll(dest + "\\item" + std::to_string(items[0].UserData) + ".txt", page)) return 0;
  return 1;
}

// Ends the life of the strings lent out by GetOpenPluginInfo.
FAKE_EXPORT void WINAPI ClosePlugin(HANDLE h) { delete static_cast<Panel*>(h); }

// Shows the menu again after each choice until it is cancelled. The results are indexes into
// items, where 1 is the separator, hence the tests for 0, 2 and 3.
FAKE_EXPORT int WINAPI Configure(int ItemNumber) {
  FarMenuItem items[4];
  std::memset(items, 0, sizeof items);
  std::strncpy(items[0].Text, Msg(10), sizeof items[0].Text - 1);
  std::strncpy(items[1].Text, "-", sizeof items[1].Text - 1);
  items[1].Separator = 1;
  std::strncpy(items[2].Text, Msg(16), sizeof items[2].Text - 1);
  std::strncpy(items[3].Text, Msg(17), sizeof items[3].Text - 1);
  int selected = 0;
  for (;;) {
    // Set anew each round so that the cursor returns to the entry chosen last.
    for (int i = 0; i < 4; ++i) items[i].Selected = i == selected;
    int r = Info.Menu(Info.ModuleNumber, -1, -1, 0, FMENU_WRAPMODE, Msg(0), "", "Config", nullptr, nullptr, items, 4);
    if (r < 0) return 0;
    selected = r;
    if (r == 0) SettingsDialog();
    if (r == 2) {
      const char* lines[] = {Msg(0), Msg(7), Msg(8), Msg(9)};
      // The last two of the four lines are the buttons; the next box shows the number returned.
      int b = Info.Message(Info.ModuleNumber, 0, "Config", lines, 4, 2);
      std::string t = "button " + std::to_string(b);
      const char* lines2[] = {Msg(0), t.c_str()};
      Info.Message(Info.ModuleNumber, FMSG_MB_OK, nullptr, lines2, 2, 0);
    }
    if (r == 3) Msg(99);
  }
}
