/*
 * Runs the prompts and boxes that filter, select, count and export the panel's documents. Typed
 * conditions are asked for again until they parse, and then change the model through SetQuery or
 * SelectShown. The counts group the shown documents by one field, and Enter on a row adds its
 * value to the filter as one more condition. An export picks document indexes from the model and
 * reads those documents again from the source kept with the figures. Both need the host's reading
 * first: without it the counts are empty, and without a source nothing is exported.
 */
#include "host/live/tables.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include "host/core/console.h"
#include "host/core/screens.h"
#include "host/report/export.h"
#include "host/term/cleanup.h"
#include "host/term/files.h"
#include "host/term/outfile.h"
#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

namespace {

// UserData holds the document's index in the host's reading. The item must be a real index: the -1
// that stands for ".." would become a huge one.
size_t DocOf(const TLiveModel& m, int item) { return static_cast<size_t>(m.Items()[static_cast<size_t>(item)].UserData); }

// A box of the host's own (UTF-8 lines, the first its title).
void Box(const std::vector<std::string>& lines, bool warning) {
  TMessageBox b;
  for (const auto& l : lines) b.Lines.push_back(FromUtf8(l, CpOem));
  b.Buttons = {FromUtf8(Say(TText::OkButton), CpOem)};
  b.Warning = warning;
  UiMessage(b, std::string());
}

// Conditions typed at a prompt until they can be read; false for Esc.
bool AskQuery(TText prompt, std::string& text, TDocQuery& q) {
  std::string note;
  // No place to point at until a reading has failed.
  int at = -1;
  for (;;) {
    if (!UiInputLine(Say(prompt), text, note, at)) return false;
    TQueryError e;
    if (q.Parse(text, e)) return true;
    // The note counts characters from 1 for the reader, while at stays counted from 0: an error at
    // 7 is told as 8. The text goes back to the prompt as typed, to be corrected there.
    note = Say(TText::QueryAt, std::to_string(e.At + 1), e.Why);
    at = static_cast<int>(e.At);
  }
}

}  // namespace

void AskFilter(TLiveModel& m) {
  // A copy is edited, so Esc leaves the filter as it was. An emptied line parses as a query
  // without conditions, which takes the filter away.
  std::string text = m.Query.Text();
  TDocQuery q;
  if (!AskQuery(TText::PromptFilter, text, q)) return;
  SetQuery(m, q);
}

void AskSelect(TLiveModel& m, bool add) {
  TDocQuery q;
  // SelectText is edited in place and shared by both directions, so the condition last typed for
  // selecting is also offered for deselecting.
  if (!AskQuery(add ? TText::PromptSelect : TText::PromptDeselect, m.SelectText, q)) return;
  SelectShown(m, add ? TSelect::Add : TSelect::Remove, q);
}

report::TGroupTallies CountShown(const TLiveModel& m, report::TGroupField field) {
  report::TGroupTallies groups;
  if (!m.Figures.Read) return groups;
  const TDocFields& f = m.Figures.Fields;
  report::TDocRecord r;
  for (int item : m.Shown) {
    size_t doc = DocOf(m, item);
    // An item whose document the reading does not have is left out, so the counts may add up to
    // fewer than the items shown.
    if (doc >= f.Count()) continue;
    f.Fill(doc, r);
    report::AddToGroup(groups, field, r);
  }
  return groups;
}

std::string ValueCondition(report::TGroupField field, const std::string& value) {
  std::string v = value;
  // These are the values Parse would read differently if bare: an empty one, one ending in a star
  // (a start), and one with blanks or quotes. The value a "b" becomes "a ""b""" and is read back
  // unchanged.
  bool quote = v.empty() || v.back() == '*' || v.find_first_of(" \t\"") != std::string::npos;
  if (quote) {
    std::string q = "\"";
    for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    v = q + "\"";
  }
  return std::string(report::GroupFieldName(field)) + "=" + v;
}

namespace {

struct TCounts {
  std::vector<std::pair<std::string, report::TTally>> Rows;
  // The number also picks the letter in kMark and follows the order of the keys Ctrl+F3 to
  // Ctrl+F6, so the three change together.
  int Sort = 0;  // 0 value, 1 documents, 2 clean sum, 3 sum with errors
  bool Reverse = false;
  int Cursor = 0, Top = 0;
};

void SortCounts(TCounts& c) {
  auto key = [&](const std::pair<std::string, report::TTally>& a, const std::pair<std::string, report::TTally>& b) {
    switch (c.Sort) {
      case 1: return a.second.Documents < b.second.Documents;
      case 2: return a.second.SumClean < b.second.SumClean;
      case 3: return a.second.SumWithErrors < b.second.SumWithErrors;
      default: return a.first < b.first;
    }
  };
  // Being stable, the sort keeps the earlier order among equal rows: by value and then by
  // documents leaves equal counts in value order. Reversing swaps the arguments instead of
  // negating the result, as a negated "less" would call equal rows less than each other.
  std::stable_sort(c.Rows.begin(), c.Rows.end(), [&](const auto& a, const auto& b) {
    return c.Reverse ? key(b, a) : key(a, b);
  });
}

// The counts in a box over the whole screen: one row a value, its figures
// in columns as wide as the widest figure, so none is ever cut; the value is
// cut with a mark when the screen is too narrow for it, and a screen too
// narrow for the figures drops whole columns of them from the right.
void DrawCounts(TScreen& s, const TCounts& c, const std::string& title, int rows) {
  const int W = s.Width(), H = s.Height();
  s.Fill(0, 0, W, H - 1, u' ', kColMenu);
  s.Frame(0, 0, W - 1, H - 2, kColMenu, true);
  std::u16string head = U16(" " + title + " ");
  s.Text(std::max(0, (W - static_cast<int>(head.size())) / 2), 0, kColMenu, head);
  bool unread = false;
  size_t wd = Say(TText::CountsDocs).size(), wc = 0, we = 0, wu = 0;
  // All rows are measured, not just those on the screen, so the columns stay put while the list
  // scrolls.
  for (const auto& [v, t] : c.Rows) {
    wd = std::max(wd, std::to_string(t.Documents).size());
    wc = std::max(wc, report::MoneyText(t.SumClean).size());
    we = std::max(we, report::MoneyText(t.SumWithErrors).size());
    if (t.AmountsNotReadable > 0) unread = true;
    wu = std::max(wu, std::to_string(t.AmountsNotReadable).size());
  }
  // Headings are measured in UTF-16 units, as they are drawn; their UTF-8 bytes would count a
  // Cyrillic letter twice.
  wc = std::max(wc, U16(Say(TText::CountsClean)).size());
  we = std::max(we, U16(Say(TText::CountsErrors)).size());
  wd = std::max(wd, U16(Say(TText::CountsDocs)).size());
  wu = std::max(wu, U16(Say(TText::CountsUnreadable)).size());
  bool clean = true, errors = true;
  auto figuresWidth = [&] {
    return static_cast<int>(wd + 1 + (clean ? wc + 1 : 0) + (errors ? we + 1 : 0) + (unread ? wu + 1 : 0));
  };
  // Columns go in the order unreadable, errors, clean; the documents column stays. With figures 31
  // wide, a screen of 40 keeps them all (35 against 36), while one of 36 has to drop (35 against
  // 32).
  while (4 + figuresWidth() > W - 4 && clean) {
    if (unread)
      unread = false;
    else if (errors)
      errors = false;
    else
      clean = false;
  }
  // The value gets what the figures leave: 45 on a screen of 80 with figures 31 wide.
  const int wv = std::max(4, W - 4 - figuresWidth());
  auto line = [&](const std::u16string& value, const std::string& d, const std::string& cl, const std::string& er,
                  const std::string& un) {
    std::u16string v = value;
    if (static_cast<int>(v.size()) > wv) {
      v.resize(static_cast<size_t>(wv - 1));
      v += u'…';
    }
    v.resize(static_cast<size_t>(wv), u' ');
    auto right = [](const std::string& t, size_t w) {
      std::u16string u = U16(t);
      return std::u16string(w > u.size() ? w - u.size() : 0, u' ') + u;
    };
    std::u16string r = v + u" " + right(d, wd);
    if (clean) r += u" " + right(cl, wc);
    if (errors) r += u" " + right(er, we);
    if (unread) r += u" " + right(un, wu);
    return r;
  };
  static const char16_t kMark[4] = {u'v', u'd', u'c', u'e'};
  // The letter of the sort in the corner, turned into a capital when the order is reversed.
  s.Set(1, 0, c.Reverse ? static_cast<char16_t>(kMark[c.Sort] - 32) : kMark[c.Sort], kColMenu);
  s.Text(2, 1, kColMenu,
         line(U16(Say(TText::CountsValue)), Say(TText::CountsDocs), Say(TText::CountsClean), Say(TText::CountsErrors),
              Say(TText::CountsUnreadable)),
         W - 4);
  for (int r = 0; r < rows; ++r) {
    int k = c.Top + r;
    if (k >= static_cast<int>(c.Rows.size())) break;
    const auto& [value, t] = c.Rows[static_cast<size_t>(k)];
    std::u16string text = line(U16(value.empty() ? std::string("(none)") : TerminalText(value)),
                               std::to_string(t.Documents), report::MoneyText(t.SumClean),
                               report::MoneyText(t.SumWithErrors), std::to_string(t.AmountsNotReadable));
    // The cursor's colour wins over the warning, so the cursor is seen on a row with unreadable
    // amounts too.
    WORD attr = k == c.Cursor ? kColMenuCursor : (t.AmountsNotReadable > 0 ? kColWarning : kColMenu);
    s.Fill(1, 2 + r, W - 2, 1, u' ', attr);
    s.Text(2, 2 + r, attr, text, W - 4);
  }
  std::u16string foot = U16(" " + Say(TText::CountsTotal, std::to_string(c.Rows.size())) + "  " +
                            Say(TText::CountsKeys) + " ");
  s.Text(2, H - 2, kColMenu, foot, W - 4);
  s.CursorVisible = false;
}

}  // namespace

void ShowCounts(TLiveModel& m) {
  TMenuBox menu;
  menu.Title = FromUtf8(Say(TText::CountsField), CpOem);
  const std::vector<std::string> names = report::GroupFieldNames();
  for (const auto& n : names) menu.Lines.push_back(TMenuLine{n, false, false});
  int chosen = UiMenu(menu, std::string());
  if (chosen < 0) return;
  report::TGroupField field;
  if (!report::ParseGroupField(names[static_cast<size_t>(chosen)], field)) return;
  TCounts c;
  for (auto& g : CountShown(m, field)) c.Rows.emplace_back(g.first, g.second);
  TScreen base = Console().Shown();
  for (;;) {
    int w = kScreenWidth, h = kScreenHeight;
    Console().Size(w, h);
    TScreen s(w, h);
    const int rows = std::max(1, h - 4);
    const int n = static_cast<int>(c.Rows.size());
    // MoveCursor may leave the cursor outside the list, and a resize may change the rows, so both
    // cursor and top are put right before each drawing. With 21 rows, a cursor on 21 moves the top
    // to 1.
    c.Cursor = std::clamp(c.Cursor, 0, std::max(0, n - 1));
    if (c.Cursor < c.Top) c.Top = c.Cursor;
    if (c.Cursor >= c.Top + rows) c.Top = c.Cursor - rows + 1;
    DrawCounts(s, c,
               Say(TText::CountsTitle, names[static_cast<size_t>(chosen)], std::to_string(m.Shown.size()),
                   std::to_string(m.Items().size())),
               rows);
    Console().Show(s);
    TKey k;
    if (!Console().ReadKey(k)) return;
    if (k.Resize) continue;
    if (k.Vk == VK_ESCAPE || k.Is(VK_F10)) break;
    if (k.Vk == VK_RETURN) {
      if (n == 0) break;
      std::string text = m.Query.Text();
      // Added after the conditions already there, so the row's value narrows the present filter
      // instead of replacing it.
      text += (text.empty() ? "" : " ") + ValueCondition(field, c.Rows[static_cast<size_t>(c.Cursor)].first);
      TDocQuery q;
      TQueryError e;
      if (q.Parse(text, e)) SetQuery(m, q);
      break;
    }
    if (k.Ctrls() && k.Vk >= VK_F3 && k.Vk <= VK_F6) {
      int sort = k.Vk - VK_F3;
      // The same key again turns the order round; another key starts in ascending order. The
      // cursor keeps its row number, not its value.
      c.Reverse = sort == c.Sort ? !c.Reverse : false;
      c.Sort = sort;
      SortCounts(c);
      continue;
    }
    if (k.Plain()) MoveCursor(c.Cursor, k, rows, n);
  }
  Console().Show(base);
}

std::vector<size_t> ExportedDocuments(const TLiveModel& m) {
  std::vector<size_t> docs;
  // A selection comes first and counts whole, with items the filter hides; then the filtered list,
  // even if it is empty; and only without both the item under the cursor, which gives nothing on
  // "..".
  if (std::find(m.Selected.begin(), m.Selected.end(), true) != m.Selected.end()) {
    for (size_t i = 0; i < m.Selected.size() && i < m.Items().size(); ++i)
      if (m.Selected[i]) docs.push_back(DocOf(m, static_cast<int>(i)));
  } else if (m.Filtered()) {
    for (int i : m.Shown) docs.push_back(DocOf(m, i));
  } else if (CursorItem(m) >= 0) {
    docs.push_back(DocOf(m, CursorItem(m)));
  }
  // Documents go out in the order of the reading, whatever sort the panel shows.
  std::sort(docs.begin(), docs.end());
  return docs;
}

void AskExport(TLiveModel& m, const std::string& file) {
  std::vector<size_t> docs = ExportedDocuments(m);
  report::TDocSource* src = m.Figures.Source.get();
  if (docs.empty() || src == nullptr) return;
  std::string name = ToUtf8(NameOf(file), CP_OEMCP) + ".csv";
  if (!UiInputLine(Say(TText::PromptExport), name) || name.empty()) return;
  const std::string system = FromUtf8(name, CP_ACP);  // as the system names files
  auto upper = [](std::string t) {
    for (auto& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return t;
  };
  // Both paths are put in capitals first, as Windows takes a.txt and A.TXT for one file; the
  // export must not replace the file it reads from.
  if (upper(DosPathOfArg(system)) == upper(file)) {
    Box({Say(TText::ExportTitle), Say(TText::ExportFailed), Say(TText::ExportIsInput, name)}, true);
    return;
  }
  TMessageBox writing;  // no buttons: it stays while the file is written
  writing.Lines = {FromUtf8(Say(TText::ExportTitle), CpOem),
                   FromUtf8(Say(TText::ExportWriting, std::to_string(docs.size()), name), CpOem)};
  // Kept so that the notice can be taken off before the result is told, after success and after an
  // error alike.
  TScreen under = Console().Shown();
  UiMessage(writing, std::string());
  try {
    TCleanup pending(RemovePendingOutputs);
    TOutput out(system, {{file, ShownPath(file)}});
    report::TExporter ex(out, false, report::TCsvEncoding::Utf8Bom);
    report::TDocRecord r;
    for (size_t doc : docs) {
      if (doc >= src->Count()) continue;
      src->Read(doc, r, false);
      ex.Add(r, src->LastTags());
    }
    // Finish comes before Commit, so the exporter is done with the output when it is committed;
    // success is told only after both.
    ex.Finish();
    out.Commit();
    Console().Show(under);
    Box({Say(TText::ExportTitle), Say(TText::ExportDone, std::to_string(ex.Rows()), name)}, false);
  } catch (const EHost& e) {
    Console().Show(under);
    Box({Say(TText::ExportTitle), Say(TText::ExportFailed), TerminalText(e.what())}, true);
  }
}

}  // namespace host
