// The settings dialogs: a menu of the table's groups, and one dialog per group
// generated from the table entries.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "config/config.h"
#include "mess/mess.h"
#include "plugin/boundary.h"
#include "plugin/plugin.h"
#include "xxlib/xxstr.h"

namespace {

// Turns rows of the settings table into host dialogs and writes what the user entered back into
// the same rows. ConfigMenu splits the table at its group headings and hands one range of rows to
// ConfigDialog, which measures, places, runs and applies. While the dialog runs, ConfigDlgProc
// finds the row behind an item through EntryOfItem. The link between the two is ItemIndex in the
// shared CfgOptions, so only one settings dialog can be up at a time. Text from the host editor
// waits in WorkValue until the dialog is confirmed.
int32_t Len(const std::string& s) { return static_cast<int32_t>(s.size()); }

// Exactly width characters: cut, or padded with blanks.
std::string FitTo(const std::string& s, int32_t width) { return PadRight(HeadStr(s, width), width, ' '); }

// The entry whose value lives in dialog item `item` during the running dialog.
TxxPluginOption* EntryOfItem(int item) {
  // Entries without an item carry -1; no item has that index.
  if (item < 0) return nullptr;
  // The search covers the whole table, not just the group on show, so it relies on ConfigDialog
  // having reset every ItemIndex first.
  for (TxxPluginOption& o : CfgOptions)
    if (o.ItemIndex == item) return &o;
  // Reached for captions, separators and the closing buttons, which belong to no entry.
  return nullptr;
}

}  // namespace

void ConfigMenu() {
  const int32_t count = static_cast<int32_t>(CfgOptions.size());
  int32_t groups = 0, lastGroup = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (CfgOptions[static_cast<size_t>(i)].Kind == okGroup) {
      ++groups;
      lastGroup = i;
    }
  }
  // With one heading a menu would offer no choice. With none, lastGroup is still 0 and the dialog
  // takes the whole table.
  if (groups <= 1) {
    ConfigDialog(lastGroup, count - 1);
    return;
  }

  std::vector<std::string> captions;
  std::vector<int32_t> starts;
  for (int32_t i = 0; i < count; ++i) {
    const TxxPluginOption& o = CfgOptions[static_cast<size_t>(i)];
    if (o.Kind != okGroup) continue;
    captions.push_back(MsgText(o.CaptionMsg));
    starts.push_back(i);
  }
  // The end of the table acts as one more heading, so the last group needs no special case.
  // Headings at rows 0, 10 and 20 of 24 give starts 0, 10, 20, 24, and choosing item 1 opens rows
  // 10 to 19.
  starts.push_back(count);

  int highlighted = 0;
  // The menu comes back after each dialog with the last choice highlighted; a negative answer
  // leaves it.
  for (;;) {
    int chosen = FarMenu("Configure", captions, FMENU_WRAPMODE, MsgText(MsgTitle), highlighted);
    if (chosen < 0 || chosen >= static_cast<int>(captions.size())) return;
    ConfigDialog(starts[static_cast<size_t>(chosen)], starts[static_cast<size_t>(chosen) + 1] - 1);
    highlighted = chosen;
  }
}

// First and Last are inclusive and are clamped to the table. The measuring and placing switches
// must agree for every kind: an item or row added in one and not in the other shifts the rule and
// buttons, which are addressed from the end of the array.
void ConfigDialog(int32_t First, int32_t Last) {
  // Clears the whole table, since an index left by another group's dialog could match an item of
  // this one.
  for (TxxPluginOption& o : CfgOptions) o.ItemIndex = -1;
  if (First < 0) First = 0;
  const int32_t count = static_cast<int32_t>(CfgOptions.size());
  if (Last > count - 1) Last = count - 1;
  const int32_t MX = CfgMarginX, MY = CfgMarginY;
  const std::string box(1, CfgBoxChar);

  // Measuring: the content width W, the rows R and the item count N.
  std::string title = MsgText(MsgTitle);
  // W starts from the button row, so a group of short entries still leaves room for the buttons.
  int32_t W = Len(MsgText(MsgButtonStore)) + Len(MsgText(MsgButtonAccept)) + Len(MsgText(MsgButtonCancel)) + 16;
  int32_t R = 0, N = 0;
  std::vector<std::string> labels(CfgOptions.size());
  for (int32_t i = First; i <= Last; ++i) {
    const TxxPluginOption& o = CfgOptions[static_cast<size_t>(i)];
    std::string caption = MsgText(o.CaptionMsg);
    // Padding to LabelWidth makes the edit fields of neighbouring rows start in the same column.
    labels[static_cast<size_t>(i)] = o.LabelWidth > 0 ? FitTo(caption, o.LabelWidth) : caption;
    int32_t L = o.LabelWidth > 0 ? o.LabelWidth : Len(caption);
    switch (o.Kind) {
      case okGroup:
        title += " - " + caption;
        break;
      case okSeparator:
      case okText:
        N += 1, R += 1, W = MaxOf(W, L);
        break;
      case okCheckBox:
      case okEditorButton:
        N += 1, R += 1, W = MaxOf(W, L + 4);
        break;
      case okEdit:
        // Caption and field are two items on one row: a label of 33 and a field of 20 need 53
        // columns.
        N += 2, R += 1, W = MaxOf(W, L + o.EditWidth);
        break;
      case okEditBelow:
        N += 2, R += 2, W = MaxOf(W, MaxOf(L, o.EditWidth));
        break;
    }
  }
  // An empty range, or a heading with nothing under it, shows no dialog.
  if (N == 0) return;
  const int32_t H = R + 2;
  // The five are the box, the rule and three buttons. Eight check boxes and one edit row give 8 +
  // 2 + 5 = 15 items: box 0, entries 1 to 10, rule 11, buttons 12 to 14.
  N += 5;
  std::vector<FarDialogItem> items(static_cast<size_t>(N));

  // Placing.
  SetDialogItem(items[0], MX, MY, MX + W + 3, MY + H + 1, DI_DOUBLEBOX, 0, title.c_str(), 0);
  int32_t Y = MY + 1, k = 1;
  for (int32_t i = First; i <= Last; ++i) {
    TxxPluginOption& o = CfgOptions[static_cast<size_t>(i)];
    const std::string& label = labels[static_cast<size_t>(i)];
    const DWORD D = o.Disabled ? static_cast<DWORD>(DIF_DISABLE) : 0u;
    // The value field of kinds 4 and 5; a masked field reads its mask from the
    // table, which outlives the dialog.
    auto placeValue = [&](int32_t x1, int32_t y) {
      if (o.Mask.empty())
        SetDialogItem(items[k], x1, y, x1 + o.EditWidth - 1, y, DI_EDIT, D, o.Value.c_str(), 0);
      else
        SetDialogItem(items[k], x1, y, x1 + o.EditWidth - 1, y, DI_FIXEDIT, D | DIF_MASKEDIT, o.Value.c_str(),
                      reinterpret_cast<INT_PTR>(o.Mask.c_str()));
      // The index is that of the field, not of its caption, because the field is what gets read
      // back.
      o.ItemIndex = k++;
    };
    switch (o.Kind) {
      case okGroup:
        break;
      case okSeparator: {
        // Box character, label and filler add up to W + 2, the full inside of the frame; measuring
        // made W at least as long as the label.
        std::string line = box + label + RepeatStr(box, W + 1 - Len(label));
        SetDialogItem(items[k++], MX + 1, Y, MX + W + 2, Y, DI_TEXT, D | DIF_BOXCOLOR, line.c_str(), 0);
        Y += 1;
        break;
      }
      case okText:
        SetDialogItem(items[k++], MX + 2, Y, MX + W + 1, Y, DI_TEXT, D, label.c_str(), 0);
        Y += 1;
        break;
      case okCheckBox:
        SetDialogItem(items[k], MX + 2, Y, MX + W + 1, Y, DI_CHECKBOX, D, label.c_str(), o.Value.empty() ? 0 : 1);
        o.ItemIndex = k++;
        Y += 1;
        break;
      case okEdit: {
        int32_t X = MX + 2 + Len(label);
        SetDialogItem(items[k++], MX + 2, Y, X - 1, Y, DI_TEXT, D, label.c_str(), 0);
        placeValue(X, Y);
        Y += 1;
        break;
      }
      case okEditBelow:
        SetDialogItem(items[k++], MX + 2, Y, MX + W + 1, Y, DI_TEXT, 0, label.c_str(), 0);
        placeValue(MX + 2, Y + 1);
        Y += 2;
        break;
      case okEditorButton: {
        // The editor works on this copy, so cancelling the dialog leaves Value as it was.
        o.WorkValue = o.Value;
        std::string text = o.EditWidth > 0 ? FitTo(label, o.EditWidth - 4) : Trim(label);
        // DIF_BTNNOCLOSE keeps the dialog open on a press, which then arrives in ConfigDlgProc as
        // DN_BTNCLICK.
        SetDialogItem(items[k], MX + 2, Y, 0, Y, DI_BUTTON, D | DIF_BTNNOCLOSE, text.c_str(), 0);
        o.ItemIndex = k++;
        Y += 1;
        break;
      }
    }
  }
  std::string rule = RepeatStr(box, W + 2);
  SetDialogItem(items[N - 4], MX + 1, MY + H - 1, MX + W + 2, MY + H - 1, DI_TEXT, DIF_BOXCOLOR, rule.c_str(), 0);
  // The three buttons, in the order they stand.
  const unsigned buttons[3] = {MsgButtonStore, MsgButtonAccept, MsgButtonCancel};
  for (int b = 0; b < 3; ++b) {
    std::string caption = MsgText(buttons[b]);
    SetDialogItem(items[N - 3 + b], 0, MY + H, 0, MY + H, DI_BUTTON, DIF_CENTERGROUP, caption.c_str(), 0);
  }
  items[N - 3].DefaultButton = -1;

  // Running.
  int result = FarDialog(items[0].X2 + MX + 1, items[0].Y2 + MY + 1, "Configure", items.data(), N, ConfigDlgProc);

  // Applying.
  if (result != N - 3 && result != N - 2) return;
  for (int32_t i = First; i <= Last; ++i) {
    TxxPluginOption& o = CfgOptions[static_cast<size_t>(i)];
    const FarDialogItem* item =
        (o.ItemIndex > 0 && o.ItemIndex < N) ? &items[static_cast<size_t>(o.ItemIndex)] : nullptr;
    switch (o.Kind) {
      case okCheckBox:
        if (item != nullptr) o.Value = item->Selected != 0 ? "+" : "";
        break;
      case okEdit:
      case okEditBelow:
        // strnlen bounds the read in case the text fills Data with no terminator.
        if (item != nullptr) o.Value.assign(item->Data, strnlen(item->Data, sizeof item->Data));
        break;
      case okEditorButton:
        // If the editor was never opened, WorkValue still equals Value and this changes nothing.
        o.Value = o.WorkValue;
        break;
      default:
        break;
    }
    o.WorkValue.clear();
  }
  // The second button stops short of this: its values hold in memory but are not saved here.
  if (result == N - 3) SaveOptions(First, Last);
}

LONG_PTR WINAPI ConfigDlgProc(HANDLE hDlg, int Message, int Param1, LONG_PTR Param2) {
  // This runs inside the host's dialog loop: nothing may be thrown into it.
  // The default procedure's answer stands whenever our own handling does not
  // finish; 0 when even that failed.
  LONG_PTR standard = 0;
  // The default procedure runs first and in its own guard, so its answer is already kept if the
  // handling below throws.
  AnswerHost([&] {
    standard = FarDefDlgProc(hDlg, Message, Param1, Param2);
  });
  return AnswerHost<LONG_PTR>({standard, standard}, [&] {
    LONG_PTR result = standard;
    if (Message == DN_BTNCLICK) {
      TxxPluginOption* o = EntryOfItem(Param1);
      // The frame's coordinates count from the dialog's corner, so the screen position needs both:
      // rect.Left 10 and X1 3 put the editor's left edge at column 14.
      SMALL_RECT rect{};
      FarDialogItem frame{};
      // Check boxes send DN_BTNCLICK too, hence the test of the kind.
      if (o != nullptr && o->Kind == okEditorButton && FarDialogFrame(hDlg, rect, frame)) {
        // The editor covers the inside of the dialog's double box.
        EditInEditor(o->WorkValue, std::string(1, CfgLineSeparator), MsgText(o->CaptionMsg),
                     rect.Left + frame.X1 + 1, rect.Top + frame.Y1 + 1, rect.Left + frame.X2 - 1,
                     rect.Top + frame.Y2 - 1, 0, 0);
      }
    } else if (Message == DN_HELP) {
      // The topic must outlive this call: it is the table's own string.
      if (TxxPluginOption* o = EntryOfItem(Param1)) result = reinterpret_cast<LONG_PTR>(o->Name.c_str());
    }
    return result;
  });
}
