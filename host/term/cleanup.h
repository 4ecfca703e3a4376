// The clean-up that must run however a run ends: temporary folders, the
// settings given for one run, outputs not yet in place.
#ifndef JX_HOST_TERM_CLEANUP_H
#define JX_HOST_TERM_CLEANUP_H

#include <cstddef>
#include <functional>

namespace host {

// Runs fn when the run ends, normally or through Fatal; the latest first.
// RunCleanup(keep) runs all but the first keep of them: a command inside a
// batch cleans up after itself and leaves the batch's own to the batch.
void AtCleanup(std::function<void()> fn);
size_t CleanupCount();
void RunCleanup(size_t keep = 0);

}  // namespace host

#endif  // JX_HOST_TERM_CLEANUP_H
