// The tag dictionary's INI file, read whole into memory once and then only
// looked up. Names of sections and keys match regardless of letter case, by
// the ANSI code page (Windows-1251) case mapping.
#ifndef JX_ZVEN_ZVENINI_H
#define JX_ZVEN_ZVENINI_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class TxxZvenIni {
 public:
  struct TSection {
    int32_t LineCount = 0;                               // lines that belong to it, keys or not
    std::unordered_map<std::string, std::string> Keys;  // folded key name -> value
  };

  // An empty dictionary.
  TxxZvenIni() = default;

  // Reads the whole file FileName (ANSI path). A file that does not exist, or
  // whose directory does not exist, gives an empty dictionary; a file that
  // exists but cannot be opened or read throws EOSError.
  explicit TxxZvenIni(const std::string& FileName);

  // Replaces the contents with the INI text Text (a zero byte ends it).
  void LoadFromText(std::string_view Text);

  // The section named Name, or null when there is none or it has no lines.
  // When a name occurs more than once only its last occurrence is seen.
  const TSection* FindSection(const std::string& Name) const;
  bool SectionExists(const std::string& Name) const { return FindSection(Name) != nullptr; }

  // The value of Key in Section, or null when the key is not there.
  static const std::string* FindKey(const TSection& Section, const std::string& Key);

  bool ValueExists(const std::string& Section, const std::string& Key) const;
  std::string ReadString(const std::string& Section, const std::string& Key, const std::string& Default) const;
  // The value read as an integer (TryStrToInt); Default when absent or unreadable.
  int32_t ReadInteger(const std::string& Section, const std::string& Key, int32_t Default) const;

  size_t SectionCount() const { return Sections.size(); }
  // Every section by its folded name, those without lines included.
  const std::unordered_map<std::string, TSection>& AllSections() const { return Sections; }

  // Name folded to the form sections and keys are stored under.
  static std::string FoldName(std::string_view Name);
  static unsigned char FoldChar(unsigned char Ch);

 private:
  std::unordered_map<std::string, TSection> Sections;  // folded name -> section
};

#endif  // JX_ZVEN_ZVENINI_H
