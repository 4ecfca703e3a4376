/*
 * Paints and runs the host's text-mode windows: message boxes, menus, help, a file viewer and a
 * one-line prompt, and keeps saved screens. The drawing functions only paint into the TScreen they
 * are given. The Ui functions own the loop around them: take what the console shows as a base,
 * draw over a copy, show it, read a key, change the state and go round again. Where a key closes a
 * window the base is shown again, while a failed ReadKey returns at once without that. Windows
 * nest, since F1 opens help from the others and help and the viewer open message boxes. State that
 * outlives a call is the last buttonless box, the host's help source and the saved screens.
 */
#include "host/core/screens.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>

#include "host/core/langfiles.h"
#include "host/core/context.h"
#include "host/term/files.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

namespace {

// Signed on purpose: layout code subtracts lengths from widths and clamps results that fall below
// zero.
int Len(const std::u16string& s) { return static_cast<int>(s.size()); }

// For strings held in the OEM code page, as box, menu and help text is here; UTF-8 text goes
// through U16 instead.
std::u16string Oem(const std::string& s) { return Wide(s, CpOem); }

// A box of the given inside size, centred on the screen; its frame is drawn
// and the inside filled. The rectangle comes back through x1..y2.
void CentredBox(TScreen& s, int innerW, int innerH, WORD attr, const std::u16string& title, int& x1, int& y1,
                int& x2, int& y2) {
  // The 4 is a blank column and a frame column on each side, the 2 the frame's top and bottom
  // rows. On an 80x25 screen an inside of 20x3 gives w 24 and h 5, so x1 28, y1 10, x2 51, y2 14;
  // the frame runs from column 29 to 50 and the inside from 30 to 49.
  int w = innerW + 4, h = innerH + 2;
  x1 = std::max(0, (s.Width() - w) / 2);
  y1 = std::max(0, (s.Height() - h) / 2);
  x2 = x1 + w - 1;
  y2 = y1 + h - 1;
  s.Fill(x1, y1, w, h, u' ', attr);
  s.Frame(x1 + 1, y1, x2 - 1, y2, attr, true);
  if (!title.empty()) {
    std::u16string t = u" " + title + u" ";
    // A long title is cut to the columns between the frame's two top corners, so the corners stay
    // whole.
    int tw = std::min(Len(t), w - 4);
    s.Text(x1 + (w - tw) / 2, y1, attr, t, tw);
  }
}

// A screen brought to the console's size now.
TScreen Fitted(const TScreen& b) {
  int w = kScreenWidth, h = kScreenHeight;
  Console().Size(w, h);
  if (b.Width() == w && b.Height() == h) return b;
  TScreen n(w, h);
  n.Fill(0, 0, w, h, u' ', 0x07);
  // Only the part both sizes share is copied, from the top left corner: a larger console gets
  // blanks at the right and bottom, a smaller one loses those edges.
  for (int y = 0; y < std::min(h, b.Height()); ++y)
    for (int x = 0; x < std::min(w, b.Width()); ++x) n.Set(x, y, b.At(x, y).Ch, b.At(x, y).Attr);
  return n;
}

// The screen the box goes over, brought to the console's size now.
TScreen Base() { return Fitted(Console().Shown()); }

// Compares size and cells only; the cursor's place and visibility do not count as a difference.
bool SameScreen(const TScreen& a, const TScreen& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.At(x, y) == b.At(x, y))) return false;
  return true;
}

// The last box without buttons (a progress box the module redraws as it
// goes): the screen it went over and the screen it made.
struct TLastBox {
  TScreen Under, Made;
  bool Set = false;
};
// One record for the whole process, made on first use; Set stays false until UiMessage has shown a
// box without buttons.
TLastBox& LastBox() {
  static TLastBox b;
  return b;
}

// Capitals for Latin a-z and Russian letters; U+0451 needs its own case because its capital is not
// 32 below it. Each character maps to exactly one, so a position found in the result is also valid
// in the original text, which ViewerFind relies on.
std::u16string Upper16(std::u16string s) {
  for (auto& c : s) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    else if (c >= 0x430 && c <= 0x44F) c = static_cast<char16_t>(c - 32);
    else if (c == 0x451) c = 0x401;
  }
  return s;
}

}  // namespace

bool UiActive() { return Host().UiActive; }
void SetUiActive(bool on) { Host().UiActive = on; }

std::u16string U16(const std::string& utf8) { return Wide(utf8, CP_UTF8); }

// Paints the bottom row as numbered cells, ten at least and more when there are more labels; a key
// without a label still gets its number and a blank cell.
void DrawKeyBar(TScreen& s, const std::vector<std::u16string>& labels) {
  int y = s.Height() - 1;
  s.Fill(0, y, s.Width(), 1, u' ', kColKeyNum);
  int n = std::max<int>(10, static_cast<int>(labels.size()));
  int cell = std::max(3, s.Width() / n);
  for (int i = 0; i < n; ++i) {
    int x = i * cell;
    std::u16string num = U16(std::to_string(i + 1));
    s.Text(x, y, kColKeyNum, num);
    // The last cell takes what the division left over. At width 85 a cell is 8 wide, so the tenth
    // starts at 72 and has 13 columns, 11 of them after its number.
    int w = (i == n - 1 ? s.Width() - x : cell) - Len(num);
    s.Fill(x + Len(num), y, w, 1, u' ', kColKeyText);
    if (static_cast<size_t>(i) < labels.size()) s.Text(x + Len(num), y, kColKeyText, labels[i], w);
  }
}

// ------------------------------------------------------------ message boxes

void DrawMessageBox(TScreen& s, const TMessageBox& m) {
  // Lines[0] becomes the title and the rest the text. The widest of text, button row and title
  // sets the width: with text of 30 the inside is 32, so on 80 columns x1 is 22, x2 is 57, and the
  // text has the 30 columns from 25 on.
  WORD attr = m.Warning ? kColWarning : kColDialog;
  std::vector<std::u16string> lines;
  for (size_t i = 1; i < m.Lines.size(); ++i) lines.push_back(Oem(m.Lines[i]));
  std::u16string buttons;
  // Where each button starts within the joined row, so that the focused one can be painted again
  // in place: "[ OK ] [ Cancel ]" gives 0 and 7.
  std::vector<int> at;
  for (size_t i = 0; i < m.Buttons.size(); ++i) {
    if (i) buttons += u" ";
    at.push_back(Len(buttons));
    buttons += u"[ " + Oem(m.Buttons[i]) + u" ]";
  }
  int inner = Len(buttons);
  for (const auto& l : lines) inner = std::max(inner, Len(l));
  std::u16string title = m.Lines.empty() ? std::u16string() : Oem(m.Lines[0]);
  // The 2 allows for the blanks CentredBox puts around the title.
  inner = std::max(inner, Len(title) + 2);
  // Adds a blank column on each side of the text, then limits the inside so that, with the 4
  // columns CentredBox adds, the box is no wider than the screen.
  inner = std::min(inner + 2, std::max(s.Width() - 4, 1));
  // Buttons cost two more rows, the dividing line and the row of buttons itself.
  int rows = static_cast<int>(lines.size()) + (m.Buttons.empty() ? 0 : 2);
  int x1, y1, x2, y2;
  CentredBox(s, inner, rows, attr, title, x1, y1, x2, y2);
  int left = x1 + 3;
  int width = x2 - x1 - 5;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::u16string& l = lines[i];
    int x = m.LeftAlign ? left : left + std::max(0, (width - Len(l)) / 2);
    s.Text(x, y1 + 1 + static_cast<int>(i), attr, l, x2 - 2 - x);
  }
  if (!m.Buttons.empty()) {
    int y = y1 + 1 + static_cast<int>(lines.size());
    for (int x = x1 + 1; x <= x2 - 1; ++x) s.Set(x, y, u'─', attr);
    s.Set(x1 + 1, y, u'╟', attr);
    s.Set(x2 - 1, y, u'╢', attr);
    int bx = x1 + std::max(2, (x2 - x1 + 1 - Len(buttons)) / 2);
    s.Text(bx, y + 1, attr, buttons, x2 - 1 - bx);
    // A Focus outside the buttons is painted at the nearest one. The clamp needs at least one
    // button, or its upper bound would fall below its lower one.
    size_t f = static_cast<size_t>(std::clamp(m.Focus, 0, static_cast<int>(m.Buttons.size()) - 1));
    std::u16string fb = u"[ " + Oem(m.Buttons[f]) + u" ]";
    s.Text(bx + at[f], y + 1, m.Warning ? kColWarningFocus : kColDialogFocus, fb, std::max(0, x2 - 1 - bx - at[f]));
    s.CursorVisible = false;
  }
}

// With buttons, runs until one is chosen and answers its index, or -1 for Esc, F10 or a failed
// read. Without buttons it draws once, reads no key, leaves the box on the screen and answers -1.
int UiMessage(TMessageBox m, const std::string& helpTopic) {
  TScreen base = Base();
  if (m.Buttons.empty()) {
    // Drawn again over what the box before it went over, while that box is
    // still what shows: after a resize the old box, in its old place, would
    // stay beside the new one.
    TLastBox& last = LastBox();
    // If anything else was shown since the last box, the comparison fails and the new box goes
    // over the present screen.
    if (last.Set && SameScreen(Console().Shown(), last.Made)) base = Fitted(last.Under);
    TScreen s = base;
    DrawMessageBox(s, m);
    Console().Show(s);
    // Under is the screen without the box, so a long run of progress boxes keeps drawing over the
    // same background instead of piling up.
    last.Under = base;
    // Read back after Show, because the next call compares this with what Shown() gives.
    last.Made = Console().Shown();
    last.Set = true;
    return -1;
  }
  for (;;) {
    TScreen s = base;
    DrawMessageBox(s, m);
    Console().Show(s);
    TKey k;
    if (!Console().ReadKey(k)) return -1;
    int n = static_cast<int>(m.Buttons.size());
    if (k.Resize) {
      base = Base();
    } else if (k.Vk == VK_ESCAPE || k.Is(VK_F10)) {
      Console().Show(base);
      return -1;
    } else if (k.Vk == VK_RETURN || k.Vk == VK_SPACE) {
      Console().Show(base);
      return m.Focus;
    } else if (k.Vk == VK_RIGHT || (k.Vk == VK_TAB && !k.Shifts())) {
      m.Focus = (m.Focus + 1) % n;
    } else if (k.Vk == VK_LEFT || k.Vk == VK_TAB) {
      // Tab without Shifts() was taken above, so Tab here goes backwards. Adding n - 1 rather than
      // subtracting 1 keeps the remainder from going negative: with three buttons, 0 goes to 2.
      m.Focus = (m.Focus + n - 1) % n;
    } else if (k.Is(VK_F1)) {
      UiHelp(helpTopic);
    }
  }
}

// ------------------------------------------------------------------- menus

void DrawMenuBox(TScreen& s, const TMenuBox& m) {
  // Title and bottom text are counted with the blank on each side of them; each line is counted
  // with 4 more, two of which hold the check mark's column and its blank.
  int inner = std::max(Len(Oem(m.Title)) + 2, Len(Oem(m.Bottom)) + 2);
  for (const auto& l : m.Lines) inner = std::max(inner, Len(Oem(l.Text)) + 4);
  inner = std::min(inner, std::max(s.Width() - 4, 1));
  int rows = std::min(static_cast<int>(m.Lines.size()), std::max(s.Height() - 4, 1));
  int x1, y1, x2, y2;
  CentredBox(s, inner, rows, kColMenu, Oem(m.Title), x1, y1, x2, y2);
  if (!m.Bottom.empty()) {
    std::u16string b = u" " + Oem(m.Bottom) + u" ";
    s.Text(x1 + std::max(2, (x2 - x1 + 1 - Len(b)) / 2), y2, kColMenu, b, inner);
  }
  int first = std::max(0, m.Cursor - rows + 1);
  for (int i = 0; i < rows; ++i) {
    size_t k = static_cast<size_t>(first + i);
    if (k >= m.Lines.size()) break;
    const TMenuLine& l = m.Lines[k];
    int y = y1 + 1 + i;
    if (l.Separator) {
      for (int x = x1 + 1; x <= x2 - 1; ++x) s.Set(x, y, u'─', kColMenu);
      s.Set(x1 + 1, y, u'╟', kColMenu);
      s.Set(x2 - 1, y, u'╢', kColMenu);
      continue;
    }
    WORD a = static_cast<int>(k) == m.Cursor ? kColMenuCursor : kColMenu;
    s.Fill(x1 + 2, y, x2 - x1 - 3, 1, u' ', a);
    s.Text(x1 + 2, y, a, (l.Checked ? u"√ " : u"  ") + Oem(l.Text), x2 - x1 - 3);
  }
}

void MoveMenuCursor(TMenuBox& m, int delta) {
  int n = static_cast<int>(m.Lines.size());
  if (n == 0) return;
  int c = m.Cursor;
  for (int tries = 0; tries < n; ++tries) {
    c += delta > 0 ? 1 : -1;
    if (c < 0 || c >= n) {
      if (!m.Wrap) return;
      // One step past an edge comes in at the other: of five lines, -1 becomes 4 and 5 becomes 0.
      c = (c + n) % n;
    }
    if (!m.Lines[static_cast<size_t>(c)].Separator) {
      m.Cursor = c;
      return;
    }
  }
}

// Answers an index into m.Lines with separators counted, or -1 for Esc, F10, a failed read or a
// menu with nothing to choose.
int UiMenu(TMenuBox m, const std::string& helpTopic) {
  TScreen base = Base();
  if (m.Cursor < 0 || m.Cursor >= static_cast<int>(m.Lines.size()) ||
      m.Lines[static_cast<size_t>(m.Cursor)].Separator) {
    // A start outside the list or on a separator is replaced by the first line that can be chosen.
    // The search runs from -1 with Wrap off, so it makes one pass down the list; if Cursor is
    // still -1 the menu is empty or all separators and is not drawn.
    m.Cursor = -1;
    bool wrap = m.Wrap;
    m.Wrap = false;
    MoveMenuCursor(m, 1);
    m.Wrap = wrap;
    if (m.Cursor < 0) return -1;
  }
  for (;;) {
    TScreen s = base;
    DrawMenuBox(s, m);
    s.CursorVisible = false;
    Console().Show(s);
    TKey k;
    if (!Console().ReadKey(k)) return -1;
    if (k.Resize) {
      base = Base();
    } else if (k.Vk == VK_ESCAPE || k.Is(VK_F10)) {
      Console().Show(base);
      return -1;
    } else if (k.Vk == VK_RETURN) {
      Console().Show(base);
      return m.Cursor;
    } else if (k.Vk == VK_DOWN) {
      MoveMenuCursor(m, 1);
    } else if (k.Vk == VK_UP) {
      MoveMenuCursor(m, -1);
    } else if (k.Vk == VK_HOME) {
      m.Cursor = static_cast<int>(m.Lines.size());
      bool wrap = m.Wrap;
      m.Wrap = true;
      MoveMenuCursor(m, 1);
      m.Wrap = wrap;
    } else if (k.Vk == VK_END) {
      m.Cursor = -1;
      bool wrap = m.Wrap;
      m.Wrap = true;
      MoveMenuCursor(m, -1);
      m.Wrap = wrap;
    } else if (k.Is(VK_F1)) {
      UiHelp(helpTopic);
    }
  }
}

// -------------------------------------------------------------------- help

namespace {

// One line of a topic's source, read: its characters with their kind (#...#
// highlights, ~text~@Topic@ links, a doubled mark stands for itself), and
// whether it is a header line ("$", kept on top) or centred ("^"). The
// targets of its links are added to links.
struct THelpLine {
  std::vector<THelpChar> Chars;
  bool Header = false;
  bool Centred = false;
};

// Reads the marks left to right, with kind as the only state: 'n' normal, 'b' highlighted, 'l'
// link. "a #b# ~c~@T@" gives "a b c" with b highlighted and c a link whose target T is added to
// links. Marks do not carry over to the next line, because kind starts at 'n' each time.
THelpLine ParseHelpLine(const std::string& line, bool inHeader, std::vector<std::string>& links) {
  THelpLine r;
  r.Header = inHeader && !line.empty() && line[0] == '$';
  // "$" is looked at before "^", so "$^Title" is a header line and centred too. Once the header is
  // over, a leading "$" is ordinary text.
  size_t from = r.Header ? 1 : 0;
  if (from < line.size() && line[from] == '^') {
    r.Centred = true;
    ++from;
  }
  char kind = 'n';
  std::u16string text = Oem(line.substr(from));
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    char16_t next = i + 1 < text.size() ? text[i + 1] : 0;
    if ((c == u'#' || c == u'~' || c == u'@') && next == c) {
      // The link's number is the present size of links, because its target is pushed at that place
      // only when the closing "~" is reached.
      r.Chars.push_back({c, kind, kind == 'l' ? static_cast<int>(links.size()) : -1});
      ++i;
      continue;
    }
    // Inside a link a single "#" is not a mark and falls through to be kept as a character.
    if (c == u'#' && kind != 'l') {
      kind = kind == 'b' ? 'n' : 'b';
      continue;
    }
    if (c == u'~' && kind != 'l') {
      kind = 'l';
      continue;
    }
    if (c == u'~' && kind == 'l') {
      // The target follows between two "@".
      size_t a = i + 1;
      // Stays empty when no "@...@" follows. It is pushed all the same, so the number already
      // given to the link's characters has an entry behind it.
      std::u16string target;
      if (a < text.size() && text[a] == u'@') {
        size_t b = text.find(u'@', a + 1);
        if (b != std::u16string::npos) {
          target = text.substr(a + 1, b - a - 1);
          // Leaves i on the closing "@", and the loop's own step moves past it.
          i = b;
        }
      }
      links.push_back(Narrow(target, CpOem));
      kind = 'n';
      continue;
    }
    r.Chars.push_back({c, kind, kind == 'l' ? static_cast<int>(links.size()) : -1});
  }
  return r;
}

// Blanks before the characters that stand them in the middle of the width.
void Centre(std::vector<THelpChar>& chars, int width) {
  // Ten characters in a width of 76 get 33 blanks; a line as wide as the width or wider gets none.
  // The blanks carry link -1, so they never light up with a link.
  int pad = std::max(0, (width - static_cast<int>(chars.size())) / 2);
  chars.insert(chars.begin(), static_cast<size_t>(pad), THelpChar{u' ', 'n', -1});
}

// The topic's text laid out: lines joined into paragraphs (unless "@-" says
// otherwise until "@+"), a paragraph ending at a blank, indented or centred
// line, and each paragraph wrapped greedily at blanks to the width.
class THelpLayout {
 public:
  // Writes straight into the caller's list, which must outlive this object. The last paragraph is
  // written only by a final Flush, as nothing does it on destruction.
  THelpLayout(std::vector<std::vector<THelpChar>>& out, int width) : Out(out), Width(width) {}

  // Either switch ends the pending paragraph, even one that repeats the mode already in force.
  void Join(bool on) {
    Flush();
    Joining = on;
  }
  void Add(const THelpLine& l) {
    if (l.Chars.empty()) {
      Flush();
      // Each empty source line gives its own empty row, so several in a row keep their spacing.
      Out.push_back({});
      return;
    }
    bool indented = l.Chars[0].Ch == u' ';
    if (!Joining || indented || l.Centred || Para.empty()) {
      // Must come before Centred changes, since Flush uses it for the paragraph still pending.
      Flush();
      Centred = l.Centred;
      Para = l.Chars;
      // With joining off each source line goes out by itself, though it is still wrapped when too
      // wide.
      if (!Joining) Flush();
      return;
    }
    // The newline becomes a plain blank, which also gives Flush a place to break the row.
    Para.push_back({u' ', 'n', -1});
    Para.insert(Para.end(), l.Chars.begin(), l.Chars.end());
  }
  // Wraps and writes the pending paragraph. At width 10 "alpha gamma x" would be cut inside
  // "gamma", so the search goes back to the blank at 5: the rows are "alpha" and "gamma x", and
  // the blank at the break is dropped. Width must be above 0 or the loop would not advance.
  void Flush() {
    size_t i = 0;
    while (i < Para.size()) {
      size_t end = std::min(Para.size(), i + static_cast<size_t>(Width));
      if (end < Para.size()) {
        size_t b = end;
        while (b > i && Para[b].Ch != u' ') --b;
        // With no blank after the row's first cell the text is cut at the full width, which also
        // guarantees that each row takes at least one character.
        if (b > i) end = b;
      }
      std::vector<THelpChar> line(Para.begin() + static_cast<long>(i), Para.begin() + static_cast<long>(end));
      if (Centred) Centre(line, Width);
      Out.push_back(line);
      i = end;
      while (end < Para.size() && i < Para.size() && Para[i].Ch == u' ') ++i;
    }
    Para.clear();
  }

 private:
  std::vector<std::vector<THelpChar>>& Out;
  int Width;
  std::vector<THelpChar> Para;
  bool Joining = true;
  bool Centred = false;
};

}  // namespace

// Turns a topic's source into a page: leading "$" lines go to Header, the rest through THelpLayout
// into Lines. Links are numbered across the whole page in source order, because the same list is
// passed for every line.
THelpPage LayoutHelp(const std::string& title, const std::vector<std::string>& source, int width) {
  THelpPage p;
  p.Title = title;
  // The lower bound keeps THelpLayout's wrapping loop advancing on a very narrow screen.
  width = std::max(width, 10);
  THelpLayout layout(p.Lines, width);
  bool inHeader = true;
  for (const std::string& raw : source) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line == "@-" || line == "@+") {
      layout.Join(line == "@+");
      continue;
    }
    THelpLine l = ParseHelpLine(line, inHeader, p.Links);
    if (!l.Header) {
      // The first line without "$" ends the header for good; "@-" and "@+" are handled earlier and
      // do not end it.
      inHeader = false;
      layout.Add(l);
      continue;
    }
    // Header lines are centred but not wrapped; DrawHelp cuts what does not fit.
    if (l.Centred) Centre(l.Chars, width);
    p.Header.push_back(l.Chars);
  }
  layout.Flush();
  while (!p.Lines.empty() && p.Lines.back().empty()) p.Lines.pop_back();
  if (!p.Links.empty()) p.Link = 0;
  return p;
}

namespace {

// The help window: the whole screen but the key bar.
void HelpArea(const TScreen& s, int& x1, int& y1, int& x2, int& y2) {
  x1 = 0;
  y1 = 0;
  x2 = s.Width() - 1;
  // The key bar has the last row, so on 25 rows the window ends at row 23.
  y2 = s.Height() - 2;
}

// Text rows left for scrolling, which must agree with how DrawHelp lays the window out. On 25 rows
// the frame holds 22; two header lines and the rule under them leave 19.
int HelpRows(const TScreen& s, const THelpPage& p) {
  int x1, y1, x2, y2;
  HelpArea(s, x1, y1, x2, y2);
  return std::max(1, y2 - y1 - 1 - static_cast<int>(p.Header.size()) - (p.Header.empty() ? 0 : 1));
}

// The first row holding the link, also when it wraps over several; 0 when no body line has it, as
// for a link in the header.
int LineOfLink(const THelpPage& p, int link) {
  for (size_t i = 0; i < p.Lines.size(); ++i)
    for (const auto& c : p.Lines[i])
      if (c.Link == link) return static_cast<int>(i);
  return 0;
}

}  // namespace

void DrawHelp(TScreen& s, const THelpPage& p) {
  int x1, y1, x2, y2;
  HelpArea(s, x1, y1, x2, y2);
  s.Fill(x1, y1, x2 - x1 + 1, y2 - y1 + 1, u' ', kColHelp);
  s.Frame(x1, y1, x2, y2, kColHelp, true);
  std::u16string title = u" " + Oem(p.Title) + u" ";
  s.Text(x1 + std::max(1, (x2 - x1 + 1 - Len(title)) / 2), y1, kColHelp, title, x2 - x1 - 1);
  // Draws from the second column after the frame and stops one short of it on the right. On 80
  // columns that is 2 to 77, the 76 columns UiHelp lays the page out for.
  auto drawLine = [&](const std::vector<THelpChar>& line, int y) {
    for (size_t i = 0; i < line.size(); ++i) {
      int x = x1 + 2 + static_cast<int>(i);
      if (x >= x2 - 1) break;
      const THelpChar& c = line[i];
      // The selected link is matched by number for each character, so all rows of a wrapped link
      // light up together.
      WORD a = c.Kind == 'b' ? kColHelpBold : c.Kind == 'l' ? (c.Link == p.Link ? kColHelpLinkOn : kColHelpLink) : kColHelp;
      s.Set(x, y, c.Ch, a);
    }
  };
  int y = y1 + 1;
  for (const auto& h : p.Header) drawLine(h, y++);
  if (!p.Header.empty()) {
    for (int x = x1 + 1; x < x2; ++x) s.Set(x, y, u'─', kColHelp);
    s.Set(x1, y, u'╟', kColHelp);
    s.Set(x2, y, u'╢', kColHelp);
    ++y;
  }
  int rows = HelpRows(s, p);
  for (int i = 0; i < rows; ++i) {
    size_t k = static_cast<size_t>(p.Top + i);
    if (k >= p.Lines.size()) break;
    drawLine(p.Lines[k], y + i);
  }
  DrawKeyBar(s, {U16(Say(TText::KeyHelp)), u"", u"", u"", u"", u"", u"", u"", u"", U16(Say(TText::KeyQuit))});
  s.CursorVisible = false;
}

namespace {
THostTopics& HostTopics() {
  static THostTopics topics = nullptr;
  return topics;
}
std::string& HostHome() {
  static std::string home;
  return home;
}
}  // namespace

void SetHostTopics(THostTopics topics, const std::string& home) {
  // Until this is called no host topic can be found, and F1 in the viewer asks for "Contents".
  HostTopics() = topics;
  HostHome() = home;
}

// The outer loop finds and lays out a topic, the inner one shows it until a key leaves the page. A
// name starting with ":" is asked of the host's topics, any other is looked up in the module's
// .hlf file for the current language. history holds the topics to go back to.
void UiHelp(const std::string& topic) {
  TScreen base = Base();
  std::vector<std::string> history;
  std::string current = topic.empty() ? "Contents" : topic;
  for (;;) {
    std::vector<std::string> source;
    std::string name = current;
    bool found = false;
    std::string contents;  // whose help it is, as the frame's title names it (OEM)
    if (!name.empty() && name[0] != ':') {
      std::string file = ChooseLangFile(Setup().ModuleDir, ".hlf", Setup().Language);
      if (!file.empty()) {
        const std::string text = ReadFileBytes(file);
        found = HelpTopic(text, name, source);
        contents = PluginContentsOf(text);
      }
    } else if (!name.empty() && HostTopics() != nullptr) {
      found = HostTopics()(name, source);
      contents = "zvenhost";
    }
    const std::string title = FromUtf8(
        contents.empty() ? Say(TText::KeyHelp) : Say(TText::HelpFrameTitle, ToUtf8(contents, CpOem)), CpOem);
    if (!found) {
      TMessageBox m;
      const std::string shown = ToUtf8(name, CpOem);
      m.Lines = {FromUtf8(Say(TText::KeyHelp), CpOem),
                 FromUtf8(Say(name.empty() || name[0] != ':' ? TText::HelpTopicMissing : TText::HelpTopicOfHost, shown),
                          CpOem)};
      m.Buttons = {FromUtf8(Say(TText::OkButton), CpOem)};
      m.Warning = true;
      // UiMessage draws over whatever is shown, so the caller's screen is put back first and the
      // warning does not appear on top of a help page.
      Console().Show(base);
      UiMessage(m, std::string());
      if (history.empty()) {
        Console().Show(base);
        return;
      }
      // The page whose link led here was pushed before the move, so a missing target returns the
      // user to it; with no page behind it, help closes.
      current = history.back();
      history.pop_back();
      continue;
    }
    TScreen s = base;
    THelpPage p = LayoutHelp(title, source, s.Width() - 4);
    std::string next;
    for (;;) {
      s = Base();
      DrawHelp(s, p);
      Console().Show(s);
      TKey k;
      if (!Console().ReadKey(k)) return;
      int rows = HelpRows(s, p);
      // The largest Top that still fills the window: 50 lines in 19 rows give 31. A page shorter
      // than the window gives 0, so it does not scroll.
      int last = std::max(0, static_cast<int>(p.Lines.size()) - rows);
      if (k.Resize) {
        // Wrapping depends on the width, so the page is built anew, and its scroll position and
        // selected link start over.
        p = LayoutHelp(title, source, Base().Width() - 4);
      } else if (k.Vk == VK_ESCAPE || k.Is(VK_F10)) {
        Console().Show(base);
        return;
      } else if (k.Vk == VK_DOWN) {
        p.Top = std::min(p.Top + 1, last);
      } else if (k.Vk == VK_UP) {
        p.Top = std::max(p.Top - 1, 0);
      } else if (k.Vk == VK_NEXT) {
        p.Top = std::min(p.Top + rows, last);
      } else if (k.Vk == VK_PRIOR) {
        p.Top = std::max(p.Top - rows, 0);
      } else if (k.Vk == VK_HOME) {
        p.Top = 0;
      } else if (k.Vk == VK_END) {
        p.Top = last;
      } else if (k.Vk == VK_TAB && !p.Links.empty()) {
        int n = static_cast<int>(p.Links.size());
        p.Link = (p.Link + (k.Shifts() ? n - 1 : 1)) % n;
        int line = LineOfLink(p, p.Link);
        if (line < p.Top || line >= p.Top + rows) p.Top = std::clamp(line - rows / 2, 0, last);
      } else if (k.Vk == VK_RETURN && p.Link >= 0) {
        next = p.Links[static_cast<size_t>(p.Link)];
        break;
      } else if (k.Vk == VK_BACK && !history.empty()) {
        // A marker in place of a topic name, told apart by its control character. The literal is
        // in two pieces because \x would otherwise take the "bac" as more hex digits.
        next = "\x01" "back";
        break;
      } else if (k.Is(VK_F1)) {
        next = "Contents";
        break;
      }
    }
    if (next == "\x01" "back") {
      current = history.back();
      history.pop_back();
    } else {
      // Only moves forward are remembered, the jump to "Contents" among them; going back removes
      // an entry and adds none.
      history.push_back(current);
      current = next;
    }
  }
}

// With the UI on this opens the help window; otherwise the topic is printed as text. Then a host
// topic is only named, not looked up, and a module topic's lines are printed as they stand in the
// source, without trailing blank ones.
void ShowHelpTopic(const std::string& topic) {
  if (UiActive()) {
    UiHelp(topic);
    return;
  }
  if (topic.empty()) {
    Show("help: " + Say(TText::HelpNoTopic) + "\n");
    return;
  }
  if (topic[0] == ':') {
    Show("help " + Quote(topic) + ": " + Say(TText::HelpShownOfHost) + "\n");
    return;
  }
  std::string file = ChooseLangFile(Setup().ModuleDir, ".hlf", Setup().Language);
  std::vector<std::string> lines;
  if (file.empty() || !HelpTopic(ReadFileBytes(file), topic, lines)) {
    Show("help " + Quote(topic) + ": " + Say(TText::HelpShownMissing) + "\n");
    return;
  }
  Show("help " + Quote(topic) + "\n");
  while (!lines.empty() && lines.back().find_first_not_of(" \t\r") == std::string::npos) lines.pop_back();
  for (const auto& l : lines) Show("  ? " + ToUtf8(TerminalText(l, false, CpOem), CpOem) + "\n");
}


// ------------------------------------------------------------------ viewer

TViewer MakeViewer(const std::string& title, const std::string& bytes) {
  // "a\r\nb\n" gives the lines "a" and "b": a final newline adds no empty line. The bytes are kept
  // undecoded so that F8 can switch the code page later, and a tab becomes a single blank.
  TViewer v;
  v.Title = title;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t j = bytes.find('\n', i);
    if (j == std::string::npos) j = bytes.size();
    std::string l = bytes.substr(i, j - i);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    for (auto& c : l)
      if (c == '\t') c = ' ';
    v.Lines.push_back(l);
    i = j + 1;
  }
  return v;
}

void DrawViewer(TScreen& s, const TViewer& v) {
  int w = s.Width(), h = s.Height();
  s.Fill(0, 0, w, h, u' ', kColViewer);
  s.Fill(0, 0, w, 1, u' ', kColViewerBar);
  int rows = std::max(1, h - 2);
  // A text that fits is 100 percent, which also keeps an empty one from dividing by zero.
  // Otherwise the last line shown counts: Top 77 with 23 rows of 200 lines gives 50.
  int pct = v.Lines.size() <= static_cast<size_t>(rows)
                ? 100
                : static_cast<int>(100LL * std::min<long long>(v.Top + rows, static_cast<long long>(v.Lines.size())) /
                                   static_cast<long long>(v.Lines.size()));
  std::u16string right = U16("  " + std::string(v.CodePage == CpOem ? "OEM 866" : "ANSI 1251") + "  " +
                             std::to_string(v.Top + 1) + "/" + std::to_string(v.Lines.size()) + "  " +
                             std::to_string(pct) + "%");
  s.Text(0, 0, kColViewerBar, U16(v.Title), std::max(0, w - Len(right)));
  s.Text(std::max(0, w - Len(right)), 0, kColViewerBar, right);
  for (int i = 0; i < rows; ++i) {
    size_t k = static_cast<size_t>(v.Top + i);
    if (k >= v.Lines.size()) break;
    std::u16string line = Wide(v.Lines[k], v.CodePage);
    // A line that ends left of the view is skipped, since substr throws for a start past the end.
    if (v.Left < Len(line))
      s.Text(0, 1 + i, kColViewer, line.substr(static_cast<size_t>(v.Left)));
    if (static_cast<int>(k) == v.Found) {
      // The match is stored in the line's own columns, so Left is taken off; cells outside the
      // screen are skipped and only the colour changes.
      int x = v.FoundAt - v.Left;
      for (int j = 0; j < v.FoundLength; ++j)
        if (x + j >= 0 && x + j < w) s.Set(x + j, 1 + i, s.At(x + j, 1 + i).Ch, kColViewerFound);
    }
  }
  const std::u16string quit = U16(Say(TText::KeyQuit));
  DrawKeyBar(s, {U16(Say(TText::KeyHelp)), u"", quit, u"", u"", u"", U16(Say(TText::KeySearchLabel)),
                 U16(Say(v.CodePage == CpOem ? TText::KeyAnsi : TText::KeyOem)), u"", quit});
  s.CursorVisible = false;
}

bool ViewerFind(TViewer& v, const std::string& utf8) {
  std::u16string what = Upper16(U16(utf8));
  if (what.empty()) return false;
  // Kept even when nothing is found, so the next prompt offers the same text.
  v.Search = utf8;
  // Forward to the end, as the host's viewer searches: past the last match
  // the search finds nothing, and the match stays where it was.
  int start = v.Found >= 0 ? v.Found + 1 : v.Top;
  int n = static_cast<int>(v.Lines.size());
  for (int k = start; k < n; ++k) {
    std::u16string line = Upper16(Wide(v.Lines[static_cast<size_t>(k)], v.CodePage));
    size_t at = line.find(what);
    if (at == std::u16string::npos) continue;
    v.Found = k;
    v.FoundAt = static_cast<int>(at);
    v.FoundLength = Len(what);
    return true;
  }
  return false;
}

void UiViewer(TViewer v) {
  // Kept for the way out only; each round takes a fresh screen of the console's present size,
  // which DrawViewer covers whole.
  TScreen base = Base();
  for (;;) {
    TScreen s = Base();
    DrawViewer(s, v);
    Console().Show(s);
    TKey k;
    if (!Console().ReadKey(k)) return;
    int rows = std::max(1, s.Height() - 2);
    int last = std::max(0, static_cast<int>(v.Lines.size()) - rows);
    if (k.Resize) continue;
    if (k.Vk == VK_ESCAPE || k.Is(VK_F3) || k.Is(VK_F10)) break;
    if (k.Vk == VK_DOWN) v.Top = std::min(v.Top + 1, last);
    else if (k.Vk == VK_UP) v.Top = std::max(v.Top - 1, 0);
    else if (k.Vk == VK_NEXT) v.Top = std::min(v.Top + rows, last);
    else if (k.Vk == VK_PRIOR) v.Top = std::max(v.Top - rows, 0);
    else if (k.Vk == VK_HOME) v.Top = 0, v.Left = 0;
    else if (k.Vk == VK_END) v.Top = last;
    else if (k.Vk == VK_RIGHT) v.Left += 1;
    else if (k.Vk == VK_LEFT) v.Left = std::max(0, v.Left - 1);
    else if (k.Is(VK_F8)) v.CodePage = v.CodePage == CpOem ? CpAnsi : CpOem;
    else if (k.Is(VK_F1)) UiHelp(HostHome().empty() ? std::string("Contents") : HostHome());
    else if (k.Vk == VK_F7) {
      std::string text = v.Search;
      // With a shift key the last search goes on without asking; if there was none, the prompt
      // comes up as usual.
      const bool again = k.Shifts() && !text.empty();
      if (again || UiInputLine(Say(TText::ViewSearchPrompt), text)) {
        const int before = v.Found;
        if (!again) v.Found = -1;  // a new search starts at the top line shown
        if (ViewerFind(v, text)) {
          if (v.Found < v.Top || v.Found >= v.Top + rows) v.Top = std::min(v.Found, last);
          int w = s.Width();
          // Moves sideways only when the match is not fully in view, putting its start mid-screen:
          // column 200 at width 80 gives Left 160.
          if (v.FoundAt < v.Left || v.FoundAt + v.FoundLength > v.Left + w) v.Left = std::max(0, v.FoundAt - w / 2);
        } else {
          // Said also when the search went on past the last match.
          if (!again) v.Found = before;
          const std::string why = again && before >= 0 ? Say(TText::ViewNoFurther, text, std::to_string(before + 1))
                                                       : Say(TText::ViewNotFound, text);
          TMessageBox m;
          m.Lines = {FromUtf8(Say(TText::ViewSearchTitle), CpOem), FromUtf8(why, CpOem)};
          m.Buttons = {FromUtf8(Say(TText::OkButton), CpOem)};
          UiMessage(m, std::string());
        }
      }
    }
  }
  Console().Show(base);
}

// utf8 is both the starting text and the result; it is written only on Enter, so Esc or a failed
// read leaves it unchanged. Typing and Backspace work at the end of the text only.
bool UiInputLine(const std::string& prompt, std::string& utf8, const std::string& note, int noteAt) {
  TScreen base = Base();
  std::u16string text = U16(utf8);
  const std::u16string said = U16(note);
  for (;;) {
    TScreen s = base;
    int y = s.Height() - 1;
    s.Fill(0, y, s.Width(), 1, u' ', kColDialog);
    std::u16string p = U16(prompt);
    if (!said.empty() && y > 0) {
      // A caret right above the place the note names, or the note alone
      // when that place is off the row.
      s.Fill(0, y - 1, s.Width(), 1, u' ', kColWarning);
      // noteAt counts from the start of the typed text, so the prompt's length is added: a prompt
      // of 8 and noteAt 5 give column 13. The 2 in the test below is the caret and its blank.
      int at = noteAt >= 0 ? Len(p) + noteAt : -1;
      if (at >= 0 && at + 2 + Len(said) <= s.Width())
        s.Text(at, y - 1, kColWarning, u"^ " + said);
      else
        s.Text(0, y - 1, kColWarning, said, s.Width());
    }
    s.Text(0, y, kColDialog, p);
    s.Fill(Len(p), y, s.Width() - Len(p), 1, u' ', kColDialogEdit);
    s.Text(Len(p), y, kColDialogEdit, text);
    s.CursorVisible = true;
    // Text longer than the row leaves the cursor in the last column.
    s.CursorX = std::min(Len(p) + Len(text), s.Width() - 1);
    s.CursorY = y;
    Console().Show(s);
    TKey k;
    if (!Console().ReadKey(k)) return false;
    if (k.Resize) {
      base = Base();
    } else if (k.Vk == VK_ESCAPE) {
      Console().Show(base);
      return false;
    } else if (k.Vk == VK_RETURN) {
      Console().Show(base);
      std::string r;
      // Each character goes through the OEM code page and back, so the result holds only what that
      // code page can carry.
      for (char16_t c : text) r += ToUtf8(Narrow(std::u16string(1, c), CpOem), CpOem);
      utf8 = r;
      return true;
    } else if (k.Vk == VK_BACK) {
      if (!text.empty()) text.pop_back();
    } else if (k.Ch != 0 && static_cast<unsigned char>(k.Ch) >= 32 && !k.Ctrls()) {
      // k.Ch is an OEM byte. The test above reads it as unsigned because letters from 128 up would
      // be negative in a signed char and be taken for control codes.
      text += Wide(std::string(1, k.Ch), CpOem);
    }
  }
}

// ---------------------------------------------------------- saved screens

namespace {
std::set<TScreen*>& Saved() { return Host().SavedScreens; }
}  // namespace

// Copies the screen to the heap and hands out its address as the handle. The set records the
// copies still open; UiRestoreScreen frees them, so the caller must not.
void* UiSaveScreen() {
  TScreen* s = new TScreen(Console().Shown());
  Saved().insert(s);
  return s;
}

void UiRestoreScreen(void* saved) {
  auto* s = static_cast<TScreen*>(saved);
  // The pointer is looked up before it is used, so null, a foreign pointer or one already restored
  // does nothing.
  if (Saved().erase(s) == 0) return;
  // Takes ownership before Show, so the copy is freed however the function is left.
  std::unique_ptr<TScreen> owner(s);
  Console().Show(*s);
}

}  // namespace host
