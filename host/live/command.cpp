#include "host/live/command.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "config/cfgtable.h"
#include "host/core/console.h"
#include "host/core/screens.h"
#include "host/core/services.h"
#include "host/core/store.h"
#include "host/core/context.h"
#include "host/live/ahead.h"
#include "host/live/draw.h"
#include "host/live/keys.h"
#include "host/live/model.h"
#include "host/live/session.h"
#include "host/live/tables.h"
#include "host/panel/figures.h"
#include "host/term/cleanup.h"
#include "host/term/files.h"
#include "host/term/interrupt.h"
#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

namespace {

void Redraw(const TLiveModel& p) {
  int w = kScreenWidth, h = kScreenHeight;
  Console().Size(w, h);
  TScreen s(w, h);
  DrawLivePanel(s, p);
  Console().Show(s);
}

// A message box of the host's own (UTF-8 lines and buttons) over the
// screen: the button pressed, -1 for Esc.
int HostBox(const std::vector<std::string>& lines, bool warning,
            const std::vector<std::string>& buttons = {Say(TText::OkButton)}) {
  TMessageBox b;
  for (const auto& l : lines) b.Lines.push_back(FromUtf8(l, CpOem));
  for (const auto& t : buttons) b.Buttons.push_back(FromUtf8(t, CpOem));
  b.Warning = warning;
  return UiMessage(b, std::string());
}

// A wait longer than this shows its progress.
constexpr DWORD kShowWaitMs = 300;

// The host's own progress box: what it waits for, and a bar of done of all
// (empty while all is 0).
void ShowProgress(const std::string& what, size_t done, size_t all) {
  constexpr size_t kBar = 50;
  const size_t filled = all == 0 ? 0 : std::min(kBar, done * kBar / all);
  std::string bar;
  for (size_t i = 0; i < kBar; ++i) bar += i < filled ? "\u2588" : "\u2591";
  TMessageBox b;
  b.Lines = {FromUtf8(Say(TText::PanelBoxTitle), CpOem), FromUtf8(what, CpOem), FromUtf8(bar, CpOem)};
  UiMessage(b, std::string());
}

// What the panel works with while it runs.
struct TRun {
  THostModule& Module;
  const TOpenRequest& Request;
  TLiveSession Live;
  TLiveModel Panel;
  TReadingAhead Ahead;  // the figures, read while the module lists
};

// Whether an Esc waits among the keys typed meanwhile; it is taken, with
// the keys before it.
bool TakeEscape() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD n = 0;
  if (!GetNumberOfConsoleInputEvents(in, &n) || n == 0) return false;
  std::vector<INPUT_RECORD> events(n);
  if (!PeekConsoleInputA(in, events.data(), n, &n)) return false;
  for (DWORD i = 0; i < n; ++i) {
    const INPUT_RECORD& e = events[i];
    if (e.EventType == KEY_EVENT && e.Event.KeyEvent.bKeyDown && e.Event.KeyEvent.wVirtualKeyCode == VK_ESCAPE) {
      DWORD got = 0;
      ReadConsoleInputA(in, events.data(), i + 1, &got);
      return true;
    }
  }
  return false;
}

// A box of the host's own while the module opens the file: it reads the file
// whole and shows nothing meanwhile. The box goes before the module's own
// progress box comes; false when Esc was pressed meanwhile.
bool OpeningDone(const TScreen& under) {
  Console().Show(under);
  return !TakeEscape();
}
TScreen ShowOpening(const TRun& r) {
  TScreen under = Console().Shown();
  TMessageBox b;
  const std::string name = r.Request.ByCommandLine ? r.Request.CommandLine : NameOf(r.Request.File);
  b.Lines = {FromUtf8(Say(TText::PanelBoxTitle), CpOem), FromUtf8(Say(TText::OpeningFile, name), CpOem)};
  UiMessage(b, std::string());
  return under;
}

// The panel opened and listed afresh: the file as it is now, the cursor kept
// on its item. Esc meanwhile, or a file that cannot be opened (gone, say),
// keeps the panel as it was, and a box says so (after kept, which puts back
// what the caller changed for the new panel): false then.
bool Reopen(TRun& r, const std::function<void()>& kept = nullptr) {
  const int keep = CursorItem(r.Panel);
  std::string why;
  bool listed = false;
  try {
    TScreen under = ShowOpening(r);
    listed = r.Live.Reopen(r.Request, r.Panel, [&] {
      if (!OpeningDone(under)) return false;
      // The figures of the file as it is now, read while the module lists.
      if (!r.Request.ByCommandLine) {
        const std::string path = DosPathOfArg(r.Request.File);
        r.Ahead.Start(path, Setup().ModuleDir, ModuleMessages(), NameOf(ShownPath(path)));
      }
      return true;
    });
  } catch (const EHost& e) {
    if (e.Code != ExitNotFound && e.Code != ExitRefused) throw;
    why = e.what();
  }
  if (!listed) {
    if (kept) kept();
    Redraw(r.Panel);
    HostBox({Say(TText::PanelBoxTitle), why.empty() ? Say(TText::RereadCancelled) : Say(TText::RereadFailed, why)},
            true);
    return false;
  }
  ClearSelection(r.Panel);
  KeepItem(r.Panel, keep);
  r.Panel.LooksUtf8 = r.Live.LooksUtf8();
  r.Panel.FileChanged = false;
  return true;
}

// The host's figures of the file the panel shows, read now. Only a reading
// of the bytes the module listed is kept: when the file changed since, the
// panel is read again first, a few times at most; false when it was not
// (Esc), and then there are no figures yet.
bool ReadPanelFigures(TRun& r) {
  for (int tries = 0;; ++tries) {
    const std::string path = r.Live.FileOf(r.Panel);
    // A wait of more than a moment shows its progress; Esc ends it.
    const DWORD began = GetTickCount();
    DWORD drawn = 0;
    auto waiting = [&](size_t done, size_t all, bool now) {
      const DWORD t = GetTickCount();
      if (now || (t - began >= kShowWaitMs && t - drawn >= 100)) {
        drawn = t;
        ShowProgress(Say(TText::ReadingFile), done, all);
      }
      return !TakeEscape();
    };
    bool stopped = false;
    std::string aheadOf;
    TDocFigures f;
    if (r.Ahead.Pending()) {
      while (!stopped && !r.Ahead.Finished()) {
        stopped = !waiting(r.Ahead.Done(), r.Ahead.All(), false);
        if (!stopped) Sleep(30);
      }
      if (stopped)
        r.Ahead.Stop();
      else
        f = r.Ahead.Take(aheadOf);
    }
    if (!stopped && (aheadOf != path || !f.Tried())) {
      TReadProgress progress;
      progress.Tick = [&](TReadProgress& p) {
        if (!waiting(p.Done, p.All, false)) p.Stop = true;
      };
      waiting(0, 0, true);
      f = ReadFigures(path, Setup().ModuleDir, ModuleMessages(), report::TDocFilter(), NameOf(ShownPath(path)),
                      &progress);
      stopped = progress.Stop;
    }
    if (stopped) {
      Redraw(r.Panel);
      return false;
    }
    if (!f.Read || r.Live.ReadSameBytes(path, f.Stamp)) {
      r.Panel.Figures = std::move(f);
      return true;
    }
    if (tries == 2 || r.Live.WrittenJustBeforeOpen(f.Stamp)) {
      r.Panel.Figures = TDocFigures::None(
          Say(r.Live.WrittenJustBeforeOpen(f.Stamp) ? TText::WrittenJustBeforeOpen : TText::FileKeepsChanging), ExitNotFound);
      return true;
    }
    HostBox({Say(TText::PanelBoxTitle), Say(TText::PanelReadAgain)}, false);
    r.Panel.Figures = TDocFigures();
    if (!Reopen(r)) return false;
    LiveArrange(r.Panel);
    Redraw(r.Panel);
  }
}

// F4 on a page GetFiles wrote: the user's editor on a copy of it in the
// terminal's encoding (the page is Windows-1251 text), after a box that says
// the edits go nowhere; an editor that cannot be run or fails says so.
void EditPage(const TPageFile& page) {
  const std::string title = Say(TText::EditBoxTitle);
  if (HostBox({title, Say(TText::PageIsCopy)}, false, {Say(TText::EditButton), Say(TText::CancelButton)}) != 0) return;
  std::string path = page.Path();
  if (GetConsoleOutputCP() == CP_UTF8) {
    // Beside the page, in its folder of the host's own, gone with it.
    path = JoinPath(DirOf(page.Path()), "utf8-" + NameOf(page.Path()));
    if (!WriteFileBytes(path, ToUtf8(page.Bytes(), CpAnsi))) {
      HostBox({title, Say(TText::EditorNotStarted, UserEditor())}, true);
      return;
    }
  }
  const int r = UiEditFile(path);
  // The shell answers 126 and 127 for a command it cannot run.
  if (r < 0 || r == 126 || r == 127)
    HostBox({title, Say(TText::EditorNotStarted, UserEditor())}, true);
  else if (r != 0)
    HostBox({title, Say(TText::EditorFailed, UserEditor(), std::to_string(r))}, true);
}

// F3, F4: the item's page in the host's viewer, or in the user's editor.
void ShowPage(TRun& r, bool edit) {
  int item = CursorItem(r.Panel);
  TPageFile page;
  if (r.Live.Page(r.Panel, static_cast<size_t>(item), edit, page) != 1 || page.Path().empty()) {
    HostBox({Say(TText::ViewBoxTitle), Say(TText::PageNone)}, true);
  } else if (!edit) {
    // The page's name is the item's, the file's own Windows-1251 text.
    UiViewer(MakeViewer(ToUtf8(NameOf(page.Path()), CpAnsi), page.Bytes()));
  } else {
    EditPage(page);
  }
  r.Live.Describe(r.Panel);
}

// After the panel was read again: figures of other bytes go, and are read
// anew when they had been asked for (the info panel or the filter shows
// them), so they never stand beside rows of another reading. Figures not
// read (Esc) leave the info panel and the filter off.
void FiguresFollow(TRun& r) {
  const TDocFigures& f = r.Panel.Figures;
  if (!f.Tried() || (f.Read && r.Live.ReadSameBytes(r.Live.FileOf(r.Panel), f.Stamp))) return;
  r.Panel.Figures = TDocFigures();
  if (!ReadPanelFigures(r)) {
    r.Panel.Info = false;
    r.Panel.ErrorsOnly = false;
  }
  LiveArrange(r.Panel);
}

// The module's settings that shape its listing (the items' names and sizes,
// the columns, full screen), as the module reads them now: the store's value,
// else the default.
std::vector<std::string> ListingSettings() {
  static const TxxSettingName kNames[] = {Setting::PanelDocsDocNumberMask, Setting::PanelDocsSizeAsSumma,
                                          Setting::PanelDocsFullScreen,    Setting::PanelDocsColumnTypes,
                                          Setting::PanelDocsColumnWidths,  Setting::PanelDocsStatusTypes,
                                          Setting::PanelDocsStatusWidths};
  std::vector<std::string> r;
  HKEY h = nullptr;
  const std::string key = Setup().RootKey + "\\" + kSettingsKey;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) h = nullptr;
  std::vector<BYTE> data(1 << 16);
  for (const TxxSettingName& n : kNames) {
    std::string v;
    for (const TxxOptionRow& row : CfgTable)
      if (std::string(row.Name) == n.Text) v = row.Value;
    DWORD type = 0, size = static_cast<DWORD>(data.size());
    const LONG e = h ? RegQueryValueExA(h, n.Text, nullptr, &type, data.data(), &size) : ERROR_FILE_NOT_FOUND;
    if (e == ERROR_SUCCESS)
      v = std::string(reinterpret_cast<char*>(data.data()), size);
    else if (e != ERROR_FILE_NOT_FOUND)
      v = "?" + std::to_string(e);  // not readable: taken as changed
    while (!v.empty() && v.back() == '\0') v.pop_back();
    r.push_back(v);
  }
  if (h) RegCloseKey(h);
  return r;
}

// F9: the module's settings. The module answers 0 even after Save or Apply;
// the host reads the panel again when a setting that shapes the listing
// changed, and only then (Esc, or a Save of the page's settings alone, reads
// nothing).
bool Configure(TRun& r) {
  r.Module.Need(reinterpret_cast<const void*>(r.Module.Exports().Configure), "Configure");
  const auto before = ListingSettings();
  r.Module.Exports().Configure(0);
  if (ListingSettings() == before) {
    r.Live.Describe(r.Panel);
    return true;
  }
  if (Reopen(r)) FiguresFollow(r);
  return true;
}

// F2: the other interface language. The module's panel is opened again, so
// that its titles are made from the new language's messages; it reads the
// file again, so figures of other bytes go, and are read anew if they were
// shown.
bool SwitchPanelLanguage(TRun& r) {
  const std::string was = Setup().Language;
  auto use = [&r](const std::string& language) {
    SwitchLanguage(language);
    r.Panel.Language = Setup().Language;
    SetHostLanguage(r.Panel.Language == "Russian" ? "ru" : "en");
  };
  use(was == "Russian" ? "English" : "Russian");
  // A panel kept as it was keeps its language too.
  if (Reopen(r, [&] { use(was); })) FiguresFollow(r);
  return true;
}

// Ctrl+R: the file read again as it is now. A file that is gone, or no
// longer a file, is said in a box, and the panel stays as it was.
bool Reread(TRun& r) {
  const std::string path = r.Live.FileOf(r.Panel);
  if (!r.Request.ByCommandLine && KindOf(path) != TFileKind::File) {
    HostBox({Say(TText::PanelBoxTitle), Say(TText::NoSuchFile, r.Request.File)}, true);
    return true;
  }
  if (Reopen(r)) FiguresFollow(r);
  return true;
}

// One key: false when the panel ends.
bool OnKey(TRun& r, const TKey& k, int rows) {
  TLiveAction a = LiveKey(r.Panel, k, rows);
  if (a == TLiveAction::Figures) {
    // The file is read whole once, the first time the totals or the filter
    // are asked for; the key then does what it was pressed for.
    if (!r.Panel.Figures.Tried() && !ReadPanelFigures(r)) return true;
    a = LiveKey(r.Panel, k, rows);
    if (a == TLiveAction::Figures) {
      HostBox({Say(TText::PanelBoxTitle), Say(TText::FilterNeedsReport, TerminalText(r.Panel.Figures.Failure))},
              true);
      return true;
    }
  }
  switch (a) {
    case TLiveAction::Quit: return false;
    case TLiveAction::View:
    case TLiveAction::Edit: ShowPage(r, a == TLiveAction::Edit); return true;
    case TLiveAction::Help: UiHelp(kPanelKeysTopic); return true;
    case TLiveAction::Setup: return Configure(r);
    case TLiveAction::Language: return SwitchPanelLanguage(r);
    case TLiveAction::Filter: AskFilter(r.Panel); return true;
    case TLiveAction::SelectBy:
    case TLiveAction::DeselectBy: AskSelect(r.Panel, a == TLiveAction::SelectBy); return true;
    case TLiveAction::Counts: ShowCounts(r.Panel); return true;
    case TLiveAction::Export: AskExport(r.Panel, r.Live.FileOf(r.Panel)); return true;
    case TLiveAction::Reread: return Reread(r);
    default: return true;
  }
}

}  // namespace

int CmdPanel(THostModule& m, const TOpenRequest& o) {
  if (!Console().Open()) throw EHost(ExitUsage, Say(TText::PanelNeedsTerminal));
  // The terminal is given back as it was however the panel ends, once.
  TCleanup screen([] {
    SetUiActive(false);
    Console().Close();
  });
  SetUiActive(true);
  // F1 shows the host's own keys, which lead on to the module's help.
  SetHostTopics([](const std::string& name, std::vector<std::string>& source) {
    if (name != kPanelKeysTopic) return false;
    source = PanelKeysTopic();
    return true;
  }, kPanelKeysTopic);
  TCleanup topics([] { SetHostTopics(nullptr); });
  TRun r{m, o, TLiveSession(m), TLiveModel(), {}};
  r.Panel.Language = Setup().Language;
  // The empty panel shows while the module reads the file and draws its
  // progress over it.
  Redraw(r.Panel);
  StartModule(m);
  // The host reads the file for its figures while the module opens and
  // lists it; a file the module names after opening is read when asked for.
  TCleanup ahead([&r] { r.Ahead.Stop(); });
  if (!o.ByCommandLine && !o.File.empty()) {
    const std::string path = DosPathOfArg(o.File);
    if (KindOf(path) == TFileKind::File)
      r.Ahead.Start(path, Setup().ModuleDir, ModuleMessages(), NameOf(ShownPath(path)));
  }
  const TScreen under = ShowOpening(r);
  r.Live.Open(o);
  const bool opened = OpeningDone(under);
  r.Panel.LooksUtf8 = r.Live.LooksUtf8();
  r.Live.Describe(r.Panel);
  if (!opened || !r.Live.List(r.Panel)) {
    r.Live.Close();
    Redraw(r.Panel);
    HostBox({Say(TText::PanelBoxTitle), Say(TText::PanelCancelled)}, true);
    throw EHost(ExitCancelled, Say(TText::ListingCancelled));
  }
  r.Live.Describe(r.Panel);
  DWORD lastKey = GetTickCount();
  for (;;) {
    int w = kScreenWidth, h = kScreenHeight;
    Console().Size(w, h);
    int rows = LiveRows(h);
    LiveKey(r.Panel, TKey{0, 0, 0, true}, rows);
    Redraw(r.Panel);
    TKey k;
    const bool got = Console().ReadKey(k);
    // Ctrl+C, SIGTERM and SIGHUP end the panel as they end every command
    // (the terminal is given back by then, and no key comes): the Esc they
    // posted is not taken as the panel's Esc.
    if (Interrupted()) throw EHost(ExitCancelled, CancelText());
    if (!got) break;
    // The first key after an idle second looks at the file on disk: a file
    // delivered again while the panel shows it is said in the frame.
    const DWORD now = GetTickCount();
    if (now - lastKey >= 1000 && !r.Panel.FileChanged) r.Panel.FileChanged = r.Live.FileChanged();
    lastKey = now;
    if (!OnKey(r, k, rows)) break;
  }
  r.Live.Close();
  return ExitOk;
}

}  // namespace host
