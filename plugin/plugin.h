// The wall between the module and its host: the host's records and services
// as the rest of the module needs them (message texts, message box, menu, the
// settings dialog, panel directory, editing a text in the host's editor, a
// progress box that Esc cancels, a look at the keyboard, the module's path
// and its registry key). Every call goes through the module's own copies of
// the host's records, which only plugin/ sees (plugin/farapi.h).
#ifndef JX_PLUGIN_PLUGIN_H
#define JX_PLUGIN_PLUGIN_H

#include <cstdint>
#include <string>
#include <vector>

#include "far/far.h"

// Keeps copies of the host's startup record and of the standard functions it
// points to, each up to the smaller of the host's StructSize and ours (the
// rest stays zero); no pointer to either is kept. A null info, or a null FSF,
// leaves the corresponding copy zero-filled.
void SetFarStartupInfo(const PluginStartupInfo* info);

// The host's text for message id (GetMsg), unchanged: host memory.
const char* FarGetMsg(int id);

// The module's full file name as the host gave it (up to the end of its
// fixed field).
std::string FarModuleName();

// The host's registry key for plugins (RootKey), at most its first 255
// characters; empty when the host gave none.
std::string FarRootKey();

// Host DialogEx over the items, centred (left and top -1), with the module's
// number, no reserved value, no flags and parameter 0. The index of the item
// that closed the dialog, or -1 (also when the host has no dialogs).
int FarDialog(int X2, int Y2, const std::string& helpTopic, FarDialogItem* items, int count, FARWINDOWPROC proc);

// Host DefDlgProc: the default answer to a dialog event; 0 when the host has
// no default procedure.
LONG_PTR FarDefDlgProc(HANDLE hDlg, int Msg, int Param1, LONG_PTR Param2);

// The running dialog's rectangle on the screen (DM_GETDLGRECT), then a copy
// of its item 0 (DM_GETDLGITEM). False, with both untouched, when the host
// cannot send dialog messages.
bool FarDialogFrame(HANDLE hDlg, SMALL_RECT& rect, FarDialogItem& frame);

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
// The same from the console input Input.
int PeekKeyOf(HANDLE Input);

#endif  // JX_PLUGIN_PLUGIN_H
