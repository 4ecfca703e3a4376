// What one reading saw of a file, the ground on which the host puts its own
// figures beside the module's rows: the hash of the bytes is the same however
// they come, and a changed byte makes another reading even when the size and
// the time stay.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <string>

#include "host/term/stamp.h"
#include "reportfixture.h"

namespace {

TEST(FileStamp, HashIsTheSameWholeOrInPieces) {
  std::string bytes(1000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  const uint64_t whole = host::ContentHash(bytes.data(), bytes.size());
  for (size_t step : {1, 3, 7, 8, 9, 31, 32, 33, 64, 999}) {
    host::TContentHash h;
    for (size_t at = 0; at < bytes.size(); at += step) h.Add(bytes.data() + at, std::min(step, bytes.size() - at));
    EXPECT_EQ(h.Value(), whole) << "pieces of " << step;
  }
}

TEST(FileStamp, EveryByteAndTheLengthCount) {
  const std::string base = "ZVEN3:TEST\r\nNPP1 OP0001|EE:\r\n";
  const uint64_t h = host::ContentHash(base.data(), base.size());
  for (size_t i = 0; i < base.size(); ++i) {
    std::string other = base;
    other[i] = static_cast<char>(other[i] ^ 1);
    EXPECT_NE(host::ContentHash(other.data(), other.size()), h) << "byte " << i;
  }
  // Zero bytes added at the end are bytes too.
  const std::string longer = base + std::string(3, '\0');
  EXPECT_NE(host::ContentHash(longer.data(), longer.size()), h);
}

using FileStampTest = ReportFixture;

// A byte changed in place, the size kept and the time put back: only the
// hash tells the two readings apart.
TEST_F(FileStampTest, ChangedBytesOfTheSameSizeAndTimeAreAnotherReading) {
  const std::string path = WriteDocs("d.txt", {Doc({{"NU", "000101"}, {"SU", "125000"}})});
  struct stat st;
  ASSERT_EQ(stat(UnixPath("d.txt").c_str(), &st), 0);
  auto first = Open(path);
  host::TFileStamp now;
  ASSERT_TRUE(host::StampFile(path, now));
  EXPECT_TRUE(now.SameFile(first->FileStamp()));
  EXPECT_EQ(now.Hash, first->FileStamp().Hash);

  std::string bytes = ReadBack("d.txt");
  bytes[bytes.find("125000")] = '9';
  WriteFile("d.txt", bytes);
  utimbuf back{st.st_atime, st.st_mtime};
  ASSERT_EQ(utime(UnixPath("d.txt").c_str(), &back), 0);
  host::TFileStamp stat1, stat2;
  ASSERT_TRUE(host::StatFile(path, stat1));
  ASSERT_TRUE(host::StatFile(path, stat2));
  EXPECT_TRUE(stat1.SameFile(stat2));
  auto second = Open(path);
  EXPECT_EQ(second->FileStamp().Size, first->FileStamp().Size);
  EXPECT_FALSE(second->FileStamp().SameFile(first->FileStamp()));
  ASSERT_TRUE(host::StampFile(path, now));
  EXPECT_TRUE(now.SameFile(second->FileStamp()));
}

TEST_F(FileStampTest, AMissingFileHasNoStamp) {
  host::TFileStamp s;
  EXPECT_FALSE(host::StatFile(DosPath("none.txt"), s));
  EXPECT_FALSE(host::StampFile(DosPath("none.txt"), s));
}

}  // namespace
