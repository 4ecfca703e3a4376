// The clean-up that must happen however a run ends: temporary folders, the
// settings given for one run, outputs not yet in place, the terminal.
//
// Each is a TCleanup, which does its work when its scope ends. While it
// stands it is also in the list the crash path runs: a run that ends at once
// (Fatal, a crash of the module) unwinds no scope, so RunCleanup does what
// the standing scopes would have done, the newest first. One thread at a
// time does a clean-up or changes the list (a run ended from beside it, after
// Ctrl+C or SIGTERM, takes the list from another thread).
#ifndef JX_HOST_TERM_CLEANUP_H
#define JX_HOST_TERM_CLEANUP_H

#include <functional>

namespace host {

class TCleanup {
 public:
  TCleanup() = default;
  explicit TCleanup(std::function<void()> fn) { Set(std::move(fn)); }
  ~TCleanup() { Run(); }
  TCleanup(const TCleanup&) = delete;
  TCleanup& operator=(const TCleanup&) = delete;

  // What to do: from now until it is done (a scope may learn it late).
  void Set(std::function<void()> fn);
  // Does it now, once; the end of the scope then does nothing.
  void Run();
  // Leaves it undone: for work that only a run ending at once needs.
  void Dismiss();

 private:
  void Unlist();
  std::function<void()> Fn;
  TCleanup* Older = nullptr;
  TCleanup* Newer = nullptr;
  bool Listed = false;
};

// For a run that ends now: does every clean-up still standing, newest first.
void RunCleanup();

// Takes the list for good, for a process that is ending: a clean-up running
// on another thread is done first, none starts after.
void HoldCleanup();
// The same, waiting ms milliseconds at most: false when a clean-up running
// on another thread holds the list that long (it may never end: a folder on
// a file system that hangs).
bool HoldCleanupWithin(unsigned ms);

}  // namespace host

#endif  // JX_HOST_TERM_CLEANUP_H
