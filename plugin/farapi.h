// The module's own copies of the host's startup record and standard
// functions. The host hands both as temporaries on its stack, so every call
// into the host goes through these copies. Only plugin/ (and its tests)
// include this file: the rest of the module goes through plugin/plugin.h.
#ifndef JX_PLUGIN_FARAPI_H
#define JX_PLUGIN_FARAPI_H

#include "far/far.h"
#include "plugin/plugin.h"

// The module's copy of the host record; its FSF points at FarFsf.
extern PluginStartupInfo FarInfo;
// The module's copy of the host's standard functions.
extern FarStandardFunctions FarFsf;

#endif  // JX_PLUGIN_FARAPI_H
