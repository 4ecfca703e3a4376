// The terminal behind the console on Linux: a screen buffer made active is
// shown on the terminal through ncurses, and key presses come back from it.
// Kept apart from the console objects so that only this part sees ncurses.
#ifndef JX_WIN_WINTERM_H
#define JX_WIN_WINTERM_H

#include <cstddef>
#include <vector>

namespace winimpl {
namespace term {

struct TCell {
  char32_t Ch;
  unsigned short Attr;  // the console's colour attribute
};

// A key as the console reports it, or a new terminal size (Resize).
struct TKey {
  bool Resize = false;
  unsigned short Vk = 0;
  char32_t Ch = 0;
  unsigned long Ctrl = 0;  // the console's control-key state
  short Width = 0, Height = 0;
};

// Takes over the terminal (alternate screen, keys without echo); false when
// standard input or output is no terminal.
bool Start();
// Gives the terminal back as it was; also safe when not started.
void Stop();
bool Active();
// The terminal's size in cells (80 by 25 when there is no terminal).
void Size(int& width, int& height);
// Cells of one row from column x on; shown at the next Flush.
void Put(int x, int y, const TCell* cells, int count);
void Cursor(int x, int y, bool visible);
void Flush();
// Moves the keys the terminal has ready into keys without waiting; the number
// of bytes or events seen (0: nothing arrived).
size_t Drain(std::vector<TKey>& keys);
// Waits until the terminal has input or a signal arrives; false when the
// terminal is gone.
bool Wait();

}  // namespace term
}  // namespace winimpl

#endif  // JX_WIN_WINTERM_H
