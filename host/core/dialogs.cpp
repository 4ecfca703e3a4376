// The host's dialogs: the module's items are copied in, shown as text, changed
// by the answers of the script or the terminal, reported to the dialog
// procedure as the host reports them, and written back whole when the dialog
// closes.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "host/core/boundary.h"
#include "host/core/console.h"
#include "host/core/dialogs.h"
#include "host/core/rules.h"
#include "host/core/screens.h"
#include "host/core/context.h"
#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

// Runs a dialog from the module's item array to its result. HostDialogEx copies the items into a
// TDialog, lists it as the newest open one, sends DN_INITDIALOG and takes input until Closed is
// set: keys in RunOnScreen, or answers in Act. Both routes go through Click and TryClose, so the
// dialog procedure gets the same messages and can refuse. The TDialog's address is the handle that
// procedure passes back to HostSendDlgMessage. Texts runs parallel to Items and is what gets drawn
// and handed back; StoreText carries it into an item.
struct TDialog {
  std::vector<FarDialogItem> Items;  // the host's working copy
  std::vector<std::string> Texts;    // item texts (Data, or the DIF_VAREDIT buffer)
  SMALL_RECT Rect{};
  std::string HelpTopic;
  const char* HelpTopicPtr = nullptr;  // the module's text, handed back in DN_HELP
  FARWINDOWPROC Proc = nullptr;
  int Focus = 0;
  int Caret = 0;  // the cursor's place in the focused edit line
  bool Closed = false;
  // The item that closed the dialog, or whatever DM_CLOSE was given; below zero counts as
  // cancelled.
  int Result = -1;
};

namespace {

std::vector<TDialog*>& Active() { return Host().Dialogs; }

std::string Num(long long v) { return std::to_string(v); }

// Compares addresses only and never reads through the handle, so a null or outdated one that
// matches no open dialog gives nullptr.
TDialog* DialogOf(HANDLE h) {
  for (TDialog* d : Active())
    if (d == h) return d;
  return nullptr;
}

const char* TypeName(int type) {
  switch (type) {
    case DI_TEXT: return "text";
    case DI_VTEXT: return "vtext";
    case DI_SINGLEBOX: return "singlebox";
    case DI_DOUBLEBOX: return "doublebox";
    case DI_EDIT: return "edit";
    case DI_PSWEDIT: return "pswedit";
    case DI_FIXEDIT: return "fixedit";
    case DI_BUTTON: return "button";
    case DI_CHECKBOX: return "checkbox";
    case DI_RADIOBUTTON: return "radiobutton";
    case DI_COMBOBOX: return "combobox";
    case DI_LISTBOX: return "listbox";
    case DI_USERCONTROL: return "usercontrol";
  }
  return "unknown";
}

// A combo box counts as an edit line throughout: it takes typed text, a caret and DN_EDITCHANGE.
bool IsEdit(int type) { return type == DI_EDIT || type == DI_PSWEDIT || type == DI_FIXEDIT || type == DI_COMBOBOX; }

LONG_PTR Send(TDialog* d, int msg, int p1, LONG_PTR p2) {
  // Without a procedure the default one answers, so the callers need no case for a plain dialog.
  // During the call the procedure may change items, move the focus or close the dialog through
  // HostSendDlgMessage.
  FARWINDOWPROC proc = d->Proc ? d->Proc : HostDefDlgProc;
  return proc(static_cast<HANDLE>(d), msg, p1, p2);
}

// What the item's text is for the host: Data, or the module's buffer.
std::string ItemText(const FarDialogItem& it) {
  if ((it.Flags & DIF_VAREDIT) && IsEdit(it.Type)) {
    if (it.Ptr.PtrData == nullptr || it.Ptr.PtrLength <= 0) return std::string();
    // The length is bounded because the buffer may be full, with no terminating zero.
    return std::string(it.Ptr.PtrData, strnlen(it.Ptr.PtrData, static_cast<size_t>(it.Ptr.PtrLength)));
  }
  return std::string(it.Data, strnlen(it.Data, sizeof it.Data));
}

// With DIF_VAREDIT this writes straight into the module's buffer, even when the item is the host's
// copy, since both hold the same pointer. Text is cut to leave room for the zero: a PtrLength of
// 10 takes at most 9 characters.
void StoreText(FarDialogItem& it, const std::string& text) {
  if ((it.Flags & DIF_VAREDIT) && IsEdit(it.Type)) {
    if (it.Ptr.PtrData == nullptr || it.Ptr.PtrLength <= 0) return;
    size_t n = std::min(text.size(), static_cast<size_t>(it.Ptr.PtrLength) - 1);
    std::memcpy(it.Ptr.PtrData, text.data(), n);
    it.Ptr.PtrData[n] = '\0';
    return;
  }
  size_t n = std::min(text.size(), sizeof it.Data - 1);
  std::memset(it.Data, 0, sizeof it.Data);
  std::memcpy(it.Data, text.data(), n);
}

// Code that reads it.Mask asks here first, so a null mask is never followed.
bool HasMask(const FarDialogItem& it) {
  return it.Type == DI_FIXEDIT && (it.Flags & DIF_MASKEDIT) && it.Mask != nullptr;
}

void ShowDialog(const TDialog& d) {
  // The rectangle's edges are inclusive, hence the +1: Left 10 and Right 69 are shown as 60 wide.
  Show("dialog " + Num(d.Rect.Right - d.Rect.Left + 1) + "x" + Num(d.Rect.Bottom - d.Rect.Top + 1) + " at (" +
       Num(d.Rect.Left) + "," + Num(d.Rect.Top) + ")" + (d.HelpTopic.empty() ? "" : ", help " + Quote(d.HelpTopic)) +
       "\n");
  for (size_t i = 0; i < d.Items.size(); ++i) {
    const FarDialogItem& it = d.Items[i];
    std::string line = "  [" + Num(i) + "] " + TypeName(it.Type) + " (" + Num(it.X1) + "," + Num(it.Y1) + ")-(" +
                       Num(it.X2) + "," + Num(it.Y2) + ")";
    if (it.Type == DI_CHECKBOX || it.Type == DI_RADIOBUTTON) line += it.Selected ? " [x]" : " [ ]";
    line += " " + Quote(d.Texts[i]);
    if (HasMask(it)) line += " mask " + Quote(it.Mask);
    if (IsEdit(it.Type) && (it.Flags & DIF_HISTORY) && it.History) line += " history " + Quote(it.History);
    if (it.DefaultButton) line += " default";
    if (it.Focus) line += " focus";
    if (it.Flags & DIF_DISABLE) line += " disabled";
    if (it.Flags & DIF_HIDDEN) line += " hidden";
    if (it.Flags & DIF_READONLY) line += " readonly";
    if (it.Type == DI_BUTTON && (it.Flags & DIF_BTNNOCLOSE)) line += " noclose";
    Show(line + "\n");
  }
}

// The checks in Act and Click carry straight on after calling this, so they count on Fatal not
// returning.
void Refuse(const TAnswer& a, const std::string& why) { Fatal(ExitHostFailure, a.Source + ": " + why); }

// A text the user can type into a fixed-width edit under its mask.
std::string MaskedText(const TAnswer& a, const FarDialogItem& it, const std::string& typed) {
  std::string mask = it.Mask;
  std::string r;
  for (size_t i = 0; i < mask.size(); ++i) {
    char m = mask[i];
    // Missing characters are tried as blanks, which 'X' and '#' take but '9' and 'A' refuse: "1"
    // becomes "1 " under "##" and is refused under "99". At a fixed place the mask's own character
    // replaces what was typed, so "12-34" under "99.99" gives "12.34".
    char c = i < typed.size() ? typed[i] : ' ';
    unsigned char u = static_cast<unsigned char>(c);
    bool ok = true;
    switch (m) {
      case 'X': break;
      case '#': ok = std::isdigit(u) || c == ' ' || c == '-'; break;
      case '9': ok = std::isdigit(u) != 0; break;
      case 'A': ok = std::isalpha(u) || u >= 128; break;
      default: c = m; break;  // fixed characters stay
    }
    if (!ok) Refuse(a, "the mask " + Quote(mask) + " does not take " + Quote(typed));
    r += c;
  }
  if (typed.size() > mask.size()) Refuse(a, Quote(typed) + " is longer than the mask " + Quote(mask));
  return r;
}

// The procedure decides: zero from DN_CLOSE leaves the dialog open and the caller's loop goes on.
// If it accepts, item becomes the result, even over one that DM_CLOSE set meanwhile.
void TryClose(TDialog* d, int item) {
  if (Send(d, DN_CLOSE, item, 0) != 0) {
    d->Closed = true;
    d->Result = item;
  }
}

void Click(TDialog* d, const TAnswer& a, int n) {
  // Items is never resized while the dialog is open, so this reference stays valid across Send,
  // though the procedure may change the item behind it.
  FarDialogItem& it = d->Items[static_cast<size_t>(n)];
  if (it.Type == DI_CHECKBOX || it.Type == DI_RADIOBUTTON) {
    LONG_PTR next = ClickedState(it);
    // Asked before the state changes: a nonzero answer means the procedure has dealt with the
    // click, and the item stays as it is.
    if (Send(d, DN_BTNCLICK, n, next) != 0) return;
    if (it.Type == DI_RADIOBUTTON)
      SelectRadio(d->Items, static_cast<size_t>(n));
    else
      it.Selected = next;
    return;
  }
  if (it.Type != DI_BUTTON) Refuse(a, "item " + Num(n) + " is a " + TypeName(it.Type) + ", not a button");
  if (Send(d, DN_BTNCLICK, n, 0) != 0) return;
  // Closing takes two consents: DN_BTNCLICK must answer zero and then DN_CLOSE nonzero. A
  // DIF_BTNNOCLOSE button stops after the first.
  if (!(it.Flags & DIF_BTNNOCLOSE)) TryClose(d, n);
}

void Act(TDialog* d, const TAnswer& a) {
  int count = static_cast<int>(d->Items.size());
  if (a.Verb == "help") {
    // "help" and "enter" are handled before the range check below, as they work without an item
    // number; here a negative one means the focused item.
    int n = a.Number >= 0 ? a.Number : d->Focus;
    if (n >= count) Refuse(a, "the dialog has no item " + Num(n));
    LONG_PTR r = Send(d, DN_HELP, n, reinterpret_cast<LONG_PTR>(d->HelpTopicPtr));
    if (r == 0)
      Show("help: none\n");
    else
      ShowHelpTopic(reinterpret_cast<const char*>(r));
    return;
  }
  if (a.Verb == "enter") {
    // The first default button is pressed as if clicked. With none, the dialog tries to close with
    // the focused item as its result.
    for (int i = 0; i < count; ++i)
      if (d->Items[static_cast<size_t>(i)].DefaultButton && d->Items[static_cast<size_t>(i)].Type == DI_BUTTON) {
        Click(d, a, i);
        return;
      }
    TryClose(d, d->Focus);
    return;
  }
  if (a.Number < 0 || a.Number >= count) Refuse(a, "the dialog has no item " + Num(a.Number));
  size_t n = static_cast<size_t>(a.Number);
  FarDialogItem& it = d->Items[n];
  if (a.Verb == "focus") {
    d->Focus = a.Number;
    return;
  }
  // Stands ahead of "set", "check" and the clicks, so none of them reaches an item the user could
  // not use.
  if (it.Flags & (DIF_DISABLE | DIF_HIDDEN)) Refuse(a, "item " + Num(a.Number) + " cannot be used (disabled or hidden)");
  d->Focus = a.Number;
  if (a.Verb == "set") {
    if (!IsEdit(it.Type)) Refuse(a, "item " + Num(a.Number) + " is a " + TypeName(it.Type) + ", not an edit");
    if (it.Flags & DIF_READONLY) Refuse(a, "item " + Num(a.Number) + " is read-only");
    // Converted first, so that the mask and the length limit below count characters of the OEM
    // page and not bytes of UTF-8.
    std::string text = FromUtf8(a.Text, CpOem);
    if (text.find('\n') != std::string::npos) Refuse(a, "an edit line takes no line break");
    if (HasMask(it)) text = MaskedText(a, it, text);
    if (text.size() > 511) Refuse(a, "an edit line holds at most 511 characters");
    // Both copies are updated before the message, so the procedure finds the new text whether it
    // reads the item or asks for the text. The answer is ignored: the change stands.
    d->Texts[n] = text;
    StoreText(it, text);
    Send(d, DN_EDITCHANGE, a.Number, reinterpret_cast<LONG_PTR>(&it));
    return;
  }
  if (a.Verb == "check") {
    if (it.Type != DI_CHECKBOX && it.Type != DI_RADIOBUTTON)
      Refuse(a, "item " + Num(a.Number) + " is a " + TypeName(it.Type) + ", not a check box");
    // Clicks only when the state differs, so asking for the present state sends nothing. Any
    // nonzero Selected counts as checked.
    if ((it.Selected != 0) != a.Flag) Click(d, a, a.Number);
    return;
  }
  if (a.Verb == "click" || a.Verb == "button") {
    // "button" insists on a push button, while "click" also takes check boxes and radio buttons.
    if (a.Verb == "button" && it.Type != DI_BUTTON)
      Refuse(a, "item " + Num(a.Number) + " is a " + TypeName(it.Type) + ", not a button");
    Click(d, a, a.Number);
    return;
  }
  Refuse(a, "unknown dialog action " + a.Verb);
}


// ------------------------------------------------------ dialogs on the screen

bool Focusable(const FarDialogItem& it) {
  // DIF_NOFOCUS keeps an item out of the Tab order only; its hot key and the script's answers
  // still reach it.
  if (it.Flags & (DIF_DISABLE | DIF_HIDDEN | DIF_NOFOCUS)) return false;
  return it.Type == DI_CHECKBOX || it.Type == DI_RADIOBUTTON || it.Type == DI_BUTTON || IsEdit(it.Type);
}

// The label without its "&" and the place of the hot key letter (-1: none).
std::string Label(const std::string& text, int* hot) {
  std::string r;
  if (hot) *hot = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    // "&&" stands for one "&", and a "&" at the very end stays as it is. "Save && &exit" gives
    // "Save & exit" with hot at 7, the "e". The first marker wins and later ones are just dropped.
    // When set, hot points at a letter that exists in the result, which the callers rely on to
    // index it.
    if (text[i] == '&' && i + 1 < text.size()) {
      if (text[i + 1] == '&') {
        r += '&';
        ++i;
        continue;
      }
      if (hot && *hot < 0) *hot = static_cast<int>(r.size());
      continue;
    }
    r += text[i];
  }
  return r;
}

std::string ButtonText(const FarDialogItem& it, const std::string& text) {
  std::string l = Label(text, nullptr);
  if (it.Flags & DIF_NOBRACKETS) return l;
  // Both forms put two cells before the label; DrawDialog adds the same 2 to find the hot letter.
  return it.DefaultButton ? "{ " + l + " }" : "[ " + l + " ]";
}

// Buttons of DIF_CENTERGROUP on one row stand centred as one group: each
// item's place on its row.
std::vector<int> ItemColumns(const TScreenDialogView& v) {
  const auto& items = *v.Items;
  std::vector<int> x(items.size());
  int width = v.Rect.Right - v.Rect.Left + 1;
  for (size_t i = 0; i < items.size(); ++i) x[i] = items[i].X1;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!(items[i].Flags & DIF_CENTERGROUP) || items[i].Type != DI_BUTTON) continue;
    // The group was already placed from its first button, so its later members are skipped.
    if (i > 0 && (items[i - 1].Flags & DIF_CENTERGROUP) && items[i - 1].Y1 == items[i].Y1) continue;
    size_t j = i;
    int total = 0;
    while (j < items.size() && (items[j].Flags & DIF_CENTERGROUP) && items[j].Y1 == items[i].Y1) {
      total += static_cast<int>(ButtonText(items[j], (*v.Texts)[j]).size()) + (j > i ? 1 : 0);
      ++j;
    }
    // For a dialog 60 wide with "{ OK }" and "[ Cancel ]" the total is 6 + 1 + 10 = 17, so the
    // first stands at column 21 and the second at 21 + 6 + 1 = 28. A group wider than the dialog
    // starts at 0.
    int at = std::max(0, (width - total) / 2);
    for (size_t k = i; k < j; ++k) {
      x[k] = at;
      at += static_cast<int>(ButtonText(items[k], (*v.Texts)[k]).size()) + 1;
    }
  }
  return x;
}

int DialogHotKeyItem(const TDialog& d, char typed) {
  unsigned char want = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(typed)));
  for (size_t i = 0; i < d.Items.size(); ++i) {
    const FarDialogItem& it = d.Items[i];
    if (it.Flags & (DIF_DISABLE | DIF_HIDDEN)) continue;
    // Plain text takes part because a label's hot key leads to the item after it. Edit lines do
    // not, as their text is the user's.
    if (it.Type != DI_TEXT && it.Type != DI_CHECKBOX && it.Type != DI_RADIOBUTTON && it.Type != DI_BUTTON) continue;
    int hot = -1;
    std::string l = Label(d.Texts[i], &hot);
    if (hot < 0) continue;
    // The casts keep letters above 127 from reaching toupper as negative values. With the same
    // letter on two items the first one wins.
    if (static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(l[static_cast<size_t>(hot)]))) == want)
      return static_cast<int>(i);
  }
  return -1;
}

void MoveFocus(TDialog* d, int delta) {
  int n = static_cast<int>(d->Items.size());
  int f = d->Focus;
  for (int tries = 0; tries < n; ++tries) {
    // Adding n keeps the remainder from going negative: from item 0 of 5, a step of -1 lands on 4.
    // At most n steps are tried, so with nothing focusable the focus stays where it was.
    f = (f + delta + n) % n;
    if (Focusable(d->Items[static_cast<size_t>(f)])) {
      d->Focus = f;
      d->Caret = 0;
      return;
    }
  }
}

// The same classes as in MaskedText, and MaskFixed names the same four letters; a new mask letter
// has to go into all three, or keys and script answers would differ. A fixed place takes no typed
// character.
bool MaskTakes(char m, char c) {
  unsigned char u = static_cast<unsigned char>(c);
  switch (m) {
    case 'X': return true;
    case '#': return std::isdigit(u) || c == ' ' || c == '-';
    case '9': return std::isdigit(u) != 0;
    case 'A': return std::isalpha(u) || u >= 128;
    default: return false;
  }
}

bool MaskFixed(char m) { return m != 'X' && m != '#' && m != '9' && m != 'A'; }

// A key typed into the focused edit line; true when the text changed.
bool EditKey(TDialog* d, const TKey& k) {
  size_t n = static_cast<size_t>(d->Focus);
  FarDialogItem& it = d->Items[n];
  std::string& t = d->Texts[n];
  bool masked = HasMask(it);
  std::string mask = masked ? std::string(it.Mask) : std::string();
  int len = static_cast<int>(t.size());
  // Caret moves come before the read-only test, so a read-only line can still be scrolled. They
  // end in false, as the text has not changed. Under a mask the caret stops on the last place;
  // otherwise it may stand just after the text.
  if (k.Vk == VK_LEFT) d->Caret = std::max(0, d->Caret - 1);
  else if (k.Vk == VK_RIGHT) d->Caret = std::min(masked ? static_cast<int>(mask.size()) - 1 : len, d->Caret + 1);
  else if (k.Vk == VK_HOME) d->Caret = 0;
  else if (k.Vk == VK_END) d->Caret = masked ? static_cast<int>(mask.size()) - 1 : len;
  else if (it.Flags & DIF_READONLY) return false;
  else if (k.Vk == VK_BACK && !masked) {
    if (d->Caret == 0) return false;
    t.erase(static_cast<size_t>(d->Caret - 1), 1);
    --d->Caret;
    return true;
  } else if (k.Vk == VK_DELETE && !masked) {
    if (d->Caret >= len) return false;
    t.erase(static_cast<size_t>(d->Caret), 1);
    return true;
  } else if ((k.Vk == VK_BACK || k.Vk == VK_DELETE) && masked) {
    // Masked text never shifts: the place is blanked instead. In "12.34" with the caret at 3,
    // Backspace moves to the dot and erases nothing; the next one blanks the "2".
    if (k.Vk == VK_BACK) d->Caret = std::max(0, d->Caret - 1);
    size_t at = static_cast<size_t>(d->Caret);
    if (at >= mask.size() || MaskFixed(mask[at])) return false;
    // Short text is padded to the mask's length first, so that the place exists.
    t.resize(mask.size(), ' ');
    t[at] = ' ';
    return true;
  } else if (k.Ch != 0 && static_cast<unsigned char>(k.Ch) >= 32 && !k.Ctrls()) {
    if (masked) {
      // Fixed places are stepped over: under "99.99" with the caret at 2, a typed 3 lands at 3 and
      // the caret goes to 4, where it stays at the end of the mask.
      size_t at = static_cast<size_t>(d->Caret);
      while (at < mask.size() && MaskFixed(mask[at])) ++at;
      // The mask refuses what does not fit its place: nothing is typed.
      if (at >= mask.size() || !MaskTakes(mask[at], k.Ch)) return false;
      t.resize(mask.size(), ' ');
      t[at] = k.Ch;
      d->Caret = static_cast<int>(std::min(at + 1, mask.size() - 1));
      return true;
    }
    // The same limit as for a script's "set".
    if (t.size() >= 511) return false;
    t.insert(static_cast<size_t>(d->Caret), 1, k.Ch);
    ++d->Caret;
    return true;
  }
  return false;
}

void RunOnScreen(TDialog* d) {
  TAnswer key;
  // Click wants an answer to name when it refuses; keys have none, so this one stands in.
  key.Source = "key";
  // The module may have put the focus on an item that takes none, or on none at all.
  if (!Focusable(d->Items[static_cast<size_t>(d->Focus)])) MoveFocus(d, 1);
  // Each pass draws on a fresh copy of what was there before, so hidden items leave no trace and
  // changes made by the procedure show at the next key. The same copy is put back at the end.
  TScreen base = Console().Shown();
  while (!d->Closed) {
    TScreen s = base;
    TScreenDialogView v{d->Rect, &d->Items, &d->Texts, d->Focus, d->Caret};
    DrawDialog(s, v);
    Console().Show(s);
    TKey k;
    if (!Console().ReadKey(k)) {
      // Lost input is treated like Esc.
      TryClose(d, -1);
      continue;
    }
    // A new size only redraws; the rectangle stays as computed at opening.
    if (k.Resize) continue;
    FarDialogItem& f = d->Items[static_cast<size_t>(d->Focus)];
    bool edit = IsEdit(f.Type);
    if (k.Vk == VK_ESCAPE || k.Is(VK_F10)) {
      TryClose(d, -1);
    } else if (k.Is(VK_F1)) {
      LONG_PTR r = Send(d, DN_HELP, d->Focus, reinterpret_cast<LONG_PTR>(d->HelpTopicPtr));
      if (r != 0) UiHelp(reinterpret_cast<const char*>(r));
    } else if ((k.Vk == VK_TAB && !k.Shifts()) || k.Vk == VK_DOWN) {
      MoveFocus(d, 1);
    } else if (k.Vk == VK_TAB || k.Vk == VK_UP) {
      MoveFocus(d, -1);
    } else if (k.Vk == VK_RETURN) {
      // A focused button is pressed itself, even when another is the default; from other items
      // Enter goes to the default button.
      if (f.Type == DI_BUTTON) {
        Click(d, key, d->Focus);
      } else {
        int def = -1;
        for (size_t i = 0; i < d->Items.size() && def < 0; ++i)
          if (d->Items[i].DefaultButton && d->Items[i].Type == DI_BUTTON) def = static_cast<int>(i);
        if (def >= 0)
          Click(d, key, def);
        else
          TryClose(d, d->Focus);
      }
    } else if (k.Vk == VK_SPACE && !edit && k.Plain()) {
      Click(d, key, d->Focus);
    } else if ((k.Vk == VK_LEFT || k.Vk == VK_RIGHT) && !edit) {
      // Inside an edit line these arrows fall through to EditKey and move the caret.
      MoveFocus(d, k.Vk == VK_RIGHT ? 1 : -1);
    } else if (k.Ch != 0 && (k.Alts() || !edit) && DialogHotKeyItem(*d, k.Ch) >= 0) {
      // In an edit line a hot key needs Alt, since a bare letter is text there; elsewhere the
      // letter alone will do.
      int n = DialogHotKeyItem(*d, k.Ch);
      if (d->Items[static_cast<size_t>(n)].Type == DI_TEXT) {
        // A label cannot hold the focus, so it only marks the starting point, and MoveFocus goes
        // on to the next item that can.
        d->Focus = n;
        MoveFocus(d, 1);
      } else {
        d->Focus = n;
        Click(d, key, n);
      }
    } else if (edit && EditKey(d, k)) {
      // Stored before the message, so that the item the procedure is given already has the new
      // text.
      StoreText(f, d->Texts[static_cast<size_t>(d->Focus)]);
      Send(d, DN_EDITCHANGE, d->Focus, reinterpret_cast<LONG_PTR>(&f));
    }
  }
  Console().Show(base);
}

}  // namespace

// Works from the view alone and changes nothing but the screen. Item coordinates are relative to
// the dialog's corner, and TScreen cuts off what falls outside. Items are drawn in order, later
// ones over earlier ones, so a box has to come before what stands in it.
void DrawDialog(TScreen& s, const TScreenDialogView& v) {
  const auto& items = *v.Items;
  const auto& texts = *v.Texts;
  int left = v.Rect.Left, top = v.Rect.Top;
  int w = v.Rect.Right - v.Rect.Left + 1, h = v.Rect.Bottom - v.Rect.Top + 1;
  s.Fill(left, top, w, h, u' ', kColDialog);
  std::vector<int> xs = ItemColumns(v);
  // Only a focused check box, radio button or edit line turns the cursor on again; a focused
  // button shows by its colour.
  s.CursorVisible = false;
  for (size_t i = 0; i < items.size(); ++i) {
    const FarDialogItem& it = items[i];
    if (it.Flags & DIF_HIDDEN) continue;
    bool off = (it.Flags & DIF_DISABLE) != 0;
    bool focus = static_cast<int>(i) == v.Focus;
    WORD attr = off ? kColDialogOff : kColDialog;
    int x = left + xs[i], y = top + it.Y1;
    int hot = -1;
    std::u16string label = Wide(Label(texts[i], &hot), CpOem);
    switch (it.Type) {
      case DI_DOUBLEBOX:
      case DI_SINGLEBOX: {
        s.Frame(left + it.X1, top + it.Y1, left + it.X2, top + it.Y2, kColDialogBox, it.Type == DI_DOUBLEBOX);
        if (!label.empty()) {
          std::u16string t = u" " + label + u" ";
          int bw = it.X2 - it.X1 + 1;
          // The title is centred over the top line and kept off both corners: in a box 54 wide a
          // title of 8 cells, blanks included, starts 23 cells in.
          s.Text(left + it.X1 + std::max(1, (bw - static_cast<int>(t.size())) / 2), top + it.Y1, kColDialogBox, t,
                 std::max(0, bw - 2));
        }
        break;
      }
      case DI_TEXT:
      case DI_VTEXT: {
        // An X2 of zero or left of X1 means no width was given, and the text may run to the
        // dialog's right edge: from column 5 of 60 that is 55 cells.
        int room = it.X2 >= it.X1 && it.X2 > 0 ? it.X2 - it.X1 + 1 : w - xs[i];
        if (it.Flags & DIF_SEPARATOR) {
          // The line goes first so that the label lies over it. Its end pieces sit at column 3
          // from either side, whatever the item's own X1.
          for (int c = 1; c < w - 1; ++c) s.Set(left + c, y, u'─', kColDialogBox);
          s.Set(left + 3, y, u'╟', kColDialogBox);
          s.Set(left + w - 4, y, u'╢', kColDialogBox);
        }
        s.Text(x, y, (it.Flags & DIF_BOXCOLOR) ? kColDialogBox : attr, label, room);
        if (hot >= 0 && !off && hot < room) s.Set(x + hot, y, label[static_cast<size_t>(hot)], kColDialogHot);
        break;
      }
      case DI_CHECKBOX:
      case DI_RADIOBUTTON: {
        std::u16string mark = it.Type == DI_CHECKBOX ? (it.Selected ? u"[x] " : u"[ ] ") : (it.Selected ? u"(•) " : u"( ) ");
        int room = it.X2 > it.X1 ? it.X2 - it.X1 + 1 : w - xs[i];
        s.Text(x, y, attr, mark + label, room);
        // The mark takes four cells, so the hot letter is four further right than in the label.
        if (hot >= 0 && !off && hot + 4 < room) s.Set(x + 4 + hot, y, label[static_cast<size_t>(hot)], kColDialogHot);
        if (focus) {
          s.CursorVisible = true;
          s.CursorX = x + 1;
          s.CursorY = y;
        }
        break;
      }
      case DI_BUTTON: {
        std::u16string t = Wide(ButtonText(it, texts[i]), CpOem);
        s.Text(x, y, focus ? WORD(kColDialogFocus) : attr, t);
        int shift = (it.Flags & DIF_NOBRACKETS) ? 0 : 2;
        if (hot >= 0 && !off) s.Set(x + shift + hot, y, t[static_cast<size_t>(shift + hot)], focus ? WORD(0x3E) : WORD(kColDialogHot));
        break;
      }
      case DI_EDIT:
      case DI_FIXEDIT:
      case DI_PSWEDIT:
      case DI_COMBOBOX: {
        int fw = std::max(1, it.X2 - it.X1 + 1);
        std::u16string t = Wide(texts[i], CpOem);
        // Stars replace the characters one for one, so the caret and scrolling below still fit.
        if (it.Type == DI_PSWEDIT) t.assign(t.size(), u'*');
        int caret = focus ? std::clamp(v.Caret, 0, static_cast<int>(t.size())) : 0;
        // Scrolls just enough to keep the caret in the field: with a width of 10 and the caret at
        // 12, three characters are hidden and the cursor stands on the last cell.
        int scroll = std::max(0, caret - fw + 1);
        s.Fill(x, y, fw, 1, u' ', off ? WORD(kColDialogOff) : WORD(kColDialogEdit));
        s.Text(x, y, off ? WORD(kColDialogOff) : WORD(kColDialogEdit), t.substr(std::min(t.size(), static_cast<size_t>(scroll))), fw);
        if (focus) {
          s.CursorVisible = true;
          s.CursorX = x + caret - scroll;
          s.CursorY = y;
        }
        break;
      }
      default:
        // List boxes and user controls show no more than their text, within their width.
        s.Text(x, y, attr, label, std::max(0, it.X2 - it.X1 + 1));
    }
  }
}

namespace {
}  // namespace

int OpenDialogs() { return static_cast<int>(Active().size()); }

// Returns the closing item's index, or -1 for a cancelled dialog or unusable arguments. The
// module's array is only read until the dialog has closed; just the DIF_VAREDIT buffers change
// earlier.
int WINAPI HostDialogEx(int PluginNumber, int X1, int Y1, int X2, int Y2, const char* HelpTopic,
                        FarDialogItem* Item, int ItemsNumber, DWORD Reserved, DWORD Flags, FARWINDOWPROC DlgProc,
                        LONG_PTR Param) {
  HOST_SERVICE_BEGIN
  Trace("DialogEx(" + Num(X1) + ", " + Num(Y1) + ", " + Num(X2) + ", " + Num(Y2) + ", " + Num(ItemsNumber) +
        " items)");
  if (Item == nullptr || ItemsNumber <= 0 || X2 < 0 || Y2 < 0) return -1;
  auto d = std::make_unique<TDialog>();
  int screenW = kScreenWidth, screenH = kScreenHeight;
  if (UiActive()) Console().Size(screenW, screenH);
  d->Rect = DialogRect(X1, Y1, X2, Y2, screenW, screenH);
  // A dialog wider or taller than the screen starts at its edge and is cut
  // on the far side.
  if (X1 == -1 && d->Rect.Left < 0) {
    // Right is worked out while Left still has its old value, so the width is kept: -5 to 84
    // becomes 0 to 89.
    d->Rect.Right = static_cast<SHORT>(d->Rect.Right - d->Rect.Left);
    d->Rect.Left = 0;
  }
  if (Y1 == -1 && d->Rect.Top < 0) {
    d->Rect.Bottom = static_cast<SHORT>(d->Rect.Bottom - d->Rect.Top);
    d->Rect.Top = 0;
  }
  d->HelpTopicPtr = HelpTopic;
  d->HelpTopic = HelpTopic ? HelpTopic : "";
  d->Proc = DlgProc;
  d->Items.assign(Item, Item + ItemsNumber);
  for (int i = 0; i < ItemsNumber; ++i) {
    d->Texts.push_back(ItemText(Item[i]));
    // With several items marked the last one gets the focus; with none it is item 0.
    if (Item[i].Focus) d->Focus = i;
  }
  // Listed before the first message, or the procedure's calls during DN_INITDIALOG would find no
  // such dialog.
  Active().push_back(d.get());
  struct TPop {
    // Runs on every way out, exceptions included, and before d is freed, as it is declared after
    // it. Nested dialogs have gone by then, so the last entry is this one.
    ~TPop() { Active().pop_back(); }
  } pop;

  // Sent before anything is shown, so that what the procedure sets up is in the first picture.
  Send(d.get(), DN_INITDIALOG, 0, Param);
  if (UiActive()) {
    Send(d.get(), DN_DRAWDIALOG, 0, 0);
    RunOnScreen(d.get());
  } else {
    ShowDialog(*d);
    Send(d.get(), DN_DRAWDIALOG, 0, 0);
  }
  // RunOnScreen returns only with the dialog closed, so this loop serves the script and the
  // terminal.
  while (!d->Closed) {
    TAnswer a;
    if (!Host().Script.Next(TAsk::Dialog, a)) {
      // With no answer left the dialog is cancelled, subject to DN_CLOSE like any other closing.
      TryClose(d.get(), -1);
      continue;
    }
    Act(d.get(), a);
  }
  if (!UiActive())
    Show(d->Result < 0 ? std::string("dialog cancelled\n") : "dialog closed by [" + Num(d->Result) + "]\n");

  // The host hands every item back as it holds it.
  for (int i = 0; i < ItemsNumber; ++i) {
    // Done after a cancel too, so the module has to go by the result. Focus ends up on one item at
    // most, and a button that closed the dialog is reported as selected.
    FarDialogItem it = d->Items[static_cast<size_t>(i)];
    if (it.X2 < it.X1) it.X2 = it.X1;
    it.Focus = i == d->Focus ? 1 : 0;
    if (i == d->Result && it.Type == DI_BUTTON) it.Selected = 1;
    // Needed even for unchanged items: DM_SETTEXTPTR changes Texts alone, and this is where that
    // text reaches the module.
    StoreText(it, d->Texts[static_cast<size_t>(i)]);
    Item[i] = it;
  }
  return d->Result;
  HOST_SERVICE_END("DialogEx")
}

int WINAPI HostDialog(int PluginNumber, int X1, int Y1, int X2, int Y2, const char* HelpTopic, FarDialogItem* Item,
                      int ItemsNumber) {
  HOST_SERVICE_BEGIN
  return HostDialogEx(PluginNumber, X1, Y1, X2, Y2, HelpTopic, Item, ItemsNumber, 0, 0, nullptr, 0);
  HOST_SERVICE_END("Dialog")
}

LONG_PTR WINAPI HostSendDlgMessage(HANDLE hDlg, int Msg, int Param1, LONG_PTR Param2) {
  HOST_SERVICE_BEGIN
  Trace("SendDlgMessage(" + Num(Msg) + ", " + Num(Param1) + ")");
  TDialog* d = DialogOf(hDlg);
  if (d == nullptr) {
    Note(Say(TText::NoSuchDialog, "SendDlgMessage(" + Num(Msg) + ")"));
    return 0;
  }
  int count = static_cast<int>(d->Items.size());
  bool valid = Param1 >= 0 && Param1 < count;
  // Null for an index out of range; the cases that need an item test it and answer 0.
  FarDialogItem* it = valid ? &d->Items[static_cast<size_t>(Param1)] : nullptr;
  switch (Msg) {
    case DM_CLOSE:
      // Closes at once without sending DN_CLOSE, so the procedure is not asked again. Param1
      // becomes the result unchecked, which lets -1 cancel.
      d->Closed = true;
      d->Result = Param1;
      return TRUE;
    case DM_ENABLE:
      return it ? SwitchItemFlag(*it, DIF_DISABLE, Param2) : 0;
    case DM_GETDLGITEM:
      if (!it || Param2 == 0) return FALSE;
      {
        FarDialogItem copy = *it;
        // The item's own text may be older than Texts, so the current one is put into the copy
        // handed out.
        StoreText(copy, d->Texts[static_cast<size_t>(Param1)]);
        *reinterpret_cast<FarDialogItem*>(Param2) = copy;
      }
      return TRUE;
    case DM_SETDLGITEM:
      if (!it || Param2 == 0) return FALSE;
      *it = *reinterpret_cast<const FarDialogItem*>(Param2);
      // Reread from the new item, or the old text would still be drawn and handed back.
      d->Texts[static_cast<size_t>(Param1)] = ItemText(*it);
      return TRUE;
    case DM_GETDLGRECT:
      if (Param2 == 0) return FALSE;
      *reinterpret_cast<SMALL_RECT*>(Param2) = d->Rect;
      return TRUE;
    case DM_GETTEXTLENGTH:
      return it ? static_cast<LONG_PTR>(d->Texts[static_cast<size_t>(Param1)].size()) : 0;
    case DM_GETTEXTPTR: {
      if (!it) return 0;
      const std::string& t = d->Texts[static_cast<size_t>(Param1)];
      // The caller's buffer must hold the length plus one for the zero; passing 0 first asks for
      // the length alone.
      if (Param2 != 0) std::memcpy(reinterpret_cast<char*>(Param2), t.c_str(), t.size() + 1);
      return static_cast<LONG_PTR>(t.size());
    }
    case DM_SETTEXTPTR: {
      if (!it) return 0;
      std::string t = Param2 ? reinterpret_cast<const char*>(Param2) : "";
      // A DIF_VAREDIT text is left whole here, as StoreText later cuts it to the module's buffer.
      // No DN_EDITCHANGE is sent for a text set this way.
      if (t.size() > 511 && !(it->Flags & DIF_VAREDIT)) t.resize(511);
      d->Texts[static_cast<size_t>(Param1)] = t;
      return static_cast<LONG_PTR>(t.size());
    }
    case DM_GETCHECK:
      return it ? it->Selected : 0;
    case DM_SETCHECK: {
      if (!it) return 0;
      LONG_PTR was = it->Selected;
      // Sets the state directly, with no DN_BTNCLICK and no change to other radio buttons, and
      // returns the former one.
      it->Selected = Param2;
      return was;
    }
    case DM_SETFOCUS:
      if (!it) return FALSE;
      d->Focus = Param1;
      return TRUE;
    case DM_GETFOCUS:
      return d->Focus;
    case DM_SHOWITEM:
      return it ? SwitchItemFlag(*it, DIF_HIDDEN, Param2) : 0;
    case DM_ENABLEREDRAW:
    case DM_REDRAW:
    case DM_SHOWDIALOG:
    case DM_SETMAXTEXTLENGTH:
      return 0;
    default:
      return 0;
  }
  HOST_SERVICE_END("SendDlgMessage")
}

LONG_PTR WINAPI HostDefDlgProc(HANDLE hDlg, int Msg, int Param1, LONG_PTR Param2) {
  HOST_SERVICE_BEGIN
  Trace("DefDlgProc(" + Num(Msg) + ", " + Num(Param1) + ")");
  if (DialogOf(hDlg) == nullptr) {
    Note(Say(TText::NoSuchDialog, "DefDlgProc(" + Num(Msg) + ")"));
    return 0;
  }
  // The answer depends on the message and Param2 alone; the dialog itself is not touched.
  return DefaultDialogAnswer(Msg, Param2);
  HOST_SERVICE_END("DefDlgProc")
}

}  // namespace host
