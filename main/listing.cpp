// The panel's listing: one host item per document under the progress box,
// and the release of the list the host hands back.
#include "main/tplugin.h"

#include <windows.h>

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

#include "config/config.h"
#include "main/namemask.h"
#include "mess/mess.h"
#include "plugin/plugin.h"
#include "xxlib/xxerror.h"
#include "xxlib/xxstr.h"

namespace {

// Amounts are kept in hundredths; a negative amount reads as its sign and
// the text of its size. A document with an amount tag that cannot be read
// (Readable false) has no amount, whatever other amount tag it holds: "?"
// stands for it, never a figure. Written into Out, whose storage a listing
// reuses.
void AmountText(std::string& Out, int64_t Sum, bool Readable, int32_t Width) {
  char buf[32];
  char* const e = buf + sizeof buf;
  char* p = e;
  if (!Readable) {
    *--p = '?';
  } else {
    uint64_t v = Sum < 0 ? 0 - static_cast<uint64_t>(Sum) : static_cast<uint64_t>(Sum);
    // At least three digits, the point before the last two.
    for (int k = 1; v != 0 || k <= 3; ++k) {
      *--p = static_cast<char>('0' + v % 10);
      v /= 10;
      if (k == 2) *--p = '.';
    }
    if (Sum < 0) *--p = '-';
  }
  const size_t len = static_cast<size_t>(e - p);
  const size_t w = Width > 0 ? static_cast<size_t>(Width) : 18;
  // The text mostly keeps its width from one item to the next, and then
  // Out's bytes are simply overwritten.
  if (Width > 0 && len > w) {
    Out.resize(w);
    std::memset(&Out[0], '*', w);
  } else {
    const size_t pad = len < w ? w - len : 0;
    Out.resize(pad + len);
    std::memset(&Out[0], ' ', pad);
    std::memcpy(&Out[pad], p, len);
  }
}

// The decimal text of v after Out's text.
void AppendInt(std::string& Out, int64_t v) {
  char buf[24];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
  Out.append(buf, static_cast<size_t>(r.ptr - buf));
}

// The room an item's own record leaves after its name: the host reads
// cFileName up to its zero byte, and the bytes after it are the module's
// until the list is freed, as the rest of the record is. The column pointers
// and the amount are kept there when they fit, so that a listing takes no
// memory of its own for them; what does not fit goes to the listing's
// arena.
class TxxItemRoom {
 public:
  TxxItemRoom(PluginPanelItem& Item, size_t NameLen)
      : Next(Item.FindData.cFileName + NameLen + 1), End(Item.FindData.cFileName + sizeof(Item.FindData.cFileName)) {}
  char** Pointers(size_t Count, TxxListArena& Arena) {
    const size_t size = Count * sizeof(char*);
    const uintptr_t at = reinterpret_cast<uintptr_t>(Next);
    const size_t pad = (alignof(char*) - at % alignof(char*)) % alignof(char*);
    if (static_cast<size_t>(End - Next) < pad + size) return Arena.Pointers(Count);
    char* p = Next + pad;
    Next = p + size;
    return reinterpret_cast<char**>(p);
  }
  char* Copy(std::string_view Text, TxxListArena& Arena) {
    if (static_cast<size_t>(End - Next) < Text.size() + 1) return Arena.Copy(Text);
    char* p = Next;
    if (!Text.empty()) std::memcpy(p, Text.data(), Text.size());
    p[Text.size()] = '\0';
    Next = p + Text.size() + 1;
    return p;
  }

 private:
  char* Next;
  char* const End;
};

// A document's local creation date as the host wants it: UTC, so that the
// host, which shows times in local time, shows the document's own date. The
// conversion asks the system for the zone rules each time, and a file holds
// few dates, so every listing remembers the dates it has converted.
class TxxItemTimes {
 public:
  FILETIME Get(const FILETIME& Local) {
    if (Local.dwLowDateTime == 0 && Local.dwHighDateTime == 0) return Local;
    const uint64_t Key = (static_cast<uint64_t>(Local.dwHighDateTime) << 32) | Local.dwLowDateTime;
    // Neighbouring documents mostly share their date.
    if (HaveLast && Key == LastKey) return LastUtc;
    auto it = Known.find(Key);
    if (it == Known.end()) {
      FILETIME Utc{};
      if (!LocalFileTimeToFileTime(&Local, &Utc)) Utc = Local;
      it = Known.emplace(Key, Utc).first;
    }
    HaveLast = true;
    LastKey = Key;
    LastUtc = it->second;
    return LastUtc;
  }

 private:
  std::unordered_map<uint64_t, FILETIME> Known;
  bool HaveLast = false;
  uint64_t LastKey = 0;
  FILETIME LastUtc{};
};

// The text a shared column got last, with its shared copy: neighbouring
// documents mostly repeat their codes, counts, marks and descriptions, and
// then need no look-up.
class TxxLastShared {
 public:
  char* Get(TxxListArena& Arena, std::string_view Text) {
    if (Copy != nullptr && Text == std::string_view(Seen)) return Copy;
    Copy = Arena.Shared(Text);
    Seen.assign(Text);
    return Copy;
  }

 private:
  std::string Seen;
  char* Copy = nullptr;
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
    std::string ErrText, Count, Amount;
    TxxItemTimes Times;
    TxxLastShared Last[6];
    // The mask is taken apart once for the whole listing; the number's two
    // texts are made only when it takes them.
    const TxxNameMask Names(NameMask);
    const bool NumberUsed = Names.Uses(3) || Names.Uses(4);
    std::string Number, Padded;
    std::string_view Args[NameMaskArgCount];
    for (size_t i = 0; i < n; ++i) {
      ProgressStep(static_cast<int32_t>(i + 1), true);
      Parser->SummarizeLine(Doc, Lines.View(i));
      ErrText = FaultText(Doc.Fault, Doc.FaultMessage);

      PluginPanelItem& Item = Arr[i];
      Args[0] = Doc.Signature;
      Args[1] = Doc.DocType;
      Args[2] = Doc.DocSubType;
      if (NumberUsed) {
        Number.clear();
        AppendInt(Number, Doc.DocNumber);
        // The number padded with zeros to six places, or its last six.
        if (Number.size() >= 6) {
          Padded.assign(Number, Number.size() - 6, 6);
        } else {
          Padded.assign(6 - Number.size(), '0');
          Padded.append(Number);
        }
        Args[3] = Number;
        Args[4] = Padded;
      }
      // The record came zeroed: the name ends at a zero byte already.
      const size_t NameLen = Names.Format(Item.FindData.cFileName, Args, sizeof(Item.FindData.cFileName) - 1);

      // The host sorts and sums sizes as 64 bits, so an amount fills both
      // halves; a negative one has no size and keeps its low 32-bit pattern.
      // An amount that cannot be read, or that a parse error left unread,
      // has size 0, so no host sum holds it.
      const bool Readable = !AmountUnread(Doc, Doc.Fault);
      if (SizeAsSumma) {
        const uint64_t Sum = Readable ? static_cast<uint64_t>(Doc.Sum) : 0;
        Item.FindData.nFileSizeLow = static_cast<DWORD>(Sum);
        Item.FindData.nFileSizeHigh = !Readable || Doc.Sum < 0 ? 0 : static_cast<DWORD>(Sum >> 32);
      } else {
        Item.FindData.nFileSizeLow = static_cast<DWORD>(Lines.Length(i));
        Item.FindData.nFileSizeHigh = 0;
      }
      const FILETIME t = Times.Get(Doc.CrDate);
      Item.FindData.ftCreationTime = t;
      Item.FindData.ftLastAccessTime = t;
      Item.FindData.ftLastWriteTime = t;
      Item.UserData = static_cast<DWORD_PTR>(i);

      Count.clear();
      AppendInt(Count, Doc.TagCount);
      if (Doc.ErrCount > 0) {
        Count += '/';
        AppendInt(Count, Doc.ErrCount);
      }
      AmountText(Amount, Doc.Sum, Readable, AmountWidth);
      // Amounts seldom repeat; the other texts mostly do and are shared.
      TxxItemRoom Room(Item, NameLen);
      char** Cols = Room.Pointers(CustomColumns, *Texts);
      Cols[0] = Room.Copy(Amount, *Texts);
      Cols[1] = Last[0].Get(*Texts, Doc.CrClCode);
      Cols[2] = Last[1].Get(*Texts, Doc.SdClCode);
      Cols[3] = Last[2].Get(*Texts, Doc.RcClCode);
      Cols[4] = Last[3].Get(*Texts, Count);
      Cols[5] = Last[4].Get(*Texts, ErrText.empty() ? " " : "!");
      Item.CustomColumnData = Cols;
      Item.CustomColumnNumber = CustomColumns;
      Item.Description = Last[5].Get(*Texts, ErrText);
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
