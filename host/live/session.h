// One panel of the module as the interactive panel holds it: opened, described
// and listed by the host's own panel session (THostPanel). Its listing stays
// where the module put it while the panel shows it, and goes back before the
// panel lists again and when it closes. Its file is stamped with the hash of
// its bytes before the module opens it, for the host's figures later.
#ifndef JX_HOST_LIVE_SESSION_H
#define JX_HOST_LIVE_SESSION_H

#include <functional>
#include <memory>
#include <string>

#include "host/core/module.h"
#include "host/live/model.h"
#include "host/panel/session.h"
#include "host/term/stamp.h"

namespace host {

class TLiveSession {
 public:
  explicit TLiveSession(THostModule& m) : M(m), P(std::make_unique<THostPanel>(m)) {}

  // Enter on the file, or the command line, as the request says.
  void Open(const TOpenRequest& o);
  // The module's panel opened afresh beside the one shown and listed into
  // p; only once it is listed does it take the old one's place (which goes
  // back to the module and closes). False when the module gave no listing
  // (Esc, say): the fresh panel closes, and p and the panel are as they were.
  // An error of the opening passes on the same way, the old panel kept.
  // opened runs once the module has opened the file, before it lists:
  // false from it stops there, as an Esc would.
  bool Reopen(const TOpenRequest& o, TLiveModel& p, const std::function<bool()>& opened);
  // Whether the document lines of the head the module was offered look like
  // UTF-8 text (which the module reads as Windows-1251, so every one breaks).
  bool LooksUtf8() const;
  // Gives the listing back and closes the panel; a model that showed it
  // must be listed again before it is drawn.
  void Close() { P->Close(); }
  // GetOpenPluginInfo into the model's title and view mode.
  void Describe(TLiveModel& p);
  // The items, held where the module put them, in place of the ones listed
  // before; false when the module gave none (GetFindData answered 0, as it
  // does when the listing is cancelled), and then p shows none.
  bool List(TLiveModel& p);
  // GetFiles for F3 or F4 on item k of the listing.
  int Page(const TLiveModel& p, size_t k, bool edit, TPageFile& page);

  HANDLE Handle() const { return P->Handle(); }
  // The file the panel shows (Windows path, OEM): the one opened by Enter,
  // else the one the module names.
  std::string FileOf(const TLiveModel& p) const { return P->FilePath().empty() ? p.Panel.HostFile : P->FilePath(); }
  // Whether a reading of the file at path is of the bytes the module listed.
  bool ReadSameBytes(const std::string& path, const TFileStamp& reading) const { return P->ReadSameBytes(path, reading); }
  bool WrittenJustBeforeOpen(const TFileStamp& reading) const { return P->WrittenJustBeforeOpen(reading); }
  // Whether the file on disk is no longer the one the panel was opened on.
  bool FileChanged() const { return P->FileChangedSinceOpen(); }

 private:
  THostModule& M;
  std::unique_ptr<THostPanel> P;
};

}  // namespace host

#endif  // JX_HOST_LIVE_SESSION_H
