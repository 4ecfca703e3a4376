// The documents file: how it is cut into lines, header and end marker, the
// title, the dictionary beside the module, and the error texts of ParseDoc.
#include <gtest/gtest.h>

#include <cstring>

#include "main/doclines.h"
#include "mainfixture.h"
#include "tpluginprobe.h"
#include "xxlib/xxerror.h"

namespace {

using jxtest::PanelTest;
using jxtest::Tag;

std::vector<std::string> LinesOf(const TPlugin& p) {
  std::vector<std::string> r;
  for (size_t i = 0; i < Probe(p).Lines().size(); ++i) r.push_back(Probe(p).Lines()[i]);
  return r;
}

struct FileCase {
  std::string Bytes;
  std::string Header;
  std::vector<std::string> Lines;
};

// The file read in pieces of about Want bytes, each split on its own: the
// header and the documents' lines, and the pieces' bytes joined.
struct TPieceRead {
  std::string Header, Bytes;
  std::vector<std::string> Lines;
};
TPieceRead ReadInPieces(const std::string& Path, size_t Want) {
  TxxFilePieces file(Path);
  TPieceRead r;
  TxxFilePiece piece;
  TxxDocLines lines;
  bool first = true, ended = false;
  size_t room = 0;
  for (;;) {
    // Each piece is read into the block of the one before.
    piece.Data = lines.TakeBuffer();
    piece.Capacity = room;
    if (!file.Next(Want, piece)) break;
    room = piece.Capacity;
    r.Bytes.append(piece.Data.get(), piece.Size);
    EXPECT_EQ(piece.Offset + piece.Size, r.Bytes.size());
    TxxFilePiece again;
    EXPECT_TRUE(file.Reread(piece.Offset, piece.Size, piece.Last, again));
    EXPECT_EQ(std::string(again.Data.get(), again.Size), std::string(piece.Data.get(), piece.Size));
    lines.Assign(std::move(piece.Data), piece.Size, piece.Last);
    if (ended) continue;
    ended = first ? lines.TakeHeader(r.Header) : lines.EndAtEof();
    first = false;
    for (size_t i = 0; i < lines.size(); ++i) r.Lines.push_back(lines[i]);
  }
  EXPECT_EQ(file.Failed(), nullptr);
  EXPECT_FALSE(file.SizeChanged());
  return r;
}

TEST_F(PanelTest, FileSplitting) {
  using namespace std::string_literals;
  const FileCase Cases[] = {
      {"ZVEN3:HDR\r\nline A\r\nline B\r\nEOF\r\ntail", "ZVEN3:HDR", {"line A", "line B"}},
      {"ZVEN3:HDR\nline A\nline B\nEOF\ntail", "ZVEN3:HDR", {"line A", "line B"}},
      {"ZVEN3:HDR\rline A\rline B\rEOF\rtail", "ZVEN3:HDR", {"line A", "line B"}},
      {"H\nA\n\rB", "H", {"A", "", "B"}},             // LF CR: two ends
      {"H\r\r\nA", "H", {"", "A"}},                   // CR, then CR LF
      {"H\r\nA\r\n", "H", {"A"}},                     // an end at the end adds nothing
      {"H\r\nA\r\n\r\n", "H", {"A"}},               // trailing blank lines hold nothing
      {"H\r\nA\r\n\r\nB", "H", {"A", "", "B"}},
      {"H\nA\nB", "H", {"A", "B"}},                   // a last line without an end
      {"H\nA\nBB\0C\nD"s, "H", {"A", "BB\0C"s, "D"}},  // a zero byte is a byte of its line
      {"H\0\nA"s, "H\0"s, {"A"}},
      {"H\nA\n\0\0\0\0"s, "H", {"A"}},            // padding at the end holds nothing
      {"H\r\nA\r\n\x1A"s, "H", {"A"}},             // nor does a closing ^Z
      {"H\r\nA\x1A\r\n\0\r\n\x1A\0"s, "H", {"A"}},  // nor a mix of them
      {"H\r\nA\x1A\0B\r\n\0"s, "H", {"A\x1A\0B"s}},  // inside, they are bytes of the line
      {"H\n\0\nA"s, "H", {"\0"s, "A"}},
      {"\0\0\x1A"s, "", {}},
      {"H\neof\nEOF123\nX", "H", {"eof"}},            // letter case matters; "EOF123" ends
      {"H\nEO\nA\n", "H", {"EO", "A"}},                // shorter than three never matches
      {"H\nA\n\nEOF\nB\nEOF\nC", "H", {"A", ""}},
      {"EOF header\nA", "EOF header", {"A"}},         // the header is never tested
      {"EOF header\nEOF\nA", "EOF header", {}},
      {"H\nEOF", "H", {}},
      {"H", "H", {}},
      {"", "", {}},
      {"\r\n", "", {}},
      {"\n\n", "", {}},
      {"\n\nA", "", {"", "A"}},
  };
  for (const FileCase& c : Cases) {
    TPlugin p(WriteFile("docs.txt", c.Bytes));
    EXPECT_EQ(Probe(p).HeaderLine(), c.Header) << testing::PrintToString(c.Bytes);
    EXPECT_EQ(LinesOf(p), c.Lines) << testing::PrintToString(c.Bytes);
    EXPECT_EQ(Probe(p).State(), 1);
    EXPECT_EQ(Probe(p).ListState(), 0);
    EXPECT_EQ(Probe(p).AmountCol(), -1);
    EXPECT_EQ(Probe(p).ColTitleCount(), 0);
    // Read in pieces of any size, cut at line ends, the lines are the same.
    for (size_t want : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{7}, size_t{11}, c.Bytes.size() + 1}) {
      const TPieceRead r = ReadInPieces(Probe(p).FileName(), want);
      EXPECT_EQ(r.Bytes, c.Bytes) << want;
      EXPECT_EQ(r.Header, c.Header) << testing::PrintToString(c.Bytes) << " in pieces of " << want;
      EXPECT_EQ(r.Lines, c.Lines) << testing::PrintToString(c.Bytes) << " in pieces of " << want;
    }
  }
}

TEST(DocLines, EndAtEofAfterLinesWereDropped) {
  // The end is the first line beginning with "EOF" among those kept, however
  // many such lines were dropped from the front.
  const std::string text = "EOF 1\nEOF 2\nA\nEOF 3\nB\nEOF 4";
  for (size_t dropped = 0; dropped <= 4; ++dropped) {
    std::unique_ptr<char[]> buf(new char[text.size()]);
    std::memcpy(buf.get(), text.data(), text.size());
    TxxDocLines lines;
    lines.Assign(std::move(buf), text.size());
    for (size_t k = 0; k < dropped; ++k) lines.PopFront();
    EXPECT_TRUE(lines.EndAtEof()) << dropped;
    const size_t kept[] = {0, 0, 1, 0, 1};
    ASSERT_EQ(lines.size(), kept[dropped]) << dropped;
    if (kept[dropped] == 1) {
      EXPECT_EQ(lines[0], dropped == 2 ? "A" : "B");
    }
  }
  // Lines cut off at the end hold no end for it.
  std::unique_ptr<char[]> buf(new char[text.size()]);
  std::memcpy(buf.get(), text.data(), text.size());
  TxxDocLines lines;
  lines.Assign(std::move(buf), text.size());
  lines.PopFront();
  lines.PopFront();
  lines.Truncate(1);
  EXPECT_FALSE(lines.EndAtEof());
  EXPECT_EQ(lines.size(), 1u);
}

TEST(DocLines, SingleKindOfLineEndStaysLinear) {
  // A long CR-only file: each line end is found once, not searched for again
  // from every line.
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "line\r";
  std::unique_ptr<char[]> buf(new char[text.size()]);
  std::memcpy(buf.get(), text.data(), text.size());
  TxxDocLines lines;
  lines.Assign(std::move(buf), text.size());
  ASSERT_EQ(lines.size(), 200000u);
  EXPECT_EQ(lines[199999], "line");
  EXPECT_EQ(lines.Length(7), 4u);
}

TEST_F(PanelTest, TitleAndFileName) {
  const std::string name = WriteFile("pay.txt", "ZVEN3:HDR\r\nA\r\n");
  TPlugin p(name);
  EXPECT_EQ(Probe(p).FileName(), name);
  EXPECT_EQ(Probe(p).Title(), "pay.txt [ZVEN3:HDR]");
  TPlugin empty(WriteFile("empty.txt", ""));
  EXPECT_EQ(Probe(empty).Title(), "empty.txt []");
  // The header is ANSI file text; the title is in the host's OEM page, the
  // name part as the host handed it over.
  TPlugin ru(WriteFile("ru.txt", "ZVEN3:\xCF\xEB\xE0\xF2\xE5\xE6\xE8 \xB8\r\nA\r\n"));
  EXPECT_EQ(Probe(ru).Title(), "ru.txt [ZVEN3:\x8F\xAB\xA0\xE2\xA5\xA6\xA8 \xF1]");
  EXPECT_EQ(Probe(ru).HeaderLine(), "ZVEN3:\xCF\xEB\xE0\xF2\xE5\xE6\xE8 \xB8");
  EXPECT_TRUE(Probe(empty).Lines().empty());
}

TEST_F(PanelTest, MissingFileRaisesTheSystemError) {
  try {
    TPlugin p(OutDir() + "\\no such file.txt");
    FAIL() << "opened a missing file";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.Code, static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
  }
}

TEST(DictPath, BesideTheModule) {
  EXPECT_EQ(DictPathOf("D:\\Host\\Plugins\\X\\jxzven.dll"), "D:\\Host\\Plugins\\X\\zven3.ini");
  EXPECT_EQ(DictPathOf("D:jxzven.dll"), "D:zven3.ini");
  EXPECT_EQ(DictPathOf("jxzven.dll"), "zven3.ini");
  EXPECT_EQ(DictPathOf(""), "zven3.ini");
}

TEST_F(PanelTest, DictionaryIsReadFromTheModuleDirectory) {
  auto p = OpenDocs({"ABC01" + Tag("DN", "123") + "|EE:"});
  int32_t errors = -1;
  std::string text = "junk";
  p->ParseDoc(Probe(*p).Lines()[0], errors, text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(errors, 0);
  ASSERT_EQ(Probe(*p).Tags().size(), 3u);
  EXPECT_EQ(Probe(*p).Tags()[1].SDescr, "Doc number");
  EXPECT_EQ(Probe(*p).DocInfo().DocNumber, 123);
}

TEST_F(PanelTest, ParseDocErrorTexts) {
  auto p = OpenDocs({});
  const std::string M16 = MessageText(16), M17 = MessageText(17), M18 = MessageText(18), M19 = MessageText(19);
  struct Case {
    std::string Line;
    std::string ErrText;
    size_t Tags;
  };
  const Case Cases[] = {
      {"", M16 + ": ", 0},
      {"X AB|NU3:123|EE:", M16 + ": X AB|NU3:123|EE:", 0},
      {"X\xDF\xE0", M16 + ": X\x9F\xA0", 0},  // the line, ANSI to OEM
      {"XAB7|DN3:123", M17 + ": |DN3:", 2},
      {"XAB7 no bar here  ", M18 + ": ", 1},
      {"XAB7|DN3:12|EE:", M18 + ": |DN3:", 2},
      {"XAB7|DNx:123|EE:", M19 + ": |DNx:", 1},
      {"XAB7|DN3:123|EE:", "", 3},
  };
  for (const Case& c : Cases) {
    int32_t errors = -1;
    std::string text = "left over";
    p->ParseDoc(c.Line, errors, text);
    EXPECT_EQ(text, c.ErrText) << c.Line;
    EXPECT_EQ(Probe(*p).Tags().size(), c.Tags) << c.Line;
  }
}

}  // namespace
