// Editing a text in the host's editor through a temporary file.
#include <gtest/gtest.h>

#include "plugin/plugin.h"
#include "testhost/testhost.h"
#include "xxlib/xxerror.h"

namespace {

// EditInEditor is run against a scripted host whose editor is a lambda playing the user. The text
// goes to a temporary file with each separator turned into CR LF, the host edits that file, and
// after EEC_MODIFIED its lines are read back into the text. The other results tested, and each
// failure, leave the text as it was. The host's lists of requested names and editor calls show
// which file was used and whether the editor opened at all.
const std::string kSep = "\x0C";

class Editor : public ::testing::Test {
 protected:
  void SetUp() override { host.Install(); }

  // The user replaces the file's contents and saves.
  void UserSaves(const std::string& contents) {
    // The contents are captured by value because the lambda runs later, inside EditInEditor, when
    // the parameter is gone.
    host.OnEditor = [contents](testhost::EditorCall& call) {
      EXPECT_TRUE(testhost::TestHost::WriteTextFile(call.FileName, contents));
      return static_cast<int>(EEC_MODIFIED);
    };
  }

  void ExpectTempFileGone() {
    // The check looks at the first name only, so it insists on exactly one; a test that edits
    // several times has to clear the list in between.
    ASSERT_EQ(host.MkTemps.size(), 1u);
    EXPECT_FALSE(testhost::TestHost::FileExists(host.MkTemps[0].Result)) << host.MkTemps[0].Result;
  }

  testhost::TestHost host;
};

TEST_F(Editor, SeparatorsBecomeLinesAndComeBackAfterEveryLine) {
  std::string text = "one" + kSep + "two" + kSep + "three";
  UserSaves("ONE\r\nTWO\r\nTHREE\r\n");
  EXPECT_TRUE(EditInEditor(text, kSep, "Caption", 5, 3, 70, 20, 0, 0));
  // The result has one separator more than the original text: each line read gets one, the last
  // included.
  EXPECT_EQ(text, "ONE" + kSep + "TWO" + kSep + "THREE" + kSep);

  ASSERT_EQ(host.Editors.size(), 1u);
  const testhost::EditorCall& e = host.Editors[0];
  EXPECT_TRUE(e.FileExisted);
  EXPECT_EQ(e.Contents, "one\r\ntwo\r\nthree");  // no final line end
  EXPECT_EQ(e.Title, "Caption");
  EXPECT_EQ(e.X1, 5);
  EXPECT_EQ(e.Y1, 3);
  EXPECT_EQ(e.X2, 70);
  EXPECT_EQ(e.Y2, 20);
  EXPECT_EQ(e.Flags, static_cast<DWORD>(EF_DISABLEHISTORY));
  EXPECT_EQ(e.StartLine, 0);
  EXPECT_EQ(e.StartChar, 0);
  EXPECT_EQ(host.MkTemps[0].Prefix, "JX~");
  EXPECT_EQ(e.FileName, host.MkTemps[0].Result);
  ExpectTempFileGone();
}

TEST_F(Editor, LeavingWithoutSavingKeepsTheText) {
  for (int result : {static_cast<int>(EEC_NOT_MODIFIED), static_cast<int>(EEC_OPEN_ERROR),
                     static_cast<int>(EEC_LOADING_INTERRUPTED)}) {
    // Brings the list back to one entry per round, as ExpectTempFileGone requires.
    host.MkTemps.clear();
    std::string text = "a" + kSep + "b";
    // The file really changes on disk, so an unchanged text proves that the editor's result
    // decides and not the file's contents.
    host.OnEditor = [result](testhost::EditorCall& call) {
      testhost::TestHost::WriteTextFile(call.FileName, "changed but not reported");
      return result;
    };
    EXPECT_FALSE(EditInEditor(text, kSep, "t", 0, 0, -1, -1, 2, 3));
    EXPECT_EQ(text, "a" + kSep + "b") << result;
    ExpectTempFileGone();
  }
}

// A last line without a line end still counts, so "a" and "a\n" both give "a|". An empty file has
// no lines and gives no separator. In "a\nb\x1A\nc" reading stops at code 26: b is kept as a
// finished line and c is never seen.
TEST_F(Editor, ReadsBackLineByLine) {
  const struct {
    std::string File, Want;
  } cases[] = {
      {"", ""},
      {"a", "a|"},
      {"a\n", "a|"},
      {"a\r\nb", "a|b|"},
      {"a\nb\n", "a|b|"},
      {"\n\n", "||"},
      {"a\rb\r\nc", "ab|c|"},  // a CR without LF is dropped
      {"a\r", "a|"},
      {"a\nb\x1A\nc", "a|b|"},  // code 26 ends the file
      {"\x1A" "abc", ""},
  };
  for (const auto& c : cases) {
    // A non-empty start value shows that an empty file replaces the text with nothing instead of
    // leaving it alone.
    std::string text = "old";
    UserSaves(c.File);
    EXPECT_TRUE(EditInEditor(text, "|", "", 0, 0, -1, -1, 0, 0));
    EXPECT_EQ(text, c.Want) << testing::PrintToString(c.File);
  }
}

TEST_F(Editor, WithoutSeparatorTheTextIsWrittenAsItIsAndLinesEndWithCrLf) {
  std::string text = "x|y\r\nz";
  // A bare LF is read as a line end but comes back as CR LF, so "p\nq" becomes "p\r\nq\r\n".
  UserSaves("p\nq");
  EXPECT_TRUE(EditInEditor(text, "", "", 0, 0, -1, -1, 0, 0));
  EXPECT_EQ(host.Editors[0].Contents, "x|y\r\nz");
  EXPECT_EQ(text, "p\r\nq\r\n");
}

TEST_F(Editor, NoTemporaryNameRaisesAnErrorAndOpensNothing) {
  host.MkTempFails = true;
  std::string text = "keep";
  EXPECT_THROW(EditInEditor(text, kSep, "", 0, 0, -1, -1, 0, 0), Exception);
  EXPECT_EQ(text, "keep");
  EXPECT_TRUE(host.Editors.empty());
}

TEST_F(Editor, FileThatCannotBeCreatedRaisesAnError) {
  // MkTemp succeeds here and only creating the file fails, which raises EOSError; the test above,
  // where no name is given, expects Exception.
  host.OnMkTemp = [this](const std::string&) { return host.TempDir() + "\\missing\\JX~000001"; };
  std::string text = "keep";
  EXPECT_THROW(EditInEditor(text, kSep, "", 0, 0, -1, -1, 0, 0), EOSError);
  EXPECT_EQ(text, "keep");
  EXPECT_TRUE(host.Editors.empty());
}

// Creation has to refuse an existing file, and the cleanup after that failure must leave alone a
// file this call did not create.
TEST_F(Editor, AFileThatAlreadyExistsIsNeitherOverwrittenNorDeleted) {
  const std::string taken = host.TempDir() + "\\JX~TAKEN";
  ASSERT_TRUE(testhost::TestHost::WriteTextFile(taken, "somebody else's"));
  host.OnMkTemp = [taken](const std::string&) { return taken; };
  std::string text = "keep";
  EXPECT_THROW(EditInEditor(text, kSep, "", 0, 0, -1, -1, 0, 0), EOSError);
  std::string contents;
  EXPECT_TRUE(testhost::TestHost::ReadTextFile(taken, contents));
  EXPECT_EQ(contents, "somebody else's");
}

TEST_F(Editor, FileGoneWhenReadingBackRaisesAnError) {
  // The file vanishes while the editor is open, yet a change is reported, so the error arises only
  // when reading back.
  host.OnEditor = [](testhost::EditorCall& call) {
    DeleteFileA(call.FileName.c_str());
    return static_cast<int>(EEC_MODIFIED);
  };
  std::string text = "keep";
  EXPECT_THROW(EditInEditor(text, kSep, "", 0, 0, -1, -1, 0, 0), EOSError);
  EXPECT_EQ(text, "keep");
  ExpectTempFileGone();
}

TEST_F(Editor, TheFileIsDeletedWhenTheEditorCallFails) {
  // A local type unknown to the module: the file has to be deleted whatever is thrown, and the
  // exception must reach the caller with its type intact.
  struct HostFailure {};
  host.OnEditor = [](testhost::EditorCall&) -> int { throw HostFailure(); };
  std::string text = "keep";
  EXPECT_THROW(EditInEditor(text, kSep, "", 0, 0, -1, -1, 0, 0), HostFailure);
  EXPECT_EQ(text, "keep");
  ExpectTempFileGone();
}

}  // namespace
