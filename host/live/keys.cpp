/*
 * Holds the key lists of the panel, the counts list and the viewer as constant tables, and renders
 * them in two forms: plain wrapped text and lines of a help topic. Both forms walk the same groups
 * in the same order and end with the sample filter conditions, so a new row shows up in both. The
 * tables hold text ids, which are looked up on each call, so a later call can follow a change of
 * language. They only describe the keys: what a key does is decided elsewhere, as in LiveKey, and
 * a change there needs its row changed here.
 */
#include "host/live/keys.h"

#include <windows.h>

#include <iterator>

#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

// The header's extern declaration gives this constant external linkage; without that include a
// const at namespace scope would be local to this source.
const char* const kPanelKeysTopic = ":PanelKeys";

namespace {

struct TKeyRow {
  const char* Keys;  // as the file manager names them
  TText What;
};

const TKeyRow kPanelKeys[] = {
    {"Up, Down, PgUp, PgDn, Home, End", TText::KeyMove},
    {"/", TText::KeySearch},
    {"Ctrl+F3, Ctrl+F5, Ctrl+F6, Ctrl+F7", TText::KeySort},
    {"F3", TText::KeyViewPage},
    {"F4", TText::KeyEditPage},
    {"F7", TText::KeyErrorsOnly},
    {"Shift+F7", TText::KeyFilter},
    {"Esc", TText::KeyClearFilter},
    {"Ins", TText::KeyInsert},
    {"Gray+ (+)", TText::KeySelectBy},
    {"Gray- (-)", TText::KeyDeselectBy},
    {"Gray* (*)", TText::KeyInvert},
    {"Ctrl+Shift+F7", TText::KeyCounts},
    {"Ctrl+Shift+F5", TText::KeyExport},
    {"Ctrl+L", TText::KeyInfo},
    {"Ctrl+R", TText::KeyReread},
    {"F9, Alt+Shift+F9", TText::KeySettings},
    {"F1", TText::KeyHelpKey},
    {"F2", TText::KeyLanguage},
    {"F10, Enter on ..", TText::KeyQuitPanel},
};

const TKeyRow kCountKeys[] = {
    {"Up, Down, PgUp, PgDn, Home, End", TText::KeyMove},
    {"Ctrl+F3, Ctrl+F4, Ctrl+F5, Ctrl+F6", TText::KeyCountsSort},
    {"Enter", TText::KeyCountsEnter},
    {"Esc, F10", TText::KeyClose},
};

const TKeyRow kViewerKeys[] = {
    {"Up, Down, Left, Right, PgUp, PgDn, Home, End", TText::KeyScroll},
    {"F7", TText::KeyFind},
    {"F8", TText::KeyCodePage},
    {"F1", TText::KeyHelpKey},
    {"Esc, F3, F10", TText::KeyClose},
};

// Printed as they stand in either language, since they do not go through Say.
const char* const kConditions[] = {
    "type=01   number=105   number=100..200   number>=100",
    "amount>=1000   amount=100..250.50   (<  <=  =  >=  >)",
    "date=01.12.2026   date=2026-12-01   date=01.12..05.12   date=\"\"",
    "payer=40702*   payee=K00017   creator=\"OP 0001\"",
    "errors   clean   text=Возврат   !payer=K0*",
};

struct TGroup {
  TText Title;
  const TKeyRow* Rows;
  size_t Count;
};

// The sizes are taken here, while the tables are still arrays: Rows is a bare pointer and has lost
// the length.
const TGroup kGroups[] = {{TText::KeysPanel, kPanelKeys, std::size(kPanelKeys)},
                          {TText::KeysCounts, kCountKeys, std::size(kCountKeys)},
                          {TText::KeysViewer, kViewerKeys, std::size(kViewerKeys)}};

// Characters of a UTF-8 text.
size_t U16Length(const std::string& utf8) {
  size_t n = 0;
  // Continuation bytes (10xxxxxx) are skipped, so a Cyrillic letter of two bytes counts once.
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// A help line's text: the marks of the help files' form doubled.
std::string Plain(const std::string& utf8) {
  std::string r;
  for (char c : utf8) {
    r += c;
    // Safe on UTF-8 bytes, as these ASCII marks cannot occur inside a multibyte character.
    if (c == '#' || c == '~' || c == '@') r += c;
  }
  return r;
}

}  // namespace

namespace {

// The text cut at blanks into lines of at most 88 characters, each after
// the indent (the first after first).
std::string Wrapped(const std::string& text, const std::string& first, const std::string& indent) {
  std::string r, line = first;
  size_t chars = U16Length(first);
  bool fresh = true;  // nothing but the indent on the line yet
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(' ', i);
    if (j == std::string::npos) j = text.size();
    const std::string word = text.substr(i, j - i);
    // With 80 characters on the line, a word of 7 still fits (80 + 1 + 7 = 88) and one of 8 starts
    // a new line. A word is never split, so one longer than the limit overruns it.
    if (!fresh && chars + 1 + U16Length(word) > 88) {
      r += line + "\n";
      line = indent;
      chars = indent.size();
      fresh = true;
    }
    // The first word follows the indent directly, which brings its own blanks.
    if (!fresh) {
      line += ' ';
      ++chars;
    }
    line += word;
    chars += U16Length(word);
    fresh = false;
    i = j + 1;
  }
  return r + line + "\n";
}

}  // namespace

std::string PanelKeysText() {
  std::string r = Say(TText::UsagePanelKeys) + "\n";
  for (const TGroup& g : kGroups) {
    r += "  " + Say(g.Title) + ":\n";
    // For F3 the first line starts with four blanks and "F3: ", and lines carried over are
    // indented by eight.
    for (size_t i = 0; i < g.Count; ++i) r += Wrapped(Say(g.Rows[i].What), "    " + std::string(g.Rows[i].Keys) + ": ", "        ");
  }
  r += Wrapped(Say(TText::KeysConditions), "  ", "  ");
  for (const char* c : kConditions) r += "    " + std::string(c) + "\n";
  r += Wrapped(Say(TText::KeysConditionsNote), "  ", "  ");
  return r;
}

std::vector<std::string> PanelKeysTopic() {
  // Only the inserted texts go through Plain; the single marks written here are the markup itself
  // and must not be doubled.
  std::vector<std::string> u = {"$ #" + Plain(Say(TText::KeysTitle)) + "#",
                                Plain(Say(TText::KeysIntro)) + " ~" + Plain(Say(TText::KeysModuleHelp)) + "~@Contents@.",
                                ""};
  for (const TGroup& g : kGroups) {
    u.push_back("^#" + Plain(Say(g.Title)) + "#");
    for (size_t i = 0; i < g.Count; ++i)
      u.push_back(" #" + Plain(g.Rows[i].Keys) + "#  " + Plain(Say(g.Rows[i].What)));
    u.push_back("");
  }
  u.push_back(Plain(Say(TText::KeysConditions)));
  for (const char* c : kConditions) u.push_back(" " + Plain(c));
  u.push_back("");
  u.push_back(Plain(Say(TText::KeysConditionsNote)));
  // Converted last, so that everything above works on UTF-8 alone.
  std::vector<std::string> oem;
  for (const auto& l : u) oem.push_back(FromUtf8(l, CpOem));
  return oem;
}

}  // namespace host
