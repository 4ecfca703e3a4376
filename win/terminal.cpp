// The console's active screen buffer on the terminal, through ncurses.
//
// ncurses keeps its own copy of what the terminal shows and sends only the
// cells that changed, so the console's writers need no care about that. Keys
// come from ncurses with the terminal's own key descriptions (terminfo); the
// modified function keys that many descriptions lack are taught to it in the
// xterm form that terminals and tmux send for them.
//
// While the screen is shown, what the program writes to its standard error
// waits in a file and reaches the terminal once the screen is given back, as
// on the console, where such text lands in the standard buffer that is not
// shown meanwhile.
//
// Whatever ends the process, the terminal is given back: at exit, on the
// signals that end a program (SIGINT, SIGTERM, SIGHUP, SIGQUIT) and through
// WinRestoreTerminal, which a crash handler may call. The signal path only
// writes bytes worked out in advance and restores the terminal settings saved
// before ncurses took over.
#include "winterm.h"

#include <curses.h>
#include <term.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace winimpl {
namespace term {

namespace {

// The console's virtual-key codes and control-key states (windows.h is not
// included beside curses.h: both define KEY_EVENT).
const unsigned short kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20,
                     kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26,
                     kVkRight = 0x27, kVkDown = 0x28, kVkInsert = 0x2D, kVkDelete = 0x2E, kVkF1 = 0x70;
const unsigned long kAlt = 0x0002, kCtrl = 0x0008, kShift = 0x0010, kEnhanced = 0x0100;

SCREEN* Screen = nullptr;
bool Started = false;
termios Saved{};
bool HaveSaved = false;
// What the signal path writes: leave the alternate screen, show the cursor,
// plain colours.
char RestoreBytes[256];
size_t RestoreLength = 0;
std::map<unsigned short, short> Pairs;  // console attribute -> colour pair
short NextPair = 1;
struct sigaction OldActions[4];
const int kSignals[4] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void AppendCap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  size_t n = std::strlen(s);
  if (RestoreLength + n >= sizeof RestoreBytes) return;
  std::memcpy(RestoreBytes + RestoreLength, s, n);
  RestoreLength += n;
}

int ErrCapture = -1;  // the file standard error goes to meanwhile
int ErrSaved = -1;    // the real standard error

// Standard error back where it was, with what was written meanwhile.
void ReleaseErrors() {
  if (ErrSaved < 0) return;
  dup2(ErrSaved, STDERR_FILENO);
  close(ErrSaved);
  ErrSaved = -1;
  if (ErrCapture < 0) return;
  lseek(ErrCapture, 0, SEEK_SET);
  char buf[4096];
  for (;;) {
    ssize_t n = read(ErrCapture, buf, sizeof buf);
    if (n <= 0) break;
    ssize_t ignored = write(STDERR_FILENO, buf, static_cast<size_t>(n));
    (void)ignored;
  }
  close(ErrCapture);
  ErrCapture = -1;
}

void CaptureErrors() {
  char name[] = "/tmp/jxzven-stderr-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return;
  unlink(name);
  std::fflush(stderr);
  ErrSaved = dup(STDERR_FILENO);
  if (ErrSaved < 0) {
    close(fd);
    return;
  }
  ErrCapture = fd;
  dup2(fd, STDERR_FILENO);
}

void RestoreNow() {
  if (RestoreLength > 0) {
    ssize_t ignored = write(STDOUT_FILENO, RestoreBytes, RestoreLength);
    (void)ignored;
  }
  if (HaveSaved) tcsetattr(STDIN_FILENO, TCSANOW, &Saved);
  ReleaseErrors();
}

void OnSignal(int sig) {
  if (Started) RestoreNow();
  Started = false;
  for (int i = 0; i < 4; ++i) {
    if (kSignals[i] != sig) continue;
    sigaction(sig, &OldActions[i], nullptr);
    if (OldActions[i].sa_handler != SIG_DFL && OldActions[i].sa_handler != SIG_IGN) {
      OldActions[i].sa_handler(sig);
      return;
    }
  }
  raise(sig);
}

void AtExit() { Stop(); }

// The xterm forms of the function keys with Shift, Ctrl, Ctrl+Shift, Alt and
// Alt+Shift, for terminal descriptions that do not list them; ncurses numbers
// them F13 on in steps of 12.
void TeachModifiedKeys() {
  static const char* const kBase[12] = {"1;%dP", "1;%dQ", "1;%dR", "1;%dS", "15;%d~", "17;%d~",
                                        "18;%d~", "19;%d~", "20;%d~", "21;%d~", "23;%d~", "24;%d~"};
  static const int kMods[5] = {2, 5, 6, 3, 4};  // xterm's modifier numbers, in ncurses' order
  for (int group = 0; group < 5; ++group)
    for (int n = 0; n < 12; ++n) {
      char seq[32] = "\033[";
      std::snprintf(seq + 2, sizeof seq - 2, kBase[n], kMods[group]);
      if (key_defined(seq) == 0) define_key(seq, KEY_F(n + 1 + 12 * (group + 1)));
    }
}

short ColourOf(unsigned bits) {
  static const short kCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  return kCurses[bits & 7];
}

// The colour pair and video attributes for a console attribute.
void Style(unsigned short attr, short& pair, attr_t& video) {
  video = A_NORMAL;
  unsigned fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
  bool wide = COLORS >= 16;
  if (!has_colors()) {
    pair = 0;
    if (bg & 0x07) video |= A_REVERSE;
    return;
  }
  short f = ColourOf(fg), b = ColourOf(bg);
  if (fg & 8) {
    if (wide)
      f = static_cast<short>(f + 8);
    else
      video |= A_BOLD;
  }
  if ((bg & 8) && wide) b = static_cast<short>(b + 8);
  unsigned short key = static_cast<unsigned short>((b << 8) | f);
  auto it = Pairs.find(key);
  if (it != Pairs.end()) {
    pair = it->second;
    return;
  }
  if (NextPair >= COLOR_PAIRS) {
    pair = 0;
    return;
  }
  pair = NextPair++;
  init_pair(pair, f, b);
  Pairs[key] = pair;
}

bool KeyOfCode(int code, TKey& k) {
  k = TKey{};
  switch (code) {
    case KEY_UP: k.Vk = kVkUp; k.Ctrl = kEnhanced; return true;
    case KEY_DOWN: k.Vk = kVkDown; k.Ctrl = kEnhanced; return true;
    case KEY_LEFT: k.Vk = kVkLeft; k.Ctrl = kEnhanced; return true;
    case KEY_RIGHT: k.Vk = kVkRight; k.Ctrl = kEnhanced; return true;
    case KEY_PPAGE: k.Vk = kVkPrior; k.Ctrl = kEnhanced; return true;
    case KEY_NPAGE: k.Vk = kVkNext; k.Ctrl = kEnhanced; return true;
    case KEY_HOME: k.Vk = kVkHome; k.Ctrl = kEnhanced; return true;
    case KEY_END: k.Vk = kVkEnd; k.Ctrl = kEnhanced; return true;
    case KEY_IC: k.Vk = kVkInsert; k.Ctrl = kEnhanced; return true;
    case KEY_DC: k.Vk = kVkDelete; k.Ctrl = kEnhanced; return true;
    case KEY_BTAB: k.Vk = kVkTab; k.Ch = '\t'; k.Ctrl = kShift; return true;
    case KEY_BACKSPACE: k.Vk = kVkBack; k.Ch = 8; return true;
    case KEY_ENTER: k.Vk = kVkReturn; k.Ch = '\r'; return true;
    default: break;
  }
  if (code >= KEY_F(1) && code <= KEY_F(72)) {
    int n = code - KEY_F(1);
    static const unsigned long kGroups[6] = {0, kShift, kCtrl, kCtrl | kShift, kAlt, kAlt | kShift};
    k.Vk = static_cast<unsigned short>(kVkF1 + n % 12);
    k.Ctrl = kGroups[n / 12];
    return true;
  }
  return false;
}

TKey KeyOfChar(wint_t c) {
  TKey k;
  k.Ch = static_cast<char32_t>(c);
  if (c == 27) {
    k.Vk = kVkEscape;
  } else if (c == '\r' || c == '\n') {
    k.Vk = kVkReturn;
    k.Ch = '\r';
  } else if (c == '\t') {
    k.Vk = kVkTab;
  } else if (c == 8 || c == 127) {
    k.Vk = kVkBack;
    k.Ch = 8;
  } else if (c >= 1 && c <= 26) {
    k.Vk = static_cast<unsigned short>('A' + c - 1);
    k.Ctrl = kCtrl;
  } else if (c >= 'a' && c <= 'z') {
    k.Vk = static_cast<unsigned short>(c - 'a' + 'A');
  } else if ((c >= 'A' && c <= 'Z')) {
    k.Vk = static_cast<unsigned short>(c);
    k.Ctrl = kShift;
  } else if (c >= '0' && c <= '9') {
    k.Vk = static_cast<unsigned short>(c);
  } else if (c == ' ') {
    k.Vk = kVkSpace;
  }
  return k;
}

}  // namespace

bool Start() {
  if (Started) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  HaveSaved = tcgetattr(STDIN_FILENO, &Saved) == 0;
  std::setlocale(LC_CTYPE, "");
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);
  // The program's own dispositions, taken before ncurses puts its handlers
  // in: ours restore the terminal and then hand the signal on to them.
  for (int i = 0; i < 4; ++i) sigaction(kSignals[i], nullptr, &OldActions[i]);
  Screen = newterm(nullptr, stdout, stdin);
  if (Screen == nullptr) return false;
  set_term(Screen);
  RestoreLength = 0;
  AppendCap("sgr0");
  AppendCap("cnorm");
  AppendCap("rmcup");
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  if (has_colors()) start_color();
  Pairs.clear();
  NextPair = 1;
  TeachModifiedKeys();
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // A signal the program ignores stays ignored.
  for (int i = 0; i < 4; ++i)
    if (OldActions[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &sa, nullptr);
  static bool registered = false;
  if (!registered) {
    std::atexit(AtExit);
    registered = true;
  }
  CaptureErrors();
  Started = true;
  return true;
}

void Stop() {
  if (!Started) return;
  Started = false;
  for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &OldActions[i], nullptr);
  curs_set(1);
  endwin();
  delscreen(Screen);
  Screen = nullptr;
  if (HaveSaved) tcsetattr(STDIN_FILENO, TCSANOW, &Saved);
  std::fflush(stderr);
  ReleaseErrors();
}

bool Active() { return Started; }

void Size(int& width, int& height) {
  width = 80;
  height = 25;
  if (Started) {
    width = COLS;
    height = LINES;
    return;
  }
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    width = ws.ws_col;
    height = ws.ws_row;
  }
}

void Put(int x, int y, const TCell* cells, int count) {
  if (!Started || y < 0 || y >= LINES) return;
  for (int i = 0; i < count; ++i) {
    int cx = x + i;
    if (cx < 0 || cx >= COLS) continue;
    short pair = 0;
    attr_t video = A_NORMAL;
    Style(cells[i].Attr, pair, video);
    wchar_t text[2] = {static_cast<wchar_t>(cells[i].Ch), 0};
    if (text[0] < 32 || text[0] == 127) text[0] = L' ';
    cchar_t cc;
    setcchar(&cc, text, video, pair, nullptr);
    // The last cell of the screen cannot be added without scrolling; it is
    // placed by insertion instead.
    if (cx == COLS - 1 && y == LINES - 1)
      mvins_wch(y, cx, &cc);
    else
      mvadd_wch(y, cx, &cc);
  }
}

void Cursor(int x, int y, bool visible) {
  if (!Started) return;
  curs_set(visible ? 1 : 0);
  if (x >= 0 && y >= 0 && x < COLS && y < LINES) move(y, x);
}

void Flush() {
  if (Started) refresh();
}

size_t Drain(std::vector<TKey>& keys) {
  if (!Started) return 0;
  size_t seen = 0;
  for (;;) {
    wint_t c = 0;
    int r = get_wch(&c);
    if (r == ERR) break;
    ++seen;
    if (r == KEY_CODE_YES) {
      if (c == KEY_RESIZE) {
        TKey k;
        k.Resize = true;
        k.Width = static_cast<short>(COLS);
        k.Height = static_cast<short>(LINES);
        keys.push_back(k);
        continue;
      }
      TKey k;
      if (KeyOfCode(static_cast<int>(c), k)) keys.push_back(k);
      continue;
    }
    keys.push_back(KeyOfChar(c));
  }
  return seen;
}

bool Wait() {
  if (!Started) return false;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  int ready = poll(&p, 1, -1);
  if (ready < 0) return errno == EINTR;
  return !(p.revents & (POLLHUP | POLLERR | POLLNVAL)) || (p.revents & POLLIN);
}

}  // namespace term
}  // namespace winimpl

extern "C" __attribute__((visibility("default"))) void WinRestoreTerminal(void) {
  using namespace winimpl::term;
  if (Started) RestoreNow();
}
