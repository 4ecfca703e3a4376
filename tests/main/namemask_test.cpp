// The item-name formatter: what stored masks may rely on, and the masks it
// refuses.
#include <gtest/gtest.h>

#include "main/namemask.h"
#include "xxlib/xxerror.h"

namespace {

const std::string Args[NameMaskArgCount] = {"AB7", "01", "0", "123", "000123"};

struct MaskCase {
  const char* Mask;
  const char* Expected;
};

const MaskCase Good[] = {
    {"%4:s.%1:3s(%2:1s)", "000123. 01(0)"},  // the default mask
    {"plain", "plain"},
    {"", ""},
    {"100%%", "100%"},
    {"%%s", "%s"},
    {"%s-%s-%s", "AB7-01-0"},          // no index: the next argument each time
    {"%3:s%s", "123000123"},           // after an index, the one following it
    {"%4:s%0:s%s", "000123AB701"},
    {"%S", "AB7"},                     // either case of the letter
    {"[%5s]", "[  AB7]"},              // width pads on the left
    {"[%-5s]", "[AB7  ]"},             // "-" pads on the right
    {"[%1:-4s]", "[01  ]"},
    {"[%2s]", "[AB7]"},                // a width never cuts
    {"[%.2s]", "[AB]"},                // precision: the first characters
    {"[%5.2s]", "[   AB]"},
    {"[%-5.1s]", "[A    ]"},
    {"[%.9s]", "[AB7]"},
    {"[%.s]", "[]"},                   // a precision without digits is 0
    {"[%0s]", "[AB7]"},
    {"[%4:010s]", "[    000123]"},     // "0" is only a digit of the width
    {"ab%", "ab"},                     // the mask ends inside a conversion
    {"ab%4:", "ab"},
    {"ab%4:-", "ab"},
    {"ab%4:-5", "ab"},
    {"ab%4:-5.", "ab"},
    {"ab%4:-5.2", "ab"},
    {"ab%12", "ab"},
};

TEST(NameMask, Formats) {
  for (const MaskCase& c : Good) {
    EXPECT_EQ(FormatNameMask(c.Mask, Args, 259), c.Expected) << "mask " << c.Mask;
  }
}

TEST(NameMask, RefusesWhatItDoesNotKnow) {
  const char* const Bad[] = {"%5:s", "%d", "%x", "%*s", "%.*s", "%1:*s", "%-*s", "%s%s%s%s%s%s", "%4:s%s",
                             "%:s", "%5-s", "%99999999999999:s", "%l", "%ls", "ok %d then %s", "%  s"};
  for (const char* m : Bad) {
    EXPECT_THROW(FormatNameMask(m, Args, 259), Exception) << "mask " << m;
  }
}

TEST(NameMask, CutsAtTheLimitButChecksTheWholeMask) {
  EXPECT_EQ(FormatNameMask(std::string(300, 'x'), Args, 259), std::string(259, 'x'));
  EXPECT_EQ(FormatNameMask("%300s", Args, 259), std::string(259, ' '));
  EXPECT_EQ(FormatNameMask("%-300s", Args, 259), "AB7" + std::string(256, ' '));
  // A huge width costs nothing: the output stops at the limit.
  EXPECT_EQ(FormatNameMask("%99999999999s|", Args, 10), std::string(10, ' '));
  EXPECT_THROW(FormatNameMask(std::string(300, 'x') + "%d", Args, 259), Exception);
}

// A listing takes the mask apart once and names every item with it, passing
// empty texts for the arguments the mask never takes.
TEST(NameMask, APreparedMaskNamesEveryItemAsTheMaskText) {
  const std::string_view Views[NameMaskArgCount] = {Args[0], Args[1], Args[2], Args[3], Args[4]};
  for (const MaskCase& c : Good) {
    const TxxNameMask Mask(c.Mask);
    std::string_view Taken[NameMaskArgCount];
    for (int k = 0; k < NameMaskArgCount; ++k)
      if (Mask.Uses(k)) Taken[k] = Views[k];
    for (int round = 0; round < 2; ++round) {
      char Out[259];
      const size_t n = Mask.Format(Out, Taken, sizeof Out);
      EXPECT_EQ(std::string(Out, n), c.Expected) << "mask " << c.Mask;
    }
  }
  const TxxNameMask Default("%4:s.%1:3s(%2:1s)");
  EXPECT_TRUE(Default.Uses(4) && Default.Uses(1) && Default.Uses(2));
  EXPECT_FALSE(Default.Uses(0) || Default.Uses(3));
  // A refused mask is refused each time it is used, never when taken apart.
  const TxxNameMask Refused("%s then %d");
  char Out[8];
  EXPECT_THROW(Refused.Format(Out, Views, sizeof Out), Exception);
  EXPECT_THROW(Refused.Format(Out, Views, sizeof Out), Exception);
}

}  // namespace
