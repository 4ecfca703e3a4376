// The session that fills the host's panel from the module's exports, as the
// host does when the user enters a file or types a command line.
//
// Items are handed on one at a time, as they are copied out of the module's
// array: a caller that draws them as they come keeps none of them, one that
// needs them all (a full-screen panel) keeps them in the model.
#ifndef JX_HOST_PANEL_SESSION_H
#define JX_HOST_PANEL_SESSION_H

#include <cstdint>
#include <functional>
#include <string>

#include "far/far.h"
#include "host/core/module.h"
#include "host/panel/model.h"
#include "host/term/cleanup.h"
#include "host/term/stamp.h"

namespace host {

// What a panel is opened on: a file named on the command line (as typed),
// or the text of the host's command line after the module's prefix.
struct TOpenRequest {
  std::string File;
  bool ByCommandLine = false;
  std::string CommandLine;
};

// A page GetFiles wrote: its file in a folder of its own in the temporary
// folder, which goes with this object (and with a run that ends at once
// meanwhile).
class TPageFile {
 public:
  TPageFile() = default;
  TPageFile(const TPageFile&) = delete;
  TPageFile& operator=(const TPageFile&) = delete;
  // The page's file (full Windows path, OEM); empty when the module wrote none.
  const std::string& Path() const { return File; }
  std::string Bytes() const;

 private:
  friend class THostPanel;
  std::string Dir, File;
  TCleanup Gone;
};

// Opens one panel of the module and lists it.
class THostPanel {
 public:
  explicit THostPanel(THostModule& m) : M(m) {}
  ~THostPanel() { Close(); }
  THostPanel(const THostPanel&) = delete;
  THostPanel& operator=(const THostPanel&) = delete;

  // The file (o.File) or the command line, as the request says.
  void Open(const TOpenRequest& o);
  // Enter on the file (full Windows path, OEM): OpenFilePlugin with its head.
  // Messages name it shown (as the user named it).
  void OpenFile(const std::string& path, const std::string& shown);
  // The command line (the text after the prefix): OpenPlugin.
  void OpenCommandLine(const std::string& text);

  // GetOpenPluginInfo into the model's header and view mode.
  void Describe(TPanelModel& model);
  // GetFindData; each item is copied and handed to onItem, then
  // FreeFindData. onHeader runs once GetFindData answered and before the
  // first item, with the module's array in the model's Items (empty again
  // once List returns).
  using TItemFn = std::function<void(const TPanelItem&)>;
  void List(TPanelModel& model, const std::function<void(const TPanelModel&)>& onHeader, const TItemFn& onItem);
  // The same for a caller that reads the items' cells alone (ItemCellView,
  // UserData): an item is handed on where it stands in the module's array
  // when its copy would show the same (ShownAsCopied), else as the copy
  // (index: its place in the array). A text list of a million items copies
  // none.
  using TItemInPlaceFn = std::function<void(const PluginPanelItem&, int index)>;
  void ListInPlace(TPanelModel& model, const std::function<void(const TPanelModel&)>& onHeader,
                   const TItemInPlaceFn& onItem);
  // GetFindData, the listing held where the module put it (model.Items)
  // until it is given back: at the next Hold, at GiveBack and when the panel
  // closes. False when the module gave no listing.
  bool Hold(TPanelModel& model);
  void GiveBack();

  // GetFiles for one item (index: its place in the listing) as F3 (F4 with
  // edit) asks, into a fresh folder; answers the module's result.
  int Page(const PluginPanelItem& item, int index, bool edit, TPageFile& page);

  // Before a file is opened its stamp is taken: with the hash of its bytes
  // when the host will compare a reading of its own with the module's (the
  // interactive panel's figures), else its size and time.
  void HashAtOpen(bool on) { HashOpen = on; }
  // EHost(ExitNotFound) when the file the panel was opened on has changed
  // since: the module read a file that was being written.
  void CheckUnchanged() const;
  // Whether the file opened by Enter has now another size or time than it
  // had when the panel was opened (false for a command line).
  bool FileChangedSinceOpen() const;
  // Whether a reading of the file at path (its stamp) is of the bytes the
  // module read when it opened the panel. A file opened by Enter was stamped
  // before the open; one the module opened through the command line is known
  // only afterwards, and its bytes count as the module's when it was last
  // written before the open.
  bool ReadSameBytes(const std::string& path, const TFileStamp& reading) const;
  // Whether a reading cannot be told to be the module's because the file was
  // written just before a command line opened it (see ReadSameBytes).
  bool WrittenJustBeforeOpen(const TFileStamp& reading) const;

  void Close();
  HANDLE Handle() const { return H; }
  // The file opened by Enter (full Windows path, OEM); empty for a command line.
  const std::string& FilePath() const { return Path; }
  // The head of that file the module was offered with it.
  const std::string& FileHead() const { return Head; }
  THostModule& Module() { return M; }

 private:
  THostModule& M;
  HANDLE H = nullptr;
  // GetFindData with its answer checked: the module's array, or null when
  // it gave no listing (model.FindResult 0).
  PluginPanelItem* Fetch(TPanelModel& model, int& count);
  // List's walk: each item of the module's array with its index to each,
  // the array given back however the walk ends.
  void Walk(TPanelModel& model, const std::function<void(const TPanelModel&)>& onHeader,
            const std::function<void(const PluginPanelItem&, int)>& each);

  PluginPanelItem* Held = nullptr;
  int HeldCount = 0;
  bool Holding = false;
  std::string Path;  // empty until a file is opened by Enter
  std::string Head;
  bool HasFile = false;
  bool HashOpen = false;
  TFileStamp Before;       // the file as it stood before the open
  uint64_t OpenedAt = 0;   // when the panel was opened, as a file time
};

}  // namespace host

#endif  // JX_HOST_PANEL_SESSION_H
