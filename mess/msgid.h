// The ids of the module's messages, one line each in the language files,
// counted from 0. The gaps are lines the files keep unused.
#ifndef JX_MESS_MSGID_H
#define JX_MESS_MSGID_H

#include <cstdint>

enum TxxMsgId : uint8_t {
  MsgTitle = 0,                 // the module's title: menus, box titles, progress title
  MsgListing = 1,               // progress box text while a file is listed
  MsgColName = 2,               // column titles by column type: N
  MsgColSize = 3,               // S
  MsgColDate = 4,               // D
  MsgColError = 5,              // Z
  MsgColAmount = 6,             // C0; C1 to C6 follow it
  MsgColCrClCode = 7,           // C1
  MsgColSdClCode = 8,           // C2
  MsgColRcClCode = 9,           // C3
  MsgColTags = 10,              // C4
  MsgColMark = 11,              // C5
  MsgColC6 = 12,                // C6
  MsgPageLineError = 15,        // page: heading of the parse error section
  MsgNotZvenString = 16,        // error prefixes of the four parse errors
  MsgBadEndOfZvenString = 17,
  MsgBadTagLength = 18,
  MsgBadTagLengthDefine = 19,
  MsgPageTagErrors = 20,        // page: heading of the tag error section
  MsgGroupOpening = 21,         // settings group: ways of opening, command prefix
  MsgAllowOpenFile = 22,        // its check boxes, in table order
  MsgAllowOpenDiskMenu = 23,
  MsgAllowOpenPluginsMenu = 24,
  MsgAllowOpenEditor = 25,
  MsgAllowOpenViewer = 26,
  MsgAllowOpenFindList = 27,
  MsgAllowOpenShortcut = 28,
  MsgAllowOpenCommandLine = 29,
  MsgCommandPrefix = 30,
  MsgGroupPanel = 31,           // settings group: the document panel
  MsgDocNumberMask = 32,
  MsgSizeAsSumma = 33,
  MsgFullScreen = 34,
  MsgLineColumns = 35,          // separator above the column settings
  MsgColumnTypes = 36,
  MsgColumnWidths = 37,
  MsgLineStatus = 38,           // separator above the status line settings
  MsgStatusTypes = 39,
  MsgStatusWidths = 40,
  MsgGroupDocTxt = 47,          // settings group: the rendered document text
  MsgShowSubTags = 48,
  MsgGlobalWidth = 49,
  MsgTagDescriptWidth = 50,
  MsgButtonCancel = 52,         // dialog buttons: close without taking the values
  MsgButtonStore = 58,          // take the values and store them (the default)
  MsgButtonAccept = 59,         // take the values for the running host only
  MsgIdCount = 60,              // lines in a language file; keep it last
};

#endif  // JX_MESS_MSGID_H
