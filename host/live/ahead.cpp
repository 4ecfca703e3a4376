#include "host/live/ahead.h"

#include <exception>

#include "host/term/crashstack.h"
#include "host/term/streams.h"

namespace host {

#if JX_READ_AHEAD

void TReadingAhead::Start(const std::string& path, const std::string& moduleDir,
                          const std::vector<std::string>& messages, const std::string& shown) {
  Begin(path, [path, moduleDir, messages, shown](TReadProgress* progress) {
    return ReadFigures(path, moduleDir, messages, report::TDocFilter(), shown, progress);
  });
}

void TReadingAhead::StartTotals(const std::string& path, const std::string& moduleDir, const std::string& shown) {
  Begin(path, [path, moduleDir, shown](TReadProgress* progress) {
    return ReadTotals(path, moduleDir, report::TDocFilter(), shown, progress, /*beside=*/true);
  });
}

void TReadingAhead::Begin(const std::string& path, std::function<TDocFigures(TReadProgress*)> read) {
  Stop();
  Progress.Stop = false;
  Progress.Done = 0;
  Progress.All = 0;
  Ended = false;
  Path = path;
  Worker = std::thread([this, read = std::move(read)] {
    // The module's parser runs here: a stack overflow in it reaches the
    // crash handler too.
    TCrashStack crashStack;
    try {
      Result = read(&Progress);
    } catch (const std::exception& e) {
      // Nothing leaves the thread: the figures say why there are none.
      Result = TDocFigures::None(e.what(), ExitHostFailure);
    }
    Ended = true;
  });
}

bool TReadingAhead::Pending() const { return Worker.joinable(); }

TDocFigures TReadingAhead::Take(std::string& path) {
  {
    std::lock_guard<std::mutex> one(Joining);
    if (Worker.joinable()) Worker.join();
  }
  path = Path;
  return std::move(Result);
}

void TReadingAhead::Stop() {
  // Also from the thread that ends a stuck run (the run's clean-up), while
  // the run's own thread may be waiting in Take: one of them waits for the
  // reading, and the other then finds it over.
  std::lock_guard<std::mutex> one(Joining);
  if (!Worker.joinable()) return;
  Progress.Stop = true;
  Worker.join();
  Result = TDocFigures();
}

#else

void TReadingAhead::Start(const std::string&, const std::string&, const std::vector<std::string>&,
                          const std::string&) {}
void TReadingAhead::StartTotals(const std::string& path, const std::string& moduleDir, const std::string& shown) {
  Path = path;
  Result = ReadTotals(path, moduleDir, report::TDocFilter(), shown);
}
bool TReadingAhead::Pending() const { return false; }
TDocFigures TReadingAhead::Take(std::string& path) {
  path = Path;
  return std::move(Result);
}
void TReadingAhead::Stop() {}

#endif

}  // namespace host
