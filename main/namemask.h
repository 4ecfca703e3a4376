// The formatter of the panel item names. The mask is a stored setting that
// the user edits, so it is interpreted here by our own small rules and never
// handed to a printf-style function.
#ifndef JX_MAIN_NAMEMASK_H
#define JX_MAIN_NAMEMASK_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Number of arguments a name mask may refer to (indexes 0 to 4).
constexpr int NameMaskArgCount = 5;

// Applies Mask to the five argument texts and returns at most Limit
// characters of the result.
//
// Every character but "%" is copied; "%%" gives one "%". A conversion is "%",
// optionally an argument index (digits and ":"), optionally "-", optionally a
// width (digits), optionally "." and a precision (digits; none read as 0),
// and "s" or "S". A conversion without an index takes the argument after the
// one the previous conversion took (the first takes 0). The precision is the
// most characters taken from the start of the argument; the width pads with
// blanks on the left ("-": on the right) and never cuts. A mask that ends
// inside a conversion ends the output there.
//
// Any other conversion letter, a "*" for the width or precision, or an index
// above 4 raises Exception, wherever it stands in the mask: the whole mask is
// checked even when the output is already Limit characters long.
std::string FormatNameMask(const std::string& Mask, const std::string (&Args)[NameMaskArgCount], size_t Limit);
// The same written into Out, which has room for Limit characters (no zero
// byte is added); returns how many were written.
size_t FormatNameMask(char* Out, const std::string& Mask, const std::string (&Args)[NameMaskArgCount], size_t Limit);

// A name mask taken apart once, for a listing that names many items with
// it: Format gives exactly what FormatNameMask gives for the mask text it was
// built from, and raises the same Exception for a mask it refuses (each time,
// never when built).
class TxxNameMask {
 public:
  explicit TxxNameMask(const std::string& Mask);
  // Written into Out, which has room for Limit characters (no zero byte is
  // added); returns how many were written.
  size_t Format(char* Out, const std::string_view (&Args)[NameMaskArgCount], size_t Limit) const;
  // The same as the text in Out.
  void Format(std::string& Out, const std::string_view (&Args)[NameMaskArgCount], size_t Limit) const;
  // Whether the mask takes argument Index; an argument it never takes may be
  // left empty.
  bool Uses(int Index) const { return (UsedArgs >> Index & 1u) != 0; }

 private:
  // A run of literal characters, or a conversion.
  struct TPiece {
    bool Literal = false;
    std::string Chars;
    size_t Index = 0;
    bool LeftAlign = false, HasWidth = false, HasPrec = false;
    size_t Width = 0, Prec = 0;
  };
  template <class TOut>
  void Write(TOut& Out, const std::string_view (&Args)[NameMaskArgCount], size_t Limit) const;

  std::string Text;  // for the refusal's message
  std::vector<TPiece> Pieces;
  bool Bad = false;  // refused
  unsigned UsedArgs = 0;
};

#endif  // JX_MAIN_NAMEMASK_H
