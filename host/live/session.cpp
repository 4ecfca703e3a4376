#include "host/live/session.h"

#include "host/term/streams.h"
#include "host/texts/texts.h"

namespace host {

void TLiveSession::Open(const TOpenRequest& o) {
  if (!o.ByCommandLine && o.File.empty()) throw EHost(ExitUsage, Say(TText::PanelNeedsFile));
  // The host's figures come later from a reading of its own, compared with
  // the bytes the module reads now.
  P.HashAtOpen(true);
  P.Open(o);
  P.CheckUnchanged();
}

void TLiveSession::Describe(TLiveModel& p) {
  P.Describe(p.Panel);
  p.Dots = (p.Panel.Flags & OPIF_ADDDOTS) != 0;
  if (p.Sort == TLiveSort::Unsorted && p.Panel.StartSortMode == SM_NAME) p.Sort = TLiveSort::Name;
}

bool TLiveSession::List(TLiveModel& p) {
  p.Held.reset();
  p.Shown.clear();
  const bool listed = P.Hold(p.Panel);
  LiveArrange(p);
  return listed;
}

int TLiveSession::Page(const TLiveModel& p, size_t k, bool edit, TPageFile& page) {
  return P.Page(p.Items()[k], static_cast<int>(k), edit, page);
}

}  // namespace host
