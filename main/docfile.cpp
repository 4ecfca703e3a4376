// The documents file: read whole into its lines, the header and the "EOF"
// line, the panel's title, the dictionary beside the module, and one document
// parsed with a readable error text.
#include "main/tplugin.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "main/oscall.h"
#include "mess/mess.h"
#include "plugin/plugin.h"
#include "xxlib/xxerror.h"
#include "xxlib/xxstr.h"

using oscall::RaiseLastError;
using oscall::TxxHandle;

namespace {

// Position after the last "\" or ":" of a path, 0 when it has neither.
size_t NameStart(const std::string& Path) {
  const size_t p = Path.find_last_of("\\:");
  return p == std::string::npos ? 0 : p + 1;
}

}  // namespace

std::string DictPathOf(const std::string& ModuleName) {
  return ModuleName.substr(0, NameStart(ModuleName)) + "zven3.ini";
}

TPlugin::TPlugin(const std::string& AFileName) {
  State = 1;
  ListState = 0;
  AmountCol = -1;
  FileName = AFileName;
  LoadLines();
  if (!Lines.empty()) {
    HeaderLine = Lines[0];
    Lines.PopFront();
    for (size_t i = 0; i < Lines.size(); ++i) {
      if (Lines.View(i).substr(0, 3) == "EOF") {
        Lines.Truncate(i);
        break;
      }
    }
  }
  // The host shows the title in its own code page, as it handed the name
  // over; the header is file text in the ANSI page.
  Title = FileName.substr(NameStart(FileName)) + " [" + AnsiToOemStr(HeaderLine) + "]";
  Parser = std::make_unique<TxxZvenParser>(DictPathOf(FarModuleName()));
}

TPlugin::~TPlugin() {
  State = 2;
  Parser.reset();
  ColTitles.reset();
  ColTitleCount = 0;
}

void TPlugin::LoadLines() {
  HANDLE h = CreateFileA(FileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseLastError("cannot open ", FileName);
  TxxHandle File(h);
  DWORD High = 0;
  SetLastError(NO_ERROR);
  const DWORD Low = GetFileSize(h, &High);
  if (Low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) RaiseLastError("cannot read ", FileName);
  const uint64_t Size = (static_cast<uint64_t>(High) << 32) | Low;
  if (Size >= SIZE_MAX) throw std::bad_alloc();
  std::unique_ptr<char[]> Buf(new char[static_cast<size_t>(Size) + 1]);
  size_t Got = 0;
  while (Got < Size) {
    const DWORD Chunk = static_cast<DWORD>(std::min<uint64_t>(Size - Got, 0x40000000));
    DWORD Read = 0;
    if (!ReadFile(h, Buf.get() + Got, Chunk, &Read, nullptr)) RaiseLastError("cannot read ", FileName);
    if (Read == 0) break;
    Got += Read;
  }
  Lines.Assign(std::move(Buf), Got);
}

std::string TPlugin::FaultText(TxxZvenFault Fault, std::string_view Message) const {
  TxxMsgId id = MsgNotZvenString;
  switch (Fault) {
    case TxxZvenFault::None:
      return std::string();
    case TxxZvenFault::NotZvenString:
      id = MsgNotZvenString;
      break;
    case TxxZvenFault::BadEndOfZvenString:
      id = MsgBadEndOfZvenString;
      break;
    case TxxZvenFault::BadTagLength:
      id = MsgBadTagLength;
      break;
    case TxxZvenFault::BadTagLengthDefine:
      id = MsgBadTagLengthDefine;
      break;
  }
  return MsgText(id) + ": " + AnsiToOemStr(std::string(Message));
}

void TPlugin::ParseDoc(const std::string& Line, int32_t& ErrCount, std::string& ErrText) {
  ErrText.clear();
  try {
    Parser->ParseLine(Tags, ErrCount, DocInfo, Line);
  } catch (const EZvenParseError_NotZvenString& e) {
    ErrText = FaultText(TxxZvenFault::NotZvenString, e.Msg());
  } catch (const EZvenParseError_BadEndOfZvenString& e) {
    ErrText = FaultText(TxxZvenFault::BadEndOfZvenString, e.Msg());
  } catch (const EZvenParseError_BadTagLength& e) {
    ErrText = FaultText(TxxZvenFault::BadTagLength, e.Msg());
  } catch (const EZvenParseError_BadTagLengthDefine& e) {
    ErrText = FaultText(TxxZvenFault::BadTagLengthDefine, e.Msg());
  }
}
