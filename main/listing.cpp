// The panel's listing: one host item per document under the progress box,
// and the release of the list the host hands back.
#include "main/tplugin.h"

#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

#include "config/config.h"
#include "main/namemask.h"
#include "mess/mess.h"
#include "plugin/plugin.h"
#include "xxlib/xxerror.h"
#include "xxlib/xxstr.h"

namespace {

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

}  // namespace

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
