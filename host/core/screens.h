// The host's interactive screens over the console: message boxes, menus, the
// help viewer, the file viewer, the progress box the module draws, and the
// saved screens behind them. Each is a model, a drawing of the model into a
// TScreen, and a loop that turns keys into changes of the model.
#ifndef JX_HOST_CORE_SCREENS_H
#define JX_HOST_CORE_SCREENS_H

#include <string>
#include <vector>

#include "host/core/console.h"

namespace host {

// True while the interactive panel owns the console: the services then draw
// on it instead of printing.
bool UiActive();
void SetUiActive(bool on);

// ------------------------------------------------------------ message boxes

struct TMessageBox {
  std::vector<std::string> Lines;    // OEM; the first is the title
  std::vector<std::string> Buttons;  // OEM
  bool Warning = false;
  bool LeftAlign = false;
  int Focus = 0;
};
// Drawn centred over what is on the screen, clipped to it.
void DrawMessageBox(TScreen& s, const TMessageBox& m);
// Runs a box with buttons: the chosen button, or -1 for Esc. A box without
// buttons is drawn and -1 returned at once. F1 shows helpTopic.
int UiMessage(TMessageBox m, const std::string& helpTopic);

// ------------------------------------------------------------------- menus

struct TMenuLine {
  std::string Text;  // OEM
  bool Separator = false;
  bool Checked = false;
};
struct TMenuBox {
  std::string Title, Bottom;  // OEM
  std::vector<TMenuLine> Lines;
  int Cursor = 0;
  bool Wrap = false;
};
void DrawMenuBox(TScreen& s, const TMenuBox& m);
// Moves the cursor by delta lines over the separators.
void MoveMenuCursor(TMenuBox& m, int delta);
int UiMenu(TMenuBox m, const std::string& helpTopic);

// -------------------------------------------------------------------- help

// One shown line of a help topic: characters with their kind, and the link
// each belongs to (-1: none).
struct THelpChar {
  char16_t Ch;
  char Kind;  // 'n' plain, 'b' highlighted, 'l' link
  int Link;
};
struct THelpPage {
  std::string Title;  // of the frame (OEM)
  std::vector<std::vector<THelpChar>> Header;  // the "$" lines: they stay on top
  std::vector<std::vector<THelpChar>> Lines;
  std::vector<std::string> Links;  // target topic of each link
  int Top = 0;
  int Link = -1;  // the selected link
};
// Lays out the lines of a topic (as HelpTopic gives them, OEM) for a width,
// under a title.
THelpPage LayoutHelp(const std::string& title, const std::vector<std::string>& source, int width);
void DrawHelp(TScreen& s, const THelpPage& p);
// Shows a topic of the module's help, following links until Esc. A topic
// that does not exist shows a message saying so.
void UiHelp(const std::string& topic);
// The topics of the host's own help (names beginning with ":"), as the help
// files give a topic's lines (OEM): false for a name it does not know. The
// help viewer asks it for such a topic; none is set outside the panel. home
// is the topic F1 shows in the viewer (the host's keys, as the file manager
// shows its own viewer's help there); without one, the module's Contents.
using THostTopics = bool (*)(const std::string& name, std::vector<std::string>& source);
void SetHostTopics(THostTopics topics, const std::string& home = std::string());
// Shows a help topic ("Topic" of the module's .hlf, ":Topic" of the host's):
// on the screen while the panel owns it, else as text on the screen stream.
void ShowHelpTopic(const std::string& topic);

// ------------------------------------------------------------------ viewer

struct TViewer {
  std::string Title;               // shown at the top (UTF-8)
  std::vector<std::string> Lines;  // the file's lines, 8-bit
  UINT CodePage = 1251;            // ANSI first, F8 switches to OEM and back
  int Top = 0, Left = 0;
  int Found = -1, FoundAt = 0, FoundLength = 0;
  std::string Search;              // the last text searched for (UTF-8)
};
TViewer MakeViewer(const std::string& title, const std::string& bytes);
void DrawViewer(TScreen& s, const TViewer& v);
// Searches from the line after the top (or the last match) on, ignoring
// case; true when found.
bool ViewerFind(TViewer& v, const std::string& utf8);
// Scrolls and searches until Esc, F3 or F10.
void UiViewer(TViewer v);

// A line typed at the bottom of the screen; false when cancelled with Esc.
// A note (UTF-8: what is wrong with the text given) shows on the row above,
// pointing at character noteAt of the text when that is 0 or more.
bool UiInputLine(const std::string& prompt, std::string& utf8, const std::string& note = std::string(),
                 int noteAt = -1);

// ---------------------------------------------------------- saved screens

void* UiSaveScreen();
void UiRestoreScreen(void* saved);

// The key bar at the screen's last row: labels of F1 to F12 (empty: none).
void DrawKeyBar(TScreen& s, const std::vector<std::u16string>& labels);

// UTF-8 text to the screen's characters (the system's own decoding: a byte
// that belongs to no character shows as the replacement character).
std::u16string U16(const std::string& utf8);

}  // namespace host

#endif  // JX_HOST_CORE_SCREENS_H
