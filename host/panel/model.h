// The host's panel: what the host holds of a plugin panel (its title, view
// mode and items), apart from how it is drawn (draw.h) and from the session
// that fills it (session.h). The list command and the interactive panel
// both hold a panel so.
#ifndef JX_HOST_PANEL_MODEL_H
#define JX_HOST_PANEL_MODEL_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "far/far.h"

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
// The same read in place: a view of the item's own text, or of scratch for
// a size or a time, valid while both stand.
std::pair<std::string_view, UINT> ItemCellView(const PluginPanelItem& item, const std::string& type,
                                              std::string& scratch);
// What a column of a type shows of an item, taken apart once for the column
// (a text panel reads every cell of every item).
struct TCellSource {
  enum TWhat : unsigned char { None, Name, Size, Description, Owner, Time, Custom } What = None;
  enum TTime : unsigned char { Written, Created, Accessed } Which = Written;  // for a Time
  bool Date = false, Clock = false;  // for a Time: its date, its time of day
  int Column = 0;                    // for a Custom
  UINT Cp = 0;                       // the code page of its text
};
TCellSource CellSourceOf(const std::string& type);
std::pair<std::string_view, UINT> ItemCellView(const PluginPanelItem& item, const TCellSource& source,
                                              std::string& scratch);
// A file time as the date and time columns show it, in local time; a time
// whose high DWORD is 0 shows blank.
std::string FileTimeText(FILETIME ft, bool date, bool time);
// The same into text, whose storage is kept.
void FileTimeTextInto(std::string& text, FILETIME ft, bool date, bool time);

// The host's copy of the module's item, made before FreeFindData; what the
// module got wrong is reported, never followed.
void CopyPanelItem(const PluginPanelItem& src, int index, TPanelItem& copy);
// Whether the copy's cells (ItemCellView) are the item's own: its name ends
// inside its field, its custom columns are as many as it says, and it holds
// no user block. Such an item needs no copy to be drawn, and its copy would
// report nothing.
bool ShownAsCopied(const PluginPanelItem& src);

// A letter of a column's type in capitals (the types are ASCII).
inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A list of the view mode's texts ("N,C0,D"): its entries, blanks around
// each taken off.
std::vector<std::string> SplitList(const std::string& text);

// Column widths for a panel of this outer width: the columns of width 0
// share what the others leave of its inside, each at least 1; a column is
// never wider than the inside. Summed in 64 bits.
std::vector<int> ShareWidths(const std::vector<long long>& widths, int panelWidth);

// The widths of a view mode's list for n columns, each read in 64 bits (a
// width past the largest stands at it); anything else, and a width not
// given, is 0 (the column shares the rest).
std::vector<long long> WidthsOf(const std::string& list, size_t n);

// A column of figures: sizes, dates and times, and the module's amount (C0)
// and its count of tags and errors (C4). When the panel is too narrow these
// keep their room before the columns of text do.
bool IsFigureColumn(const std::string& type);

// The columns a panel shows and their widths.
struct TColumnFit {
  std::vector<size_t> Shown;  // the view mode's columns shown, in their order
  std::vector<int> Widths;    // for each column shown
};
// The columns of these types and given widths laid out in a panel of this
// outer width, one cell between two columns. needs: for each column, the
// cells its widest cell takes to show whole (CellNeed). While the columns
// fit, and every column of figures shows its cells whole, they stand as
// ShareWidths gives them. Else the columns of figures take the room their
// cells need, then columns of text at least 3 cells each (a text column
// cut shows the mark); a column that finds no room left is dropped whole,
// text columns first. What is left goes to the text columns up to their
// widths, then to the figures up to theirs, then to the text columns of
// width 0. Only a single column too wide for the panel is cut.
TColumnFit FitColumns(const std::vector<std::string>& types, const std::vector<long long>& widths, int panelWidth,
                      const std::vector<int>& needs);

// The items of a listing where they stand: in the module's own array, which
// the session holds until it lists again or closes (a million documents are
// never copied before the first screen), or in items the host made.
struct TListedItems {
  const PluginPanelItem* Data = nullptr;
  size_t Count = 0;

  size_t size() const { return Count; }
  bool empty() const { return Count == 0; }
  const PluginPanelItem& operator[](size_t i) const { return Data[i]; }
};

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
  std::vector<long long> Widths() const;     // as given; 0: the column shares the rest
  std::string Title(size_t k) const;         // the module's title, else the host's
  // The status line's columns, at most 20; without status columns of the
  // module's own, the panel's columns stand there too.
  std::vector<std::string> StatusTypes() const;
  std::vector<long long> StatusWidths() const;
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
  TListedItems Items;  // while the session holds the listing (THostPanel::Hold)
};

// The code pages the host shows the panel's texts from.
UINT TitleCodePage();
UINT ColumnPage(size_t k);  // custom column k

}  // namespace host

#endif  // JX_HOST_PANEL_MODEL_H
