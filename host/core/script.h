// Answers to what the module asks of the user (menus, message boxes,
// dialogs, the editor, input boxes): taken from a script file, typed at a
// terminal, or, with neither, Esc.
//
// Script lines (UTF-8; blank lines and lines starting with "#" are skipped):
//   menu N                  choose item N of a menu
//   message N               press button N of a message box
//   dialog set N TEXT       replace the text of edit item N
//   dialog check N on|off   set check box N (the module is told first)
//   dialog click N          press button or check box N (DN_BTNCLICK)
//   dialog button N         the same, for a button
//   dialog enter            press the default button
//   dialog focus N          move the focus to item N
//   help [N]                F1: in a dialog on item N (DN_HELP), else the box's topic
//   editor write TEXT       the user replaces the file's text with TEXT and saves
//   editor keep             the user leaves the editor without saving
//   input TEXT              the user types TEXT into an input box
//   key esc|enter|space|N   a key press queued in the console input
//   cancel                  Esc, whatever is open
// TEXT is the rest of the line after one blank, or a "quoted" text in which
// \" \\ \n \t are escapes; a line break in a text stands for CR LF in files.
// The kind word (menu, message, dialog, editor, input) may be left out; when
// given it must fit what the module shows.
#ifndef JX_HOST_CORE_SCRIPT_H
#define JX_HOST_CORE_SCRIPT_H

#include <cstdio>
#include <string>
#include <vector>

namespace host {

enum class TAsk { Menu, Message, Dialog, Editor, Input };

const char* AskName(TAsk ask);

struct TAnswer {
  std::string Verb;  // "cancel", "help", "set", "check", "click", "button", "enter", "focus", "write",
                     // "keep", "text", or "choose" (a bare number, in Number)
  int Number = -1;   // the item, button or menu index when the answer names one
  std::string Text;  // UTF-8
  bool Flag = false; // check: on
  std::string Source;  // "script line N" or "terminal"
};

class TScript {
 public:
  // lines: the script's lines; interactive: ask at the terminal when no
  // script was given; screen: where answers from a script are echoed.
  void Load(const std::vector<std::string>& lines, FILE* screen);
  void SetInteractive(bool on, FILE* screen);
  bool HasScript() const { return Loaded; }
  bool Interactive() const { return InteractiveMode; }
  // Key presses on the terminal go to the console input between prompts.
  void SetTerminalKeys(bool on) { TerminalKeys = on; }

  // Queues the key presses that stand next in the script.
  void FeedKeys();

  // The next answer for a request of this kind. False means Esc. A script
  // line that does not fit, or a request long after the script ended, ends
  // the run (Fatal).
  bool Next(TAsk ask, TAnswer& answer);

  // Script lines not used by the end of the run.
  int Unused() const;

 private:
  bool Parse(const std::string& line, TAsk ask, TAnswer& answer, std::string& error) const;
  std::vector<std::string> Lines;
  size_t Pos = 0;
  bool Loaded = false;
  bool InteractiveMode = false;
  bool TerminalKeys = false;
  FILE* Screen = stdout;
  int EscAfterEnd = 0;
};

// Reads a quoted or plain text argument.
std::string ScriptText(const std::string& rest);

}  // namespace host

#endif  // JX_HOST_CORE_SCRIPT_H
