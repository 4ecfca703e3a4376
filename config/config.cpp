// The option table and its persistence in the registry.
#include "config/config.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <vector>

#include "mess/mess.h"
#include "plugin/plugin.h"
#include "xxlib/xxstr.h"

TxxPluginOptions CfgOptions = {{
    // Kind, CaptionMsg, LabelWidth, Name, Value, EditWidth, Mask, Disabled, ItemIndex, WorkValue
    {okGroup, 21, 60, "", "", 0, "", false, -1, ""},
    {okCheckBox, 22, 56, "Allow_OPEN_FILE", "+", 0, "", false, -1, ""},
    {okCheckBox, 23, 56, "Allow_OPEN_DISKMENU", "", 0, "", true, -1, ""},
    {okCheckBox, 24, 56, "Allow_OPEN_PLUGINSMENU", "", 0, "", true, -1, ""},
    {okCheckBox, 25, 56, "Allow_OPEN_EDITOR", "", 0, "", true, -1, ""},
    {okCheckBox, 26, 56, "Allow_OPEN_VIEWER", "", 0, "", true, -1, ""},
    {okCheckBox, 27, 56, "Allow_OPEN_FINDLIST", "", 0, "", true, -1, ""},
    {okCheckBox, 28, 56, "Allow_OPEN_SHORTCUT", "", 0, "", true, -1, ""},
    {okCheckBox, 29, 56, "Allow_OPEN_COMMANDLINE", "", 0, "", false, -1, ""},
    {okEdit, 30, 33, "CommandPrefix", "zven:", 20, "", false, -1, ""},
    {okGroup, 31, 55, "", "", 0, "", false, -1, ""},
    {okEdit, 32, 35, "PanelDocsDocNumberMask", "%4:s.%1:3s(%2:1s)", 25, "", false, -1, ""},
    {okCheckBox, 33, 50, "PanelDocsSizeAsSumma", "", 0, "", false, -1, ""},
    {okCheckBox, 34, 50, "PanelDocsFullScreen", "", 0, "", false, -1, ""},
    {okSeparator, 35, 0, "", "", 0, "", false, -1, ""},
    {okEdit, 36, 20, "PanelDocsColumnTypes", "N,C0,D,C4,C5", 30, "", false, -1, ""},
    {okEdit, 37, 20, "PanelDocsColumnWidths", "13,13,5,0,1", 30, "", false, -1, ""},
    {okSeparator, 38, 0, "", "", 0, "", false, -1, ""},
    {okEdit, 39, 20, "PanelDocsStatusTypes", "N,C0,D,C4", 30, "", false, -1, ""},
    {okEdit, 40, 20, "PanelDocsStatusWidths", "13,13,5,0", 30, "", false, -1, ""},
    {okGroup, 47, 55, "", "", 0, "", false, -1, ""},
    {okCheckBox, 48, 56, "DocTxtShowSubTags", "", 0, "", false, -1, ""},
    // Three characters, a blank and two digits, to fill the masked field.
    {okEdit, 49, 50, "DocTxtGlobalWidth", " 78", 3, "###", false, -1, ""},
    {okEdit, 50, 50, "DocTxtTagDescriptWidth", " 15", 3, "###", false, -1, ""},
}};

namespace {

// The settings key below HKEY_CURRENT_USER: the host's plugin key, then
// "JX-ZVEN".
std::string SettingsKeyPath() { return FarRootKey() + "\\" + CfgRegSubKey; }

// Closes the settings key on every way out.
class KeyGuard {
 public:
  KeyGuard() = default;
  ~KeyGuard() {
    if (Key != nullptr) RegCloseKey(Key);
  }
  KeyGuard(const KeyGuard&) = delete;
  KeyGuard& operator=(const KeyGuard&) = delete;
  HKEY Key = nullptr;
};

// The stored text of one value, or false when it is missing, not a string or
// cannot be read. The size the store reports is all we trust: the text ends at
// its first zero byte, or at that size when it has none.
bool ReadStoredString(HKEY key, const std::string& name, std::string& text) {
  DWORD type = REG_NONE, size = 0;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
    return false;
  std::vector<char> buffer;
  try {
    buffer.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  DWORD got = size;
  LPBYTE data = size != 0 ? reinterpret_cast<LPBYTE>(buffer.data()) : nullptr;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, data, &got) != ERROR_SUCCESS || type != REG_SZ)
    return false;
  size_t limit = got < size ? got : size;
  text.assign(buffer.data(), limit != 0 ? strnlen(buffer.data(), limit) : 0);
  return true;
}

}  // namespace

std::string CfgParam(const std::string& ParamName) {
  for (const TxxPluginOption& o : CfgOptions)
    if (o.Name == ParamName) return o.Value;
  FarMessage("Configure",
             {MsgText(0), "internal error in function CfgParam", "unknown ParamName:", ParamName},
             FMSG_WARNING | FMSG_MB_OK, 0);
  return std::string();
}

void LoadOptions() {
  KeyGuard key;
  if (RegOpenKeyExA(CfgRegRoot, SettingsKeyPath().c_str(), 0, KEY_QUERY_VALUE, &key.Key) != ERROR_SUCCESS)
    return;
  for (TxxPluginOption& o : CfgOptions) {
    if (o.Name.empty()) continue;
    std::string text;
    // An empty stored string is a value like any other: it turns a default
    // "+" off.
    if (ReadStoredString(key.Key, o.Name, text)) o.Value = text;
  }
}

void SaveOptions(int32_t First, int32_t Last) {
  KeyGuard key;
  DWORD disposition = 0;
  if (RegCreateKeyExA(CfgRegRoot, SettingsKeyPath().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                      nullptr, &key.Key, &disposition) != ERROR_SUCCESS)
    return;
  int64_t from = First < 0 ? 0 : First;
  int64_t to = Last < CfgOptionCount - 1 ? Last : CfgOptionCount - 1;
  for (int64_t i = from; i <= to; ++i) {
    const TxxPluginOption& o = CfgOptions[static_cast<size_t>(i)];
    if (o.Name.empty()) continue;
    // The terminating zero is part of a stored string; one value failing
    // does not keep the others from being written.
    RegSetValueExA(key.Key, o.Name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(o.Value.c_str()),
                   static_cast<DWORD>(o.Value.size() + 1));
  }
}
