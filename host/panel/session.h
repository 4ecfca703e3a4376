// The session that fills the host's panel from the module's exports, as the
// host does when the user enters a file or types a command line.
//
// Items are handed on one at a time, as they are copied out of the module's
// array: a caller that draws them as they come keeps none of them, one that
// needs them all (a full-screen panel) keeps them in the model.
#ifndef JX_HOST_PANEL_SESSION_H
#define JX_HOST_PANEL_SESSION_H

#include <functional>
#include <string>

#include "far/far.h"
#include "host/core/module.h"
#include "host/panel/model.h"

namespace host {

// What a panel is opened on: a file named on the command line (as typed),
// or the text of the host's command line after the module's prefix.
struct TOpenRequest {
  std::string File;
  bool ByCommandLine = false;
  std::string CommandLine;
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

#endif  // JX_HOST_PANEL_SESSION_H
