// The page: one document as readable text, written where the host asks for
// it.
#include "main/tplugin.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "config/config.h"
#include "main/oscall.h"
#include "mess/mess.h"
#include "xxlib/xxerror.h"
#include "xxlib/xxstr.h"

using oscall::RaiseLastError;
using oscall::TxxHandle;

namespace {

// Text of a fixed host buffer, up to its first zero byte.
std::string FixedText(const char* s, size_t size) {
  const void* z = std::memchr(s, 0, size);
  return std::string(s, z ? static_cast<size_t>(static_cast<const char*>(z) - s) : size);
}

// Writes all of Text: a page that could not be written whole is an error, not
// a page the host should show as if it were complete.
void WriteText(HANDLE h, const std::string& Text) {
  size_t done = 0;
  while (done < Text.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(Text.size() - done, 0x40000000));
    DWORD written = 0;
    if (!WriteFile(h, Text.data() + done, chunk, &written, nullptr)) {
      RaiseLastError("cannot write the page", std::string());
    }
    if (written == 0) throw EOSError("cannot write the page (disk full)", ERROR_DISK_FULL);
    done += written;
  }
}

}  // namespace

int TPlugin::RenderDoc(PluginPanelItem* Items, int ItemsNumber, const char* DestPath, int OpMode) {
  if (!(OpMode & (OPM_VIEW | OPM_EDIT)) || ItemsNumber != 1 || !Items) return 0;
  const int32_t W = AsInteger(Setting::DocTxtGlobalWidth, 0);
  const int32_t DW = AsInteger(Setting::DocTxtTagDescriptWidth, 15);
  const bool Long = DW > 20;
  const bool ShowSub = IsOn(Setting::DocTxtShowSubTags);

  std::string Path = DestPath ? std::string(DestPath) : std::string();
  if (Path.empty()) throw EAbort();
  const PluginPanelItem& Item = Items[0];
  const std::string Name = FixedText(Item.FindData.cFileName, sizeof(Item.FindData.cFileName));
  // The name comes from document data through a stored mask: it must not
  // reach outside the host's directory or name a device.
  if (!IsPlainFileName(Name)) throw EOSError("not a plain file name: " + Name, ERROR_INVALID_NAME);
  if (Path.back() != '\\') Path += '\\';
  Path += Name;

  HANDLE h = CreateFileA(Path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseLastError("cannot create ", Path);
  TxxHandle File(h);

  const intptr_t d = static_cast<intptr_t>(Item.UserData);
  if (d < 0 || static_cast<size_t>(d) >= Lines.size()) throw EAbort();

  int32_t ErrCount = 0;
  std::string E;
  ParseDoc(Lines[static_cast<size_t>(d)], ErrCount, E);

  const std::string CRLF = "\r\n";
  auto Descr = [&](const std::string& L, const std::string& S) {
    return PadRight(OemToAnsiStr(Trim(Long ? L : S)), DW, ' ');
  };
  auto WriteLine = [&](const std::string& Prefix, const std::string& Value) {
    std::string Line;
    Line.reserve(Prefix.size() + Value.size() + CRLF.size());
    Line += Prefix;
    Line += Value;
    if (W > 0) WrapLines(Line, W, static_cast<int32_t>(Prefix.size()), CRLF);
    Line += CRLF;
    WriteText(h, Line);
  };
  auto SectionTitle = [&](unsigned id) {
    const int32_t T = W > 0 ? W - 4 : 36;
    return "--" + CenterStr(OemToAnsiStr(MsgText(id)), T, '-') + "--" + CRLF;
  };

  std::string R;
  for (const TxxZvenTag& t : Tags) {
    WriteLine(" " + Descr(t.LDescr, t.SDescr) + " " + t.Code + ": ", t.Value);
    if (ShowSub || t.Code == "@@") {
      for (const TxxZvenSubTag& s : t.SubTags) WriteLine("   " + Descr(s.LDescr, s.SDescr) + " : ", s.Value);
    }
    if (!t.ErrText.empty()) R += t.Code + " - " + t.ErrText;
  }
  if (!E.empty()) WriteText(h, SectionTitle(MsgPageLineError) + OemToAnsiStr(E) + CRLF);
  if (!R.empty()) WriteText(h, SectionTitle(MsgPageTagErrors) + R);
  return 1;
}
