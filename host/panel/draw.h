// How the host's panel is shown: as the 80-column text of the host's panel,
// or as JSON; and the other answers of the module the commands show (what
// GetPluginInfo says, a rendered page). Each panel writer takes the model's
// header first, then one item at a time, and writes as it goes, so a listing
// of any length needs no more memory than one item.
//
// Text output never passes a control character of a file or a dictionary to
// the terminal (TerminalText); JSON escapes them as JSON does.
#ifndef JX_HOST_PANEL_DRAW_H
#define JX_HOST_PANEL_DRAW_H

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/panel/model.h"
#include "host/report/checkreport.h"

namespace host {

using TJson = nlohmann::ordered_json;

// Two-space indentation, one member per line; every following line of the
// value indented by `indent` more blanks (for a value inside an outer one).
std::string JsonText(const TJson& j, int indent = 0);

// 8-bit text of the code page as a JSON string value (UTF-8).
TJson JsonOf(const std::string& text, UINT cp);

// A cell's 8-bit text fitted to w cells as the host's panel shows it: sizes
// stand on the right, names too when the module asks for it (rightNames).
// A text longer than w loses its blanks around it first (a figure the
// module put on the right stays there), a date or time then its later
// fields ("01.12.26" shows as "01.12"); whatever is still cut shows the
// host's mark: "}" at its end, "{" at its start for a name standing on the
// right, so no cell is ever cut without it. type: the column's type.
std::string FitCell(const std::string& text, int w, const std::string& type, bool rightNames);
// The same appended to out.
void AppendFitCell(std::string& out, std::string_view text, int w, const std::string& type, bool rightNames);
// The fewest cells that show the text whole as FitCell fits it.
int CellNeed(std::string_view text, const std::string& type);
// For each column of these types, the fewest cells that show every cell of
// it whole among these items (0 for a column of no type).
std::vector<int> ColumnNeeds(const TListedItems& items, const std::vector<std::string>& types);
// A column's title, centred in its w cells.
std::string TitleCell(const std::string& title, int w);

// The panel as the host draws it, 80 columns wide, laid out by FitColumns
// before the first item is written, by the widest cells of all the items
// listed (the header gets them in the model's Items).
// Rows for a file or a pipe are written in blocks of many; a terminal gets
// each row as it is drawn. Whatever is drawn is written by the footer, or
// when the writer goes (a listing that ends early keeps its rows).
class TPanelText {
 public:
  explicit TPanelText(FILE* out) : Out(out) {}
  ~TPanelText();
  TPanelText(const TPanelText&) = delete;
  TPanelText& operator=(const TPanelText&) = delete;
  void Header(const TPanelModel& m);  // top frame with the title, column titles
  void Item(const PluginPanelItem& it);
  void Footer(const std::string& totals);  // bottom frame and the totals line
  // Writes the rows drawn so far (before the module's array goes back, so
  // that a module that fails in FreeFindData finds them written).
  void Flush();

 private:

  FILE* Out;
  bool Terminal = false;
  std::vector<std::string> Cols;  // the types of the columns shown, in capitals
  std::vector<TCellSource> Sources;  // what each shows of an item
  std::vector<size_t> Shown;      // their places in the view mode
  std::vector<int> W;
  std::string Rows;     // room for rows; the first Used bytes are drawn and not yet written
  size_t Used = 0;
  size_t RowMost = 0;   // the most bytes one row takes
  std::string Scratch;  // a cell's size or time text
  std::string Text, Fitted, Converted;  // one cell on its way into Rows, kept for their storage
};

// The panel as one JSON object: header fields, then "items".
class TPanelJson {
 public:
  explicit TPanelJson(FILE* out) : Out(out) {}
  void Header(const TPanelModel& m);
  void Item(const TPanelItem& it);
  void Footer(const TPanelModel& m);

 private:
  FILE* Out;
  long long Written = 0;
  std::string Buffer;
};

// The totals line under a listing: the host's own figures of the documents
// shown, amounts not readable counted apart.
std::string TotalsText(const report::TTally& t);

// What GetPluginInfo answered, one record for both formats.
struct TInfoRecord {
  DWORD Flags = 0;
  std::vector<std::string> DiskMenu, PluginMenu, ConfigMenu;  // OEM
  bool HasDiskNumbers = false;
  std::vector<int> DiskNumbers;
  bool HasPrefix = false;
  std::string Prefix;  // OEM
};
std::string InfoText(const TInfoRecord& r);
TJson InfoJson(const TInfoRecord& r);

// A rendered page (ANSI, CR LF) as text for this terminal.
std::string PageText(const std::string& page);

}  // namespace host

#endif  // JX_HOST_PANEL_DRAW_H
