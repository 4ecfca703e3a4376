// The option table and its persistence in the registry.
#include "config/config.h"

#include <windows.h>

#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "mess/mess.h"
#include "plugin/plugin.h"
#include "xxlib/xxerror.h"
#include "xxlib/xxstr.h"

namespace {

TxxPluginOptions OptionsOf(const TxxOptionRow* rows, size_t count) {
  TxxPluginOptions options;
  options.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const TxxOptionRow& r = rows[i];
    options.push_back({r.Kind, r.CaptionMsg, r.LabelWidth, r.Name, r.Value, r.EditWidth, r.Mask, r.Disabled, -1, ""});
  }
  return options;
}

}  // namespace

TxxPluginOptions CfgOptions = OptionsOf(CfgTable, std::size(CfgTable));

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
             {MsgText(MsgTitle), "internal error in function CfgParam", "unknown ParamName:", ParamName},
             FMSG_WARNING | FMSG_MB_OK, 0);
  return std::string();
}

std::string SettingText(TxxSettingName Name) { return CfgParam(Name.Text); }

bool IsOn(TxxSettingName Name) { return !IsBlank(CfgParam(Name.Text)); }

int32_t AsInteger(TxxSettingName Name, int32_t Default) { return StrToIntDef(Trim(CfgParam(Name.Text)), Default); }

TxxPluginOption& CfgOption(TxxSettingName Name) {
  for (TxxPluginOption& o : CfgOptions)
    if (o.Name == Name.Text) return o;
  throw Exception(std::string("no setting ") + Name.Text + " in the table");
}

TxxCfgRange CfgGroup(TxxMsgId Heading) {
  const int32_t count = static_cast<int32_t>(CfgOptions.size());
  for (int32_t i = 0; i < count; ++i) {
    const TxxPluginOption& o = CfgOptions[static_cast<size_t>(i)];
    if (o.Kind != okGroup || o.CaptionMsg != Heading) continue;
    int32_t last = i + 1;
    while (last < count && CfgOptions[static_cast<size_t>(last)].Kind != okGroup) ++last;
    return {i, last - 1};
  }
  throw Exception("no settings group with caption " + IntToStr(static_cast<int64_t>(Heading)));
}

TxxCfgRange CfgAll() { return {0, static_cast<int32_t>(CfgOptions.size()) - 1}; }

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
  const int64_t end = static_cast<int64_t>(CfgOptions.size()) - 1;
  int64_t to = Last < end ? Last : end;
  for (int64_t i = from; i <= to; ++i) {
    const TxxPluginOption& o = CfgOptions[static_cast<size_t>(i)];
    if (o.Name.empty()) continue;
    // The terminating zero is part of a stored string; one value failing
    // does not keep the others from being written.
    RegSetValueExA(key.Key, o.Name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(o.Value.c_str()),
                   static_cast<DWORD>(o.Value.size() + 1));
  }
}
