#include "host/live/session.h"

#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

void TLiveSession::Open(const TOpenRequest& o) {
  if (!o.ByCommandLine && o.File.empty()) throw EHost(ExitUsage, Say(TText::PanelNeedsFile));
  // The host's figures come later from a reading of its own, compared with
  // the bytes the module reads now.
  P->HashAtOpen(true);
  P->Open(o);
  P->CheckUnchanged();
}

bool TLiveSession::Reopen(const TOpenRequest& o, TLiveModel& p, const std::function<bool()>& opened) {
  auto next = std::make_unique<THostPanel>(M);
  next->HashAtOpen(true);
  next->Open(o);
  next->CheckUnchanged();
  // Either way next closes as it goes.
  if (!opened()) return false;
  TPanelModel fresh;
  next->Describe(fresh);
  if (!next->Hold(fresh)) return false;
  P->Close();
  P = std::move(next);
  p.Held.reset();
  p.Panel = fresh;
  Describe(p);
  LiveArrange(p);
  return true;
}

bool TLiveSession::LooksUtf8() const {
  // The document lines wholly in the head (the header is no document line),
  // as check's warning tells them.
  const std::string& head = P->FileHead();
  size_t at = head.find_first_of("\r\n");
  while (at != std::string::npos) {
    const size_t from = head.find_first_not_of("\r\n", at);
    if (from == std::string::npos) break;
    at = head.find_first_of("\r\n", from);
    if (at == std::string::npos) break;  // cut by the head's end
    std::string_view line(head.data() + from, at - from);
    if (line.compare(0, 3, "EOF") == 0) break;
    if (LooksLikeUtf8(line)) return true;
  }
  return false;
}

void TLiveSession::Describe(TLiveModel& p) {
  P->Describe(p.Panel);
  p.Dots = (p.Panel.Flags & OPIF_ADDDOTS) != 0;
  if (p.Sort == TLiveSort::Unsorted && p.Panel.StartSortMode == SM_NAME) p.Sort = TLiveSort::Name;
}

bool TLiveSession::List(TLiveModel& p) {
  p.Held.reset();
  p.Shown.clear();
  const bool listed = P->Hold(p.Panel);
  LiveArrange(p);
  return listed;
}

int TLiveSession::Page(const TLiveModel& p, size_t k, bool edit, TPageFile& page) {
  return P->Page(p.Items()[k], static_cast<int>(k), edit, page);
}

}  // namespace host
