// The host's screen: a grid of character cells with colours, drawn in memory
// and shown on the console; and the keys read from the console's input.
//
// Everything the host shows interactively is drawn into a TScreen by plain
// functions of a model; TConsole then writes to the console only the rows
// that differ from what it showed last. The same code runs on Windows (the
// console itself) and on Linux (win/ maps the console onto the terminal).
#ifndef JX_HOST_CORE_CONSOLE_H
#define JX_HOST_CORE_CONSOLE_H

#include <windows.h>

#include <string>
#include <vector>

namespace host {

// The screen the host's dialogs and panels assume when there is no console
// to ask: an 80 by 25 console.
constexpr int kScreenWidth = 80;
constexpr int kScreenHeight = 25;

// Console colour attributes: foreground in the low four bits, background in
// the next four.
constexpr WORD kColPanel = 0x1B;  // panel text: light cyan on blue
constexpr WORD kColPanelBox = 0x1B;  // panel frame
constexpr WORD kColPanelTitle = 0x1E;  // column titles: yellow on blue
constexpr WORD kColPanelCursor = 0x30;  // the item under the cursor: black on cyan
constexpr WORD kColPanelMark = 0x1E;  // the error mark
constexpr WORD kColPanelSelected = 0x1E;  // selected items: yellow on blue
constexpr WORD kColPanelCursorSelected = 0x3E;  // a selected item under the cursor: yellow on cyan
constexpr WORD kColPanelHead = 0x30;  // the panel title when the panel has the focus
constexpr WORD kColKeyNum = 0x07;  // key bar numbers: grey on black
constexpr WORD kColKeyText = 0x30;  // key bar labels: black on cyan
constexpr WORD kColCmdLine = 0x07;
constexpr WORD kColDialog = 0x70;  // dialogs: black on grey
constexpr WORD kColDialogBox = 0x70;
constexpr WORD kColDialogFocus = 0x30;  // the focused button
constexpr WORD kColDialogEdit = 0x30;  // edit lines
constexpr WORD kColDialogHot = 0x7E;  // hot key letters: yellow on grey
constexpr WORD kColDialogOff = 0x78;  // disabled items: dark grey on grey
constexpr WORD kColWarning = 0x4F;  // warning boxes: white on red
constexpr WORD kColWarningFocus = 0x70;
constexpr WORD kColMenu = 0x3F;  // menus: white on cyan
constexpr WORD kColMenuCursor = 0x0F;  // the menu's chosen line: white on black
constexpr WORD kColHelp = 0x30;  // help: black on cyan
constexpr WORD kColHelpBold = 0x3F;  // highlighted help text: white on cyan
constexpr WORD kColHelpLink = 0x3E;  // links: yellow on cyan
constexpr WORD kColHelpLinkOn = 0x0E;  // the selected link
constexpr WORD kColViewer = 0x1B;  // viewer text
constexpr WORD kColViewerFound = 0x30;
constexpr WORD kColViewerBar = 0x30;  // viewer title line

struct TCell {
  char16_t Ch = u' ';
  WORD Attr = 0x07;
  bool operator==(const TCell& o) const { return Ch == o.Ch && Attr == o.Attr; }
  bool operator!=(const TCell& o) const { return !(*this == o); }
};

// 8-bit text of a code page to the screen's characters, and back.
std::u16string Wide(const std::string& text, UINT cp);
std::string Narrow(const std::u16string& text, UINT cp);

class TScreen {
 public:
  TScreen(int width = 80, int height = 25) { Resize(width, height); }
  void Resize(int width, int height);
  int Width() const { return W; }
  int Height() const { return H; }

  const TCell& At(int x, int y) const { return Cells[static_cast<size_t>(y) * W + x]; }
  // Drawing is clipped to the screen: nothing outside it is touched. A
  // control character (C0, DEL, C1) is drawn as a blank.
  void Set(int x, int y, char16_t ch, WORD attr);
  void Fill(int x, int y, int w, int h, char16_t ch, WORD attr);
  // Text from (x, y) on, at most maxWidth cells (-1: to the screen's edge).
  void Text(int x, int y, WORD attr, const std::u16string& text, int maxWidth = -1);
  // A frame on the rectangle's edges, single or double lines.
  void Frame(int x1, int y1, int x2, int y2, WORD attr, bool dbl);
  // One row as text (for tests and for reading back what is shown).
  std::u16string Row(int y) const;
  std::string RowUtf8(int y) const;

  int CursorX = 0, CursorY = 0;
  bool CursorVisible = false;

 private:
  int W = 0, H = 0;
  std::vector<TCell> Cells;
};

// A key press, or a new console size.
struct TKey {
  WORD Vk = 0;
  char Ch = 0;        // the character in the OEM code page, 0 for none
  DWORD Ctrl = 0;     // the console's control-key state
  bool Resize = false;
  bool Ctrls() const { return (Ctrl & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0; }
  bool Alts() const { return (Ctrl & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0; }
  bool Shifts() const { return (Ctrl & SHIFT_PRESSED) != 0; }
  bool Plain() const { return !Ctrls() && !Alts(); }
  bool Is(WORD vk) const { return !Resize && Vk == vk && !Ctrls() && !Alts() && !Shifts(); }
};

// The console the host draws on: a screen buffer of its own, made active
// for the run and handed back at its end.
class TConsole {
 public:
  // False when there is no console to draw on. offscreen: a buffer of its
  // own that is never shown, for measuring the drawing alone.
  bool Open(bool offscreen = false);
  void Close();
  bool IsOpen() const { return Out != nullptr; }
  // The console's size now.
  void Size(int& width, int& height) const;
  // Shows the screen, writing only the rows that changed since the last time.
  void Show(const TScreen& s);
  // The screen shown last (what a box is drawn over).
  const TScreen& Shown() const { return Last; }
  // Waits for a key press or a new size; false when the input is gone.
  bool ReadKey(TKey& key);
  // Rows written to the console so far (for the benchmark).
  long long RowsWritten() const { return Rows; }

 private:
  HANDLE Out = nullptr;
  HANDLE Std = nullptr;
  TScreen Last{0, 0};
  bool Fresh = true;
  long long Rows = 0;
};

TConsole& Console();

}  // namespace host

#endif  // JX_HOST_CORE_CONSOLE_H
