// The console input queue of the Linux stand-in for Windows, and its reading
// of a terminal.
#include <gtest/gtest.h>

#include <windows.h>
#include <winlinux.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The tests feed one console input queue and check what the API gives back: records are written
// in, then peeked at, counted, read or flushed. The queue outlives a single test, so the first
// fixture empties it before and after each one. The second fixture builds on the first and puts a
// pseudo-terminal in place of descriptor 0, so that bytes written to the master side come back as
// key records. Its order matters: attach after the descriptor is replaced, detach before it is put
// back.
INPUT_RECORD Key(WORD vk) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = TRUE;
  r.Event.KeyEvent.wVirtualKeyCode = vk;
  return r;
}

class ConsoleInput : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test starts on leftover records.
  void SetUp() override { ASSERT_TRUE(FlushConsoleInputBuffer(in)); }
  void TearDown() override { FlushConsoleInputBuffer(in); }

  void Push(const std::vector<INPUT_RECORD>& records) {
    DWORD n = 0;
    // An ASSERT in a helper leaves only the helper: after a failed write the calling test still
    // goes on, though it is marked as failed.
    ASSERT_TRUE(WriteConsoleInputA(in, records.data(), static_cast<DWORD>(records.size()), &n));
    ASSERT_EQ(n, records.size());
  }

  // Set when the fixture is constructed, so it is ready before SetUp flushes through it.
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
};

TEST_F(ConsoleInput, StandardHandlesAreStable) {
  EXPECT_EQ(GetStdHandle(STD_INPUT_HANDLE), in);
  EXPECT_NE(GetStdHandle(STD_OUTPUT_HANDLE), in);
  EXPECT_NE(GetStdHandle(STD_OUTPUT_HANDLE), INVALID_HANDLE_VALUE);
  // An unknown id yields INVALID_HANDLE_VALUE, not null.
  EXPECT_EQ(GetStdHandle(12345), INVALID_HANDLE_VALUE);
}

TEST_F(ConsoleInput, PeekLeavesReadTakesInOrder) {
  Push({Key(1), Key(2), Key(3)});
  INPUT_RECORD r[4] = {};
  DWORD n = 0;
  ASSERT_TRUE(PeekConsoleInputA(in, r, 2, &n));
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(r[0].Event.KeyEvent.wVirtualKeyCode, 1);
  EXPECT_EQ(r[1].Event.KeyEvent.wVirtualKeyCode, 2);
  ASSERT_TRUE(GetNumberOfConsoleInputEvents(in, &n));
  EXPECT_EQ(n, 3u);
  ASSERT_TRUE(ReadConsoleInputA(in, r, 1, &n));
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(r[0].Event.KeyEvent.wVirtualKeyCode, 1);
  // Asking for four with two left gives a short count instead of a failure: keys 2 and 3 land in
  // r[0] and r[1].
  ASSERT_TRUE(ReadConsoleInputA(in, r, 4, &n));
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(r[1].Event.KeyEvent.wVirtualKeyCode, 3);
}

TEST_F(ConsoleInput, EmptyQueueAnswersAtOnce) {
  INPUT_RECORD r{};
  // The count starts at 99 so that a call which never writes it cannot pass for one that reports
  // 0.
  DWORD n = 99;
  ASSERT_TRUE(PeekConsoleInputA(in, &r, 1, &n));
  EXPECT_EQ(n, 0u);
  n = 99;
  // No terminal attached: nothing can arrive, so reading does not wait.
  ASSERT_TRUE(ReadConsoleInputA(in, &r, 1, &n));
  EXPECT_EQ(n, 0u);
}

TEST_F(ConsoleInput, FlushEmptiesTheQueue) {
  Push({Key(1), Key(2)});
  ASSERT_TRUE(FlushConsoleInputBuffer(in));
  DWORD n = 99;
  ASSERT_TRUE(GetNumberOfConsoleInputEvents(in, &n));
  EXPECT_EQ(n, 0u);
}

TEST_F(ConsoleInput, OtherHandlesAreRefused) {
  INPUT_RECORD r{};
  DWORD n = 0;
  int local = 0;
  for (HANDLE h : {GetStdHandle(STD_OUTPUT_HANDLE), static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE,
                   static_cast<HANDLE>(&local)}) {
    // Cleared in each round, so the error code checked below comes from this round's peek and not
    // from the previous handle.
    SetLastError(0);
    EXPECT_FALSE(PeekConsoleInputA(h, &r, 1, &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ReadConsoleInputA(h, &r, 1, &n));
    EXPECT_FALSE(WriteConsoleInputA(h, &r, 1, &n));
    EXPECT_FALSE(GetNumberOfConsoleInputEvents(h, &n));
    EXPECT_FALSE(FlushConsoleInputBuffer(h));
  }
  // Even with the right handle, a null count or a null buffer makes the call fail.
  EXPECT_FALSE(PeekConsoleInputA(in, &r, 1, nullptr));
  EXPECT_FALSE(ReadConsoleInputA(in, nullptr, 1, &n));
}

TEST_F(ConsoleInput, ClosingAStandardHandleKeepsTheConsole) {
  // Closing reports success but leaves the queue working: Push still writes through the same
  // handle, and the key is read back.
  EXPECT_TRUE(CloseHandle(in));
  Push({Key(7)});
  INPUT_RECORD r{};
  DWORD n = 0;
  ASSERT_TRUE(ReadConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), &r, 1, &n));
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(r.Event.KeyEvent.wVirtualKeyCode, 7);
}

// Standard input replaced by the slave side of a pseudo-terminal for the
// test's length.
class TerminalInput : public ConsoleInput {
 protected:
  void SetUp() override {
    ConsoleInput::SetUp();
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // The slave can be opened only after grantpt and unlockpt have succeeded on the master.
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    // Kept before dup2 closes the original descriptor 0; without this copy TearDown could not
    // bring it back.
    savedStdin = dup(STDIN_FILENO);
    ASSERT_EQ(dup2(slave, STDIN_FILENO), STDIN_FILENO);
    close(slave);
    WinAttachTerminalInput(TRUE);
  }
  void TearDown() override {
    // Detaching comes first, while descriptor 0 is still the pseudo-terminal whose mode was
    // changed.
    WinAttachTerminalInput(FALSE);
    // TearDown also runs when SetUp stopped halfway; -1 marks a descriptor that was never
    // obtained.
    if (savedStdin >= 0) {
      dup2(savedStdin, STDIN_FILENO);
      close(savedStdin);
    }
    if (master >= 0) close(master);
    ConsoleInput::TearDown();
  }

  // Types bytes and collects the records they become.
  std::vector<INPUT_RECORD> Type(const std::string& bytes) {
    EXPECT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The pty hands the bytes over asynchronously: wait until they are there.
    pollfd p{STDIN_FILENO, POLLIN, 0};
    // Ten seconds is a limit, not a delay: poll returns as soon as something is readable. The
    // expected 1 is the number of ready descriptors, not of bytes.
    EXPECT_EQ(poll(&p, 1, 10000), 1);
    DWORD n = 0;
    EXPECT_TRUE(GetNumberOfConsoleInputEvents(in, &n));
    std::vector<INPUT_RECORD> got(n);
    // Bytes may become no record at all, as with the function key sequence. A read on the empty
    // queue would then wait for a key, so it is skipped.
    if (n > 0) {
      EXPECT_TRUE(ReadConsoleInputA(in, got.data(), n, &n));
    }
    got.resize(n);
    return got;
  }

  int master = -1;
  int savedStdin = -1;
};

// Key codes name keys, not characters: 'a' arrives as 'A'. Both arrow forms are understood, so ESC
// [ A gives 0x26 and ESC O C gives 0x27. An ESC that starts no such sequence is a key of its own,
// which makes ESC x two presses.
TEST_F(TerminalInput, BytesBecomeKeyPresses) {
  const struct {
    std::string Bytes;
    std::vector<WORD> Keys;
  } cases[] = {
      {"\x1b", {VK_ESCAPE}},
      {"\x1b[A\x1b[B\x1bOC\x1b[D", {0x26, 0x28, 0x27, 0x25}},
      {"\x1b[15~", {}},  // a function key: dropped whole
      {"\x1bx", {VK_ESCAPE, 'X'}},
      {"a1 ", {'A', '1', VK_SPACE}},
      {"\r", {VK_RETURN}},
      {"\x7f\t", {0x08, 0x09}},
  };
  for (const auto& c : cases) {
    std::vector<INPUT_RECORD> got = Type(c.Bytes);
    std::vector<WORD> keys;
    for (const INPUT_RECORD& r : got) {
      EXPECT_EQ(r.EventType, KEY_EVENT);
      EXPECT_TRUE(r.Event.KeyEvent.bKeyDown);
      keys.push_back(r.Event.KeyEvent.wVirtualKeyCode);
    }
    EXPECT_EQ(keys, c.Keys) << testing::PrintToString(c.Bytes);
  }
}

TEST_F(TerminalInput, KeepsTheCharacterAndTheQueuedRecordsComeFirst) {
  // This record is queued before anything is typed, so it must come out ahead of the terminal's
  // key even though one call counts both.
  Push({Key(200)});
  std::vector<INPUT_RECORD> got = Type("q");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].Event.KeyEvent.wVirtualKeyCode, 200);
  EXPECT_EQ(got[1].Event.KeyEvent.wVirtualKeyCode, 'Q');
  EXPECT_EQ(got[1].Event.KeyEvent.uChar.AsciiChar, 'q');
}

TEST_F(TerminalInput, RawWhileAttachedRestoredWhenDetached) {
  termios t{};
  ASSERT_EQ(tcgetattr(STDIN_FILENO, &t), 0);
  EXPECT_FALSE(t.c_lflag & ICANON);
  EXPECT_FALSE(t.c_lflag & ECHO);
  EXPECT_TRUE(t.c_lflag & ISIG);  // Ctrl-C still interrupts
  // TearDown detaches once more after this, so a second detach has to be harmless.
  WinAttachTerminalInput(FALSE);
  ASSERT_EQ(tcgetattr(STDIN_FILENO, &t), 0);
  EXPECT_TRUE(t.c_lflag & ICANON);
}

TEST_F(TerminalInput, ReadWaitsForAKey) {
  // There is no poll here, unlike in Type: the read itself has to bridge the time until the byte
  // reaches the slave side.
  ASSERT_EQ(write(master, "z", 1), 1);
  INPUT_RECORD r{};
  DWORD n = 0;
  ASSERT_TRUE(ReadConsoleInputA(in, &r, 1, &n));
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(r.Event.KeyEvent.wVirtualKeyCode, 'Z');
}

TEST_F(TerminalInput, ReadGivesUpWhenTheTerminalHangsUp) {
  close(master);
  // Keeps TearDown from closing the same number again, which could by then belong to another
  // descriptor.
  master = -1;
  INPUT_RECORD r{};
  DWORD n = 99;
  // A hang-up counts as success with no records; a caller has to look at the count, not only at
  // the result.
  ASSERT_TRUE(ReadConsoleInputA(in, &r, 1, &n));
  EXPECT_EQ(n, 0u);
}

TEST_F(TerminalInput, PeekDoesNotWait) {
  INPUT_RECORD r{};
  DWORD n = 99;
  ASSERT_TRUE(PeekConsoleInputA(in, &r, 1, &n));
  EXPECT_EQ(n, 0u);
}

// A module asks once per item whether Esc waits: the looks answer from the
// queue for a while after one that found nothing, yet a key typed meanwhile
// is seen well within a second, and looking again does not take it away.
TEST_F(TerminalInput, AKeyTypedAfterAnEmptyLookIsSeenSoon) {
  INPUT_RECORD r{};
  DWORD n = 99;
  ASSERT_TRUE(PeekConsoleInputA(in, &r, 1, &n));
  ASSERT_EQ(n, 0u);
  ASSERT_EQ(write(master, "\x1b", 1), 1);
  const auto start = std::chrono::steady_clock::now();
  n = 0;
  while (n == 0 && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500))
    ASSERT_TRUE(PeekConsoleInputA(in, &r, 1, &n));
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(r.Event.KeyEvent.wVirtualKeyCode, VK_ESCAPE);
  ASSERT_TRUE(GetNumberOfConsoleInputEvents(in, &n));
  EXPECT_EQ(n, 1u);
}

}  // namespace
