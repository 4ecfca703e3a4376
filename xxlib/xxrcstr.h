// A shared, immutable 8-bit string: copying one is a count increment, not a
// copy of the text. Descriptions taken from the tag dictionary are handed to
// every parsed tag, most of them unchanged from one line to the next, and the
// same text is then shared rather than copied each time. The count is not
// atomic: a string and its copies stay within one thread.
#ifndef JX_XXLIB_XXRCSTR_H
#define JX_XXLIB_XXRCSTR_H

#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace xx {

class RcStr {
 public:
  RcStr() noexcept = default;
  RcStr(const std::string& s) : P(s.empty() ? nullptr : new TRep{1, s}) {}          // NOLINT: implicit by design
  RcStr(std::string&& s) : P(s.empty() ? nullptr : new TRep{1, std::move(s)}) {}    // NOLINT
  RcStr(const char* s) : RcStr(std::string(s ? s : "")) {}                          // NOLINT
  RcStr(std::string_view s) : P(s.empty() ? nullptr : new TRep{1, std::string(s)}) {}  // NOLINT
  RcStr(const RcStr& o) noexcept : P(o.P) {
    if (P) ++P->Refs;
  }
  RcStr(RcStr&& o) noexcept : P(o.P) { o.P = nullptr; }
  ~RcStr() { Release(); }

  RcStr& operator=(const RcStr& o) noexcept {
    // The same text held already, the usual case for a reused record, costs
    // nothing.
    if (P != o.P) {
      if (o.P) ++o.P->Refs;
      Release();
      P = o.P;
    }
    return *this;
  }
  RcStr& operator=(RcStr&& o) noexcept {
    if (this != &o) {
      Release();
      P = o.P;
      o.P = nullptr;
    }
    return *this;
  }
  RcStr& operator=(const std::string& s) { return *this = RcStr(s); }
  RcStr& operator=(std::string&& s) { return *this = RcStr(std::move(s)); }
  RcStr& operator=(const char* s) { return *this = RcStr(s); }

  operator const std::string&() const noexcept { return str(); }  // NOLINT: implicit by design
  const std::string& str() const noexcept { return P ? P->Text : EmptyText(); }

  bool empty() const noexcept { return P == nullptr; }
  size_t size() const noexcept { return P ? P->Text.size() : 0; }
  size_t length() const noexcept { return size(); }
  const char* c_str() const noexcept { return P ? P->Text.c_str() : ""; }
  const char* data() const noexcept { return c_str(); }
  void clear() noexcept { Release(); }

  // True when both hold the very same shared text (equal texts made apart
  // are not the same).
  bool SameAs(const RcStr& o) const noexcept { return P == o.P; }

 private:
  struct TRep {
    size_t Refs;
    std::string Text;  // never empty: the empty string is a null pointer
  };

  void Release() noexcept {
    TRep* p = P;
    P = nullptr;
    if (p != nullptr && --p->Refs == 0) Free(p);
  }
  // Out of line: the last release is rare, and the compiler then does not
  // mistake a later release of a copy for a use after the free.
  static void Free(TRep* p) noexcept;
  static const std::string& EmptyText() noexcept;

  TRep* P = nullptr;
};

inline bool operator==(const RcStr& a, const RcStr& b) noexcept { return a.SameAs(b) || a.str() == b.str(); }
inline bool operator!=(const RcStr& a, const RcStr& b) noexcept { return !(a == b); }
inline bool operator==(const RcStr& a, const std::string& b) noexcept { return a.str() == b; }
inline bool operator==(const std::string& a, const RcStr& b) noexcept { return a == b.str(); }
inline bool operator!=(const RcStr& a, const std::string& b) noexcept { return a.str() != b; }
inline bool operator!=(const std::string& a, const RcStr& b) noexcept { return a != b.str(); }
inline bool operator==(const RcStr& a, const char* b) noexcept { return a.str() == (b ? b : ""); }
inline bool operator==(const char* a, const RcStr& b) noexcept { return b == a; }
inline bool operator!=(const RcStr& a, const char* b) noexcept { return !(a == b); }
inline bool operator!=(const char* a, const RcStr& b) noexcept { return !(b == a); }
inline bool operator<(const RcStr& a, const RcStr& b) noexcept { return a.str() < b.str(); }

inline std::string operator+(const RcStr& a, const std::string& b) { return a.str() + b; }
inline std::string operator+(const std::string& a, const RcStr& b) { return a + b.str(); }
inline std::string operator+(const RcStr& a, const char* b) { return a.str() + b; }
inline std::string operator+(const char* a, const RcStr& b) { return a + b.str(); }

// Printing (test messages); a template, so the module itself never pulls in
// the stream library.
template <class Char, class Traits>
std::basic_ostream<Char, Traits>& operator<<(std::basic_ostream<Char, Traits>& os, const RcStr& s) {
  return os << s.str();
}

}  // namespace xx

#endif  // JX_XXLIB_XXRCSTR_H
