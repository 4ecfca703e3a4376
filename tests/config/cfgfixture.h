// Shared set-up of the settings tests: a scripted host whose plugin key is the
// tests' own, and the option table restored after every test.
#ifndef JX_TESTS_CONFIG_CFGFIXTURE_H
#define JX_TESTS_CONFIG_CFGFIXTURE_H

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/config.h"
#include "testhost/testhost.h"

class CfgTest : public ::testing::Test {
 protected:
  // A plugin key that no real host uses; on Linux the whole registry is a
  // file of the test run (regfile_test.cpp).
  static constexpr const char* kRoot = "Software\\JxzvenTest\\Plugins";

  void SetUp() override {
    Saved = CfgOptions;
    Host.RootKey = kRoot;
    RemoveSettingsKey();
    Host.Install();
  }
  void TearDown() override {
    CfgOptions = Saved;
    RemoveSettingsKey();
  }

  // The settings key as the module builds it from the host's RootKey.
  std::string KeyPath() const { return Host.RootKey.substr(0, 255) + "\\JX-ZVEN"; }

  // Removes the settings key and the test keys above it (keys with subkeys
  // cannot be deleted, so from the bottom up).
  void RemoveSettingsKey() {
    std::string path = KeyPath();
    for (;;) {
      RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
      size_t cut = path.rfind('\\');
      if (cut == std::string::npos || path.substr(0, cut) == "Software") break;
      path.resize(cut);
    }
  }

  // Stores raw bytes under the settings key.
  void Store(const std::string& name, DWORD type, const std::string& data) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(k, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(k);
  }

  struct Stored {
    std::string Name;
    DWORD Type;
    std::string Data;
  };
  // Everything under the settings key, in the registry's order.
  std::vector<Stored> StoredValues() {
    std::vector<Stored> all;
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath().c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return all;
    for (DWORD i = 0;; ++i) {
      char name[256];
      DWORD cch = sizeof name, type = 0, size = 0;
      if (RegEnumValueA(k, i, name, &cch, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
      std::string data(size, '\0');
      cch = sizeof name;
      RegEnumValueA(k, i, name, &cch, nullptr, &type, size ? reinterpret_cast<BYTE*>(&data[0]) : nullptr, &size);
      all.push_back({name, type, data});
    }
    RegCloseKey(k);
    return all;
  }

  // The stored value called name, if any.
  bool Find(const std::string& name, Stored& out) {
    for (const Stored& s : StoredValues()) {
      if (s.Name == name) {
        out = s;
        return true;
      }
    }
    return false;
  }

  testhost::TestHost Host;
  TxxPluginOptions Saved;
};

#endif  // JX_TESTS_CONFIG_CFGFIXTURE_H
