// What runs that crashed or were killed left behind. A run that ends at once
// (a crash of the module, SIGKILL) removes nothing; the next run removes it
// instead: the temporary folders and files of the host's own kinds, named
// "<PREFIX>-<pid>-<random>" (ZVS the overlay of --set, ZVH page copies, ZHB a
// batch's outputs, zvh output files), whose process is no longer alive, and,
// on Linux, that belong to this user. Links and anything else are left alone.
//
// Folders are named as the system names them (private.h).
#ifndef JX_HOST_TERM_SWEEP_H
#define JX_HOST_TERM_SWEEP_H

#include <string>

namespace host {

// Whether name is one of the host's temporary names; its pid in pid.
bool IsRunLeftoverName(const std::string& name, unsigned long& pid);

// Sweeps the temporary folder (TMPDIR, %TEMP%), quietly: a run goes on
// whatever it could not remove.
void SweepDeadRuns();

// Sweeps folder of the output files dead runs left there (zvh), before an
// output is written beside them.
void SweepDeadOutputsIn(const std::string& folder);

}  // namespace host

#endif  // JX_HOST_TERM_SWEEP_H
