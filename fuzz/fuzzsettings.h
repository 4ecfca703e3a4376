// The settings part of fuzz_panel's input, shared with the test that keeps
// its seeds meaningful: one "Name=Value" line per setting (cut at LF only, so
// a CR stays in the value), the name found as the option table writes it.
// The name picks the setting, not its place in the table, so a row added to
// the table changes what no input means.
#ifndef JX_FUZZ_FUZZSETTINGS_H
#define JX_FUZZ_FUZZSETTINGS_H

#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "fuzzcheck.h"

namespace fuzz {

// Sets the entries that the lines of Text name in Options; gives the lines
// that set nothing (no "=", or a name no entry has), empty lines left out.
inline std::vector<std::string> SetOptions(TxxPluginOptions& Options, std::string_view Text) {
  std::vector<std::string> unused;
  for (const std::string& Line : SplitLines(Text)) {
    if (Line.empty()) continue;
    const size_t eq = Line.find('=');
    TxxPluginOption* found = nullptr;
    if (eq != std::string::npos && eq > 0) {
      for (TxxPluginOption& o : Options)
        if (o.Name.size() == eq && Line.compare(0, eq, o.Name) == 0) found = &o;
    }
    if (found) found->Value = Line.substr(eq + 1);
    else unused.push_back(Line);
  }
  return unused;
}

}  // namespace fuzz

#endif  // JX_FUZZ_FUZZSETTINGS_H
