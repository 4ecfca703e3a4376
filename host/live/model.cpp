/*
 * Turns a key press into a change of the panel's state: what is shown, in what order, where the
 * cursor stands and what is selected. LiveKey offers the key to the quick search, then to the
 * selection keys, then to sorting, movement and the rest, and returns as an action what the caller
 * must do. A change of sort or filter goes through LiveArrange, which rebuilds Shown from the
 * items. The selection is kept by item index, not by shown position, so it outlives a new order
 * but not a new listing or reading.
 */
#include "host/live/model.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cwctype>

#include "host/term/textconv.h"

namespace host {

namespace {

// Names in the host's order: letters of either case alike.
bool NameBefore(const PluginPanelItem& a, const PluginPanelItem& b) {
  // Equal names give false both ways, which SortShown relies on to detect a tie. The casts matter:
  // toupper is undefined for negative values, which bytes above 127 are where char is signed.
  const char* x = a.FindData.cFileName;
  const char* y = b.FindData.cFileName;
  for (size_t i = 0; i < MAX_PATH; ++i) {
    int c = std::toupper(static_cast<unsigned char>(x[i]));
    int d = std::toupper(static_cast<unsigned char>(y[i]));
    if (c != d) return c < d;
    if (c == 0) break;
  }
  return false;
}

}  // namespace

bool ItemHasErrors(const TLiveModel& m, const PluginPanelItem& it) {
  return m.Figures.HasErrors(static_cast<size_t>(it.UserData));
}

int ShownCount(const TLiveModel& m) { return static_cast<int>(m.Shown.size()) + (m.Dots ? 1 : 0); }

// With ".." shown, cursor 3 is Shown[2] and cursor 0 gives k = -1. An empty list gives -1 too, so
// callers need only one test.
int CursorItem(const TLiveModel& m) {
  int k = m.Cursor - (m.Dots ? 1 : 0);
  return k >= 0 && k < static_cast<int>(m.Shown.size()) ? m.Shown[static_cast<size_t>(k)] : -1;
}

namespace {

size_t DocOf(const PluginPanelItem& it) { return static_cast<size_t>(it.UserData); }

// Guards the tallies: an item whose UserData lies beyond the fields read is never counted.
bool Known(const TLiveModel& m, size_t doc) { return m.Figures.Read && doc < m.Figures.Fields.Count(); }

// Whether the selection is of the items listed now and of the reading whose
// figures its tally holds.
bool SelectionCurrent(const TLiveModel& m) {
  // The count alone would not do, as two listings can be equally long, so the array's address and
  // the file's stamp are compared as well.
  return m.Selected.size() == m.Items().size() && m.SelectedOf == m.Items().Data && m.Figures.Read &&
         m.Figures.Stamp.SameFile(m.SelectedStamp);
}

}  // namespace

namespace {

// The first 16 bytes of a name as two words that compare as NameBefore
// compares them: letters of either case alike, the end as 0.
void NameWords(const PluginPanelItem& it, uint64_t& a, uint64_t& b) {
  // The first byte lands in the highest place, so comparing the words as numbers compares the
  // names byte by byte: "ab" gives a = 0x4142000000000000 and b = 0. Nothing is read past the
  // terminator.
  const char* x = it.FindData.cFileName;
  uint64_t w[2] = {0, 0};
  bool ended = false;
  for (size_t i = 0; i < 16; ++i) {
    const int c = ended ? 0 : std::toupper(static_cast<unsigned char>(x[i]));
    if (c == 0) ended = true;
    w[i / 8] = (w[i / 8] << 8) | static_cast<uint64_t>(c);
  }
  a = w[0];
  b = w[1];
}

// The shown items in the sort's order. Each item's key is made once, so a
// comparison costs two words (names longer than 16 bytes that agree so far
// are compared whole); ties keep the order shown, as a stable sort keeps it.
void SortShown(TLiveModel& m) {
  // Shown is already in listing order here, as LiveArrange has just filled it.
  if (m.Sort == TLiveSort::Unsorted) return;
  const auto& items = m.Items();
  struct TKeyed {
    uint64_t A, B;
    int Item;
    size_t Pos;
  };
  std::vector<TKeyed> keyed(m.Shown.size());
  for (size_t k = 0; k < m.Shown.size(); ++k) {
    const PluginPanelItem& it = items[static_cast<size_t>(m.Shown[k])];
    TKeyed& e = keyed[k];
    e.Item = m.Shown[k];
    e.Pos = k;
    e.B = 0;
    if (m.Sort == TLiveSort::Name)
      NameWords(it, e.A, e.B);
    else if (m.Sort == TLiveSort::Time)
      e.A = ItemTime(it.FindData.ftLastWriteTime);
    else
      e.A = ItemSize(it);
  }
  const bool names = m.Sort == TLiveSort::Name;
  std::sort(keyed.begin(), keyed.end(), [&](const TKeyed& x, const TKeyed& y) {
    if (x.A != y.A) return x.A < y.A;
    if (x.B != y.B) return x.B < y.B;
    // The low byte of B is the sixteenth character. When it is 0 the name ended within the words,
    // so equal words mean equal names and the full comparison can be skipped.
    if (names && (x.B & 0xFF) != 0) {
      const PluginPanelItem &a = items[static_cast<size_t>(x.Item)], &b = items[static_cast<size_t>(y.Item)];
      if (NameBefore(a, b)) return true;
      if (NameBefore(b, a)) return false;
    }
    // std::sort is not stable by itself; the original position settles ties.
    return x.Pos < y.Pos;
  });
  for (size_t k = 0; k < keyed.size(); ++k) m.Shown[k] = keyed[k].Item;
}

}  // namespace

void LiveArrange(TLiveModel& m) {
  // The item must be taken before Shown is cleared, since the cursor means nothing without the old
  // list.
  int keep = CursorItem(m);
  if (!m.Selected.empty() && !SelectionCurrent(m)) ClearSelection(m);
  m.Shown.clear();
  m.Shown.reserve(m.Items().size());
  // Until the figures are read a query hides nothing.
  const bool query = !m.Query.Empty() && m.Figures.Read;
  if (query) m.Query.Bind(m.Figures.Fields);
  for (size_t i = 0; i < m.Items().size(); ++i) {
    const PluginPanelItem& it = m.Items()[i];
    if (m.ErrorsOnly && !ItemHasErrors(m, it)) continue;
    if (query && !m.Query.Match(m.Figures.Fields, DocOf(it), m.Figures.Source.get())) continue;
    m.Shown.push_back(static_cast<int>(i));
  }
  // Stays empty when no filter is on.
  m.ShownTally = report::TTally();
  if (m.Filtered())
    for (int i : m.Shown) {
      size_t doc = DocOf(m.Items()[static_cast<size_t>(i)]);
      if (Known(m, doc)) m.Figures.Fields.Count(doc, m.ShownTally);
    }
  SortShown(m);
  // Done after the sort, so ties and the unsorted listing order are turned round as well.
  if (m.Reverse) std::reverse(m.Shown.begin(), m.Shown.end());
  // The first line is the fallback when the kept item was filtered out or the cursor stood on
  // "..".
  m.Cursor = 0;
  if (keep >= 0) {
    auto it = std::find(m.Shown.begin(), m.Shown.end(), keep);
    if (it != m.Shown.end()) m.Cursor = static_cast<int>(it - m.Shown.begin()) + (m.Dots ? 1 : 0);
  }
  // Only a reset; LiveKey follows with KeepCursorShown, which scrolls the cursor back into view.
  m.Top = 0;
}

void SetQuery(TLiveModel& m, const TDocQuery& q) {
  m.Query = q;
  LiveArrange(m);
}

// Also records the listing and the stamp that SelectionCurrent compares later, so the marks count
// as current from here on.
void ClearSelection(TLiveModel& m) {
  m.Selected.assign(m.Items().size(), false);
  m.SelectedTally = report::TTally();
  m.SelectedOf = m.Items().Data;
  m.SelectedStamp = m.Figures.Stamp;
}

namespace {


// Counts afresh after many marks have changed; Toggle adjusts the tally by one document instead.
void Recount(TLiveModel& m) {
  m.SelectedTally = report::TTally();
  for (size_t i = 0; i < m.Selected.size() && i < m.Items().size(); ++i) {
    size_t doc = DocOf(m.Items()[i]);
    if (m.Selected[i] && Known(m, doc)) m.Figures.Fields.Count(doc, m.SelectedTally);
  }
}

void Toggle(TLiveModel& m, int item) {
  if (!SelectionCurrent(m)) ClearSelection(m);
  auto at = static_cast<size_t>(item);
  m.Selected[at] = !m.Selected[at];
  size_t doc = DocOf(m.Items()[at]);
  // The mark stays on an item without figures, but the tally leaves it out.
  if (!Known(m, doc)) return;
  if (m.Selected[at])
    m.Figures.Fields.Count(doc, m.SelectedTally);
  else
    m.Figures.Fields.Uncount(doc, m.SelectedTally);
}

}  // namespace

// Items hidden by the filter keep their marks. Invert ignores the query.
void SelectShown(TLiveModel& m, TSelect how, const TDocQuery& query) {
  if (!SelectionCurrent(m)) ClearSelection(m);
  TDocQuery q = query;
  if (m.Figures.Read) q.Bind(m.Figures.Fields);
  for (int i : m.Shown) {
    auto at = static_cast<size_t>(i);
    if (how == TSelect::Invert) {
      m.Selected[at] = !m.Selected[at];
      continue;
    }
    // Items that don't match are left as they were, so Add extends a selection rather than
    // replacing it.
    if (m.Figures.Read && q.Match(m.Figures.Fields, DocOf(m.Items()[at]), m.Figures.Source.get()))
      m.Selected[at] = how == TSelect::Add;
  }
  Recount(m);
}

// May leave the cursor out of range, for instance -1 for End on an empty list; LiveKey clamps it
// afterwards. A page moves rows - 1, so one line stays in view.
bool MoveCursor(int& cursor, const TKey& k, int rows, int count) {
  switch (k.Vk) {
    case VK_DOWN: ++cursor; return true;
    case VK_UP: --cursor; return true;
    case VK_NEXT: cursor += rows - 1; return true;
    case VK_PRIOR: cursor -= rows - 1; return true;
    case VK_HOME: cursor = 0; return true;
    case VK_END: cursor = count - 1; return true;
    default: return false;
  }
}

// A height of 25 gives 18 rows; a tiny screen still gives one.
int LiveRows(int height) { return std::max(1, height - 2 - 5); }

// Unlike LiveArrange, leaves the cursor alone when the item is not shown.
void KeepItem(TLiveModel& m, int item) {
  if (item < 0) return;
  auto it = std::find(m.Shown.begin(), m.Shown.end(), item);
  if (it != m.Shown.end()) m.Cursor = static_cast<int>(it - m.Shown.begin()) + (m.Dots ? 1 : 0);
}

namespace {

void KeepCursorShown(TLiveModel& m, int rows) {
  int n = ShownCount(m);
  m.Cursor = std::clamp(m.Cursor, 0, std::max(0, n - 1));
  if (m.Cursor < m.Top) m.Top = m.Cursor;
  if (m.Cursor >= m.Top + rows) m.Top = m.Cursor - rows + 1;
  // Stops scrolling at the last full page; the inner max keeps the upper bound from falling below
  // 0, which std::clamp requires.
  m.Top = std::clamp(m.Top, 0, std::max(0, n - rows));
}

// The first shown item from the cursor on whose name begins with the text,
// ignoring case.
bool QuickFind(TLiveModel& m, const std::string& text, bool fromNext) {
  int n = static_cast<int>(m.Shown.size());
  int base = m.Dots ? 1 : 0;
  int start = std::max(0, m.Cursor - base + (fromNext ? 1 : 0));
  // The typed text is OEM and the names are ANSI, so both become UTF-16 before they are compared.
  std::u16string want = Wide(text, CpOem);
  for (auto& c : want) c = static_cast<char16_t>(std::towupper(c));
  for (int i = 0; i < n; ++i) {
    // Wraps round: with five items and start 3 the order is 3, 4, 0, 1, 2. An empty list never
    // reaches the division.
    int k = (start + i) % n;
    std::u16string name = Wide(ItemName(m.Items()[static_cast<size_t>(m.Shown[static_cast<size_t>(k)])]), CpAnsi);
    for (auto& c : name) c = static_cast<char16_t>(std::towupper(c));
    if (name.compare(0, want.size(), want) == 0) {
      m.Cursor = k + base;
      return true;
    }
  }
  return false;
}

// The keys of the selection, the filter and the host's own tables, which
// all need the host's figures: true when the key is one of them.
bool SelectionKey(TLiveModel& m, const TKey& k, TLiveAction& a) {
  const bool plain = k.Plain() && !k.Shifts();
  TLiveAction want = TLiveAction::None;
  // Insert and '*' ask nothing of the caller; they are recognised here and carried out below, once
  // the figures are known to be read.
  if (k.Vk == VK_INSERT && plain) want = TLiveAction::None;
  else if (k.Vk == VK_F7 && k.Shifts() && !k.Alts()) want = k.Ctrls() ? TLiveAction::Counts : TLiveAction::Filter;
  else if (k.Vk == VK_F5 && k.Shifts() && k.Ctrls() && !k.Alts()) want = TLiveAction::Export;
  else if (k.Ch == '+' && !k.Ctrls() && !k.Alts()) want = TLiveAction::SelectBy;
  else if (k.Ch == '-' && !k.Ctrls() && !k.Alts()) want = TLiveAction::DeselectBy;
  else if (k.Ch == '*' && !k.Ctrls() && !k.Alts()) want = TLiveAction::None;
  else if (k.Vk == VK_ESCAPE && plain && !m.Query.Empty()) {
    // Dropping the query needs no figures, so it comes before that check.
    SetQuery(m, TDocQuery());
    a = TLiveAction::None;
    return true;
  } else {
    return false;
  }
  // Returns before anything changes, so the same key can be given again after the reading.
  if (!m.Figures.Read) {
    a = TLiveAction::Figures;
    return true;
  }
  a = want;
  if (k.Vk == VK_INSERT) {
    int item = CursorItem(m);
    if (item >= 0) Toggle(m, item);
    // Insert steps down even from "..", where nothing is marked; LiveKey clamps a step past the
    // end.
    ++m.Cursor;
  } else if (k.Ch == '*') {
    SelectShown(m, TSelect::Invert, TDocQuery());
  }
  return true;
}

}  // namespace

TLiveAction LiveKey(TLiveModel& m, const TKey& k, int rows) {
  if (k.Resize) {
    KeepCursorShown(m, rows);
    return TLiveAction::None;
  }
  if (m.Searching) {
    if (k.Vk == VK_ESCAPE || k.Vk == VK_RETURN) {
      m.Searching = false;
      return TLiveAction::None;
    }
    if (k.Vk == VK_BACK) {
      // The cursor stays on the item found so far.
      if (!m.Search.empty()) m.Search.pop_back();
      return TLiveAction::None;
    }
    if (k.Ch != 0 && static_cast<unsigned char>(k.Ch) >= 32 && k.Plain()) {
      std::string next = m.Search + k.Ch;
      // A letter that matches no name is not taken, as the host does.
      if (QuickFind(m, next, false)) m.Search = next;
      KeepCursorShown(m, rows);
      return TLiveAction::None;
    }
    if (k.Vk == VK_DOWN && k.Ctrls()) {
      QuickFind(m, m.Search, true);
      KeepCursorShown(m, rows);
      return TLiveAction::None;
    }
    m.Searching = false;  // any other key ends the search and acts as ever
  }
  TLiveAction selection;
  // Must come before the sort keys: Ctrl+Shift+F5 and Ctrl+Shift+F7 would otherwise be taken as
  // Ctrl+F5 and Ctrl+F7.
  if (SelectionKey(m, k, selection)) {
    KeepCursorShown(m, rows);
    return selection;
  }
  int n = ShownCount(m);
  if (k.Ctrls() && !k.Alts()) {
    TLiveSort sort = m.Sort;
    bool known = true;
    switch (k.Vk) {
      case VK_F3: sort = TLiveSort::Name; break;
      case VK_F5: sort = TLiveSort::Time; break;
      case VK_F6: sort = TLiveSort::Size; break;
      case VK_F7: sort = TLiveSort::Unsorted; break;
      case 'R': return TLiveAction::Reread;
      case 'L':
        // Figures that could not be read still show, saying why.
        if (!m.Figures.Tried()) return TLiveAction::Figures;
        m.Info = !m.Info;
        return TLiveAction::None;
      default: known = false;
    }
    if (known) {
      // The same sort again turns the order round.
      m.Reverse = sort == m.Sort ? !m.Reverse : false;
      // Set only after Reverse, which is worked out from the old sort.
      m.Sort = sort;
      LiveArrange(m);
      KeepCursorShown(m, rows);
      return TLiveAction::None;
    }
  }
  // Tested before the next line, which would drop Alt+Shift+F9.
  if (k.Vk == VK_F9 && (k.Plain() || (k.Alts() && k.Shifts()))) return TLiveAction::Setup;
  if (!k.Plain()) return TLiveAction::None;
  if (MoveCursor(m.Cursor, k, rows, n)) {
    KeepCursorShown(m, rows);
    return TLiveAction::None;
  }
  switch (k.Vk) {
    case VK_F10: return TLiveAction::Quit;
    case VK_F1: return TLiveAction::Help;
    case VK_F2: return TLiveAction::Language;
    // The ".." line has no document to open.
    case VK_F3: return CursorItem(m) >= 0 ? TLiveAction::View : TLiveAction::None;
    case VK_F4: return CursorItem(m) >= 0 ? TLiveAction::Edit : TLiveAction::None;
    case VK_F7:
      // Figures are needed only to turn the filter on; it can be turned off without them.
      if (!m.ErrorsOnly && !m.Figures.Read) return TLiveAction::Figures;
      m.ErrorsOnly = !m.ErrorsOnly;
      LiveArrange(m);
      break;
    case VK_RETURN:
      if (m.Dots && m.Cursor == 0) return TLiveAction::Quit;
      break;
    default:
      if (k.Ch == '/') {
        m.Searching = true;
        m.Search.clear();
      }
      break;
  }
  KeepCursorShown(m, rows);
  return TLiveAction::None;
}

}  // namespace host
