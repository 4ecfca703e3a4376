#include "main/tplugin.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "config/config.h"
#include "main/namemask.h"
#include "mess/mess.h"
#include "plugin/plugin.h"
#include "xxlib/xxerror.h"
#include "xxlib/xxstr.h"

PanelMode PanelModeRec = {};

namespace {

// Text of a fixed host buffer, up to its first zero byte.
std::string FixedText(const char* s, size_t size) {
  const void* z = std::memchr(s, 0, size);
  return std::string(s, z ? static_cast<size_t>(static_cast<const char*>(z) - s) : size);
}

// Position after the last "\" or ":" of a path, 0 when it has neither.
size_t NameStart(const std::string& Path) {
  const size_t p = Path.find_last_of("\\:");
  return p == std::string::npos ? 0 : p + 1;
}

// Closes a file however the operation that opened it ends.
class TxxHandle {
 public:
  explicit TxxHandle(HANDLE h) : H(h) {}
  ~TxxHandle() { CloseHandle(H); }
  TxxHandle(const TxxHandle&) = delete;
  TxxHandle& operator=(const TxxHandle&) = delete;
  HANDLE H;
};

// The system's error of the call that just failed; read before anything else
// can touch it.
[[noreturn]] void RaiseLastError(const char* What, const std::string& Name) {
  const DWORD code = GetLastError();
  throw EOSError(What + Name + " (system error " + IntToStr(code) + ")", code);
}

// Amounts are kept in hundredths; a negative amount reads as its sign and
// the text of its size.
std::string AmountText(int64_t Sum, int32_t Width) {
  std::string t = IntToStr(Sum);
  const bool Negative = t[0] == '-';
  if (Negative) t.erase(0, 1);
  if (t.size() == 1) t.insert(0, "00");
  else if (t.size() == 2) t.insert(0, "0");
  t.insert(t.size() - 2, ".");
  if (Negative) t.insert(0, "-");
  const size_t w = Width > 0 ? static_cast<size_t>(Width) : 18;
  if (Width > 0 && t.size() > w) return std::string(w, '*');
  if (t.size() < w) t.insert(0, w - t.size(), ' ');
  return t;
}

// The title of a column by its type: only the first character counts, and
// for "C" the second.
int TitleMsgFor(const std::string& Type) {
  if (Type.empty()) return -1;
  switch (Type[0]) {
    case 'N': return MsgColName;
    case 'S': return MsgColSize;
    case 'D': return MsgColDate;
    case 'Z': return MsgColError;
    case 'C':
      // C0 to C6 have their titles in a row.
      if (Type.size() >= 2 && Type[1] >= '0' && Type[1] <= '6') return MsgColAmount + (Type[1] - '0');
      return -1;
    default: return -1;
  }
}

// A document's local creation date as the host wants it: UTC, so that the
// host, which shows times in local time, shows the document's own date. The
// conversion asks the system for the zone rules each time, and a file holds
// few dates, so every listing remembers the dates it has converted.
class TxxItemTimes {
 public:
  FILETIME Get(const FILETIME& Local) {
    if (Local.dwLowDateTime == 0 && Local.dwHighDateTime == 0) return Local;
    const uint64_t Key = (static_cast<uint64_t>(Local.dwHighDateTime) << 32) | Local.dwLowDateTime;
    auto it = Known.find(Key);
    if (it != Known.end()) return it->second;
    FILETIME Utc{};
    if (!LocalFileTimeToFileTime(&Local, &Utc)) Utc = Local;
    Known.emplace(Key, Utc);
    return Utc;
  }

 private:
  std::unordered_map<uint64_t, FILETIME> Known;
};

constexpr int CustomColumns = 6;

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

std::string DictPathOf(const std::string& ModuleName) {
  return ModuleName.substr(0, NameStart(ModuleName)) + "zven3.ini";
}

// ------------------------------------------------------------ document file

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

// ------------------------------------------------------------ panel listing

// Every document is summarized without its tag records (the page builds
// those), and the items' texts come from one arena per listing.
int TPlugin::ListDocs(PluginPanelItem** Items, int* ItemsNumber, int OpMode) {
  if (OpMode & OPM_FIND) return 0;
  const size_t n = Lines.size();
  const int32_t Total = n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int32_t>(n);
  ProgressBegin(MsgText(MsgTitle), MsgText(MsgListing), Total);
  PluginPanelItem* Arr = nullptr;
  std::unique_ptr<TxxListArena> Texts;
  try {
    if (n > static_cast<size_t>(INT_MAX)) throw Exception("too many documents in " + FileName);
    NameMask = SettingText(Setting::PanelDocsDocNumberMask);
    const bool SizeAsSumma = IsOn(Setting::PanelDocsSizeAsSumma);
    if (n > 0) {
      Arr = static_cast<PluginPanelItem*>(std::calloc(n, sizeof(PluginPanelItem)));
      if (!Arr) throw std::bad_alloc();
      // Room for the listing's entry first: once the items are built,
      // handing them over cannot fail.
      ListTexts.reserve(ListTexts.size() + 1);
      Texts = std::make_unique<TxxListArena>();
    }
    *Items = Arr;
    *ItemsNumber = static_cast<int>(n);

    TxxZvenDocSummary Doc;
    std::string ErrText, Count;
    TxxItemTimes Times;
    std::string Args[NameMaskArgCount];
    for (size_t i = 0; i < n; ++i) {
      ProgressStep(static_cast<int32_t>(i + 1), true);
      Parser->SummarizeLine(Doc, Lines.View(i));
      ErrText = FaultText(Doc.Fault, Doc.FaultMessage);

      PluginPanelItem& Item = Arr[i];
      Args[0].assign(Doc.Signature);
      Args[1].assign(Doc.DocType);
      Args[2].assign(Doc.DocSubType);
      Args[3] = IntToStr(Doc.DocNumber);
      Args[4] = PadLeft(Args[3], 6, '0');
      const std::string Name = FormatNameMask(NameMask, Args, sizeof(Item.FindData.cFileName) - 1);
      std::memcpy(Item.FindData.cFileName, Name.data(), Name.size());

      // The host sorts and sums sizes as 64 bits, so an amount fills both
      // halves; a negative one has no size and keeps its low 32-bit pattern.
      if (SizeAsSumma) {
        const uint64_t Amount = static_cast<uint64_t>(Doc.Sum);
        Item.FindData.nFileSizeLow = static_cast<DWORD>(Amount);
        Item.FindData.nFileSizeHigh = Doc.Sum < 0 ? 0 : static_cast<DWORD>(Amount >> 32);
      } else {
        Item.FindData.nFileSizeLow = static_cast<DWORD>(Lines.Length(i));
        Item.FindData.nFileSizeHigh = 0;
      }
      const FILETIME t = Times.Get(Doc.CrDate);
      Item.FindData.ftCreationTime = t;
      Item.FindData.ftLastAccessTime = t;
      Item.FindData.ftLastWriteTime = t;
      Item.UserData = static_cast<DWORD_PTR>(i);

      Count = IntToStr(Doc.TagCount);
      if (Doc.ErrCount > 0) Count += "/" + IntToStr(Doc.ErrCount);
      // Amounts seldom repeat; the other texts mostly do and are shared.
      char** Cols = Texts->Pointers(CustomColumns);
      Cols[0] = Texts->Copy(AmountText(Doc.Sum, AmountWidth));
      Cols[1] = Texts->Shared(Doc.CrClCode);
      Cols[2] = Texts->Shared(Doc.SdClCode);
      Cols[3] = Texts->Shared(Doc.RcClCode);
      Cols[4] = Texts->Shared(Count);
      Cols[5] = Texts->Shared(ErrText.empty() ? " " : "!");
      Item.CustomColumnData = Cols;
      Item.CustomColumnNumber = CustomColumns;
      Item.Description = Texts->Shared(ErrText);
    }
    ProgressEnd();
  } catch (...) {
    ProgressEnd();
    // The host does not take a list with the answer 0, so nothing built may
    // stay behind.
    std::free(Arr);
    *Items = nullptr;
    *ItemsNumber = 0;
    throw;
  }
  if (Arr) ListTexts.emplace_back(Arr, std::move(Texts));
  ListState = 1;
  return 1;
}

void TPlugin::FreeDocList(PluginPanelItem* Items, int ItemsNumber) {
  if (!Items || ItemsNumber == 0 || ListState != 1) return;
  for (auto it = ListTexts.begin(); it != ListTexts.end(); ++it) {
    if (it->first != Items) continue;
    ListTexts.erase(it);
    std::free(Items);
    ListState = 2;
    return;
  }
}

// ------------------------------------------------------------ panel view mode

void TPlugin::DescribePanel(OpenPluginInfo* Info) {
  if (State == 2 || !Info) return;
  try {
    Info->StructSize = sizeof(OpenPluginInfo);
    Info->Flags = OPIF_ADDDOTS | OPIF_SHOWRIGHTALIGNNAMES | OPIF_SHOWPRESERVECASE;
    Info->HostFile = FileName.c_str();
    Info->PanelTitle = Title.c_str();
    Info->StartSortMode = SM_UNSORTED;
    Info->StartSortOrder = 0;
    SetColTypes(SettingText(Setting::PanelDocsColumnTypes));
    SetColWidths(SettingText(Setting::PanelDocsColumnWidths));
    RefreshColTitles();

    const std::string ST = SettingText(Setting::PanelDocsStatusTypes);
    if (ST != StatusTypes) StatusTypes = ST;
    const std::string SW = SettingText(Setting::PanelDocsStatusWidths);
    if (SW != StatusWidths) StatusWidths = SW;
    PanelModeRec = PanelMode{};
    PanelModeRec.ColumnTypes = ColTypes.c_str();
    PanelModeRec.ColumnWidths = ColWidths.c_str();
    PanelModeRec.ColumnTitles = ColTitles.get();
    PanelModeRec.StatusColumnTypes = StatusTypes.c_str();
    PanelModeRec.StatusColumnWidths = StatusWidths.c_str();
    PanelModeRec.FullScreen = IsOn(Setting::PanelDocsFullScreen) ? -1 : 0;
    PanelModeRec.DetailedStatus = 0;
    PanelModeRec.AlignExtensions = 0;
    PanelModeRec.CaseConversion = 0;

    Info->PanelModesArray = &PanelModeRec;
    Info->PanelModesNumber = 1;
    Info->StartPanelMode = '0';
  } catch (...) {
    // The host asks again on its next redraw; a half-filled record is all it
    // can get now.
  }
}

// A new column text is kept only once the tables are rebuilt for it: after a
// failed rebuild the text differs again, so the next call rebuilds.
void TPlugin::SetColTypes(const std::string& Text) {
  if (Text == ColTypes) return;
  std::string Old = Text;
  ColTypes.swap(Old);
  try {
    UpdateColumns();
  } catch (...) {
    ColTypes.swap(Old);
    throw;
  }
}

void TPlugin::SetColWidths(const std::string& Text) {
  if (Text == ColWidths) return;
  std::string Old = Text;
  ColWidths.swap(Old);
  try {
    UpdateColumns();
  } catch (...) {
    ColWidths.swap(Old);
    throw;
  }
}

void TPlugin::UpdateColumns() {
  // The tables are built aside and put in place at the end, where nothing
  // can fail: a failure half way leaves the old ones, each as long as the
  // title count says.
  const xx::CharSet NoChars;
  const xx::CharSet Comma{','};
  std::string Work = ColTypes;
  int32_t Count = 1;
  for (char c : ColTypes) Count += c == ',';
  std::unique_ptr<const char*[]> Titles(new const char*[static_cast<size_t>(Count)]());
  std::vector<int> Msgs(static_cast<size_t>(Count), -1);
  std::vector<std::string> Texts(static_cast<size_t>(Count));
  int32_t Amount = -1;
  for (int32_t j = 0; j < Count; ++j) {
    const std::string Type = Trim(ExtractToken(Work, NoChars, Comma, true));
    Msgs[static_cast<size_t>(j)] = TitleMsgFor(Type);
    if (Type.compare(0, 2, "C0") == 0) Amount = j;
  }
  for (size_t k = 0; k < Texts.size(); ++k) {
    if (Msgs[k] >= 0) Texts[k] = MsgText(static_cast<unsigned>(Msgs[k]));
    Titles[k] = Texts[k].c_str();
  }
  int32_t Width = AmountWidth;
  if (Amount != -1) {
    Work = ColWidths;
    std::string Token;
    for (int32_t j = 0; j <= Amount; ++j) Token = ExtractToken(Work, NoChars, Comma, true);
    int32_t W = 0;
    Width = TryStrToInt(Trim(Token), W) ? W : -1;
  }
  // Swapping the vectors moves no string, so the titles keep pointing at
  // their texts.
  ColTitles.swap(Titles);
  ColTitleCount = Count;
  ColTitleMsgs.swap(Msgs);
  ColTitleTexts.swap(Texts);
  AmountCol = Amount;
  AmountWidth = Width;
}

void TPlugin::RefreshColTitles() {
  for (int32_t j = 0; j < ColTitleCount && ColTitles; ++j) {
    const size_t k = static_cast<size_t>(j);
    const std::string Text = ColTitleMsgs[k] < 0 ? std::string() : MsgText(static_cast<unsigned>(ColTitleMsgs[k]));
    if (Text != ColTitleTexts[k]) ColTitleTexts[k] = Text;
    ColTitles[k] = ColTitleTexts[k].c_str();
  }
}

// ------------------------------------------------------------ rendering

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
