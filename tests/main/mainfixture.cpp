#include "mainfixture.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "plugin/farapi.h"

namespace jxtest {

namespace {

// The texts are long enough to live on the heap, so that a title pointer kept
// past a language switch reads freed memory (and the sanitizer says so).
std::vector<std::string> Texts;
int Calls = 0;

void FillTexts(const std::string& prefix) {
  std::vector<std::string> fresh;
  for (int id = 0; id < 128; ++id) fresh.push_back(prefix + std::to_string(id));
  Texts.swap(fresh);
}

const char* WINAPI HostGetMsg(int, int id) { return Texts.at(static_cast<size_t>(id)).c_str(); }
int WINAPI HostMessage(int, DWORD, const char*, const char* const*, int, int) {
  ++Calls;
  return -1;
}
HANDLE WINAPI HostSaveScreen(int, int, int, int) { return reinterpret_cast<HANDLE>(1); }
void WINAPI HostRestoreScreen(HANDLE) {}

// Files through the Windows API only, so that the tests build as Windows
// programs too; names are the module's kind of names.
void PutFile(const std::string& Path, const std::string& Bytes) {
  HANDLE h = CreateFileA(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << Path;
  DWORD written = 0;
  if (!Bytes.empty()) {
    EXPECT_TRUE(WriteFile(h, Bytes.data(), static_cast<DWORD>(Bytes.size()), &written, nullptr));
  }
  CloseHandle(h);
}

bool GetFile(const std::string& Path, std::string& Bytes) {
  HANDLE h = CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  Bytes.clear();
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) Bytes.append(buf, got);
  CloseHandle(h);
  return true;
}

std::vector<std::string> Entries(const std::string& Dir) {
  std::vector<std::string> r;
  WIN32_FIND_DATAA fd{};
  HANDLE f = FindFirstFileA((Dir + "\\*").c_str(), &fd);
  if (f == INVALID_HANDLE_VALUE) return r;
  do {
    const std::string n = fd.cFileName;
    if (n != "." && n != "..") r.push_back(n);
  } while (FindNextFileA(f, &fd));
  FindClose(f);
  return r;
}

void RemoveTree(const std::string& Dir) {
  for (const std::string& n : Entries(Dir)) {
    const std::string p = Dir + "\\" + n;
    const DWORD a = GetFileAttributesA(p.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) RemoveTree(p);
    else DeleteFileA(p.c_str());
  }
  RemoveDirectoryA(Dir.c_str());
}

}  // namespace

const char* MessageText(unsigned id) { return Texts.at(id & 0x7F).c_str(); }
void SwitchLanguage(const std::string& prefix) { FillTexts(prefix); }
void SetMessage(unsigned id, const std::string& text) { Texts.at(id) = text; }
int MessageCalls() { return Calls; }

std::string Tag(const std::string& Code, const std::string& Value) {
  return "|" + Code + std::to_string(Value.size()) + ":" + Value;
}

void PanelTest::SetUp() {
  SavedOptions = CfgOptions;
  FillTexts("Message text number ");
  Calls = 0;
  char temp[MAX_PATH + 1] = {};
  ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
  std::string base = temp;
  if (!base.empty() && base.back() == '\\') base.pop_back();
  static unsigned serial = 0;
  for (;;) {
    Dir = base + "\\jx-main-" + std::to_string(GetTickCount()) + "-" + std::to_string(++serial);
    if (CreateDirectoryA(Dir.c_str(), nullptr)) break;
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  }
  ASSERT_TRUE(CreateDirectoryA((Dir + "\\module").c_str(), nullptr));
  // Test files go to their own directory, so that a test can count what a
  // call created there.
  ASSERT_TRUE(CreateDirectoryA((Dir + "\\out").c_str(), nullptr));
  {
    std::ifstream in(std::string(JX_TEST_DATA) + "/main/zven3.ini", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    ASSERT_FALSE(ss.str().empty());
    PutFile(Dir + "\\module\\zven3.ini", ss.str());
  }
  PluginStartupInfo info{};
  info.StructSize = sizeof info;
  const std::string module = Dir + "\\module\\jxzven.dll";
  std::strncpy(info.ModuleName, module.c_str(), sizeof info.ModuleName - 1);
  info.GetMsg = HostGetMsg;
  info.Message = HostMessage;
  info.SaveScreen = HostSaveScreen;
  info.RestoreScreen = HostRestoreScreen;
  SetFarStartupInfo(&info);
  FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
}

void PanelTest::TearDown() {
  FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
  CfgOptions = SavedOptions;
  RemoveTree(Dir);
}

std::string PanelTest::WriteFile(const std::string& Name, const std::string& Bytes) {
  PutFile(Dir + "\\" + Name, Bytes);
  return Dir + "\\" + Name;
}

std::string PanelTest::OutDir() const { return Dir + "\\out"; }

bool PanelTest::ReadFile(const std::string& Name, std::string& Bytes) const {
  return GetFile(Dir + "\\out\\" + Name, Bytes);
}

void PanelTest::PutOutFile(const std::string& Name, const std::string& Bytes) { PutFile(Dir + "\\out\\" + Name, Bytes); }

int PanelTest::CountFiles() const { return static_cast<int>(Entries(Dir + "\\out").size()); }
void PanelTest::SetOpt(const std::string& Name, const std::string& Value) {
  for (TxxPluginOption& o : CfgOptions) {
    if (o.Name == Name) {
      o.Value = Value;
      return;
    }
  }
  ADD_FAILURE() << "no setting " << Name;
}

void PanelTest::QueueKeys(std::initializer_list<int> VirtualKeys) {
  for (int vk : VirtualKeys) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = TRUE;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = static_cast<WORD>(vk);
    DWORD written = 0;
    WriteConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), &r, 1, &written);
  }
}

std::unique_ptr<TPlugin> PanelTest::OpenDocs(const std::vector<std::string>& Lines) {
  std::string bytes = "ZVEN3:T\r\n";
  for (const std::string& l : Lines) bytes += l + "\r\n";
  return std::make_unique<TPlugin>(WriteFile("docs.txt", bytes));
}

}  // namespace jxtest
