/*
 * Keeps the state of the running command behind one pointer, Current, which Host hands out and the
 * setup, trace and output functions read. TCommandContext points it at a context of its own and
 * puts the former one back, so contexts must end in reverse order of their start. Outside any
 * command Current is Outside.
 */
#include "host/core/context.h"

#include "host/core/console.h"

#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

namespace {
THostContext Outside;
THostContext* Current = &Outside;
}  // namespace

THostContext::~THostContext() {
  for (TScreen* s : SavedScreens) delete s;
}

THostContext& Host() { return *Current; }

TCommandContext::TCommandContext()
    : Outer(Current), OuterLanguage(HostLanguage()), OuterDetails(ShowsDetails()) {
  // Switched only after the initialisers have saved the outer values.
  Current = &Own;
}

TCommandContext::~TCommandContext() {
  Current = Outer;
  SetHostLanguage(OuterLanguage);
  SetShowDetails(OuterDetails);
}

const THostSetup& Setup() { return Host().Setup; }

void UseSetup(const THostSetup& setup) { Host().Setup = setup; }

void UseLanguage(const std::string& language) { Host().Setup.Language = language; }

void Trace(const std::string& text) {
  if (Setup().Trace) Out(stderr, "trace: " + text + "\n");
}

void Show(const std::string& utf8) { Out(Setup().Screen, utf8); }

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
        // The cast matters: bytes of UTF-8 from 0x80 up would be negative as signed char and be
        // escaped.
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
