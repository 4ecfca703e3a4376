// Paths: full-path expansion by the Windows rules, the current and temporary
// directories, and the mapping between drive Z: and the Unix tree.
#include <windows.h>
#include <winlinux.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Checks path handling both as plain text and against the real tree: C: and server paths are
// expanded without having to exist, while the InTempDir tests work from a fresh directory on drive
// Z:. Full, DosOf and UnixOf turn calls that return a length into strings, with "<error>" for a
// result of 0, so a failure shows as a mismatch. The current directory, TMPDIR and the file code
// page belong to the whole process, so a test that changes one must put it back.
std::string Full(const std::string& name) {
  char buf[MAX_PATH * 2];
  DWORD n = GetFullPathNameA(name.c_str(), sizeof buf, buf, nullptr);
  EXPECT_LT(n, sizeof buf) << name;
  return n == 0 ? std::string("<error>") : std::string(buf, n);
}

std::string Cwd() {
  char buf[MAX_PATH * 2];
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  return std::string(buf, n);
}

std::string DosOf(const std::string& unixPath) {
  char buf[MAX_PATH * 4];
  DWORD n = WinUnixToDosPath(unixPath.c_str(), buf, sizeof buf);
  // A result at or above the buffer size is the size needed, not a length, so buf must not be read
  // then.
  return n == 0 || n >= sizeof buf ? std::string("<error>") : std::string(buf, n);
}

std::string UnixOf(const std::string& dosPath) {
  char buf[MAX_PATH * 4];
  DWORD n = WinDosToUnixPath(dosPath.c_str(), buf, sizeof buf);
  return n == 0 || n >= sizeof buf ? std::string("<error>") : std::string(buf, n);
}

// Runs a test inside a fresh directory and goes back afterwards.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/jxwinpathXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    // Must be read before the directory changes. It is kept as a Unix path so that TearDown can go
    // back without the calls under test.
    Old = std::filesystem::current_path().string();
    ASSERT_TRUE(SetCurrentDirectoryA(DosOf(Dir).c_str()));
  }
  void TearDown() override {
    // Leaves the directory before deleting it; otherwise the process would stand in a removed
    // directory and later queries for the current path would fail.
    std::filesystem::current_path(Old);
    std::filesystem::remove_all(Dir);
    SetFileApisToANSI();
  }
  std::string Dir, Old;
};

TEST(Path, FullPathOfDrivePaths) {
  struct Case {
    std::string In, Want;
  } cases[] = {
      {"C:\\a\\b\\..\\c", "C:\\a\\c"},
      {"C:/a//b/./c/", "C:\\a\\b\\c\\"},
      {"C:\\a\\\\\\b", "C:\\a\\b"},
      {"C:\\..", "C:\\"},
      {"C:\\a\\..\\..\\..\\b", "C:\\b"},
      {"C:\\", "C:\\"},
      {"C:", "C:\\"},  // not the current drive: its root
      {"c:rel\\x", "C:\\rel\\x"},
      {"C:\\a\\.", "C:\\a"},
      {"C:\\a\\.\\", "C:\\a\\"},
      {"C:\\a\\b\\..", "C:\\a"},
      {"C:\\a\\file.", "C:\\a\\file"},  // trailing dots and blanks of the last name go
      {"C:\\a\\file . ", "C:\\a\\file"},
      {"C:\\a.b\\c", "C:\\a.b\\c"},
      {"C:\\Docs\\..\\x\\", "C:\\x\\"},
      {"\\\\server\\share\\a\\..\\b", "\\\\server\\share\\b"},
      {"\\\\server\\share\\..\\..\\x", "\\\\server\\share\\x"},
      {"//server/share/x/", "\\\\server\\share\\x\\"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\a\\..\\b"},
  };
  for (const Case& c : cases) EXPECT_EQ(Full(c.In), c.Want) << c.In;
}

TEST_F(InTempDir, FullPathAgainstTheCurrentDirectory) {
  const std::string cur = DosOf(Dir);
  ASSERT_EQ(cur.compare(0, 3, "Z:\\"), 0);
  EXPECT_EQ(Cwd(), cur);
  // The directory lies directly in /tmp, so one ".." gives Z:\tmp and five run past the root. "z:"
  // yields the current directory because Z: is the current drive, unlike "C:" in the test above.
  struct Case {
    std::string In, Want;
  } cases[] = {
      {"x", cur + "\\x"},
      {".\\x\\", cur + "\\x\\"},
      {".", cur},
      {"..\\y", "Z:\\tmp\\y"},
      {"\\x", "Z:\\x"},  // rooted: the current drive's root
      {"Z:x", cur + "\\x"},
      {"z:", cur},
      {"Z:\\", "Z:\\"},
      {"..\\..\\..\\..\\..", "Z:\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(Full(c.In), c.Want) << c.In;
}

TEST(Path, FullPathBufferRules) {
  const std::string want = "C:\\dir\\name.txt";  // 15 characters
  char buf[64];
  // The fill makes it visible whether a call wrote to the buffer.
  std::memset(buf, '#', sizeof buf);
  LPSTR part = nullptr;
  // 16 is the smallest size that fits: 15 characters and the zero, which the result doesn't count.
  EXPECT_EQ(GetFullPathNameA("C:\\dir\\x\\..\\name.txt", 16, buf, &part), 15u);
  EXPECT_EQ(std::string(buf), want);
  // "C:\dir\" takes 7 characters, so the file part begins at offset 7 of the caller's own buffer.
  EXPECT_EQ(part, buf + 7);
  // One short: the size needed with the zero, nothing written.
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(GetFullPathNameA("C:\\dir\\name.txt", 15, buf, &part), 16u);
  EXPECT_EQ(buf[0], '#');
  EXPECT_EQ(GetFullPathNameA("C:\\dir\\name.txt", 0, nullptr, nullptr), 16u);
  // No file part for a directory name.
  part = buf;
  // part was set to a non-null value first, so the null below proves that the call cleared it.
  EXPECT_EQ(GetFullPathNameA("C:\\dir\\", sizeof buf, buf, &part), 7u);
  EXPECT_EQ(part, nullptr);
  EXPECT_EQ(GetFullPathNameA("", sizeof buf, buf, &part), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_EQ(GetFullPathNameA(nullptr, sizeof buf, buf, &part), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(InTempDir, CurrentDirectory) {
  char small[4];
  std::string cur = Cwd();
  // Four bytes are too few, so the result is the size needed including the zero.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), cur.size() + 1);
  EXPECT_TRUE(std::filesystem::create_directory(Dir + "/sub"));
  EXPECT_TRUE(SetCurrentDirectoryA("sub"));
  EXPECT_EQ(Cwd(), cur + "\\sub");
  EXPECT_TRUE(SetCurrentDirectoryA(".."));
  EXPECT_EQ(Cwd(), cur);
  EXPECT_FALSE(SetCurrentDirectoryA("missing"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(SetCurrentDirectoryA("missing\\deeper"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // C: has no place in the Unix tree, so even its root can't become the current directory.
  EXPECT_FALSE(SetCurrentDirectoryA("C:\\"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(SetCurrentDirectoryA("Z:\\"));
  EXPECT_EQ(Cwd(), "Z:\\");
  // The change reaches the real working directory of the process, not just a name kept by the
  // layer.
  EXPECT_EQ(std::filesystem::current_path().string(), "/");
}

TEST_F(InTempDir, TempPathAndNames) {
  char buf[MAX_PATH];
  const char* saved = getenv("TMPDIR");
  // Copied because setenv and unsetenv may invalidate the pointer from getenv.
  std::string savedValue = saved ? saved : "";
  unsetenv("TMPDIR");
  EXPECT_EQ(GetTempPathA(sizeof buf, buf), 7u);
  EXPECT_STREQ(buf, "Z:\\tmp\\");
  setenv("TMPDIR", Dir.c_str(), 1);
  DWORD n = GetTempPathA(sizeof buf, buf);
  EXPECT_EQ(std::string(buf, n), DosOf(Dir) + "\\");
  EXPECT_EQ(GetTempPathA(3, buf), n + 1);
  // Restored before the ASSERT further down, which could leave the test early.
  if (saved) {
    setenv("TMPDIR", savedValue.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }

  const std::string dir = DosOf(Dir);
  char name[MAX_PATH];
  // Only three characters of the prefix are used, so "JX~zz" becomes "JX~". The number 0 asks for
  // a free name, and the file is created to reserve it.
  UINT u = GetTempFileNameA(dir.c_str(), "JX~zz", 0, name);
  ASSERT_NE(u, 0u);
  std::string got = name;
  EXPECT_EQ(got.compare(0, dir.size() + 4, dir + "\\JX~"), 0) << got;
  EXPECT_EQ(got.substr(got.size() - 4), ".TMP");
  EXPECT_NE(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);  // the name is claimed
  UINT u2 = GetTempFileNameA(dir.c_str(), "JX~", 0, name);
  // The first file still exists, so the second call has to settle on another name.
  EXPECT_NE(u2, 0u);
  EXPECT_NE(std::string(name), got);

  // A given number is written in hex, 0x1A2B as "1A2B", and the trailing backslash of the
  // directory isn't doubled.
  EXPECT_EQ(GetTempFileNameA((dir + "\\").c_str(), "JX~", 0x1A2B, name), 0x1A2Bu);
  EXPECT_EQ(std::string(name), dir + "\\JX~1A2B.TMP");
  EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);  // a given number creates nothing
  EXPECT_EQ(GetTempFileNameA((dir + "\\missing").c_str(), "JX~", 0, name), 0u);
}

TEST(Path, UnixAndDosNames) {
  EXPECT_EQ(DosOf("/"), "Z:\\");
  EXPECT_EQ(DosOf("/tmp/a b/c.txt"), "Z:\\tmp\\a b\\c.txt");
  EXPECT_EQ(DosOf("//tmp//x/"), "Z:\\tmp\\x\\");
  EXPECT_EQ(DosOf("/tmp/\xD1\x8F"), "Z:\\tmp\\\xFF");  // "я" in 1251
  char buf[8];
  // On the DOS side the backslash would read as a separator and name a different file.
  EXPECT_EQ(WinUnixToDosPath("/tmp/a\\b", buf, sizeof buf), 0u);  // not expressible
  // "Z:\tmp\abcdef" has 13 characters, 14 with the zero. The way back below needs 12, for the 11
  // of "/tmp/abcdef" and its zero.
  EXPECT_EQ(WinUnixToDosPath("/tmp/abcdef", buf, 4), 14u);

  EXPECT_EQ(UnixOf("Z:\\tmp\\x"), "/tmp/x");
  EXPECT_EQ(UnixOf("z:/tmp//x/../y"), "/tmp/y");
  EXPECT_EQ(UnixOf("Z:\\"), "/");
  EXPECT_EQ(UnixOf("Z:\\tmp\\\xFF"), "/tmp/\xD1\x8F");
  EXPECT_EQ(WinDosToUnixPath("C:\\x", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(WinDosToUnixPath("\\\\srv\\share\\x", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(WinDosToUnixPath("Z:\\tmp\\abcdef", buf, 4), 12u);

  // The same letter now has another byte on the DOS side, while the Unix side stays UTF-8.
  SetFileApisToOEM();
  EXPECT_FALSE(AreFileApisANSI());
  EXPECT_EQ(DosOf("/tmp/\xD1\x8F"), "Z:\\tmp\\\xEF");  // "я" in 866
  EXPECT_EQ(UnixOf("Z:\\tmp\\\xEF"), "/tmp/\xD1\x8F");
  // This test has no fixture to reset the page, so it must do so itself.
  SetFileApisToANSI();
  EXPECT_TRUE(AreFileApisANSI());
}

}  // namespace
