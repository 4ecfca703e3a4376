/*
 * Turns typed conditions into a list, ties them to the text ids of one reading, and tests
 * documents by index against them. Parse starts the list anew, so Bind has to run after it, and
 * again for another reading's fields, before Match: the tests index Ids and DayOfId without
 * checking their size. Figures become ranges of integers with both ends included, whatever
 * operator was typed. Only a text= condition goes to the source; the others are answered from the
 * fields.
 */
#include "host/live/query.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "host/report/docfile.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

namespace {

// Parse casts the index of a name here to TKind, so the two must keep the same order; a name added
// or moved on one side alone would give conditions the wrong kind.
const char* const kFieldNames[] = {"type",   "payer",  "payee", "creator", "number",
                                   "amount", "date",   "errors", "clean",  "text"};

// The place of byte at in the typed text, in characters.
size_t CharsBefore(const std::string& text, size_t at) {
  size_t n = 0;
  // UTF-8 continuation bytes (10xxxxxx) are not counted. In "text=Я foo=1" the unknown name starts
  // at byte 8, since Я takes two bytes, and the result is 7.
  for (size_t i = 0; i < at && i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
  return n;
}

// Windows-1251 letters in lower case: Latin, Cyrillic and Ё.
unsigned char Lower1251(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDF) return static_cast<unsigned char>(c + 32);
  // Ё lies outside the block А..Я and only 16 below its small letter, so the step of 32 does not
  // fit it. Codes not named here come back unchanged and so match only themselves.
  if (c == 0xA8) return 0xB8;
  return c;
}

std::string Lowered1251(std::string s) {
  for (auto& c : s) c = static_cast<char>(Lower1251(static_cast<unsigned char>(c)));
  return s;
}

// The way back from Lower1251 for the same letters; HoldsFolded needs it to find the first letter
// in its other case.
unsigned char Upper1251(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xE0) return static_cast<unsigned char>(c - 32);
  if (c == 0xB8) return 0xA8;
  return c;
}

// Whether hay holds the needle (already in lower case), ignoring case. The
// needle's first letter is looked for in both its cases by memchr, which is
// fast over lines that mostly lack it.
bool HoldsFolded(std::string_view hay, const std::string& needle) {
  if (needle.empty()) return true;
  // Keeps the unsigned subtraction below from wrapping round.
  if (hay.size() < needle.size()) return false;
  const char lo = needle[0], up = static_cast<char>(Upper1251(static_cast<unsigned char>(lo)));
  const char* const begin = hay.data();
  // With 10 bytes of hay and a needle of 3 the starts are 0 to 7 and last is begin + 8. It also
  // serves as the "not found" answer, and no start before it lets at[k] run past the hay.
  const char* const last = begin + (hay.size() - needle.size()) + 1;  // the last start, past
  auto next = [&](const char* from, char c) {
    const void* p = from < last ? std::memchr(from, c, static_cast<size_t>(last - from)) : nullptr;
    return p ? static_cast<const char*>(p) : last;
  };
  const char* a = next(begin, lo);
  // A first character without another case, such as a digit, leaves b at last, so the hay is not
  // scanned twice for it.
  const char* b = up == lo ? last : next(begin, up);
  for (;;) {
    const char* at = std::min(a, b);
    if (at == last) return false;
    size_t k = 1;
    while (k < needle.size() && Lower1251(static_cast<unsigned char>(at[k])) == static_cast<unsigned char>(needle[k])) ++k;
    if (k == needle.size()) return true;
    // Only the candidate just tried moves on; the other one still stands at its next unread place
    // and needs no new scan.
    if (at == a) a = next(at + 1, lo);
    if (at == b) b = up == lo ? last : next(at + 1, up);
  }
}

// An amount as typed: digits, at most two decimals after "." or ",", a
// minus before them; in hundredths.
bool ParseAmount(const std::string& t, int64_t& v) {
  // "-100,5" gives whole 100 and cents 5, made 50 as a single decimal means tenths, and so -10050.
  // A plus sign is taken too; v is written only on success.
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  int64_t whole = 0;
  size_t digits = 0;
  for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i, ++digits) {
    // Sixteen digits, leading zeros counted, stay below 10^18 once turned into hundredths, which
    // int64_t holds.
    if (digits >= 16) return false;
    whole = whole * 10 + (t[i] - '0');
  }
  if (digits == 0) return false;
  int64_t cents = 0;
  if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
    ++i;
    size_t d = 0;
    for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i, ++d) {
      // A third decimal is refused, not rounded.
      if (d >= 2) return false;
      cents = cents * 10 + (t[i] - '0');
    }
    if (d == 0) return false;
    if (d == 1) cents *= 10;
  }
  if (i != t.size()) return false;
  v = whole * 100 + cents;
  if (neg) v = -v;
  return true;
}

bool Digits(const std::string& t, size_t from, size_t n, int& v) {
  // Exactly n digits, with no sign or blank among them. On failure v may hold a part of the
  // number, so callers use it only after true.
  if (from + n > t.size()) return false;
  v = 0;
  for (size_t i = from; i < from + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    v = v * 10 + (t[i] - '0');
  }
  return true;
}

// A day: DD.MM.YYYY or YYYY-MM-DD (key yyyymmdd), DD.MM (key mmdd, noYear).
bool ParseDay(const std::string& t, int64_t& key, bool& noYear) {
  int d = 0, m = 0, y = 0;
  if (t.size() == 10 && t[4] == '-' && t[7] == '-' && Digits(t, 0, 4, y) && Digits(t, 5, 2, m) &&
      Digits(t, 8, 2, d)) {
    noYear = false;
  } else if ((t.size() == 5 || (t.size() == 10 && t[5] == '.')) && t[2] == '.' && Digits(t, 0, 2, d) &&
             Digits(t, 3, 2, m) && (t.size() == 5 || Digits(t, 6, 4, y))) {
    noYear = t.size() == 5;
  } else {
    return false;
  }
  // Day and month are checked each on its own, not against the month's length: 01.02..31.02
  // becomes 201..231 and covers all of February.
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  // 05.12.2026 gives 20261205 and 05.12 gives 1205. Such keys sort as the days do, so ranges can
  // compare them as plain integers.
  key = (noYear ? 0 : static_cast<int64_t>(y) * 10000) + m * 100 + d;
  return true;
}

}  // namespace

bool TDocQuery::Parse(const std::string& text, TQueryError& error) {
  Conds.clear();
  // Kept even when the reading fails, while fail drops the conditions already read, so a query is
  // never left half made.
  Typed = text;
  auto fail = [&](size_t at, std::string why) {
    error.At = CharsBefore(text, at);
    error.Why = std::move(why);
    Conds.clear();
    return false;
  };
  size_t i = 0;
  const size_t n = text.size();
  for (;;) {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= n) break;
    TCond c;
    // One mark only: a second one, or a blank after it, leaves the name empty and ends as an
    // unknown field.
    if (text[i] == '!') {
      c.Not = true;
      ++i;
    }
    const size_t nameAt = i;
    std::string name;
    while (i < n && std::isalpha(static_cast<unsigned char>(text[i])))
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++])));
    std::vector<std::string> names(std::begin(kFieldNames), std::end(kFieldNames));
    auto known = std::find(names.begin(), names.end(), name);
    if (known == names.end()) {
      // The message names the whole word: for foo1=2 the letters stop at foo, but foo1 is
      // reported.
      size_t end = i;
      while (end < n && text[end] != ' ' && text[end] != '=' && text[end] != '<' && text[end] != '>') ++end;
      return fail(nameAt, Say(TText::QueryUnknownField, text.substr(nameAt, end - nameAt), Alternatives(names)));
    }
    c.Kind = static_cast<TKind>(known - names.begin());
    if (c.Kind == TKind::Errors || c.Kind == TKind::Clean) {
      if (i < n && text[i] != ' ' && text[i] != '\t') return fail(i, Say(TText::QueryNoValue, name));
      Conds.push_back(c);
      continue;
    }
    const size_t opAt = i;
    std::string op;
    if (i < n && (text[i] == '<' || text[i] == '>')) op += text[i++];
    if (i < n && text[i] == '=') op += text[i++];
    if (op.empty()) return fail(opAt, Say(TText::QueryNeedsValue, name));
    const bool figure = c.Kind == TKind::Number || c.Kind == TKind::Amount || c.Kind == TKind::Date;
    // Texts are compared whole or by their start, so an order such as type>01 has no meaning here.
    if (op != "=" && !figure) return fail(opAt, Say(TText::QueryOnlyEquals, name));
    // The value: quoted ("" is a quote inside), or up to the next blank.
    const size_t valueAt = i;
    std::string value;
    bool quoted = false;
    if (i < n && text[i] == '"') {
      quoted = true;
      ++i;
      for (;;) {
        if (i >= n) return fail(valueAt, Say(TText::QueryOpenQuote));
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            value += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
      // This also refuses "40702"* with the star outside the quotes.
      if (i < n && text[i] != ' ' && text[i] != '\t') return fail(i, Say(TText::QueryAfterQuote));
    } else {
      while (i < n && text[i] != ' ' && text[i] != '\t') value += text[i++];
    }
    if (!figure) {
      // The star marks a start only when unquoted and last; inside quotes it is part of the value.
      // text= looks anywhere in a value already, so there a star is sought as itself.
      if (c.Kind != TKind::Text && !quoted && !value.empty() && value.back() == '*') {
        c.Prefix = true;
        value.pop_back();
      }
      c.Value = value;
      if (c.Kind == TKind::Text) c.Needle = Lowered1251(FromUtf8(value, CpAnsi));
      Conds.push_back(c);
      continue;
    }
    // Caught before ParseDay, which refuses an empty text. An unquoted date= is not taken here and
    // ends as a bad date.
    if (c.Kind == TKind::Date && quoted && value.empty() && op == "=") {
      c.NoDate = true;
      Conds.push_back(c);
      continue;
    }
    // A figure, or a range of two.
    auto one = [&](const std::string& t, int64_t& v, bool& noYear) {
      noYear = false;
      switch (c.Kind) {
        case TKind::Amount: return ParseAmount(t, v);
        case TKind::Date: return ParseDay(t, v, noYear);
        default: {
          int32_t k = 0;
          if (!report::ParseDocNumber(t, k)) return false;
          v = k;
          return true;
        }
      }
    };
    const TText bad = c.Kind == TKind::Amount ? TText::QueryBadAmount
                      : c.Kind == TKind::Date ? TText::QueryBadDate
                                              : TText::QueryBadNumber;
    // Dots make a range only after a plain "=".
    const size_t dots = op == "=" ? value.find("..") : std::string::npos;
    if (dots == std::string::npos) {
      int64_t v = 0;
      if (!one(value, v, c.NoYear)) return fail(valueAt, Say(bad, value));
      c.HasLow = op != "<" && op != "<=";
      c.HasHigh = op != ">" && op != ">=";
      // Strict bounds move by one unit to become included ends: amount>100 gives Low 10001,
      // amount<100 gives High 9999. For date>31.12.2026 Low is 20261232, a key no day has, and the
      // next real one is 20270101.
      c.Low = op == ">" ? v + 1 : v;
      c.High = op == "<" ? v - 1 : v;
    } else {
      const std::string lo = value.substr(0, dots), hi = value.substr(dots + 2);
      bool loNoYear = false, hiNoYear = false;
      c.HasLow = !lo.empty();
      c.HasHigh = !hi.empty();
      if (!c.HasLow && !c.HasHigh) return fail(valueAt, Say(bad, value));
      if (c.HasLow && !one(lo, c.Low, loNoYear)) return fail(valueAt, Say(bad, lo));
      if (c.HasHigh && !one(hi, c.High, hiNoYear)) return fail(valueAt + dots + 2, Say(bad, hi));
      // A key of the form mmdd cannot be compared with one of the form yyyymmdd.
      if (c.HasLow && c.HasHigh && loNoYear != hiNoYear) return fail(valueAt, Say(TText::QueryMixedYears, value));
      // An open end leaves its flag false, so the end that was given decides.
      c.NoYear = loNoYear || hiNoYear;
      // Days without a year may run over the year's end (20.12..10.01).
      if (c.HasLow && c.HasHigh && c.Low > c.High && !c.NoYear)
        return fail(valueAt, Say(TText::QueryBackwards, value));
    }
    Conds.push_back(c);
  }
  return true;
}

bool TDocQuery::NeedsTags() const {
  for (const auto& c : Conds)
    if (c.Kind == TKind::Text) return true;
  return false;
}

void TDocQuery::Bind(const TDocFields& f) {
  // The texts' ids are few beside the documents: each condition learns once
  // which of them it takes.
  for (auto& c : Conds) {
    // Ids belong to one reading; those left from an earlier one would point at other texts.
    c.Ids.clear();
    c.DayOfId.clear();
    if (c.Kind == TKind::Type || c.Kind == TKind::Payer || c.Kind == TKind::Payee || c.Kind == TKind::Creator) {
      c.Ids.assign(f.TextCount(), false);
      for (uint32_t id = 0; id < f.TextCount(); ++id) {
        const std::string& t = f.Text(id);
        c.Ids[id] = c.Prefix ? t.compare(0, c.Value.size(), c.Value) == 0 : t == c.Value;
      }
    } else if (c.Kind == TKind::Date) {
      // A text that is not a day in ISO form keeps -1, which no range accepts.
      c.DayOfId.assign(f.TextCount(), -1);
      for (uint32_t id = 0; id < f.TextCount(); ++id) {
        const std::string& t = f.Text(id);  // ISO: 2026-12-01
        int y = 0, m = 0, d = 0;
        if (t.size() == 10 && Digits(t, 0, 4, y) && Digits(t, 5, 2, m) && Digits(t, 8, 2, d))
          c.DayOfId[id] = c.NoYear ? m * 100 + d : static_cast<int64_t>(y) * 10000 + m * 100 + d;
      }
    }
  }
}

bool TDocQuery::Holds(const TCond& c, const TDocFields& f, size_t i, report::TDocSource* source) const {
  auto within = [&](int64_t v) {
    // A range over the year's end, 20.12..10.01, has Low 1220 and High 110: 1225 passes by the
    // first test, 105 by the second, 601 by neither.
    if (c.Kind == TKind::Date && c.NoYear && c.HasLow && c.HasHigh && c.Low > c.High) return v >= c.Low || v <= c.High;
    return (!c.HasLow || v >= c.Low) && (!c.HasHigh || v <= c.High);
  };
  switch (c.Kind) {
    case TKind::Type: return c.Ids[f.IdOf(TDocFields::Type, i)];
    case TKind::Payer: return c.Ids[f.IdOf(TDocFields::Payer, i)];
    case TKind::Payee: return c.Ids[f.IdOf(TDocFields::Payee, i)];
    case TKind::Creator: return c.Ids[f.IdOf(TDocFields::Creator, i)];
    case TKind::Number: return within(f.NumberOf(i));
    // An amount that cannot be read has no figure to compare.
    case TKind::Amount: return f.AmountReadable(i) && within(f.AmountOf(i));
    case TKind::Date: {
      const int64_t day = c.DayOfId[f.IdOf(TDocFields::DateText, i)];
      // Both must agree that there is no date: a text that gives no day, though the reading has a
      // date for it, does not count as empty.
      if (c.NoDate) return day < 0 && f.DateOf(i) == 0;
      return day >= 0 && within(day);
    }
    case TKind::Errors: return f.HasErrors(i);
    case TKind::Clean: return !f.HasErrors(i);
    case TKind::Text: {
      if (source == nullptr || i >= source->Count()) return false;
      // The line's bytes hold every value: only a line that holds the text
      // is parsed, and then its values are asked.
      if (!HoldsFolded(source->LineBytes(i), c.Needle)) return false;
      // The hit may lie outside the values, so each one is asked again, converted to the code page
      // of the needle.
      report::TDocRecord r;
      source->Read(i, r, true);
      for (const auto& t : r.Tags)
        if (HoldsFolded(FromUtf8(t.Value, CpAnsi), c.Needle)) return true;
      return false;
    }
  }
  return false;
}

// Conditions are tried in the order typed and the first that fails ends the test, so "errors
// text=x" reads no line of a document without errors. An empty query lets every document of the
// reading through.
bool TDocQuery::Match(const TDocFields& f, size_t i, report::TDocSource* source) const {
  if (i >= f.Count()) return false;
  for (const auto& c : Conds)
    if (Holds(c, f, i, source) == c.Not) return false;
  return true;
}

}  // namespace host
