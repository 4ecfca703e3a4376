// Console screen buffers without a terminal: written cells read back, OEM
// characters as Unicode, regions cut to the buffer.
#include <gtest/gtest.h>

#include <windows.h>

TEST(ConsoleOutput, OemCellsReadBackAsUnicodeAndRegionsAreCut) {
  HANDLE h = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  COORD size{2, 1};
  ASSERT_TRUE(SetConsoleScreenBufferSize(h, COORD{10, 3}));
  CHAR_INFO cells[2];
  cells[0].Char.AsciiChar = static_cast<char>(0xC9);  // 866: the double box's corner
  cells[0].Attributes = 0x1B;
  cells[1].Char.AsciiChar = static_cast<char>(0xAE);  // 866: "о"
  cells[1].Attributes = 0x1B;
  SMALL_RECT r{9, 2, 10, 2};  // the second cell lies past the edge
  ASSERT_TRUE(WriteConsoleOutputA(h, cells, size, COORD{0, 0}, &r));
  EXPECT_EQ(r.Right, 9);
  CHAR_INFO back[2]{};
  SMALL_RECT rr{8, 2, 9, 2};
  ASSERT_TRUE(ReadConsoleOutputW(h, back, size, COORD{0, 0}, &rr));
  EXPECT_EQ(back[0].Char.UnicodeChar, u' ');
  EXPECT_EQ(back[1].Char.UnicodeChar, u'╔');
  EXPECT_EQ(back[1].Attributes, 0x1B);
  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(h, &info));
  EXPECT_EQ(info.dwSize.X, 10);
  EXPECT_EQ(info.dwSize.Y, 3);
  // Without a terminal the buffer is made active in name only.
  EXPECT_TRUE(SetConsoleActiveScreenBuffer(h));
  EXPECT_TRUE(SetConsoleActiveScreenBuffer(GetStdHandle(STD_OUTPUT_HANDLE)));
  EXPECT_TRUE(CloseHandle(h));
}
