// The interactive panel drawn from its model, as the host draws a plugin
// panel: the columns of its view mode with their titles, the items (each cell
// fitted as the text panel fits it), the status line, the info panel or the
// other panel beside it, the command line and the key bar.
#ifndef JX_HOST_LIVE_DRAW_H
#define JX_HOST_LIVE_DRAW_H

#include "host/core/console.h"
#include "host/live/model.h"

namespace host {

void DrawLivePanel(TScreen& s, const TLiveModel& m);
// What the filter lets through, as the frame names it (UTF-8).
std::string FilterLabel(const TLiveModel& m);

}  // namespace host

#endif  // JX_HOST_LIVE_DRAW_H
