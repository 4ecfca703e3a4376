#include "host/core/setup.h"

#include "host/term/streams.h"
#include "host/term/textconv.h"

namespace host {

namespace {
THostSetup TheSetup;
}  // namespace

const THostSetup& Setup() { return TheSetup; }

void UseSetup(const THostSetup& setup) { TheSetup = setup; }

void UseLanguage(const std::string& language) { TheSetup.Language = language; }

void Trace(const std::string& text) {
  if (TheSetup.Trace) Out(stderr, "trace: " + text + "\n");
}

void Show(const std::string& utf8) { Out(TheSetup.Screen, utf8); }

std::string Quote(const std::string& oemText) {
  std::string r = "\"";
  for (char c : ToUtf8(oemText, CpOem)) {
    switch (c) {
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 32 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
          r += buf;
        } else {
          r += c;
        }
    }
  }
  return r + "\"";
}

}  // namespace host
