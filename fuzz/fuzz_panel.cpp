// A whole documents file through the panel: opening, the view mode, the
// listing, the page of every item, and the release of the listing, under
// fuzzed settings, with the scripted test host as the file manager.
//
// Input: settings, a zero byte, the dictionary text, a zero byte, then the
// documents file's bytes (zero bytes included). Each settings line (cut at
// LF) is "Name=Value" and sets the setting of that name (fuzzsettings.h); a
// line that names none sets nothing.
//
// Rules checked: the listing has one well-formed item per document; only a
// rejected name mask ends it, and then nothing is handed over; the progress
// box is always closed; every page is CR LF text written only inside the
// destination directory, or no file at all; the listing is released exactly
// once; and the host saw nothing it would object to.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

#include "config/config.h"
#include "fuzzcheck.h"
#include "fuzzsettings.h"
#include "main/namemask.h"
#include "main/tplugin.h"
#include "main/tpluginprobe.h"  // tests/main
#include "testhost/testhost.h"
#include "xxlib/xxerror.h"

namespace {

// The pages of at most this many items are rendered per input: each costs a
// file.
constexpr int kMaxPages = 24;

std::vector<std::string> DirEntries(const std::string& Dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((Dir + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string n = fd.cFileName;
    if (n != "." && n != "..") names.push_back(n);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return names;
}

void CheckPage(const std::string& Page) {
  FUZZ_CHECK(Page.size() >= 2);
  FUZZ_CHECK(Page.compare(Page.size() - 2, 2, "\r\n") == 0);
  for (size_t i = 0; i < Page.size(); ++i) {
    if (Page[i] == '\r') FUZZ_CHECK(i + 1 < Page.size() && Page[i + 1] == '\n');
    // A zero byte is an ordinary byte of its document, and the page keeps it.
    if (Page[i] == '\n') FUZZ_CHECK(i > 0 && Page[i - 1] == '\r');
  }
}

void CheckItems(const TPlugin& Panel, const PluginPanelItem* Items, int Count) {
  FUZZ_CHECK(Count >= 0 && static_cast<size_t>(Count) == Probe(Panel).Lines().size());
  FUZZ_CHECK((Items == nullptr) == (Count == 0));
  const size_t AmountLen = Probe(Panel).AmountWidth() > 0 ? static_cast<size_t>(Probe(Panel).AmountWidth()) : 18;
  for (int i = 0; i < Count; ++i) {
    const PluginPanelItem& It = Items[i];
    FUZZ_CHECK(It.UserData == static_cast<DWORD_PTR>(i));
    FUZZ_CHECK(strnlen(It.FindData.cFileName, sizeof It.FindData.cFileName) < sizeof It.FindData.cFileName);
    // Only an amount of 2^32 hundredths or more, as the size, has a high half.
    FUZZ_CHECK(It.FindData.nFileSizeHigh == 0 ||
               (IsOn(Setting::PanelDocsSizeAsSumma) && It.FindData.nFileSizeHigh <= 0x7FFFFFFFu));
    FUZZ_CHECK(It.FindData.dwFileAttributes == 0);
    FUZZ_CHECK(It.Flags == 0 && It.NumberOfLinks == 0 && It.Owner == nullptr);
    FUZZ_CHECK(It.CustomColumnNumber == 6 && It.CustomColumnData != nullptr);
    for (int k = 0; k < 6; ++k) FUZZ_CHECK(It.CustomColumnData[k] != nullptr);
    FUZZ_CHECK(It.Description != nullptr);
    const std::string Mark = It.CustomColumnData[5];
    FUZZ_CHECK(Mark == (It.Description[0] ? "!" : " "));
    // Without a width of its own a long amount is shown whole.
    if (Probe(Panel).AmountWidth() > 0) FUZZ_CHECK(std::strlen(It.CustomColumnData[0]) == AmountLen);
    else FUZZ_CHECK(std::strlen(It.CustomColumnData[0]) >= AmountLen);
    const std::string Counts = It.CustomColumnData[4];
    FUZZ_CHECK(!Counts.empty() && Counts[0] >= '0' && Counts[0] <= '9');
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Failures of the test host outside a test land here; they must not pass
  // unnoticed.
  testing::InitGoogleTest();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TxxPluginOptions Defaults = CfgOptions;
  CfgOptions = Defaults;
  const std::vector<std::string> parts = fuzz::SplitAtZero(fuzz::Bytes(data, size), 3);
  fuzz::SetOptions(CfgOptions, parts[0]);

  {
    testhost::TestHost Host;
    Host.Install();
    const std::string Dir = Host.TempDir();
    FUZZ_CHECK(testhost::TestHost::WriteTextFile(Dir + "\\zven3.ini", parts[1]));
    FUZZ_CHECK(testhost::TestHost::WriteTextFile(Dir + "\\docs.txt", parts[2]));
    const std::string Out = Dir + "\\out";
    FUZZ_CHECK(CreateDirectoryA(Out.c_str(), nullptr));

    {
      TPlugin Panel(Dir + "\\docs.txt");
      OpenPluginInfo Info{};
      Panel.DescribePanel(&Info);

      PluginPanelItem* Items = reinterpret_cast<PluginPanelItem*>(1);
      int Count = -1;
      int r = 0;
      bool Rejected = false;
      try {
        r = Panel.ListDocs(&Items, &Count, 0);
        FUZZ_CHECK(r == 1);
      } catch (const Exception&) {
        Rejected = true;
      }
      FUZZ_CHECK(Host.OpenScreens() == 0);
      const std::string NoArgs[NameMaskArgCount];
      bool MaskOk = true;
      try {
        FormatNameMask(Probe(Panel).NameMask(), NoArgs, 259);
      } catch (const Exception&) {
        MaskOk = false;
      }
      // The mask is applied per document: an empty file never meets it.
      FUZZ_CHECK(Rejected ? !MaskOk : (MaskOk || Probe(Panel).Lines().empty()));
      if (Rejected) {
        FUZZ_CHECK(Items == nullptr && Count == 0 && Probe(Panel).ListState() == 0);
      } else {
        FUZZ_CHECK(Probe(Panel).ListState() == 1);
        CheckItems(Panel, Items, Count);

        // Neither view nor edit: nothing happens.
        FUZZ_CHECK(Count == 0 || Panel.RenderDoc(Items, 1, Out.c_str(), 0) == 0);
        for (int i = 0; i < Count && i < kMaxPages; ++i) {
          const std::string Name = Items[i].FindData.cFileName;
          try {
            FUZZ_CHECK(Panel.RenderDoc(Items + i, 1, Out.c_str(), OPM_VIEW) == 1);
            std::string Page;
            FUZZ_CHECK(testhost::TestHost::ReadTextFile(Out + "\\" + Name, Page));
            CheckPage(Page);
            FUZZ_CHECK(DeleteFileA((Out + "\\" + Name).c_str()));
          } catch (const EOSError&) {
            // A name that is no plain file name, or that this system cannot
            // hold: nothing may be left behind.
          }
          FUZZ_CHECK(DirEntries(Out).empty());
        }
        Panel.FreeDocList(Items, Count);
        FUZZ_CHECK(Probe(Panel).ListState() == (Count > 0 ? 2 : 1));
        Panel.FreeDocList(Items, Count);  // a second release does nothing
      }
    }
    FUZZ_CHECK(RemoveDirectoryA(Out.c_str()));
    // Nothing was written beside the destination directory.
    FUZZ_CHECK(DirEntries(Dir).size() == 2);
  }
  FUZZ_CHECK(!testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed());
  return 0;
}
