/*
 * Draws into a grid of cells in memory, carries it to a console buffer of its own, and turns code
 * page text into UTF-16 and back. The drawing calls end in TScreen::Set, which clips and blanks
 * control characters. Nothing appears before TConsole::Open; Show then compares a finished screen
 * with Last, the copy of the one before, and writes the rows that differ. Without an open buffer
 * Show just remembers the screen, so Shown still answers.
 */
#include "host/core/console.h"

#ifndef _WIN32
#include <winlinux.h>
#endif

#include <algorithm>

namespace host {

std::u16string Wide(const std::string& text, UINT cp) {
  if (text.empty()) return std::u16string();
  // One UTF-16 unit per input byte is always room enough: even four bytes of UTF-8 give only two
  // units. A failed conversion returns 0 and so gives empty text.
  std::u16string r(text.size(), u' ');
  int n = MultiByteToWideChar(cp, 0, text.data(), static_cast<int>(text.size()), reinterpret_cast<LPWSTR>(&r[0]),
                              static_cast<int>(r.size()));
  r.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return r;
}

std::string Narrow(const std::u16string& text, UINT cp) {
  if (text.empty()) return std::string();
  // Two bytes per unit cover the single-byte and double-byte code pages. A result that does not
  // fit makes the call return 0, and the text comes back empty.
  std::string r(text.size() * 2, '?');
  int n = WideCharToMultiByte(cp, 0, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()), &r[0],
                              static_cast<int>(r.size()), nullptr, nullptr);
  r.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return r;
}

void TScreen::Resize(int width, int height) {
  W = std::max(width, 0);
  H = std::max(height, 0);
  Cells.assign(static_cast<size_t>(W) * H, TCell{});
}

void TScreen::Set(int x, int y, char16_t ch, WORD attr) {
  if (x < 0 || y < 0 || x >= W || y >= H) return;
  TCell& c = Cells[static_cast<size_t>(y) * W + x];
  // A control character (C0, DEL, C1) is a blank cell: a cell holds one
  // character, and the terminal would obey one.
  c.Ch = ch < 32 || (ch >= 0x7F && ch < 0xA0) ? u' ' : ch;
  c.Attr = attr;
}

void TScreen::Fill(int x, int y, int w, int h, char16_t ch, WORD attr) {
  // The rectangle is cut to the grid before looping: x = -2 with w = 5 visits columns 0 to 2.
  for (int j = std::max(y, 0); j < std::min(y + h, H); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, W); ++i) Set(i, j, ch, attr);
}

void TScreen::Text(int x, int y, WORD attr, const std::u16string& text, int maxWidth) {
  int n = static_cast<int>(text.size());
  if (maxWidth >= 0) n = std::min(n, maxWidth);
  for (int i = 0; i < n; ++i) Set(x + i, y, text[static_cast<size_t>(i)], attr);
}

void TScreen::Frame(int x1, int y1, int x2, int y2, WORD attr, bool dbl) {
  char16_t h = dbl ? u'═' : u'─', v = dbl ? u'║' : u'│';
  for (int x = x1 + 1; x < x2; ++x) {
    Set(x, y1, h, attr);
    Set(x, y2, h, attr);
  }
  for (int y = y1 + 1; y < y2; ++y) {
    Set(x1, y, v, attr);
    Set(x2, y, v, attr);
  }
  // The corners come last, as the edge loops leave them out; x2 and y2 are inside the frame.
  Set(x1, y1, dbl ? u'╔' : u'┌', attr);
  Set(x2, y1, dbl ? u'╗' : u'┐', attr);
  Set(x1, y2, dbl ? u'╚' : u'└', attr);
  Set(x2, y2, dbl ? u'╝' : u'┘', attr);
}

std::u16string TScreen::Row(int y) const {
  std::u16string r;
  if (y < 0 || y >= H) return r;
  for (int x = 0; x < W; ++x) r += At(x, y).Ch;
  return r;
}

std::string TScreen::RowUtf8(int y) const {
  std::string r;
  for (char16_t c : Row(y)) {
    if (c < 0x80) {
      r += static_cast<char>(c);
    } else if (c < 0x800) {
      r += static_cast<char>(0xC0 | (c >> 6));
      r += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // A cell is one UTF-16 unit, so three bytes are the longest form: U+2500 becomes E2 94 80.
      r += static_cast<char>(0xE0 | (c >> 12));
      r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return r;
}

bool TConsole::Open(bool offscreen) {
  if (Out) return true;
  // Kept before the switch, so that Close can make the former buffer active again.
  Std = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // Fails when the input is redirected, as there are no keys to read then; an offscreen buffer
  // needs none.
  if (!offscreen && !GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) return false;
  HANDLE h = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return false;
  if (offscreen) {
    Out = h;
    Fresh = true;
    return true;
  }
  if (!SetConsoleActiveScreenBuffer(h)) {
    CloseHandle(h);
    return false;
  }
  // Keys as keys, and a new size reported; Ctrl+C still ends the run.
  SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT);
  Out = h;
  Fresh = true;
  return true;
}

void TConsole::Close() {
  if (!Out) return;
  SetConsoleActiveScreenBuffer(Std);
  CloseHandle(Out);
  Out = nullptr;
}

void TConsole::Size(int& width, int& height) const {
  width = kScreenWidth;
  height = kScreenHeight;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (Out && GetConsoleScreenBufferInfo(Out, &info)) {
    // The window's edges are inclusive: 0 to 79 is 80 columns.
    width = info.srWindow.Right - info.srWindow.Left + 1;
    height = info.srWindow.Bottom - info.srWindow.Top + 1;
  }
}

void TConsole::Show(const TScreen& s) {
  if (!Out) {
    Last = s;
    return;
  }
  bool all = Fresh || s.Width() != Last.Width() || s.Height() != Last.Height();
  std::vector<CHAR_INFO> row(static_cast<size_t>(s.Width()));
  for (int y = 0; y < s.Height(); ++y) {
    // When everything is redrawn the comparison is skipped, which also keeps At from reading Last
    // at places a smaller screen does not have.
    bool same = !all;
    for (int x = 0; same && x < s.Width(); ++x) same = s.At(x, y) == Last.At(x, y);
    if (same) continue;
    for (int x = 0; x < s.Width(); ++x) {
      row[static_cast<size_t>(x)].Char.UnicodeChar = static_cast<WCHAR>(s.At(x, y).Ch);
      row[static_cast<size_t>(x)].Attributes = s.At(x, y).Attr;
    }
    COORD size{static_cast<SHORT>(s.Width()), 1};
    COORD at{0, 0};
    SMALL_RECT r{0, static_cast<SHORT>(y), static_cast<SHORT>(s.Width() - 1), static_cast<SHORT>(y)};
    WriteConsoleOutputW(Out, row.data(), size, at, &r);
    ++Rows;
  }
  CONSOLE_CURSOR_INFO ci{25, s.CursorVisible ? TRUE : FALSE};
  SetConsoleCursorInfo(Out, &ci);
  if (s.CursorVisible) {
    // The inner max keeps the upper bound from falling below 0 on an empty screen, which
    // std::clamp does not allow.
    COORD c{static_cast<SHORT>(std::clamp(s.CursorX, 0, std::max(s.Width() - 1, 0))),
            static_cast<SHORT>(std::clamp(s.CursorY, 0, std::max(s.Height() - 1, 0)))};
    SetConsoleCursorPosition(Out, c);
  }
  Last = s;
  Fresh = false;
}

bool TConsole::ReadKey(TKey& key) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    INPUT_RECORD r;
    DWORD n = 0;
    if (!ReadConsoleInputA(in, &r, 1, &n) || n == 0) return false;
    if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      key = TKey{};
      key.Resize = true;
      return true;
    }
    // Key releases and other events are passed over, and the wait goes on.
    if (r.EventType != KEY_EVENT || !r.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
    // Shift, Ctrl and Alt alone are no keys of their own here.
    if (k.wVirtualKeyCode == 0x10 || k.wVirtualKeyCode == 0x11 || k.wVirtualKeyCode == 0x12) continue;
    key = TKey{};
    key.Vk = k.wVirtualKeyCode;
    key.Ch = k.uChar.AsciiChar;
    key.Ctrl = k.dwControlKeyState;
    return true;
  }
}

TConsole& Console() {
  static TConsole c;
  return c;
}

}  // namespace host
