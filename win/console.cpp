// Console input: one process-wide queue of input records behind the standard
// input handle.
//
// WriteConsoleInputA appends to the queue; that is how tests and the host
// emulator type keys. When WinAttachTerminalInput(TRUE) is in effect and
// standard input is a terminal, the terminal is put into a raw mode (no line
// editing, no echo, reads never wait; Ctrl-C still interrupts) and every call
// that looks at the queue first drains the bytes that have arrived, turning
// them into key presses:
//   - a lone ESC, or ESC followed by anything but "[" or "O": Esc (VK 27);
//   - ESC [ A/B/C/D and ESC O A/B/C/D: the arrow keys; other escape sequences
//     (function keys, mouse reports) are dropped whole;
//   - CR or LF: Enter; DEL or BS: Backspace; TAB: Tab;
//   - any other byte: a key whose character is that byte, with the letter's
//     or digit's virtual-key code, else 0.
// Only key-down records are made (Windows adds a key-up for each press; no
// reader of ours needs them). An escape sequence split across two reads is
// taken as Esc and loose characters.
//
// A look that does not wait (PeekConsoleInputA, GetNumberOfConsoleInputEvents)
// is cheap: a module asks once per item of a long listing whether Esc is
// waiting. After a look at the terminal that found nothing, the looks of the
// next 10 ms answer from the queue alone, a read of the clock instead of a
// call into the system; so a key is seen at most 10 ms late. Attaching or
// detaching the terminal, a look that found bytes, and every read that waits
// look at the terminal at once.
//
// ReadConsoleInputA on an empty queue waits for the terminal when attached to
// one, as Windows waits for a key. Without a terminal nothing can ever arrive
// on this thread, so it returns at once with 0 records instead of hanging.
//
// The console objects live as long as the process: CloseHandle of a standard
// handle reports success and keeps them, and GetStdHandle always hands out
// the same handles.
//
// Output: every output handle is a screen buffer of character cells
// (CreateConsoleScreenBuffer makes more). The standard output's buffer stands
// for the shell's text and is never drawn. SetConsoleActiveScreenBuffer with
// a buffer of one's own shows it on the terminal (winterm.h), the terminal's
// size becoming the buffer's; handing back the standard output gives the
// terminal back as it was. While a buffer is shown, keys come from the
// terminal through the same layer, function keys and their modifiers
// included, and a new terminal size arrives as a WINDOW_BUFFER_SIZE_EVENT.
#include <windows.h>
#include <winlinux.h>

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

#include <vector>

#include "winobj.h"
#include "winterm.h"

namespace {

const WORD kVkBack = VK_BACK;
const WORD kVkTab = VK_TAB;
const WORD kVkLeft = VK_LEFT;
const WORD kVkUp = VK_UP;
const WORD kVkRight = VK_RIGHT;
const WORD kVkDown = VK_DOWN;
const WORD kPlainAttr = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

struct ScreenBuffer {
  int Width = 80, Height = 25;
  std::vector<CHAR_INFO> Cells;
  COORD Cursor{0, 0};
  bool CursorVisible = true;
  void Resize(int w, int h);
};

struct ConsoleObject : winimpl::Object {
  ConsoleObject(bool input, bool standard)
      : Object(winimpl::ObjKind::Console), Input(input), Standard(standard) {
    if (!input) Screen.Resize(80, 25);
  }
  ~ConsoleObject() override;
  bool Closable() const override { return !Standard; }
  bool Input;
  bool Standard;
  ScreenBuffer Screen;
};

// Esc presses posted from a signal handler (WinPostEscape), queued at the next
// look at the input; and the Esc presses taken out of the queue so far.
std::atomic<unsigned> PostedEscapes{0};
std::atomic<unsigned> EscapesRead{0};

struct ConsoleState {
  std::mutex Lock;
  std::deque<INPUT_RECORD> Queue;
  bool Attached = false;  // reading the terminal
  bool RawMode = false;  // Saved holds the terminal's settings to restore
  termios Saved{};
  ConsoleObject* Shown = nullptr;  // the buffer on the terminal
  // Until when a look that does not wait leaves the terminal alone: set by a
  // look that found nothing there.
  std::chrono::steady_clock::time_point QuietUntil{};
};

// How long a look at the terminal that found nothing is taken as the answer.
constexpr std::chrono::milliseconds kQuietLook{10};

ConsoleState& State() {
  // Never destroyed: handles to it may be used until the very end.
  static ConsoleState* state = new ConsoleState;
  return *state;
}

void ScreenBuffer::Resize(int w, int h) {
  CHAR_INFO blank{};
  blank.Char.UnicodeChar = u' ';
  blank.Attributes = kPlainAttr;
  std::vector<CHAR_INFO> cells(static_cast<size_t>(w) * static_cast<size_t>(h), blank);
  for (int y = 0; y < std::min(h, Height) && !Cells.empty(); ++y)
    for (int x = 0; x < std::min(w, Width); ++x)
      cells[static_cast<size_t>(y) * w + x] = Cells[static_cast<size_t>(y) * Width + x];
  Width = w;
  Height = h;
  Cells.swap(cells);
  Cursor.X = static_cast<SHORT>(std::min<int>(Cursor.X, w - 1));
  Cursor.Y = static_cast<SHORT>(std::min<int>(Cursor.Y, h - 1));
}

// Shows the rows from y0 to y1 of the buffer on the terminal.
void ShowRows(const ScreenBuffer& b, int x0, int y0, int x1, int y1) {
  std::vector<winimpl::term::TCell> row;
  for (int y = y0; y <= y1; ++y) {
    row.clear();
    for (int x = x0; x <= x1; ++x) {
      const CHAR_INFO& c = b.Cells[static_cast<size_t>(y) * b.Width + x];
      row.push_back({static_cast<char32_t>(c.Char.UnicodeChar), c.Attributes});
    }
    winimpl::term::Put(x0, y, row.data(), static_cast<int>(row.size()));
  }
}

void ShowCursor(const ScreenBuffer& b) { winimpl::term::Cursor(b.Cursor.X, b.Cursor.Y, b.CursorVisible); }

ConsoleObject* StdObject(DWORD which) {
  static ConsoleObject* in = new ConsoleObject(true, true);
  static ConsoleObject* out = new ConsoleObject(false, true);
  static ConsoleObject* err = new ConsoleObject(false, true);
  switch (which) {
    case STD_INPUT_HANDLE:
      return in;
    case STD_OUTPUT_HANDLE:
      return out;
    case STD_ERROR_HANDLE:
      return err;
    default:
      return nullptr;
  }
}

INPUT_RECORD KeyRecord(WORD vk, char ch) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = TRUE;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = vk;
  r.Event.KeyEvent.uChar.AsciiChar = ch;
  return r;
}

WORD VirtualKeyOf(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<WORD>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  if (c == ' ') return VK_SPACE;
  return 0;
}

// Turns the bytes of one terminal read into key records.
void TranslateBytes(const std::string& bytes, std::deque<INPUT_RECORD>& queue) {
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[i++]);
    if (c == 0x1B) {
      if (i < bytes.size() && (bytes[i] == '[' || bytes[i] == 'O')) {
        bool csi = bytes[i++] == '[';
        // CSI: parameters and intermediates up to a final byte 0x40-0x7E; SS3:
        // one byte.
        unsigned char final = 0;
        while (i < bytes.size()) {
          unsigned char b = static_cast<unsigned char>(bytes[i++]);
          if (!csi || (b >= 0x40 && b <= 0x7E)) {
            final = b;
            break;
          }
        }
        switch (final) {
          case 'A': queue.push_back(KeyRecord(kVkUp, 0)); break;
          case 'B': queue.push_back(KeyRecord(kVkDown, 0)); break;
          case 'C': queue.push_back(KeyRecord(kVkRight, 0)); break;
          case 'D': queue.push_back(KeyRecord(kVkLeft, 0)); break;
          default: break;
        }
        continue;
      }
      queue.push_back(KeyRecord(VK_ESCAPE, 0x1B));
    } else if (c == '\r' || c == '\n') {
      queue.push_back(KeyRecord(VK_RETURN, '\r'));
    } else if (c == 0x7F || c == 0x08) {
      queue.push_back(KeyRecord(kVkBack, 0x08));
    } else if (c == '\t') {
      queue.push_back(KeyRecord(kVkTab, '\t'));
    } else {
      queue.push_back(KeyRecord(VirtualKeyOf(c), static_cast<char>(c)));
    }
  }
}

// The Esc presses WinPostEscape posted, into the queue.
void QueuePostedEscapes(ConsoleState& s) {
  if (PostedEscapes.load(std::memory_order_relaxed) == 0) return;
  for (unsigned n = PostedEscapes.exchange(0); n > 0; --n) s.Queue.push_back(KeyRecord(VK_ESCAPE, 0x1B));
}

// Moves what the terminal has ready into the queue, without waiting; the
// number of bytes read.
size_t DrainTerminal(ConsoleState& s) {
  QueuePostedEscapes(s);
  if (winimpl::term::Active()) {
    std::vector<winimpl::term::TKey> keys;
    size_t seen = winimpl::term::Drain(keys);
    for (const auto& k : keys) {
      if (k.Resize) {
        if (s.Shown) {
          s.Shown->Screen.Resize(k.Width, k.Height);
          ShowRows(s.Shown->Screen, 0, 0, k.Width - 1, k.Height - 1);
          winimpl::term::Flush();
        }
        INPUT_RECORD r{};
        r.EventType = WINDOW_BUFFER_SIZE_EVENT;
        r.Event.WindowBufferSizeEvent.dwSize.X = k.Width;
        r.Event.WindowBufferSizeEvent.dwSize.Y = k.Height;
        s.Queue.push_back(r);
        continue;
      }
      INPUT_RECORD r = KeyRecord(k.Vk, 0);
      // Characters as the OEM console gives them: the code page's byte, and
      // the Unicode character beside it.
      char oem = 0;
      if (k.Ch != 0 && k.Ch < 0x10000) {
        char16_t w = static_cast<char16_t>(k.Ch);
        if (k.Ch < 0x80)
          oem = static_cast<char>(k.Ch);
        else if (WideCharToMultiByte(CP_OEMCP, 0, reinterpret_cast<LPCWSTR>(&w), 1, &oem, 1, nullptr, nullptr) != 1)
          oem = '?';
      }
      r.Event.KeyEvent.uChar.AsciiChar = oem;
      r.Event.KeyEvent.dwControlKeyState = static_cast<DWORD>(k.Ctrl);
      s.Queue.push_back(r);
    }
    return seen;
  }
  if (!s.Attached || !s.RawMode) return 0;
  std::string bytes;
  char buf[256];
  for (;;) {
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    if (static_cast<size_t>(n) < sizeof buf) break;
  }
  TranslateBytes(bytes, s.Queue);
  return bytes.size();
}

// DrainTerminal for a look that does not wait: the terminal itself at most
// once per kQuietLook while it has nothing (see the top of the file).
void LookAtTerminal(ConsoleState& s) {
  QueuePostedEscapes(s);
  if (!winimpl::term::Active() && !(s.Attached && s.RawMode)) return;
  auto now = std::chrono::steady_clock::now();
  if (now < s.QuietUntil) return;
  if (DrainTerminal(s) == 0) s.QuietUntil = now + kQuietLook;
}

void RestoreTerminal() {
  ConsoleState& s = State();
  if (s.RawMode) {
    tcsetattr(STDIN_FILENO, TCSANOW, &s.Saved);
    s.RawMode = false;
  }
}

void RestoreTerminalAtExit() {
  std::lock_guard<std::mutex> g(State().Lock);
  RestoreTerminal();
}

bool EnterRawMode(ConsoleState& s) {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &s.Saved) != 0) return false;
  termios raw = s.Saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return false;
  static bool registered = false;
  if (!registered) {
    std::atexit(RestoreTerminalAtExit);
    registered = true;
  }
  s.RawMode = true;
  return true;
}

// Refuses a call whose arguments make no sense, as Windows does.
BOOL BadParameter() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// The queue behind h, when h is the console input; else the error is set.
ConsoleState* InputOf(HANDLE h) {
  auto* obj = static_cast<ConsoleObject*>(winimpl::ObjectOf(h, winimpl::ObjKind::Console));
  if (!obj || !obj->Input) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &State();
}

BOOL CopyOut(ConsoleState& s, PINPUT_RECORD buffer, DWORD length, LPDWORD count, bool remove) {
  DWORD n = 0;
  while (n < length && n < s.Queue.size()) {
    buffer[n] = s.Queue[n];
    ++n;
  }
  if (remove) {
    for (DWORD i = 0; i < n; ++i)
      if (s.Queue[i].EventType == KEY_EVENT && s.Queue[i].Event.KeyEvent.bKeyDown &&
          s.Queue[i].Event.KeyEvent.wVirtualKeyCode == VK_ESCAPE)
        EscapesRead.fetch_add(1);
    s.Queue.erase(s.Queue.begin(), s.Queue.begin() + n);
  }
  *count = n;
  return TRUE;
}

// The buffer behind h, when h is a console output; else the error is set.
ConsoleObject* OutputOf(HANDLE h) {
  auto* obj = static_cast<ConsoleObject*>(winimpl::ObjectOf(h, winimpl::ObjKind::Console));
  if (!obj || obj->Input) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return obj;
}

// The part of a region that lies in a buffer, with the matching move of the
// caller's array position; false when nothing is left.
bool ClipRegion(const ScreenBuffer& b, SMALL_RECT& r, COORD size, COORD& at) {
  if (r.Left < 0) {
    at.X = static_cast<SHORT>(at.X - r.Left);
    r.Left = 0;
  }
  if (r.Top < 0) {
    at.Y = static_cast<SHORT>(at.Y - r.Top);
    r.Top = 0;
  }
  r.Right = static_cast<SHORT>(std::min<int>({r.Right, b.Width - 1, r.Left + size.X - at.X - 1}));
  r.Bottom = static_cast<SHORT>(std::min<int>({r.Bottom, b.Height - 1, r.Top + size.Y - at.Y - 1}));
  return r.Left <= r.Right && r.Top <= r.Bottom && at.X >= 0 && at.Y >= 0;
}

BOOL WriteCells(HANDLE h, const CHAR_INFO* cells, COORD size, COORD at, PSMALL_RECT region, bool oem) {
  if (!cells || !region) return BadParameter();
  ConsoleObject* obj = OutputOf(h);
  if (!obj) return FALSE;
  ConsoleState& s = State();
  std::lock_guard<std::mutex> g(s.Lock);
  ScreenBuffer& b = obj->Screen;
  SMALL_RECT r = *region;
  if (!ClipRegion(b, r, size, at)) {
    region->Right = static_cast<SHORT>(region->Left - 1);
    region->Bottom = static_cast<SHORT>(region->Top - 1);
    return TRUE;
  }
  for (int y = r.Top; y <= r.Bottom; ++y)
    for (int x = r.Left; x <= r.Right; ++x) {
      CHAR_INFO c = cells[static_cast<size_t>(at.Y + y - r.Top) * size.X + (at.X + x - r.Left)];
      if (oem) {
        char byte = c.Char.AsciiChar;
        char16_t w = u' ';
        if (MultiByteToWideChar(CP_OEMCP, 0, &byte, 1, reinterpret_cast<LPWSTR>(&w), 1) != 1) w = u'?';
        c.Char.UnicodeChar = w;
      }
      b.Cells[static_cast<size_t>(y) * b.Width + x] = c;
    }
  *region = r;
  if (s.Shown == obj) {
    ShowRows(b, r.Left, r.Top, r.Right, r.Bottom);
    ShowCursor(b);
    winimpl::term::Flush();
  }
  return TRUE;
}

ConsoleObject::~ConsoleObject() {
  ConsoleState& s = State();
  if (s.Shown == this) {
    s.Shown = nullptr;
    winimpl::term::Stop();
  }
}

}  // namespace

extern "C" {

UINT WINAPI GetConsoleOutputCP(void) {
  // The locale's character set, as the terminal shows characters (the
  // console takes the locale when it starts).
  std::string set = nl_langinfo(CODESET);
  for (auto& c : set) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  set.erase(std::remove(set.begin(), set.end(), '-'), set.end());
  if (set == "UTF8") return CP_UTF8;
  if (set == "CP1251" || set == "WINDOWS1251") return 1251;
  if (set == "CP866" || set == "IBM866") return 866;
  if (set == "KOI8R") return 20866;
  return 20127;  // US-ASCII
}

HANDLE WINAPI GetStdHandle(DWORD nStdHandle) {
  ConsoleObject* obj = StdObject(nStdHandle);
  if (!obj) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return winimpl::Register(obj);
}

BOOL WINAPI PeekConsoleInputA(HANDLE hConsoleInput, PINPUT_RECORD lpBuffer, DWORD nLength,
                              LPDWORD lpNumberOfEventsRead) {
  if (!lpNumberOfEventsRead || (!lpBuffer && nLength > 0)) return BadParameter();
  ConsoleState* s = InputOf(hConsoleInput);
  if (!s) return FALSE;
  std::lock_guard<std::mutex> g(s->Lock);
  LookAtTerminal(*s);
  return CopyOut(*s, lpBuffer, nLength, lpNumberOfEventsRead, false);
}

BOOL WINAPI ReadConsoleInputA(HANDLE hConsoleInput, PINPUT_RECORD lpBuffer, DWORD nLength,
                              LPDWORD lpNumberOfEventsRead) {
  if (!lpNumberOfEventsRead || (!lpBuffer && nLength > 0)) return BadParameter();
  ConsoleState* s = InputOf(hConsoleInput);
  if (!s) return FALSE;
  std::unique_lock<std::mutex> g(s->Lock);
  DrainTerminal(*s);
  while (nLength > 0 && s->Queue.empty() && winimpl::term::Active()) {
    g.unlock();
    bool alive = winimpl::term::Wait();
    g.lock();
    if (!alive) break;
    DrainTerminal(*s);
  }
  while (nLength > 0 && s->Queue.empty() && s->Attached && s->RawMode) {
    g.unlock();
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&p, 1, -1);
    g.lock();
    if (ready < 0 && errno != EINTR) break;
    // Readable but nothing to read: the terminal is gone.
    if (ready > 0 && DrainTerminal(*s) == 0) break;
  }
  return CopyOut(*s, lpBuffer, nLength, lpNumberOfEventsRead, true);
}

BOOL WINAPI WriteConsoleInputA(HANDLE hConsoleInput, const INPUT_RECORD* lpBuffer, DWORD nLength,
                               LPDWORD lpNumberOfEventsWritten) {
  if (!lpNumberOfEventsWritten || (!lpBuffer && nLength > 0)) return BadParameter();
  ConsoleState* s = InputOf(hConsoleInput);
  if (!s) return FALSE;
  std::lock_guard<std::mutex> g(s->Lock);
  s->Queue.insert(s->Queue.end(), lpBuffer, lpBuffer + nLength);
  *lpNumberOfEventsWritten = nLength;
  return TRUE;
}

BOOL WINAPI GetNumberOfConsoleInputEvents(HANDLE hConsoleInput, LPDWORD lpNumberOfEvents) {
  if (!lpNumberOfEvents) return BadParameter();
  ConsoleState* s = InputOf(hConsoleInput);
  if (!s) return FALSE;
  std::lock_guard<std::mutex> g(s->Lock);
  LookAtTerminal(*s);
  *lpNumberOfEvents = static_cast<DWORD>(s->Queue.size());
  return TRUE;
}

BOOL WINAPI FlushConsoleInputBuffer(HANDLE hConsoleInput) {
  ConsoleState* s = InputOf(hConsoleInput);
  if (!s) return FALSE;
  std::lock_guard<std::mutex> g(s->Lock);
  DrainTerminal(*s);
  s->Queue.clear();
  return TRUE;
}

void WINAPI WinPostEscape(void) { PostedEscapes.fetch_add(1); }

DWORD WINAPI WinEscapesRead(void) { return EscapesRead.load(); }

void WINAPI WinAttachTerminalInput(BOOL attach) {
  ConsoleState& s = State();
  std::lock_guard<std::mutex> g(s.Lock);
  s.QuietUntil = {};
  if (attach) {
    if (!s.Attached) {
      EnterRawMode(s);  // not a terminal: only the queue, as without attaching
      s.Attached = true;
    }
  } else {
    RestoreTerminal();
    s.Attached = false;
  }
}

}  // extern "C"

extern "C" {

BOOL WINAPI GetConsoleMode(HANDLE hConsoleHandle, LPDWORD lpMode) {
  auto* obj = static_cast<ConsoleObject*>(winimpl::ObjectOf(hConsoleHandle, winimpl::ObjKind::Console));
  if (!obj || !lpMode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A console only when the matching standard stream is a terminal, as a
  // redirected handle is no console on Windows.
  if (obj->Standard && !isatty(obj->Input ? STDIN_FILENO : STDOUT_FILENO)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *lpMode = obj->Input ? (ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT) : 0;
  return TRUE;
}

BOOL WINAPI SetConsoleMode(HANDLE hConsoleHandle, DWORD dwMode) {
  if (!winimpl::ObjectOf(hConsoleHandle, winimpl::ObjKind::Console)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HANDLE WINAPI CreateConsoleScreenBuffer(DWORD dwDesiredAccess, DWORD dwShareMode,
                                        const SECURITY_ATTRIBUTES* lpSecurityAttributes, DWORD dwFlags,
                                        LPVOID lpScreenBufferData) {
  if (dwFlags != CONSOLE_TEXTMODE_BUFFER) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto* obj = new ConsoleObject(false, false);
  int w = 80, h = 25;
  winimpl::term::Size(w, h);
  obj->Screen.Resize(w, h);
  return winimpl::Register(obj);
}

BOOL WINAPI SetConsoleActiveScreenBuffer(HANDLE hConsoleOutput) {
  ConsoleObject* obj = OutputOf(hConsoleOutput);
  if (!obj) return FALSE;
  ConsoleState& s = State();
  std::lock_guard<std::mutex> g(s.Lock);
  if (s.Shown == obj) return TRUE;
  if (obj->Standard) {
    s.Shown = nullptr;
    winimpl::term::Stop();
    return TRUE;
  }
  if (!winimpl::term::Active() && !winimpl::term::Start()) {
    // No terminal to show it on: the buffer is kept and written as ever.
    return TRUE;
  }
  s.Shown = obj;
  int w = 80, h = 25;
  winimpl::term::Size(w, h);
  if (w != obj->Screen.Width || h != obj->Screen.Height) obj->Screen.Resize(w, h);
  ShowRows(obj->Screen, 0, 0, w - 1, h - 1);
  ShowCursor(obj->Screen);
  winimpl::term::Flush();
  return TRUE;
}

BOOL WINAPI GetConsoleScreenBufferInfo(HANDLE hConsoleOutput, PCONSOLE_SCREEN_BUFFER_INFO lpConsoleScreenBufferInfo) {
  if (!lpConsoleScreenBufferInfo) return BadParameter();
  ConsoleObject* obj = OutputOf(hConsoleOutput);
  if (!obj) return FALSE;
  std::lock_guard<std::mutex> g(State().Lock);
  const ScreenBuffer& b = obj->Screen;
  CONSOLE_SCREEN_BUFFER_INFO& i = *lpConsoleScreenBufferInfo;
  i.dwSize.X = static_cast<SHORT>(b.Width);
  i.dwSize.Y = static_cast<SHORT>(b.Height);
  i.dwCursorPosition = b.Cursor;
  i.wAttributes = kPlainAttr;
  i.srWindow.Left = 0;
  i.srWindow.Top = 0;
  i.srWindow.Right = static_cast<SHORT>(b.Width - 1);
  i.srWindow.Bottom = static_cast<SHORT>(b.Height - 1);
  i.dwMaximumWindowSize = i.dwSize;
  return TRUE;
}

BOOL WINAPI SetConsoleScreenBufferSize(HANDLE hConsoleOutput, COORD dwSize) {
  ConsoleObject* obj = OutputOf(hConsoleOutput);
  if (!obj) return FALSE;
  if (dwSize.X < 1 || dwSize.Y < 1) return BadParameter();
  std::lock_guard<std::mutex> g(State().Lock);
  obj->Screen.Resize(dwSize.X, dwSize.Y);
  return TRUE;
}

BOOL WINAPI WriteConsoleOutputW(HANDLE hConsoleOutput, const CHAR_INFO* lpBuffer, COORD dwBufferSize,
                                COORD dwBufferCoord, PSMALL_RECT lpWriteRegion) {
  return WriteCells(hConsoleOutput, lpBuffer, dwBufferSize, dwBufferCoord, lpWriteRegion, false);
}

BOOL WINAPI WriteConsoleOutputA(HANDLE hConsoleOutput, const CHAR_INFO* lpBuffer, COORD dwBufferSize,
                                COORD dwBufferCoord, PSMALL_RECT lpWriteRegion) {
  return WriteCells(hConsoleOutput, lpBuffer, dwBufferSize, dwBufferCoord, lpWriteRegion, true);
}

BOOL WINAPI ReadConsoleOutputW(HANDLE hConsoleOutput, PCHAR_INFO lpBuffer, COORD dwBufferSize, COORD dwBufferCoord,
                               PSMALL_RECT lpReadRegion) {
  if (!lpBuffer || !lpReadRegion) return BadParameter();
  ConsoleObject* obj = OutputOf(hConsoleOutput);
  if (!obj) return FALSE;
  std::lock_guard<std::mutex> g(State().Lock);
  const ScreenBuffer& b = obj->Screen;
  SMALL_RECT r = *lpReadRegion;
  COORD at = dwBufferCoord;
  if (!ClipRegion(b, r, dwBufferSize, at)) {
    lpReadRegion->Right = static_cast<SHORT>(lpReadRegion->Left - 1);
    lpReadRegion->Bottom = static_cast<SHORT>(lpReadRegion->Top - 1);
    return TRUE;
  }
  for (int y = r.Top; y <= r.Bottom; ++y)
    for (int x = r.Left; x <= r.Right; ++x)
      lpBuffer[static_cast<size_t>(at.Y + y - r.Top) * dwBufferSize.X + (at.X + x - r.Left)] =
          b.Cells[static_cast<size_t>(y) * b.Width + x];
  *lpReadRegion = r;
  return TRUE;
}

BOOL WINAPI SetConsoleCursorPosition(HANDLE hConsoleOutput, COORD dwCursorPosition) {
  ConsoleObject* obj = OutputOf(hConsoleOutput);
  if (!obj) return FALSE;
  ConsoleState& s = State();
  std::lock_guard<std::mutex> g(s.Lock);
  ScreenBuffer& b = obj->Screen;
  if (dwCursorPosition.X < 0 || dwCursorPosition.Y < 0 || dwCursorPosition.X >= b.Width ||
      dwCursorPosition.Y >= b.Height)
    return BadParameter();
  b.Cursor = dwCursorPosition;
  if (s.Shown == obj) {
    ShowCursor(b);
    winimpl::term::Flush();
  }
  return TRUE;
}

BOOL WINAPI SetConsoleCursorInfo(HANDLE hConsoleOutput, const CONSOLE_CURSOR_INFO* lpConsoleCursorInfo) {
  if (!lpConsoleCursorInfo) return BadParameter();
  ConsoleObject* obj = OutputOf(hConsoleOutput);
  if (!obj) return FALSE;
  ConsoleState& s = State();
  std::lock_guard<std::mutex> g(s.Lock);
  obj->Screen.CursorVisible = lpConsoleCursorInfo->bVisible != FALSE;
  if (s.Shown == obj) {
    ShowCursor(obj->Screen);
    winimpl::term::Flush();
  }
  return TRUE;
}

BOOL WINAPI SetConsoleTitleA(LPCSTR lpConsoleTitle) { return lpConsoleTitle != nullptr; }

}  // extern "C"
