// The panel's view mode: the host's description of the panel, the column
// titles and the width of the amount column.
#include "main/tplugin.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "mess/mess.h"
#include "xxlib/xxstr.h"

PanelMode PanelModeRec = {};

namespace {

// The widest amount text a listing pads to: no screen is wider, and a width
// saved as 2147483647 would otherwise ask for 2 GB of blanks for each item.
constexpr int32_t kMostAmountWidth = 255;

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

}  // namespace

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
    Width = TryStrToInt(Trim(Token), W) ? std::min(W, kMostAmountWidth) : -1;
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
