// The module's own copies of the host's startup record and standard
// functions. The host hands both as temporaries on its stack, so every call
// into the host goes through these copies.
#ifndef JX_PLUGIN_FARAPI_H
#define JX_PLUGIN_FARAPI_H

#include "far/far.h"

// The module's copy of the host record; its FSF points at FarFsf.
extern PluginStartupInfo FarInfo;
// The module's copy of the host's standard functions.
extern FarStandardFunctions FarFsf;

// Copies the host's record and the standard functions it points to, each up
// to the smaller of the host's StructSize and ours (the rest stays zero), and
// keeps no pointer to either. A null info, or a null FSF, leaves the
// corresponding copy zero-filled.
void SetFarStartupInfo(const PluginStartupInfo* info);

#endif  // JX_PLUGIN_FARAPI_H
