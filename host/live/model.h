// The interactive panel as a model: what is shown and where the cursor
// stands. The keys change it (LiveKey); drawing it (draw.h) decides nothing.
#ifndef JX_HOST_LIVE_MODEL_H
#define JX_HOST_LIVE_MODEL_H

#include <memory>
#include <string>
#include <vector>

#include "far/far.h"
#include "host/core/console.h"
#include "host/panel/figures.h"
#include "host/live/query.h"
#include "host/panel/model.h"

namespace host {

enum class TLiveSort { Unsorted, Name, Time, Size };

struct TLiveModel {
  // The module's panel as the host's session describes and lists it: title,
  // flags, view mode, and the items where they stand (the module's own
  // array while the session holds it).
  TPanelModel Panel;
  // What keeps the items alive when the host made them itself.
  std::shared_ptr<const void> Held;
  // What is shown: indexes into the items in the order shown, after the
  // filter; the ".." item (when the module asks for it) stands before them.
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
  // Said in the frame: the file's lines look like UTF-8 text.
  bool LooksUtf8 = false;
  // Said in the frame: the file on disk is no longer the one listed.
  bool FileChanged = false;
  // The host's reading of the file the panel shows, made when the info panel
  // or the filter first needs it, and only of the bytes the module listed:
  // the figures are check's own, never counted again from the texts the
  // columns show (a column too narrow for its amount would make them wrong).
  TDocFigures Figures;
  // The filter's conditions (Shift+F7; empty: none), and the tally of the
  // documents a filter (it or F7) lets through.
  TDocQuery Query;
  report::TTally ShownTally;
  // The selection, by item; its documents' tally is kept as items are
  // selected and deselected, so a key costs one document's figures.
  // It stands for one listing and one reading: another one drops it.
  std::vector<bool> Selected;
  report::TTally SelectedTally;
  const PluginPanelItem* SelectedOf = nullptr;
  TFileStamp SelectedStamp;
  std::string SelectText;  // the last condition of Gray+ or Gray- (UTF-8)

  const TListedItems& Items() const { return Panel.Items; }
  bool Filtered() const { return ErrorsOnly || !Query.Empty(); }
  bool IsSelected(int item) const { return item >= 0 && static_cast<size_t>(item) < Selected.size() && Selected[static_cast<size_t>(item)]; }
};

// Whether the host's reading found errors in the item's document; an item it
// does not know is taken as one with errors, so the filter never hides it.
bool ItemHasErrors(const TLiveModel& m, const PluginPanelItem& it);

// The shown list again after a change of sort or filter; the cursor stays
// on the same item when it is still shown.
void LiveArrange(TLiveModel& m);
// The filter's conditions set (an empty query: none) and the list arranged.
void SetQuery(TLiveModel& m, const TDocQuery& q);
// How a selection changes the items shown: those that pass the query are
// selected or deselected, or every one turned round.
enum class TSelect { Add, Remove, Invert };
void SelectShown(TLiveModel& m, TSelect how, const TDocQuery& q);
// No item selected (the items listed anew).
void ClearSelection(TLiveModel& m);
// Count of the lines shown (".." included).
int ShownCount(const TLiveModel& m);
// The item under the cursor, or -1 for "..".
int CursorItem(const TLiveModel& m);
// The cursor back on this item (-1: none), when it is still shown.
void KeepItem(TLiveModel& m, int item);

// What a key asks of the host beyond the model.
// Figures: the key needs the host's figures (m.Figures), which are not read
// or could not be; the key has done nothing yet.
// Filter, SelectBy, DeselectBy, Counts, Export: the host asks for a
// condition, a field or a file's name. Reread: Ctrl+R, the file read again.
enum class TLiveAction {
  None, Quit, View, Edit, Setup, Help, Language, Figures, Filter, SelectBy, DeselectBy, Counts, Export, Reread
};
// The key changes the model; rows is the number of item rows on the screen.
TLiveAction LiveKey(TLiveModel& m, const TKey& k, int rows);
// The cursor of a list of count lines moved by an arrow or a page key
// (rows lines to a page); false for any other key. The caller keeps it in
// the list.
bool MoveCursor(int& cursor, const TKey& k, int rows, int count);
// The number of item rows the panel has on a screen of this height.
int LiveRows(int height);

}  // namespace host

#endif  // JX_HOST_LIVE_MODEL_H
