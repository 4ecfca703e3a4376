// The settings table as compiled in: every setting's name, and one row per
// entry with its kind, caption, dialog geometry and default. Everything else
// (the menu of groups, the dialogs, loading and saving, the dist check of the
// language and help files) is driven by these rows. This header needs nothing
// but the message ids, so tools can read the table without the module.
#ifndef JX_CONFIG_CFGTABLE_H
#define JX_CONFIG_CFGTABLE_H

#include <cstdint>

#include "mess/msgid.h"

// What an entry is, and so how the settings dialog shows it.
enum TxxOptionKind : uint8_t {
  okGroup = 0,         // group heading: a group menu item, part of the dialog title; no value
  okSeparator = 1,     // separator line with the caption in it; no value
  okText = 2,          // a line of text; no value
  okCheckBox = 3,      // value "+" (on) or empty (off)
  okEdit = 4,          // caption and edit field on one line
  okEditBelow = 5,     // caption, and the edit field on the next line
  okEditorButton = 6,  // button that opens the (multi-line) value in the host editor
};

// A setting's name, as the registry and the help file know it. Only the
// names below exist, so a misspelt one does not compile.
struct TxxSettingName {
  const char* Text;
};

namespace Setting {
constexpr TxxSettingName Allow_OPEN_FILE{"Allow_OPEN_FILE"};
constexpr TxxSettingName Allow_OPEN_DISKMENU{"Allow_OPEN_DISKMENU"};
constexpr TxxSettingName Allow_OPEN_PLUGINSMENU{"Allow_OPEN_PLUGINSMENU"};
constexpr TxxSettingName Allow_OPEN_EDITOR{"Allow_OPEN_EDITOR"};
constexpr TxxSettingName Allow_OPEN_VIEWER{"Allow_OPEN_VIEWER"};
constexpr TxxSettingName Allow_OPEN_FINDLIST{"Allow_OPEN_FINDLIST"};
constexpr TxxSettingName Allow_OPEN_SHORTCUT{"Allow_OPEN_SHORTCUT"};
constexpr TxxSettingName Allow_OPEN_COMMANDLINE{"Allow_OPEN_COMMANDLINE"};
constexpr TxxSettingName CommandPrefix{"CommandPrefix"};
constexpr TxxSettingName PanelDocsDocNumberMask{"PanelDocsDocNumberMask"};
constexpr TxxSettingName PanelDocsSizeAsSumma{"PanelDocsSizeAsSumma"};
constexpr TxxSettingName PanelDocsFullScreen{"PanelDocsFullScreen"};
constexpr TxxSettingName PanelDocsColumnTypes{"PanelDocsColumnTypes"};
constexpr TxxSettingName PanelDocsColumnWidths{"PanelDocsColumnWidths"};
constexpr TxxSettingName PanelDocsStatusTypes{"PanelDocsStatusTypes"};
constexpr TxxSettingName PanelDocsStatusWidths{"PanelDocsStatusWidths"};
constexpr TxxSettingName DocTxtShowSubTags{"DocTxtShowSubTags"};
constexpr TxxSettingName DocTxtGlobalWidth{"DocTxtGlobalWidth"};
constexpr TxxSettingName DocTxtTagDescriptWidth{"DocTxtTagDescriptWidth"};
}  // namespace Setting

// One compiled-in entry; the fields of TxxPluginOption that do not change
// while a dialog runs. Name, Value and Mask are never null.
struct TxxOptionRow {
  TxxOptionKind Kind;
  TxxMsgId CaptionMsg;
  int32_t LabelWidth;
  const char* Name;
  const char* Value;
  int32_t EditWidth;
  const char* Mask;
  bool Disabled;
};

// How a check box starts, and whether the user may change an entry.
enum TxxCheck : bool { Off = false, On = true };
enum TxxShown : bool { Enabled = false, Greyed = true };

// The rows, each made by what it is.
constexpr TxxOptionRow Group(TxxMsgId title, int32_t labelWidth) {
  return {okGroup, title, labelWidth, "", "", 0, "", false};
}
constexpr TxxOptionRow Separator(TxxMsgId caption) { return {okSeparator, caption, 0, "", "", 0, "", false}; }
constexpr TxxOptionRow CheckBox(TxxSettingName name, TxxMsgId label, int32_t labelWidth, TxxCheck start,
                                TxxShown shown = Enabled) {
  return {okCheckBox, label, labelWidth, name.Text, start == On ? "+" : "", 0, "", shown == Greyed};
}
constexpr TxxOptionRow Edit(TxxSettingName name, TxxMsgId label, int32_t labelWidth, const char* start,
                            int32_t editWidth) {
  return {okEdit, label, labelWidth, name.Text, start, editWidth, "", false};
}
// An edit field that takes only what the host's edit mask lets through; the
// default fills the field.
constexpr TxxOptionRow MaskedEdit(TxxSettingName name, TxxMsgId label, int32_t labelWidth, const char* start,
                                  int32_t editWidth, const char* mask) {
  return {okEdit, label, labelWidth, name.Text, start, editWidth, mask, false};
}

// The shipped table, in dialog order: a group runs from its heading to the
// next one.
inline constexpr TxxOptionRow CfgTable[] = {
    Group(MsgGroupOpening, 60),
    CheckBox(Setting::Allow_OPEN_FILE, MsgAllowOpenFile, 56, On),
    CheckBox(Setting::Allow_OPEN_DISKMENU, MsgAllowOpenDiskMenu, 56, Off, Greyed),
    CheckBox(Setting::Allow_OPEN_PLUGINSMENU, MsgAllowOpenPluginsMenu, 56, Off, Greyed),
    CheckBox(Setting::Allow_OPEN_EDITOR, MsgAllowOpenEditor, 56, Off, Greyed),
    CheckBox(Setting::Allow_OPEN_VIEWER, MsgAllowOpenViewer, 56, Off, Greyed),
    CheckBox(Setting::Allow_OPEN_FINDLIST, MsgAllowOpenFindList, 56, Off, Greyed),
    CheckBox(Setting::Allow_OPEN_SHORTCUT, MsgAllowOpenShortcut, 56, Off, Greyed),
    CheckBox(Setting::Allow_OPEN_COMMANDLINE, MsgAllowOpenCommandLine, 56, Off),
    Edit(Setting::CommandPrefix, MsgCommandPrefix, 33, "zven:", 20),

    Group(MsgGroupPanel, 55),
    Edit(Setting::PanelDocsDocNumberMask, MsgDocNumberMask, 35, "%4:s.%1:3s(%2:1s)", 25),
    CheckBox(Setting::PanelDocsSizeAsSumma, MsgSizeAsSumma, 50, Off),
    CheckBox(Setting::PanelDocsFullScreen, MsgFullScreen, 50, Off),
    Separator(MsgLineColumns),
    Edit(Setting::PanelDocsColumnTypes, MsgColumnTypes, 20, "N,C0,D,C4,C5", 30),
    Edit(Setting::PanelDocsColumnWidths, MsgColumnWidths, 20, "13,13,5,0,1", 30),
    Separator(MsgLineStatus),
    Edit(Setting::PanelDocsStatusTypes, MsgStatusTypes, 20, "N,C0,D,C4", 30),
    Edit(Setting::PanelDocsStatusWidths, MsgStatusWidths, 20, "13,13,5,0", 30),

    Group(MsgGroupDocTxt, 55),
    CheckBox(Setting::DocTxtShowSubTags, MsgShowSubTags, 56, Off),
    // Three characters, a blank and two digits, to fill the masked field.
    MaskedEdit(Setting::DocTxtGlobalWidth, MsgGlobalWidth, 50, " 78", 3, "###"),
    MaskedEdit(Setting::DocTxtTagDescriptWidth, MsgTagDescriptWidth, 50, " 15", 3, "###"),
};

#endif  // JX_CONFIG_CFGTABLE_H
