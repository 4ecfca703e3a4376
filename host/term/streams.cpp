#include "host/term/streams.h"

#include <cstdlib>

#include "host/term/cleanup.h"

namespace host {

void Note(const std::string& msg) {
  Out(stderr, "zvenhost: " + msg + "\n");
}

int TheEndingCode = 0;

int EndingCode() { return TheEndingCode; }
void SetEndingCode(int code) { TheEndingCode = code; }

void Fatal(int code, const std::string& msg) {
  std::fflush(stdout);
  Note(msg);
  SetEndingCode(code);
  RunCleanup();
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(code);
}

void Out(FILE* f, const std::string& text) {
  if (text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size() && f == stdout) {
    static bool closing = false;
    if (closing) return;
    closing = true;
    Fatal(ExitCancelled, "the output was closed; the run stops");
  }
}

}  // namespace host
