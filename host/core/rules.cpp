/*
 * Works out the host's answers that need no screen: a dialog's place, its default replies, the
 * state of check boxes and radio buttons, the split of a message into lines and buttons, and a
 * temporary name's prefix. These functions depend only on their arguments; TScreens alone keeps
 * state, the list of screen handles not yet restored.
 */
#include "host/core/rules.h"

#include <algorithm>
#include <cctype>

namespace host {

SMALL_RECT DialogRect(int X1, int Y1, int X2, int Y2, int screenW, int screenH) {
  int left = X1, top = Y1, right = X2, bottom = Y2;
  // With -1 the second coordinate is a size, not an edge, and the dialog is centred. On a screen
  // 80 wide, X2 = 60 gives left 10 and right 69. Each axis is decided separately.
  if (X1 == -1) {
    left = (screenW - X2) / 2;
    right = left + X2 - 1;
  }
  if (Y1 == -1) {
    top = (screenH - Y2) / 2;
    bottom = top + Y2 - 1;
  }
  return SMALL_RECT{static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                    static_cast<SHORT>(bottom)};
}

LONG_PTR DefaultDialogAnswer(int Msg, LONG_PTR Param2) {
  switch (Msg) {
    case DN_HELP:
    case DN_CTLCOLORDIALOG:
    case DN_CTLCOLORDLGITEM:
    case DN_CTLCOLORDLGLIST:
      return Param2;
    case DN_CLOSE:
    case DN_DRAWDLGITEM:
    case DN_EDITCHANGE:
    case DN_HOTKEY:
      return TRUE;
    case DN_KILLFOCUS:
      return -1;
    default:
      return 0;  // DN_INITDIALOG: nothing changed; DN_BTNCLICK: the default action; DN_KEY: not handled
  }
}

LONG_PTR ClickedState(const FarDialogItem& item) {
  // A three-state box goes 0, 1, 2 and back to 0; a plain one turns any nonzero state into 0.
  if (item.Type == DI_CHECKBOX) return (item.Flags & DIF_3STATE) ? (item.Selected + 1) % 3 : (item.Selected ? 0 : 1);
  if (item.Type == DI_RADIOBUTTON) return 1;
  return 0;
}

// Selects one button and clears the rest of its group. A group starts at a button with DIF_GROUP
// or after an item of another type, and ends before the next such button or other item. The chosen
// index must lie within the items.
void SelectRadio(std::vector<FarDialogItem>& items, size_t chosen) {
  size_t first = chosen;
  while (first > 0 && !(items[first].Flags & DIF_GROUP) && items[first - 1].Type == DI_RADIOBUTTON) --first;
  for (size_t k = first; k < items.size() && items[k].Type == DI_RADIOBUTTON; ++k) {
    if (k > first && (items[k].Flags & DIF_GROUP)) break;
    items[k].Selected = k == chosen ? 1 : 0;
  }
}

// Zero sets the flag, a positive value clears it and a negative one only asks. The answer
// describes the state before the change: 1 when the flag was clear, 0 when it was set.
LONG_PTR SwitchItemFlag(FarDialogItem& item, DWORD flag, LONG_PTR param2) {
  LONG_PTR was = (item.Flags & flag) ? 0 : 1;
  if (param2 == 0) item.Flags |= flag;
  if (param2 > 0) item.Flags &= ~flag;
  return was;
}

bool LayoutMessage(DWORD Flags, const char* const* Items, int ItemsNumber, int ButtonsNumber, DWORD lastError,
                   TMessageLayout& box, std::string& trouble) {
  box = TMessageLayout();
  trouble.clear();
  if (Items == nullptr) return false;
  std::vector<std::string>& lines = box.Lines;
  if (Flags & FMSG_ALLINONE) {
    std::string all = reinterpret_cast<const char*>(Items);
    size_t i = 0;
    // The test is <= so that text after the last line break counts even when empty: "a\nb\n" gives
    // "a", "b" and an empty line.
    while (i <= all.size()) {
      size_t j = all.find('\n', i);
      if (j == std::string::npos) j = all.size();
      lines.push_back(all.substr(i, j - i));
      i = j + 1;
    }
  } else {
    if (ItemsNumber < 0) {
      trouble = "Message with " + std::to_string(ItemsNumber) + " items";
      return false;
    }
    for (int i = 0; i < ItemsNumber; ++i) lines.push_back(Items[i] ? Items[i] : "");
  }
  if (lines.size() < 2 && !(Flags & (FMSG_ALLINONE | FMSG_ERRORTYPE))) return false;
  // The error line goes second, below the first line, or becomes the only line when there is none.
  if (Flags & FMSG_ERRORTYPE)
    lines.insert(lines.begin() + (lines.empty() ? 0 : 1), "error " + std::to_string(lastError));
  static const char* const kHostButtons[][3] = {
      {nullptr, nullptr, nullptr}, {"Ok", nullptr, nullptr},      {"Ok", "Cancel", nullptr},
      {"Abort", "Retry", "Ignore"}, {"Yes", "No", nullptr},       {"Yes", "No", "Cancel"},
      {"Retry", "Cancel", nullptr}};
  DWORD mb = (Flags >> 16) & 0xF;
  // Ready-made buttons win over ButtonsNumber, and all lines then stay text. Flags of 0x40000 give
  // 4, so Yes and No.
  if (mb >= 1 && mb <= 6) {
    for (const char* b : kHostButtons[mb])
      if (b) box.Buttons.push_back(b);
  } else if (ButtonsNumber > 0) {
    if (static_cast<size_t>(ButtonsNumber) >= lines.size()) {
      trouble = "Message with " + std::to_string(ButtonsNumber) + " buttons but " + std::to_string(lines.size()) +
                " lines";
      return false;
    }
    // The last lines become the buttons and must be copied before the resize drops them. Five
    // lines with two buttons leave three; the check above keeps at least one.
    box.Buttons.assign(lines.end() - ButtonsNumber, lines.end());
    lines.resize(lines.size() - static_cast<size_t>(ButtonsNumber));
  }
  return true;
}

// A null or empty prefix becomes "FTMP"; "report" becomes "REPO".
std::string TempPrefix(const char* prefix) {
  std::string pre = (prefix && *prefix) ? std::string(prefix).substr(0, 4) : std::string("FTMP");
  for (auto& c : pre) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return pre;
}

HANDLE TScreens::Save() {
  // A screen handle is a number: nothing to free if the module never
  // restores it.
  HANDLE h = reinterpret_cast<HANDLE>(Next);
  Next += 0x10;
  Saved.push_back(h);
  return h;
}

// A handle can be restored once: it leaves the list here, and a second try or an unknown handle
// gives false.
bool TScreens::Restore(HANDLE h) {
  auto it = std::find(Saved.begin(), Saved.end(), h);
  if (it == Saved.end()) return false;
  Saved.erase(it);
  return true;
}

}  // namespace host
