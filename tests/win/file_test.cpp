// Files, directories and searches: results and error codes as on Windows.
#include <windows.h>
#include <winlinux.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the Win32 file calls against a real directory on the Unix side. Each test gets its own
// temporary directory, known by two spellings: a Unix path for the standard library and a DOS path
// for the calls under test. Tests prepare and inspect files through the Unix spelling and act on
// them through the DOS one, so a wrong result can't hide behind the layer that made it. Most
// checks come in pairs, the call's result and then GetLastError, which has to be read before
// another call can change it. The code page for file names is process-wide state, put back to ANSI
// after each test.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/jxwinfileXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    char buf[MAX_PATH];
    DWORD n = WinUnixToDosPath(Dir.c_str(), buf, sizeof buf);
    ASSERT_GT(n, 0u);
    // The returned length is taken as the text's length without its terminating zero. The
    // backslash added here lets W append a name directly, and makes Dos alone a path with an empty
    // name part, which FindWithWildcards uses.
    Dos = std::string(buf, n) + "\\";
  }
  void TearDown() override {
    // A failed ASSERT leaves a test at once, possibly while the OEM page is set. Resetting it here
    // keeps the next test from reading its 1251 names as 866.
    SetFileApisToANSI();
    std::filesystem::remove_all(Dir);
  }
  std::string W(const std::string& name) const { return Dos + name; }
  std::string U(const std::string& name) const { return Dir + "/" + name; }
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // next call. An existing file is replaced. Folders in the name take "/", as in "d/f", where W
  // takes a backslash.
  void Put(const std::string& name, const std::string& text) const { std::ofstream(U(name)) << text; }
  // A missing file gives "" just as an empty one does; where the difference matters, a test has to
  // ask std::filesystem::exists.
  std::string Get(const std::string& name) const {
    std::ifstream in(U(name));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The caller owns the returned handle and closes it; an open handle left behind would keep its
  // share mode in force for later opens of the same file.
  HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD disposition) const {
    return CreateFileA(W(name).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  std::string Dir, Dos;
};

const DWORD RW = GENERIC_READ | GENERIC_WRITE;
// Leaves out FILE_SHARE_DELETE, so a handle opened with it allows other readers and writers but
// not deleting or renaming.
const DWORD ShareRW = FILE_SHARE_READ | FILE_SHARE_WRITE;

TEST_F(Files, CreateWriteReadDelete) {
  HANDLE h = Open("a.txt", GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  EXPECT_TRUE(WriteFile(h, "hello\r\n", 7, &done, nullptr));
  EXPECT_EQ(done, 7u);
  EXPECT_TRUE(FlushFileBuffers(h));
  // Starts at a nonzero value, so the check for 0 below shows that the call really stored the high
  // half.
  DWORD high = 9;
  EXPECT_EQ(GetFileSize(h, &high), 7u);
  EXPECT_EQ(high, 0u);
  char buf[16];
  EXPECT_FALSE(ReadFile(h, buf, sizeof buf, &done, nullptr));  // opened for writing only
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(CloseHandle(h));
  // The same value a second time: a closed handle has to be recognized as such, not closed again.
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(Get("a.txt"), "hello\r\n");

  h = Open("a.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The file position lives in the handle: of the 7 bytes this takes 5, the next read asks for 16
  // and gets the remaining 2, and the third gets 0.
  EXPECT_TRUE(ReadFile(h, buf, 5, &done, nullptr));
  // ReadFile adds no terminating zero, so the string is built from the count.
  EXPECT_EQ(std::string(buf, done), "hello");
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &done, nullptr));
  EXPECT_EQ(done, 2u);
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &done, nullptr));  // at the end: success, nothing read
  EXPECT_EQ(done, 0u);
  EXPECT_FALSE(WriteFile(h, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(CloseHandle(h));

  EXPECT_TRUE(DeleteFileA(W("a.txt").c_str()));
  EXPECT_FALSE(std::filesystem::exists(U("a.txt")));
  EXPECT_FALSE(DeleteFileA(W("a.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(CloseHandle(nullptr));
  // The address of a plain variable stands for a pointer that never came from an open call; it has
  // to be refused as well as null.
  int notAHandle = 0;
  EXPECT_FALSE(CloseHandle(&notAHandle));
}

TEST_F(Files, Dispositions) {
  // One row is one open: whether the file is there beforehand (holding "old"), how it is opened,
  // and what must come of it. ERROR_ALREADY_EXISTS goes with success for CREATE_ALWAYS and
  // OPEN_ALWAYS, so only the handle tells whether the open worked. TRUNCATE_EXISTING without write
  // access is refused and must leave "old" in place.
  struct Case {
    bool Exists;
    DWORD Disposition, Access;
    bool Ok;
    DWORD Error;  // GetLastError after the call
    std::string Content;  // afterwards; "-" when the file must not exist
  } cases[] = {
      {false, CREATE_NEW, GENERIC_WRITE, true, 0, ""},
      {true, CREATE_NEW, GENERIC_WRITE, false, ERROR_FILE_EXISTS, "old"},
      {false, CREATE_ALWAYS, GENERIC_WRITE, true, 0, ""},
      {true, CREATE_ALWAYS, GENERIC_WRITE, true, ERROR_ALREADY_EXISTS, ""},
      {false, OPEN_EXISTING, GENERIC_READ, false, ERROR_FILE_NOT_FOUND, "-"},
      {true, OPEN_EXISTING, GENERIC_READ, true, 0, "old"},
      {false, OPEN_ALWAYS, GENERIC_WRITE, true, 0, ""},
      {true, OPEN_ALWAYS, GENERIC_WRITE, true, ERROR_ALREADY_EXISTS, "old"},
      {false, TRUNCATE_EXISTING, GENERIC_WRITE, false, ERROR_FILE_NOT_FOUND, "-"},
      {true, TRUNCATE_EXISTING, GENERIC_WRITE, true, 0, ""},
      {true, TRUNCATE_EXISTING, GENERIC_READ, false, ERROR_INVALID_PARAMETER, "old"},
      {true, 0, GENERIC_READ, false, ERROR_INVALID_PARAMETER, "old"},
  };
  int i = 0;
  for (const Case& c : cases) {
    // A fresh name for each row keeps one row's file from deciding the next one's outcome.
    std::string name = "f" + std::to_string(i++);
    if (c.Exists) Put(name, "old");
    // A value no row expects. Rows that want 0 thus prove that a successful open clears the last
    // error instead of leaving it alone.
    SetLastError(12345);
    HANDLE h = Open(name, c.Access, 0, c.Disposition);
    // Saved at once, because closing the handle below may set the error anew.
    DWORD err = GetLastError();
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.Ok) << name;
    EXPECT_EQ(err, c.Error) << name;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (c.Content == "-") {
      EXPECT_FALSE(std::filesystem::exists(U(name))) << name;
    } else {
      EXPECT_EQ(Get(name), c.Content) << name;
    }
  }
  // A missing folder is told apart from a missing file: ERROR_PATH_NOT_FOUND here,
  // ERROR_FILE_NOT_FOUND in the table.
  EXPECT_EQ(Open("missing\\x", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  ASSERT_TRUE(std::filesystem::create_directory(U("d")));
  EXPECT_EQ(Open("d", GENERIC_READ, ShareRW, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(Files, ShareModes) {
  // Two opens of one file, the first still held during the second. The check runs both ways: the
  // second's access must be allowed by the first's share mode, and the first's access by the
  // second's. In the fifth row the reader is allowed by the writer's FILE_SHARE_READ, but its own
  // FILE_SHARE_READ doesn't admit the writer already there, so it fails; with ShareRW, one row up,
  // it succeeds.
  struct Case {
    DWORD Access1, Share1, Access2, Share2;
    bool SecondOk;
  } cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, ShareRW, false},   // the first denies writing
      {GENERIC_READ, FILE_SHARE_READ, RW, ShareRW, false},
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, ShareRW, true},
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false},  // the second denies a writer
      {GENERIC_READ, 0, GENERIC_READ, ShareRW, false},
      {GENERIC_READ, ShareRW, GENERIC_READ, 0, false},  // the second denies a reader
      {RW, ShareRW, RW, ShareRW, true},
      {GENERIC_WRITE, 0, GENERIC_READ, ShareRW, false},  // a write-only holder counts too
      {GENERIC_WRITE, FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_WRITE, true},
      {0, 0, GENERIC_READ, ShareRW, false},
      {0, ShareRW, RW, 0, true},  // an open without access holds nothing the second excludes
  };
  int i = 0;
  for (const Case& c : cases) {
    std::string name = "s" + std::to_string(i++);
    Put(name, "data");
    HANDLE first = Open(name, c.Access1, c.Share1, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE) << name;
    HANDLE second = Open(name, c.Access2, c.Share2, OPEN_EXISTING);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.SecondOk) << name;
    if (second == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << name;
    } else {
      CloseHandle(second);
    }
    // The second handle is closed by now too, so the open that follows also shows that neither a
    // granted nor a refused open leaves a hold behind.
    CloseHandle(first);
    // Once the first is closed nothing stands in the way.
    second = Open(name, c.Access2, c.Share2, OPEN_EXISTING);
    EXPECT_NE(second, INVALID_HANDLE_VALUE) << name;
    CloseHandle(second);
  }
  // A refused CREATE_ALWAYS leaves the content alone.
  Put("keep", "content");
  // CREATE_ALWAYS empties the file, so the share check has to come before the truncation; done the
  // other way round, the refused open would already have destroyed "content".
  HANDLE reader = Open("keep", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_EQ(Open("keep", GENERIC_WRITE, ShareRW, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Get("keep"), "content");
  CloseHandle(reader);
}

// The share modes hold between processes too.
TEST_F(Files, ShareModesAcrossProcesses) {
  Put("p", "data");
  HANDLE h = Open("p", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Opens the file in a forked child and hands the outcome back as its exit status: 0 for success,
  // otherwise the error code. An exit status keeps only 8 bits, which is enough for
  // ERROR_SHARING_VIOLATION (32).
  auto inChild = [this](DWORD access, DWORD share) {
    pid_t pid = fork();
    if (pid == 0) {
      HANDLE c = Open("p", access, share, OPEN_EXISTING);
      // _exit rather than a return: the child must not run on through the rest of the test and
      // TearDown, which would remove the directory under the parent.
      _exit(c == INVALID_HANDLE_VALUE ? static_cast<int>(GetLastError()) : 0);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    // A child that ended by a signal gives -1, which matches neither a success nor an error code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(inChild(GENERIC_WRITE, ShareRW), static_cast<int>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(inChild(GENERIC_READ, ShareRW), 0);
  CloseHandle(h);
  // The same open that was refused above now works, so the refusal came from the parent's handle.
  EXPECT_EQ(inChild(GENERIC_WRITE, ShareRW), 0);
}

TEST_F(Files, DeleteAndMoveRespectOpenHandles) {
  Put("a", "1");
  HANDLE h = Open("a", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  // Deleting and renaming both need FILE_SHARE_DELETE from every open handle; this one only shares
  // reading.
  EXPECT_FALSE(DeleteFileA(W("a").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(MoveFileA(W("a").c_str(), W("b").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(h);
  // With FILE_SHARE_DELETE granted, the rename goes through while the handle is still open.
  h = Open("a", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
  EXPECT_TRUE(MoveFileA(W("a").c_str(), W("b").c_str()));
  CloseHandle(h);
  EXPECT_EQ(Get("b"), "1");

  Put("c", "2");
  EXPECT_FALSE(MoveFileA(W("b").c_str(), W("c").c_str()));  // never replaces
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(MoveFileA(W("nothing").c_str(), W("d").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The source exists here, so the error speaks of the target's missing folder.
  EXPECT_FALSE(MoveFileA(W("b").c_str(), W("nodir\\d").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  // Without write permission the file counts as read-only. Unix itself would let it be deleted,
  // since that depends on the directory's permissions, so the refusal has to come from the layer.
  // For the same reason TearDown can still remove the file.
  chmod(U("c").c_str(), 0444);
  EXPECT_FALSE(DeleteFileA(W("c").c_str()));  // read-only
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(GetFileAttributesA(W("c").c_str()) & FILE_ATTRIBUTE_READONLY, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

TEST_F(Files, Directories) {
  EXPECT_TRUE(CreateDirectoryA(W("d").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(W("d").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryA(W("x\\y").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // Compared whole, not masked: a directory carries no archive bit, while the plain file below has
  // that bit alone.
  EXPECT_EQ(GetFileAttributesA(W("d").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesA(W("d\\").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  Put("d/f", "x");
  EXPECT_EQ(GetFileAttributesA(W("d\\f").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  // Missing last part against missing folder: d exists and g doesn't, which is
  // ERROR_FILE_NOT_FOUND; in the next check e is already missing, which is ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(GetFileAttributesA(W("d\\g").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesA(W("e\\g").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(RemoveDirectoryA(W("d").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  // Each call refuses the other kind of entry with its own code: ERROR_DIRECTORY for removing a
  // file as a directory, ERROR_ACCESS_DENIED for deleting a directory as a file.
  EXPECT_FALSE(RemoveDirectoryA(W("d\\f").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_FALSE(DeleteFileA(W("d").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Once its only file is gone, the directory that was refused as not empty can be removed.
  EXPECT_TRUE(DeleteFileA(W("d\\f").c_str()));
  EXPECT_TRUE(RemoveDirectoryA(W("d").c_str()));
  EXPECT_FALSE(std::filesystem::exists(U("d")));
}

TEST_F(Files, NamesThatAreNoFileNames) {
  // Reserved characters, control characters and device names. A device name counts in either case
  // and with an extension, and a blank before the dot doesn't hide it ("com1 .x"). The literal
  // with \x01 is split because the hex escape would otherwise take in the "b" that follows.
  const char* refused[] = {"a<b", "a>b", "a\"b", "a|b", "a?b", "a*b", "a:b", "a\x01" "b", "a\tb",
                           "CON", "con.txt", "NUL", "nul.", "Aux", "PRN.log", "LPT1.log", "COM9", "com1 .x"};
  for (const char* name : refused) {
    EXPECT_EQ(Open(name, GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << name;
    EXPECT_FALSE(CreateDirectoryA(W(name).c_str(), nullptr)) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << name;
  }
  // Has to stand before the allowed names, which do create files.
  EXPECT_TRUE(std::filesystem::is_empty(Dir));  // nothing was made

  // Near misses: a device name must match in full, so one more character (CONX, LPT10, nul_) or
  // another digit (COM0) makes an ordinary name.
  const char* allowed[] = {"CONX", "COM0", "LPT10", "console.txt", "nul_", "a b", "#%&'()+,;=@[]^`{}~"};
  for (const char* name : allowed) {
    HANDLE h = Open(name, GENERIC_WRITE, 0, CREATE_NEW);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << name;
    CloseHandle(h);
    EXPECT_TRUE(std::filesystem::exists(U(name))) << name;
  }

  HANDLE h = CreateFileA("C:\\x.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // The name alone is MAX_PATH characters long, so the path is too long whatever the directory;
  // that has an error of its own, apart from a badly formed name.
  h = Open(std::string(MAX_PATH, 'x'), GENERIC_WRITE, 0, CREATE_ALWAYS);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
}

TEST_F(Files, CyrillicNamesInBothFilePages) {
  // "тест.txt": 1251 bytes for the ANSI file functions, 866 after SetFileApisToOEM.
  const std::string ansiName = "\xF2\xE5\xF1\xF2.txt";
  const std::string oemName = "\xE2\xA5\xE1\xE2.txt";
  HANDLE h = Open(ansiName, GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // On disk the name is UTF-8: the 1251 byte F2 is U+0442 and becomes D1 82.
  EXPECT_TRUE(std::filesystem::exists(U("\xD1\x82\xD0\xB5\xD1\x81\xD1\x82.txt")));
  // From here on the file calls read and return names in 866. The file is the same one; only the
  // bytes that spell it change, as the search result below shows.
  SetFileApisToOEM();
  EXPECT_NE(GetFileAttributesA(W(oemName).c_str()), INVALID_FILE_ATTRIBUTES);
  WIN32_FIND_DATAA fd;
  h = FindFirstFileA(W("*.txt").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::string(fd.cFileName), oemName);
  FindClose(h);
  // Case-insensitive like Windows: "ТЕСТ.TXT" in 866.
  h = FindFirstFileA(W("\x92\x85\x91\x92.TXT").c_str(), &fd);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  FindClose(h);
  // Has to come before the next search, whose pattern is the capitals in 1251.
  SetFileApisToANSI();
  h = FindFirstFileA(W("\xD2\xC5\xD1\xD2.*").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::string(fd.cFileName), ansiName);
  CloseHandle(h);  // a search handle closes generically too
}

// The bytes of a file read through the file functions ("<none>" when it
// does not open).
std::string ReadThrough(const std::string& dosName) {
  // Takes a full DOS path, not a name for W. Failure to open and failure to read give different
  // marks, so a failed comparison shows which one happened. At most 64 bytes are read, which is
  // plenty for the short texts used here.
  HANDLE h = CreateFileA(dosName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<none>";
  char buf[64];
  DWORD got = 0;
  std::string r = ReadFile(h, buf, sizeof buf, &got, nullptr) ? std::string(buf, got) : "<unread>";
  CloseHandle(h);
  return r;
}

std::set<std::string> FindAll(const std::string& pattern, DWORD* error);

TEST_F(Files, NamesNoFilePageSpellsOpenByTheirAlias) {
  // "plat✓.txt" in no code page, "a?b" no Windows name; "тест✓" in a folder
  // of that kind.
  const std::string check = "plat\xE2\x9C\x93.txt", wild = "a?b", folder = "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82\xE2\x9C\x93";
  // Made from the Unix side, because no name passed to the ANSI calls could spell these files.
  Put(check, "one");
  Put(wild, "two");
  std::filesystem::create_directory(U(folder));
  Put(folder + "/" + check, "three");
  // Runs once in each file page, since neither can hold the check mark; the page is set back at
  // the end of each round.
  for (bool oem : {false, true}) {
    if (oem) SetFileApisToOEM();
    char dos[MAX_PATH];
    ASSERT_GT(WinUnixToDosPath(U(check).c_str(), dos, sizeof dos), 0u);
    // W("") is the directory prefix, so what remains is the bare file name.
    const std::string alias = std::string(dos).substr(W("").size());
    // The alias keeps what can be spelled, here "plat" and the extension, with "~" and a
    // distinguishing part between them.
    EXPECT_EQ(alias.compare(0, 5, "plat~"), 0) << alias;
    EXPECT_EQ(alias.substr(alias.size() - 4), ".txt") << alias;
    EXPECT_EQ(ReadThrough(W(alias)), "one");
    // The same alias in both pages and in a listing, which holds no "?".
    DWORD error = 0;
    std::set<std::string> names = FindAll(W("*"), &error);
    EXPECT_EQ(names.count(alias), 1u);
    // A "?" would be a wildcard if the listed name were passed back to a search, and could not be
    // opened as a name.
    for (const std::string& n : names) EXPECT_EQ(n.find('?'), std::string::npos) << n;
    ASSERT_GT(WinUnixToDosPath(U(wild).c_str(), dos, sizeof dos), 0u);
    // The character Windows refuses is dropped, so "a?b" gives an alias that begins with "ab~".
    EXPECT_EQ(std::string(dos).compare(W("").size(), 3, "ab~"), 0) << dos;
    EXPECT_EQ(ReadThrough(dos), "two");
    // An alias inside a path, and a path of aliases, maps back whole.
    ASSERT_GT(WinUnixToDosPath(U(folder + "/" + check).c_str(), dos, sizeof dos), 0u);
    char back[4096];
    // Folder and file are both aliases in this path, so each part has to be resolved in the
    // directory that the part before it led to.
    ASSERT_GT(WinDosToUnixPath(dos, back, sizeof back), 0u);
    EXPECT_EQ(std::string(back), U(folder + "/" + check));
    SetFileApisToANSI();
  }
  // A file that bears the alias's name itself is that file; an alias that
  // names nothing is no file.
  char dos[MAX_PATH];
  ASSERT_GT(WinUnixToDosPath(U(check).c_str(), dos, sizeof dos), 0u);
  const std::string alias = std::string(dos).substr(W("").size());
  // Now a real file has the very name of the alias. An exact match has to win over the alias
  // lookup, so "real" is read and not "one".
  Put(alias, "real");
  EXPECT_EQ(ReadThrough(W(alias)), "real");
  // Shaped like an alias, but no file belongs to it; matching on the "plat" part alone would
  // wrongly find one.
  EXPECT_EQ(GetFileAttributesA(W("plat~00000000.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, NamesWindowsWouldTakeForOthersOpenByTheirAlias) {
  // A device's name and a trailing dot or blank (Windows drops them) would
  // name another file, or none, as Windows names; each gets an alias that
  // leads back to it.
  for (const std::string name : {"con", "nul.txt", "Com1.log", "trail.", "blank "}) {
    // The text repeats the file's name, so reading it back shows that the alias led to this file
    // and not to a similar one.
    Put(name, "is " + name);
    char dos[MAX_PATH];
    ASSERT_GT(WinUnixToDosPath(U(name).c_str(), dos, sizeof dos), 0u) << name;
    const std::string alias = std::string(dos).substr(W("").size());
    EXPECT_NE(alias.find('~'), std::string::npos) << name << " -> " << alias;
    // Passed on unchanged, "con" would be refused as a device and "trail." would be looked up as
    // "trail"; the alias avoids both.
    EXPECT_EQ(ReadThrough(dos), "is " + name) << name << " -> " << alias;
  }
  // Names Windows takes as they are keep them.
  for (const std::string name : {"console.txt", "a.b.c", ".hidden"}) {
    Put(name, "x");
    char dos[MAX_PATH];
    ASSERT_GT(WinUnixToDosPath(U(name).c_str(), dos, sizeof dos), 0u) << name;
    EXPECT_EQ(std::string(dos), W(name));
  }
}

// Collects the names that match a full DOS pattern, as a set because the order of a search is not
// relied on. The error is stored either way: why the search didn't start, or what ended it, which
// is ERROR_NO_MORE_FILES after a complete listing.
std::set<std::string> FindAll(const std::string& pattern, DWORD* error) {
  std::set<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    return names;
  }
  // FindFirstFileA already delivers an entry, so it is stored before the first step forward.
  do names.insert(fd.cFileName);
  while (FindNextFileA(h, &fd));
  *error = GetLastError();
  // Closed only after the error is stored, since a close may overwrite it.
  EXPECT_TRUE(FindClose(h));
  return names;
}

TEST_F(Files, FindWithWildcards) {
  for (const char* name : {"a.txt", "b.TXT", "c.dat", "noext", "ab.txt.bak"}) Put(name, "12345");
  ASSERT_TRUE(std::filesystem::create_directory(U("sub")));
  using Set = std::set<std::string>;
  // A mask has to cover the whole name, without regard to case: "*.txt" takes b.TXT but not
  // ab.txt.bak, and "*t" runs across the dot to take c.dat. A ".*" at the end also matches names
  // without a dot, so "*.*" and "noext.*" both find noext. The error tells a finished search from
  // one that matched nothing and from a missing folder.
  struct Case {
    std::string Mask;
    Set Want;
    DWORD Error;
  } cases[] = {
      {"*.txt", {"a.txt", "b.TXT"}, ERROR_NO_MORE_FILES},
      {"?.dat", {"c.dat"}, ERROR_NO_MORE_FILES},
      {"*", {".", "..", "a.txt", "b.TXT", "c.dat", "noext", "ab.txt.bak", "sub"}, ERROR_NO_MORE_FILES},
      {"*.*", {".", "..", "a.txt", "b.TXT", "c.dat", "noext", "ab.txt.bak", "sub"}, ERROR_NO_MORE_FILES},
      {"noext.*", {"noext"}, ERROR_NO_MORE_FILES},
      {"A*", {"a.txt", "ab.txt.bak"}, ERROR_NO_MORE_FILES},
      {"*t", {"a.txt", "b.TXT", "c.dat", "noext"}, ERROR_NO_MORE_FILES},
      {"s?b", {"sub"}, ERROR_NO_MORE_FILES},
      {"zzz*", {}, ERROR_FILE_NOT_FOUND},
      {"missing\\*", {}, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    DWORD err = 0;
    EXPECT_EQ(FindAll(W(c.Mask), &err), c.Want) << c.Mask;
    EXPECT_EQ(err, c.Error) << c.Mask;
  }
  WIN32_FIND_DATAA fd;
  // A pattern without wildcards is a search with a single result, which serves to read one file's
  // size, attributes and time.
  HANDLE h = FindFirstFileA(W("c.dat").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fd.nFileSizeLow, 5u);
  EXPECT_EQ(fd.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  // The high half counts steps of 2^32 times 100 ns, about 429.5 seconds, from 1601. 0x01D00000 is
  // 30,408,704 steps, or nearly 414 years.
  EXPECT_GT(fd.ftLastWriteTime.dwHighDateTime, 0x01D00000u);  // after 2014
  EXPECT_FALSE(FindNextFileA(h, &fd));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(h));
  EXPECT_FALSE(FindClose(h));
  h = FindFirstFileA(W("sub").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fd.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  FindClose(h);
  EXPECT_EQ(FindFirstFileA(W("a|b").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_EQ(FindFirstFileA(Dos.c_str(), &fd), INVALID_HANDLE_VALUE);  // no name part
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The root of the drive has no "." and "..".
  DWORD err = 0;
  // The Unix root is drive Z:, so the listing must show "tmp", the directory SetUp works in.
  std::set<std::string> root = FindAll("Z:\\*", &err);
  EXPECT_EQ(root.count("."), 0u);
  EXPECT_EQ(root.count("tmp"), 1u);
}

TEST(Timing, TickCountAdvances) {
  DWORD a = GetTickCount();
  Sleep(20);
  DWORD b = GetTickCount();
  // The unsigned difference holds even if the counter wraps in between: from 0xFFFFFFF0 to 0x10 is
  // 32. The bound is below the 20 ms slept because the tick count may advance in coarse steps, and
  // there is no upper bound because a busy machine may sleep longer.
  EXPECT_GE(b - a, 15u);
}

}  // namespace
