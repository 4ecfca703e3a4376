// zvenhost panel: the module's panel on the whole terminal, with the host's
// keys for moving, sorting, filtering, viewing, editing, settings, help and
// the interface language.
#ifndef JX_HOST_LIVE_COMMAND_H
#define JX_HOST_LIVE_COMMAND_H

#include "host/core/module.h"
#include "host/panel/session.h"

namespace host {

// zvenhost panel FILE / --command TEXT: the exit code of the run.
int CmdPanel(THostModule& m, const TOpenRequest& o);

}  // namespace host

#endif  // JX_HOST_LIVE_COMMAND_H
