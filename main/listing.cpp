// The panel's listing: one host item per document under the progress box,
// and the release of the list the host hands back.
#include "main/tplugin.h"

#include <windows.h>

#include <algorithm>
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
#include "main/smallcopy.h"
#include "mess/mess.h"
#include "plugin/plugin.h"
#include "xxlib/xxerror.h"
#include "xxlib/xxstr.h"

namespace {

// Amounts are kept in hundredths; a negative amount reads as its sign and
// the text of its size. A document with an amount tag that cannot be read
// (Readable false) has no amount, whatever other amount tag it holds: "?"
// stands for it, never a figure. Its text as the column shows it: padded
// with blanks on the left to Width (18 when Width is not above 0), or Width
// stars when it is wider.
class TxxAmountText {
 public:
  TxxAmountText(int64_t Sum, bool Readable, int32_t Width) {
    char* p = Buf;
    if (!Readable) {
      *p++ = '?';
    } else {
      const uint64_t v = Sum < 0 ? 0 - static_cast<uint64_t>(Sum) : static_cast<uint64_t>(Sum);
      // At least three digits, the point before the last two.
      if (Sum < 0) *p++ = '-';
      p = std::to_chars(p, Buf + sizeof Buf, v / 100).ptr;
      *p++ = '.';
      *p++ = static_cast<char>('0' + v % 100 / 10);
      *p++ = static_cast<char>('0' + v % 10);
    }
    Digits = std::string_view(Buf, static_cast<size_t>(p - Buf));
    W = Width > 0 ? static_cast<size_t>(Width) : 18;
    Stars = Width > 0 && Digits.size() > W;
  }
  size_t size() const { return Stars ? W : std::max(W, Digits.size()); }
  // Writes the text and a zero byte at Out, which has room for size() + 1.
  void Put(char* Out) const {
    if (Stars) {
      std::memset(Out, '*', W);
      Out[W] = '\0';
      return;
    }
    const size_t pad = Digits.size() < W ? W - Digits.size() : 0;
    std::memset(Out, ' ', pad);
    std::memcpy(Out + pad, Digits.data(), Digits.size());
    Out[pad + Digits.size()] = '\0';
  }

 private:
  char Buf[32];
  std::string_view Digits;
  size_t W = 18;
  bool Stars = false;
};

// The decimal text of v at At, which has room for 20 characters; returns
// where it ends.
char* PutInt(char* At, int64_t v) { return std::to_chars(At, At + 20, v).ptr; }

// The room an item's own record leaves after its name: the host reads
// cFileName up to its zero byte, and the bytes after it are the module's
// until the list is freed, as the rest of the record is. The column pointers
// and texts and the description are kept there when they fit, so that a
// listing takes no memory of its own for them and looks none of them up;
// what does not fit goes to the listing's arena, the texts that repeat
// shared there.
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
  // Room for Size bytes.
  char* Take(size_t Size, TxxListArena& Arena) {
    if (static_cast<size_t>(End - Next) < Size) return Arena.Bytes(Size);
    char* p = Next;
    Next = p + Size;
    return p;
  }
  // Text and a zero byte in the room; null when they do not fit.
  char* TryCopy(std::string_view Text) {
    if (static_cast<size_t>(End - Next) < Text.size() + 1) return nullptr;
    char* p = Next;
    SmallCopy(p, Text.data(), Text.size());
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
    // A file mostly holds a few hundred dates: the recent ones are found
    // without the map.
    TRecent& r = Recent[(Key * 0x9E3779B97F4A7C15ull) >> (64 - kRecentBits)];
    if (r.Set && r.Key == Key) return r.Utc;
    auto it = Known.find(Key);
    if (it == Known.end()) {
      FILETIME Utc{};
      if (!LocalFileTimeToFileTime(&Local, &Utc)) Utc = Local;
      it = Known.emplace(Key, Utc).first;
    }
    r.Set = true;
    r.Key = Key;
    r.Utc = it->second;
    return r.Utc;
  }

 private:
  static constexpr int kRecentBits = 9;
  struct TRecent {
    bool Set = false;
    uint64_t Key = 0;
    FILETIME Utc{};
  };
  std::unordered_map<uint64_t, FILETIME> Known;
  TRecent Recent[1 << kRecentBits];
};

// The text a shared column got last, with its shared copy: neighbouring
// documents mostly repeat their codes, counts, marks and descriptions, and
// then need no look-up. A short text is held as its key, a longer one as its
// bytes.
class TxxLastShared {
 public:
  char* Get(TxxListArena& Arena, std::string_view Text) {
    TxxShortText Key;
    if (Key.Assign(Text)) {
      if (Copy != nullptr && Short && Key == Last) return Copy;
      Copy = Arena.Shared(Key, Text);
      Last = Key;
      Short = true;
      return Copy;
    }
    if (Copy != nullptr && !Short && Text == std::string_view(Seen)) return Copy;
    Copy = Arena.Shared(Text);
    Seen.assign(Text);
    Short = false;
    return Copy;
  }

 private:
  TxxShortText Last;
  std::string Seen;
  bool Short = false;
  char* Copy = nullptr;
};

// Text in the item's Room when it fits there, else its shared copy.
char* Keep(TxxItemRoom& Room, std::string_view Text, TxxLastShared& Last, TxxListArena& Arena) {
  char* p = Room.TryCopy(Text);
  return p != nullptr ? p : Last.Get(Arena, Text);
}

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
    std::string ErrText;
    TxxItemTimes Times;
    TxxLastShared Last[6];
    // The mask is taken apart once for the whole listing; the number's two
    // texts are made only when it takes them.
    const TxxNameMask Names(NameMask);
    const bool NumberUsed = Names.Uses(3) || Names.Uses(4);
    char Number[24], Padded[6], Count[48];
    std::string_view Args[NameMaskArgCount];
    for (size_t i = 0; i < n; ++i) {
      ProgressStep(static_cast<int32_t>(i + 1), true);
      Parser->SummarizeLine(Doc, Lines.View(i));
      if (Doc.Fault == TxxZvenFault::None)
        ErrText.clear();
      else
        ErrText = FaultText(Doc.Fault, Doc.FaultMessage);

      PluginPanelItem& Item = Arr[i];
      Args[0] = Doc.Signature;
      Args[1] = Doc.DocType;
      Args[2] = Doc.DocSubType;
      if (NumberUsed) {
        const size_t Len = static_cast<size_t>(PutInt(Number, Doc.DocNumber) - Number);
        // The number padded with zeros to six places, or its last six.
        if (Len >= 6) {
          std::memcpy(Padded, Number + Len - 6, 6);
        } else {
          std::memset(Padded, '0', 6 - Len);
          std::memcpy(Padded + 6 - Len, Number, Len);
        }
        Args[3] = std::string_view(Number, Len);
        Args[4] = std::string_view(Padded, 6);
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

      char* CountEnd = PutInt(Count, Doc.TagCount);
      if (Doc.ErrCount > 0) {
        *CountEnd++ = '/';
        CountEnd = PutInt(CountEnd, Doc.ErrCount);
      }
      const TxxAmountText Amount(Doc.Sum, Readable, AmountWidth);
      // Amounts seldom repeat; the other texts mostly do, and are shared
      // when the item's own room has none left for them.
      TxxItemRoom Room(Item, NameLen);
      char** Cols = Room.Pointers(CustomColumns, *Texts);
      Cols[0] = Room.Take(Amount.size() + 1, *Texts);
      Amount.Put(Cols[0]);
      Cols[1] = Keep(Room, Doc.CrClCode, Last[0], *Texts);
      Cols[2] = Keep(Room, Doc.SdClCode, Last[1], *Texts);
      Cols[3] = Keep(Room, Doc.RcClCode, Last[2], *Texts);
      Cols[4] = Keep(Room, std::string_view(Count, static_cast<size_t>(CountEnd - Count)), Last[3], *Texts);
      Cols[5] = Keep(Room, ErrText.empty() ? " " : "!", Last[4], *Texts);
      Item.CustomColumnData = Cols;
      Item.CustomColumnNumber = CustomColumns;
      Item.Description = Keep(Room, ErrText, Last[5], *Texts);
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
