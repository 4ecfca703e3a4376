/*
 * Turns the texts of a panel item's columns into error flags and an amount, adds them to running
 * totals, cuts the tag error lines out of a page, and words the refusal of a file. Count takes one
 * item at a time and relies on the three readers above it. Sums stay in whole hundredths until
 * AmountText prints them. No state is kept between calls; the totals belong to the caller.
 */
#include "host/panel/zvenpanel.h"

#include <cstdio>
#include <string_view>

#include "host/core/services.h"
#include "host/term/files.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {
namespace zvenpanel {

namespace {

const char kMagic[] = "ZVEN3:";

std::string Trimmed(const std::string& s, const char* chars) {
  size_t b = s.find_first_not_of(chars);
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(chars);
  return s.substr(b, e - b + 1);
}

}  // namespace

bool HasParseError(const TPanelItem& c) {
  return !c.Description.empty() || c.Column(kMarkColumn).find('!') != std::string::npos;
}

// The errors stand after the slash: "5/2" has some, while "5/0", "5/" and a text without a slash
// have none.
bool HasTagErrors(const TPanelItem& c) {
  const std::string& counts = c.Column(kCountsColumn);
  size_t slash = counts.find('/');
  if (slash == std::string::npos) return false;
  return counts.find_first_not_of(" 0", slash + 1) != std::string::npos;
}

bool ReadAmount(const std::string& text, long long& hundredths) {
  // Read in place: the listing reads one for each item.
  std::string_view t(text);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (t.empty()) return false;
  bool neg = false;
  if (t[0] == '-') {
    neg = true;
    t.remove_prefix(1);
  }
  size_t dot = t.find('.');
  // Exactly two digits must follow the dot and 1 to 15 precede it, so at most 17 digits reach v
  // and it cannot overflow. "-12.34" gives -1234; on failure hundredths keeps its old value.
  if (dot == std::string::npos || dot == 0 || t.size() - dot != 3 || dot > 15) return false;
  long long v = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (i == dot) continue;
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
  }
  hundredths = neg ? -v : v;
  return true;
}

void Count(const TPanelItem& c, TTotals& t) {
  ++t.Documents;
  if (HasParseError(c)) ++t.ParseErrors;
  if (HasTagErrors(c)) ++t.TagErrors;
  long long v = 0;
  if (ReadAmount(c.Column(kAmountColumn), v))
    t.Hundredths += v;
  else
    ++t.Unreadable;
}

std::string AmountText(long long h) {
  // Negating as unsigned also holds for the lowest long long. The sign is printed apart, so -5
  // gives "-0.05".
  unsigned long long a = h < 0 ? 0ULL - static_cast<unsigned long long>(h) : static_cast<unsigned long long>(h);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%llu.%02llu", h < 0 ? "-" : "", a / 100, a % 100);
  return buf;
}

// The section's title line is "--", the message centred in "-", "--".
std::vector<std::string> TagErrorSection(const std::string& page) {
  const std::vector<std::string> lines = TextLines(page);
  const auto& msgs = ModuleMessages();
  std::string title = msgs.size() > kTagErrorsMessage ? msgs[kTagErrorsMessage] : std::string();
  std::string ansiTitle = Trimmed(FromUtf8(ToUtf8(title, CpOem), CpAnsi), " ");
  // Searched from the end, so the last matching title line wins.
  for (size_t k = lines.size(); k-- > 0;) {
    const std::string& l = lines[k];
    if (l.size() < 4 || l.compare(0, 2, "--") != 0 || l.compare(l.size() - 2, 2, "--") != 0) continue;
    std::string inner = Trimmed(l.substr(2, l.size() - 4), "-");
    // The line's text need only begin the title, so a title cut short still matches; an empty
    // title matches nothing.
    if (inner.empty() || ansiTitle.compare(0, inner.size(), inner) != 0) continue;
    std::vector<std::string> r(lines.begin() + static_cast<long>(k) + 1, lines.end());
    while (!r.empty() && r.back().empty()) r.pop_back();
    return r;
  }
  return {};
}

std::string RefusalOf(const std::string& path, const std::string& head) {
  std::string name = NameOf(ToUtf8(path, CP_OEMCP));
  std::string why = Detail("OpenFilePlugin answered -1");
  if (head.compare(0, sizeof kMagic - 1, kMagic) != 0) return Say(TText::NotDocuments, name) + why;
  return Say(TText::ModuleRefused, name) + why;
}

}  // namespace zvenpanel
}  // namespace host
