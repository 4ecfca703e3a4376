// The host's dialog engine: DialogEx and the messages a dialog procedure
// sends, the items shown as text (answered by the script or the terminal) or
// drawn on the console while the interactive panel owns it.
#ifndef JX_HOST_CORE_DIALOGS_H
#define JX_HOST_CORE_DIALOGS_H

#include <string>
#include <vector>

#include "far/far.h"

namespace host {

int WINAPI HostDialogEx(int PluginNumber, int X1, int Y1, int X2, int Y2, const char* HelpTopic,
                        FarDialogItem* Item, int ItemsNumber, DWORD Reserved, DWORD Flags, FARWINDOWPROC DlgProc,
                        LONG_PTR Param);
int WINAPI HostDialog(int PluginNumber, int X1, int Y1, int X2, int Y2, const char* HelpTopic, FarDialogItem* Item,
                      int ItemsNumber);
LONG_PTR WINAPI HostSendDlgMessage(HANDLE hDlg, int Msg, int Param1, LONG_PTR Param2);
LONG_PTR WINAPI HostDefDlgProc(HANDLE hDlg, int Msg, int Param1, LONG_PTR Param2);
// Dialogs the module opened and has not closed.
int OpenDialogs();

// How the host draws a dialog's items on the screen: rect is the dialog's
// place on it, texts the items' texts, focus the focused item and caret the
// cursor's place in a focused edit line.
struct TScreenDialogView {
  SMALL_RECT Rect;
  const std::vector<FarDialogItem>* Items;
  const std::vector<std::string>* Texts;
  int Focus;
  int Caret;
};
class TScreen;
void DrawDialog(TScreen& s, const TScreenDialogView& v);

}  // namespace host

#endif  // JX_HOST_CORE_DIALOGS_H
