// How the host's panel and the reports over it are shown: as the 80-column
// text of the host's panel, or as JSON. Each writer takes the model's header
// first, then one item at a time, and writes as it goes, so a listing of any
// length needs no more memory than one item.
//
// Text output never passes a control character of a file or a dictionary to
// the terminal (see Safe); JSON escapes them as JSON does.
#ifndef JX_HOST_PANEL_DRAW_H
#define JX_HOST_PANEL_DRAW_H

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/panel/model.h"

namespace host {

using TJson = nlohmann::ordered_json;

// Two-space indentation, one member per line; every following line of the
// value indented by `indent` more blanks (for a value inside an outer one).
std::string JsonText(const TJson& j, int indent = 0);

// 8-bit text of the code page as a JSON string value (UTF-8).
TJson JsonOf(const std::string& text, UINT cp);

// The panel as the host draws it, 80 columns wide.
class TPanelText {
 public:
  explicit TPanelText(FILE* out) : Out(out) {}
  void Header(const TPanelModel& m);  // top frame with the title, column titles
  void Item(const TPanelItem& it);
  void Footer(const TPanelModel& m);  // bottom frame and the totals line

 private:
  FILE* Out;
  std::vector<std::string> Cols;  // the columns' types, in capitals
  std::vector<int> W;
  std::string Row;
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

// One item as JSON (the members of a listing's "items").
TJson ItemJson(const TPanelItem& it);

// The totals line under a listing and at the end of check.
std::string TotalsText(const TTotals& t);
TJson TotalsJson(const TTotals& t);

// check: the documents with errors, then the totals.
class TCheckReport {
 public:
  TCheckReport(FILE* out, bool json) : Out(out), Json(json) {}
  // section: the page's tag-error lines (ANSI), when asked for.
  void Document(const TPanelItem& it, const std::vector<std::string>* section);
  void Footer(const TTotals& t);

 private:
  FILE* Out;
  bool Json;
  long long Written = 0;
};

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
