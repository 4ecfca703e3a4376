// Text of the host's code pages for the terminal and back: the module's
// texts and the dictionary are OEM (866), documents ANSI (1251), the terminal
// UTF-8. The table lookups are for the reports, which convert every field of
// every document; nothing a file holds reaches the terminal unescaped.
#ifndef JX_HOST_TERM_TEXTCONV_H
#define JX_HOST_TERM_TEXTCONV_H

#include <windows.h>

#include <cstddef>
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

// Text for a terminal: every C0 control character and DEL from a file is
// shown escaped («\x1b»), never sent raw; keepLineBreaks leaves LF (line
// ends the caller writes itself) as it is.
std::string TerminalText(std::string_view text, bool keepLineBreaks = false);
// The same appended to out.
void AppendTerminalText(std::string& out, std::string_view text, bool keepLineBreaks = false);

}  // namespace host

#endif  // JX_HOST_TERM_TEXTCONV_H
