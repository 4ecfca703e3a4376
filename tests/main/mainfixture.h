// What the panel tests share: a scratch directory that holds the module's
// dictionary and the documents files, a host record whose messages read
// "Message text number <id>", and settings that every test may change and gets back.
#ifndef JX_TESTS_MAIN_MAINFIXTURE_H
#define JX_TESTS_MAIN_MAINFIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "config/config.h"
#include "main/tplugin.h"

namespace jxtest {

// Message texts handed out by the host; SwitchLanguage frees the old texts as
// the real host does.
const char* MessageText(unsigned id);
void SwitchLanguage(const std::string& prefix);
void SetMessage(unsigned id, const std::string& text);
// Number of host Message calls (the progress box draws).
int MessageCalls();

// One tag of a document line: "|", code, length, ":", value.
std::string Tag(const std::string& Code, const std::string& Value);

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes Bytes to a file of the scratch directory; returns its full name.
  std::string WriteFile(const std::string& Name, const std::string& Bytes);
  // The directory that pages are written to, without a trailing backslash,
  // as the host hands destination directories over.
  std::string OutDir() const;
  // Reads or writes a file of that directory whole; false when it does not
  // exist.
  bool ReadFile(const std::string& Name, std::string& Bytes) const;
  void PutOutFile(const std::string& Name, const std::string& Bytes);
  // Number of entries in the scratch directory (files created by a test).
  int CountFiles() const;

  static void SetOpt(const std::string& Name, const std::string& Value);
  // Presses keys for the progress box: each call of ProgressStep consumes one.
  static void QueueKeys(std::initializer_list<int> VirtualKeys);

  // Opens a documents file made of the header "ZVEN3:T" and the lines.
  std::unique_ptr<TPlugin> OpenDocs(const std::vector<std::string>& Lines);

 private:
  std::string Dir;
  TxxPluginOptions SavedOptions;
};

}  // namespace jxtest

#endif  // JX_TESTS_MAIN_MAINFIXTURE_H
