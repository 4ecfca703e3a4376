#include "host/panel/session.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "host/core/context.h"
#include "host/term/files.h"
#include "host/term/interrupt.h"
#include "host/term/stamp.h"
#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

namespace {

// The host reads this much of a file before it offers it to the plugins.
constexpr size_t kFileHeadBytes = 128 * 1024;
// View mode a panel starts in when the plugin does not choose one (medium).
constexpr int kHostViewMode = 2;

const char kMagic[] = "ZVEN3:";

std::string Num(long long v) { return std::to_string(v); }

// Why the module refused a file, in the operator's terms: the file (full
// Windows path, OEM) and the head the host offered.
std::string RefusalOf(const std::string& path, const std::string& head) {
  std::string name = NameOf(ShownPath(path));
  std::string why = Detail("OpenFilePlugin answered -1");
  // A documents file saved as UTF-8 with its mark: said as check says it.
  if (head.compare(0, 3, "\xEF\xBB\xBF") == 0 && head.compare(3, sizeof kMagic - 1, kMagic) == 0)
    return Say(TText::BomRefused, name) + why;
  if (head.compare(0, sizeof kMagic - 1, kMagic) != 0) return Say(TText::NotDocuments, name) + why;
  return Say(TText::ModuleRefused, name) + why;
}

std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

struct THostModeDef {
  const char* Types;
  const char* Widths;
};
// The host's own view modes 0 to 9.
const THostModeDef kHostModes[10] = {
    {"N,S,D,T", "0,10,0,0"}, {"N,N,N", "0,0,0"},         {"N,N", "0,0"},          {"N,S,D,T", "0,10,0,0"},
    {"N,S", "0,10"},         {"N,S,P,D,T,A", "0,10,10,0,0,6"}, {"N,Z", "12,0"}, {"N,S,Z", "15,10,0"},
    {"N,S,O", "0,10,15"},    {"N,S,LN", "0,10,3"}};

// The prefixes the module registers, as the host splits them.
std::vector<std::string> CommandPrefixes(THostModule& m, DWORD& flags) {
  std::vector<std::string> r;
  flags = 0;
  if (!m.Exports().GetPluginInfo) return r;
  PluginInfo pi;
  std::memset(&pi, 0, sizeof pi);
  m.Exports().GetPluginInfo(&pi);
  flags = pi.Flags;
  std::string all = Str(pi.CommandPrefix);
  size_t i = 0;
  while (i <= all.size() && !all.empty()) {
    size_t j = all.find(':', i);
    if (j == std::string::npos) j = all.size();
    if (j > i) r.push_back(all.substr(i, j - i));
    i = j + 1;
  }
  return r;
}

// Now as a Windows file time, for comparing with a file's last write time.
uint64_t NowFileTime() {
  using namespace std::chrono;
  const auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  return (11644473600ULL * 1000000000ULL + static_cast<uint64_t>(since1970)) / 100;
}

// A file written this shortly before a panel was opened may have been
// written while the module read it: file systems keep coarse times.
constexpr uint64_t kTimeMargin = 2ULL * 10000000ULL;

}  // namespace

void THostPanel::Open(const TOpenRequest& o) {
  OpenedAt = NowFileTime();
  if (o.ByCommandLine) {
    DWORD flags = 0;
    std::vector<std::string> prefixes = CommandPrefixes(M, flags);
    if (prefixes.empty()) throw EHost(ExitRefused, Say(TText::NoPrefix));
    std::string text = ArgText(o.CommandLine, CP_OEMCP);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    if (flags & PF_FULLCMDLINE) text = prefixes[0] + ":" + text;
    Trace("command line for prefix " + Quote(prefixes[0]) + ": " + Quote(text));
    OpenCommandLine(text);
    return;
  }
  OpenFile(DosPathOfArg(o.File), o.File);
}

void THostPanel::OpenFile(const std::string& path, const std::string& shown) {
  M.Need(reinterpret_cast<const void*>(M.Exports().OpenFilePlugin), "OpenFilePlugin");
  TFileKind kind = KindOf(path);
  if (kind == TFileKind::Missing) throw EHost(ExitNotFound, Say(TText::NoSuchFile, shown));
  if (kind == TFileKind::Folder) throw EHost(ExitNotFound, Say(TText::IsFolder, shown));
  if (kind != TFileKind::File) throw EHost(ExitNotFound, Say(TText::NotAFile, shown));
  if (!(HashOpen ? StampFile(path, Before) : StatFile(path, Before)))
    throw EHost(ExitNotFound, Say(TText::FileChanged, NameOf(shown)));
  std::string head = ReadFileBytes(path, kFileHeadBytes, shown);
  Path = path;
  Head = head;
  HasFile = true;
  // Both are valid only during the call, as the host's are.
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  std::vector<unsigned char> data(head.begin(), head.end());
  data.push_back(0);
  HANDLE h = M.Exports().OpenFilePlugin(name.data(), data.data(), static_cast<int>(head.size()));
  INT_PTR v = reinterpret_cast<INT_PTR>(h);
  Trace("OpenFilePlugin answered " + Num(static_cast<long long>(v == -1 || v == -2 || v == 0 ? v : 1)));
  if (v == -1) throw EHost(ExitRefused, RefusalOf(path, head));
  if (v == -2) throw EHost(ExitRefused, Say(TText::OpenStopped, NameOf(shown)) + Detail("OpenFilePlugin answered -2"));
  if (v == 0) throw EHost(ExitHostFailure, Say(TText::AnsweredZero, "OpenFilePlugin"));
  H = h;
}

void THostPanel::OpenCommandLine(const std::string& text) {
  M.Need(reinterpret_cast<const void*>(M.Exports().OpenPlugin), "OpenPlugin");
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  HANDLE h = M.Exports().OpenPlugin(OPEN_COMMANDLINE, reinterpret_cast<INT_PTR>(buf.data()));
  INT_PTR v = reinterpret_cast<INT_PTR>(h);
  if (v == -1) throw EHost(ExitRefused, Say(TText::CommandLineRefused) + Detail("OpenPlugin answered -1"));
  if (v == 0) throw EHost(ExitHostFailure, Say(TText::AnsweredZero, "OpenPlugin"));
  H = h;
}

void THostPanel::Close() {
  GiveBack();
  if (H && M.Exports().ClosePlugin) M.Exports().ClosePlugin(H);
  H = nullptr;
}

void THostPanel::Describe(TPanelModel& p) {
  const TExports& x = M.Exports();
  p.Mode = TViewMode();
  p.Mode.Number = kHostViewMode;
  if (x.GetOpenPluginInfo) {
    OpenPluginInfo info;
    std::memset(&info, 0, sizeof info);
    x.GetOpenPluginInfo(H, &info);
    p.Flags = info.Flags;
    p.HostFile = Str(info.HostFile);
    p.CurDir = Str(info.CurDir);
    p.Format = Str(info.Format);
    p.Title = Str(info.PanelTitle);
    p.StartPanelMode = info.StartPanelMode;
    p.StartSortMode = info.StartSortMode;
    p.StartSortOrder = info.StartSortOrder;
    int mode = kHostViewMode;
    if (info.StartPanelMode != 0) {
      if (info.StartPanelMode >= '0' && info.StartPanelMode <= '9')
        mode = info.StartPanelMode - '0';
      else
        Note(Say(TText::StartModeNone, Num(info.StartPanelMode)));
    }
    p.Mode.Number = mode;
    if (info.PanelModesNumber < 0 || (info.PanelModesNumber > 0 && info.PanelModesArray == nullptr)) {
      Note(Say(info.PanelModesArray ? TText::ModesAtAddress : TText::ModesAtNull, Num(info.PanelModesNumber)));
    } else if (mode < info.PanelModesNumber) {
      const PanelMode& pm = info.PanelModesArray[mode];
      // A mode replaces the host's only with both its column texts.
      if (pm.ColumnTypes && pm.ColumnWidths) {
        TViewMode& c = p.Mode;
        c.FromModule = true;
        c.ColumnTypes = pm.ColumnTypes;
        c.ColumnWidths = pm.ColumnWidths;
        c.StatusColumnTypes = Str(pm.StatusColumnTypes);
        c.StatusColumnWidths = Str(pm.StatusColumnWidths);
        c.FullScreen = pm.FullScreen;
        if (pm.ColumnTitles) {
          c.HasTitles = true;
          size_t n = std::min<size_t>(SplitList(c.ColumnTypes).size(), 20);
          for (size_t k = 0; k < n; ++k)
            c.Titles.emplace_back(pm.ColumnTitles[k] != nullptr, Str(pm.ColumnTitles[k]));
        }
      }
    }
  }
  if (!p.Mode.FromModule) {
    p.Mode.ColumnTypes = kHostModes[p.Mode.Number].Types;
    p.Mode.ColumnWidths = kHostModes[p.Mode.Number].Widths;
  }
}

PluginPanelItem* THostPanel::Fetch(TPanelModel& p, int& count) {
  const TExports& x = M.Exports();
  M.Need(reinterpret_cast<const void*>(x.GetFindData), "GetFindData");
  PluginPanelItem* items = nullptr;
  count = 0;
  p.Items = TListedItems();
  p.ItemCount = 0;
  unsigned long escapes = EscapesTaken();
  p.FindResult = x.GetFindData(H, &items, &count, 0);
  Trace("GetFindData answered " + Num(p.FindResult) + " with " + Num(count) + " items");
  p.Cancelled = p.FindResult == 0 && (EscapesTaken() != escapes || Interrupted());
  if (p.FindResult == 0) return nullptr;
  std::string trouble;
  if (count < 0)
    trouble = Say(TText::FindDataCount, Num(count));
  else if (count > 0 && items == nullptr)
    trouble = Say(TText::FindDataNoArray, Num(count));
  if (!trouble.empty()) {
    if (x.FreeFindData) x.FreeFindData(H, items, count);
    throw EHost(ExitHostFailure, trouble);
  }
  p.ItemCount = count;
  return items;
}

void THostPanel::List(TPanelModel& p, const std::function<void(const TPanelModel&)>& onHeader, const TItemFn& onItem) {
  TPanelItem one;
  Walk(p, onHeader, [&](const PluginPanelItem& item, int i) {
    CopyPanelItem(item, i, one);
    if (onItem) onItem(one);
  });
}

void THostPanel::ListInPlace(TPanelModel& p, const std::function<void(const TPanelModel&)>& onHeader,
                             const TItemInPlaceFn& onItem) {
  TPanelItem one;
  Walk(p, onHeader, [&](const PluginPanelItem& item, int i) {
    if (ShownAsCopied(item)) {
      if (onItem) onItem(item, i);
      return;
    }
    CopyPanelItem(item, i, one);
    if (onItem) onItem(one.Item, i);
  });
}

void THostPanel::Walk(TPanelModel& p, const std::function<void(const TPanelModel&)>& onHeader,
                      const std::function<void(const PluginPanelItem&, int)>& each) {
  GiveBack();
  int count = 0;
  PluginPanelItem* items = Fetch(p, count);
  if (p.FindResult == 0) {
    if (onHeader) onHeader(p);
    return;
  }
  // The module's array goes back however the items' consumer ends; the
  // header sees it whole (the text panel lays its columns out by it).
  struct TGiveBack {
    const TExports& X;
    HANDLE H;
    PluginPanelItem* Items;
    int Count;
    TPanelModel& P;
    ~TGiveBack() {
      P.Items = TListedItems();
      if (X.FreeFindData) X.FreeFindData(H, Items, Count);
    }
  } giveBack{M.Exports(), H, items, count, p};
  p.Items = TListedItems{items, static_cast<size_t>(std::max(0, count))};
  if (onHeader) onHeader(p);
  for (int i = 0; i < count; ++i) {
    if (Interrupted()) throw EHost(ExitCancelled, Say(TText::ListingCancelled));
    each(items[i], i);
  }
  CheckUnchanged();
}

bool THostPanel::Hold(TPanelModel& p) {
  // The listing before is given back first: a second one of a million
  // documents beside it would double what the module holds.
  GiveBack();
  int count = 0;
  PluginPanelItem* items = Fetch(p, count);
  if (p.FindResult == 0) return false;
  Held = items;
  HeldCount = count;
  Holding = true;
  p.Items = TListedItems{items, static_cast<size_t>(count)};
  return true;
}

void THostPanel::GiveBack() {
  if (Holding && M.Exports().FreeFindData) M.Exports().FreeFindData(H, Held, HeldCount);
  Holding = false;
  Held = nullptr;
  HeldCount = 0;
}

bool THostPanel::FileChangedSinceOpen() const {
  TFileStamp now;
  return HasFile && (!StatFile(Path, now) || !now.SameFile(Before));
}

void THostPanel::CheckUnchanged() const {
  // The file must not have changed under the listing: a file read part way
  // through a change gives a listing of neither version.
  if (HasFile && KindOf(Path) == TFileKind::File && FileChangedSinceOpen())
    throw EHost(ExitNotFound, Say(TText::FileChanged, NameOf(ShownPath(Path))));
}

bool THostPanel::ReadSameBytes(const std::string& path, const TFileStamp& reading) const {
  if (!reading.HasHash) return false;
  TFileStamp now;
  if (!HasFile) return reading.WriteTime + kTimeMargin < OpenedAt && StatFile(path, now) && now.SameFile(reading);
  if (Before.HasHash) return reading.SameFile(Before);
  // Stamped without its bytes: the reading is the module's when the file
  // had its size and time before the open and has its bytes after it.
  return reading.SameFile(Before) && StampFile(Path, now) && now.SameFile(reading) && now.Hash == reading.Hash;
}

bool THostPanel::WrittenJustBeforeOpen(const TFileStamp& reading) const {
  return !HasFile && reading.HasHash && reading.WriteTime + kTimeMargin >= OpenedAt;
}

std::string TPageFile::Bytes() const { return File.empty() ? std::string() : ReadFileBytes(File); }

int THostPanel::Page(const PluginPanelItem& item, int index, bool edit, TPageFile& page) {
  M.Need(reinterpret_cast<const void*>(M.Exports().GetFiles), "GetFiles");
  page.Dir = MakeTempDir("ZVH");
  // Also when the run ends inside the module's GetFiles.
  page.Gone.Set([dir = page.Dir]() {
    if (IsDir(dir)) RemoveTree(dir);
  });
  std::vector<char> dest(page.Dir.begin(), page.Dir.end());
  // The host's buffer: MAX_PATH bytes, or more for a longer folder name.
  dest.resize(std::max<size_t>(MAX_PATH, page.Dir.size() + 1), '\0');
  int opMode = OPM_SILENT | (edit ? OPM_EDIT : OPM_VIEW);
  // The item goes to the module as the host's own copy, texts in host memory.
  TPanelItem copy;
  CopyPanelItem(item, index, copy);
  int r = M.Exports().GetFiles(H, &copy.Item, 1, 0, dest.data(), opMode);
  if (r != 1) return r;
  std::vector<std::string> files;
  for (const auto& e : ListDir(page.Dir))
    if (!e.Dir) files.push_back(e.Name);
  std::sort(files.begin(), files.end());
  if (!files.empty()) page.File = JoinPath(page.Dir, files[0]);
  return r;
}

}  // namespace host
