#include "main/namemask.h"

#include <algorithm>
#include <cstring>

#include "xxlib/xxerror.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of decimal digits at Pos; saturates so that a silly mask cannot
// overflow (the value only ever meets small limits).
size_t ReadNumber(const std::string& s, size_t& Pos) {
  size_t v = 0;
  while (Pos < s.size() && IsDigit(s[Pos])) {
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
    if (Count != 0) std::memcpy(P + N, s, Count);
    N += Count;
  }
};

void AppendChar(std::string& Out, char c) { Out += c; }
void AppendChar(TBufferOut& Out, char c) { Out.P[Out.N++] = c; }

// Appends Count copies of c, or fewer when Out would grow past Limit.
template <class TOut>
void AppendFill(TOut& Out, size_t Count, char c, size_t Limit) {
  if (Out.size() >= Limit) return;
  Out.append(std::min(Count, Limit - Out.size()), c);
}

template <class TOut>
void AppendText(TOut& Out, const std::string& Text, size_t Len, size_t Limit) {
  if (Out.size() >= Limit) return;
  Out.append(Text.data(), std::min(Len, Limit - Out.size()));
}

template <class TOut>
void Format(TOut& Out, const std::string& Mask, const std::string (&Args)[NameMaskArgCount], size_t Limit);

}  // namespace

std::string FormatNameMask(const std::string& Mask, const std::string (&Args)[NameMaskArgCount], size_t Limit) {
  std::string Out;
  Format(Out, Mask, Args, Limit);
  return Out;
}

size_t FormatNameMask(char* Out, const std::string& Mask, const std::string (&Args)[NameMaskArgCount], size_t Limit) {
  TBufferOut Buf{Out};
  Format(Buf, Mask, Args, Limit);
  return Buf.N;
}

namespace {

template <class TOut>
void Format(TOut& Out, const std::string& Mask, const std::string (&Args)[NameMaskArgCount], size_t Limit) {
  size_t NextArg = 0;
  size_t i = 0;
  const size_t n = Mask.size();
  while (i < n) {
    const char c = Mask[i];
    if (c != '%') {
      if (Out.size() < Limit) AppendChar(Out, c);
      ++i;
      continue;
    }
    ++i;
    if (i >= n) break;
    if (Mask[i] == '%') {
      if (Out.size() < Limit) AppendChar(Out, '%');
      ++i;
      continue;
    }

    // Digits are an index when a colon follows, else the width.
    size_t Index = NextArg;
    bool LeftAlign = false;
    bool HasWidth = false;
    size_t Width = 0;
    bool HasPrec = false;
    size_t Prec = 0;

    if (IsDigit(Mask[i])) {
      size_t v = ReadNumber(Mask, i);
      if (i >= n) break;
      if (Mask[i] == ':') {
        Index = v;
        ++i;
      } else {
        HasWidth = true;
        Width = v;
      }
    }
    if (!HasWidth) {
      if (i < n && Mask[i] == '-') {
        LeftAlign = true;
        ++i;
      }
      if (i < n && Mask[i] == '*') BadMask(Mask);
      if (i < n && IsDigit(Mask[i])) {
        HasWidth = true;
        Width = ReadNumber(Mask, i);
      }
    }
    if (i >= n) break;
    if (Mask[i] == '.') {
      ++i;
      if (i < n && Mask[i] == '*') BadMask(Mask);
      HasPrec = true;
      Prec = ReadNumber(Mask, i);
      if (i >= n) break;
    }
    if (Mask[i] != 's' && Mask[i] != 'S') BadMask(Mask);
    ++i;
    if (Index >= NameMaskArgCount) BadMask(Mask);
    NextArg = Index + 1;

    const std::string& Arg = Args[Index];
    size_t Len = HasPrec ? std::min(Prec, Arg.size()) : Arg.size();
    size_t Pad = HasWidth && Width > Len ? Width - Len : 0;
    if (!LeftAlign) AppendFill(Out, Pad, ' ', Limit);
    AppendText(Out, Arg, Len, Limit);
    if (LeftAlign) AppendFill(Out, Pad, ' ', Limit);
  }
}

}  // namespace
