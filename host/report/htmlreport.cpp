/*
 * Builds the page in two phases: AddFile takes the file results one after another and keeps a row,
 * a bounded list of broken documents and a bounded list of warnings, then Write turns these and
 * the run's totals into one HTML text. The lists are capped but their counters are not, so the
 * page can say how many entries it leaves out. Plain text is held unescaped and passes through
 * HtmlText once, at the point where it enters the markup. The helpers for cells and charts return
 * finished markup, which must not be escaped again. Write sends the text to the output in pieces
 * and leaves the commit to its caller.
 */
#include "host/report/htmlreport.h"

#include <algorithm>
#include <cstdio>

#include "host/texts/texts.h"

namespace host::report {

namespace {

// The page lists at most this many documents with errors and warnings.
constexpr size_t kBrokenShown = 1000;
constexpr size_t kWarningsShown = 500;

// Goes into the page's style element as it stands, so it must stay plain CSS. The class names here
// (n, bad, totals, charts, chart, key) are the ones the markup below uses; rename them in both
// places.
const char kStyle[] =
    "body{font-family:'DejaVu Sans',Arial,sans-serif;font-size:14px;color:#111;margin:0 auto;padding:16px;"
    "max-width:1240px}"
    "h1{font-size:22px;margin:0 0 8px}h2{font-size:17px;margin:22px 0 6px;border-bottom:1px solid #999}"
    "table{border-collapse:collapse;width:100%}th,td{border:1px solid #bbb;padding:3px 6px;text-align:left;"
    "vertical-align:top}th{background:#eee}td.n{text-align:right;white-space:nowrap}"
    ".totals{width:auto;min-width:480px}.totals td{font-size:16px}.bad{color:#a00}.charts{display:flex;flex-wrap:wrap;gap:16px}"
    ".chart{flex:1 1 560px;min-width:0}svg{width:100%;height:auto;display:block}"
    ".key span{display:inline-block;width:12px;height:12px;margin:0 4px 0 12px;vertical-align:middle}"
    "ul{margin:4px 0;padding-left:20px}"
    "@page{size:A4;margin:14mm}"
    "@media print{body{font-size:10pt;max-width:none;padding:0}.chart{flex:1 1 100%;break-inside:avoid}"
    "tr{break-inside:avoid}h2{break-after:avoid}th{background:#ddd}}";

// Both colours serve the bars and the key above the charts, so the two agree. They are put into
// attributes unescaped.
const char kCleanColour[] = "#3a6ea5";
const char kErrorColour[] = "#d9822b";

// Takes markup, not text: the caller escapes, which lets a cell hold a list. With number set, the
// class aligns the figure right and keeps it on one line.
std::string Cell(const std::string& html, bool number = false) {
  return std::string(number ? "<td class=\"n\">" : "<td>") + html + "</td>";
}

std::string Head(const std::vector<TText>& heads) {
  std::string t = "<tr>";
  for (TText h : heads) t += "<th>" + HtmlText(Say(h)) + "</th>";
  return t + "</tr>\n";
}

// The width of a bar, in the chart's units, for a sum (a negative sum draws
// no bar; its figure stands beside it).
double BarOf(int64_t sum, int64_t most, double room) {
  // Besides dropping negative sums, this keeps a chart whose largest sum is 0 from dividing by
  // zero. Otherwise the bar is in proportion: a sum of 50 with most 200 and room 280 gives 70.
  if (sum <= 0 || most <= 0) return 0;
  return room * static_cast<double>(sum) / static_cast<double>(most);
}

// Label is unescaped text; Chart escapes it, and shows an empty one as the "none" text.
struct TBar {
  std::string Label;
  TTally Tally;
};

// A chart of bars, one per row, each the clean sum and, after it, the sum
// of the documents with errors, in their two colours; the figures at the
// end of the row.
std::string Chart(const std::string& title, const std::vector<TBar>& bars) {
  std::string t = "<div class=\"chart\"><h2>" + HtmlText(title) + "</h2>\n";
  if (bars.empty()) return t + "<p>" + HtmlText(Say(TText::HtmlNoData)) + "</p></div>\n";
  const double labelW = 150, barW = 280, rowH = 22, width = 700;
  // The scale is the longest row, both parts together, so the two bars of a row never exceed barW.
  // Negative parts count as 0, as BarOf draws them: a row of 300 and -50 counts 300, one of 200
  // and 200 counts 400.
  int64_t most = 0;
  for (const auto& b : bars)
    most = std::max(most, std::max<int64_t>(0, b.Tally.SumClean) + std::max<int64_t>(0, b.Tally.SumWithErrors));
  const double height = rowH * static_cast<double>(bars.size()) + 4;
  // Holds only markup, numbers and colours. Labels and figures, whose length is not bounded, are
  // appended to t directly, so snprintf cannot cut them off.
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %.0f %.0f\" role=\"img\" "
                "font-size=\"12\" font-family=\"DejaVu Sans,Arial,sans-serif\">",
                width, height);
  t += buf;
  t += "<title>" + HtmlText(title) + "</title>";
  double y = 2;
  for (const auto& b : bars) {
    const double clean = BarOf(b.Tally.SumClean, most, barW);
    const double errors = BarOf(b.Tally.SumWithErrors, most, barW);
    // The label ends 6 units left of the bars, at 144. Its baseline is y + 15, while the bar spans
    // y + 2 to y + 18, so the text stands level with it.
    std::snprintf(buf, sizeof buf, "<text x=\"%.0f\" y=\"%.1f\" text-anchor=\"end\">", labelW - 6, y + 15);
    t += buf + HtmlText(b.Label.empty() ? Say(TText::NoneValue) : b.Label) + "</text>";
    std::snprintf(buf, sizeof buf, "<rect x=\"%.0f\" y=\"%.1f\" width=\"%.1f\" height=\"16\" fill=\"%s\"/>", labelW,
                  y + 2, clean, kCleanColour);
    t += buf;
    if (errors > 0) {
      std::snprintf(buf, sizeof buf, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"16\" fill=\"%s\"/>",
                    labelW + clean, y + 2, errors, kErrorColour);
      t += buf;
    }
    // The figures follow the drawn bars. At the widest this is 150 + 280 + 6 = 436, which leaves
    // 264 of the 700 units for them.
    std::snprintf(buf, sizeof buf, "<text x=\"%.1f\" y=\"%.1f\">", labelW + clean + errors + 6, y + 15);
    std::string figures = MoneyText(b.Tally.SumClean);
    // Tests for not 0 rather than above 0, so a negative sum with errors still shows as a figure
    // although it has no bar.
    if (b.Tally.SumWithErrors != 0) figures += " + " + MoneyText(b.Tally.SumWithErrors);
    t += buf + HtmlText(figures) + "</text>";
    y += rowH;
  }
  return t + "</svg></div>\n";
}

// Keeps the order in which the groups iterate, and every group: the chart grows by one row for
// each.
std::vector<TBar> BarsOf(const TGroupTallies& groups) {
  std::vector<TBar> bars;
  for (const auto& [value, tally] : groups) bars.push_back({value, tally});
  return bars;
}

// The ten whose documents sum most (clean and with errors together).
std::vector<TBar> Largest(const TGroupTallies& groups) {
  std::vector<TBar> bars = BarsOf(groups);
  // Added as long double because two large int64_t sums could overflow. The stable sort leaves
  // groups with equal totals in their former order.
  auto total = [](const TBar& b) { return static_cast<long double>(b.Tally.SumClean) + b.Tally.SumWithErrors; };
  std::stable_sort(bars.begin(), bars.end(), [&](const TBar& x, const TBar& y) { return total(x) > total(y); });
  if (bars.size() > 10) bars.resize(10);
  return bars;
}

}  // namespace

// Works byte by byte, which suits UTF-8: the bytes of a multi-byte character are all 0x80 or above
// and pass unchanged. As quotes are replaced too, the result may also stand inside an attribute
// value.
std::string HtmlText(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      case '\'': r += "&#39;"; break;
      // The cast matters where char is signed: without it the bytes of non-ASCII letters would be
      // negative, count as below 0x20 and be replaced.
      default:
        // Control characters would make the page no well-formed text.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
          r += "&#xFFFD;";
        } else {
          r += c;
        }
    }
  }
  return r;
}

// The counters take in everything, the lists only up to their bounds. r.Broken may itself be
// shorter than r.BrokenCount: a file with 350 broken documents that lists 200 adds 350 to the
// count and at most 200 entries.
void THtmlPage::AddFile(const TFileResult& r) {
  TRow row;
  row.Shown = r.Shown;
  row.Reason = r.Reason;
  row.State = r.State;
  row.Totals = r.Totals;
  row.Warnings = r.Warnings.size();
  Rows.push_back(row);
  BrokenCount += r.BrokenCount;
  for (const auto& b : r.Broken)
    if (Broken.size() < kBrokenShown) Broken.push_back({r.Shown, b});
  for (const auto& w : r.Warnings) {
    ++WarningCount;
    if (Warnings.size() < kWarningsShown) Warnings.emplace_back(r.Shown, w);
  }
}

// Expects AddFile to have been called for the files that the totals cover, since the rows come
// from here and the sums from m. It changes nothing in the page object.
void THtmlPage::Write(TOutput& out, const TManyTotals& m, const std::vector<std::string>& args) const {
  std::string named;
  for (const auto& a : args) named += (named.empty() ? "" : ", ") + a;
  const std::string title = Say(TText::CheckOf, named);
  std::string t = "<!DOCTYPE html>\n<html lang=\"" + HostLanguage() + "\">\n<head>\n<meta charset=\"utf-8\">\n";
  // Nothing from outside: not even a favicon is asked for.
  t += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
       "img-src data:\">\n";
  t += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  t += "<link rel=\"icon\" href=\"data:,\">\n";
  t += "<title>" + HtmlText(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  t += "<h1>" + HtmlText(title) + "</h1>\n";

  // The totals, the two sums apart.
  const TTally& all = m.All;
  t += "<h2>" + HtmlText(Say(TText::HtmlTotals)) + "</h2>\n<table class=\"totals\" id=\"totals\">\n";
  // Escapes the value itself, so callers pass plain text; bad marks the figure in red.
  auto line = [&](TText what, const std::string& value, bool bad = false) {
    t += "<tr><th>" + HtmlText(Say(what)) + "</th><td class=\"n" + std::string(bad ? " bad" : "") + "\">" +
         HtmlText(value) + "</td></tr>\n";
  };
  line(TText::HtmlFilesChecked, std::to_string(m.Checked));
  if (m.NotRead > 0) line(TText::HtmlFilesNotRead, std::to_string(m.NotRead), true);
  if (m.Skipped > 0) line(TText::HtmlFilesSkipped, std::to_string(m.Skipped));
  line(TText::HtmlDocuments, std::to_string(all.Documents));
  line(TText::HtmlClean, std::to_string(all.Clean));
  // Documents with errors are not counted apart but derived: 10 documents of which 8 are clean
  // give 2.
  line(TText::HtmlWithErrors, std::to_string(all.Documents - all.Clean), all.Documents > all.Clean);
  line(TText::HtmlSumClean, MoneyText(all.SumClean));
  line(TText::HtmlSumWithErrors, MoneyText(all.SumWithErrors), all.SumWithErrors != 0);
  if (all.AmountsNotReadable > 0)
    line(TText::HtmlNotReadable, std::to_string(all.AmountsNotReadable), true);
  t += "</table>\n";

  // A row per file.
  t += "<h2>" + HtmlText(Say(TText::HtmlFiles)) + "</h2>\n<table id=\"files\">\n";
  t += Head({TText::HtmlFile, TText::HtmlDocuments, TText::HtmlClean, TText::HtmlWithErrors, TText::HtmlSumClean,
             TText::HtmlSumWithErrors, TText::HtmlWarnings});
  for (const auto& r : Rows) {
    t += "<tr>" + Cell(HtmlText(r.Shown));
    // A file that was not checked has no figures, so its reason fills the other six of the seven
    // columns. The colspan must follow the heads above when a column is added.
    if (r.State != TFileResult::Checked) {
      t += "<td colspan=\"6\"" + std::string(r.State == TFileResult::NotRead ? " class=\"bad\"" : "") + ">" +
           HtmlText(Say(r.State == TFileResult::NotRead ? TText::HtmlNotRead : TText::HtmlSkipped, r.Reason)) +
           "</td></tr>\n";
      continue;
    }
    const TTally& f = r.Totals;
    t += Cell(std::to_string(f.Documents), true) + Cell(std::to_string(f.Clean), true) +
         Cell(std::to_string(f.Documents - f.Clean), true) + Cell(HtmlText(MoneyText(f.SumClean)), true) +
         Cell(HtmlText(MoneyText(f.SumWithErrors)), true) + Cell(std::to_string(r.Warnings), true) + "</tr>\n";
  }
  t += "</table>\n";

  // The charts.
  t += "<p class=\"key\"><span style=\"background:" + std::string(kCleanColour) + "\"></span>" +
       HtmlText(Say(TText::HtmlSumClean)) + "<span style=\"background:" + kErrorColour + "\"></span>" +
       HtmlText(Say(TText::HtmlSumWithErrors)) + "</p>\n<div class=\"charts\">\n";
  t += Chart(Say(TText::HtmlPerDay), BarsOf(m.Days));
  t += Chart(Say(TText::HtmlPerType), BarsOf(m.ByType));
  t += Chart(Say(TText::HtmlTopPayees), Largest(m.Payees));
  t += Chart(Say(TText::HtmlTopPayers), Largest(m.Payers));
  t += "</div>\n";
  // Sent before the list of broken documents, so that the buffer starts empty for the part that
  // can grow long.
  out.Write(t);
  t.clear();

  // The documents with errors.
  t += "<h2>" + HtmlText(Say(TText::HtmlBroken)) + "</h2>\n";
  if (BrokenCount == 0) {
    t += "<p>" + HtmlText(Say(TText::HtmlNone)) + "</p>\n";
  } else {
    t += "<table id=\"broken\">\n" +
         Head({TText::HtmlFile, TText::HtmlLine, TText::HtmlNumber, TText::HtmlType, TText::HtmlAmount,
               TText::HtmlErrors});
    for (const auto& b : Broken) {
      std::string errors = "<ul>";
      for (const auto& e : b.Doc.Errors) errors += "<li>" + HtmlText(e) + "</li>";
      errors += "</ul>";
      // The errors cell is a list already built from escaped items, so it goes in without
      // HtmlText.
      t += "<tr>" + Cell(HtmlText(b.File)) + Cell(std::to_string(b.Doc.Line), true) +
           Cell(std::to_string(b.Doc.Number), true) + Cell(HtmlText(b.Doc.Type)) + Cell(HtmlText(b.Doc.Amount), true) +
           Cell(errors) + "</tr>\n";
      // Keeps the buffer near 1 MiB however long the error texts are.
      if (t.size() > (1u << 20)) {
        out.Write(t);
        t.clear();
      }
    }
    t += "</table>\n";
    // Covers both cuts, the one in the file's own list and the one in AddFile: 350 counted and 200
    // listed gives 150 more.
    if (BrokenCount > Broken.size())
      t += "<p>" + HtmlText(SayCount(TText::HtmlMoreBroken, static_cast<int64_t>(BrokenCount - Broken.size()))) +
           "</p>\n";
  }

  // Duplicates and warnings.
  t += "<h2>" + HtmlText(Say(TText::HtmlWarningsTitle)) + "</h2>\n";
  // The run's own warnings in m are not part of WarningCount. They are listed in full, without a
  // file name, and so play no part in the remainder worked out below.
  if (WarningCount == 0 && m.Warnings.empty()) {
    t += "<p>" + HtmlText(Say(TText::HtmlNone)) + "</p>\n";
  } else {
    t += "<ul id=\"warnings\">\n";
    for (const auto& w : m.Warnings) t += "<li>" + HtmlText(w) + "</li>\n";
    for (const auto& [file, w] : Warnings) t += "<li>" + HtmlText(file) + ": " + HtmlText(w) + "</li>\n";
    t += "</ul>\n";
    if (WarningCount > Warnings.size())
      t += "<p>" + HtmlText(SayCount(TText::HtmlMoreWarnings, static_cast<int64_t>(WarningCount - Warnings.size()))) +
           "</p>\n";
  }
  t += "</body>\n</html>\n";
  out.Write(t);
}

}  // namespace host::report
