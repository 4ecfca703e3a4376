// Time conversions of the Windows API over the C library. File times count
// 100-nanosecond intervals since 1 January 1601; local file times follow the
// TZ environment variable, with the offset that was in force at the moment
// converted (summer time included).
#include <time.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

const int64_t kTicksPerSecond = 10000000;
const int64_t kTicksPerDay = kTicksPerSecond * 86400;
// Seconds from 1601-01-01 to 1970-01-01.
const int64_t kUnixEpochSeconds = 11644473600LL;
// Windows refuses file times with the top bit set.
const uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFULL;

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int64_t y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0);
}

// Days from 1601-01-01 to the given date of the proleptic Gregorian calendar
// (the civil-from-days algorithm, shifted to a March-based year).
int64_t DaysFrom1601(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t daysFrom0000 = era * 146097 + doe;  // 0000-03-01 based
  // 1601-01-01 in the same count.
  return daysFrom0000 - 584694;
}

void DateOfDays(int64_t days, int64_t& y, int& m, int& d) {
  const int64_t z = days + 584694;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

uint64_t ToU64(const FILETIME& ft) { return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

void FromU64(uint64_t v, FILETIME& ft) {
  ft.dwLowDateTime = static_cast<DWORD>(v & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
}

BOOL Fail() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// Has the C library take the zone in force: TZ's, at once when TZ is set or
// was set at the last call; while it is unset, the system's zone file, which
// the library reads anew at each look, so that is looked at once a second
// (a host converts one time per item of a listing).
void FollowZone() {
  static std::mutex lock;
  static bool wasSet = false;
  static std::chrono::steady_clock::time_point next{};
  std::lock_guard<std::mutex> g(lock);
  const bool set = std::getenv("TZ") != nullptr;
  const auto now = std::chrono::steady_clock::now();
  if (set || wasSet || now >= next) {
    tzset();
    next = now + std::chrono::seconds(1);
  }
  wasSet = set;
}

// The UTC offset, in seconds, in force at the UTC moment t.
bool OffsetAtUtc(time_t t, long& offset) {
  struct tm tmLocal {};
  if (localtime_r(&t, &tmLocal) == nullptr) return false;
  offset = tmLocal.tm_gmtoff;
  return true;
}

}  // namespace

extern "C" {

BOOL WINAPI DosDateTimeToFileTime(WORD wFatDate, WORD wFatTime, LPFILETIME lpFileTime) {
  if (lpFileTime == nullptr) return Fail();
  const int64_t year = 1980 + (wFatDate >> 9);
  const int month = (wFatDate >> 5) & 0x0F;
  const int day = wFatDate & 0x1F;
  const int hour = wFatTime >> 11;
  const int minute = (wFatTime >> 5) & 0x3F;
  const int second = (wFatTime & 0x1F) * 2;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return Fail();
  if (hour > 23 || minute > 59 || second > 59) return Fail();
  const int64_t ticks = DaysFrom1601(year, month, day) * kTicksPerDay +
                        (hour * 3600LL + minute * 60LL + second) * kTicksPerSecond;
  FromU64(static_cast<uint64_t>(ticks), *lpFileTime);
  return TRUE;
}

BOOL WINAPI FileTimeToDosDateTime(const FILETIME* lpFileTime, WORD* lpFatDate, WORD* lpFatTime) {
  if (lpFileTime == nullptr) return Fail();
  const uint64_t v = ToU64(*lpFileTime);
  if (v > kMaxFileTime) return Fail();
  const int64_t days = static_cast<int64_t>(v / kTicksPerDay);
  const int64_t secs = static_cast<int64_t>((v % kTicksPerDay) / kTicksPerSecond);
  int64_t y = 0;
  int m = 0, d = 0;
  DateOfDays(days, y, m, d);
  if (y < 1980 || y > 2107) return Fail();
  if (lpFatDate) *lpFatDate = static_cast<WORD>(((y - 1980) << 9) | (m << 5) | d);
  if (lpFatTime)
    *lpFatTime = static_cast<WORD>(((secs / 3600) << 11) | (((secs / 60) % 60) << 5) | ((secs % 60) / 2));
  return TRUE;
}

BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  if (lpFileTime == nullptr || lpLocalFileTime == nullptr) return Fail();
  const uint64_t v = ToU64(*lpFileTime);
  FollowZone();
  const time_t t = static_cast<time_t>(static_cast<int64_t>(v / kTicksPerSecond) - kUnixEpochSeconds);
  long offset = 0;
  if (!OffsetAtUtc(t, offset)) return Fail();
  const int64_t delta = static_cast<int64_t>(offset) * kTicksPerSecond;
  if (delta < 0 && v < static_cast<uint64_t>(-delta)) return Fail();
  const uint64_t r = v + static_cast<uint64_t>(delta);
  if (delta > 0 && r < v) return Fail();
  FromU64(r, *lpLocalFileTime);
  return TRUE;
}

BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
  if (lpLocalFileTime == nullptr || lpFileTime == nullptr) return Fail();
  const uint64_t v = ToU64(*lpLocalFileTime);
  tzset();
  // The local wall-clock fields, handed to mktime, which picks the offset in
  // force at that local time (for a time that occurs twice when the clocks go
  // back, or not at all when they go forward, the C library decides).
  const time_t wall = static_cast<time_t>(static_cast<int64_t>(v / kTicksPerSecond) - kUnixEpochSeconds);
  struct tm fields {};
  if (gmtime_r(&wall, &fields) == nullptr) return Fail();
  fields.tm_isdst = -1;
  fields.tm_wday = -1;
  const time_t utc = mktime(&fields);
  if (fields.tm_wday == -1) return Fail();  // mktime gives -1 for a real moment too
  const int64_t delta = (static_cast<int64_t>(utc) - static_cast<int64_t>(wall)) * kTicksPerSecond;
  if (delta < 0 && v < static_cast<uint64_t>(-delta)) return Fail();
  const uint64_t r = v + static_cast<uint64_t>(delta);
  if (delta > 0 && r < v) return Fail();
  FromU64(r, *lpFileTime);
  return TRUE;
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  if (lpFileTime == nullptr || lpSystemTime == nullptr) return Fail();
  const uint64_t v = ToU64(*lpFileTime);
  if (v > kMaxFileTime) return Fail();
  const int64_t days = static_cast<int64_t>(v / kTicksPerDay);
  const uint64_t rest = v % kTicksPerDay;
  int64_t y = 0;
  int m = 0, d = 0;
  DateOfDays(days, y, m, d);
  const uint64_t secs = rest / kTicksPerSecond;
  lpSystemTime->wYear = static_cast<WORD>(y);
  lpSystemTime->wMonth = static_cast<WORD>(m);
  lpSystemTime->wDay = static_cast<WORD>(d);
  lpSystemTime->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  lpSystemTime->wHour = static_cast<WORD>(secs / 3600);
  lpSystemTime->wMinute = static_cast<WORD>((secs / 60) % 60);
  lpSystemTime->wSecond = static_cast<WORD>(secs % 60);
  lpSystemTime->wMilliseconds = static_cast<WORD>((rest % kTicksPerSecond) / 10000);
  return TRUE;
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
  if (lpSystemTime == nullptr || lpFileTime == nullptr) return Fail();
  const SYSTEMTIME& st = *lpSystemTime;
  if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12) return Fail();
  if (st.wDay < 1 || st.wDay > DaysInMonth(st.wYear, st.wMonth)) return Fail();
  if (st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999) return Fail();
  const int64_t ticks = DaysFrom1601(st.wYear, st.wMonth, st.wDay) * kTicksPerDay +
                        (st.wHour * 3600LL + st.wMinute * 60LL + st.wSecond) * kTicksPerSecond +
                        st.wMilliseconds * 10000LL;
  FromU64(static_cast<uint64_t>(ticks), *lpFileTime);
  return TRUE;
}

}  // extern "C"
