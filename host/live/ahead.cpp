#include "host/live/ahead.h"

#include <exception>

#include "host/term/crashstack.h"
#include "host/term/streams.h"

namespace host {

#if JX_READ_AHEAD

void TReadingAhead::Start(const std::string& path, const std::string& moduleDir,
                          const std::vector<std::string>& messages, const std::string& shown) {
  Stop();
  Progress.Stop = false;
  Progress.Done = 0;
  Progress.All = 0;
  Ended = false;
  Path = path;
  Worker = std::thread([this, path, moduleDir, messages, shown] {
    // The module's parser runs here: a stack overflow in it reaches the
    // crash handler too.
    TCrashStack crashStack;
    try {
      Result = ReadFigures(path, moduleDir, messages, report::TDocFilter(), shown, &Progress);
    } catch (const std::exception& e) {
      // Nothing leaves the thread: the figures say why there are none.
      Result = TDocFigures::None(e.what(), ExitHostFailure);
    }
    Ended = true;
  });
}

bool TReadingAhead::Pending() const { return Worker.joinable(); }

TDocFigures TReadingAhead::Take(std::string& path) {
  if (Worker.joinable()) Worker.join();
  path = Path;
  return std::move(Result);
}

void TReadingAhead::Stop() {
  if (!Worker.joinable()) return;
  Progress.Stop = true;
  Worker.join();
  Result = TDocFigures();
}

#else

void TReadingAhead::Start(const std::string&, const std::string&, const std::vector<std::string>&,
                          const std::string&) {}
bool TReadingAhead::Pending() const { return false; }
TDocFigures TReadingAhead::Take(std::string& path) {
  path = Path;
  return std::move(Result);
}
void TReadingAhead::Stop() {}

#endif

}  // namespace host
