// The interactive panel: the module's panel drawn as the host draws it, with
// the host's keys for moving, sorting, filtering, viewing, editing, settings,
// help and the interface language.
//
// TLiveModel holds what is shown and where the cursor stands; the keys
// change it (LiveKey) and DrawLivePanel turns it into a screen, deciding nothing.
#ifndef JX_HOST_HOSTLIVE_H
#define JX_HOST_HOSTLIVE_H

#include <memory>
#include <string>
#include <vector>

#include "far/far.h"
#include "host/hostscreen.h"

namespace host {

class THostModule;
struct TOptions;

// One item as the host keeps it after GetFindData: its own copy.
struct TLiveItem {
  std::string Name;         // ANSI
  std::string Description;  // OEM
  // The custom columns, each ended by a zero: one block per item, as a
  // million of them are kept.
  std::string ColumnText;
  unsigned long long Size = 0;
  FILETIME Write{}, Create{}, Access{};
  DWORD Attributes = 0, Flags = 0;
  DWORD_PTR UserData = 0;  // a plain value: a PPIF_USERDATA block is kept in Block
  std::unique_ptr<std::vector<unsigned char>> Block;

  TLiveItem() = default;
  TLiveItem(TLiveItem&&) = default;
  TLiveItem& operator=(TLiveItem&&) = default;
  TLiveItem(const TLiveItem& o) { *this = o; }
  TLiveItem& operator=(const TLiveItem& o);

  size_t ColumnCount() const;
  std::string Column(size_t k) const;
  void SetColumns(const std::vector<std::string>& columns);
};

struct TLiveMode {
  std::vector<std::string> Types;   // column types
  std::vector<int> Widths;          // as given, 0 = share the rest
  std::vector<std::string> Titles;  // OEM; the host's title where the module gives none
  std::vector<std::string> StatusTypes;
  std::vector<int> StatusWidths;
  bool FullScreen = false;
};

enum class TLiveSort { Unsorted, Name, Time, Size };

struct TLiveModel {
  std::string Title;  // OEM
  std::string HostFile;
  DWORD Flags = 0;
  TLiveMode Mode;
  std::vector<TLiveItem> Items;
  // What is shown: indexes into Items in the order shown, after the filter;
  // the ".." item (when the module asks for it) stands before them.
  std::vector<int> Shown;
  bool Dots = false;
  int Cursor = 0;  // in the shown list, ".." counted
  int Top = 0;
  TLiveSort Sort = TLiveSort::Unsorted;
  bool Reverse = false;
  bool ErrorsOnly = false;
  bool Info = false;
  bool Searching = false;
  std::string Search;  // OEM, the quick search text
  std::string Language;  // the interface language shown in the key bar
};

// Totals of the info panel, over all the items.
struct TLiveTotals {
  long long Documents = 0, Clean = 0, ParseErrors = 0, TagErrors = 0, Unreadable = 0;
  long long SumClean = 0, SumErrors = 0;  // hundredths
};

bool ItemHasErrors(const TLiveItem& it);
TLiveTotals LiveTotals(const TLiveModel& m);

// The shown list again after a change of sort or filter; the cursor stays
// on the same item when it is still shown.
void LiveArrange(TLiveModel& m);
// Count of the lines shown (".." included).
int ShownCount(const TLiveModel& m);
// The item under the cursor, or -1 for "..".
int CursorItem(const TLiveModel& m);

// What a key asks of the host beyond the model.
enum class TLiveAction { None, Quit, View, Edit, Setup, Help, Language };
// The key changes the model; rows is the number of item rows on the screen.
TLiveAction LiveKey(TLiveModel& m, const TKey& k, int rows);
// The number of item rows the panel has on a screen of this height.
int LiveRows(int height);

void DrawLivePanel(TScreen& s, const TLiveModel& m);

// Column widths for a panel of this outer width (0 widths share the rest).
std::vector<int> LiveColumns(const std::vector<int>& widths, int panelWidth);

// One panel of the module, opened and read as the host does.
class TLiveSession {
 public:
  explicit TLiveSession(THostModule& m) : M(m) {}
  ~TLiveSession() { Close(); }
  TLiveSession(const TLiveSession&) = delete;
  TLiveSession& operator=(const TLiveSession&) = delete;

  // Enter on FILE, or the command line TEXT (o.HasCommandLine).
  void Open(const TOptions& o);
  void Close();
  // GetOpenPluginInfo into the model's title and view mode.
  void Describe(TLiveModel& p);
  // The items, as the host reads them for a panel; false when the module
  // gave none (GetFindData answered 0, as it does when the listing is
  // cancelled).
  bool List(TLiveModel& p);
  // GetFiles for F3 or F4 into a fresh folder (dir); the page's path, or
  // empty when the module wrote none.
  std::string Page(TLiveItem& it, bool edit, std::string& dir);
  HANDLE Handle() const { return H; }

 private:
  THostModule& M;
  HANDLE H = nullptr;
};

// zvenhost panel FILE / --command TEXT.
int CmdPanel(THostModule& m, const TOptions& o);

}  // namespace host

#endif  // JX_HOST_HOSTLIVE_H
