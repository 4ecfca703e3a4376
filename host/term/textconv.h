// Text of the host's code pages for the terminal and back: the module's
// texts and the dictionary are OEM (866), documents ANSI (1251), the terminal
// UTF-8. The table lookups are for the reports, which convert every field of
// every document; nothing a file holds reaches the terminal unescaped.
#ifndef JX_HOST_TERM_TEXTCONV_H
#define JX_HOST_TERM_TEXTCONV_H

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Documents, their values and the parser's error texts are ANSI text;
// dictionary descriptions and the module's messages are OEM text.
constexpr UINT CpAnsi = 1251;
constexpr UINT CpOem = 866;

// 8-bit text of the code page to UTF-8 for the terminal, and back (characters
// the page lacks become "?").
std::string ToUtf8(const std::string& text, UINT cp);
std::string FromUtf8(const std::string& text, UINT cp);

// A command-line argument as text of the code page cp (the arguments are
// UTF-8 here and ANSI on Windows).
std::string ArgText(const std::string& arg, UINT cp);

// The lines of a text, split at LF, each without a CR before it; a last
// line without LF counts, an LF at the very end opens none.
std::vector<std::string> TextLines(const std::string& text);

// ToUtf8 appended to out.
void AppendToUtf8(std::string& out, const std::string& text, UINT cp);

// Appends the 8-bit text of code page cp (1251 or 866) as UTF-8.
void AppendUtf8(std::string& out, std::string_view text, UINT cp);
std::string Utf8Of(std::string_view text, UINT cp);

// Appends UTF-8 text as Windows-1251. A character that page lacks becomes
// "?" and is counted in lost; malformed UTF-8 counts the same way.
void AppendCp1251(std::string& out, std::string_view utf8, size_t& lost);

// True when text holds at least one multi-byte UTF-8 sequence and every byte
// from 128 up belongs to a well-formed one: Windows-1251 text almost never
// does, UTF-8 text with Cyrillic always.
bool LooksLikeUtf8(std::string_view text);

// True when some byte of the eight in w is c.
inline bool WordHasByte(uint64_t w, unsigned char c) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  const uint64_t x = w ^ (kOnes * c);
  return ((x - kOnes) & ~x & kHighs) != 0;
}

// True when text is printable ASCII without a quote or a backslash: as a
// JSON string it is itself between quotes, in UTF-8 as in either code page.
inline bool PlainJsonText(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  size_t i = 0;
  bool plain = true;
  for (; plain && i + 8 <= text.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    const uint64_t below32 = (w - kOnes * 0x20) & ~w & kHighs;
    plain = ((w & kHighs) | below32) == 0 && !WordHasByte(w, 0x7F) && !WordHasByte(w, '"') && !WordHasByte(w, '\\');
  }
  for (; plain && i < text.size(); ++i) {
    const unsigned char u = static_cast<unsigned char>(text[i]);
    plain = u >= 0x20 && u < 0x7F && u != '"' && u != '\\';
  }
  return plain;
}

// Text for a terminal: every control character is shown escaped, never sent
// raw -- C0 and DEL as «\x1b», C1 (U+0080 to U+009F) as «\x9b», the code
// point's value either way. text is UTF-8 (cp CP_UTF8), where a byte that
// begins no well-formed sequence is shown the same way («\xff»), or 8-bit
// text of code page cp (1251 or 866), whose bytes are escaped by what the
// page decodes them to, so that the Windows-1251 byte 0x98 (U+0098) shows
// as «\x98» while the page's letters stay. keepLineBreaks leaves line ends
// (LF, and CR before LF) as they are.
std::string TerminalText(std::string_view text, bool keepLineBreaks = false, UINT cp = CP_UTF8);
// The same appended to out.
void AppendTerminalText(std::string& out, std::string_view text, bool keepLineBreaks = false, UINT cp = CP_UTF8);

// True when TerminalText would give the UTF-8 text as it stands.
bool TerminalSafe(std::string_view utf8, bool keepLineBreaks = false);

// UTF-8 text for a terminal that comes in pieces (a stream's writes), line
// ends kept: a CR or a UTF-8 sequence cut at a piece's end waits for the
// next piece, so a cut never shows as an escape. End gives what still waits.
class TTerminalPieces {
 public:
  void Append(std::string& out, std::string_view piece);
  void End(std::string& out);

 private:
  std::string Held;
};

}  // namespace host

#endif  // JX_HOST_TERM_TEXTCONV_H
