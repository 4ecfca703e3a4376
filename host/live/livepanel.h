// The interactive panel: the module's panel drawn as the host draws it, with
// the host's keys for moving, sorting, filtering, viewing, editing, settings,
// help and the interface language.
//
// TLiveModel holds what is shown and where the cursor stands; the keys
// change it (LiveKey) and DrawLivePanel turns it into a screen, deciding nothing.
#ifndef JX_HOST_LIVE_LIVEPANEL_H
#define JX_HOST_LIVE_LIVEPANEL_H

#include <memory>
#include <string>
#include <vector>

#include "far/far.h"
#include "host/core/console.h"
#include "host/panel/figures.h"
#include "host/panel/model.h"
#include "host/panel/session.h"

namespace host {

class THostModule;

// The items the panel shows, read where they stand: the module's own array
// (a listing the host has not given back yet), or items the host made.
// A million documents are never copied before the first screen.
struct TLiveItems {
  const PluginPanelItem* Data = nullptr;
  size_t Count = 0;

  size_t size() const { return Count; }
  bool empty() const { return Count == 0; }
  const PluginPanelItem& operator[](size_t i) const { return Data[i]; }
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
  TLiveItems Items;
  // What keeps the items alive when the host made them itself; a listing of
  // the module's is kept by its session (TLiveSession) instead.
  std::shared_ptr<const void> Held;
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
  // The host's reading of the file the panel shows, made when the info panel
  // or the filter first needs it, and only of the bytes the module listed:
  // the figures are check's own, never counted again from the texts the
  // columns show (a column too narrow for its amount would make them wrong).
  TDocFigures Figures;
};

// Whether the host's reading found errors in the item's document; an item it
// does not know is taken as one with errors, so the filter never hides it.
bool ItemHasErrors(const TLiveModel& m, const PluginPanelItem& it);

// The shown list again after a change of sort or filter; the cursor stays
// on the same item when it is still shown.
void LiveArrange(TLiveModel& m);
// Count of the lines shown (".." included).
int ShownCount(const TLiveModel& m);
// The item under the cursor, or -1 for "..".
int CursorItem(const TLiveModel& m);

// What a key asks of the host beyond the model.
// Figures: the key needs the host's figures (m.Figures), which are not read
// or could not be; the key has done nothing yet.
enum class TLiveAction { None, Quit, View, Edit, Setup, Help, Language, Figures };
// The key changes the model; rows is the number of item rows on the screen.
TLiveAction LiveKey(TLiveModel& m, const TKey& k, int rows);
// The number of item rows the panel has on a screen of this height.
int LiveRows(int height);

void DrawLivePanel(TScreen& s, const TLiveModel& m);

// One panel of the module, opened and described by the host's own panel
// session (THostPanel). Its listing stays in the module's array while the
// panel shows it: the session gives it back (FreeFindData) before it lists
// again and before the panel closes.
class TLiveSession {
 public:
  explicit TLiveSession(THostModule& m) : M(m), P(m) {}
  ~TLiveSession() { Close(); }
  TLiveSession(const TLiveSession&) = delete;
  TLiveSession& operator=(const TLiveSession&) = delete;

  // Enter on the file, or the command line, as the request says.
  void Open(const TOpenRequest& o);
  // Gives the listing back and closes the panel; a model that showed it
  // must be listed again before it is drawn.
  void Close();
  // GetOpenPluginInfo into the model's title and view mode.
  void Describe(TLiveModel& p);
  // The items, as the host reads them for a panel, in place of the ones
  // listed before; false when the module gave none (GetFindData answered 0,
  // as it does when the listing is cancelled), and then p shows none.
  bool List(TLiveModel& p);
  // GetFiles for F3 or F4 on item k of the listing into a fresh folder
  // (dir); the page's path, or empty when the module wrote none.
  std::string Page(const TLiveModel& p, size_t k, bool edit, std::string& dir);
  HANDLE Handle() const { return P.Handle(); }
  // The file the panel was opened on (Windows path, OEM); empty when the
  // module opened one through the command line.
  std::string FilePath() const { return P.FilePath(); }
  // Whether a reading of the file at path is of the bytes the module listed.
  bool ReadSameBytes(const std::string& path, const TFileStamp& reading) const { return P.ReadSameBytes(path, reading); }

 private:
  void GiveBack();

  THostModule& M;
  THostPanel P;
  PluginPanelItem* Listed = nullptr;
  int ListedCount = 0;
  bool HasListing = false;
};

// zvenhost panel FILE / --command TEXT.
int CmdPanel(THostModule& m, const TOpenRequest& o);

}  // namespace host

#endif  // JX_HOST_LIVE_LIVEPANEL_H
