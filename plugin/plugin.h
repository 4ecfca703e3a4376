// The host's user-interface services as the rest of the module needs them:
// message box, menu, dialog items, panel directory, editing a text in the
// host's editor, a progress box that Esc cancels, and a look at the keyboard.
// Every call goes through the saved copies of plugin/farapi.h.
#ifndef JX_PLUGIN_PLUGIN_H
#define JX_PLUGIN_PLUGIN_H

#include <cstdint>
#include <string>
#include <vector>

#include "far/far.h"

// Host Message with lines[0] as the title and the last `buttons` lines as the
// buttons; returns the host's answer unchanged (button index, -1 on Esc).
int FarMessage(const std::string& helpTopic, const std::vector<std::string>& lines, DWORD flags, int buttons);

// Host Menu of the items (a text starting with "-" is a separator; texts cut
// to 127 characters); the item at `selected` is marked when it exists.
// Returns the chosen index, or -1.
int FarMenu(const std::string& helpTopic, const std::vector<std::string>& items, DWORD flags,
            const std::string& title, int selected);

// Fills one dialog item in place. data null keeps Data as it is; a longer
// text is cut to 511 characters. Focus and DefaultButton are left alone.
void SetDialogItem(FarDialogItem& item, int X1, int Y1, int X2, int Y2, int type, DWORD flags, const char* data,
                   INT_PTR selected);

// The directory of the active (or the other) panel, trailing blanks removed,
// always ending with "\".
std::string PanelCurDir(bool active);

// Lets the user edit text in the host's editor through a temporary file
// ("JX~" prefix). A non-empty separator stands for a line break both ways.
// True and text replaced when the user saved a change; false and text
// untouched otherwise. The temporary file is gone afterwards in every case;
// file errors are raised (EOSError) after it is deleted.
bool EditInEditor(std::string& text, const std::string& separator, const std::string& title, int X1, int Y1, int X2,
                  int Y2, int startLine, int startCol);

// The module's one progress box: a title, a message line and a 50-cell bar.
// It redraws only when a cell fills, so at most 51 times per run.
void ProgressBegin(const std::string& title, const std::string& message, int32_t total);
// Moves to position (below 0: one further). With checkEsc, consumes one
// console input record; Esc ends the box and raises EAbort.
void ProgressStep(int32_t position, bool checkEsc);
// Closes the box and restores the screen under it; safe when none is open.
void ProgressEnd();

// Virtual-key code of the next console input record, read without waiting;
// -1 when there is none or it is not a key (that record is consumed).
int PeekKey();

#endif  // JX_PLUGIN_PLUGIN_H
