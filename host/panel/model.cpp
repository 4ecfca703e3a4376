#include "host/panel/model.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

namespace {

std::string Num(long long v) { return std::to_string(v); }

std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// ------------------------------------------------------------------- items

std::string ItemName(const PluginPanelItem& item) {
  return std::string(item.FindData.cFileName, strnlen(item.FindData.cFileName, MAX_PATH));
}

unsigned long long ItemSize(const PluginPanelItem& item) {
  return (static_cast<unsigned long long>(item.FindData.nFileSizeHigh) << 32) | item.FindData.nFileSizeLow;
}

unsigned long long ItemTime(FILETIME ft) {
  return (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

std::string ItemColumn(const PluginPanelItem& item, size_t k) {
  if (item.CustomColumnNumber <= 0 || k >= static_cast<size_t>(item.CustomColumnNumber) ||
      item.CustomColumnData == nullptr)
    return std::string();
  return Str(item.CustomColumnData[k]);
}

namespace {

// Two digits of v (below 100), as "%02u" writes them.
void AppendTwo(std::string& r, unsigned v) {
  r += static_cast<char>('0' + v / 10 % 10);
  r += static_cast<char>('0' + v % 10);
}

}  // namespace

std::string FileTimeText(FILETIME ft, bool date, bool time) {
  if (ft.dwHighDateTime == 0) return std::string();
  FILETIME local;
  SYSTEMTIME st;
  if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) return std::string();
  // The fields of a system time are below 100 here (the year taken modulo
  // 100); snprintf cost more than the rest of a text panel's row.
  std::string r;
  if (date) {
    AppendTwo(r, st.wDay);
    r += '.';
    AppendTwo(r, st.wMonth);
    r += '.';
    AppendTwo(r, st.wYear % 100u);
  }
  if (time) {
    if (!r.empty()) r += ' ';
    AppendTwo(r, st.wHour);
    r += ':';
    AppendTwo(r, st.wMinute);
  }
  return r;
}

std::pair<std::string, UINT> ItemCell(const PluginPanelItem& item, const std::string& type) {
  // The type's first two letters in capitals, read in place: a text panel
  // asks for every cell of every item.
  auto up = [&](size_t i) {
    return i < type.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(type[i]))) : '\0';
  };
  const char t0 = up(0), t1 = up(1);
  // The find data is packed: its times are passed by value, never bound to
  // a reference that may stand misaligned.
  const FAR_FIND_DATA& fd = item.FindData;
  if (type.empty()) return {std::string(), CpOem};
  if (t0 == 'N') return {ItemName(item), CpAnsi};
  if (t0 == 'S') return {Num(static_cast<long long>(ItemSize(item))), CpOem};
  if (t0 == 'Z') return {Str(item.Description), CpOem};
  if (t0 == 'O') return {Str(item.Owner), CpOem};
  if (t0 == 'T') return {FileTimeText(fd.ftLastWriteTime, false, true), CpOem};
  if (t0 == 'D' && t1 == 'M') return {FileTimeText(fd.ftLastWriteTime, true, true), CpOem};
  if (t0 == 'D' && t1 == 'C') return {FileTimeText(fd.ftCreationTime, true, true), CpOem};
  if (t0 == 'D' && t1 == 'A') return {FileTimeText(fd.ftLastAccessTime, true, true), CpOem};
  if (t0 == 'D') return {FileTimeText(fd.ftLastWriteTime, true, false), CpOem};
  if (t0 == 'C' && t1 >= '0' && t1 <= '9') {
    size_t k = static_cast<size_t>(t1 - '0');
    return {ItemColumn(item, k), ColumnPage(k)};
  }
  return {std::string(), CpOem};
}

void CopyPanelItem(const PluginPanelItem& src, int index, TPanelItem& c) {
  c.Index = index;
  c.Item = src;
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
  if ((src.Flags & PPIF_USERDATA) && src.UserData != 0) {
    const unsigned char* block = reinterpret_cast<const unsigned char*>(src.UserData);
    DWORD size = 0;
    std::memcpy(&size, block, sizeof size);
    if (size < sizeof size || size > (1u << 24)) {
      Note(Say(TText::ItemUserBlock, Num(index), Num(size)));
      size = sizeof size;
    }
    c.UserBlock.assign(block, block + size);
  }
  c.Relink();
}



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

void TPanelItem::Relink() {
  ColumnPtrs.clear();
  for (auto& s : Columns) ColumnPtrs.push_back(&s[0]);
  bool hadOwner = Item.Owner != nullptr;
  Item.Description = &Description[0];
  Item.Owner = hadOwner ? &Owner[0] : nullptr;
  Item.CustomColumnNumber = static_cast<int>(Columns.size());
  Item.CustomColumnData = Columns.empty() ? nullptr : ColumnPtrs.data();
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
  if (cols.size() > 20) cols.resize(20);
  return cols;
}

std::vector<int> WidthsOf(const std::string& list, size_t n) {
  std::vector<std::string> ws = SplitList(list);
  std::vector<int> w(n, 0);
  for (size_t k = 0; k < n && k < ws.size(); ++k) {
    const std::string& t = ws[k];
    if (!t.empty() && t.size() < 5 && t.find_first_not_of("0123456789") == std::string::npos) w[k] = std::stoi(t);
  }
  return w;
}

std::vector<int> TViewMode::Widths(int panelWidth) const {
  return ShareWidths(WidthsOf(ColumnWidths, Types().size()), panelWidth);
}

std::vector<std::string> TViewMode::StatusTypes() const {
  return SplitList(FromModule && !StatusColumnTypes.empty() ? StatusColumnTypes : ColumnTypes);
}

std::vector<int> TViewMode::StatusWidths(int panelWidth) const {
  const bool own = FromModule && !StatusColumnTypes.empty();
  return ShareWidths(WidthsOf(own ? StatusColumnWidths : ColumnWidths, StatusTypes().size()), panelWidth);
}

std::vector<int> ShareWidths(std::vector<int> w, int panelWidth) {
  if (w.empty()) return w;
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
    x = std::max(1, rest / zeros + (seen == zeros ? rest % zeros : 0));
  }
  return w;
}

std::string TViewMode::Title(size_t k) const {
  if (HasTitles && k < Titles.size() && Titles[k].first) return Titles[k].second;
  std::vector<std::string> types = Types();
  std::string t = k < types.size() ? Upper(types[k]) : std::string();
  if (t.empty()) return std::string();
  // The host's own titles, OEM as the module's are.
  auto own = [](TText id) { return FromUtf8(Say(id), CpOem); };
  switch (t[0]) {
    case 'N': return own(TText::ColumnName);
    case 'S': return own(TText::ColumnSize);
    case 'P': return own(TText::ColumnPacked);
    case 'T': return own(TText::ColumnTime);
    case 'Z': return own(TText::ColumnDescription);
    case 'O': return own(TText::ColumnOwner);
    case 'A': return own(TText::ColumnAttr);
    case 'L': return own(TText::ColumnLinks);
    case 'D':
      if (t.compare(0, 2, "DM") == 0) return own(TText::ColumnModified);
      if (t.compare(0, 2, "DC") == 0) return own(TText::ColumnCreated);
      if (t.compare(0, 2, "DA") == 0) return own(TText::ColumnAccessed);
      return own(TText::ColumnDate);
  }
  return std::string();
}

// The module's title is OEM text, as every text the host shows raw on its
// console; names and the client-code columns are document text (ANSI).
UINT TitleCodePage() { return CpOem; }

UINT ColumnPage(size_t k) { return k >= 1 && k <= 3 ? CpAnsi : CpOem; }

}  // namespace host
