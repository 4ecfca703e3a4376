// What every stand-in for the host does the same way, whether it drives the
// module for a user (zvenhost) or for a unit test (tests/testhost): where a
// dialog lands on the screen, what DefDlgProc answers, how check boxes and
// radio groups change, how a message box's lines split into text and
// buttons, MkTemp's name, and which saved screens are still owed a restore.
#ifndef JX_HOST_CORE_RULES_H
#define JX_HOST_CORE_RULES_H

#include <string>
#include <vector>

#include "far/far.h"

namespace host {

// DialogEx's rectangle: X1/Y1 of -1 centre the dialog, X2/Y2 are then its
// width and height.
SMALL_RECT DialogRect(int X1, int Y1, int X2, int Y2, int screenW, int screenH);

// DefDlgProc's answer to an event the dialog procedure left to it.
LONG_PTR DefaultDialogAnswer(int Msg, LONG_PTR Param2);

// The state a click gives a check box (the third state with DIF_3STATE) or a
// radio button; 0 for other items.
LONG_PTR ClickedState(const FarDialogItem& item);
// Turns radio button `chosen` on and the others of its group off; the group
// runs from a DIF_GROUP radio button to the next one.
void SelectRadio(std::vector<FarDialogItem>& items, size_t chosen);
// DM_ENABLE and DM_SHOWITEM: param2 0 sets the flag (disable, hide), 1 or
// more clears it, -1 only asks; answers whether the item was enabled/shown.
LONG_PTR SwitchItemFlag(FarDialogItem& item, DWORD flag, LONG_PTR param2);

// A message box as the host lays it out: the title and text lines, and the
// buttons. False when the host shows nothing and answers -1 (under two items
// without FMSG_ALLINONE or FMSG_ERRORTYPE).
struct TMessageLayout {
  std::vector<std::string> Lines;    // the title first
  std::vector<std::string> Buttons;  // the module's, or the host's for FMSG_MB_*
};
bool LayoutMessage(DWORD Flags, const char* const* Items, int ItemsNumber, int ButtonsNumber,
                   DWORD lastError, TMessageLayout& box, std::string& trouble);

// MkTemp's prefix: the first up to four characters, "FTMP" for none, upper
// case.
std::string TempPrefix(const char* prefix);

// Screens saved and not yet restored.
class TScreens {
 public:
  HANDLE Save();
  // False for a handle that Save did not give or that was restored already.
  bool Restore(HANDLE h);
  size_t Open() const { return Saved.size(); }
  void Clear() { Saved.clear(); }
  // Keeps a handle given by another screen (the full-screen panel's).
  void Add(HANDLE h) { Saved.push_back(h); }

 private:
  std::vector<HANDLE> Saved;
  INT_PTR Next = 0x5C000;
};

}  // namespace host

#endif  // JX_HOST_CORE_RULES_H
