// The module's settings: one fixed table of entries with their compiled-in
// defaults, kept in the registry below the host's plugin key, read by name,
// and edited in dialogs generated from the table itself.
#ifndef JX_CONFIG_CONFIG_H
#define JX_CONFIG_CONFIG_H

#include <array>
#include <cstdint>
#include <string>

#include "far/far.h"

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

struct TxxPluginOption {
  TxxOptionKind Kind = okGroup;
  uint8_t CaptionMsg = 0;  // message id of the caption (a group's name for okGroup)
  int32_t LabelWidth = 0;  // caption padded or cut to this width; 0: its own length
  std::string Name;        // registry value name and CfgParam key; empty: no value
  std::string Value;       // the current value; compiled in: the default
  int32_t EditWidth = 0;   // width of the edit field (kinds 4, 5) or the editor button (6)
  std::string Mask;        // host edit mask; empty: a plain edit field
  bool Disabled = false;   // shown greyed, so that the user cannot change it
  int32_t ItemIndex = -1;  // dialog item holding the value while a settings dialog runs
  std::string WorkValue;   // the value edited through an editor button during a dialog run
};

constexpr int32_t CfgOptionCount = 24;
using TxxPluginOptions = std::array<TxxPluginOption, CfgOptionCount>;

// The module's settings, holding the defaults from load time on. Changed only
// by LoadOptions and by an accepted settings dialog (and by tests, which may
// put a table of their own in its place and restore it afterwards).
extern TxxPluginOptions CfgOptions;

// Joins the lines of a multi-line value (kind 6).
constexpr char CfgLineSeparator = '\x0C';
inline const HKEY CfgRegRoot = HKEY_CURRENT_USER;
constexpr char CfgRegSubKey[] = "JX-ZVEN";
constexpr int32_t CfgMarginX = 3;
constexpr int32_t CfgMarginY = 1;
// The single horizontal box line of the OEM code page.
constexpr char CfgBoxChar = '\xC4';

// The value of the entry named ParamName (exact, case-sensitive). A name that
// no entry has is a programming error: a warning box says so, and the result
// is the empty string.
std::string CfgParam(const std::string& ParamName);

// Overlays the table with the string values stored under the host's plugin
// key. Anything missing, unreadable or not a string keeps its value; nothing
// is reported.
void LoadOptions();

// Writes the named entries from First to Last (inclusive; indexes outside the
// table are skipped) as strings. Failures are not reported.
void SaveOptions(int32_t First, int32_t Last);

// The group menu: shows a settings dialog for the chosen group until the user
// cancels the menu.
void ConfigMenu();

// One settings dialog over the entries First to Last. Its first button
// accepts and stores, the second accepts for the running host only, the third
// (and Esc) drops every change.
void ConfigDialog(int32_t First, int32_t Last);

// Dialog procedure of the settings dialog: editor buttons open their value in
// the host editor, and help on an option's item asks for the topic named like
// the option.
LONG_PTR WINAPI ConfigDlgProc(HANDLE hDlg, int Message, int Param1, LONG_PTR Param2);

#endif  // JX_CONFIG_CONFIG_H
