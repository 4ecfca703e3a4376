// What the tests read of a panel object's state: the few fields they check,
// read-only, and the one state a test puts it in by hand.
#ifndef JX_TESTS_MAIN_TPLUGINPROBE_H
#define JX_TESTS_MAIN_TPLUGINPROBE_H

#include <cstdint>
#include <string>

#include "main/tplugin.h"

class TPluginProbe {
 public:
  explicit TPluginProbe(const TPlugin& p) : P(p) {}

  const std::string& FileName() const { return P.FileName; }
  const std::string& Title() const { return P.Title; }
  const std::string& HeaderLine() const { return P.HeaderLine; }
  const TxxDocLines& Lines() const { return P.Lines; }
  const TxxZvenTagArr& Tags() const { return P.Tags; }
  const TxxZvenDocInfo& DocInfo() const { return P.DocInfo; }
  uint8_t State() const { return P.State; }
  uint8_t ListState() const { return P.ListState; }
  const std::string& NameMask() const { return P.NameMask; }
  const char* const* ColTitles() const { return P.ColTitles.get(); }
  int32_t ColTitleCount() const { return P.ColTitleCount; }
  int32_t AmountCol() const { return P.AmountCol; }
  int32_t AmountWidth() const { return P.AmountWidth; }

  // The state the destructor sets first (2: closing), or back to open (1).
  static void SetState(TPlugin& p, uint8_t state) { p.State = state; }

 private:
  const TPlugin& P;
};

inline TPluginProbe Probe(const TPlugin& p) { return TPluginProbe(p); }

#endif  // JX_TESTS_MAIN_TPLUGINPROBE_H
