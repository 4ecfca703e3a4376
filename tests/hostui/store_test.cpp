// The settings store as the host uses it: the overlay of --set sees every
// value whole, and a change the store refused reaches the host.
#include <gtest/gtest.h>
#include <windows.h>
#include <winlinux.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/core/context.h"
#include "host/core/store.h"
#include "host/term/cleanup.h"
#include "host/term/streams.h"

namespace {

namespace fs = std::filesystem;

class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/jxstoreXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    File = Dir + "/registry";
  }
  void TearDown() override {
    WinSetRegistryFile(nullptr);
    WinTakeRegistryFailure(nullptr);
    fs::remove_all(Dir);
  }

  static void Set(const std::string& key, const std::string& name, const std::string& data) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>(data.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(k);
  }

  std::string Dir, File;
};

TEST_F(Store, TheOverlaySeesAChangeBehindAValueOverFourKilobytes) {
  host::TCommandContext context;
  WinSetRegistryFile(File.c_str());
  const std::string key = "Software\\Far\\Plugins\\" + std::string(host::kSettingsKey);
  Set(key, "Big", std::string(5000, 'x'));
  Set(key, "DocTxtGlobalWidth", "78");
  std::string root = host::SelectStore(File);
  host::TCleanup gone;
  root = host::UseOverlay(root, {{"PanelDocsColumnWidths", "12,5"}}, gone);
  std::string where;
  EXPECT_FALSE(host::OverlaySaved(where));
  // The watch on the registry calls ends here, so only the values tell.
  std::vector<std::string> unread;
  ASSERT_TRUE(host::SetsNeverRead(unread));
  EXPECT_EQ(unread, std::vector<std::string>{"PanelDocsColumnWidths"});
  // The module saves a value that comes after the big one.
  Set(root + "\\" + host::kSettingsKey, "DocTxtGlobalWidth", "60");
  EXPECT_TRUE(host::OverlaySaved(where));
  EXPECT_NE(where, File);
}

TEST_F(Store, AChangeTheStoreRefusedFailsTheRunWithTheSystemsWords) {
  host::TCommandContext context;
  host::SelectStore(File);
  EXPECT_NO_THROW(host::CheckStoreChanges());
  // A store below a regular file can never be written.
  std::ofstream(Dir + "/plain") << "x";
  WinSetRegistryFile((Dir + "/plain/registry").c_str());
  HKEY k = nullptr;
  EXPECT_NE(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\X", 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  try {
    host::CheckStoreChanges();
    ADD_FAILURE() << "no error";
  } catch (const host::EHost& e) {
    EXPECT_EQ(e.Code, host::ExitNotFound);
    EXPECT_NE(std::string(e.what()).find("the settings were not saved to " + File + ": Not a directory"),
              std::string::npos)
        << e.what();
  }
  // Told once.
  EXPECT_NO_THROW(host::CheckStoreChanges());
}

}  // namespace
