// fuzz_panel's settings lines: a line sets the setting it names wherever its
// row stands, and every seed of the target names settings the table has, so
// neither a new row nor a renamed setting changes what a seed does unseen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config.h"
#include "fuzz/fuzzsettings.h"

namespace {

namespace fs = std::filesystem;

std::string ValueOf(const TxxPluginOptions& Options, const std::string& Name) {
  for (const TxxPluginOption& o : Options)
    if (o.Name == Name) return o.Value;
  return "<no such setting>";
}

TEST(FuzzSettings, ALineSetsTheSettingItNames) {
  const struct {
    const char* Text;
    const char* Name;
    const char* Value;
    size_t Unused;
  } cases[] = {
      {"PanelDocsColumnWidths=8,10", "PanelDocsColumnWidths", "8,10", 0},
      {"DocTxtGlobalWidth= 30\r", "DocTxtGlobalWidth", " 30\r", 0},  // cut at LF only
      {"PanelDocsDocNumberMask=%1:s=%2:s", "PanelDocsDocNumberMask", "%1:s=%2:s", 0},
      {"PanelDocsSizeAsSumma=", "PanelDocsSizeAsSumma", "", 0},
      {"\nDocTxtShowSubTags=+\n\n", "DocTxtShowSubTags", "+", 0},
      // The last line of a name wins.
      {"CommandPrefix=a\nCommandPrefix=b", "CommandPrefix", "b", 0},
      // Names are whole and exact: these set nothing.
      {"PanelDocsColumn=N", "PanelDocsColumnTypes", "N,C0,D,C4,C5", 1},
      {"paneldocscolumntypes=N", "PanelDocsColumnTypes", "N,C0,D,C4,C5", 1},
      {" PanelDocsColumnTypes=N", "PanelDocsColumnTypes", "N,C0,D,C4,C5", 1},
      {"PanelDocsColumnTypes", "PanelDocsColumnTypes", "N,C0,D,C4,C5", 1},
      {"=N\nx", "PanelDocsColumnTypes", "N,C0,D,C4,C5", 2},
  };
  for (const auto& c : cases) {
    TxxPluginOptions options = CfgOptions;
    EXPECT_EQ(fuzz::SetOptions(options, c.Text).size(), c.Unused) << c.Text;
    EXPECT_EQ(ValueOf(options, c.Name), c.Value) << c.Text;
  }
}

TEST(FuzzSettings, ARowAddedBeforeASettingChangesNothing) {
  TxxPluginOptions options = CfgOptions;
  TxxPluginOption added;
  added.Kind = okEdit;
  added.Name = "AddedSetting";
  added.Value = "new";
  options.insert(options.begin(), added);
  EXPECT_TRUE(fuzz::SetOptions(options, "PanelDocsColumnWidths=8,10\nAddedSetting=set").empty());
  EXPECT_EQ(ValueOf(options, "PanelDocsColumnWidths"), "8,10");
  EXPECT_EQ(ValueOf(options, "AddedSetting"), "set");
  EXPECT_EQ(ValueOf(options, "PanelDocsColumnTypes"), "N,C0,D,C4,C5");
}

// Every settings line of every seed names a setting of the shipped table.
TEST(FuzzSettings, EverySeedNamesSettingsTheTableHas) {
  const fs::path dir = fs::path(JX_TEST_DATA).parent_path().parent_path() / "fuzz" / "corpus" / "fuzz_panel";
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  int seeds = 0, changed = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string settings = fuzz::SplitAtZero(bytes, 3)[0];
    TxxPluginOptions options = CfgOptions;
    const std::vector<std::string> unused = fuzz::SetOptions(options, settings);
    EXPECT_TRUE(unused.empty()) << e.path().filename() << " names no setting in: "
                                << (unused.empty() ? std::string() : unused.front());
    for (size_t i = 0; i < options.size(); ++i) changed += options[i].Value != CfgOptions[i].Value;
    ++seeds;
  }
  // The five seeds of today and those added since; among them they change
  // thirteen settings from their defaults.
  EXPECT_GE(seeds, 5);
  EXPECT_GE(changed, 13);
}

}  // namespace
