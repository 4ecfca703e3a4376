// Time conversions: DOS dates with their validity rules, system times, and
// local file times following TZ (summer time included).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <windows.h>

#include <cstdint>
#include <string>

namespace {

// The high half is widened before the shift; shifting a 32-bit DWORD by 32 would be undefined. Ft
// below is the inverse.
uint64_t U64(const FILETIME& ft) { return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }
FILETIME Ft(uint64_t v) { return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)}; }

// File times count steps of 100 nanoseconds, ten million to the second.
const uint64_t kSecond = 10000000ULL;
const uint64_t kHour = 3600 * kSecond;
// 1970-01-01 and 2005-03-15 as file times.
const uint64_t kUnixEpoch = 116444736000000000ULL;
// 1110844800 seconds are 12857 whole days, so this is midnight UTC.
const uint64_t k20050315 = kUnixEpoch + 1110844800ULL * kSecond;

// Seven bits of years since 1980, four of month, five of day: 15 March 2005 gives (25 << 9) | (3
// << 5) | 15 = 12911, the literal used below. Fields are not checked, so a day such as 31 April
// can be built on purpose.
WORD DosDate(int y, int m, int d) { return static_cast<WORD>(((y - 1980) << 9) | (m << 5) | d); }
// Seconds are stored halved, so an odd second is lost: 59 becomes 29 and reads back as 58.
WORD DosTime(int h, int mi, int s) { return static_cast<WORD>((h << 11) | (mi << 5) | (s / 2)); }

TEST(TimeTest, DosDateTimeToFileTime) {
  FILETIME ft{};
  ASSERT_TRUE(DosDateTimeToFileTime(12911, 0, &ft));  // 15 March 2005
  EXPECT_EQ(U64(ft), k20050315);
  ASSERT_TRUE(DosDateTimeToFileTime(12911, DosTime(23, 59, 58), &ft));
  EXPECT_EQ(U64(ft), k20050315 + (86400 - 2) * kSecond);
  ASSERT_TRUE(DosDateTimeToFileTime(DosDate(1980, 1, 1), 0, &ft));
  EXPECT_EQ(U64(ft), kUnixEpoch + 315532800ULL * kSecond);
  // 2107 is 1980 + 127, the last year seven bits can hold.
  ASSERT_TRUE(DosDateTimeToFileTime(DosDate(2107, 12, 31), 0, &ft));

  // A field can hold more than a date or time allows: four bits of month reach 15, five bits of
  // hour reach 31. In the lowest bits of the time 30 means second 60 and is refused, 29 means 58
  // and is taken. 0xFFFF as a date has month 15.
  struct {
    WORD Date, Time;
    bool Ok;
  } cases[] = {
      {DosDate(2000, 2, 29), 0, true},         {DosDate(2004, 2, 29), 0, true},
      {DosDate(2001, 2, 29), 0, false},        {DosDate(2100, 2, 29), 0, false},  // not a leap year
      {DosDate(2000, 4, 31), 0, false},        {DosDate(2000, 12, 31), 0, true},
      {static_cast<WORD>((20 << 9) | (0 << 5) | 1), 0, false},    // month 0
      {static_cast<WORD>((20 << 9) | (13 << 5) | 1), 0, false},   // month 13
      {static_cast<WORD>((20 << 9) | (1 << 5) | 0), 0, false},    // day 0
      {DosDate(2000, 1, 1), DosTime(23, 59, 58), true},
      {DosDate(2000, 1, 1), static_cast<WORD>(24 << 11), false},
      {DosDate(2000, 1, 1), static_cast<WORD>(60 << 5), false},
      {DosDate(2000, 1, 1), static_cast<WORD>(30), false},         // 60 seconds
      {DosDate(2000, 1, 1), static_cast<WORD>(29), true},
      {0xFFFF, 0xFFFF, false},
  };
  for (auto& c : cases) {
    FILETIME out{123, 456};
    EXPECT_EQ(DosDateTimeToFileTime(c.Date, c.Time, &out) != FALSE, c.Ok) << c.Date << " " << c.Time;
  }
}

TEST(TimeTest, FileTimeToDosDateTimeRoundTrip) {
  for (WORD date : {DosDate(1980, 1, 1), DosDate(2005, 3, 15), DosDate(2107, 12, 31), DosDate(2024, 2, 29)}) {
    for (WORD time : {DosTime(0, 0, 0), DosTime(12, 34, 56), DosTime(23, 59, 58)}) {
      FILETIME ft{};
      ASSERT_TRUE(DosDateTimeToFileTime(date, time, &ft));
      WORD d = 0, t = 0;
      ASSERT_TRUE(FileTimeToDosDateTime(&ft, &d, &t));
      EXPECT_EQ(d, date);
      EXPECT_EQ(t, time);
    }
  }
  WORD d = 0, t = 0;
  FILETIME odd = Ft(k20050315 + 3 * kSecond + 5);  // odd seconds round down
  ASSERT_TRUE(FileTimeToDosDateTime(&odd, &d, &t));
  EXPECT_EQ(t, DosTime(0, 0, 2));
  FILETIME early = Ft(kUnixEpoch);  // 1970: before the DOS range
  EXPECT_FALSE(FileTimeToDosDateTime(&early, &d, &t));
  FILETIME late{};
  // SYSTEMTIME lists year, month, weekday, day. This is 1 January 2108, the first day beyond the
  // DOS years.
  SYSTEMTIME st{2108, 1, 0, 1, 0, 0, 0, 0};
  ASSERT_TRUE(SystemTimeToFileTime(&st, &late));
  EXPECT_FALSE(FileTimeToDosDateTime(&late, &d, &t));
}

TEST(TimeTest, SystemTimeConversions) {
  SYSTEMTIME st{};
  // The 891 milliseconds are 891 * 10000 steps. The last 9 steps are below a millisecond, which
  // SYSTEMTIME cannot hold, so the way back ends 9 steps lower.
  FILETIME ft = Ft(k20050315 + 13 * kHour + 5 * 60 * kSecond + 7 * kSecond + 891 * 10000 + 9);
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
  EXPECT_EQ(st.wYear, 2005);
  EXPECT_EQ(st.wMonth, 3);
  EXPECT_EQ(st.wDay, 15);
  EXPECT_EQ(st.wDayOfWeek, 2);  // a Tuesday
  EXPECT_EQ(st.wHour, 13);
  EXPECT_EQ(st.wMinute, 5);
  EXPECT_EQ(st.wSecond, 7);
  EXPECT_EQ(st.wMilliseconds, 891);
  FILETIME back{};
  ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
  EXPECT_EQ(U64(back), U64(ft) - 9);

  FILETIME zero{};
  ASSERT_TRUE(FileTimeToSystemTime(&zero, &st));
  EXPECT_EQ(st.wYear, 1601);
  EXPECT_EQ(st.wMonth, 1);
  EXPECT_EQ(st.wDay, 1);
  EXPECT_EQ(st.wDayOfWeek, 1);  // a Monday
  // With the top bit set the value would be negative as a signed 64-bit number; it is refused.
  FILETIME top = Ft(0x8000000000000000ULL);
  EXPECT_FALSE(FileTimeToSystemTime(&top, &st));

  // The order within St is year, month, weekday, day, hour, minute, second, millisecond. The ends
  // of the range are tried from both sides: 1601 and 30827 are taken, the last day of 1600 and the
  // first of 30828 are not.
  struct {
    SYSTEMTIME St;
    bool Ok;
  } cases[] = {
      {{2000, 2, 0, 29, 0, 0, 0, 0}, true},     {{1900, 2, 0, 29, 0, 0, 0, 0}, false},
      {{1601, 1, 0, 1, 0, 0, 0, 0}, true},      {{1600, 12, 0, 31, 0, 0, 0, 0}, false},
      {{30827, 12, 0, 31, 23, 59, 59, 999}, true}, {{30828, 1, 0, 1, 0, 0, 0, 0}, false},
      {{2000, 0, 0, 1, 0, 0, 0, 0}, false},     {{2000, 13, 0, 1, 0, 0, 0, 0}, false},
      {{2000, 6, 0, 31, 0, 0, 0, 0}, false},    {{2000, 6, 0, 0, 0, 0, 0, 0}, false},
      {{2000, 6, 0, 1, 24, 0, 0, 0}, false},    {{2000, 6, 0, 1, 0, 60, 0, 0}, false},
      {{2000, 6, 0, 1, 0, 0, 60, 0}, false},    {{2000, 6, 0, 1, 0, 0, 0, 1000}, false},
      {{2000, 6, 9, 1, 0, 0, 0, 0}, true},      // the weekday is not looked at
  };
  for (auto& c : cases) {
    FILETIME out{};
    EXPECT_EQ(SystemTimeToFileTime(&c.St, &out) != FALSE, c.Ok)
        << c.St.wYear << "-" << c.St.wMonth << "-" << c.St.wDay << " " << c.St.wHour << ":" << c.St.wMinute;
  }
}

// Runs the body with TZ set to zone and puts the old value back afterwards.
class TimeZoneTest : public ::testing::Test {
 protected:
  // TZ belongs to the whole process, so its old state is saved here as a copy; setenv in Zone may
  // invalidate the pointer from getenv.
  void SetUp() override {
    const char* tz = getenv("TZ");
    HadTz = tz != nullptr;
    if (HadTz) OldTz = tz;
  }
  void TearDown() override {
    if (HadTz)
      setenv("TZ", OldTz.c_str(), 1);
    else
      unsetenv("TZ");
    // The C library takes up a changed TZ through tzset, so this has to follow the change.
    tzset();
  }
  static void Zone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  // Tells an unset TZ from an empty one, which OldTz alone could not.
  bool HadTz = false;
  std::string OldTz;
};

TEST_F(TimeZoneTest, FixedOffset) {
  Zone("MSK-3");  // three hours east of UTC, no summer time
  // The 123 steps lie below a second and must come through both conversions unchanged.
  FILETIME utc = Ft(k20050315 + 123), local{}, back{};
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(U64(local), U64(utc) + 3 * kHour);
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(U64(back), U64(utc));
  // A second zone in the same test shows that the offset is not kept from the first.
  Zone("UTC0");
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(U64(local), U64(utc));
}

TEST_F(TimeZoneTest, SummerTimeUsesTheOffsetOfThatMoment) {
  // Central European rules: +1, +2 from the last Sunday of March to the last
  // Sunday of October.
  Zone("CET-1CEST,M3.5.0/2,M10.5.0/3");
  SYSTEMTIME winter{2005, 1, 0, 15, 12, 0, 0, 0}, summer{2005, 7, 0, 15, 12, 0, 0, 0};
  FILETIME w{}, s{}, out{}, back{};
  ASSERT_TRUE(SystemTimeToFileTime(&winter, &w));
  ASSERT_TRUE(SystemTimeToFileTime(&summer, &s));
  ASSERT_TRUE(FileTimeToLocalFileTime(&w, &out));
  EXPECT_EQ(U64(out), U64(w) + kHour);
  ASSERT_TRUE(FileTimeToLocalFileTime(&s, &out));
  EXPECT_EQ(U64(out), U64(s) + 2 * kHour);
  // Local noon in July is 10:00 UTC, local noon in January 11:00 UTC.
  ASSERT_TRUE(LocalFileTimeToFileTime(&s, &back));
  EXPECT_EQ(U64(back), U64(s) - 2 * kHour);
  ASSERT_TRUE(LocalFileTimeToFileTime(&w, &back));
  EXPECT_EQ(U64(back), U64(w) - kHour);
  // Round trips on both sides of the change in March 2005 (27 March, 01:00 UTC).
  SYSTEMTIME before{2005, 3, 0, 27, 0, 59, 0, 0}, after{2005, 3, 0, 27, 1, 0, 0, 0};
  // 00:59 UTC is 01:59 local and 01:00 UTC is 03:00 local: the hour from 02:00 to 03:00 is
  // skipped, and both moments must find the offset that holds on their own side.
  for (SYSTEMTIME* st : {&before, &after}) {
    FILETIME u{};
    ASSERT_TRUE(SystemTimeToFileTime(st, &u));
    ASSERT_TRUE(FileTimeToLocalFileTime(&u, &out));
    ASSERT_TRUE(LocalFileTimeToFileTime(&out, &back));
    EXPECT_EQ(U64(back), U64(u));
  }
  ASSERT_TRUE(SystemTimeToFileTime(&after, &w));
  ASSERT_TRUE(FileTimeToLocalFileTime(&w, &out));
  ASSERT_TRUE(FileTimeToSystemTime(&out, &winter));
  EXPECT_EQ(winter.wHour, 3);  // 01:00 UTC is 03:00 summer time
}

TEST_F(TimeZoneTest, NullArgumentsFail) {
  FILETIME ft{};
  SYSTEMTIME st{};
  WORD w = 0;
  EXPECT_FALSE(DosDateTimeToFileTime(12911, 0, nullptr));
  EXPECT_FALSE(FileTimeToDosDateTime(nullptr, &w, &w));
  EXPECT_FALSE(FileTimeToLocalFileTime(&ft, nullptr));
  EXPECT_FALSE(LocalFileTimeToFileTime(nullptr, &ft));
  EXPECT_FALSE(FileTimeToSystemTime(nullptr, &st));
  EXPECT_FALSE(SystemTimeToFileTime(&st, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
