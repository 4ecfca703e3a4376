// What the panel tests share: the scripted test host installed as the host
// record, a module folder beside it that holds the test dictionary, a folder
// for the pages, and settings that every test may change and gets back.
#ifndef JX_TESTS_MAIN_MAINFIXTURE_H
#define JX_TESTS_MAIN_MAINFIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "main/tplugin.h"
#include "testhost/testhost.h"

namespace jxtest {

// A field of one of the host's packed records, read by value: the host's
// layout leaves many fields misaligned, so they must not be bound to
// references (as the comparison macros do).
template <class T>
T V(T v) {
  return v;
}

// One tag of a document line: "|", code, length, ":", value.
std::string Tag(const std::string& Code, const std::string& Value);

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The host's message texts: "Message text number <id>" unless a test sets
  // one. Setting a text is a language switch: the host frees the old texts.
  std::string MessageText(unsigned id) const { return Language.at(id); }
  void SetMessage(unsigned id, const std::string& text);
  void SwitchLanguage(const std::string& prefix);

  // Writes Bytes to a file of the host's folder; returns its full name.
  std::string WriteFile(const std::string& Name, const std::string& Bytes);
  // The folder that pages are written to, without a trailing backslash, as
  // the host hands destination folders over.
  std::string OutDir() const;
  // Reads or writes a file of that folder whole; false when it does not
  // exist.
  bool ReadFile(const std::string& Name, std::string& Bytes) const;
  void PutOutFile(const std::string& Name, const std::string& Bytes);
  // Number of entries in that folder (files created by a test).
  int CountFiles() const;

  static void SetOpt(const std::string& Name, const std::string& Value);

  // Opens a documents file made of the header "ZVEN3:T" and the lines.
  std::unique_ptr<TPlugin> OpenDocs(const std::vector<std::string>& Lines);

  testhost::TestHost Host;

 private:
  std::vector<std::string> Language;
  TxxPluginOptions SavedOptions;
};

}  // namespace jxtest

#endif  // JX_TESTS_MAIN_MAINFIXTURE_H
