// The registry stand-in: Windows answers for the calls the module and the
// host emulator make, and a store that survives runs, crashes and full disks.
#include <windows.h>
#include <winlinux.h>

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The whole file as bytes. A file that cannot be opened gives an empty string, so a comparison
// with "" would not tell a missing file from an empty one.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Overwrites the file in place, past the registry calls and without their lock. The stream is
// closed on return, so the next registry call sees the complete text.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

// Names come in whatever order the system lists them, and a folder that cannot be opened gives an
// empty list. Dropping "." and ".." matters to RemoveTree, which would otherwise recurse into the
// same folder or climb to its parent.
std::vector<std::string> DirEntries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

// Deletes children first, because rmdir takes only empty folders. lstat makes a symlink count as a
// plain entry: the link is unlinked and its target is not followed. A path that does not exist is
// no error.
void RemoveTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    for (const std::string& n : DirEntries(path)) RemoveTree(path + "/" + n);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// Not among the codes that windows.h names.
constexpr LONG kErrorBadPathname = 161;
constexpr LONG kErrorKeyDeleted = 1018;
constexpr LONG ERROR_REGISTRY_CORRUPT = 1015;

// Gives each test a new temporary folder and points the process-wide registry at a store path
// inside it. SetUp creates no store file, so a test starts without one, and tests can check the
// exact list of names in the folder.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array, copied to Dir
    // afterwards. If it fails, the test body is skipped but TearDown still runs, with an empty Dir
    // that RemoveTree finds nothing for.
    char tmpl[] = "/tmp/jxreg.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    File = Dir + "/registry";
    WinSetRegistryFile(File.c_str());
  }
  void TearDown() override {
    WinSetRegistryFile(nullptr);
    RemoveTree(Dir);
  }

  // The caller owns the handle and closes it. A failure is recorded by EXPECT, as ASSERT cannot be
  // used in a function that returns a value, so the test goes on with whatever handle came back.
  HKEY Create(const char* path, DWORD* disposition = nullptr, REGSAM sam = KEY_ALL_ACCESS) {
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr, &k,
                              disposition),
              ERROR_SUCCESS);
    return k;
  }

  // The value as the store has it now, through a fresh handle.
  LONG Get(const char* key, const char* name, DWORD& type, std::string& data) {
    HKEY k = nullptr;
    LONG rc = RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE, &k);
    // A missing key and a missing value both come back as ERROR_FILE_NOT_FOUND. On this path type
    // and data keep what the caller had in them.
    if (rc != ERROR_SUCCESS) return rc;
    // The first query has no buffer and yields the type and byte count; the second fills a string
    // of that size. The bytes are returned as stored, including a terminator if there is one.
    DWORD size = 0;
    rc = RegQueryValueExA(k, name, nullptr, &type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
      data.assign(size, '\0');
      rc = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size);
    }
    RegCloseKey(k);
    return rc;
  }

  std::string Dir, File;
};

// Stores exactly data.size() bytes and adds no terminator. A caller that wants one puts it in the
// string: std::string("42\0", 3) stores three bytes, "abc" stores three without a zero.
LONG SetStr(HKEY k, const char* name, const std::string& data, DWORD type = REG_SZ) {
  return RegSetValueExA(k, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size()));
}

TEST_F(Registry, CreateMakesTheWholePathAndReportsWhetherItWasNew) {
  DWORD disp = 0;
  HKEY k = Create("Software\\Far\\Plugins\\JX-ZVEN", &disp);
  EXPECT_EQ(disp, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(k);
  // Other letter case and a trailing backslash still name the key made above, so the disposition
  // changes to "opened".
  k = Create("software\\FAR\\plugins\\jx-zven\\", &disp);
  EXPECT_EQ(disp, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(k);

  // Every level exists by itself, names match ignoring ASCII case.
  for (const char* p : {"Software", "SOFTWARE\\far", "Software\\Far\\Plugins\\JX-ZVEN"}) {
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, p, 0, KEY_READ, &h), ERROR_SUCCESS) << p;
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
  }
  // Starts as a non-null value, so the check below proves that a failed open clears the handle.
  // Without it a null result could be just the initial value.
  HKEY h = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nope", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(h, nullptr);
  // Keys live under their own root only.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
  // A leading backslash is refused as a bad path, while the trailing one above was accepted.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &h), kErrorBadPathname);
}

TEST_F(Registry, TypedValuesSurviveANewRunByteForByte) {
  std::string binary;
  // Every byte value once, including zero, newline and "%", which a line-based text store has to
  // escape to read back unchanged.
  for (int c = 0; c < 256; ++c) binary += static_cast<char>(c);
  const DWORD number = 0x01020304;
  struct Case {
    const char* Name;
    DWORD Type;
    std::string Data;
  };
  // The explicit lengths keep embedded zeros, which a plain literal would cut at the first one:
  // "a\0bc\0\0" is six bytes. The order of the cases matters too, as the enumeration below expects
  // it.
  const std::vector<Case> cases = {
      {"Text", REG_SZ, std::string("zven:\0", 6)},
      {"Empty", REG_SZ, std::string("\0", 1)},
      {"NoTerminator", REG_SZ, "abc"},
      {"Spaces and %", REG_SZ, std::string(" 78 %20 \\\0", 10)},
      {"Expand", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9)},
      {"Number", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4)},
      {"Raw", REG_BINARY, binary},
      {"Multi", REG_MULTI_SZ, std::string("a\0bc\0\0", 6)},
      {"Nothing", REG_BINARY, ""},
      {"", REG_SZ, std::string("default\0", 8)},
  };
  HKEY k = Create("Software\\Test");
  for (const Case& c : cases) EXPECT_EQ(SetStr(k, c.Name, c.Data, c.Type), ERROR_SUCCESS) << c.Name;
  RegCloseKey(k);

  // A new run: the host names the same file again and opens the key afresh.
  WinSetRegistryFile(nullptr);
  WinSetRegistryFile(File.c_str());
  for (const Case& c : cases) {
    // No case uses type 99, so a query that left the type unset would fail the comparison.
    DWORD type = 99;
    std::string data;
    ASSERT_EQ(Get("SOFTWARE\\test", c.Name, type, data), ERROR_SUCCESS) << c.Name;
    EXPECT_EQ(type, c.Type) << c.Name;
    EXPECT_EQ(data, c.Data) << c.Name;
  }

  // Enumeration gives the values in the order they were set.
  HKEY r = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, KEY_READ, &r), ERROR_SUCCESS);
  for (DWORD i = 0; i < cases.size(); ++i) {
    char name[64];
    // cch goes in as the capacity of the name buffer and comes back as the name's length without
    // its terminator. It must be set again before each call.
    DWORD cch = sizeof name, type = 0, size = 0;
    ASSERT_EQ(RegEnumValueA(r, i, name, &cch, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(name), cases[i].Name);
    EXPECT_EQ(cch, std::string(cases[i].Name).size());
    EXPECT_EQ(size, cases[i].Data.size());
  }
  // "Text" needs five characters with its terminator, so a buffer of four is one short.
  char name[4];
  DWORD cch = sizeof name;
  EXPECT_EQ(RegEnumValueA(r, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cch = sizeof name;
  EXPECT_EQ(RegEnumValueA(r, static_cast<DWORD>(cases.size()), name, &cch, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
  RegCloseKey(r);

  // The store is a text file of printable lines.
  std::string text = ReadFile(File);
  for (char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F));
}

TEST_F(Registry, QueryFollowsTheWindowsBufferRules) {
  HKEY k = Create("Software\\Q");
  ASSERT_EQ(SetStr(k, "V", std::string("hello\0", 6)), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  BYTE buf[16];

  // Size and type without a buffer.
  EXPECT_EQ(RegQueryValueExA(k, "V", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 6u);
  // Too small: ERROR_MORE_DATA, the size needed and the type.
  type = 0;
  // One byte short: "hello" with its terminator takes 6. Room for the visible text alone does not
  // count as enough, and the size is raised to 6 for a second try.
  size = 5;
  EXPECT_EQ(RegQueryValueExA(k, "V", nullptr, &type, buf, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // Large enough: the bytes and their count.
  size = sizeof buf;
  // The value was set as "V", so this also checks that value names ignore case. The type pointer
  // may be null.
  EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 6), std::string("hello\0", 6));
  // A buffer without its size, a missing value.
  EXPECT_EQ(RegQueryValueExA(k, "V", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExA(k, "W", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(k);

  // Access as asked when the key was opened.
  HKEY ro = nullptr, wo = nullptr;
  // Rights belong to the handle, not the key: k can write this value while ro, open on the same
  // key, cannot. Deleting a value needs the right to set one.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Q", 0, KEY_QUERY_VALUE, &ro), ERROR_SUCCESS);
  EXPECT_EQ(SetStr(ro, "V", "x"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(ro, "V"), ERROR_ACCESS_DENIED);
  // KEY_WRITE does not include KEY_QUERY_VALUE, so even a size query through this handle is
  // denied.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Q", 0, nullptr, 0, KEY_WRITE, nullptr, &wo, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(wo, "V", nullptr, &type, nullptr, &size), ERROR_ACCESS_DENIED);
  RegCloseKey(ro);
  RegCloseKey(wo);

  // An address that no open call returned has to be recognised as not being a handle and answered
  // with an error code, in queries and in closing alike.
  EXPECT_EQ(RegQueryValueExA(reinterpret_cast<HKEY>(buf), "V", nullptr, &type, nullptr, &size),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(buf)), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, OpenHandlesSeeWhatAnotherProcessWrites) {
  // This handle has full access and stays open while the child writes and the parent waits for it.
  // The test therefore relies on such a handle not shutting other processes out; if it did,
  // waitpid would hang.
  HKEY k = Create("Software\\Shared");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    HKEY c = nullptr;
    LONG rc = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, KEY_SET_VALUE, &c);
    if (rc == ERROR_SUCCESS) rc = SetStr(c, "FromChild", std::string("42\0", 3));
    // _exit ends the child without returning into the test, whose TearDown would delete the folder
    // the parent still uses. The exit code carries the result, since an assertion failing in the
    // child would not reach the parent.
    _exit(rc == ERROR_SUCCESS ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  DWORD type = 0, size = 8;
  char buf[8];
  EXPECT_EQ(RegQueryValueExA(k, "FromChild", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buf, size), std::string("42\0", 3));
  RegCloseKey(k);
}

TEST_F(Registry, ConcurrentWritersLoseNothing) {
  // The key exists and is closed before the fork, so the writers need only open it and the parent
  // holds no handle while they compete.
  RegCloseKey(Create("Software\\Busy"));
  const int kPerWriter = 40;
  std::vector<pid_t> kids;
  for (int w = 0; w < 2; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      HKEY c = nullptr;
      if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Busy", 0, KEY_SET_VALUE, &c) != ERROR_SUCCESS) _exit(1);
      for (int i = 0; i < kPerWriter; ++i) {
        // The writers use different names, w0_0 to w0_39 and w1_0 to w1_39, so all 80 values must
        // be there at the end. A writer saving from an outdated copy would drop some of the
        // other's. Data equal to the name also shows up mixed values.
        std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
        if (SetStr(c, name.c_str(), name) != ERROR_SUCCESS) _exit(1);
      }
      _exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int w = 0; w < 2; ++w) {
    for (int i = 0; i < kPerWriter; ++i) {
      std::string name = "w" + std::to_string(w) + "_" + std::to_string(i), data;
      DWORD type = 0;
      EXPECT_EQ(Get("Software\\Busy", name.c_str(), type, data), ERROR_SUCCESS) << name;
      EXPECT_EQ(data, name);
    }
  }
}

TEST_F(Registry, ADamagedOrForeignStoreIsRefusedAndNeverWritten) {
  // The smallest full store: a header, a key line with root and path, a value line with name, type
  // number and escaped data, and the end mark. Here %00 is the terminator, so A reads back as
  // three bytes.
  const std::string good =
      "JXZVEN-REGISTRY 1\nK HKEY_CURRENT_USER\\Software\\X\nV A 1 ok%00\nEND\n";
  const struct {
    std::string Text;
    DWORD Line;  // the first line that does not read
  } bad[] = {
      {"garbage", 1},                                                          // not ours
      {good.substr(0, good.size() - 4), 4},                                    // cut before the end mark
      {good.substr(0, good.size() - 1), 4},                                    // cut inside the end mark
      {"JXZVEN-REGISTRY 1\nV A 1 ok\nEND\n", 2},                               // value without key
      {"JXZVEN-REGISTRY 1\nK HKEY_NOWHERE\\X\nEND\n", 2},                      // unknown root
      {"JXZVEN-REGISTRY 1\nK HKEY_CURRENT_USER\\Software\\X\nV A 1 o%G0\nEND\n", 3},  // broken escape
      {"JXZVEN-REGISTRY 1\nK HKEY_CURRENT_USER\\\\X\nEND\n", 2},               // empty key name
      {"JXZVEN-REGISTRY 1\nK HKEY_CURRENT_USER\\Software\\X\nV A 99999999999 x\nEND\n", 3},  // type overflow
      {"JXZVEN-REGISTRY 1\nK HKEY_CURRENT_USER\\Software\\X\nV A 1 \x01\nEND\n", 3},
      {good + "K HKEY_CURRENT_USER\\Y\n", 5},                                  // lines after the end mark
  };
  // The good one reads, and so does an empty file, as an empty store.
  WriteFile(File, good);
  DWORD type = 0, line = 0;
  std::string data;
  ASSERT_EQ(Get("Software\\X", "A", type, data), ERROR_SUCCESS);
  EXPECT_EQ(data, std::string("ok\0", 3));
  WriteFile(File, "");
  EXPECT_EQ(WinRegistryFileState(File.c_str(), &line, nullptr), WINREG_STORE);
  EXPECT_EQ(Get("Software\\X", "A", type, data), ERROR_FILE_NOT_FOUND);

  for (const auto& b : bad) {
    WriteFile(File, b.Text);
    EXPECT_EQ(WinRegistryFileState(File.c_str(), &line, nullptr), WINREG_DAMAGED) << b.Text;
    EXPECT_EQ(line, b.Line) << b.Text;
    EXPECT_EQ(Get("Software\\X", "A", type, data), ERROR_REGISTRY_CORRUPT) << b.Text;
    // No change is made to it, and the host can tell that one was refused.
    HKEY k = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\X", 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
              ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(k, nullptr);
    // Damage is found in the text and is no failed system call, so the error number must be set to
    // 0; -1 shows that it was written. Taking the failure clears it, hence ERROR_SUCCESS the
    // second time.
    int err = -1;
    EXPECT_EQ(WinTakeRegistryFailure(&err), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(WinTakeRegistryFailure(&err), ERROR_SUCCESS);
    EXPECT_EQ(ReadFile(File), b.Text);
  }
  WriteFile(File, good);
  HKEY k = Create("Software\\X");  // while the store was good
  // The file changes under an open handle. Each change has to look at the store again, because a
  // handle opened on a good store would otherwise overwrite a file that is now foreign.
  WriteFile(File, "garbage");
  EXPECT_EQ(SetStr(k, "B", "1"), ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(RegDeleteValueA(k, "A"), ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\X"), ERROR_REGISTRY_CORRUPT);
  RegCloseKey(k);
  EXPECT_EQ(ReadFile(File), "garbage");
  EXPECT_EQ(DirEntries(Dir).size(), 2u);  // the store and its lock, nothing kept aside
  // Takes the failure left by the refused changes above. The fixture does not clear it, so it
  // could otherwise show up in a later test.
  WinTakeRegistryFailure(nullptr);

  // A folder where the store should be cannot be read.
  unlink(File.c_str());
  // Get reports this as ERROR_REGISTRY_CORRUPT, the same code as for damaged text.
  // WinRegistryFileState tells the two apart and supplies the system's error.
  mkdir(File.c_str(), 0700);
  int err = 0;
  EXPECT_EQ(WinRegistryFileState(File.c_str(), &line, &err), WINREG_UNREADABLE);
  EXPECT_EQ(err, EISDIR);
  EXPECT_EQ(Get("Software\\X", "A", type, data), ERROR_REGISTRY_CORRUPT);
  rmdir(File.c_str());
  EXPECT_EQ(WinRegistryFileState(File.c_str(), &line, &err), WINREG_MISSING);
}

TEST_F(Registry, AStoreReachedThroughASymlinkIsWrittenThroughIt) {
  mkdir((Dir + "/real").c_str(), 0700);
  const std::string target = Dir + "/real/store";
  // The link text is resolved from the folder of the link, so it leads to target. The first save
  // must create the file there.
  ASSERT_EQ(symlink("real/store", File.c_str()), 0);  // relative, and dangling at first
  HKEY k = Create("Software\\Linked");
  ASSERT_EQ(SetStr(k, "V", "first"), ERROR_SUCCESS);
  // The second save replaces an existing store. Renaming the new file onto the link's own name
  // would turn the link into a regular file, which the lstat check below would catch.
  ASSERT_EQ(SetStr(k, "V", "second"), ERROR_SUCCESS);
  RegCloseKey(k);
  struct stat st;
  ASSERT_EQ(lstat(File.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(ReadFile(target).find("V V 1 second"), std::string::npos) << ReadFile(target);
  // The lock and the new file go beside the target.
  EXPECT_EQ(access((target + ".lock").c_str(), F_OK), 0);
  // A replaced store keeps its mode.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  k = Create("Software\\Linked");
  ASSERT_EQ(SetStr(k, "V", "third"), ERROR_SUCCESS);
  RegCloseKey(k);
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(Registry, AKeyOpenForWritingMakesItsChangesOneToOtherProcesses) {
  RegCloseKey(Create("Software\\Save"));
  // The pipe holds the child back until the parent has the key open and has written A.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  // The other process is started before this one holds anything.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // With the child's own write end closed, read returns 0 once the parent's end is gone, so the
    // child exits and does not wait forever.
    close(go[1]);
    char c;
    if (read(go[0], &c, 1) != 1) _exit(1);
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Save", 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) _exit(1);
    bool ok = SetStr(k, "A", "child") == ERROR_SUCCESS && SetStr(k, "B", "child") == ERROR_SUCCESS;
    RegCloseKey(k);
    _exit(ok ? 0 : 1);
  }
  close(go[0]);
  // Opened with KEY_WRITE alone: from here to RegCloseKey the child must not get a change in.
  HKEY k = Create("Software\\Save", nullptr, KEY_WRITE);
  ASSERT_EQ(SetStr(k, "A", "parent"), ERROR_SUCCESS);
  ASSERT_EQ(write(go[1], "x", 1), 1);
  // The other save would come in here without the lock.
  usleep(300 * 1000);
  ASSERT_EQ(SetStr(k, "B", "parent"), ERROR_SUCCESS);
  // Has to come before waitpid: the child may be waiting for this key, and the parent would then
  // wait for the child without end.
  RegCloseKey(k);
  close(go[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  DWORD type = 0;
  std::string a, b;
  ASSERT_EQ(Get("Software\\Save", "A", type, a), ERROR_SUCCESS);
  ASSERT_EQ(Get("Software\\Save", "B", type, b), ERROR_SUCCESS);
  EXPECT_EQ(a, "child");
  EXPECT_EQ(b, "child");
}

TEST_F(Registry, AFailedSaveLeavesTheOldStoreWhole) {
  HKEY k = Create("Software\\Atomic");
  ASSERT_EQ(SetStr(k, "Keep", "old value"), ERROR_SUCCESS);
  const std::string before = ReadFile(File);

  // The disk fills up in the middle of writing the new store.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ kills a process that writes past the file size limit. Ignored, it lets the
  // write fail with EFBIG, which the save can handle.
  sighandler_t oldSig = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Room for the old store and 16 bytes more, while the new one needs over 4096 more, so the write
  // breaks off partway. Only the soft limit is lowered, so it can be raised again.
  small.rlim_cur = before.size() + 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  LONG rc = SetStr(k, "Big", std::string(4096, 'x'));
  // Limit and signal go back before any check, so that a failing check can still write its output
  // to a file.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldSig);

  EXPECT_EQ(rc, ERROR_DISK_FULL);
  EXPECT_EQ(ReadFile(File), before);
  // The host is told of it, with the system's error, once.
  int err = 0;
  EXPECT_EQ(WinTakeRegistryFailure(&err), ERROR_DISK_FULL);
  EXPECT_EQ(err, EFBIG);
  EXPECT_EQ(WinTakeRegistryFailure(&err), ERROR_SUCCESS);
  // No half-written file is left behind.
  std::vector<std::string> names = DirEntries(Dir);
  for (const std::string& n : names) EXPECT_TRUE(n == "registry" || n == "registry.lock") << n;
  DWORD type = 0;
  std::string data;
  EXPECT_EQ(Get("Software\\Atomic", "Keep", type, data), ERROR_SUCCESS);
  EXPECT_EQ(data, "old value");
  EXPECT_EQ(Get("Software\\Atomic", "Big", type, data), ERROR_FILE_NOT_FOUND);

  // A leftover of a save that crashed before its rename changes nothing.
  WriteFile(Dir + "/.registry.AbCdEf", "JXZVEN-REGISTRY 1\nhalf");
  EXPECT_EQ(Get("Software\\Atomic", "Keep", type, data), ERROR_SUCCESS);
  // The handle that met the failed save still works, and the same value can be saved once there is
  // room.
  EXPECT_EQ(SetStr(k, "Big", "now"), ERROR_SUCCESS);
  EXPECT_EQ(Get("Software\\Atomic", "Big", type, data), ERROR_SUCCESS);
  RegCloseKey(k);
}

TEST_F(Registry, AStoreThatCannotBeWrittenReadsEmptyAndReportsFailure) {
  WriteFile(Dir + "/plain", "x");
  // The parent of this path is a regular file, so the store can be neither found nor created.
  // Opening a key then answers as for an empty store, not as for a damaged one.
  std::string impossible = Dir + "/plain/registry";  // below a regular file
  WinSetRegistryFile(impossible.c_str());
  HKEY k = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  // The checks here ask for some error, without fixing which code an unwritable path gives.
  EXPECT_NE(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(k, nullptr);
  EXPECT_NE(RegSetValueExA(HKEY_CURRENT_USER, "V", 0, REG_SZ, reinterpret_cast<const BYTE*>("a"), 2),
            ERROR_SUCCESS);
}

TEST_F(Registry, DeletingValuesAndKeys) {
  HKEY k = Create("Software\\Del\\Sub");
  HKEY parent = Create("Software\\Del");
  ASSERT_EQ(SetStr(k, "V", "1"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(k, "v"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(k, "v"), ERROR_FILE_NOT_FOUND);
  // A key with subkeys stays.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Del"), ERROR_ACCESS_DENIED);
  // k is still open on this key, which does not prevent the deletion. The name is matched ignoring
  // case.
  EXPECT_EQ(RegDeleteKeyA(parent, "SUB"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(parent, "Sub"), ERROR_FILE_NOT_FOUND);
  // A handle on a deleted key answers so, and keeps nothing alive.
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(k, "V", nullptr, nullptr, nullptr, &size), kErrorKeyDeleted);
  EXPECT_EQ(SetStr(k, "V", "1"), kErrorKeyDeleted);
  // A handle on a deleted key still has to be closed, and closing it succeeds.
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
}

TEST_F(Registry, TheDefaultStoreIsPerUser) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // A copy, because the setenv below may invalidate the pointer that getenv returned.
  std::string keep = oldXdg != nullptr ? oldXdg : "";
  setenv("XDG_CONFIG_HOME", (Dir + "/cfg").c_str(), 1);
  WinSetRegistryFile("");
  HKEY k = Create("Software\\Default");
  EXPECT_EQ(SetStr(k, "V", "1"), ERROR_SUCCESS);
  RegCloseKey(k);
  struct stat st;
  // The test creates neither "cfg" nor the folder below it, so saving must make the missing
  // folders.
  EXPECT_EQ(stat((Dir + "/cfg/jxzven/registry").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);  // not readable by others
  // The environment outlives this test, so the variable is put back, or removed if it was not set
  // before. The checks above are EXPECT, which do not return early, so this is reached even when
  // one fails.
  if (oldXdg != nullptr)
    setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
