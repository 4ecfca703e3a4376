/*
 * Gives each panel test a scripted host with its own folders and puts the global settings back
 * afterwards. SetUp fills the language table, creates the module and page folders, copies the test
 * dictionary beside the module name and only then installs the host. Tests then write a documents
 * file, open it as a TPlugin and inspect the pages through the page-folder helpers. CfgOptions is
 * shared by the whole process, so TearDown restores the copy that SetUp saved.
 */
#include "mainfixture.h"

#include <windows.h>

#include <fstream>
#include <sstream>

namespace jxtest {

namespace {

std::vector<std::string> Entries(const std::string& Dir) {
  std::vector<std::string> r;
  WIN32_FIND_DATAA fd{};
  HANDLE f = FindFirstFileA((Dir + "\\*").c_str(), &fd);
  // A folder that cannot be searched gives an empty list, so CountFiles reports 0 for it as well.
  if (f == INVALID_HANDLE_VALUE) return r;
  do {
    const std::string n = fd.cFileName;
    if (n != "." && n != "..") r.push_back(n);
  } while (FindNextFileA(f, &fd));
  FindClose(f);
  return r;
}

}  // namespace

// The length counts bytes, zero bytes included: Tag("DN", "123") gives "|DN3:123".
std::string Tag(const std::string& Code, const std::string& Value) {
  return "|" + Code + std::to_string(Value.size()) + ":" + Value;
}

void PanelTest::SetUp() {
  // Saved first, because TearDown runs even when an assertion below ends SetUp early.
  SavedOptions = CfgOptions;
  SwitchLanguage("Message text number ");
  const std::string module = Host.TempDir() + "\\module";
  ASSERT_TRUE(CreateDirectoryA(module.c_str(), nullptr));
  // Pages go to their own folder, so that a test can count what a call
  // created there.
  ASSERT_TRUE(CreateDirectoryA(OutDir().c_str(), nullptr));
  std::ifstream in(std::string(JX_TEST_DATA) + "/main/zven3.ini", std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  // A dictionary that could not be opened also leaves the stream empty, so this catches a wrong
  // data path.
  ASSERT_FALSE(ss.str().empty());
  ASSERT_TRUE(testhost::TestHost::WriteTextFile(module + "\\zven3.ini", ss.str()));
  Host.ModuleName = module + "\\jxzven.dll";
  Host.Install();
  testhost::TestHost::ClearInput();
}

void PanelTest::TearDown() {
  testhost::TestHost::ClearInput();
  CfgOptions = SavedOptions;
}

void PanelTest::SetMessage(unsigned id, const std::string& text) {
  // Ids run from 0 to 127; at() throws for a larger one. The whole table is then handed to the
  // host again.
  Language.at(id) = text;
  Host.SetLanguage(Language);
}

void PanelTest::SwitchLanguage(const std::string& prefix) {
  Language.clear();
  for (int id = 0; id < 128; ++id) Language.push_back(prefix + std::to_string(id));
  Host.SetLanguage(Language);
}

std::string PanelTest::WriteFile(const std::string& Name, const std::string& Bytes) {
  const std::string path = Host.TempDir() + "\\" + Name;
  EXPECT_TRUE(testhost::TestHost::WriteTextFile(path, Bytes)) << path;
  return path;
}

std::string PanelTest::OutDir() const { return Host.TempDir() + "\\out"; }

bool PanelTest::ReadFile(const std::string& Name, std::string& Bytes) const {
  return testhost::TestHost::ReadTextFile(OutDir() + "\\" + Name, Bytes);
}

void PanelTest::PutOutFile(const std::string& Name, const std::string& Bytes) {
  EXPECT_TRUE(testhost::TestHost::WriteTextFile(OutDir() + "\\" + Name, Bytes));
}

int PanelTest::CountFiles() const { return static_cast<int>(Entries(OutDir()).size()); }

void PanelTest::SetOpt(const std::string& Name, const std::string& Value) {
  for (TxxPluginOption& o : CfgOptions) {
    if (o.Name == Name) {
      o.Value = Value;
      return;
    }
  }
  ADD_FAILURE() << "no setting " << Name;
}

std::unique_ptr<TPlugin> PanelTest::OpenDocs(const std::vector<std::string>& Lines) {
  std::string bytes = "ZVEN3:T\r\n";
  for (const std::string& l : Lines) bytes += l + "\r\n";
  return std::make_unique<TPlugin>(WriteFile("docs.txt", bytes));
}

}  // namespace jxtest
