// The host's reading of the panel's file made beside the module's listing, on
// a thread of its own: the first figures asked for after the listing (the
// info panel, F7, the selection, the filter, the value counts) then wait for
// little or nothing. What it read is still held against the bytes the module
// listed before any figure of it is shown (ReadSameBytes), as any reading is.
#ifndef JX_HOST_LIVE_AHEAD_H
#define JX_HOST_LIVE_AHEAD_H

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "host/term/threads.h"

// Without threads nothing is read ahead, and the figures are read when first
// asked for.
#define JX_READ_AHEAD JX_HOST_THREADS
#if JX_READ_AHEAD
#include <mutex>
#include <thread>
#endif

#include "host/panel/figures.h"

namespace host {

class TReadingAhead {
 public:
  TReadingAhead() = default;
  ~TReadingAhead() { Stop(); }
  TReadingAhead(const TReadingAhead&) = delete;
  TReadingAhead& operator=(const TReadingAhead&) = delete;

  // Starts reading the file at path (Windows path, OEM) as ReadFigures does;
  // nothing where there are no threads.
  void Start(const std::string& path, const std::string& moduleDir, const std::vector<std::string>& messages,
             const std::string& shown);
  // The same as ReadTotals reads beside a listing (no filter), for the text
  // list's totals line; where there are no threads it is read here, at once.
  void StartTotals(const std::string& path, const std::string& moduleDir, const std::string& shown);
  // Whether a reading was started and not yet taken; whether it is done,
  // and how far it has come (where there are no threads: done, at 0).
  bool Pending() const;
  bool Finished() const { return Ended; }
  size_t Done() const { return Progress.Done; }
  size_t All() const { return Progress.All; }
  // The reading, waited for, once; the file it was of.
  TDocFigures Take(std::string& path);
  // Ends a reading not taken, at once (the panel closes).
  void Stop();

 private:
#if JX_READ_AHEAD
  // Starts read(progress) on the thread.
  void Begin(const std::string& path, std::function<TDocFigures(TReadProgress*)> read);
  std::thread Worker;
  std::mutex Joining;  // one thread at a time waits for Worker
#endif
  TReadProgress Progress;
  std::atomic<bool> Ended{true};
  std::string Path;
  TDocFigures Result;
};

}  // namespace host

#endif  // JX_HOST_LIVE_AHEAD_H
