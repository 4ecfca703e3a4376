// The scripted host itself, driven through the module's copy of its records:
// what the settings and panel tests rely on.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>

#include "plugin/farapi.h"
#include "testhost/testhost.h"

namespace {

// Calls go through FarInfo, the module's own copy of the host records, into the scripted host. For
// a dialog the host runs the test's OnDialog script as the user and passes the resulting events to
// Proc, which notes them here, answers some itself and hands the rest to DefDlgProc. The list is
// global because Proc is a plain callback without an object, so the fixture clears it before each
// test. Wrong use of the host shows up as a non-fatal test failure, which the later tests catch
// and compare.
std::vector<int> SeenByProc;

LONG_PTR WINAPI Proc(HANDLE hDlg, int Msg, int Param1, LONG_PTR Param2) {
  SeenByProc.push_back(Msg);
  if (Msg == DN_BTNCLICK && Param1 == 2) {
    // The module looks at the dialog while it runs.
    SMALL_RECT rect{};
    FarInfo.SendDlgMessage(hDlg, DM_GETDLGRECT, 0, reinterpret_cast<LONG_PTR>(&rect));
    FarDialogItem first{};
    FarInfo.SendDlgMessage(hDlg, DM_GETDLGITEM, 0, reinterpret_cast<LONG_PTR>(&first));
    // Copies the text of item 0 into item 1 from inside the running callback; the script sees it
    // there as "Frame".
    FarInfo.SendDlgMessage(hDlg, DM_SETTEXTPTR, 1, reinterpret_cast<LONG_PTR>(first.Data));
    // The dialog is 40 wide and placed by the host, so it covers columns 20 to 59. Any other
    // rectangle returns 0, and the test notices because the click is then no longer suppressed.
    return rect.Left == 20 && rect.Right == 59 ? 1 : 0;  // suppress: stay open
  }
  // A string literal lives for the whole program, so the pointer is still valid after the callback
  // returns.
  if (Msg == DN_HELP) return reinterpret_cast<LONG_PTR>("TopicOf1");
  return FarInfo.DefDlgProc(hDlg, Msg, Param1, Param2);
}

class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    SeenByProc.clear();
    host.Install();
  }
  testhost::TestHost host;
};

TEST_F(Host, DialogRunsThroughTheModulesProcedureAndWritesItemsBack) {
  FarDialogItem items[4] = {};
  items[0].Type = DI_DOUBLEBOX;
  std::strcpy(items[0].Data, "Frame");
  items[1].Type = DI_EDIT;
  items[1].X1 = 10;
  items[1].X2 = 5;  // comes back as X1
  items[2].Type = DI_BUTTON;
  items[2].Flags = DIF_BTNNOCLOSE;
  items[3].Type = DI_CHECKBOX;
  host.OnDialog = [](testhost::Dialog& dlg) {
    EXPECT_FALSE(dlg.Click(2));  // suppressed by the procedure
    EXPECT_EQ(std::string(dlg.Item(1).Data), "Frame");
    // Clicking a checkbox toggles it and leaves the dialog open, so false here is no sign of
    // suppression.
    EXPECT_FALSE(dlg.Click(3));
    EXPECT_EQ(dlg.Item(3).Selected, 1);
    EXPECT_EQ(dlg.Help(1), "TopicOf1");
    dlg.SetText(1, "typed");
    // The script's return value is the item that ends the dialog, and it becomes the result of
    // DialogEx.
    return 2;
  };
  int r = FarInfo.DialogEx(FarInfo.ModuleNumber, -1, -1, 40, 10, "Configure", items, 4, 0, 0, Proc, 77);
  EXPECT_EQ(r, 2);
  EXPECT_STREQ(items[1].Data, "typed");
  EXPECT_EQ(items[1].X2, 10);
  EXPECT_EQ(items[3].Selected, 1);
  ASSERT_EQ(host.Dialogs.size(), 1u);
  const testhost::DialogCall& d = host.Dialogs[0];
  EXPECT_EQ(d.HelpTopic, "Configure");
  EXPECT_EQ(d.Param, 77);
  // The host records the items before it adjusts them: the record keeps 5 while the caller's array
  // comes back with 10.
  EXPECT_EQ(d.Items[1].X2, 5);  // as passed
  EXPECT_TRUE(d.CloseAccepted);
  // The two clicks are on items 2 and 3. Messages that Proc itself sends to the dialog do not come
  // back to it, so they are missing from this order.
  EXPECT_EQ(SeenByProc, (std::vector<int>{DN_INITDIALOG, DN_BTNCLICK, DN_BTNCLICK, DN_HELP, DN_CLOSE}));
  EXPECT_EQ(host.ProcMessages[0].Param2, 77);
}

TEST_F(Host, NegativeSizeFailsWithoutRunning) {
  FarDialogItem item{};
  // A width of -3 is refused before the dialog starts, so Proc does not even get DN_INITDIALOG.
  EXPECT_EQ(FarInfo.DialogEx(FarInfo.ModuleNumber, -1, -1, -3, 10, "", &item, 1, 0, 0, Proc, 0), -1);
  EXPECT_TRUE(SeenByProc.empty());
}

TEST_F(Host, LanguageSwitchReplacesTheTexts) {
  host.SetLanguage({"one", "two"});
  EXPECT_STREQ(FarInfo.GetMsg(FarInfo.ModuleNumber, 1), "two");
  host.SetLanguage({"eins", "zwei"});
  EXPECT_STREQ(FarInfo.GetMsg(FarInfo.ModuleNumber, 1), "zwei");
}

TEST_F(Host, MisuseIsATestFailure) {
  EXPECT_NONFATAL_FAILURE(FarInfo.GetMsg(FarInfo.ModuleNumber + 1, 0), "plugin number");
  // Shrinks the table to a single text, which makes index 1 the first one out of range.
  host.SetLanguage({"only"});
  EXPECT_NONFATAL_FAILURE(FarInfo.GetMsg(FarInfo.ModuleNumber, 1), "past the message table");
  EXPECT_NONFATAL_FAILURE(FarInfo.RestoreScreen(reinterpret_cast<HANDLE>(1)), "not saved");
  EXPECT_NONFATAL_FAILURE(FarInfo.SendDlgMessage(nullptr, DM_CLOSE, 0, 0), "no running dialog");
  // The entries for LStricmp and InputBox can be called, but the host reports each call as a
  // failure that names the function.
  EXPECT_NONFATAL_FAILURE(FarFsf.LStricmp("a", "b"), "LStricmp");
  EXPECT_NONFATAL_FAILURE(FarInfo.InputBox("", "", "", "", nullptr, 0, "", 0), "InputBox");
}

TEST(HostAlone, ScreensLeftSavedAreReported) {
  // The host reports open screens when it is destroyed, so it lives in a block of its own that
  // ends inside the checked statement.
  EXPECT_NONFATAL_FAILURE(
      {
        testhost::TestHost h;
        h.Install();
        FarInfo.SaveScreen(0, 0, -1, -1);
      },
      "never restored");
}

}  // namespace
