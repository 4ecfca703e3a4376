#include "host/hostdraw.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include "host/hostbase.h"
#include "host/hostcheck.h"
#include "host/hostsvc.h"
#include "host/hosttext.h"

namespace host {

namespace {

// The panel the listing is drawn in: 80 columns with its two frame lines.
constexpr int kPanelWidth = 80;

std::string Num(long long v) { return std::to_string(v); }

// The cast to unsigned char matters: toupper is undefined for the negative values that bytes from
// 0x80 up have in a signed char.
std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// 8-bit text of the code page for the terminal, its control bytes escaped.
std::string Shown(const std::string& text, UINT cp) { return ToUtf8(Safe(text), cp); }

// A Windows file time in ISO 8601, UTC; null for none.
TJson IsoTime(FILETIME ft) {
  SYSTEMTIME st;
  if ((ft.dwHighDateTime == 0 && ft.dwLowDateTime == 0) || !FileTimeToSystemTime(&ft, &st)) return TJson();
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02uZ", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                st.wSecond);
  return TJson(std::string(buf));
}

bool RightAligned(const std::string& type) {
  std::string t = Upper(type);
  return !t.empty() && (t[0] == 'S' || t[0] == 'P');
}

// Fits 8-bit text into w cells; a cut name ends with the host's "}" mark.
std::string Fit(const std::string& text, int w, bool right, bool markCut) {
  // A negative width counts as zero and gives an empty cell. With width 4, "ABCDEF" becomes "ABC}"
  // when the cut is marked and "ABCD" when it isn't; the mark replaces the last cell kept, so the
  // width holds.
  size_t width = static_cast<size_t>(std::max(w, 0));
  if (text.size() > width) {
    std::string cut = text.substr(0, width);
    if (markCut && width > 0) cut.back() = '}';
    return cut;
  }
  std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

// Takes a string, not a char, because a frame sign is several bytes long in UTF-8. A count of zero
// or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// In the writers' methods the name Out is the stream they pass in; here it is the free function
// that does the writing.
void Put(FILE* f, const std::string& s) { Out(f, s); }

}  // namespace

// ------------------------------------------------------------------- JSON

namespace {

// Control characters and DEL as \u00XX, as every earlier output had them;
// the text is UTF-8 already.
void PutJsonString(std::string& out, const std::string& utf8) {
  out += '"';
  for (char c : utf8) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", u);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// indent is the column of the value's closing bracket; its children stand two further in. The
// opening bracket gets no padding, because the caller has already written what stands before it on
// the line.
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
      // Empty containers stay on one line and return before any line break is written.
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

// TJson strings have to be UTF-8, as PutJsonString writes them without conversion, so 8-bit text
// enters a value through here with its own code page.
TJson JsonOf(const std::string& text, UINT cp) { return TJson(ToUtf8(text, cp)); }

// ------------------------------------------------------------- panel text

void TPanelText::Header(const TPanelModel& p) {
  const TViewMode& m = p.Mode;
  Cols = m.Types();
  W = m.Widths(kPanelWidth);
  // Frame with the title centred on the top line.
  std::string title = Safe(p.Title);
  int room = kPanelWidth - 4;
  if (static_cast<int>(title.size()) > room) title.resize(static_cast<size_t>(room));
  int left = (kPanelWidth - 2 - static_cast<int>(title.size()) - 2) / 2;
  int right = kPanelWidth - 2 - static_cast<int>(title.size()) - 2 - left;
  std::string out = "╔" + Repeat("═", left) + " " + ToUtf8(title, TitleCodePage()) + " " + Repeat("═", right) + "╗\n";
  std::string head = "║";
  for (size_t k = 0; k < Cols.size(); ++k) {
    std::string t = Safe(m.Title(k));
    std::string cell = Fit(t, W[k], false, false);
    // Titles stand in the middle of their column.
    size_t used = std::min(t.size(), cell.size());
    size_t lpad = (static_cast<size_t>(W[k]) - used) / 2;
    cell = std::string(lpad, ' ') + t.substr(0, used);
    cell += std::string(static_cast<size_t>(W[k]) - cell.size(), ' ');
    head += (k ? "│" : "") + ToUtf8(cell, CpOem);
  }
  Put(Out, out + head + "║\n");
}

void TPanelText::Item(const TPanelItem& c) {
  std::string row = "║";
  for (size_t k = 0; k < Cols.size(); ++k) {
    auto cell = ItemCell(c.Item, Cols[k]);
    bool isName = !Cols[k].empty() && (Cols[k][0] == 'N' || Cols[k][0] == 'n');
    row += (k ? "│" : "") + ToUtf8(Fit(Safe(cell.first), W[k], RightAligned(Cols[k]), isName), cell.second);
  }
  Put(Out, row + "║\n");
}

void TPanelText::Footer(const TPanelModel& p) {
  // The width comes from the actual columns plus one separator between neighbours: 40, 18 and 18
  // give 76 + 2 = 78. Without columns it is -1, and Repeat then draws nothing.
  int inner = 0;
  for (int x : W) inner += x;
  inner += static_cast<int>(Cols.size()) - 1;
  Put(Out, "╚" + Repeat("═", inner) + "╝\n" + TotalsText(p.Totals));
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
      // A column without a title gets null in its place, so positions in the array still match the
      // columns.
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
  // Relies on PutJson ending a non-empty object at indent 0 with exactly these two characters. A
  // change to its closing layout must be matched here.
  s.erase(s.size() - 2);  // "\n}"
  Put(Out, s + ",\n  \"items\": [");
  // Item and Footer choose their punctuation by this count, so it starts anew with each panel.
  Written = 0;
}

// A field added, renamed or moved here needs the same change in ItemJsonText, or the two forms
// drift apart.
TJson ItemJson(const TPanelItem& c) {
  TJson it = TJson::object();
  it["name"] = JsonOf(c.Name(), CpAnsi);
  it["size"] = static_cast<long long>(c.Size());
  it["creation_time"] = static_cast<long long>(c.CreationTime());
  it["creation_time_iso"] = IsoTime(c.Item.FindData.ftCreationTime);
  it["description"] = JsonOf(c.Description, CpOem);
  // A non-empty block is described by its size alone, so user_data is a number in some items and a
  // string in others.
  if (c.UserBlock.empty())
    it["user_data"] = static_cast<long long>(c.Item.UserData);
  else
    it["user_data"] = "block of " + Num(static_cast<long long>(c.UserBlock.size())) + " bytes";
  TJson cols = TJson::array();
  for (size_t k = 0; k < 6; ++k) cols.push_back(JsonOf(c.Column(k), ColumnPage(k)));
  it["columns"] = cols;
  return it;
}

// The same text as JsonText(ItemJson(c), 4), written straight into one
// buffer: a listing writes a million of these, and building each as a JSON
// value first costs more than the module's own work per item.
namespace {
void ItemJsonText(const TPanelItem& c, std::string& out) {
  auto field = [&out](const char* name) {
    out += ",\n      \"";
    out += name;
    out += "\": ";
  };
  out += "{\n      \"name\": ";
  PutJsonString(out, ToUtf8(c.Name(), CpAnsi));
  field("size");
  out += std::to_string(c.Size());
  field("creation_time");
  out += std::to_string(c.CreationTime());
  field("creation_time_iso");
  PutJson(out, IsoTime(c.Item.FindData.ftCreationTime), 6);
  field("description");
  PutJsonString(out, ToUtf8(c.Description, CpOem));
  field("user_data");
  if (c.UserBlock.empty())
    out += std::to_string(static_cast<long long>(c.Item.UserData));
  else
    PutJsonString(out, "block of " + Num(static_cast<long long>(c.UserBlock.size())) + " bytes");
  field("columns");
  out += "[";
  for (size_t k = 0; k < 6; ++k) {
    out += k ? ",\n        " : "\n        ";
    PutJsonString(out, ToUtf8(c.Column(k), ColumnPage(k)));
  }
  out += "\n      ]\n    }";
}
}  // namespace

void TPanelJson::Item(const TPanelItem& c) {
  // The comma goes before every item but the first, so an item can be written without knowing
  // whether another follows.
  Buffer.assign(Written++ ? ",\n    " : "\n    ");
  ItemJsonText(c, Buffer);
  Put(Out, Buffer);
}

// Closes the array and the object that Header left open. With no items the bracket follows
// directly, giving "items": [] on one line.
void TPanelJson::Footer(const TPanelModel&) { Put(Out, Written ? "\n  ]\n}\n" : "]\n}\n"); }

// ----------------------------------------------------------------- totals

std::string TotalsText(const TTotals& t) {
  // The returned line carries its own newline, and the text footers add none. Unreadable amounts
  // are mentioned only when there are some.
  std::string r = Say(TText::Totals, Num(t.Documents), Num(t.ParseErrors), Num(t.TagErrors));
  r += (HostLanguage() == "ru" ? ", сумма: " : ", sum of amounts: ") + zvenpanel::AmountText(t.Hundredths);
  if (t.Unreadable > 0) r += ", " + Say(TText::TotalsUnreadable, Num(t.Unreadable));
  return r + "\n";
}

// Unlike the text form, the unreadable count is present even when zero. The amount is written as
// text, not as a JSON number.
TJson TotalsJson(const TTotals& t) {
  TJson j = TJson::object();
  j["documents"] = t.Documents;
  j["parse_errors"] = t.ParseErrors;
  j["tag_errors"] = t.TagErrors;
  j["amount"] = zvenpanel::AmountText(t.Hundredths);
  j["unreadable_amounts"] = t.Unreadable;
  return j;
}

// ------------------------------------------------------------------ check

void TCheckReport::Document(const TPanelItem& c, const std::vector<std::string>* section) {
  // There is no Header here: the first document in JSON also writes the opening of the object and
  // its array, and Footer closes them.
  if (Json) {
    TJson d = TJson::object();
    d["index"] = c.Index;
    d["name"] = JsonOf(c.Name(), CpAnsi);
    d["description"] = JsonOf(c.Description, CpOem);
    d["tags"] = JsonOf(c.Column(zvenpanel::kCountsColumn), CpOem);
    // A null section leaves tag_errors out, while an empty one gives an empty array. In the text
    // form the two look the same.
    if (section) {
      TJson lines = TJson::array();
      for (const auto& l : *section) lines.push_back(JsonOf(l, CpAnsi));
      d["tag_errors"] = lines;
    }
    Put(Out, (Written++ ? ",\n    " : "{\n  \"documents\": [\n    ") + JsonText(d, 4));
    return;
  }
  ++Written;
  std::string text = "[" + Num(c.Index) + "] " + Shown(c.Name(), CpAnsi) + "  " + Say(TText::Tags) + " " +
                      Shown(c.Column(zvenpanel::kCountsColumn), CpOem);
  if (!c.Description.empty()) text += "  " + Shown(c.Description, CpOem);
  text += "\n";
  if (section)
    for (const auto& l : *section) text += "    " + Shown(l, CpAnsi) + "\n";
  Put(Out, text);
}

void TCheckReport::Footer(const TTotals& t) {
  if (!Json) {
    Put(Out, TotalsText(t));
    return;
  }
  // With no documents nothing has been opened yet, so the opening is written here and the output
  // is still a complete object.
  std::string head = Written ? "\n  ],\n" : "{\n  \"documents\": [],\n";
  // Indent 2 matches the column of the "totals" key, so the closing brace of the totals lines up
  // with it.
  Put(Out, head + "  \"totals\": " + JsonText(TotalsJson(t), 2) + "\n}\n");
}

// ------------------------------------------------------------------- info

std::string InfoText(const TInfoRecord& r) {
  // The order is the bit order: name b belongs to bit b. Flags 0x14 have bits 2 and 4 set and
  // print as "0x14 (PF_EDITOR|PF_FULLCMDLINE)". Bits above the fifth show only in the hex value.
  static const char* const kFlagNames[] = {"PF_PRELOAD", "PF_DISABLEPANELS", "PF_EDITOR", "PF_VIEWER",
                                           "PF_FULLCMDLINE"};
  std::string names;
  for (int b = 0; b < 5; ++b)
    if (r.Flags & (1u << b)) names += (names.empty() ? "" : "|") + std::string(kFlagNames[b]);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(r.Flags));
  std::string out = "flags: " + std::string(hex) + (names.empty() ? "" : " (" + names + ")") + "\n";
  // numbers is null when there are no hot keys to show; otherwise it is read in step with v and
  // must have at least as many entries.
  auto lines = [&out](const char* what, const std::vector<std::string>& v, const std::vector<int>* numbers) {
    if (v.empty()) {
      out += std::string(what) + ": none\n";
      return;
    }
    for (size_t i = 0; i < v.size(); ++i) {
      out += std::string(what) + ": " + Quote(v[i]);
      if (numbers) out += " (hot key " + Num((*numbers)[i]) + ")";
      out += "\n";
    }
  };
  lines("disk menu", r.DiskMenu, r.HasDiskNumbers ? &r.DiskNumbers : nullptr);
  lines("plugins menu", r.PluginMenu, nullptr);
  lines("configuration menu", r.ConfigMenu, nullptr);
  out += "command prefix: " + (r.HasPrefix ? Quote(r.Prefix) : std::string("none")) + "\n";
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
  // Null says that no numbers were given, which differs from an empty array. The command prefix
  // below keeps the same distinction between none and an empty string.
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
  // Drops a CR only when an LF follows: "A\r\nB\rC" becomes "A\nB\rC". This is done ahead of Safe,
  // so the CR of an ordinary line end never reaches its escaping, while a lone one does.
  std::string r;
  r.reserve(page.size());
  for (size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\r' && i + 1 < page.size() && page[i + 1] == '\n') continue;
    r += page[i];
  }
  return ToUtf8(Safe(r, true), CpAnsi);
}

}  // namespace host
