/*
 * Turns the module's raw panel items into text the host can show, makes copies of them that own
 * their strings, and works out which columns of a view mode fit and how wide they are. For a cell,
 * CellSourceOf parses a column type once into a TCellSource, and ItemCellView then reads that
 * source from an item as a view with its code page. CopyPanelItem copies an item's texts and user
 * block and ends in Relink, which points the copied structure at the copy's own storage. For the
 * layout, SplitList and WidthsOf read the comma lists, ShareWidths divides the panel, and
 * FitColumns drops or narrows columns when that division does not suffice. Apart from a per-thread
 * table of formatted times, the functions here keep no state that changes between calls.
 */
#include "host/panel/model.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <cstring>
#include <limits>

#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

namespace {

std::string Num(long long v) { return std::to_string(v); }

// A null pointer from the module counts as an empty text.
std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

std::string Upper(std::string s) {
  // The cast to unsigned char matters: toupper is undefined for the negative values that 8-bit
  // letters have where char is signed.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// ------------------------------------------------------------------- items

std::string ItemName(const PluginPanelItem& item) {
  // The length is bounded because a name filling all MAX_PATH bytes has no terminating zero.
  return std::string(item.FindData.cFileName, strnlen(item.FindData.cFileName, MAX_PATH));
}

unsigned long long ItemSize(const PluginPanelItem& item) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined. A
  // high half of 1 and a low half of 5 give 4294967301.
  return (static_cast<unsigned long long>(item.FindData.nFileSizeHigh) << 32) | item.FindData.nFileSizeLow;
}

unsigned long long ItemTime(FILETIME ft) {
  return (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

std::string ItemColumn(const PluginPanelItem& item, size_t k) {
  // The sign is tested before the cast: a negative count would turn into a huge size_t and let any
  // k through.
  if (item.CustomColumnNumber <= 0 || k >= static_cast<size_t>(item.CustomColumnNumber) ||
      item.CustomColumnData == nullptr)
    return std::string();
  return Str(item.CustomColumnData[k]);
}

std::string FileTimeText(FILETIME ft, bool date, bool time) {
  std::string r;
  FileTimeTextInto(r, ft, date, time);
  return r;
}

// Leaves r empty when the time is unset, when Windows cannot convert it, or when neither part is
// asked for. The early return for a zero high half also keeps the value 0 out of the table, where
// it marks a free place.
void FileTimeTextInto(std::string& r, FILETIME ft, bool date, bool time) {
  r.clear();
  if (ft.dwHighDateTime == 0) return;
  // A listing's items share few times (the file's, the documents' dates):
  // each time's text in local time is kept, on the thread that asks, in a small
  // table by the time's value, for a second at most, as win/ reads the
  // system's zone at most once a second. The table is open (a time that
  // finds its place taken goes to the next free one), so that no two times
  // of a listing push each other out; it is emptied when three quarters
  // full.
  struct TKept {
    uint64_t Time = 0;  // 0: a free place (no time shown has 0)
    // Has no terminating zero, so it is read by fixed offsets: the date is bytes 0 to 7 and the
    // time bytes 9 to 13.
    char Text[14];      // "dd.mm.yy hh:mm": the date, a blank, the time
  };
  constexpr size_t kPlaces = 1024;
  // One table per thread, so no lock is needed.
  thread_local TKept kept[kPlaces];
  thread_local size_t keptCount = 0;
  thread_local int64_t keptSecond = -1;
  // The clock's second, the cheapest reading of it there is (a listing
  // asks once for each item); a change of it either way empties the table.
  const int64_t second = static_cast<int64_t>(std::time(nullptr));
  auto empty = [] {
    for (TKept& e : kept) e.Time = 0;
    keptCount = 0;
  };
  if (second != keptSecond) {
    empty();
    keptSecond = second;
  }
  const uint64_t value = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  auto place = [value] {
    // Multiplying spreads near times apart, and the top 10 bits of the product give a place from 0
    // to 1023. The shift by 54 therefore belongs to kPlaces being 1024; change them together. The
    // probing loop ends because the table is emptied at 768 entries, so a free place is there to
    // stop it.
    size_t at = static_cast<size_t>((value * 0x9E3779B97F4A7C15ULL) >> 54);
    while (kept[at].Time != 0 && kept[at].Time != value) at = (at + 1) % kPlaces;
    return at;
  };
  size_t at = place();
  if (kept[at].Time != value) {
    if (keptCount >= kPlaces / 4 * 3) {
      empty();
      // The place is searched again because the old one may lie past places that were taken until
      // now. An entry stored there would be missed later, as a search stops at the first free
      // place.
      at = place();
    }
    FILETIME local;
    SYSTEMTIME st;
    // A failed conversion leaves the place free, so nothing wrong is kept and r stays empty.
    if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) return;
    // The fields of a system time are below 100 here (the year taken
    // modulo 100); snprintf cost more than the rest of a text panel's row.
    char* t = kept[at].Text;
    auto two = [&t](unsigned v, char after) {
      *t++ = static_cast<char>('0' + v / 10 % 10);
      *t++ = static_cast<char>('0' + v % 10);
      if (after) *t++ = after;
    };
    two(st.wDay, '.');
    two(st.wMonth, '.');
    two(st.wYear % 100u, ' ');
    two(st.wHour, ':');
    two(st.wMinute, 0);
    // Set after the text is written, so a place never counts as taken with a half-made text.
    kept[at].Time = value;
    ++keptCount;
  }
  const char* text = kept[at].Text;
  if (date && time)
    r.assign(text, 14);
  else if (date)
    r.assign(text, 8);
  else if (time)
    r.assign(text + 9, 5);
}

// Reads a type by its first one or two letters, in either case; further letters are ignored, so
// "C12" reads as C1. A type no branch knows keeps What as TCellSource sets it by default, with the
// OEM page. The two-letter dates are tested before the plain D, which would otherwise take them.
TCellSource CellSourceOf(const std::string& type) {
  auto up = [&](size_t i) { return i < type.size() ? AsciiUpper(type[i]) : '\0'; };
  const char t0 = up(0), t1 = up(1);
  TCellSource c;
  c.Cp = CpOem;
  auto time = [&c](TCellSource::TTime which, bool date, bool clock) {
    c.What = TCellSource::Time;
    c.Which = which;
    c.Date = date;
    c.Clock = clock;
  };
  if (type.empty()) return c;
  if (t0 == 'N') {
    c.What = TCellSource::Name;
    c.Cp = CpAnsi;
  } else if (t0 == 'S') {
    c.What = TCellSource::Size;
  } else if (t0 == 'Z') {
    c.What = TCellSource::Description;
  } else if (t0 == 'O') {
    c.What = TCellSource::Owner;
  } else if (t0 == 'T') {
    time(TCellSource::Written, false, true);
  } else if (t0 == 'D' && t1 == 'M') {
    time(TCellSource::Written, true, true);
  } else if (t0 == 'D' && t1 == 'C') {
    time(TCellSource::Created, true, true);
  } else if (t0 == 'D' && t1 == 'A') {
    time(TCellSource::Accessed, true, true);
  } else if (t0 == 'D') {
    time(TCellSource::Written, true, false);
  } else if (t0 == 'C' && t1 >= '0' && t1 <= '9') {
    c.What = TCellSource::Custom;
    c.Column = t1 - '0';
    c.Cp = ColumnPage(c.Column);
  }
  return c;
}

// The view points into the item or into scratch, so it holds only while the item lives and scratch
// is unchanged. Sizes and times are built in scratch; a second call with the same scratch
// overwrites the first one's text.
std::pair<std::string_view, UINT> ItemCellView(const PluginPanelItem& item, const TCellSource& c,
                                              std::string& scratch) {
  auto text = [](const char* s) { return s ? std::string_view(s) : std::string_view(); };
  // The find data is packed: its times are passed by value, never bound to
  // a reference that may stand misaligned.
  const FAR_FIND_DATA& fd = item.FindData;
  switch (c.What) {
    case TCellSource::None: return {std::string_view(), c.Cp};
    case TCellSource::Name: return {std::string_view(fd.cFileName, strnlen(fd.cFileName, MAX_PATH)), c.Cp};
    case TCellSource::Size: {
      char buf[24];
      const char* end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(ItemSize(item))).ptr;
      scratch.assign(buf, static_cast<size_t>(end - buf));
      return {scratch, c.Cp};
    }
    case TCellSource::Description: return {text(item.Description), c.Cp};
    case TCellSource::Owner: return {text(item.Owner), c.Cp};
    case TCellSource::Time: {
      // Copied member by member: a choice between the members would bind
      // a reference to one of them.
      FILETIME ft = fd.ftLastWriteTime;
      if (c.Which == TCellSource::Created) ft = fd.ftCreationTime;
      if (c.Which == TCellSource::Accessed) ft = fd.ftLastAccessTime;
      FileTimeTextInto(scratch, ft, c.Date, c.Clock);
      return {scratch, c.Cp};
    }
    case TCellSource::Custom:
      // Column counts from 0, so C0 needs a count of at least 1. A missing column gives an empty
      // cell.
      if (item.CustomColumnNumber <= c.Column || item.CustomColumnData == nullptr) return {std::string_view(), c.Cp};
      return {text(item.CustomColumnData[c.Column]), c.Cp};
  }
  return {std::string_view(), c.Cp};
}

std::pair<std::string_view, UINT> ItemCellView(const PluginPanelItem& item, const std::string& type,
                                              std::string& scratch) {
  // Parses the type on each call; for many items, keep CellSourceOf's answer and use the overload
  // above.
  return ItemCellView(item, CellSourceOf(type), scratch);
}

std::pair<std::string, UINT> ItemCell(const PluginPanelItem& item, const std::string& type) {
  std::string scratch;
  const auto cell = ItemCellView(item, type, scratch);
  // Copied into a string because the view may point into the local scratch.
  return {std::string(cell.first), cell.second};
}

// True when the raw item reads the same as its copy would, with nothing for CopyPanelItem to cut
// or report: the name is terminated within MAX_PATH, the column count is not negative and has its
// array, and there is no user block. A new correction in CopyPanelItem needs its condition here
// too.
bool ShownAsCopied(const PluginPanelItem& src) {
  return strnlen(src.FindData.cFileName, MAX_PATH) < MAX_PATH && src.CustomColumnNumber >= 0 &&
         (src.CustomColumnNumber == 0 || src.CustomColumnData != nullptr) &&
         !((src.Flags & PPIF_USERDATA) && src.UserData != 0);
}

void CopyPanelItem(const PluginPanelItem& src, int index, TPanelItem& c) {
  c.Index = index;
  // This copies the module's pointers as well. They stay in c.Item until Relink replaces them, and
  // Relink still needs the Owner pointer to tell a missing owner from an empty one.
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
  // A copy reused for another item must lose its old block, since Relink points UserData at
  // UserBlock whenever that is not empty.
  c.UserBlock.clear();
  int n = src.CustomColumnNumber;
  // A bad count is noted and taken as no columns, so the item itself is still listed.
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
  // With PPIF_USERDATA set, UserData is a pointer to a block whose first DWORD is its size, that
  // DWORD included. Without the flag it is a plain number and stays as copied.
  if ((src.Flags & PPIF_USERDATA) && src.UserData != 0) {
    const unsigned char* block = reinterpret_cast<const unsigned char*>(src.UserData);
    DWORD size = 0;
    std::memcpy(&size, block, sizeof size);
    // A size below 4 or above 16 MiB is not believed: it is noted, and just the 4 bytes already
    // read are copied.
    if (size < sizeof size || size > (1u << 24)) {
      Note(Say(TText::ItemUserBlock, Num(index), Num(size)));
      size = sizeof size;
    }
    c.UserBlock.assign(block, block + size);
  }
  c.Relink();
}



// Copying Item brings pointers into the other object's strings, so Relink must come last; without
// it this item would dangle once the other goes.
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

// Must run after any change to Description, Owner, Columns or UserBlock, as each may move its
// storage. For an empty string, &s[0] is its terminating zero, so an empty column is still a valid
// C text. The old Owner pointer is only compared with null, never followed.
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

// The static string outlives every caller, so a reference to it can be handed out.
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

// Gives exactly n widths. A part that is missing, empty or not all digits becomes 0, which the
// layout takes as a column that shares the free room.
std::vector<long long> WidthsOf(const std::string& list, size_t n) {
  constexpr long long kMost = std::numeric_limits<long long>::max();
  std::vector<std::string> ws = SplitList(list);
  std::vector<long long> w(n, 0);
  for (size_t k = 0; k < n && k < ws.size(); ++k) {
    const std::string& t = ws[k];
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) continue;
    long long v = 0;
    for (char c : t) {
      const int d = c - '0';
      // Tested before multiplying, so the sum cannot overflow; a number too large stays at the
      // maximum. With 922337203685477580 read so far, a 7 still fits exactly, while an 8 gives the
      // maximum.
      v = v > (kMost - d) / 10 ? kMost : v * 10 + d;
    }
    w[k] = v;
  }
  return w;
}

std::vector<long long> TViewMode::Widths() const { return WidthsOf(ColumnWidths, Types().size()); }

std::vector<std::string> TViewMode::StatusTypes() const {
  std::vector<std::string> cols =
      SplitList(FromModule && !StatusColumnTypes.empty() ? StatusColumnTypes : ColumnTypes);
  if (cols.size() > 20) cols.resize(20);
  return cols;
}

std::vector<long long> TViewMode::StatusWidths() const {
  // The same condition as in StatusTypes; were they to differ, widths would be paired with another
  // list's types.
  const bool own = FromModule && !StatusColumnTypes.empty();
  return WidthsOf(own ? StatusColumnWidths : ColumnWidths, StatusTypes().size());
}

// Two cells go to the frame and one between neighbouring columns. For a panel of 80 and widths 0,
// 10, 0, 0, the inside is 78, the room 75 and the rest 65, so the zero columns get 21, 21 and 23,
// the last taking the remainder. A zero column gets at least 1 cell even when nothing is left, so
// the result can be wider than the panel; FitColumns checks for that.
std::vector<int> ShareWidths(const std::vector<long long>& given, int panelWidth) {
  std::vector<int> w(given.size(), 0);
  if (w.empty()) return w;
  const long long inside = std::max(0LL, static_cast<long long>(panelWidth) - 2);
  const long long room = inside - static_cast<long long>(w.size() - 1);
  long long fixed = 0;
  int zeros = 0;
  for (size_t k = 0; k < w.size(); ++k) {
    // No column is wider than the inside: the sum stays far inside 64 bits.
    w[k] = static_cast<int>(std::min(std::max(given[k], 0LL), inside));
    fixed += w[k];
    if (w[k] == 0) ++zeros;
  }
  const long long rest = std::max(0LL, room - fixed);
  int seen = 0;
  for (auto& x : w) {
    if (x != 0) continue;
    ++seen;
    x = static_cast<int>(std::max(1LL, rest / zeros + (seen == zeros ? rest % zeros : 0)));
  }
  return w;
}

// Names the columns FitColumns fits by need: sizes, dates, times and the custom columns C0 and C4.
// The custom ones must match in full, the others by first letter.
bool IsFigureColumn(const std::string& type) {
  const std::string t = Upper(type);
  if (t.empty()) return false;
  if (t[0] == 'S' || t[0] == 'P' || t[0] == 'D' || t[0] == 'T') return true;
  return t == "C0" || t == "C4";
}

// Keeps the plain division of ShareWidths if it fits the inside and no figure column falls below
// its need. Otherwise it picks columns anew. Take an inside of 20 with N given 0, S given 10 and
// needing 8, DM given and needing 14. S takes 8, DM would need 15 more and is dropped, N takes 3
// and a separator. Of the 8 cells left, S grows by 2 to 10 and N gets 6, which makes 9 + 1 + 10 =
// 20.
TColumnFit FitColumns(const std::vector<std::string>& types, const std::vector<long long>& given, int panelWidth,
                      const std::vector<int>& needs) {
  const size_t n = types.size();
  TColumnFit fit;
  const std::vector<int> shared = ShareWidths(given, panelWidth);
  const int inside = std::max(0, panelWidth - 2);
  // A column without a known need counts as needing 1 cell, and no need exceeds the inside.
  auto need = [&](size_t k) { return std::min(inside, std::max(1, k < needs.size() ? needs[k] : 0)); };
  auto asGiven = [&](size_t k) { return static_cast<int>(std::min<long long>(std::max(given[k], 0LL), inside)); };
  std::vector<bool> figure(n);
  long long total = n ? static_cast<long long>(n) - 1 : 0;
  bool whole = true;
  for (size_t k = 0; k < n; ++k) {
    figure[k] = IsFigureColumn(types[k]);
    total += shared[k];
    if (figure[k] && shared[k] < need(k)) whole = false;
  }
  if (n == 0 || (whole && total <= inside)) {
    for (size_t k = 0; k < n; ++k) fit.Shown.push_back(k);
    fit.Widths = shared;
    return fit;
  }
  // Too narrow: the figures first, then the text, each column whole or not
  // at all.
  constexpr int kLeastText = 3;
  std::vector<int> w(n, 0);
  std::vector<size_t> order;
  for (size_t k = 0; k < n; ++k)
    if (figure[k]) order.push_back(k);
  for (size_t k = 0; k < n; ++k)
    if (!figure[k]) order.push_back(k);
  int used = 0, kept = 0;
  for (size_t k : order) {
    const int least = figure[k] ? need(k) : std::min(kLeastText, asGiven(k) > 0 ? asGiven(k) : kLeastText);
    const int add = least + (kept > 0 ? 1 : 0);
    // Goes on rather than stopping, since a narrower column later in the order may still fit.
    if (used + add > inside) continue;
    w[k] = least;
    used += add;
    ++kept;
  }
  if (kept == 0) {
    // Not even one column fits whole: the first figure (else the first
    // column) takes the whole inside, cut with the mark.
    w[order[0]] = std::max(1, inside);
  } else {
    int room = inside - used;
    // Never shrinks a column: a given width below the present one adds nothing, so a figure keeps
    // its need.
    auto grow = [&](size_t k, int to) {
      const int d = std::max(0, std::min(room, to - w[k]));
      w[k] += d;
      room -= d;
    };
    // Growth goes in turns, each from what the last left: text columns up to their given widths,
    // then figures, then the text columns given 0, which share the remainder.
    for (size_t k = 0; k < n; ++k)
      if (w[k] > 0 && !figure[k] && asGiven(k) > 0) grow(k, asGiven(k));
    for (size_t k = 0; k < n; ++k)
      if (w[k] > 0 && figure[k]) grow(k, asGiven(k) > 0 ? asGiven(k) : need(k));
    std::vector<size_t> sharing;
    for (size_t k = 0; k < n; ++k)
      if (w[k] > 0 && !figure[k] && asGiven(k) == 0) sharing.push_back(k);
    const int each = sharing.empty() ? 0 : room / static_cast<int>(sharing.size());
    for (size_t i = 0; i < sharing.size(); ++i)
      w[sharing[i]] += each + (i + 1 == sharing.size() ? room % static_cast<int>(sharing.size()) : 0);
  }
  // Back in the view mode's order, whatever order the columns were picked in. Shown and Widths
  // stay parallel.
  for (size_t k = 0; k < n; ++k) {
    if (w[k] <= 0) continue;
    fit.Shown.push_back(k);
    fit.Widths.push_back(w[k]);
  }
  return fit;
}

std::string TViewMode::Title(size_t k) const {
  // A title the module gave wins even when it is empty. Otherwise the type chooses the host's own;
  // custom columns have none and stay untitled.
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

// CellSourceOf takes a custom cell's page from here, so a change also alters what ItemCellView
// reports.
UINT ColumnPage(size_t k) { return k >= 1 && k <= 3 ? CpAnsi : CpOem; }

}  // namespace host
