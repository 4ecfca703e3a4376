#include "host/live/livepanel.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cwctype>

#include "host/core/module.h"
#include "host/core/screens.h"
#include "host/core/services.h"
#include "host/core/setup.h"
#include "host/panel/model.h"
#include "host/report/docfile.h"
#include "host/term/cleanup.h"
#include "host/term/files.h"
#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

namespace {

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<int> Numbers(const std::vector<std::string>& list, size_t n) {
  std::vector<int> r(n, 0);
  for (size_t k = 0; k < n && k < list.size(); ++k) {
    const std::string& t = list[k];
    if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos && t.size() < 5)
      r[k] = std::stoi(t);
  }
  return r;
}

// The text of one cell, already on the screen's characters.
std::u16string CellText(const PluginPanelItem& it, const std::string& type) {
  auto cell = ItemCell(it, type);
  return Wide(cell.first, cell.second);
}

// Names in the host's order: letters of either case alike.
bool NameBefore(const PluginPanelItem& a, const PluginPanelItem& b) {
  const char* x = a.FindData.cFileName;
  const char* y = b.FindData.cFileName;
  for (size_t i = 0; i < MAX_PATH; ++i) {
    int c = std::toupper(static_cast<unsigned char>(x[i]));
    int d = std::toupper(static_cast<unsigned char>(y[i]));
    if (c != d) return c < d;
    if (c == 0) break;
  }
  return false;
}

// A cell's text fitted to its width: sizes stand on the right, names too
// when the module asks for it; a name cut short shows the host's mark.
std::u16string Fit(const std::u16string& text, int w, const std::string& type, bool rightNames) {
  if (w <= 0) return std::u16string();
  size_t width = static_cast<size_t>(w);
  char kind = type.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
  bool right = kind == 'S' || kind == 'P' || (kind == 'N' && rightNames);
  if (text.size() > width) {
    if (kind == 'N' && rightNames) return u"{" + text.substr(text.size() - width + 1);
    std::u16string cut = text.substr(0, width);
    if (kind == 'N') cut.back() = u'}';
    return cut;
  }
  std::u16string pad(width - text.size(), u' ');
  return right ? pad + text : text + pad;
}

}  // namespace

bool ItemHasErrors(const TLiveModel& m, const PluginPanelItem& it) {
  return m.Figures.HasErrors(static_cast<size_t>(it.UserData));
}

int ShownCount(const TLiveModel& m) { return static_cast<int>(m.Shown.size()) + (m.Dots ? 1 : 0); }

int CursorItem(const TLiveModel& m) {
  int k = m.Cursor - (m.Dots ? 1 : 0);
  return k >= 0 && k < static_cast<int>(m.Shown.size()) ? m.Shown[static_cast<size_t>(k)] : -1;
}

void LiveArrange(TLiveModel& m) {
  int keep = CursorItem(m);
  m.Shown.clear();
  m.Shown.reserve(m.Items.size());
  for (size_t i = 0; i < m.Items.size(); ++i)
    if (!m.ErrorsOnly || ItemHasErrors(m, m.Items[i])) m.Shown.push_back(static_cast<int>(i));
  const auto& items = m.Items;
  auto by = [&](auto key) {
    std::stable_sort(m.Shown.begin(), m.Shown.end(), [&](int a, int b) {
      return key(items[static_cast<size_t>(a)]) < key(items[static_cast<size_t>(b)]);
    });
  };
  switch (m.Sort) {
    case TLiveSort::Name:
      std::stable_sort(m.Shown.begin(), m.Shown.end(), [&](int a, int b) {
        return NameBefore(items[static_cast<size_t>(a)], items[static_cast<size_t>(b)]);
      });
      break;
    case TLiveSort::Time:
      by([](const PluginPanelItem& it) { return ItemTime(it.FindData.ftLastWriteTime); });
      break;
    case TLiveSort::Size: by([](const PluginPanelItem& it) { return ItemSize(it); }); break;
    case TLiveSort::Unsorted: break;
  }
  if (m.Reverse) std::reverse(m.Shown.begin(), m.Shown.end());
  m.Cursor = 0;
  if (keep >= 0) {
    auto it = std::find(m.Shown.begin(), m.Shown.end(), keep);
    if (it != m.Shown.end()) m.Cursor = static_cast<int>(it - m.Shown.begin()) + (m.Dots ? 1 : 0);
  }
  m.Top = 0;
}

int LiveRows(int height) { return std::max(1, height - 2 - 5); }

namespace {

void KeepCursorShown(TLiveModel& m, int rows) {
  int n = ShownCount(m);
  m.Cursor = std::clamp(m.Cursor, 0, std::max(0, n - 1));
  if (m.Cursor < m.Top) m.Top = m.Cursor;
  if (m.Cursor >= m.Top + rows) m.Top = m.Cursor - rows + 1;
  m.Top = std::clamp(m.Top, 0, std::max(0, n - rows));
}

// The first shown item from the cursor on whose name begins with the text,
// ignoring case.
bool QuickFind(TLiveModel& m, const std::string& text, bool fromNext) {
  int n = static_cast<int>(m.Shown.size());
  int base = m.Dots ? 1 : 0;
  int start = std::max(0, m.Cursor - base + (fromNext ? 1 : 0));
  std::u16string want = Wide(text, CpOem);
  for (auto& c : want) c = static_cast<char16_t>(std::towupper(c));
  for (int i = 0; i < n; ++i) {
    int k = (start + i) % n;
    std::u16string name = Wide(ItemName(m.Items[static_cast<size_t>(m.Shown[static_cast<size_t>(k)])]), CpAnsi);
    for (auto& c : name) c = static_cast<char16_t>(std::towupper(c));
    if (name.compare(0, want.size(), want) == 0) {
      m.Cursor = k + base;
      return true;
    }
  }
  return false;
}

}  // namespace

TLiveAction LiveKey(TLiveModel& m, const TKey& k, int rows) {
  if (k.Resize) {
    KeepCursorShown(m, rows);
    return TLiveAction::None;
  }
  if (m.Searching) {
    if (k.Vk == VK_ESCAPE || k.Vk == VK_RETURN) {
      m.Searching = false;
      return TLiveAction::None;
    }
    if (k.Vk == VK_BACK) {
      if (!m.Search.empty()) m.Search.pop_back();
      return TLiveAction::None;
    }
    if (k.Ch != 0 && static_cast<unsigned char>(k.Ch) >= 32 && k.Plain()) {
      std::string next = m.Search + k.Ch;
      // A letter that matches no name is not taken, as the host does.
      if (QuickFind(m, next, false)) m.Search = next;
      KeepCursorShown(m, rows);
      return TLiveAction::None;
    }
    if (k.Vk == VK_DOWN && k.Ctrls()) {
      QuickFind(m, m.Search, true);
      KeepCursorShown(m, rows);
      return TLiveAction::None;
    }
    m.Searching = false;  // any other key ends the search and acts as ever
  }
  int n = ShownCount(m);
  if (k.Ctrls() && !k.Alts()) {
    TLiveSort sort = m.Sort;
    bool known = true;
    switch (k.Vk) {
      case VK_F3: sort = TLiveSort::Name; break;
      case VK_F5: sort = TLiveSort::Time; break;
      case VK_F6: sort = TLiveSort::Size; break;
      case VK_F7: sort = TLiveSort::Unsorted; break;
      case 'L':
        // Figures that could not be read still show, saying why.
        if (!m.Figures.Tried()) return TLiveAction::Figures;
        m.Info = !m.Info;
        return TLiveAction::None;
      default: known = false;
    }
    if (known) {
      // The same sort again turns the order round.
      m.Reverse = sort == m.Sort ? !m.Reverse : false;
      m.Sort = sort;
      LiveArrange(m);
      KeepCursorShown(m, rows);
      return TLiveAction::None;
    }
  }
  if (k.Vk == VK_F9 && (k.Plain() || (k.Alts() && k.Shifts()))) return TLiveAction::Setup;
  if (!k.Plain()) return TLiveAction::None;
  switch (k.Vk) {
    case VK_DOWN: ++m.Cursor; break;
    case VK_UP: --m.Cursor; break;
    case VK_NEXT: m.Cursor += rows - 1; break;
    case VK_PRIOR: m.Cursor -= rows - 1; break;
    case VK_HOME: m.Cursor = 0; break;
    case VK_END: m.Cursor = n - 1; break;
    case VK_F10: return TLiveAction::Quit;
    case VK_F1: return TLiveAction::Help;
    case VK_F2: return TLiveAction::Language;
    case VK_F3: return CursorItem(m) >= 0 ? TLiveAction::View : TLiveAction::None;
    case VK_F4: return CursorItem(m) >= 0 ? TLiveAction::Edit : TLiveAction::None;
    case VK_F7:
      if (!m.ErrorsOnly && !m.Figures.Read) return TLiveAction::Figures;
      m.ErrorsOnly = !m.ErrorsOnly;
      LiveArrange(m);
      break;
    case VK_RETURN:
      if (m.Dots && m.Cursor == 0) return TLiveAction::Quit;
      break;
    default:
      if (k.Ch == '/') {
        m.Searching = true;
        m.Search.clear();
      }
      break;
  }
  KeepCursorShown(m, rows);
  return TLiveAction::None;
}

namespace {

void DrawInfo(TScreen& s, const TLiveModel& m, int x1, int x2, int y2) {
  s.Fill(x1, 0, x2 - x1 + 1, y2 + 1, u' ', kColPanel);
  s.Frame(x1, 0, x2, y2, kColPanelBox, true);
  std::u16string title = U16(" " + Say(TText::InfoTitle) + " ");
  s.Text(x1 + (x2 - x1 + 1 - static_cast<int>(title.size())) / 2, 0, kColPanelHead, title);
  int width = x2 - x1 - 3;
  struct TRow {
    std::u16string Label, Value;
    bool Warn;
  };
  auto row = [](TText label, const std::string& value, bool warn = false) {
    return TRow{U16(Say(label)), U16(value), warn};
  };
  std::vector<TRow> rows = {row(TText::InfoFile, ToUtf8(NameOf(m.HostFile), CP_OEMCP)), TRow{}};
  const TDocFigures& r = m.Figures;
  if (r.Read) {
    const report::TTally& t = r.Tally;
    rows.push_back(row(TText::InfoDocuments, std::to_string(t.Documents)));
    rows.push_back(row(TText::InfoClean, std::to_string(t.Clean)));
    rows.push_back(row(TText::InfoParseError, std::to_string(t.WithParseError)));
    rows.push_back(row(TText::InfoTagErrors, std::to_string(t.WithTagErrors)));
    rows.push_back(TRow{});
    rows.push_back(row(TText::InfoSumClean, report::MoneyText(t.SumClean)));
    rows.push_back(row(TText::InfoSumErrors, report::MoneyText(t.SumWithErrors)));
    if (t.AmountsNotReadable > 0)
      rows.push_back(row(TText::InfoUnreadable, std::to_string(t.AmountsNotReadable), true));
  } else {
    // Why there are no figures, cut into lines of the panel's width.
    std::u16string why = U16(Say(TText::InfoNoTotals, TerminalText(r.Failure)));
    for (size_t at = 0; at < why.size() && width > 0; at += static_cast<size_t>(width))
      rows.push_back(TRow{why.substr(at, static_cast<size_t>(width)), u"", true});
  }
  for (size_t i = 0; i < rows.size() && static_cast<int>(i) + 2 < y2; ++i) {
    const std::u16string &l = rows[i].Label, &v = rows[i].Value;
    int y = 2 + static_cast<int>(i);
    s.Text(x1 + 2, y, rows[i].Warn && v.empty() ? kColWarning : kColPanel, l, width);
    int rx = x1 + 2 + std::max(static_cast<int>(l.size()) + 1, width - static_cast<int>(v.size()));
    s.Text(rx, y, rows[i].Warn ? kColWarning : kColPanelTitle, v, x2 - rx);
  }
}

}  // namespace

void DrawLivePanel(TScreen& s, const TLiveModel& m) {
  int W = s.Width(), H = s.Height();
  s.Fill(0, 0, W, H, u' ', kColCmdLine);
  int bottom = H - 3;  // the panel's lower frame line
  int pw = m.Mode.FullScreen ? W : W / 2;
  int x1 = 0, x2 = pw - 1;
  s.Fill(x1, 0, pw, bottom + 1, u' ', kColPanel);
  s.Frame(x1, 0, x2, bottom, kColPanelBox, true);
  const TLiveMode& mode = m.Mode;
  std::vector<int> w = ShareWidths(mode.Widths, pw);
  bool rightNames = (m.Flags & OPIF_SHOWRIGHTALIGNNAMES) != 0;
  int rows = LiveRows(H);
  // Column titles and separators.
  int x = x1 + 1;
  std::vector<int> sepX;
  for (size_t k = 0; k < mode.Types.size(); ++k) {
    if (k > 0) {
      sepX.push_back(x);
      ++x;
    }
    std::u16string t = Wide(mode.Titles[k], CpOem);
    if (static_cast<int>(t.size()) > w[k]) t.resize(static_cast<size_t>(std::max(0, w[k])));
    s.Text(x + (w[k] - static_cast<int>(t.size())) / 2, 1, kColPanelTitle, t, std::max(0, x2 - x));
    x += w[k];
  }
  for (int sx : sepX) {
    if (sx >= x2) continue;
    for (int y = 1; y < bottom - 2; ++y) s.Set(sx, y, u'│', kColPanelBox);
    s.Set(sx, 0, u'╤', kColPanelBox);
    s.Set(sx, bottom - 2, u'┴', kColPanelBox);
  }
  // The line above the status line.
  for (int xx = x1 + 1; xx < x2; ++xx)
    if (s.At(xx, bottom - 2).Ch != u'┴') s.Set(xx, bottom - 2, u'─', kColPanelBox);
  s.Set(x1, bottom - 2, u'╟', kColPanelBox);
  s.Set(x2, bottom - 2, u'╢', kColPanelBox);
  // Items.
  int n = ShownCount(m);
  for (int r = 0; r < rows; ++r) {
    int line = m.Top + r;
    if (line >= n) break;
    int y = 2 + r;
    bool cur = line == m.Cursor;
    WORD attr = cur ? kColPanelCursor : kColPanel;
    int idx = m.Dots ? line - 1 : line;
    x = x1 + 1;
    for (size_t k = 0; k < mode.Types.size(); ++k) {
      if (k > 0) {
        if (cur) s.Set(x, y, u'│', attr);
        ++x;
      }
      std::u16string cell;
      if (idx < 0) {
        if (!mode.Types[k].empty() && std::toupper(static_cast<unsigned char>(mode.Types[k][0])) == 'N')
          cell = Fit(u"..", w[k], "Z", false);
      } else {
        cell = Fit(CellText(m.Items[static_cast<size_t>(m.Shown[static_cast<size_t>(idx)])], mode.Types[k]), w[k],
                   mode.Types[k], rightNames);
      }
      cell.resize(static_cast<size_t>(std::max(0, w[k])), u' ');
      bool mark = idx >= 0 && Upper(mode.Types[k]) == "C5" && !cur;
      s.Text(x, y, mark ? kColPanelMark : attr, cell, std::max(0, x2 - x));
      x += w[k];
    }
  }
  // The panel title with the sort mode at the left corner.
  std::u16string title = u" " + Wide(m.Title, TitleCodePage()) + u" ";
  if (static_cast<int>(title.size()) > pw - 4) title.resize(static_cast<size_t>(std::max(0, pw - 4)));
  s.Text(x1 + (pw - static_cast<int>(title.size())) / 2, 0, kColPanelHead, title);
  static const char16_t kSortMark[4] = {u'u', u'n', u't', u's'};
  char16_t sm = kSortMark[static_cast<int>(m.Sort)];
  s.Set(x1 + 1, 0, m.Reverse ? static_cast<char16_t>(std::towupper(sm)) : sm, kColPanelBox);
  // The status line: the status columns of the item under the cursor.
  int item = CursorItem(m);
  // One blank between the cells, as between the panel's columns one line.
  std::vector<int> sw = ShareWidths(mode.StatusWidths, pw);
  x = x1 + 1;
  for (size_t k = 0; k < mode.StatusTypes.size() && x < x2; ++k) {
    std::u16string cell;
    if (item >= 0)
      cell = Fit(CellText(m.Items[static_cast<size_t>(item)], mode.StatusTypes[k]), sw[k], mode.StatusTypes[k], rightNames);
    else if (k == 0)
      cell = Fit(u"..", sw[k], "Z", false);
    cell.resize(static_cast<size_t>(std::max(0, sw[k])), u' ');
    s.Text(x, bottom - 1, kColPanel, cell, x2 - x);
    x += sw[k] + 1;
  }
  // The filter and the quick search show on the lower frame line.
  if (m.ErrorsOnly) {
    std::u16string f =
        U16(" " + Say(TText::FilterShown, std::to_string(m.Shown.size()), std::to_string(m.Items.size())) + " ");
    s.Text(x1 + 2, bottom, kColPanelHead, f, pw - 4);
  }
  if (m.Searching) {
    std::u16string q = U16(" " + Say(TText::SearchText, ToUtf8(m.Search, CpOem)) + " ");
    s.Text(x1 + 2, bottom - 1, kColDialog, q, pw - 4);
  }
  // The other half: the info panel, or the other (empty) panel.
  if (!m.Mode.FullScreen || m.Info) {
    int ox1 = m.Mode.FullScreen ? W / 2 : pw, ox2 = W - 1;
    if (m.Info) {
      DrawInfo(s, m, ox1, ox2, bottom);
    } else {
      s.Fill(ox1, 0, ox2 - ox1 + 1, bottom + 1, u' ', kColPanel);
      s.Frame(ox1, 0, ox2, bottom, kColPanelBox, true);
    }
  }
  // The command line and the key bar.
  s.Text(0, H - 2, kColCmdLine, Wide(m.HostFile.empty() ? std::string() : DirOf(m.HostFile) + ">", CP_OEMCP), W);
  std::u16string lang = m.Language == "Russian" ? u"Lang:ru" : u"Lang:en";
  DrawKeyBar(s, {U16(Say(TText::KeyHelp)), lang, U16(Say(TText::KeyView)), U16(Say(TText::KeyEdit)), u"", u"",
                 U16(Say(m.ErrorsOnly ? TText::KeyAll : TText::KeyErrors)), u"", U16(Say(TText::KeySetup)),
                 U16(Say(TText::KeyQuit))});
  s.CursorVisible = false;
}

// ------------------------------------------------------------- the command

namespace {


// The cursor back on the item it stood on, when that is still shown.
void KeepItem(TLiveModel& p, int item) {
  if (item < 0) return;
  auto it = std::find(p.Shown.begin(), p.Shown.end(), item);
  if (it != p.Shown.end()) p.Cursor = static_cast<int>(it - p.Shown.begin()) + (p.Dots ? 1 : 0);
}

void Redraw(const TLiveModel& p) {
  int w = 80, h = 25;
  Console().Size(w, h);
  TScreen s(w, h);
  DrawLivePanel(s, p);
  Console().Show(s);
}

// A message box of the host's own (UTF-8 lines) over the screen.
int HostBox(const std::vector<std::string>& lines, bool warning) {
  TMessageBox b;
  for (const auto& l : lines) b.Lines.push_back(FromUtf8(l, CpOem));
  b.Buttons = {"Ok"};
  b.Warning = warning;
  return UiMessage(b, std::string());
}

}  // namespace

void TLiveSession::Open(const TOpenRequest& o) {
  if (!o.ByCommandLine && o.File.empty()) throw EHost(ExitUsage, Say(TText::PanelNeedsFile));
  // The host's figures come later from a reading of its own, compared with
  // the bytes the module reads now.
  P.HashAtOpen(true);
  P.Open(o);
  P.CheckUnchanged();
}

void TLiveSession::Close() {
  GiveBack();
  P.Close();
}

// The panel's description, as the host asks for it before drawing.
void TLiveSession::Describe(TLiveModel& p) {
  TPanelModel d;
  P.Describe(d);
  p.Flags = d.Flags;
  p.Dots = (d.Flags & OPIF_ADDDOTS) != 0;
  p.Title = d.Title;
  p.HostFile = d.HostFile;
  TLiveMode pm;
  pm.Types = d.Mode.Types();
  pm.Widths = Numbers(SplitList(d.Mode.ColumnWidths), pm.Types.size());
  for (size_t k = 0; k < pm.Types.size(); ++k) pm.Titles.push_back(d.Mode.Title(k));
  // Without status columns of its own the panel's columns stand there too.
  bool status = d.Mode.FromModule && !d.Mode.StatusColumnTypes.empty();
  pm.StatusTypes = SplitList(status ? d.Mode.StatusColumnTypes : d.Mode.ColumnTypes);
  pm.StatusWidths = Numbers(SplitList(status ? d.Mode.StatusColumnWidths : d.Mode.ColumnWidths), pm.StatusTypes.size());
  pm.FullScreen = d.Mode.FullScreen != 0;
  if (p.Sort == TLiveSort::Unsorted && d.StartSortMode == SM_NAME) p.Sort = TLiveSort::Name;
  p.Mode = pm;
}

void TLiveSession::GiveBack() {
  if (HasListing && M.Exports().FreeFindData) M.Exports().FreeFindData(P.Handle(), Listed, ListedCount);
  HasListing = false;
  Listed = nullptr;
  ListedCount = 0;
}

bool TLiveSession::List(TLiveModel& p) {
  M.Need(reinterpret_cast<const void*>(M.Exports().GetFindData), "GetFindData");
  // The panel's listing before is given back first: a second one of a
  // million documents beside it would double what the module holds.
  p.Items = TLiveItems();
  p.Held.reset();
  p.Shown.clear();
  GiveBack();
  PluginPanelItem* items = nullptr;
  int count = 0;
  HANDLE h = P.Handle();
  if (M.Exports().GetFindData(h, &items, &count, 0) == 0) {
    LiveArrange(p);
    return false;
  }
  if (count < 0 || (count > 0 && items == nullptr)) {
    if (M.Exports().FreeFindData) M.Exports().FreeFindData(h, items, count);
    throw EHost(ExitHostFailure, "the module gave " + std::to_string(count) + " items in a way the host cannot read");
  }
  Listed = items;
  ListedCount = count;
  HasListing = true;
  p.Items = TLiveItems{items, static_cast<size_t>(count)};
  LiveArrange(p);
  return true;
}

// GetFiles for F3 or F4 into a fresh folder; the page's path, or empty.
std::string TLiveSession::Page(const TLiveModel& p, size_t k, bool edit, std::string& dir) {
  M.Need(reinterpret_cast<const void*>(M.Exports().GetFiles), "GetFiles");
  dir = MakeTempDir("ZVH");
  std::string d = dir;
  AtCleanup([d]() {
    if (IsDir(d)) RemoveTree(d);
  });
  // The item goes to the module as the host's own copy, texts in host memory.
  TPanelItem item;
  CopyPanelItem(p.Items[k], static_cast<int>(k), item);
  std::vector<char> dest(dir.begin(), dir.end());
  dest.resize(std::max<size_t>(MAX_PATH, dir.size() + 1), '\0');
  int r = M.Exports().GetFiles(P.Handle(), &item.Item, 1, 0, dest.data(), OPM_SILENT | (edit ? OPM_EDIT : OPM_VIEW));
  if (r != 1) return std::string();
  std::vector<std::string> files;
  for (const auto& e : ListDir(dir))
    if (!e.Dir) files.push_back(e.Name);
  std::sort(files.begin(), files.end());
  return files.empty() ? std::string() : JoinPath(dir, files[0]);
}

namespace {

// The panel closed and opened again, listed anew, the cursor kept on its
// item; false when the module gave no listing.
bool Reopen(TLiveSession& live, TLiveModel& p, const TOpenRequest& o) {
  int keep = CursorItem(p);
  live.Close();
  live.Open(o);
  live.Describe(p);
  if (!live.List(p)) return false;
  live.Describe(p);
  KeepItem(p, keep);
  return true;
}

// The host's figures of the file the panel shows, read now. Only a reading
// of the bytes the module listed is kept: when the file changed since, the
// panel is read again first, as F9 does, a few times at most; false when the
// module then gave no listing.
bool ReadPanelFigures(TLiveSession& live, TLiveModel& p, const TOpenRequest& o) {
  TMessageBox reading;  // no buttons: it stays while the file is read
  reading.Lines = {FromUtf8(Say(TText::PanelBoxTitle), CpOem), FromUtf8(Say(TText::ReadingFile), CpOem)};
  for (int tries = 0;; ++tries) {
    UiMessage(reading, std::string());
    const std::string path = live.FilePath().empty() ? p.HostFile : live.FilePath();
    TDocFigures f = ReadFigures(path, Setup().ModuleDir, ModuleMessages(), report::TDocFilter(),
                                NameOf(ToUtf8(path, CP_OEMCP)));
    if (!f.Read || live.ReadSameBytes(path, f.Stamp)) {
      p.Figures = f;
      return true;
    }
    if (tries == 2) {
      p.Figures = TDocFigures::None(Say(TText::FileKeepsChanging), ExitNotFound);
      return true;
    }
    HostBox({Say(TText::PanelBoxTitle), Say(TText::PanelReadAgain)}, false);
    p.Figures = TDocFigures();
    if (!Reopen(live, p, o)) return false;
    Redraw(p);
  }
}

}  // namespace

int CmdPanel(THostModule& m, const TOpenRequest& o) {
  if (!Console().Open()) throw EHost(ExitUsage, Say(TText::PanelNeedsTerminal));
  AtCleanup([]() { Console().Close(); });
  SetUiActive(true);
  struct TOff {
    ~TOff() {
      SetUiActive(false);
      Console().Close();
    }
  } off;
  TLiveModel p;
  p.Language = Setup().Language;
  // The empty panel shows while the module reads the file and draws its
  // progress over it.
  Redraw(p);
  m.Start();
  TLiveSession live(m);
  live.Open(o);
  live.Describe(p);
  if (!live.List(p)) {
    live.Close();
    Redraw(p);
    HostBox({Say(TText::PanelBoxTitle), Say(TText::PanelCancelled)}, true);
    throw EHost(ExitCancelled, Say(TText::ListingCancelled));
  }
  live.Describe(p);
  for (;;) {
    int w = 80, h = 25;
    Console().Size(w, h);
    int rows = LiveRows(h);
    LiveKey(p, TKey{0, 0, 0, true}, rows);
    Redraw(p);
    TKey k;
    if (!Console().ReadKey(k)) break;
    TLiveAction a = LiveKey(p, k, rows);
    if (a == TLiveAction::Figures) {
      // The file is read whole once, the first time the totals or the filter
      // are asked for; the key then does what it was pressed for.
      if (!p.Figures.Tried() && !ReadPanelFigures(live, p, o)) break;
      a = LiveKey(p, k, rows);
      if (a == TLiveAction::Figures) {
        HostBox({Say(TText::PanelBoxTitle), Say(TText::FilterNeedsReport, TerminalText(p.Figures.Failure))},
                true);
        continue;
      }
    }
    if (a == TLiveAction::Quit) break;
    if (a == TLiveAction::View || a == TLiveAction::Edit) {
      int item = CursorItem(p);
      std::string dir;
      std::string page = live.Page(p, static_cast<size_t>(item), a == TLiveAction::Edit, dir);
      if (page.empty()) {
        HostBox({Say(TText::ViewBoxTitle), Say(TText::PageNone)}, true);
      } else if (a == TLiveAction::View) {
        UiViewer(MakeViewer(ToUtf8(NameOf(page), CP_OEMCP), ReadFileBytes(page)));
      } else {
        PluginStartupInfo info;
        FarStandardFunctions fsf;
        MakeStartupInfo(info, fsf);
        info.Editor(page.c_str(), page.c_str(), 0, 0, -1, -1, 0, 0, 0);
      }
      if (IsDir(dir)) RemoveTree(dir);
      live.Describe(p);
    } else if (a == TLiveAction::Help) {
      UiHelp("Contents");
    } else if (a == TLiveAction::Setup) {
      m.Need(reinterpret_cast<const void*>(m.Exports().Configure), "Configure");
      m.Exports().Configure(0);
      // The module answers 0 even after Save or Apply, yet its names, sizes
      // and view mode follow the settings: the host reads the panel again
      // whatever the answer.
      int keep = CursorItem(p);
      live.Describe(p);
      if (!live.List(p)) break;
      live.Describe(p);
      KeepItem(p, keep);
    } else if (a == TLiveAction::Language) {
      SwitchLanguage(Setup().Language == "Russian" ? "English" : "Russian");
      p.Language = Setup().Language;
      SetHostLanguage(p.Language == "Russian" ? "ru" : "en");
      // The module's panel is opened again, so that its titles are made
      // from the new language's messages. It reads the file again: figures
      // of other bytes go, and are read anew if they were shown.
      if (!Reopen(live, p, o)) break;
      const std::string path = live.FilePath().empty() ? p.HostFile : live.FilePath();
      if (p.Figures.Read && !live.ReadSameBytes(path, p.Figures.Stamp)) {
        p.Figures = TDocFigures();
        if (!ReadPanelFigures(live, p, o)) break;
        LiveArrange(p);
      }
    }
  }
  live.Close();
  return ExitOk;
}

}  // namespace host
