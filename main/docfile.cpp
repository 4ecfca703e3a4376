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
  Lines.TakeHeader(HeaderLine);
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
  TxxFileBytes File = ReadWholeFile(FileName);
  if (File.Failed) oscall::RaiseError(File.Failed, FileName, File.Error);
  Lines.Assign(std::move(File.Data), File.Size);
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
