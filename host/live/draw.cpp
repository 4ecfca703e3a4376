#include "host/live/draw.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cwctype>

#include "host/core/screens.h"
#include "host/panel/draw.h"
#include "host/report/docfile.h"
#include "host/term/files.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

namespace {

// Where the panel stands on the screen: its frame's columns, its lower frame
// line, and its columns' types and widths.
struct TPanelPlace {
  int X1 = 0, X2 = 0, Width = 0;
  int Bottom = 0;  // the lower frame line
  std::vector<size_t> Shown;       // the view mode's columns shown (FitColumns)
  std::vector<std::string> Types;  // their types, in capitals
  std::vector<int> Widths;
  bool RightNames = false;
};

std::string Upper(std::string t) {
  for (auto& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

// For each column, the cells its widest cell on the screen needs: a narrow
// panel gives its figures that room before its text.
std::vector<int> ShownNeeds(const TLiveModel& m, const std::vector<std::string>& types, int rows) {
  std::vector<int> needs(types.size(), 0);
  const int n = ShownCount(m);
  for (int line = m.Top; line < n && line < m.Top + rows; ++line) {
    const int idx = m.Dots ? line - 1 : line;
    if (idx < 0) continue;
    const PluginPanelItem& it = m.Items()[static_cast<size_t>(m.Shown[static_cast<size_t>(idx)])];
    for (size_t k = 0; k < types.size(); ++k) {
      if (!IsFigureColumn(types[k])) continue;
      needs[k] = std::max(needs[k], CellNeed(ItemCell(it, types[k]).first, types[k]));
    }
  }
  return needs;
}

bool IsNameColumn(const std::string& type) {
  return !type.empty() && std::toupper(static_cast<unsigned char>(type[0])) == 'N';
}

// An item's cell of a column, fitted as the text panel fits it, on the
// screen's characters.
std::u16string Cell(const PluginPanelItem& it, const std::string& type, int w, bool rightNames) {
  auto cell = ItemCell(it, type);
  std::u16string r = Wide(FitCell(cell.first, w, type, rightNames), cell.second);
  r.resize(static_cast<size_t>(std::max(0, w)), u' ');
  return r;
}

// The ".." item's cell: its name, blank elsewhere.
std::u16string DotsCell(int w) {
  std::u16string r = Wide(FitCell("..", w, "Z", false), CpOem);
  r.resize(static_cast<size_t>(std::max(0, w)), u' ');
  return r;
}

// The frame, the column titles and the lines between the columns.
void DrawColumns(TScreen& s, const TLiveModel& m, const TPanelPlace& p) {
  s.Fill(p.X1, 0, p.Width, p.Bottom + 1, u' ', kColPanel);
  s.Frame(p.X1, 0, p.X2, p.Bottom, kColPanelBox, true);
  int x = p.X1 + 1;
  std::vector<int> sepX;
  for (size_t k = 0; k < p.Types.size(); ++k) {
    if (k > 0) {
      sepX.push_back(x);
      ++x;
    }
    s.Text(x, 1, kColPanelTitle, Wide(TitleCell(m.Panel.Mode.Title(p.Shown[k]), p.Widths[k]), CpOem),
           std::max(0, p.X2 - x));
    x += p.Widths[k];
  }
  for (int sx : sepX) {
    if (sx >= p.X2) continue;
    for (int y = 1; y < p.Bottom - 2; ++y) s.Set(sx, y, u'│', kColPanelBox);
    s.Set(sx, 0, u'╤', kColPanelBox);
    s.Set(sx, p.Bottom - 2, u'┴', kColPanelBox);
  }
  // The line above the status line.
  for (int xx = p.X1 + 1; xx < p.X2; ++xx)
    if (s.At(xx, p.Bottom - 2).Ch != u'┴') s.Set(xx, p.Bottom - 2, u'─', kColPanelBox);
  s.Set(p.X1, p.Bottom - 2, u'╟', kColPanelBox);
  s.Set(p.X2, p.Bottom - 2, u'╢', kColPanelBox);
}

// The shown items from the top line on, the cursor's line marked.
void DrawItems(TScreen& s, const TLiveModel& m, const TPanelPlace& p, int rows) {
  int n = ShownCount(m);
  for (int r = 0; r < rows; ++r) {
    int line = m.Top + r;
    if (line >= n) break;
    int y = 2 + r;
    bool cur = line == m.Cursor;
    int idx = m.Dots ? line - 1 : line;
    // A selected item in yellow, as the file manager shows it.
    bool selected = idx >= 0 && m.IsSelected(m.Shown[static_cast<size_t>(idx)]);
    WORD attr = cur ? (selected ? kColPanelCursorSelected : kColPanelCursor) : selected ? kColPanelSelected : kColPanel;
    int x = p.X1 + 1;
    for (size_t k = 0; k < p.Types.size(); ++k) {
      if (k > 0) {
        if (cur) s.Set(x, y, u'│', attr);
        ++x;
      }
      const int w = p.Widths[k];
      std::u16string cell;
      if (idx >= 0)
        cell = Cell(m.Items()[static_cast<size_t>(m.Shown[static_cast<size_t>(idx)])], p.Types[k], w, p.RightNames);
      else
        cell = IsNameColumn(p.Types[k]) ? DotsCell(w) : std::u16string(static_cast<size_t>(std::max(0, w)), u' ');
      bool mark = idx >= 0 && !cur && p.Types[k] == "C5";
      s.Text(x, y, mark ? kColPanelMark : attr, cell, std::max(0, p.X2 - x));
      x += w;
    }
  }
}

// The panel title on the upper frame line, the sort mode at its left corner.
// What is wrong with the file as a whole stands there in the title's place
// while it holds: a change on disk first, as the one that asks for a key.
void DrawTitle(TScreen& s, const TLiveModel& m, const TPanelPlace& p) {
  const bool notice = m.FileChanged || m.LooksUtf8;
  std::u16string title =
      notice ? U16(" " + Say(m.FileChanged ? TText::FileChangedNotice : TText::LooksUtf8) + " ")
             : u" " + Wide(m.Panel.Title, TitleCodePage()) + u" ";
  if (static_cast<int>(title.size()) > p.Width - 4) title.resize(static_cast<size_t>(std::max(0, p.Width - 4)));
  s.Text(p.X1 + (p.Width - static_cast<int>(title.size())) / 2, 0, notice ? kColWarning : kColPanelHead, title);
  static const char16_t kSortMark[4] = {u'u', u'n', u't', u's'};
  char16_t sm = kSortMark[static_cast<int>(m.Sort)];
  s.Set(p.X1 + 1, 0, m.Reverse ? static_cast<char16_t>(std::towupper(sm)) : sm, kColPanelBox);
}

// The status line: the status columns of the item under the cursor, one
// blank between the cells, as one line stands between the panel's columns.
void DrawStatus(TScreen& s, const TLiveModel& m, const TPanelPlace& p) {
  const int item = CursorItem(m);
  std::vector<std::string> types = m.Panel.Mode.StatusTypes();
  for (auto& t : types) t = Upper(t);
  // Laid out as the panel's columns are, for the one item it shows.
  std::vector<int> needs(types.size(), 0);
  for (size_t k = 0; k < types.size() && item >= 0; ++k)
    needs[k] = CellNeed(ItemCell(m.Items()[static_cast<size_t>(item)], types[k]).first, types[k]);
  const TColumnFit fit = FitColumns(types, m.Panel.Mode.StatusWidths(), p.Width, needs);
  int x = p.X1 + 1;
  for (size_t i = 0; i < fit.Shown.size() && x < p.X2; ++i) {
    const size_t k = fit.Shown[i];
    const int w = fit.Widths[i];
    std::u16string cell;
    if (item >= 0)
      cell = Cell(m.Items()[static_cast<size_t>(item)], types[k], w, p.RightNames);
    else
      cell = i == 0 ? DotsCell(w) : std::u16string(static_cast<size_t>(std::max(0, w)), u' ');
    s.Text(x, p.Bottom - 1, kColPanel, cell, p.X2 - x);
    x += w + 1;
  }
}

// The first of the texts that fits in width characters, else none: a frame
// line never shows a figure cut off.
std::u16string Fitting(const std::vector<std::string>& forms, int width) {
  for (const auto& f : forms) {
    std::u16string t = U16(" " + f + " ");
    if (static_cast<int>(t.size()) <= width) return t;
  }
  return std::u16string();
}

// A tally on a frame line: the long form, the short one, none.
std::vector<std::string> SumForms(const std::string& head, const report::TTally& t) {
  std::string unread = t.AmountsNotReadable > 0 ? Say(TText::FrameUnreadable, std::to_string(t.AmountsNotReadable)) : "";
  const std::string clean = report::MoneyText(t.SumClean), errors = report::MoneyText(t.SumWithErrors);
  // The count of amounts not readable goes before the sums do: the info
  // panel gives it too.
  return {head + Say(TText::FrameSums, clean, errors) + unread, head + Say(TText::FrameSumsShort, clean, errors) + unread,
          head + Say(TText::FrameSumsShort, clean, errors), head};
}

}  // namespace

std::string FilterLabel(const TLiveModel& m) {
  std::string label;
  if (m.ErrorsOnly) label = Say(TText::FrameWithErrors);
  if (!m.Query.Empty()) label += (label.empty() ? "" : ", ") + m.Query.Text();
  return label;
}

namespace {

// The filter with its figures on the line above the status line, the
// selection with its figures on the lower frame line, the quick search over
// the status line.
void DrawFilterAndSearch(TScreen& s, const TLiveModel& m, const TPanelPlace& p) {
  // The filter on the line above the status line, its sums too when they
  // fit there, else on the lower frame line unless a selection takes it.
  bool sumsShown = true;
  if (m.Filtered()) {
    const std::string n = std::to_string(m.Shown.size()), of = std::to_string(m.Items().size());
    const std::string label = Say(TText::FrameFilter, FilterLabel(m), n, of);
    const std::string count = Say(TText::FrameFilterCount, n, of), bare = Say(TText::InfoShownOf, n, of);
    std::vector<std::string> forms = {label, count, bare};
    if (m.Figures.Read) {
      auto full = SumForms(label, m.ShownTally);
      forms = {full[0], full[1], full[2], label, count, bare};
      sumsShown = static_cast<int>(U16(" " + full[2] + " ").size()) <= p.Width - 4;
    }
    s.Text(p.X1 + 2, p.Bottom - 2, kColPanelHead, Fitting(forms, p.Width - 4), p.Width - 4);
  }
  if (m.SelectedTally.Documents > 0) {
    auto forms = SumForms(Say(TText::FrameSelected, std::to_string(m.SelectedTally.Documents)), m.SelectedTally);
    s.Text(p.X1 + 2, p.Bottom, kColPanelHead, Fitting(forms, p.Width - 4), p.Width - 4);
  } else if (!sumsShown) {
    const report::TTally& t = m.ShownTally;
    std::string unread = t.AmountsNotReadable > 0 ? Say(TText::FrameUnreadable, std::to_string(t.AmountsNotReadable)) : "";
    const std::string clean = report::MoneyText(t.SumClean), errors = report::MoneyText(t.SumWithErrors);
    std::vector<std::string> forms = {Say(TText::FrameSumsAlone, clean, errors) + unread,
                                      Say(TText::FrameSumsShort, clean, errors).substr(2) + unread,
                                      Say(TText::FrameSumsShort, clean, errors).substr(2)};
    s.Text(p.X1 + 2, p.Bottom, kColPanelHead, Fitting(forms, p.Width - 4), p.Width - 4);
  }
  if (m.Searching) {
    // The prompt stands alone on the status line: no piece of the item's
    // cells shows beside it.
    s.Fill(p.X1 + 1, p.Bottom - 1, p.Width - 2, 1, u' ', kColPanel);
    std::u16string q = U16(" " + Say(TText::SearchText, ToUtf8(m.Search, CpOem)) + " ");
    s.Text(p.X1 + 1, p.Bottom - 1, kColDialog, q, p.Width - 2);
  }
}

// The info panel: the file and the host's figures of it, or why there are
// none; amounts not readable in the warning colour, so they are not read past.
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
  std::vector<TRow> rows = {row(TText::InfoFile, ToUtf8(NameOf(m.Panel.HostFile), CP_OEMCP)), TRow{}};
  const TDocFigures& r = m.Figures;
  if (r.Read) {
    const report::TTally& t = r.Tally;
    rows.push_back(row(TText::InfoDocuments, std::to_string(t.Documents)));
    rows.push_back(row(TText::InfoClean, std::to_string(t.Clean)));
    rows.push_back(row(TText::InfoParseError, std::to_string(t.WithParseError)));
    rows.push_back(row(TText::InfoTagErrors, std::to_string(t.WithTagErrors)));
    // A document can have both kinds of error: the rows above then add up
    // to more than the documents, and this row says by how many.
    const int64_t both = t.WithParseError + t.WithTagErrors - (t.Documents - t.Clean);
    if (both > 0) rows.push_back(row(TText::InfoBothErrors, std::to_string(both)));
    rows.push_back(TRow{});
    rows.push_back(row(TText::InfoSumClean, report::MoneyText(t.SumClean)));
    rows.push_back(row(TText::InfoSumErrors, report::MoneyText(t.SumWithErrors)));
    if (t.AmountsNotReadable > 0)
      rows.push_back(row(TText::InfoUnreadable, std::to_string(t.AmountsNotReadable), true));
    // The filter's and the selection's figures whole, however narrow the
    // frame that shows them.
    auto part = [&](TText title, const std::string& what, const report::TTally& part) {
      rows.push_back(TRow{});
      rows.push_back(TRow{U16(Say(title) + ": " + what), u"", false});
      rows.push_back(row(TText::InfoSumClean, report::MoneyText(part.SumClean)));
      rows.push_back(row(TText::InfoSumErrors, report::MoneyText(part.SumWithErrors)));
      if (part.AmountsNotReadable > 0)
        rows.push_back(row(TText::InfoUnreadable, std::to_string(part.AmountsNotReadable), true));
    };
    if (m.Filtered())
      part(TText::InfoFilterTitle,
           Say(TText::InfoShownOf, std::to_string(m.Shown.size()), std::to_string(m.Items().size())), m.ShownTally);
    if (m.SelectedTally.Documents > 0)
      part(TText::InfoSelectedTitle, std::to_string(m.SelectedTally.Documents), m.SelectedTally);
  } else {
    // Why there are no figures, wrapped below.
    rows.push_back(TRow{U16(Say(TText::InfoNoTotals, TerminalText(r.Failure))), u"", true});
  }
  // A row too long for the frame is wrapped, never cut: its label at its
  // blanks, its value on the right of the label's last line, else on a line
  // of its own (a value wider than the frame in pieces of its width). The
  // frame shows whole rows only; when they are more than it holds, the
  // empty rows between the groups go first, then the file's name.
  struct TLine {
    std::u16string Label, Value;
    bool Warn;
  };
  const size_t room = static_cast<size_t>(std::max(1, width));
  auto linesOf = [room](const TRow& row) {
    std::vector<TLine> lines;
    std::u16string text = row.Label;
    const bool labelWarn = row.Warn && row.Value.empty();
    while (text.size() > room) {
      size_t at = text.rfind(u' ', room);
      if (at == std::u16string::npos || at == 0) at = room;
      lines.push_back(TLine{text.substr(0, at), u"", labelWarn});
      text.erase(0, at);
      if (!text.empty() && text[0] == u' ') text.erase(0, 1);
    }
    lines.push_back(TLine{text, u"", labelWarn});
    if (row.Value.empty()) return lines;
    if (text.size() + 1 + row.Value.size() <= room) {
      lines.back().Value = row.Value;
      lines.back().Warn = row.Warn;
      return lines;
    }
    for (size_t at = 0; at < row.Value.size(); at += room) lines.push_back(TLine{u"", row.Value.substr(at, room), row.Warn});
    return lines;
  };
  std::vector<std::vector<TLine>> shown;
  size_t count = 0;
  for (const TRow& row : rows) {
    shown.push_back(linesOf(row));
    count += shown.back().size();
  }
  const size_t fits = static_cast<size_t>(std::max(0, y2 - 2));
  auto drop = [&](size_t i) {
    count -= shown[i].size();
    shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(i));
  };
  for (size_t i = shown.size(); i-- > 0 && count > fits;)
    if (shown[i].size() == 1 && shown[i][0].Label.empty() && shown[i][0].Value.empty()) drop(i);
  if (count > fits && r.Read && !shown.empty()) drop(0);  // the file's name
  int y = 2;
  for (const auto& row : shown) {
    if (y - 2 + static_cast<int>(row.size()) > static_cast<int>(fits)) break;
    for (const TLine& line : row) {
      const std::u16string &l = line.Label, &v = line.Value;
      s.Text(x1 + 2, y, line.Warn && v.empty() ? kColWarning : kColPanel, l, width);
      int rx = x1 + 2 + std::max(l.empty() ? 0 : static_cast<int>(l.size()) + 1, width - static_cast<int>(v.size()));
      s.Text(rx, y, line.Warn ? kColWarning : kColPanelTitle, v, x2 - rx);
      ++y;
    }
  }
}


// The command line (the file's folder) and the key bar.
void DrawCommandLineAndKeys(TScreen& s, const TLiveModel& m) {
  const int W = s.Width(), H = s.Height();
  const std::string& file = m.Panel.HostFile;
  s.Text(0, H - 2, kColCmdLine, Wide(file.empty() ? std::string() : DirOf(file) + ">", CP_OEMCP), W);
  std::u16string lang = U16(Say(TText::KeyLang, m.Language == "Russian" ? "ru" : "en"));
  DrawKeyBar(s, {U16(Say(TText::KeyHelp)), lang, U16(Say(TText::KeyView)), U16(Say(TText::KeyEdit)), u"", u"",
                 U16(Say(m.ErrorsOnly ? TText::KeyAll : TText::KeyErrors)), u"", U16(Say(TText::KeySetup)),
                 U16(Say(TText::KeyQuit))});
}

}  // namespace

void DrawLivePanel(TScreen& s, const TLiveModel& m) {
  const int W = s.Width(), H = s.Height();
  s.Fill(0, 0, W, H, u' ', kColCmdLine);
  const bool full = m.Panel.Mode.FullScreen != 0;
  TPanelPlace p;
  // The info panel takes the other half, of a full-screen panel too.
  p.Width = full && !m.Info ? W : W / 2;
  p.X1 = 0;
  p.X2 = p.Width - 1;
  p.Bottom = H - 3;
  std::vector<std::string> types = m.Panel.Mode.Types();
  for (auto& t : types) t = Upper(t);
  const TColumnFit fit = FitColumns(types, m.Panel.Mode.Widths(), p.Width, ShownNeeds(m, types, LiveRows(H)));
  p.Shown = fit.Shown;
  p.Widths = fit.Widths;
  for (size_t k : p.Shown) p.Types.push_back(types[k]);
  p.RightNames = (m.Panel.Flags & OPIF_SHOWRIGHTALIGNNAMES) != 0;
  DrawColumns(s, m, p);
  DrawItems(s, m, p, LiveRows(H));
  DrawTitle(s, m, p);
  DrawStatus(s, m, p);
  DrawFilterAndSearch(s, m, p);
  // The other half: the info panel, or the other (empty) panel.
  if (!full || m.Info) {
    int ox1 = p.Width, ox2 = W - 1;
    if (m.Info) {
      DrawInfo(s, m, ox1, ox2, p.Bottom);
    } else {
      s.Fill(ox1, 0, ox2 - ox1 + 1, p.Bottom + 1, u' ', kColPanel);
      s.Frame(ox1, 0, ox2, p.Bottom, kColPanelBox, true);
    }
  }
  DrawCommandLineAndKeys(s, m);
  s.CursorVisible = false;
}

}  // namespace host
