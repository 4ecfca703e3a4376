// The panel object: one opened documents file with its lines, its parser and
// the state of the panel that shows it.
#ifndef JX_MAIN_TPLUGIN_H
#define JX_MAIN_TPLUGIN_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "far/far.h"
#include "main/doclines.h"
#include "main/listarena.h"
#include "zven/zven.h"

// The one view mode record of the module, shared by every panel and refilled
// whole by each DescribePanel before the host reads it.
extern PanelMode PanelModeRec;

// The dictionary beside the module: the directory part of ModuleName (up to
// and including its last "\" or ":") and "zven3.ini".
std::string DictPathOf(const std::string& ModuleName);

class TPlugin {
 public:
  // Reads the documents file whole (others may read it meanwhile, not write),
  // keeps its first line as the header, drops the "EOF" line and what
  // follows, and loads the dictionary beside the module. A file that cannot
  // be read raises EOSError.
  explicit TPlugin(const std::string& FileName);
  ~TPlugin();
  TPlugin(const TPlugin&) = delete;
  TPlugin& operator=(const TPlugin&) = delete;

  // Parses one document line into Tags and DocInfo. ErrText is empty when the
  // line parsed to its end, else one OEM line: the message of the parse
  // error, ": " and the error's text. Other errors pass on.
  void ParseDoc(const std::string& Line, int32_t& ErrCount, std::string& ErrText);

  // The host's GetFindData: one item per document. 1 with the list; 0 in find
  // mode (nothing written). Esc raises EAbort, and every other error passes
  // on; either way nothing that was built is left behind: Items is null and
  // ItemsNumber 0.
  int ListDocs(PluginPanelItem** Items, int* ItemsNumber, int OpMode);
  // The host's FreeFindData: releases the outstanding listing once; every
  // other call does nothing. Never fails.
  void FreeDocList(PluginPanelItem* Items, int ItemsNumber);

  // The host's GetOpenPluginInfo: flags, host file, title, sort and the view
  // mode from the settings. Nothing while closing; errors are dropped.
  void DescribePanel(OpenPluginInfo* Info);
  void SetColTypes(const std::string& Text);
  void SetColWidths(const std::string& Text);
  void UpdateColumns();

  // The host's GetFiles for viewing or editing one item: writes the
  // document's text page into DestPath under the item's name. 0 when the
  // call does not apply. Raises EAbort for an empty DestPath (no file) or an
  // item outside the file (the empty file stays), EOSError when the name is
  // not a plain file name (nothing created) or a file call fails.
  int RenderDoc(PluginPanelItem* Items, int ItemsNumber, const char* DestPath, int OpMode);

 private:
  // Tests read the state below through TPluginProbe (tests/main).
  friend class TPluginProbe;

  void LoadLines();
  void RefreshColTitles();
  // The OEM text of a parse error with its message; empty for None.
  std::string FaultText(TxxZvenFault Fault, std::string_view Message) const;

  TxxZvenTagArr Tags;
  TxxZvenDocInfo DocInfo;
  std::string FileName;
  std::string Title;
  TxxDocLines Lines;
  uint8_t State = 0;  // 1 open, 2 closing
  std::unique_ptr<TxxZvenParser> Parser;
  std::string HeaderLine;
  uint8_t ListState = 0;  // 0 none yet, 1 handed to the host, 2 released
  std::string ColTypes;
  std::unique_ptr<const char*[]> ColTitles;
  int32_t ColTitleCount = 0;
  std::string NameMask;
  int32_t AmountCol = -1;
  int32_t AmountWidth = 0;
  std::string ColWidths;

  // The host frees its message texts when the user switches the interface
  // language, so the titles handed to it are our own copies, refreshed from
  // the messages on every DescribePanel.
  std::vector<int> ColTitleMsgs;  // message id per column, -1 for none
  std::vector<std::string> ColTitleTexts;
  // The status line settings as handed to the host; kept here so that the
  // texts outlive the call.
  std::string StatusTypes;
  std::string StatusWidths;

  // The texts of every listing handed to the host and not yet given back,
  // by the listing's item array.
  std::vector<std::pair<PluginPanelItem*, std::unique_ptr<TxxListArena>>> ListTexts;
};

#endif  // JX_MAIN_TPLUGIN_H
