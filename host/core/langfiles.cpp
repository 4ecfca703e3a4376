/*
 * Picks a module's language or help file and takes the messages, help topics and head lines out of
 * such texts. ChooseLangFile lists and sorts a folder, then asks LanguageOf about each candidate;
 * LanguageOf and PluginContentsOf both rest on ControlLine. ParseLng and HelpTopic work on a text
 * already in memory, and nothing is kept between calls.
 */
#include "host/core/langfiles.h"

#include <algorithm>
#include <cctype>

#include "host/term/files.h"
#include "host/term/textconv.h"

namespace host {

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Language and file names are ASCII; letters of other pages compare as they
// stand.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The name must be longer than the extension, so a file called just ".lng" does not count.
bool HasExt(const std::string& name, const std::string& ext) {
  return name.size() > ext.size() && SameText(name.substr(name.size() - ext.size()), ext);
}

}  // namespace

namespace {

// The value of a control line ".Tag=value" of the text's head.
std::string ControlLine(const std::string& text, const std::string& tag) {
  for (const auto& line : TextLines(text)) {
    if (line.compare(0, 9, "@Contents") == 0) break;
    if (line.compare(0, tag.size(), tag) == 0) return line.substr(tag.size());
  }
  return std::string();
}

}  // namespace

std::string LanguageOf(const std::string& text) {
  std::string rest = ControlLine(text, ".Language=");
  // Without a comma find gives npos, and substr then keeps the whole rest.
  return rest.substr(0, rest.find(','));
}

std::string PluginContentsOf(const std::string& text) { return ControlLine(text, ".PluginContents="); }

std::string ChooseLangFile(const std::string& dir, const std::string& ext, const std::string& language) {
  std::vector<std::string> names;
  for (const auto& e : ListDir(dir))
    if (!e.Dir && HasExt(e.Name, ext)) names.push_back(e.Name);
  // NTFS lists a folder in name order; other file systems in any order, so
  // the order is made the same everywhere.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    std::string la = a, lb = b;
    for (auto& c : la) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& c : lb) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return la < lb;
  });
  if (names.empty()) return std::string();
  std::string english;
  for (const auto& name : names) {
    std::string path = JoinPath(dir, name);
    std::string lang;
    try {
      lang = LanguageOf(ReadFileBytes(path, 64 * 1024));
    } catch (...) {
      // A file whose reading throws is passed over, so one bad file does not end the search.
      continue;
    }
    // An exact match ends the search, while English is only remembered, the first one in name
    // order. With a.lng English, b.lng German and c.lng Polish, "German" gives b.lng and "French"
    // gives a.lng.
    if (SameText(lang, language)) return path;
    if (english.empty() && SameText(lang, "English")) english = path;
  }
  return english.empty() ? JoinPath(dir, names.back()) : english;
}

std::vector<std::string> ParseLng(const std::string& text, int* longLines) {
  std::vector<std::string> msgs;
  if (longLines) *longLines = 0;
  for (std::string line : TextLines(text)) {
    if (line.size() > 1023) {
      line.resize(1023);
      if (longLines) ++*longLines;
    }
    size_t b = 0;
    while (b < line.size() && IsBlankChar(line[b])) ++b;
    if (b == line.size() || line[b] != '"') continue;
    size_t e = line.size();
    while (e > b && IsBlankChar(line[e - 1])) --e;
    std::string body = line.substr(b + 1, e - b - 1);
    // The closing quote is optional, as a line cut at 1023 bytes may have lost it. A line holding
    // only quotes still yields a message, so those after it keep their positions.
    if (!body.empty() && body.back() == '"') body.pop_back();
    std::string msg;
    // Each continue in the switch goes on with this loop, and the extra ++i skips the escaped
    // character. An unknown escape adds only the backslash; its next character gets its own turn.
    // A doubled quote gives one.
    for (size_t i = 0; i < body.size(); ++i) {
      char c = body[i];
      if (c == '\\' && i + 1 < body.size()) {
        char n = body[i + 1];
        switch (n) {
          case '\\': msg += '\\'; ++i; continue;
          case '"': msg += '"'; ++i; continue;
          case 'n': msg += '\n'; ++i; continue;
          case 'r': msg += '\r'; ++i; continue;
          case 'b': msg += '\b'; ++i; continue;
          case 't': msg += '\t'; ++i; continue;
          default: msg += c; continue;  // any other backslash stays
        }
      }
      if (c == '"' && i + 1 < body.size() && body[i + 1] == '"') {
        msg += '"';
        ++i;
        continue;
      }
      msg += c;
    }
    msgs.push_back(msg);
  }
  return msgs;
}

bool HelpTopic(const std::string& text, const std::string& topic, std::vector<std::string>& lines) {
  lines.clear();
  bool in = false;
  for (const auto& line : TextLines(text)) {
    // "@+" and "@-" do not end a topic; they are kept as ordinary lines of it.
    bool isTopicLine = !line.empty() && line[0] == '@' && line != "@+" && line != "@-";
    if (isTopicLine) {
      if (in) return true;
      std::string name = line.substr(1);
      while (!name.empty() && IsBlankChar(name.back())) name.pop_back();
      in = SameText(name, topic);
      continue;
    }
    if (in) lines.push_back(line);
  }
  return in;
}

}  // namespace host
