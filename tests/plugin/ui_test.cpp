// Message box, menu, dialog items and the panel directory, through the host's
// records.
#include <gtest/gtest.h>

#include <cstring>

#include "plugin/plugin.h"
#include "testhost/testhost.h"

namespace {

// The module's thin wrappers around the host are called, and the tests compare what reached the
// host with what came back. Each test has a fresh host, installed before the body runs. Answers
// are queued or set in the host first, the wrapper is called, and the host's list of recorded
// calls is then examined. For the panel directory the input is the state of the host's two panels
// instead of an argument.
class HostUi : public ::testing::Test {
 protected:
  void SetUp() override { host.Install(); }
  testhost::TestHost host;
};

TEST_F(HostUi, MessagePassesLinesFlagsAndButtonsAndReturnsTheAnswer) {
  host.MessageResults.push_back(1);
  // The count of 2 makes the last two lines buttons, and the queued answer 1 is returned
  // unchanged.
  int r = FarMessage("Configure", {"Title", "line", "Yes", "No"}, FMSG_WARNING, 2);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(host.Messages.size(), 1u);
  const testhost::MessageCall& m = host.Messages[0];
  EXPECT_EQ(m.PluginNumber, host.ModuleNumber);
  EXPECT_EQ(m.HelpTopic, "Configure");
  EXPECT_EQ(m.Items, (std::vector<std::string>{"Title", "line", "Yes", "No"}));
  EXPECT_EQ(m.Flags, static_cast<DWORD>(FMSG_WARNING));
  EXPECT_EQ(m.ButtonsNumber, 2);
}

TEST_F(HostUi, MenuBuildsItemsAndCallsTheHostWithFixedPlacement) {
  host.MenuResults.push_back(2);
  const std::string longText(200, 'x');
  // The selected index counts separators too: 3 is "plain". A leading dash makes a separator, with
  // or without a title after it, while the dash inside "a-b" does not.
  int r = FarMenu("Configure", {longText, "-", "-Group", "plain", "a-b"}, FMENU_WRAPMODE, "Title", 3);
  EXPECT_EQ(r, 2);
  ASSERT_EQ(host.Menus.size(), 1u);
  const testhost::MenuCall& m = host.Menus[0];
  EXPECT_EQ(m.PluginNumber, host.ModuleNumber);
  EXPECT_EQ(m.X, -1);
  EXPECT_EQ(m.Y, -1);
  EXPECT_EQ(m.MaxHeight, 0);
  EXPECT_EQ(m.Flags, static_cast<DWORD>(FMENU_WRAPMODE));
  EXPECT_EQ(m.Title, "Title");
  EXPECT_FALSE(m.BottomNull);  // an empty text, not null
  EXPECT_EQ(m.Bottom, "");
  EXPECT_EQ(m.HelpTopic, "Configure");
  EXPECT_TRUE(m.BreakKeysNull);
  EXPECT_TRUE(m.BreakCodeNull);
  ASSERT_EQ(m.Items.size(), 5u);
  // Of the 200 characters 127 remain, so that a terminator still fits behind them.
  EXPECT_EQ(std::string(m.Items[0].Text), longText.substr(0, 127));
  const struct {
    const char* Text;
    int Selected, Separator;
  } want[] = {{nullptr, 0, 0}, {"-", 0, 1}, {"-Group", 0, 1}, {"plain", 1, 0}, {"a-b", 0, 0}};
  for (size_t i = 0; i < 5; ++i) {
    // The null entry stands for the long first item, whose text has been checked above.
    if (want[i].Text) {
      EXPECT_STREQ(m.Items[i].Text, want[i].Text) << i;
    }
    EXPECT_EQ(m.Items[i].Selected, want[i].Selected) << i;
    EXPECT_EQ(m.Items[i].Separator, want[i].Separator) << i;
    EXPECT_EQ(m.Items[i].Checked, 0) << i;
  }
}

TEST_F(HostUi, MenuSelectedOutsideTheItemsMarksNone) {
  // One below the range, one just past the last of three items, and one far outside it.
  for (int selected : {-1, 3, 1000}) {
    host.Menus.clear();
    EXPECT_EQ(FarMenu("", {"a", "b", "c"}, 0, "", selected), -1);  // cancelled
    ASSERT_EQ(host.Menus.size(), 1u);
    for (const FarMenuItem& item : host.Menus[0].Items) EXPECT_EQ(item.Selected, 0) << selected;
  }
}

TEST_F(HostUi, SetDialogItemFillsFieldsAndCutsData) {
  FarDialogItem item{};
  // Focus and DefaultButton are set beforehand to show that the call leaves them alone; a caller
  // sets them separately.
  item.Focus = 1;
  item.DefaultButton = 1;
  SetDialogItem(item, 3, 4, 70, 5, DI_EDIT, DIF_HISTORY, "value", 0);
  EXPECT_EQ(item.Type, DI_EDIT);
  EXPECT_EQ(item.X1, 3);
  EXPECT_EQ(item.Y1, 4);
  EXPECT_EQ(item.X2, 70);
  EXPECT_EQ(item.Y2, 5);
  EXPECT_EQ(item.Flags, static_cast<DWORD>(DIF_HISTORY));
  EXPECT_STREQ(item.Data, "value");
  EXPECT_EQ(item.Focus, 1);
  EXPECT_EQ(item.DefaultButton, 1);

  // No data keeps what Data holds; the slot takes a pointer-sized value.
  static const char mask[] = "99.99";
  SetDialogItem(item, 1, 1, 10, 1, DI_FIXEDIT, DIF_MASKEDIT, nullptr, reinterpret_cast<INT_PTR>(mask));
  EXPECT_STREQ(item.Data, "value");
  // The address is compared, not the text: the item only refers to the mask, so the mask has to
  // live as long as the item is in use.
  EXPECT_EQ(static_cast<const char*>(item.Mask), mask);

  std::string longData(600, 'd');
  // Filling the field with 'z' first removes any zero left over from before, so the terminator at
  // index 511 must come from the call itself.
  std::memset(item.Data, 'z', sizeof item.Data);
  SetDialogItem(item, 0, 0, 0, 0, DI_TEXT, 0, longData.c_str(), 1);
  EXPECT_EQ(std::strlen(item.Data), 511u);
  EXPECT_EQ(item.Data[511], '\0');
  // The last parameter fills one shared slot, read as the pointer Mask above and as the number
  // Selected here.
  EXPECT_EQ(item.Selected, 1);
}

TEST_F(HostUi, PanelCurDirEndsWithOneBackslash) {
  const struct {
    std::string Dir, Want;
  } cases[] = {
      {"C:\\Work", "C:\\Work\\"},
      {"C:\\", "C:\\"},
      {"C:\\Work   ", "C:\\Work\\"},
      {"C:\\Work\\ \t", "C:\\Work\\"},
      {"", "\\"},
      {"\\\\server\\share", "\\\\server\\share\\"},
  };
  for (const auto& c : cases) {
    testhost::TestHost::SetCurDir(host.ActivePanel, c.Dir);
    EXPECT_EQ(PanelCurDir(true), c.Want) << c.Dir;
  }
}

TEST_F(HostUi, PanelCurDirAsksTheRightPanel) {
  testhost::TestHost::SetCurDir(host.ActivePanel, "C:\\Active");
  testhost::TestHost::SetCurDir(host.PassivePanel, "D:\\Passive");
  EXPECT_EQ(PanelCurDir(true), "C:\\Active\\");
  EXPECT_EQ(PanelCurDir(false), "D:\\Passive\\");
  // Each call asks the host exactly once, so the directory is read afresh and not remembered
  // between calls.
  ASSERT_EQ(host.Controls.size(), 2u);
  EXPECT_EQ(host.Controls[0].Plugin, INVALID_HANDLE_VALUE);
  EXPECT_EQ(host.Controls[0].Command, FCTL_GETPANELINFO);
  EXPECT_EQ(host.Controls[1].Command, FCTL_GETANOTHERPANELINFO);
}

TEST_F(HostUi, PanelCurDirReadsAFullFieldWithoutTerminator) {
  // At 260 characters the name fills the field and leaves no room for a terminator, so reading has
  // to stop at the field's size. The result is 261 long with the added backslash.
  std::string dir(260, 'a');
  testhost::TestHost::SetCurDir(host.ActivePanel, dir);
  EXPECT_EQ(PanelCurDir(true), dir + "\\");
}

TEST_F(HostUi, PanelCurDirOfAFailedCallIsTheRoot) {
  host.ControlResult = 0;
  // A failed call throws nothing and gives the same answer as an empty directory, so a caller
  // cannot tell the two apart.
  EXPECT_EQ(PanelCurDir(true), "\\");
}

}  // namespace
