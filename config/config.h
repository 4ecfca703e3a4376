// The module's settings: the table of config/cfgtable.h with its values,
// kept in the registry below the host's plugin key, read by name, and edited
// in dialogs generated from the table itself.
#ifndef JX_CONFIG_CONFIG_H
#define JX_CONFIG_CONFIG_H

#include <cstdint>
#include <string>
#include <vector>

#include "config/cfgtable.h"
#include "far/far.h"

// One entry of the running table: its compiled-in row, the current value,
// and what a running settings dialog keeps with it.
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

using TxxPluginOptions = std::vector<TxxPluginOption>;

// The module's settings, one entry per row of CfgTable, holding the defaults
// from load time on. Changed only by LoadOptions and by an accepted settings
// dialog (and by tests, which may put a table of their own in its place and
// restore it afterwards).
extern TxxPluginOptions CfgOptions;

// The entries from First to Last, both inclusive.
struct TxxCfgRange {
  int32_t First;
  int32_t Last;
};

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

// How the module reads its settings: the value as it stands; on when it is
// not blank; the trimmed value read as an integer, Default when it cannot be.
std::string SettingText(TxxSettingName Name);
bool IsOn(TxxSettingName Name);
int32_t AsInteger(TxxSettingName Name, int32_t Default);

// The entry of the setting Name in the running table; raises Exception when
// the table has none (a table of a test's own).
TxxPluginOption& CfgOption(TxxSettingName Name);

// The entries of the group headed by the caption Heading: from the heading
// up to the entry before the next heading, or to the end of the table.
// Raises Exception when no heading has that caption.
TxxCfgRange CfgGroup(TxxMsgId Heading);

// The whole running table.
TxxCfgRange CfgAll();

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
