#include "main/namemask.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "main/smallcopy.h"
#include "xxlib/xxerror.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of decimal digits at Pos; saturates so that a silly mask cannot
// overflow (the value only ever meets small limits).
size_t ReadNumber(const std::string& s, size_t& Pos) {
  size_t v = 0;
  while (Pos < s.size() && IsDigit(s[Pos])) {
    // The last value let through is 99999999, so the result stays at or below 999999999 and fits
    // 32 bits; further digits are skipped but still consumed.
    if (v < 100000000) v = v * 10 + static_cast<size_t>(s[Pos] - '0');
    ++Pos;
  }
  return v;
}

[[noreturn]] void BadMask(const std::string& Mask) {
  throw Exception("invalid item name mask \"" + Mask + "\"");
}

// Where the text goes: a string, or a caller's buffer of at least Limit
// bytes.
struct TBufferOut {
  char* P;
  size_t N = 0;
  size_t size() const { return N; }
  void append(size_t Count, char c) {
    std::memset(P + N, c, Count);
    N += Count;
  }
  void append(const char* s, size_t Count) {
    SmallCopy(P + N, s, Count);
    N += Count;
  }
};

// Appends Count copies of c, or fewer when Out would grow past Limit.
template <class TOut>
void AppendFill(TOut& Out, size_t Count, char c, size_t Limit) {
  if (Count == 0 || Out.size() >= Limit) return;
  Out.append(std::min(Count, Limit - Out.size()), c);
}

template <class TOut>
void AppendText(TOut& Out, std::string_view Text, size_t Len, size_t Limit) {
  if (Out.size() >= Limit) return;
  Out.append(Text.data(), std::min(Len, Limit - Out.size()));
}

}  // namespace

TxxNameMask::TxxNameMask(const std::string& Mask) : Text(Mask) {
  size_t NextArg = 0;
  size_t i = 0;
  const size_t n = Mask.size();
  // Literal characters in a row make one piece.
  auto literal = [&](char c) {
    if (Pieces.empty() || !Pieces.back().Literal) {
      TPiece p;
      p.Literal = true;
      Pieces.push_back(p);
    }
    Pieces.back().Chars += c;
  };
  while (i < n) {
    const char c = Mask[i];
    if (c != '%') {
      literal(c);
      ++i;
      continue;
    }
    ++i;
    if (i >= n) break;
    if (Mask[i] == '%') {
      literal('%');
      ++i;
      continue;
    }

    // Digits are an index when a colon follows, else the width.
    TPiece p;
    p.Index = NextArg;
    if (IsDigit(Mask[i])) {
      size_t v = ReadNumber(Mask, i);
      if (i >= n) break;
      if (Mask[i] == ':') {
        p.Index = v;
        ++i;
      } else {
        p.HasWidth = true;
        p.Width = v;
      }
    }
    if (!p.HasWidth) {
      if (i < n && Mask[i] == '-') {
        p.LeftAlign = true;
        ++i;
      }
      if (i < n && Mask[i] == '*') {
        Bad = true;
        return;
      }
      if (i < n && IsDigit(Mask[i])) {
        p.HasWidth = true;
        p.Width = ReadNumber(Mask, i);
      }
    }
    if (i >= n) break;
    if (Mask[i] == '.') {
      ++i;
      if (i < n && Mask[i] == '*') {
        Bad = true;
        return;
      }
      p.HasPrec = true;
      p.Prec = ReadNumber(Mask, i);
      if (i >= n) break;
    }
    if ((Mask[i] != 's' && Mask[i] != 'S') || p.Index >= NameMaskArgCount) {
      Bad = true;
      return;
    }
    ++i;
    NextArg = p.Index + 1;
    UsedArgs |= 1u << p.Index;
    Pieces.push_back(p);
  }
}

template <class TOut>
void TxxNameMask::Write(TOut& Out, const std::string_view (&Args)[NameMaskArgCount], size_t Limit) const {
  if (Bad) BadMask(Text);
  for (const TPiece& p : Pieces) {
    if (p.Literal) {
      AppendText(Out, p.Chars, p.Chars.size(), Limit);
      continue;
    }
    const std::string_view Arg = Args[p.Index];
    size_t Len = p.HasPrec ? std::min(p.Prec, Arg.size()) : Arg.size();
    size_t Pad = p.HasWidth && p.Width > Len ? p.Width - Len : 0;
    if (!p.LeftAlign) AppendFill(Out, Pad, ' ', Limit);
    AppendText(Out, Arg, Len, Limit);
    if (p.LeftAlign) AppendFill(Out, Pad, ' ', Limit);
  }
}

size_t TxxNameMask::Format(char* Out, const std::string_view (&Args)[NameMaskArgCount], size_t Limit) const {
  TBufferOut Buf{Out};
  Write(Buf, Args, Limit);
  return Buf.N;
}

void TxxNameMask::Format(std::string& Out, const std::string_view (&Args)[NameMaskArgCount], size_t Limit) const {
  Out.clear();
  Write(Out, Args, Limit);
}

namespace {

// The arguments as the prepared mask takes them.
void Views(const std::string (&Args)[NameMaskArgCount], std::string_view (&Out)[NameMaskArgCount]) {
  for (int k = 0; k < NameMaskArgCount; ++k) Out[k] = Args[k];
}

}  // namespace

std::string FormatNameMask(const std::string& Mask, const std::string (&Args)[NameMaskArgCount], size_t Limit) {
  std::string_view Views5[NameMaskArgCount];
  Views(Args, Views5);
  std::string Out;
  TxxNameMask(Mask).Format(Out, Views5, Limit);
  return Out;
}

size_t FormatNameMask(char* Out, const std::string& Mask, const std::string (&Args)[NameMaskArgCount], size_t Limit) {
  std::string_view Views5[NameMaskArgCount];
  Views(Args, Views5);
  return TxxNameMask(Mask).Format(Out, Views5, Limit);
}
