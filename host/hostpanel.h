// The host's panel: what the host holds of a plugin panel (its title, view
// mode, items, the totals over them), apart from how it is drawn, and the
// session that fills it from the module's exports as the host does when the
// user enters a file.
//
// Items are handed on one at a time, as they are copied out of the module's
// array: a caller that draws them as they come keeps none of them, one that
// needs them all (a full-screen panel) keeps them in the model.
#ifndef JX_HOST_HOSTPANEL_H
#define JX_HOST_HOSTPANEL_H

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "far/far.h"
#include "host/hostmodule.h"

namespace host {

// One item as the host copies it before FreeFindData: every text is the
// host's own. Item points at those texts, so it can go back to GetFiles.
struct TPanelItem {
  int Index = 0;                      // place in the module's array, from 0
  PluginPanelItem Item{};
  std::string Description;            // OEM
  std::string Owner;                  // OEM
  std::vector<std::string> Columns;   // custom columns as given (see ColumnPage)
  std::vector<unsigned char> UserBlock;  // the block of a PPIF_USERDATA item

  TPanelItem() = default;
  TPanelItem(const TPanelItem& o) { *this = o; }
  TPanelItem& operator=(const TPanelItem& o);

  std::string Name() const;           // ANSI
  const std::string& Column(size_t k) const { return k < Columns.size() ? Columns[k] : NoText(); }
  unsigned long long Size() const;
  unsigned long long CreationTime() const;  // Windows file time: 100 ns since 1601-01-01 UTC
  unsigned long long WriteTime() const;

  // Points Item's texts at this copy's own (after the fields changed).
  void Relink();

 private:
  std::vector<char*> ColumnPtrs;
  static const std::string& NoText();
};

// What the host reads of an item wherever it stands: in the module's array
// before FreeFindData, or in the host's own copy (TPanelItem::Item).
std::string ItemName(const PluginPanelItem& item);  // ANSI
unsigned long long ItemSize(const PluginPanelItem& item);
unsigned long long ItemTime(FILETIME ft);  // as one 64-bit count
std::string ItemColumn(const PluginPanelItem& item, size_t k);  // empty past the last
// The text the host shows in a column of this type, and its code page.
std::pair<std::string, UINT> ItemCell(const PluginPanelItem& item, const std::string& type);
// A file time as the date and time columns show it, in local time; a time
// whose high DWORD is 0 shows blank.
std::string FileTimeText(FILETIME ft, bool date, bool time);

// The host's copy of the module's item, made before FreeFindData; what the
// module got wrong is reported, never followed.
void CopyPanelItem(const PluginPanelItem& src, int index, TPanelItem& copy);

// A list of the view mode's texts ("N,C0,D"): its entries, blanks around
// each taken off.
std::vector<std::string> SplitList(const std::string& text);

// Column widths for a panel of this outer width: the columns of width 0
// share what the others leave of its inside, each at least 1.
std::vector<int> ShareWidths(std::vector<int> widths, int panelWidth);

// The view mode the panel is drawn in: the module's when it gave one with
// both its column texts, else the host's own.
struct TViewMode {
  int Number = 2;                     // 0 to 9
  bool FromModule = false;
  std::string ColumnTypes, ColumnWidths;  // as given, OEM
  bool HasTitles = false;
  std::vector<std::pair<bool, std::string>> Titles;  // null entries: the host's title
  std::string StatusColumnTypes, StatusColumnWidths;
  int FullScreen = 0;

  std::vector<std::string> Types() const;   // at most 20
  std::vector<int> Widths(int panelWidth) const;  // columns of width 0 share the rest
  std::string Title(size_t k) const;         // the module's title, else the host's
};

// The sums the host draws under the panel.
struct TTotals {
  long long Documents = 0, ParseErrors = 0, TagErrors = 0, Unreadable = 0;
  long long Hundredths = 0;  // the amounts, in hundredths of the currency unit
};

struct TPanelModel {
  // From GetOpenPluginInfo.
  DWORD Flags = 0;
  std::string HostFile, CurDir, Format;  // OEM
  std::string Title;                     // as the module gives it; see TitleCodePage
  int StartPanelMode = 0, StartSortMode = 0, StartSortOrder = 0;
  TViewMode Mode;
  // From GetFindData.
  int FindResult = 0;
  bool Cancelled = false;  // FindResult 0 after an Esc reached the module
  long long ItemCount = 0;
  TTotals Totals;
  std::vector<TPanelItem> Items;  // only when the session keeps them
  // The item the cursor is on (a full-screen panel moves it).
  size_t Current = 0;
};

// The code pages the host shows the panel's texts from.
UINT TitleCodePage();
UINT ColumnPage(size_t k);  // custom column k

// Opens one panel of the module and lists it.
class THostPanel {
 public:
  explicit THostPanel(THostModule& m) : M(m) {}
  ~THostPanel() { Close(); }
  THostPanel(const THostPanel&) = delete;
  THostPanel& operator=(const THostPanel&) = delete;

  // Enter on the file (full Windows path, OEM): OpenFilePlugin with its head.
  void OpenFile(const std::string& path);
  // The command line (the text after the prefix): OpenPlugin.
  void OpenCommandLine(const std::string& text);

  // GetOpenPluginInfo into the model's header and view mode.
  void Describe(TPanelModel& model);
  // GetFindData; each item is copied, counted into the totals and handed to
  // onItem, then FreeFindData. onHeader runs once GetFindData answered and
  // before the first item. keep: the model keeps every item as well.
  using TItemFn = std::function<void(const TPanelItem&)>;
  void List(TPanelModel& model, bool keep, const std::function<void(const TPanelModel&)>& onHeader,
            const TItemFn& onItem);

  // GetFiles for one item as F3 (F4 with edit) asks; answers the module's
  // result and, for 1, the page's bytes.
  int Page(TPanelItem& item, bool edit, std::string& page);

  void Close();
  HANDLE Handle() const { return H; }
  THostModule& Module() { return M; }

 private:
  THostModule& M;
  HANDLE H = nullptr;
  std::string Path;
  unsigned long long SizeAtOpen = 0;
  bool HasFile = false;
};

}  // namespace host

#endif  // JX_HOST_HOSTPANEL_H
