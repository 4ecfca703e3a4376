/*
 * Runs one panel session against a loaded module: it opens a file or a command line, asks how the
 * panel looks, lists the items and extracts a page. OpenFile or OpenCommandLine comes first, since
 * it stores the handle that Describe, List, Page and Close hand back to the module. Listing copies
 * each item out of the module's array into a TPanelItem, which owns its texts and points its raw
 * fields at them. The free functions turn an item into cell texts, and a mode's comma-separated
 * lists into column types and widths.
 */
#include "host/hostpanel.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "host/hostbase.h"
#include "host/hostcheck.h"
#include "host/hostfs.h"
#include "host/hostsvc.h"
#include "host/hosttext.h"

namespace host {

namespace {

// The host reads this much of a file before it offers it to the plugins.
constexpr size_t kFileHeadBytes = 128 * 1024;
// View mode a panel starts in when the plugin does not choose one (medium).
constexpr int kHostViewMode = 2;

std::string Num(long long v) { return std::to_string(v); }

// A null pointer becomes an empty string, so optional texts from the module can be passed in
// unchecked.
std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

std::string Upper(std::string s) {
  // toupper is undefined for negative values, and a plain char above 127 may be one, hence the
  // cast to unsigned char.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Two comma-separated lists paired by position; a width of 0 takes a share of the space left over.
struct THostModeDef {
  const char* Types;
  const char* Widths;
};
// The host's own view modes 0 to 9.
const THostModeDef kHostModes[10] = {
    {"N,S,D,T", "0,10,0,0"}, {"N,N,N", "0,0,0"},         {"N,N", "0,0"},          {"N,S,D,T", "0,10,0,0"},
    {"N,S", "0,10"},         {"N,S,P,D,T,A", "0,10,10,0,0,6"}, {"N,Z", "12,0"}, {"N,S,Z", "15,10,0"},
    {"N,S,O", "0,10,15"},    {"N,S,LN", "0,10,3"}};

}  // namespace

// ------------------------------------------------------------------- items

std::string ItemName(const PluginPanelItem& item) {
  // The length is bounded by the field, so a name that fills it without a terminator is not read
  // past its end.
  return std::string(item.FindData.cFileName, strnlen(item.FindData.cFileName, MAX_PATH));
}

unsigned long long ItemSize(const PluginPanelItem& item) {
  // Widened before the shift, or the high half would be lost: high 1 and low 5 give 4294967301.
  return (static_cast<unsigned long long>(item.FindData.nFileSizeHigh) << 32) | item.FindData.nFileSizeLow;
}

unsigned long long ItemTime(FILETIME ft) {
  return (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

std::string ItemColumn(const PluginPanelItem& item, size_t k) {
  // The sign is tested before the cast, because a negative count would turn into a huge size_t and
  // let every k through.
  if (item.CustomColumnNumber <= 0 || k >= static_cast<size_t>(item.CustomColumnNumber) ||
      item.CustomColumnData == nullptr)
    return std::string();
  return Str(item.CustomColumnData[k]);
}

std::string FileTimeText(FILETIME ft, bool date, bool time) {
  // A zero high half is taken as "no time set" and shown as an empty cell.
  if (ft.dwHighDateTime == 0) return std::string();
  FILETIME local;
  SYSTEMTIME st;
  if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) return std::string();
  char buf[32];
  std::string r;
  if (date) {
    std::snprintf(buf, sizeof buf, "%02u.%02u.%02u", st.wDay, st.wMonth, st.wYear % 100);
    r += buf;
  }
  if (time) {
    std::snprintf(buf, sizeof buf, "%02u:%02u", st.wHour, st.wMinute);
    // The space goes in only after a date: both parts give "05.03.24 14:07", the time alone
    // "14:07".
    r += (r.empty() ? "" : " ") + std::string(buf);
  }
  return r;
}

// Gives the cell's text with the code page it is in. Types match by their first letters in upper
// case, so DM, DC and DA must be tested before the bare D, which would otherwise take them. A type
// with no branch here, such as P or A, gives an empty cell.
std::pair<std::string, UINT> ItemCell(const PluginPanelItem& item, const std::string& type) {
  std::string t = Upper(type);
  // The find data is packed: its times are passed by value, never bound to
  // a reference that may stand misaligned.
  const FAR_FIND_DATA& fd = item.FindData;
  if (t.empty()) return {std::string(), CpOem};
  if (t[0] == 'N') return {ItemName(item), CpAnsi};
  if (t[0] == 'S') return {Num(static_cast<long long>(ItemSize(item))), CpOem};
  if (t[0] == 'Z') return {Str(item.Description), CpOem};
  if (t[0] == 'O') return {Str(item.Owner), CpOem};
  if (t[0] == 'T') return {FileTimeText(fd.ftLastWriteTime, false, true), CpOem};
  if (t.compare(0, 2, "DM") == 0) return {FileTimeText(fd.ftLastWriteTime, true, true), CpOem};
  if (t.compare(0, 2, "DC") == 0) return {FileTimeText(fd.ftCreationTime, true, true), CpOem};
  if (t.compare(0, 2, "DA") == 0) return {FileTimeText(fd.ftLastAccessTime, true, true), CpOem};
  if (t[0] == 'D') return {FileTimeText(fd.ftLastWriteTime, true, false), CpOem};
  if (t[0] == 'C' && t.size() >= 2 && t[1] >= '0' && t[1] <= '9') {
    // Only one digit is read, so the module's columns C0 to C9 can be reached.
    size_t k = static_cast<size_t>(t[1] - '0');
    return {ItemColumn(item, k), ColumnPage(k)};
  }
  return {std::string(), CpOem};
}

void CopyPanelItem(const PluginPanelItem& src, int index, TPanelItem& c) {
  c.Index = index;
  // Copies the raw pointers too; they still lead into the module's memory until Relink at the end
  // replaces them.
  c.Item = src;
  // Both name fields get a terminator in their last byte, so later readers may treat them as C
  // strings.
  c.Item.FindData.cFileName[MAX_PATH - 1] = '\0';
  c.Item.FindData.cAlternateFileName[sizeof c.Item.FindData.cAlternateFileName - 1] = '\0';
  // Assigned in place, so that a copy reused item after item keeps its
  // strings' storage.
  auto set = [](std::string& dst, const char* s) {
    if (s)
      dst.assign(s);
    else
      dst.clear();
  };
  set(c.Description, src.Description);
  set(c.Owner, src.Owner);
  c.UserBlock.clear();
  int n = src.CustomColumnNumber;
  // A bad count is noted and the item kept without columns; a negative one would otherwise reach
  // resize as a huge size.
  if (n < 0) {
    Note(Say(TText::ItemColumnCount, Num(index), Num(n)));
    n = 0;
  }
  if (n > 0 && src.CustomColumnData == nullptr) {
    Note(Say(TText::ItemNoColumnData, Num(index), Num(n)));
    n = 0;
  }
  c.Columns.resize(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) set(c.Columns[static_cast<size_t>(k)], src.CustomColumnData[k]);
  c.Item.CustomColumnNumber = n;
  // With this flag UserData is the address of a block whose first DWORD gives its whole size, that
  // DWORD included; without it UserData is a plain number and stays as copied.
  if ((src.Flags & PPIF_USERDATA) && src.UserData != 0) {
    const unsigned char* block = reinterpret_cast<const unsigned char*>(src.UserData);
    DWORD size = 0;
    // Copied bytewise, since nothing promises that the block is aligned for a DWORD.
    std::memcpy(&size, block, sizeof size);
    // A size below 4 bytes or above 16 MiB is not believed: it is noted, and only the size field
    // itself is copied.
    if (size < sizeof size || size > (1u << 24)) {
      Note(Say(TText::ItemUserBlock, Num(index), Num(size)));
      size = sizeof size;
    }
    c.UserBlock.assign(block, block + size);
  }
  // Must come last: filling the strings and vectors may have moved their storage.
  c.Relink();
}



// A memberwise copy would leave Item pointing into the other object's strings, so the pointers are
// rebuilt after the owned data is copied.
TPanelItem& TPanelItem::operator=(const TPanelItem& o) {
  if (this == &o) return *this;
  Index = o.Index;
  Item = o.Item;
  Description = o.Description;
  Owner = o.Owner;
  Columns = o.Columns;
  UserBlock = o.UserBlock;
  Relink();
  return *this;
}

// Points the raw fields of Item at this object's own storage. It must run again after any change
// to Description, Owner, Columns or UserBlock, or the module would be handed stale pointers.
void TPanelItem::Relink() {
  ColumnPtrs.clear();
  // For an empty string &s[0] is its terminator, so an empty column still gets a valid pointer.
  for (auto& s : Columns) ColumnPtrs.push_back(&s[0]);
  // An item without an owner keeps a null Owner, while a missing description becomes an empty
  // text.
  bool hadOwner = Item.Owner != nullptr;
  Item.Description = &Description[0];
  Item.Owner = hadOwner ? &Owner[0] : nullptr;
  Item.CustomColumnNumber = static_cast<int>(Columns.size());
  Item.CustomColumnData = Columns.empty() ? nullptr : ColumnPtrs.data();
  // With no block copied, UserData keeps the module's own value.
  if (!UserBlock.empty()) Item.UserData = reinterpret_cast<DWORD_PTR>(UserBlock.data());
}

const std::string& TPanelItem::NoText() {
  static const std::string none;
  return none;
}

std::string TPanelItem::Name() const { return ItemName(Item); }

unsigned long long TPanelItem::Size() const { return ItemSize(Item); }

unsigned long long TPanelItem::CreationTime() const { return ItemTime(Item.FindData.ftCreationTime); }

unsigned long long TPanelItem::WriteTime() const { return ItemTime(Item.FindData.ftLastWriteTime); }

// -------------------------------------------------------------- view mode

std::vector<std::string> SplitList(const std::string& text) {
  // Empty parts are kept so that positions still match between lists: "N,,S" gives three entries,
  // and an empty text gives one empty entry.
  std::vector<std::string> r;
  size_t i = 0;
  for (;;) {
    size_t j = text.find(',', i);
    std::string part = text.substr(i, j == std::string::npos ? std::string::npos : j - i);
    size_t b = part.find_first_not_of(" \t");
    size_t e = part.find_last_not_of(" \t");
    r.push_back(b == std::string::npos ? std::string() : part.substr(b, e - b + 1));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return r;
}

std::vector<std::string> TViewMode::Types() const {
  std::vector<std::string> cols = SplitList(ColumnTypes);
  // At most 20 columns are used; Describe reads no more titles than that either.
  if (cols.size() > 20) cols.resize(20);
  return cols;
}

std::vector<int> TViewMode::Widths(int panelWidth) const {
  std::vector<std::string> types = Types();
  std::vector<std::string> ws = SplitList(ColumnWidths);
  std::vector<int> w(types.size(), 0);
  // Types without a width keep 0 and share the rest; widths beyond the last type are ignored.
  for (size_t k = 0; k < types.size() && k < ws.size(); ++k) {
    try {
      // stoi throws on an empty or non-numeric part and on overflow; such a width counts as 0, as
      // a negative one does.
      w[k] = std::max(0, std::stoi(ws[k]));
    } catch (...) {
      w[k] = 0;
    }
  }
  return ShareWidths(w, panelWidth);
}

// Replaces each zero width with an equal share of the free space, the last one taking the
// remainder. For 0,10,0,0 in a panel of 80, 75 cells are inside and 65 are free, which gives
// 21,10,21,23.
std::vector<int> ShareWidths(std::vector<int> w, int panelWidth) {
  if (w.empty()) return w;
  // Two cells go to the frame and one to each gap between columns.
  int inside = panelWidth - 2 - static_cast<int>(w.size() - 1);
  int fixed = 0, zeros = 0;
  for (int x : w) {
    fixed += x;
    if (x == 0) ++zeros;
  }
  int rest = std::max(0, inside - fixed);
  int seen = 0;
  for (auto& x : w) {
    if (x != 0) continue;
    ++seen;
    // zeros is at least 1 whenever this line is reached. A column never gets less than 1 cell, so
    // the sum may exceed the panel when the fixed widths already fill it.
    x = std::max(1, rest / zeros + (seen == zeros ? rest % zeros : 0));
  }
  return w;
}

std::string TViewMode::Title(size_t k) const {
  // A title the module gave wins even when it is empty; only a null one falls back to the host's.
  if (HasTitles && k < Titles.size() && Titles[k].first) return Titles[k].second;
  std::vector<std::string> types = Types();
  std::string t = k < types.size() ? Upper(types[k]) : std::string();
  if (t.empty()) return std::string();
  switch (t[0]) {
    case 'N': return "Name";
    case 'S': return "Size";
    case 'P': return "Packed";
    case 'T': return "Time";
    case 'Z': return "Description";
    case 'O': return "Owner";
    case 'A': return "Attr";
    case 'L': return "Links";
    case 'D':
      if (t.compare(0, 2, "DM") == 0) return "Modified";
      if (t.compare(0, 2, "DC") == 0) return "Created";
      if (t.compare(0, 2, "DA") == 0) return "Accessed";
      return "Date";
  }
  return std::string();
}

// The module's title is OEM text, as every text the host shows raw on its
// console; names and the client-code columns are document text (ANSI).
UINT TitleCodePage() { return CpOem; }

// Custom columns 1 to 3 are ANSI text, the others OEM.
UINT ColumnPage(size_t k) { return k >= 1 && k <= 3 ? CpAnsi : CpOem; }

// ----------------------------------------------------------------- session

void THostPanel::OpenFile(const std::string& path) {
  M.Need(reinterpret_cast<const void*>(M.Exports().OpenFilePlugin), "OpenFilePlugin");
  std::string shown = ToUtf8(path, CP_OEMCP);
  TFileKind kind = KindOf(path);
  if (kind == TFileKind::Missing) throw EHost(ExitNotFound, Say(TText::NoSuchFile, shown));
  if (kind == TFileKind::Folder) throw EHost(ExitNotFound, Say(TText::IsFolder, shown));
  if (kind != TFileKind::File) throw EHost(ExitNotFound, Say(TText::NotAFile, shown));
  std::string head = ReadFileBytes(path, kFileHeadBytes);
  // Kept so that List can tell whether the file changed size since it was opened.
  SizeAtOpen = FileSizeOf(path);
  Path = path;
  HasFile = true;
  // Both are valid only during the call, as the host's are.
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  std::vector<unsigned char> data(head.begin(), head.end());
  // The extra zero is not counted in the size passed on; it also gives an empty file a real buffer
  // address.
  data.push_back(0);
  HANDLE h = M.Exports().OpenFilePlugin(name.data(), data.data(), static_cast<int>(head.size()));
  INT_PTR v = reinterpret_cast<INT_PTR>(h);
  // A real handle is traced as 1, because its value may differ between runs; only the special
  // answers are traced as they are.
  Trace("OpenFilePlugin answered " + Num(static_cast<long long>(v == -1 || v == -2 || v == 0 ? v : 1)));
  if (v == -1) throw EHost(ExitRefused, zvenpanel::RefusalOf(path, head));
  if (v == -2) throw EHost(ExitRefused, Say(TText::OpenStopped, NameOf(shown)) + Detail("OpenFilePlugin answered -2"));
  if (v == 0) throw EHost(ExitHostFailure, Say(TText::AnsweredZero, "OpenFilePlugin"));
  // Stored only after every special answer has thrown, so H never takes one of them here.
  H = h;
}

void THostPanel::OpenCommandLine(const std::string& text) {
  M.Need(reinterpret_cast<const void*>(M.Exports().OpenPlugin), "OpenPlugin");
  // The module receives a writable, terminated copy that lives only until this function returns.
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  HANDLE h = M.Exports().OpenPlugin(OPEN_COMMANDLINE, reinterpret_cast<INT_PTR>(buf.data()));
  INT_PTR v = reinterpret_cast<INT_PTR>(h);
  if (v == -1) throw EHost(ExitRefused, Say(TText::CommandLineRefused) + Detail("OpenPlugin answered -1"));
  if (v == 0) throw EHost(ExitHostFailure, Say(TText::AnsweredZero, "OpenPlugin"));
  H = h;
}

void THostPanel::Close() {
  if (H && M.Exports().ClosePlugin) M.Exports().ClosePlugin(H);
  // Cleared so that a second Close does not hand the module a handle it has already closed.
  H = nullptr;
}

void THostPanel::Describe(TPanelModel& p) {
  const TExports& x = M.Exports();
  // Reset first: FromModule must be false for the fallback to the host's mode at the end to work.
  p.Mode = TViewMode();
  p.Mode.Number = kHostViewMode;
  if (x.GetOpenPluginInfo) {
    OpenPluginInfo info;
    // Zeroed so that fields the module leaves alone read as null or 0.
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
    // StartPanelMode is a digit character, not a number: '3' selects mode 3. Zero means no choice
    // and anything else is noted; both leave mode 2.
    int mode = kHostViewMode;
    if (info.StartPanelMode != 0) {
      if (info.StartPanelMode >= '0' && info.StartPanelMode <= '9')
        mode = info.StartPanelMode - '0';
      else
        Note("StartPanelMode " + Num(info.StartPanelMode) + " names no view mode");
    }
    p.Mode.Number = mode;
    // Such an array cannot be indexed, so it is noted and the host's mode of that number is used.
    if (info.PanelModesNumber < 0 || (info.PanelModesNumber > 0 && info.PanelModesArray == nullptr)) {
      Note(Num(info.PanelModesNumber) + " panel modes at " + (info.PanelModesArray ? "an address" : "null"));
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
          // The titles array carries no length of its own, so it is read only as far as there are
          // column types, 20 at most.
          size_t n = std::min<size_t>(SplitList(c.ColumnTypes).size(), 20);
          for (size_t k = 0; k < n; ++k)
            c.Titles.emplace_back(pm.ColumnTitles[k] != nullptr, Str(pm.ColumnTitles[k]));
        }
      }
    }
  }
  // Number is between 0 and 9 on every path above, so it indexes the table within bounds.
  if (!p.Mode.FromModule) {
    p.Mode.ColumnTypes = kHostModes[p.Mode.Number].Types;
    p.Mode.ColumnWidths = kHostModes[p.Mode.Number].Widths;
  }
}

void THostPanel::List(TPanelModel& p, bool keep, const std::function<void(const TPanelModel&)>& onHeader,
                      const TItemFn& onItem) {
  const TExports& x = M.Exports();
  M.Need(reinterpret_cast<const void*>(x.GetFindData), "GetFindData");
  PluginPanelItem* items = nullptr;
  int count = 0;
  p.Items.clear();
  p.Totals = TTotals();
  p.ItemCount = 0;
  // Comparing this count after the call shows whether Escape was taken during it, which tells a
  // cancelled listing from a failed one.
  unsigned long escapes = EscapesTaken();
  p.FindResult = x.GetFindData(H, &items, &count, 0);
  Trace("GetFindData answered " + Num(p.FindResult) + " with " + Num(count) + " items");
  p.Cancelled = p.FindResult == 0 && (EscapesTaken() != escapes || Interrupted());
  // An answer of 0 brings no listing, so nothing is given back; the header callback still runs and
  // can read FindResult and Cancelled.
  if (p.FindResult == 0) {
    if (onHeader) onHeader(p);
    return;
  }
  std::string trouble;
  if (count < 0)
    trouble = "GetFindData gave " + Num(count) + " items";
  else if (count > 0 && items == nullptr)
    trouble = "GetFindData gave " + Num(count) + " items but no array";
  if (!trouble.empty()) {
    // Given back by hand, as the guard that does it on the other paths is not set up yet.
    if (x.FreeFindData) x.FreeFindData(H, items, count);
    throw EHost(ExitHostFailure, trouble);
  }
  // The module's array goes back however the items' consumer ends.
  struct TGiveBack {
    const TExports& X;
    HANDLE H;
    PluginPanelItem* Items;
    int Count;
    ~TGiveBack() {
      if (X.FreeFindData) X.FreeFindData(H, Items, Count);
    }
  } giveBack{x, H, items, count};
  p.ItemCount = count;
  if (onHeader) onHeader(p);
  // Reserved in full up front, so that adding items does not move the ones already linked.
  if (keep) p.Items.reserve(static_cast<size_t>(count));
  TPanelItem one;
  for (int i = 0; i < count; ++i) {
    // When items are not kept, onItem sees the same object each time and must copy whatever it
    // needs beyond the call.
    TPanelItem& c = keep ? (p.Items.emplace_back(), p.Items.back()) : one;
    // Asked before each item, so a long listing can be stopped midway; the guard still returns the
    // array.
    if (Interrupted()) throw EHost(ExitCancelled, Say(TText::ListingCancelled));
    CopyPanelItem(items[i], i, c);
    zvenpanel::Count(c, p.Totals);
    if (onItem) onItem(c);
  }
  // The file must not have changed under the listing: a shorter or longer
  // file read part way gives a listing that is neither.
  if (HasFile && KindOf(Path) == TFileKind::File && FileSizeOf(Path) != SizeAtOpen)
    throw EHost(ExitNotFound, Say(TText::FileChanged, NameOf(ToUtf8(Path, CP_OEMCP))));
}

// Extracts one item into a fresh temporary folder and reads the result into page. Returns the
// module's answer; for any answer but 1, page is left as it was.
int THostPanel::Page(TPanelItem& item, bool edit, std::string& page) {
  M.Need(reinterpret_cast<const void*>(M.Exports().GetFiles), "GetFiles");
  std::string dir = MakeTempDir("ZVH");
  // Also when the run ends inside the module's GetFiles.
  AtCleanup([dir]() {
    if (IsDir(dir)) RemoveTree(dir);
  });
  std::vector<char> dest(dir.begin(), dir.end());
  // The host's buffer: MAX_PATH bytes, or more for a longer folder name.
  dest.resize(std::max<size_t>(MAX_PATH, dir.size() + 1), '\0');
  int opMode = OPM_SILENT | (edit ? OPM_EDIT : OPM_VIEW);
  // Its copied pointers lead into the copy's own storage, so the module cannot alter the caller's
  // item through it.
  TPanelItem copy = item;  // the host's own copy goes to the module
  int r = M.Exports().GetFiles(H, &copy.Item, 1, 0, dest.data(), opMode);
  if (r == 1) {
    std::vector<std::string> files;
    for (const auto& e : ListDir(dir))
      if (!e.Dir) files.push_back(e.Name);
    // Sorted so that the choice among several files does not depend on the order the folder lists
    // them in.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
      RemoveTree(dir);
      throw EHost(ExitHostFailure, "GetFiles answered 1 but wrote no file");
    }
    // Read before the folder is removed below; if reading throws, the cleanup registered above
    // still removes it.
    page = ReadFileBytes(JoinPath(dir, files[0]));
  }
  RemoveTree(dir);
  return r;
}

}  // namespace host
