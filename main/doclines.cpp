#include "main/doclines.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "main/oscall.h"

namespace {

// Position of the first c in [From, End) of Buf, End when there is none.
size_t FindChar(const char* Buf, size_t From, size_t End, char c) {
  const void* hit = std::memchr(Buf + From, c, End - From);
  return hit ? static_cast<size_t>(static_cast<const char*>(hit) - Buf) : End;
}

bool IsTailByte(char c) { return c == '\0' || c == '\x1A' || c == '\r' || c == '\n'; }

// The step that failed, with the system's error read before anything else
// can touch it.
TxxFileBytes Failure(const char* Step) {
  TxxFileBytes r;
  r.Failed = Step;
  r.Error = GetLastError();
  return r;
}

}  // namespace

TxxFileBytes ReadWholeFile(const std::string& Path) {
  HANDLE h = CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return Failure("cannot open ");
  oscall::TxxHandle File(h);
  DWORD High = 0;
  SetLastError(NO_ERROR);
  const DWORD Low = GetFileSize(File.H, &High);
  if (Low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return Failure("cannot read ");
  const uint64_t Size = (static_cast<uint64_t>(High) << 32) | Low;
  if (Size >= SIZE_MAX) throw std::bad_alloc();
  TxxFileBytes r;
  r.Data.reset(new char[static_cast<size_t>(Size) + 1]);
  // One byte more than the size is asked for, to notice a file that grows.
  size_t Got = 0;
  for (;;) {
    const size_t Want = static_cast<size_t>(Size) + 1 - Got;
    if (Want == 0) break;
    DWORD Read = 0;
    if (!ReadFile(File.H, r.Data.get() + Got, static_cast<DWORD>(std::min<size_t>(Want, 0x40000000)), &Read,
                  nullptr))
      return Failure("cannot read ");
    if (Read == 0) break;
    Got += Read;
  }
  r.SizeChanged = Got != Size;
  r.Size = std::min<size_t>(Got, static_cast<size_t>(Size));
  r.Data[r.Size] = '\0';
  return r;
}

TxxFilePieces::TxxFilePieces(const std::string& Path) {
  HANDLE h = CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const TxxFileBytes Why = Failure("cannot open ");
    Fail = Why.Failed;
    Code = Why.Error;
    return;
  }
  File = h;
  DWORD High = 0;
  SetLastError(NO_ERROR);
  const DWORD Low = GetFileSize(h, &High);
  if (Low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
    Code = GetLastError();
    Fail = "cannot read ";
    return;
  }
  Total = (static_cast<uint64_t>(High) << 32) | Low;
}

TxxFilePieces::~TxxFilePieces() {
  if (File) CloseHandle(File);
}

bool TxxFilePieces::ReadInto(char* To, size_t Want, size_t& Got) {
  Got = 0;
  while (Got < Want) {
    DWORD Read = 0;
    if (!ReadFile(File, To + Got, static_cast<DWORD>(std::min<size_t>(Want - Got, 0x40000000)), &Read, nullptr)) {
      Code = GetLastError();
      Fail = "cannot read ";
      return false;
    }
    if (Read == 0) break;
    Got += Read;
  }
  return true;
}

bool TxxFilePieces::Next(size_t Want, TxxFilePiece& Piece) {
  if (Fail || Ended) return false;
  if (Moved) {
    LONG High = static_cast<LONG>(Pos >> 32);
    SetLastError(NO_ERROR);
    if (SetFilePointer(File, static_cast<LONG>(Pos & 0xFFFFFFFF), &High, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
      Code = GetLastError();
      Fail = "cannot read ";
      return false;
    }
    Moved = false;
  }
  if (Want == 0) Want = 1;
  size_t Cap = Carry.size() + Want + 1;
  std::unique_ptr<char[]> Buf;
  if (Piece.Data && Piece.Capacity >= Cap) {
    Buf = std::move(Piece.Data);
    Cap = Piece.Capacity;
  } else {
    Buf.reset(new char[Cap]);
  }
  size_t Len = Carry.size();
  std::memcpy(Buf.get(), Carry.data(), Len);
  const uint64_t Offset = Pos - Len;
  Carry.clear();
  size_t Clean = 0;  // no line end lies before it
  for (;;) {
    // As ReadWholeFile: one byte more than the size, to notice a file that
    // grows.
    const size_t Ask = static_cast<size_t>(std::min<uint64_t>(Want, Total + 1 - Pos));
    if (Cap - 1 - Len < Ask) {
      const size_t Wide = std::max(2 * Cap, Len + Ask + 1);
      std::unique_ptr<char[]> Wider(new char[Wide]);
      std::memcpy(Wider.get(), Buf.get(), Len);
      Buf = std::move(Wider);
      Cap = Wide;
    }
    size_t Got = 0;
    if (!ReadInto(Buf.get() + Len, Ask, Got)) return false;
    Len += Got;
    Pos += Got;
    if (Got < Ask || Pos > Total) {
      Ended = true;
      Changed = Pos != Total;
      if (Pos > Total) Len -= static_cast<size_t>(Pos - Total);
      break;
    }
    // The cut: after the last line end that a byte other than a tail byte
    // follows, which closes the lines before it whatever comes after.
    size_t q = Len;
    while (q > Clean && IsTailByte(Buf[q - 1])) --q;
    const size_t Solid = q;
    while (q > Clean && Buf[q - 1] != '\r' && Buf[q - 1] != '\n') --q;
    if (q > Clean) {
      Carry.assign(Buf.get() + q, Len - q);
      Len = q;
      break;
    }
    if (Solid > Clean) Clean = Solid;
  }
  Buf[Len] = '\0';
  Piece.Data = std::move(Buf);
  Piece.Capacity = Cap;
  Piece.Size = Len;
  Piece.Offset = Offset;
  Piece.Last = Ended;
  return true;
}

bool TxxFilePieces::Reread(uint64_t Offset, size_t Size, bool Last, TxxFilePiece& Piece) {
  if (!File) return false;
  LONG High = static_cast<LONG>(Offset >> 32);
  Moved = true;
  SetLastError(NO_ERROR);
  if (SetFilePointer(File, static_cast<LONG>(Offset & 0xFFFFFFFF), &High, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR)
    return false;
  if (!Piece.Data || Piece.Capacity < Size + 1) {
    Piece.Data.reset(new char[Size + 1]);
    Piece.Capacity = Size + 1;
  }
  size_t Got = 0;
  if (!ReadInto(Piece.Data.get(), Size, Got) || Got != Size) return false;
  Piece.Data[Size] = '\0';
  Piece.Size = Size;
  Piece.Offset = Offset;
  Piece.Last = Last;
  return true;
}

void TxxDocLines::Assign(std::unique_ptr<char[]> Data, size_t Size, bool Last) {
  Buf = std::move(Data);
  Start.clear();
  WideStart.clear();
  EofsSeen = 0;
  First = 0;
  Count = 0;
  char* b = Buf.get();
  // Padding with zero bytes, a closing ^Z and blank lines at the end hold no
  // documents; a zero byte anywhere else is a byte of its line, so that no
  // document after it goes missing.
  size_t End = b ? Size : 0;
  while (Last && End > 0 && IsTailByte(b[End - 1])) --End;

  Wide = End >= kNarrowLimit;
  size_t Lines = 0;
  // Where the line after the last pushed starts, with the length of the end
  // before it.
  auto push = [this, &Lines](size_t at, size_t EndLen) {
    if (Wide)
      WideStart.push_back(static_cast<uint64_t>(at) | static_cast<uint64_t>(EndLen) << kWideShift);
    else
      Start.push_back(static_cast<uint32_t>(at | EndLen << kNarrowShift));
    ++Lines;
  };
  if (Wide)
    WideStart.push_back(0);
  else
    Start.push_back(0);
  size_t p = 0;  // where the next line's bytes are
  // The next CR and LF are remembered until passed, so a file with only one
  // kind of line end is not searched to its end once per line.
  size_t NextCR = 0, NextLF = 0;
  bool HaveCR = false, HaveLF = false;
  while (p < End) {
    if (!HaveCR || NextCR < p) {
      NextCR = FindChar(b, p, End, '\r');
      HaveCR = true;
    }
    if (!HaveLF || NextLF < p) {
      NextLF = FindChar(b, p, End, '\n');
      HaveLF = true;
    }
    const size_t e = NextCR < NextLF ? NextCR : NextLF;
    // Noted while its bytes are at hand, for EndAtEof.
    if (EofsSeen < 2 && e - p >= 3 && b[p] == 'E' && b[p + 1] == 'O' && b[p + 2] == 'F') Eofs[EofsSeen++] = Lines;
    if (e >= End) {
      push(End, 0);
      break;
    }
    p = e + 1;
    if (b[e] == '\r' && p < End && b[p] == '\n') ++p;
    push(p, p - e);
  }
  Count = Lines;
  Start.shrink_to_fit();
  WideStart.shrink_to_fit();
}

bool TxxDocLines::TakeHeader(std::string& Header) {
  Header.clear();
  if (Count == 0) return false;
  Header.assign(View(0));
  PopFront();
  return EndAtEof();
}

bool TxxDocLines::EndAtEof() {
  // The first lines that begin with "EOF" were noted by the split; only past
  // the second of them must the lines be looked at again.
  for (size_t k = 0; k < EofsSeen; ++k) {
    if (Eofs[k] < First) continue;
    if (Eofs[k] - First >= Count) return false;
    Truncate(Eofs[k] - First);
    return true;
  }
  if (EofsSeen < 2) return false;
  for (size_t i = 0; i < Count; ++i) {
    if (View(i).substr(0, 3) == "EOF") {
      Truncate(i);
      return true;
    }
  }
  return false;
}

void TxxDocLines::PopFront() {
  if (Count == 0) return;
  ++First;
  --Count;
}

std::unique_ptr<char[]> TxxDocLines::TakeBuffer() {
  Start.clear();
  WideStart.clear();
  EofsSeen = 0;
  First = 0;
  Count = 0;
  return std::move(Buf);
}

void TxxDocLines::Truncate(size_t n) {
  if (n < Count) Count = n;
}
