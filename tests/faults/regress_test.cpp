// Faults that once broke the module, each on its own. The names say what must
// hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include <windows.h>

#include "faultinject.h"
#include "far/far.h"
#include "jxzven/jxzven.h"
#include "testhost/testhost.h"
#include "zven/zven.h"
#include "zven/zvenini.h"


namespace {

const char kDocs[] = "ZVEN3:R\r\nXAB7|NU3:123|EE:\r\n";

// A panel over a one-document file, opened through the host's records with
// every service wrapped.
HANDLE OpenPanel(testhost::TestHost& host) {
  faults::WithHostRecord(host, SetStartupInfo);
  const std::string path = host.TempDir() + "\\docs.txt";
  EXPECT_TRUE(testhost::TestHost::WriteTextFile(path, kDocs));
  std::string name = path;
  return OpenFilePlugin(&name[0], reinterpret_cast<const unsigned char*>(kDocs), sizeof kDocs - 1);
}

// The progress box saves the screen and then draws itself; when the drawing
// fails, the saved screen must still be given back.
TEST(Regressions, ListingRestoresTheScreenWhenTheProgressBoxCannotBeDrawn) {
  testhost::TestHost host;
  HANDLE panel = OpenPanel(host);
  ASSERT_NE(panel, INVALID_HANDLE_VALUE);
  host.OnMessage = [](const testhost::MessageCall&) -> int { throw std::runtime_error("the host cannot draw"); };
  PluginPanelItem* items = nullptr;
  int count = 0;
  EXPECT_EQ(GetFindData(panel, &items, &count, 0), 0);
  EXPECT_EQ(host.OpenScreens(), 0u);
  ClosePlugin(panel);
}

// Closing the progress box asks for a redraw and then restores the saved
// screen; a failing redraw must not keep the screen from coming back.
TEST(Regressions, ListingRestoresTheScreenWhenTheRedrawFails) {
  testhost::TestHost host;
  HANDLE panel = OpenPanel(host);
  ASSERT_NE(panel, INVALID_HANDLE_VALUE);
  PluginPanelItem* items = nullptr;
  int count = 0;
  faults::Arm(faults::Kind::Count);
  ASSERT_EQ(GetFindData(panel, &items, &count, 0), 1);
  faults::Disarm();
  FreeFindData(panel, items, count);
  long redraw = 0;
  const std::vector<std::string> calls = faults::CallLog();
  for (size_t i = 0; i < calls.size() && !redraw; ++i)
    if (calls[i] == "RestoreScreen(null)") redraw = static_cast<long>(i) + 1;
  ASSERT_GT(redraw, 0) << "the listing never asks for a redraw";

  faults::Arm(faults::Kind::HostThrow, redraw);
  EXPECT_EQ(GetFindData(panel, &items, &count, 0), 0);
  faults::Disarm();
  EXPECT_TRUE(faults::Hit());
  EXPECT_EQ(host.OpenScreens(), 0u);
  ClosePlugin(panel);
}

// A line with fewer tags than the one before gives its spare tag records
// back; running out of memory there must be an error like any other, not the
// end of the host's process.
TEST(Regressions, ParseOfAShorterLineSurvivesAnAllocationFailure) {
  EXPECT_EXIT(
      {
        const std::string longer = "XAB7|NU3:123|NU3:456|NU3:789|NU3:012|EE:";
        const std::string shorter = "XAB7|NU3:123|EE:";
        long point = 1;
        for (; point < 200; ++point) {
          // A new parser each time: what it keeps aside grows only once.
          TxxZvenIni dict;
          dict.LoadFromText("[NU]\n_SDescr0=Number\n_SubLen1=1\n_SubLen2=2\n");
          TxxZvenParser parser(std::move(dict));
          TxxZvenTagArr tags;
          TxxZvenDocInfo info;
          int32_t errors = 0;
          parser.ParseLine(tags, errors, info, longer);
          faults::Arm(faults::Kind::Alloc, point);
          try {
            parser.ParseLine(tags, errors, info, shorter);
          } catch (const std::bad_alloc&) {
          }
          faults::Disarm();
          if (!faults::Hit()) break;
        }
        // The shorter line's parse allocates: some point failed.
        if (point == 1) {
          std::fprintf(stderr, "no allocation of the parse was failed\n");
          std::exit(3);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The Windows layer answers like the system it stands for: a file call that
// runs out of memory fails with its error code, throws nothing, and keeps
// neither the file open nor a handle record.
TEST(Regressions, CreateFileUnderAllocationFailureFailsCleanly) {
  testhost::TestHost host;
  const std::string path = host.TempDir() + "\\page.txt";
  long hits = 0;
  for (long point = 1; point < 100; ++point) {
    HANDLE h = INVALID_HANDLE_VALUE;
    bool escaped = false;
    faults::Arm(faults::Kind::AllocAll, point);
    try {
      h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                      nullptr);
    } catch (...) {
      escaped = true;
    }
    faults::Disarm();
    const bool hit = faults::Hit();
    hits += hit;
    EXPECT_FALSE(escaped) << "allocation " << point << ": an exception left CreateFileA";
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    HANDLE again =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(again, INVALID_HANDLE_VALUE) << "allocation " << point << ": the file is still held open";
    if (again != INVALID_HANDLE_VALUE) CloseHandle(again);
    EXPECT_FALSE(faults::Leaks()) << "allocation " << point << ": a handle record is lost";
    if (!hit || ::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(hits, 0) << "no allocation of CreateFileA was failed";
}

}  // namespace
