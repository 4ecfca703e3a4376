// The dictionary file is small and read once per opened documents file, so it
// is taken whole into memory and parsed there; lookups then go through hash
// tables and never touch the text again.
#include "zven/zvenini.h"

#include <windows.h>

#include <vector>

#include "xxlib/xxerror.h"
#include "xxlib/xxstr.h"

namespace {

// Windows-1251 upper case to lower case: ASCII, А..Я, Ё and the other
// Cyrillic capitals of the page (Ђ Ѓ Љ Њ Ќ Ћ Џ Ў Ј Ґ Є Ї І Ѕ).
struct TFoldTable {
  unsigned char Map[256];
  TFoldTable() {
    for (int c = 0; c < 256; ++c) Map[c] = static_cast<unsigned char>(c);
    for (int c = 'A'; c <= 'Z'; ++c) Map[c] = static_cast<unsigned char>(c + 32);
    for (int c = 0xC0; c <= 0xDF; ++c) Map[c] = static_cast<unsigned char>(c + 32);
    static const unsigned char kPairs[][2] = {
        {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F},
        {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3},
        {0xBD, 0xBE}};
    for (const auto& p : kPairs) Map[p[0]] = p[1];
  }
};

const TFoldTable& Fold() {
  static const TFoldTable t;
  return t;
}

bool IsTrimmed(char ch) { return static_cast<unsigned char>(ch) <= 32; }

std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsTrimmed(s[b])) ++b;
  while (e > b && IsTrimmed(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool NotFound(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

struct THandleCloser {
  HANDLE H;
  ~THandleCloser() { CloseHandle(H); }
};

}  // namespace

std::string TxxZvenIni::FoldName(std::string_view Name) {
  const unsigned char* map = Fold().Map;
  std::string out(Name);
  for (char& ch : out) ch = static_cast<char>(map[static_cast<unsigned char>(ch)]);
  return out;
}

unsigned char TxxZvenIni::FoldChar(unsigned char Ch) { return Fold().Map[Ch]; }

TxxZvenIni::TxxZvenIni(const std::string& FileName) {
  HANDLE h = CreateFileA(FileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (NotFound(code)) return;  // no dictionary: every tag is unknown
    throw EOSError("Cannot open the tag dictionary " + FileName, code);
  }
  THandleCloser closer{h};
  // The size is only a hint: the file is read to its end, whatever it holds
  // by then.
  DWORD high = 0;
  DWORD low = GetFileSize(h, &high);
  std::string text;
  if (low != INVALID_FILE_SIZE && high == 0 && low <= (64u << 20)) text.reserve(low);
  std::vector<char> chunk(65536);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr))
      throw EOSError("Cannot read the tag dictionary " + FileName, GetLastError());
    if (got == 0) break;
    text.append(chunk.data(), got);
    if (text.size() > 0x7FFFFFFFu)
      throw EOSError("The tag dictionary is too large: " + FileName, ERROR_NOT_ENOUGH_MEMORY);
  }
  LoadFromText(text);
}

void TxxZvenIni::LoadFromText(std::string_view Text) {
  Sections.clear();
  size_t end = Text.find('\0');
  if (end != std::string_view::npos) Text = Text.substr(0, end);
  TSection* current = nullptr;
  size_t pos = 0;
  while (pos < Text.size()) {
    // CR, LF and CR LF all end a line; the empty lines between a CR and its
    // LF are dropped below like any other empty line.
    size_t eol = Text.find_first_of("\r\n", pos);
    if (eol == std::string_view::npos) eol = Text.size();
    std::string_view line = TrimView(Text.substr(pos, eol - pos));
    pos = eol + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // A later section of the same name hides the earlier one entirely.
      TSection& s = Sections[FoldName(TrimView(line.substr(1, line.size() - 2)))];
      s = TSection();
      current = &s;
      continue;
    }
    if (current == nullptr) continue;  // before the first section
    ++current->LineCount;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    current->Keys[FoldName(TrimView(line.substr(0, eq)))] = std::string(TrimView(line.substr(eq + 1)));
  }
}

const TxxZvenIni::TSection* TxxZvenIni::FindSection(const std::string& Name) const {
  auto it = Sections.find(FoldName(Name));
  if (it == Sections.end() || it->second.LineCount == 0) return nullptr;
  return &it->second;
}

const std::string* TxxZvenIni::FindKey(const TSection& Section, const std::string& Key) {
  auto it = Section.Keys.find(FoldName(Key));
  return it == Section.Keys.end() ? nullptr : &it->second;
}

bool TxxZvenIni::ValueExists(const std::string& Section, const std::string& Key) const {
  const TSection* s = FindSection(Section);
  return s != nullptr && FindKey(*s, Key) != nullptr;
}

std::string TxxZvenIni::ReadString(const std::string& Section, const std::string& Key,
                                   const std::string& Default) const {
  const TSection* s = FindSection(Section);
  const std::string* v = s ? FindKey(*s, Key) : nullptr;
  return v ? *v : Default;
}

int32_t TxxZvenIni::ReadInteger(const std::string& Section, const std::string& Key, int32_t Default) const {
  const TSection* s = FindSection(Section);
  const std::string* v = s ? FindKey(*s, Key) : nullptr;
  return v ? StrToIntDef(*v, Default) : Default;
}
