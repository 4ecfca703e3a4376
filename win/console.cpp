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
// ReadConsoleInputA on an empty queue waits for the terminal when attached to
// one, as Windows waits for a key. Without a terminal nothing can ever arrive
// on this thread, so it returns at once with 0 records instead of hanging.
//
// The console objects live as long as the process: CloseHandle of a standard
// handle reports success and keeps them, and GetStdHandle always hands out
// the same handles.
#include <windows.h>
#include <winlinux.h>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

#include "winobj.h"

namespace {

const WORD kVkBack = 0x08;
const WORD kVkTab = 0x09;
const WORD kVkLeft = 0x25;
const WORD kVkUp = 0x26;
const WORD kVkRight = 0x27;
const WORD kVkDown = 0x28;

struct ConsoleObject : winimpl::Object {
  explicit ConsoleObject(bool input) : Object(winimpl::ObjKind::Console), Input(input) {}
  bool Closable() const override { return false; }
  bool Input;
};

struct ConsoleState {
  std::mutex Lock;
  std::deque<INPUT_RECORD> Queue;
  bool Attached = false;  // reading the terminal
  bool RawMode = false;  // Saved holds the terminal's settings to restore
  termios Saved{};
};

ConsoleState& State() {
  // Never destroyed: handles to it may be used until the very end.
  static ConsoleState* state = new ConsoleState;
  return *state;
}

ConsoleObject* StdObject(DWORD which) {
  static ConsoleObject* in = new ConsoleObject(true);
  static ConsoleObject* out = new ConsoleObject(false);
  static ConsoleObject* err = new ConsoleObject(false);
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

// Moves what the terminal has ready into the queue, without waiting; the
// number of bytes read.
size_t DrainTerminal(ConsoleState& s) {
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
  if (remove) s.Queue.erase(s.Queue.begin(), s.Queue.begin() + n);
  *count = n;
  return TRUE;
}

}  // namespace

extern "C" {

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
  if (!lpNumberOfEventsRead || (!lpBuffer && nLength > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ConsoleState* s = InputOf(hConsoleInput);
  if (!s) return FALSE;
  std::lock_guard<std::mutex> g(s->Lock);
  DrainTerminal(*s);
  return CopyOut(*s, lpBuffer, nLength, lpNumberOfEventsRead, false);
}

BOOL WINAPI ReadConsoleInputA(HANDLE hConsoleInput, PINPUT_RECORD lpBuffer, DWORD nLength,
                              LPDWORD lpNumberOfEventsRead) {
  if (!lpNumberOfEventsRead || (!lpBuffer && nLength > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ConsoleState* s = InputOf(hConsoleInput);
  if (!s) return FALSE;
  std::unique_lock<std::mutex> g(s->Lock);
  DrainTerminal(*s);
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
  if (!lpNumberOfEventsWritten || (!lpBuffer && nLength > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ConsoleState* s = InputOf(hConsoleInput);
  if (!s) return FALSE;
  std::lock_guard<std::mutex> g(s->Lock);
  s->Queue.insert(s->Queue.end(), lpBuffer, lpBuffer + nLength);
  *lpNumberOfEventsWritten = nLength;
  return TRUE;
}

BOOL WINAPI GetNumberOfConsoleInputEvents(HANDLE hConsoleInput, LPDWORD lpNumberOfEvents) {
  if (!lpNumberOfEvents) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ConsoleState* s = InputOf(hConsoleInput);
  if (!s) return FALSE;
  std::lock_guard<std::mutex> g(s->Lock);
  DrainTerminal(*s);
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

void WINAPI WinAttachTerminalInput(BOOL attach) {
  ConsoleState& s = State();
  std::lock_guard<std::mutex> g(s.Lock);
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
