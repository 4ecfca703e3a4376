// The tag dictionary's INI reader. Input: the file's bytes.
//
// The reader must agree with a plain line-by-line reading of the INI rules
// kept here (sections, keys, comments, the last occurrence winning, empty
// sections absent), for every section and key named in the text and for
// their case variants; and reading the same bytes from a file must give the
// same dictionary.
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include <windows.h>
#include <winlinux.h>

#include "fuzzcheck.h"
#include "xxlib/xxstr.h"
#include "zven/zvenini.h"

namespace {

// Lines counts each line under the header that is neither blank nor a comment, with or without an
// equals sign, and decides whether the section must be found. Written keeps repeated keys, so it
// can be longer than Keys.
struct ModelSection {
  int32_t Lines = 0;
  std::map<std::string, std::string> Keys;  // folded name -> value
  std::vector<std::string> Written;         // key names as written
};

// Spaces and control bytes go from both ends. The unsigned cast keeps bytes from 128 up from
// comparing as negative and being stripped too.
std::string Strip(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

// Sections by folded name, and every section name as written.
std::map<std::string, ModelSection> ReadModel(const std::string& Text, std::vector<std::string>& Names) {
  std::map<std::string, ModelSection> Sections;
  ModelSection* Cur = nullptr;
  std::string Line;
  auto Take = [&](const std::string& Raw) {
    const std::string L = Strip(Raw);
    if (L.empty() || L[0] == ';') return;
    if (L.size() >= 2 && L.front() == '[' && L.back() == ']') {
      const std::string Name = Strip(L.substr(1, L.size() - 2));
      Names.push_back(Name);
      // A repeated header starts the section afresh: after "[a]", "x=1", "[A]", "y=2" only y is
      // left and Lines is 1. The pointer stays good because inserting into a map doesn't move its
      // elements.
      Cur = &(Sections[TxxZvenIni::FoldName(Name)] = ModelSection());
      return;
    }
    // Lines before the first header belong to no section and are dropped.
    if (!Cur) return;
    // Counted before the search for an equals sign, so a section holding just "foo" is present but
    // has no keys.
    ++Cur->Lines;
    const size_t eq = L.find('=');
    if (eq == std::string::npos) return;
    const std::string Key = Strip(L.substr(0, eq));
    // The first equals sign splits the line: "a=b=c" gives key "a" and value "b=c". A later line
    // with the same folded key replaces the value.
    Cur->Keys[TxxZvenIni::FoldName(Key)] = Strip(L.substr(eq + 1));
    Cur->Written.push_back(Key);
  };
  size_t i = 0;
  // The text ends at its first zero byte, whatever follows.
  const size_t n = Text.find('\0') == std::string::npos ? Text.size() : Text.find('\0');
  while (i < n) {
    const char c = Text[i++];
    if (c == '\r' || c == '\n') {
      Take(Line);
      Line.clear();
      if (c == '\r' && i < n && Text[i] == '\n') ++i;
    } else {
      Line += c;
    }
  }
  // The last line may have no line break after it.
  Take(Line);
  return Sections;
}

// The ASCII letters of a name in the other case: names match regardless of case.
std::string SwapCase(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

// Each name must have an entry in Model, as ReadModel ensures; at() throws if folding the swapped
// case gives a different name.
void Compare(const TxxZvenIni& Ini, const std::map<std::string, ModelSection>& Model,
             const std::vector<std::string>& Names) {
  size_t Present = 0;
  for (const auto& [Folded, S] : Model) Present += S.Lines > 0;
  // This is only a lower bound, so LLVMFuzzerTestOneInput compares the two readers' counts with
  // each other as well.
  FUZZ_CHECK(Ini.SectionCount() >= Present);
  for (const std::string& Written : Names) {
    for (const std::string& Name : {Written, SwapCase(Written)}) {
      const ModelSection& S = Model.at(TxxZvenIni::FoldName(Name));
      const TxxZvenIni::TSection* Found = Ini.FindSection(Name);
      FUZZ_CHECK((Found != nullptr) == (S.Lines > 0));
      FUZZ_CHECK(Ini.SectionExists(Name) == (S.Lines > 0));
      if (!Found) {
        FUZZ_CHECK(!Ini.ValueExists(Name, "x"));
        continue;
      }
      FUZZ_CHECK(Found->LineCount == S.Lines);
      FUZZ_CHECK(Found->Keys.size() == S.Keys.size());
      for (const std::string& KeyWritten : S.Written) {
        for (const std::string& Key : {KeyWritten, SwapCase(KeyWritten)}) {
          const std::string& V = S.Keys.at(TxxZvenIni::FoldName(Key));
          FUZZ_CHECK(Ini.ValueExists(Name, Key));
          // The fallback can't be mistaken for a stored value, since Strip leaves no value
          // starting with byte 1. The absent key below relies on the same rule for keys.
          FUZZ_CHECK(Ini.ReadString(Name, Key, "\x01") == V);
          const std::string* p = TxxZvenIni::FindKey(*Found, Key);
          FUZZ_CHECK(p && *p == V);
          int32_t Num = 0;
          // Text that isn't a number must give the fallback: "abc" reads as -12345.
          const int32_t Expect = TryStrToInt(V, Num) ? Num : -12345;
          FUZZ_CHECK(Ini.ReadInteger(Name, Key, -12345) == Expect);
        }
      }
      const std::string Absent = "\x01no such key";
      FUZZ_CHECK(!Ini.ValueExists(Name, Absent));
      FUZZ_CHECK(Ini.ReadString(Name, Absent, "dflt") == "dflt");
      FUZZ_CHECK(Ini.ReadInteger(Name, Absent, 77) == 77);
    }
  }
}

// The file is made on the first call and reused for every later input. The result holds the DOS
// path for the reader and the Unix path for writing, joined by a bar.
const std::string& TempFile() {
  static const std::string Path = [] {
    char unixName[] = "/tmp/jx-fuzz-ini-XXXXXX";
    const int fd = mkstemp(unixName);
    FUZZ_CHECK(fd >= 0);
    close(fd);
    // Static because the exit handler captures nothing and runs after this function has returned.
    static std::string Unix = unixName;
    std::atexit([] { unlink(Unix.c_str()); });
    char dos[1024];
    const DWORD n = WinUnixToDosPath(unixName, dos, sizeof dos);
    FUZZ_CHECK(n > 0 && n < sizeof dos);
    return std::string(dos, n) + "|" + Unix;
  }();
  return Path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string Text(fuzz::Bytes(data, size));
  TxxZvenIni Ini;
  Ini.LoadFromText(Text);
  std::vector<std::string> Names;
  const auto Model = ReadModel(Text, Names);
  Compare(Ini, Model, Names);

  for (const std::string& Name : Names) {
    const std::string f = TxxZvenIni::FoldName(Name);
    FUZZ_CHECK(f.size() == Name.size());
    FUZZ_CHECK(TxxZvenIni::FoldName(f) == f);
    FUZZ_CHECK(TxxZvenIni::FoldName(SwapCase(Name)) == f);
  }

  // The same bytes from a file.
  const std::string& Paths = TempFile();
  const size_t bar = Paths.find('|');
  {
    // The inner block closes the stream, so all bytes are written out before the reader opens the
    // file. Truncating removes what a longer earlier input left.
    std::ofstream out(Paths.substr(bar + 1), std::ios::binary | std::ios::trunc);
    out.write(Text.data(), static_cast<std::streamsize>(Text.size()));
  }
  const TxxZvenIni FromFile(Paths.substr(0, bar));
  Compare(FromFile, Model, Names);
  FUZZ_CHECK(FromFile.SectionCount() == Ini.SectionCount());
  return 0;
}
