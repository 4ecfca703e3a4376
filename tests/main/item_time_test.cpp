// Item times in a zone of our choosing: the document's local midnight is
// handed to the host as UTC. The zone is set through TZ, which only the Linux
// stand-in for Windows follows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "mainfixture.h"

namespace {

using jxtest::PanelTest;
using jxtest::Tag;

uint64_t Ticks(FILETIME t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

class ZoneTest : public PanelTest {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("TZ")) Old = old, HadOld = true;
    setenv("TZ", "UTC-3", 1);  // three hours ahead of UTC
    tzset();
    PanelTest::SetUp();
  }
  void TearDown() override {
    PanelTest::TearDown();
    if (HadOld) setenv("TZ", Old.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string Old;
  bool HadOld = false;
};

TEST_F(ZoneTest, LocalMidnightAsUtc) {
  auto p = OpenDocs({"ABC01" + Tag("DT", "150305") + "|EE:", "ABC01" + Tag("DT", "310205") + "|EE:"});
  PluginPanelItem* items = nullptr;
  int count = 0;
  ASSERT_EQ(p->ListDocs(&items, &count, 0), 1);
  FILETIME local{};
  ASSERT_TRUE(DosDateTimeToFileTime(12911, 0, &local));  // 15 March 2005
  const uint64_t utc = Ticks(local) - 3ull * 3600 * 10000000;
  EXPECT_EQ(Ticks(items[0].FindData.ftCreationTime), utc);
  EXPECT_EQ(Ticks(items[0].FindData.ftLastAccessTime), utc);
  EXPECT_EQ(Ticks(items[0].FindData.ftLastWriteTime), utc);
  // No valid date: zero stays zero, whatever the zone.
  EXPECT_EQ(Ticks(items[1].FindData.ftLastWriteTime), 0u);
  p->FreeDocList(items, count);
}

}  // namespace
