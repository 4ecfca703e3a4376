#include "host/panel/draw.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "host/core/context.h"
#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

namespace {

// The panel the listing is drawn in: 80 columns with its two frame lines.
constexpr int kPanelWidth = 80;

std::string Num(long long v) { return std::to_string(v); }

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A Windows file time in ISO 8601, UTC («2026-12-01T00:00:00Z»); empty for
// none. Written by hand: a listing writes one for each of a million items.
std::string IsoTimeText(FILETIME ft) {
  SYSTEMTIME st;
  if ((ft.dwHighDateTime == 0 && ft.dwLowDateTime == 0) || !FileTimeToSystemTime(&ft, &st)) return std::string();
  char buf[24];
  char* p = buf;
  auto put = [&p](unsigned v, int digits) {
    for (int k = digits - 1; k >= 0; --k) {
      p[k] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    p += digits;
  };
  put(st.wYear, 4);
  *p++ = '-';
  put(st.wMonth, 2);
  *p++ = '-';
  put(st.wDay, 2);
  *p++ = 'T';
  put(st.wHour, 2);
  *p++ = ':';
  put(st.wMinute, 2);
  *p++ = ':';
  put(st.wSecond, 2);
  *p++ = 'Z';
  return std::string(buf, static_cast<size_t>(p - buf));
}

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

void Put(FILE* f, const std::string& s) { Out(f, s); }

}  // namespace

// ------------------------------------------------------------------- JSON

namespace {

// Control characters and DEL as \u00XX, as every earlier output had them;
// the text is UTF-8 already.
void PutJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  // Runs that need no escape are copied whole.
  size_t run = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F && c != '"' && c != '\\') continue;
    out.append(utf8.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", u);
        out += buf;
      }
    }
  }
  out.append(utf8.data() + run, utf8.size() - run);
  out += '"';
}

// An 8-bit text of code page cp as a JSON string. ASCII, which most of a
// listing is, needs no conversion, and words of eight bytes with nothing to
// escape go by whole.
void PutJsonText(std::string& out, std::string_view text, UINT cp) {
  if (PlainJsonText(text)) {
    out += '"';
    out.append(text.data(), text.size());
    out += '"';
    return;
  }
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      PutJsonString(out, ToUtf8(std::string(text), cp));
      return;
    }
  }
  PutJsonString(out, text);
}

void PutJson(std::string& out, const TJson& j, int indent) {
  switch (j.type()) {
    case TJson::value_t::null: out += "null"; return;
    case TJson::value_t::boolean: out += j.get<bool>() ? "true" : "false"; return;
    case TJson::value_t::number_integer: out += std::to_string(j.get<long long>()); return;
    case TJson::value_t::number_unsigned: out += std::to_string(j.get<unsigned long long>()); return;
    case TJson::value_t::string: PutJsonString(out, j.get_ref<const std::string&>()); return;
    case TJson::value_t::array:
    case TJson::value_t::object: {
      bool obj = j.is_object();
      if (j.empty()) {
        out += obj ? "{}" : "[]";
        return;
      }
      out += obj ? "{\n" : "[\n";
      std::string pad(static_cast<size_t>(indent + 2), ' ');
      size_t i = 0, n = j.size();
      for (auto it = j.begin(); it != j.end(); ++it, ++i) {
        out += pad;
        if (obj) {
          PutJsonString(out, it.key());
          out += ": ";
        }
        PutJson(out, it.value(), indent + 2);
        out += i + 1 < n ? ",\n" : "\n";
      }
      out += std::string(static_cast<size_t>(indent), ' ') + (obj ? "}" : "]");
      return;
    }
    default: out += j.dump(); return;  // floats: none are written
  }
}

}  // namespace

// nlohmann/json holds the values; the text is written here, so its form
// (escapes, indentation) stays what the outputs have always been.
std::string JsonText(const TJson& j, int indent) {
  std::string out;
  PutJson(out, j, indent);
  return out;
}

TJson JsonOf(const std::string& text, UINT cp) { return TJson(ToUtf8(text, cp)); }

// ------------------------------------------------------------- panel text

std::vector<int> ColumnNeeds(const TListedItems& items, const std::vector<std::string>& types) {
  std::vector<int> needs(types.size(), 0);
  // The custom columns are measured in one pass over the items: a listing
  // of a million documents is measured before its first row, and each pass
  // reads every item.
  std::vector<size_t> custom;
  for (size_t c = 0; c < types.size(); ++c) {
    const std::string& type = types[c];
    if (type.empty()) continue;
    const char t0 = AsciiUpper(type[0]);
    // A date or a time shows whole in its short form.
    if (t0 == 'D' || t0 == 'T') {
      needs[c] = 5;
    } else if (t0 == 'C' && type.size() == 2 && type[1] >= '0' && type[1] <= '9') {
      custom.push_back(c);
    } else {
      for (size_t i = 0; i < items.size(); ++i)
        needs[c] = std::max(needs[c], CellNeed(ItemCell(items[i], type).first, type));
    }
  }
  if (custom.empty()) return needs;
  for (size_t i = 0; i < items.size(); ++i) {
    const PluginPanelItem& it = items[i];
    if (it.CustomColumnData == nullptr) continue;
    for (size_t c : custom) {
      // A custom column's text is read in place. It is no date: its need is
      // its length without the blanks around it.
      const int k = types[c][1] - '0';
      if (k >= it.CustomColumnNumber || it.CustomColumnData[k] == nullptr) continue;
      const char* p = it.CustomColumnData[k];
      while (*p == ' ') ++p;
      const char* last = p - 1;
      for (const char* q = p; *q; ++q)
        if (*q != ' ') last = q;
      needs[c] = std::max(needs[c], static_cast<int>(last + 1 - p));
    }
  }
  return needs;
}

std::string FitCell(const std::string& text, int w, const std::string& type, bool rightNames) {
  std::string r;
  AppendFitCell(r, text, w, type, rightNames);
  return r;
}

namespace {

// The longest start of a date or time text, whole fields of it and at least
// its day and month, that fits in width; 0 for none.
size_t DateFields(std::string_view text, size_t width) {
  for (size_t n = std::min(width, text.size()); n >= 5; --n)
    if (n == text.size() || text[n] == '.' || text[n] == ' ') return n;
  return 0;
}

}  // namespace

namespace {

// How a text is fitted to its cells: blanks before it, the host's mark
// before it or after it, the part of the text shown, blanks after it.
struct TFit {
  size_t Before = 0, After = 0;
  char MarkBefore = 0, MarkAfter = 0;
  std::string_view Text;
};

// A column's type as the fitting reads it: its first letter in capitals,
// and whether it is the module's amount (C0).
struct TFitKind {
  char Kind = ' ';
  bool Amount = false;
  explicit TFitKind(const std::string& type)
      : Kind(type.empty() ? ' ' : AsciiUpper(type[0])), Amount(Kind == 'C' && type.size() == 2 && type[1] == '0') {}
};

TFit FitOf(std::string_view text, size_t width, TFitKind type, bool rightNames) {
  const char kind = type.Kind;
  TFit f;
  bool right = kind == 'S' || kind == 'P' || (kind == 'N' && rightNames);
  // The module's amount, put on the right in its own width, stays there in
  // a wider column.
  if (type.Amount && !text.empty() && text[0] == ' ') right = true;
  if (text.size() > width) {
    // The blanks around the text go first: they pad it, and a text padded
    // on its left (the module's amount) stays on the right.
    const size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) {
      f.Before = width;
      return f;
    }
    const size_t e = text.find_last_not_of(' ');
    if (b > 0) right = true;
    text = text.substr(b, e + 1 - b);
    if (text.size() > width && kind == 'D') {
      const size_t fields = DateFields(text, width);
      if (fields > 0) text = text.substr(0, fields);
    }
    if (text.size() > width) {
      if (kind == 'N' && rightNames) {
        f.MarkBefore = '{';
        f.Text = text.substr(text.size() - width + 1);
      } else {
        f.Text = text.substr(0, width - 1);
        f.MarkAfter = '}';
      }
      return f;
    }
  }
  f.Text = text;
  (right ? f.Before : f.After) = width - text.size();
  return f;
}

// Bytes of a row written in place: p moves past what is put.
void PutBytes(char*& p, std::string_view bytes) {
  if (bytes.empty()) return;  // an empty text may have no bytes at all
  std::memcpy(p, bytes.data(), bytes.size());
  p += bytes.size();
}

// n blanks; a few of them (most pads are) by one store of 16, for which the
// row's room has space past its end.
constexpr size_t kBlanksPast = 16;
void PutBlanks(char*& p, size_t n) {
  if (n <= kBlanksPast)
    std::memcpy(p, "                ", kBlanksPast);
  else
    std::memset(p, ' ', n);
  p += n;
}

void PutFit(char*& p, const TFit& f) {
  PutBlanks(p, f.Before);
  if (f.MarkBefore) *p++ = f.MarkBefore;
  PutBytes(p, f.Text);
  if (f.MarkAfter) *p++ = f.MarkAfter;
  PutBlanks(p, f.After);
}

}  // namespace

void AppendFitCell(std::string& out, std::string_view text, int w, const std::string& type, bool rightNames) {
  if (w <= 0) return;
  const TFit f = FitOf(text, static_cast<size_t>(w), TFitKind(type), rightNames);
  out.append(f.Before, ' ');
  if (f.MarkBefore) out += f.MarkBefore;
  out.append(f.Text);
  if (f.MarkAfter) out += f.MarkAfter;
  out.append(f.After, ' ');
}

int CellNeed(std::string_view text, const std::string& type) {
  const size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return 0;
  text = text.substr(b, text.find_last_not_of(' ') + 1 - b);
  const bool date = !type.empty() && AsciiUpper(type[0]) == 'D';
  // A date's least: its first whole fields from the day and month on.
  for (size_t n = 5; date && n < text.size(); ++n)
    if (DateFields(text, n) == n) return static_cast<int>(n);
  return static_cast<int>(text.size());
}

std::string TitleCell(const std::string& title, int w) {
  const size_t width = static_cast<size_t>(std::max(w, 0));
  const size_t used = std::min(title.size(), width);
  const size_t left = (width - used) / 2;
  return std::string(left, ' ') + title.substr(0, used) + std::string(width - left - used, ' ');
}

void TPanelText::Header(const TPanelModel& p) {
  const TViewMode& m = p.Mode;
  const std::vector<std::string> types = m.Types();
  const std::vector<long long> given = m.Widths();
  // Laid out before the first item is written, by the widest cell of each
  // column of figures among all the items listed (ColumnNeed).
  std::vector<std::string> figures(types.size());
  for (size_t k = 0; k < types.size(); ++k)
    if (IsFigureColumn(types[k])) figures[k] = types[k];
  std::vector<int> needs = ColumnNeeds(p.Items, figures);
  const TColumnFit fit = FitColumns(types, given, kPanelWidth, needs);
  Shown = fit.Shown;
  W = fit.Widths;
  Cols.clear();
  // In capitals once, not once for each item.
  for (size_t k : Shown) Cols.push_back(Upper(types[k]));
  Sources.clear();
  for (const std::string& c : Cols) Sources.push_back(CellSourceOf(c));
  // Frame with the title centred on the top line.
  std::string title = TerminalText(p.Title, false, TitleCodePage());
  int room = kPanelWidth - 4;
  if (static_cast<int>(title.size()) > room) title.resize(static_cast<size_t>(room));
  int left = (kPanelWidth - 2 - static_cast<int>(title.size()) - 2) / 2;
  int right = kPanelWidth - 2 - static_cast<int>(title.size()) - 2 - left;
  std::string out = "╔" + Repeat("═", left) + " " + ToUtf8(title, TitleCodePage()) + " " + Repeat("═", right) + "╗\n";
  std::string head = "║";
  for (size_t k = 0; k < Cols.size(); ++k)
    head += (k ? "│" : "") + ToUtf8(TitleCell(TerminalText(m.Title(Shown[k]), false, CpOem), W[k]), CpOem);
  Put(Out, out + head + "║\n");
  Terminal = IsTerminal(Out);
  // The most bytes a row takes: each cell's bytes escaped (4 bytes for
  // one; a byte in UTF-8 takes at most 3), the frame's and the bars' 3
  // bytes each, the line end; and the blanks' store past it.
  RowMost = 3 * (W.size() + 1) + 1 + kBlanksPast;
  for (int w : W) RowMost += 4 * static_cast<size_t>(std::max(w, 0));
}

namespace {

// Whether every byte is printable ASCII: such a cell has nothing to escape
// and is the same in UTF-8, so it is fitted straight into the row. Eight
// bytes at a time: no high bit, none below 32, no DEL.
bool PlainAscii(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  const char* p = text.data();
  const char* const end = p + text.size();
  for (; end - p >= 8; p += 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if (((w | ((w - kOnes * 0x20) & ~w) | ((w + kOnes) & kHighs)) & kHighs) != 0) return false;
  }
  for (; p < end; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || static_cast<unsigned char>(*p) >= 0x7F) return false;
  return true;
}

// Rows drawn before they are written: a block of many.
constexpr size_t kBlockBytes = 64 << 10;

constexpr std::string_view kLeftFrame = "║", kBar = "│", kRightFrame = "║\n";

}  // namespace

TPanelText::~TPanelText() { Flush(); }

void TPanelText::Flush() {
  if (Used == 0) return;
  const std::string_view rows(Rows.data(), Used);
  Used = 0;
  if (Terminal)
    Put(Out, std::string(rows));
  else
    OutControls(Out, rows);  // a file or a pipe: Put's bytes, without its look for a terminal
}

void TPanelText::Item(const PluginPanelItem& item) {
  // A row is written in place, into room for its longest form.
  if (Rows.size() - Used < RowMost) Rows.resize(Used + RowMost + kBlockBytes);
  char* const start = &Rows[Used];
  char* p = start;
  PutBytes(p, kLeftFrame);
  for (size_t k = 0; k < Cols.size(); ++k) {
    const auto cell = ItemCellView(item, Sources[k], Scratch);
    if (k) PutBytes(p, kBar);
    if (W[k] <= 0) continue;
    if (PlainAscii(cell.first)) {
      PutFit(p, FitOf(cell.first, static_cast<size_t>(W[k]), TFitKind(Cols[k]), false));
      continue;
    }
    // ToUtf8(FitCell(TerminalText(...))) through storage kept from item to item.
    Text.clear();
    AppendTerminalText(Text, cell.first, false, cell.second);
    Fitted.clear();
    AppendFitCell(Fitted, Text, W[k], Cols[k], false);
    Converted.clear();
    AppendToUtf8(Converted, Fitted, cell.second);
    PutBytes(p, Converted);
  }
  PutBytes(p, kRightFrame);
  Used += static_cast<size_t>(p - start);
  if (Terminal || Used >= kBlockBytes) Flush();
}

void TPanelText::Footer(const std::string& totals) {
  Flush();
  int inner = 0;
  for (int x : W) inner += x;
  inner += static_cast<int>(Cols.size()) - 1;
  Put(Out, "╚" + Repeat("═", inner) + "╝\n" + totals);
}

// ------------------------------------------------------------- panel JSON

void TPanelJson::Header(const TPanelModel& p) {
  TJson j = TJson::object();
  j["result"] = p.FindResult;
  j["title"] = JsonOf(p.Title, TitleCodePage());
  j["flags"] = p.Flags;
  j["start_sort_mode"] = p.StartSortMode;
  if (p.Mode.FromModule) {
    const TViewMode& m = p.Mode;
    TJson pm = TJson::object();
    pm["column_types"] = JsonOf(m.ColumnTypes, CpOem);
    pm["column_widths"] = JsonOf(m.ColumnWidths, CpOem);
    if (m.HasTitles) {
      TJson titles = TJson::array();
      for (const auto& t : m.Titles) titles.push_back(t.first ? JsonOf(t.second, CpOem) : TJson());
      pm["column_titles"] = titles;
    } else {
      pm["column_titles"] = nullptr;
    }
    pm["status_column_types"] = JsonOf(m.StatusColumnTypes, CpOem);
    pm["status_column_widths"] = JsonOf(m.StatusColumnWidths, CpOem);
    pm["full_screen"] = m.FullScreen;
    j["panel_mode"] = pm;
  } else {
    j["panel_mode"] = nullptr;
  }
  // The object is left open after its header fields; the items follow.
  std::string s = JsonText(j);
  s.erase(s.size() - 2);  // "\n}"
  Put(Out, s + ",\n  \"items\": [");
  Written = 0;
}

// One item of a listing's "items" as JSON, four blanks in, written straight
// into one buffer: a listing writes a million of these, and building each as
// a JSON value first costs more than the module's own work per item.
namespace {
void ItemJsonText(const TPanelItem& c, std::string& out) {
  auto number = [&out](auto v) {
    char buf[24];
    out.append(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
  };
  const FAR_FIND_DATA& fd = c.Item.FindData;
  out += "{\n      \"name\": ";
  PutJsonText(out, std::string_view(fd.cFileName, strnlen(fd.cFileName, MAX_PATH)), CpAnsi);
  out += ",\n      \"size\": ";
  number(c.Size());
  out += ",\n      \"creation_time\": ";
  number(c.CreationTime());
  out += ",\n      \"creation_time_iso\": ";
  const std::string iso = IsoTimeText(fd.ftCreationTime);
  if (iso.empty())
    out += "null";
  else
    PutJsonString(out, iso);
  out += ",\n      \"description\": ";
  PutJsonText(out, c.Description, CpOem);
  out += ",\n      \"user_data\": ";
  if (c.UserBlock.empty())
    number(static_cast<long long>(c.Item.UserData));
  else
    PutJsonString(out, "block of " + Num(static_cast<long long>(c.UserBlock.size())) + " bytes");
  out += ",\n      \"columns\": [";
  for (size_t k = 0; k < 6; ++k) {
    out += k ? ",\n        " : "\n        ";
    PutJsonText(out, c.Column(k), ColumnPage(k));
  }
  out += "\n      ]\n    }";
}
}  // namespace

void TPanelJson::Item(const TPanelItem& c) {
  Buffer.assign(Written++ ? ",\n    " : "\n    ");
  ItemJsonText(c, Buffer);
  Put(Out, Buffer);
}

void TPanelJson::Footer(const TPanelModel&) { Put(Out, Written ? "\n  ]\n}\n" : "]\n}\n"); }

// ----------------------------------------------------------------- totals

std::string TotalsText(const report::TTally& t) {
  int64_t sum = t.SumClean;
  report::AddMoney(sum, t.SumWithErrors);
  std::string r = Say(TText::Totals, Num(t.Documents), Num(t.WithParseError), Num(t.WithTagErrors),
                      report::MoneyText(sum));
  if (t.AmountsNotReadable > 0) r += ", " + Say(TText::TotalsUnreadable, Num(t.AmountsNotReadable));
  return r + "\n";
}

// ------------------------------------------------------------------- info

std::string InfoText(const TInfoRecord& r) {
  static const char* const kFlagNames[] = {"PF_PRELOAD", "PF_DISABLEPANELS", "PF_EDITOR", "PF_VIEWER",
                                           "PF_FULLCMDLINE"};
  std::string names;
  for (int b = 0; b < 5; ++b)
    if (r.Flags & (1u << b)) names += (names.empty() ? "" : "|") + std::string(kFlagNames[b]);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(r.Flags));
  std::string out = Say(TText::InfoFlags, std::string(hex) + (names.empty() ? "" : " (" + names + ")")) + "\n";
  auto lines = [&out](TText what, const std::vector<std::string>& v, const std::vector<int>* numbers) {
    if (v.empty()) {
      out += Say(what) + ": " + Say(TText::InfoNone) + "\n";
      return;
    }
    for (size_t i = 0; i < v.size(); ++i) {
      out += Say(what) + ": " + Quote(v[i]);
      if (numbers) out += Say(TText::InfoHotKey, Num((*numbers)[i]));
      out += "\n";
    }
  };
  lines(TText::InfoDiskMenu, r.DiskMenu, r.HasDiskNumbers ? &r.DiskNumbers : nullptr);
  lines(TText::InfoPluginsMenu, r.PluginMenu, nullptr);
  lines(TText::InfoConfigMenu, r.ConfigMenu, nullptr);
  out += Say(TText::InfoPrefix) + ": " + (r.HasPrefix ? Quote(r.Prefix) : Say(TText::InfoNone)) + "\n";
  return out;
}

TJson InfoJson(const TInfoRecord& r) {
  auto arr = [](const std::vector<std::string>& v) {
    TJson a = TJson::array();
    for (const auto& s : v) a.push_back(JsonOf(s, CpOem));
    return a;
  };
  TJson j = TJson::object();
  j["flags"] = r.Flags;
  j["disk_menu"] = arr(r.DiskMenu);
  if (r.HasDiskNumbers) {
    TJson nums = TJson::array();
    for (int n : r.DiskNumbers) nums.push_back(n);
    j["disk_menu_numbers"] = nums;
  } else {
    j["disk_menu_numbers"] = nullptr;
  }
  j["plugin_menu"] = arr(r.PluginMenu);
  j["config_menu"] = arr(r.ConfigMenu);
  j["command_prefix"] = r.HasPrefix ? JsonOf(r.Prefix, CpOem) : TJson();
  return j;
}

// ------------------------------------------------------------------- page

std::string PageText(const std::string& page) {
  std::string r;
  r.reserve(page.size());
  for (size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\r' && i + 1 < page.size() && page[i + 1] == '\n') continue;
    r += page[i];
  }
  return ToUtf8(TerminalText(r, true, CpAnsi), CpAnsi);
}

}  // namespace host
