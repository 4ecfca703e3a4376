// The host's temporary folders: private from their first moment, and removed
// without ever entering a link that the module (or anyone) left inside.
#include <gtest/gtest.h>
#include <windows.h>
#include <winlinux.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/term/files.h"
#include "host/term/private.h"

namespace {

namespace fs = std::filesystem;

// Checks on the real file system that a temporary folder is private and that RemoveTree deletes
// links but leaves their targets alone. The targets lie in a scratch folder from mkdtemp, outside
// the tree being removed. RemoveTree takes the host's form of a path and the checks need the
// system's, so Dos and SystemPathOf convert between the two.
std::string Dos(const std::string& unixPath) {
  char buf[8192];
  DWORD n = WinUnixToDosPath(unixPath.c_str(), buf, sizeof buf);
  return std::string(buf, n);
}

TEST(TempDir, RemovingItNeverEntersALink) {
  char tmpl[] = "/tmp/jxtempdirXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path other = fs::path(tmpl) / "other";
  fs::create_directories(other / "inner");
  std::ofstream(other / "kept.txt") << "the operator's file";
  std::ofstream(other / "inner" / "deep.txt") << "another";

  const std::string dir = host::MakeTempDir("ZVH");
  const fs::path mine = host::SystemPathOf(dir);
  struct stat st;
  ASSERT_EQ(lstat(mine.c_str(), &st), 0);
  // The mask drops the file type but keeps the special bits, so a set sticky bit would fail too.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // A search limited to position 0 is a test for the prefix: the name must begin with ZVH, this
  // process's id and a dash.
  EXPECT_EQ(mine.filename().string().rfind("ZVH-" + std::to_string(getpid()) + "-", 0), 0u) << mine;
  fs::create_directories(mine / "sub");
  std::ofstream(mine / "sub" / "page.txt") << "page";
  // A link to a file, one to a folder and one a level deeper: following them would cost kept.txt
  // or deep.txt.
  fs::create_symlink(other / "kept.txt", mine / "file-link");
  fs::create_symlink(other, mine / "folder-link");
  fs::create_symlink(other / "inner", mine / "sub" / "deep-link");

  host::RemoveTree(dir);
  EXPECT_FALSE(fs::exists(fs::symlink_status(mine)));
  EXPECT_TRUE(fs::exists(other / "kept.txt"));
  EXPECT_TRUE(fs::exists(other / "inner" / "deep.txt"));
  fs::remove_all(tmpl);
}

TEST(TempDir, ALinkAsTheFolderItselfIsUnlinkedNotEntered) {
  char tmpl[] = "/tmp/jxtempdirXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path other = fs::path(tmpl) / "other";
  fs::create_directories(other);
  std::ofstream(other / "kept.txt") << "kept";
  fs::create_directory_symlink(other, fs::path(tmpl) / "link");
  host::RemoveTree(Dos((fs::path(tmpl) / "link").string()));
  // The link's own status is asked for, because a link left dangling would otherwise look as if it
  // were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(tmpl) / "link")));
  EXPECT_TRUE(fs::exists(other / "kept.txt"));
  fs::remove_all(tmpl);
}

}  // namespace
