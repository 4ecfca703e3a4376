// The lines of a documents file, kept compact: a file of a million documents
// must not cost a string object per line, so the lines live in the one buffer
// the file was read into, where the file has them, with a table of where each
// line starts and how long its line end is.
#ifndef JX_MAIN_DOCLINES_H
#define JX_MAIN_DOCLINES_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A file read whole into fresh memory: Size bytes and a zero byte after them.
struct TxxFileBytes {
  std::unique_ptr<char[]> Data;
  size_t Size = 0;
  // The file held another number of bytes than its size said when it was
  // opened: someone was writing it. The bytes up to that size are kept.
  bool SizeChanged = false;
  // When it could not be read: the step that failed ("cannot open ",
  // "cannot read ") and the system's error code; null when it was read.
  const char* Failed = nullptr;
  uint32_t Error = 0;
};

// Reads the file at Path (a name as the system's file functions take it). A
// file too large for this process's memory raises std::bad_alloc.
TxxFileBytes ReadWholeFile(const std::string& Path);

// A piece of a file: bytes that end at a line end, or the last bytes of the
// file.
struct TxxFilePiece {
  std::unique_ptr<char[]> Data;  // Size bytes and a zero byte after them
  size_t Capacity = 0;           // the bytes Data has room for
  size_t Size = 0;
  uint64_t Offset = 0;  // where its first byte lies in the file
  bool Last = false;    // it ends the file
};

// A file read piece by piece, so that a file of any size is split into lines
// with memory for a few pieces. Each piece but the last ends at a line end
// after which the file holds some byte that is no zero, ^Z, CR or LF: the
// lines of the pieces, each given to TxxDocLines::Assign with its Last, are
// then the lines of the file given whole. Together the pieces hold the bytes
// of the file once, in order, up to the size it had when opened.
class TxxFilePieces {
 public:
  // Opens the file at Path (named as for ReadWholeFile); Failed() says when
  // it cannot be.
  explicit TxxFilePieces(const std::string& Path);
  ~TxxFilePieces();
  TxxFilePieces(const TxxFilePieces&) = delete;
  TxxFilePieces& operator=(const TxxFilePieces&) = delete;

  // As in TxxFileBytes: the step that failed and the system's error code.
  const char* Failed() const { return Fail; }
  uint32_t Error() const { return Code; }
  // The size the file had when it was opened.
  uint64_t Size() const { return Total; }

  // Reads the next piece: about Want bytes, more when a line is longer.
  // False when the file was read to its end, or a read failed. A Piece that
  // holds a block with room enough is read into it (no fresh memory a
  // piece).
  bool Next(size_t Want, TxxFilePiece& Piece);
  // Whether the file held another number of bytes than its size said (as
  // TxxFileBytes::SizeChanged), known once the last piece was read.
  bool SizeChanged() const { return Changed; }
  // Reads the Size bytes at Offset again, as a piece given by Next was;
  // false when they cannot all be read.
  bool Reread(uint64_t Offset, size_t Size, bool Last, TxxFilePiece& Piece);

 private:
  bool ReadInto(char* To, size_t Want, size_t& Got);
  void* File = nullptr;
  const char* Fail = nullptr;
  uint32_t Code = 0;
  uint64_t Total = 0;
  uint64_t Pos = 0;     // of the next byte Next reads
  bool Moved = false;   // a reread moved the file's position
  bool Changed = false;
  bool Ended = false;
  std::string Carry;    // bytes read past the last piece's cut
};

class TxxDocLines {
 public:
  TxxDocLines() = default;
  TxxDocLines(const TxxDocLines&) = delete;
  TxxDocLines& operator=(const TxxDocLines&) = delete;

  // Takes over Size bytes at Data and splits them into lines, in place, no
  // byte moved: a line ends at CR, at LF, or at the pair CR LF (one end); LF
  // CR is two ends with an empty line between. A last line without an end is
  // a line; an end at the very end adds no empty line. Zero bytes are bytes
  // of their line; the longest tail of zero, ^Z, CR and LF bytes is dropped
  // first. Linear in Size, also for files that use only one kind of line
  // end. A piece of a file that is not its Last (TxxFilePieces) keeps its
  // tail: the file goes on after it.
  void Assign(std::unique_ptr<char[]> Data, size_t Size, bool Last = true);

  size_t size() const { return Count; }
  bool empty() const { return Count == 0; }
  std::string_view View(size_t i) const {
    const size_t b = StartOf(First + i);
    return std::string_view(Buf.get() + b, EndOf(First + i) - b);
  }
  std::string operator[](size_t i) const { return std::string(View(i)); }
  size_t Length(size_t i) const { return EndOf(First + i) - StartOf(First + i); }

  // A documents file's own lines: the first line is taken off as its header,
  // and the documents end at the first line that begins with "EOF" (true
  // when there is one).
  bool TakeHeader(std::string& Header);
  // Keeps the lines before the first that begins with "EOF"; true when there
  // is one.
  bool EndAtEof();

  // Drops the first line.
  void PopFront();
  // Keeps only the first n lines.
  void Truncate(size_t n);
  // Gives up the buffer, for the next piece to be read into; no lines stay.
  std::unique_ptr<char[]> TakeBuffer();

 private:
  // Line k runs from StartOf(k) to its end, EndLenOf(k + 1) bytes before the
  // next line's start: the lines stay where the file has them, line ends and
  // all, so the split moves no byte. Each entry holds where a line starts
  // and, in its top two bits, the length of the line end before it (0, 1 or
  // 2). The entries of a file below 1 GB take four bytes each, half of a
  // 64-bit one; a million documents then spare 4 MB.
  static constexpr size_t kNarrowShift = 30;
  static constexpr size_t kNarrowLimit = size_t{1} << kNarrowShift;
  static constexpr unsigned kWideShift = 62;
  size_t StartOf(size_t k) const {
    return Wide ? static_cast<size_t>(WideStart[k] & ((uint64_t{1} << kWideShift) - 1)) : Start[k] & (kNarrowLimit - 1);
  }
  size_t EndLenOf(size_t k) const {
    return Wide ? static_cast<size_t>(WideStart[k] >> kWideShift) : Start[k] >> kNarrowShift;
  }
  size_t EndOf(size_t k) const { return StartOf(k + 1) - EndLenOf(k + 1); }

  std::unique_ptr<char[]> Buf;
  std::vector<uint32_t> Start;
  std::vector<uint64_t> WideStart;
  // The first two lines that begin with "EOF" (counted from the buffer's
  // first line), as many as there are of them up to two.
  size_t Eofs[2] = {0, 0};
  size_t EofsSeen = 0;
  bool Wide = false;
  size_t First = 0;
  size_t Count = 0;
};

#endif  // JX_MAIN_DOCLINES_H
