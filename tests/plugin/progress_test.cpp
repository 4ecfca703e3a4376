// The progress box and the look at the console's keys.
#include <gtest/gtest.h>

#include "plugin/plugin.h"
#include "testhost/testhost.h"
#include "xxlib/xxerror.h"

namespace {

// A progress box is drawn through the scripted host, and the tests count and compare its drawings.
// ProgressBegin saves the screen and draws a blank bar, ProgressStep turns a position into 0 to 50
// filled cells and redraws only when that number grows, and ProgressEnd restores the screen. Asked
// to check keys, a step also takes one input record and, on Esc, ends the box and throws EAbort.
// The box belongs to the module and not to the fixture, so each test has to leave it ended.
const int kEsc = 27;

// Tests that type keys need a console to type into.
#define NEED_CONSOLE_INPUT()                                                         \
  do {                                                                               \
    if (!testhost::TestHost::HasConsoleInput()) GTEST_SKIP() << "no console input"; \
  } while (0)

class Progress : public ::testing::Test {
 protected:
  void SetUp() override { host.Install(); }
  // Ends a box the test left open while the host is still alive to restore its screen. Without an
  // open box the call does nothing.
  void TearDown() override { ProgressEnd(); }

  // The bar line of the last drawing.
  std::string Bar() const { return host.Messages.back().Items.at(2); }
  // The argument must lie within 0 and 50: a negative count would convert to a huge string length.
  static std::string BarOf(int filled) {
    return std::string(filled, '\xDB') + std::string(50 - filled, '\xB0');
  }

  testhost::TestHost host;
};

TEST_F(Progress, BeginSavesTheScreenAndDrawsTitleMessageAndBlankBar) {
  ProgressBegin("Zven", "Listing", 10);
  ASSERT_EQ(host.Screens.size(), 1u);
  EXPECT_TRUE(host.Screens[0].Save);
  EXPECT_EQ(host.Screens[0].X1, 0);
  EXPECT_EQ(host.Screens[0].Y1, 0);
  EXPECT_EQ(host.Screens[0].X2, -1);
  EXPECT_EQ(host.Screens[0].Y2, -1);
  ASSERT_EQ(host.Messages.size(), 1u);
  const testhost::MessageCall& m = host.Messages[0];
  EXPECT_EQ(m.Flags, 0u);
  EXPECT_EQ(m.HelpTopic, "");
  EXPECT_EQ(m.ButtonsNumber, 0);
  ASSERT_EQ(m.Items.size(), 3u);
  EXPECT_EQ(m.Items[0], "Zven");
  // The message is centred in 50 columns: 50 - 7 leaves 43 blanks, 21 before it and the odd one
  // after it.
  EXPECT_EQ(m.Items[1], std::string(21, ' ') + "Listing" + std::string(22, ' '));
  EXPECT_EQ(m.Items[2], std::string(50, ' '));
}

TEST_F(Progress, LongMessageKeepsItsFirstFifty) {
  std::string message;
  for (int i = 0; i < 60; ++i) message += static_cast<char>('A' + i % 26);
  ProgressBegin("t", message, 1);
  EXPECT_EQ(host.Messages[0].Items[1], message.substr(0, 50));
}

// Cells are position x 50 / total, rounded down. With a total of 200, position 3 gives 150 / 200 =
// 0 and draws nothing, 4 gives 1, 200 gives 50, and going back to 100 would give 25, so nothing is
// drawn. Position 15 of 10 is held at 50. Three steps of -1 with a total of 3 give 16, 33 and 50.
// A total of 0 or less never draws.
TEST_F(Progress, CellsFillByIntegerDivisionAndNeverShrink) {
  const struct {
    int32_t Total;
    std::vector<int32_t> Steps;
    std::vector<int> Filled;  // after each step; -1: nothing drawn
  } cases[] = {
      {200, {1, 2, 3, 4, 200, 100}, {-1, -1, -1, 1, 50, -1}},
      {10, {15}, {50}},
      {10, {1, 1, 2}, {5, -1, 10}},
      {3, {-1, -1, -1}, {16, 33, 50}},  // below 0: one further
      {0, {1, 5}, {-1, -1}},
      {-5, {1}, {-1}},
      {2000000000, {2000000000}, {50}},  // position x 50 does not wrap
  };
  for (const auto& c : cases) {
    host.Messages.clear();
    ProgressBegin("t", "m", c.Total);
    for (size_t i = 0; i < c.Steps.size(); ++i) {
      // Taken before each step, because ProgressBegin has already added one message of its own.
      size_t before = host.Messages.size();
      ProgressStep(c.Steps[i], false);
      if (c.Filled[i] < 0) {
        EXPECT_EQ(host.Messages.size(), before) << c.Total << " step " << i;
      } else {
        ASSERT_EQ(host.Messages.size(), before + 1) << c.Total << " step " << i;
        EXPECT_EQ(Bar(), BarOf(c.Filled[i])) << c.Total << " step " << i;
      }
    }
    ProgressEnd();
  }
}

TEST_F(Progress, BarLineStaysBlankUntilTheFirstCellFills) {
  ProgressBegin("t", "m", 200);
  for (int p = 1; p <= 3; ++p) ProgressStep(p, false);
  EXPECT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(Bar(), std::string(50, ' '));
}

TEST_F(Progress, ARunDrawsAtMostFiftyOneTimes) {
  for (int32_t total : {1, 7, 50, 51, 1000, 12345}) {
    host.Messages.clear();
    ProgressBegin("t", "m", total);
    for (int32_t p = 1; p <= total; ++p) ProgressStep(p, true);
    // One drawing comes from ProgressBegin and at most one from each of the 50 cells. With a total
    // of 1 the single step jumps from 0 to 50, which makes two drawings.
    EXPECT_LE(host.Messages.size(), 51u) << total;
    EXPECT_EQ(Bar(), BarOf(50)) << total;
    ProgressEnd();
  }
}

TEST_F(Progress, EndRestoresTheScreenOnceAndOnlyOnce) {
  ProgressBegin("t", "m", 5);
  HANDLE saved = host.Screens[0].Handle;
  ProgressEnd();
  ProgressEnd();
  // Ending makes two host calls, first with a null handle and then with the saved one. The second
  // ProgressEnd adds neither.
  EXPECT_EQ(host.Log, (std::vector<std::string>{"SaveScreen", "Message", "RestoreScreen null", "RestoreScreen"}));
  EXPECT_EQ(host.Screens.back().Handle, saved);
  EXPECT_EQ(host.OpenScreens(), 0u);
}

TEST_F(Progress, SecondBeginEndsTheFirst) {
  ProgressBegin("one", "m", 5);
  ProgressBegin("two", "m", 5);
  EXPECT_EQ(host.OpenScreens(), 1u);
  EXPECT_EQ(host.Log, (std::vector<std::string>{"SaveScreen", "Message", "RestoreScreen null", "RestoreScreen",
                                                "SaveScreen", "Message"}));
}

TEST_F(Progress, EscEndsTheBoxRestoresTheScreenAndAbortsSilently) {
  NEED_CONSOLE_INPUT();
  ProgressBegin("t", "m", 100);
  testhost::TestHost::PushKey(kEsc);
  EXPECT_THROW(ProgressStep(1, true), EAbort);
  EXPECT_EQ(host.OpenScreens(), 0u);
  EXPECT_EQ(host.Log.back(), "RestoreScreen");
  // Inactive now: steps draw nothing.
  size_t drawn = host.Messages.size();
  // Position 100 of 100 would fill the whole bar, so an active box could not fail to draw here.
  ProgressStep(100, false);
  EXPECT_EQ(host.Messages.size(), drawn);
}

TEST_F(Progress, EscIsOnlySeenWhenAsked) {
  NEED_CONSOLE_INPUT();
  ProgressBegin("t", "m", 100);
  testhost::TestHost::PushKey(kEsc);
  EXPECT_NO_THROW(ProgressStep(1, false));
  // The unchecked step left the key in the queue, where a later checked step would still find it.
  EXPECT_EQ(testhost::TestHost::PendingInput(), 1u);
}

// The key check does not depend on an open box, so work without a display can be aborted the same
// way.
TEST_F(Progress, EscAbortsEvenWithoutABox) {
  NEED_CONSOLE_INPUT();
  testhost::TestHost::PushKey(kEsc);
  EXPECT_THROW(ProgressStep(1, true), EAbort);
  EXPECT_TRUE(host.Screens.empty());
}

TEST_F(Progress, EachCheckedStepConsumesOneRecordAndOtherRecordsAreLost) {
  NEED_CONSOLE_INPUT();
  ProgressBegin("t", "m", 100);
  testhost::TestHost::PushMouse();
  testhost::TestHost::PushKey('A');
  testhost::TestHost::PushKey(kEsc);
  EXPECT_NO_THROW(ProgressStep(1, true));  // the mouse event, gone
  // A step does not search on for a key: three records shrink to two, then one, and Esc is noticed
  // only by the third step.
  EXPECT_EQ(testhost::TestHost::PendingInput(), 2u);
  EXPECT_NO_THROW(ProgressStep(2, true));  // 'A'
  EXPECT_THROW(ProgressStep(3, true), EAbort);
  EXPECT_EQ(testhost::TestHost::PendingInput(), 0u);
}

TEST(PeekKey, ReturnsTheKeyOfTheNextRecordWithoutWaiting) {
  testhost::TestHost host;
  EXPECT_EQ(PeekKey(), -1);  // empty (or no console at all): no wait
  // Placed after the first check, so that the empty case is tested even where there is no console.
  NEED_CONSOLE_INPUT();
  testhost::TestHost::PushKey(kEsc, false);  // a release counts as well
  testhost::TestHost::PushMouse();
  testhost::TestHost::PushKey(VK_RETURN);
  EXPECT_EQ(PeekKey(), kEsc);
  // The mouse record is consumed but answers -1 like an empty queue, so -1 does not mean that
  // nothing is waiting.
  EXPECT_EQ(PeekKey(), -1);
  EXPECT_EQ(PeekKey(), VK_RETURN);
  EXPECT_EQ(PeekKey(), -1);
}

}  // namespace
