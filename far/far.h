// The records, constants and service types of FAR Manager's 1.x plugin
// interface, version 1.70 build 1282, as the host lays them out: 2-byte
// packing, ANSI/OEM texts, stdcall services. Sizes and offsets are pinned
// below for the 32-bit build, which is the layout the host really reads.
//
// Where the host passes a pointer in an int or long (OpenPlugin's Item, the
// dialog's Param2 and results, the union slot of FarDialogItem, UserData,
// reserved slots between service pointers) we declare it pointer-sized: on
// i686 that is the same 4 bytes, and on 64-bit builds (our own host emulator)
// the pointers survive the trip.
#ifndef JX_FAR_FAR_H
#define JX_FAR_FAR_H

#include <windows.h>

#include <cstddef>

// 1.70 build 1282: build in bits 16-31, major in 8-15, minor in 0-7.
#define FARMANAGERVERSION 0x05020146

// The Win32 records above keep their own layout; only the host's records are
// packed.
#pragma pack(push, 2)

// ---------------------------------------------------------------- constants

enum OPENPLUGIN_OPENFROM {
  // A caller passes exactly one of these, so compare with ==; as consecutive numbers they cannot
  // be tested as bits (OPEN_SHORTCUT, 3, would match both 1 and 2).
  OPEN_DISKMENU = 0,
  OPEN_PLUGINSMENU = 1,
  OPEN_FINDLIST = 2,
  OPEN_SHORTCUT = 3,
  OPEN_COMMANDLINE = 4,
  OPEN_EDITOR = 5,
  OPEN_VIEWER = 6,
};

// Single bits that the host may combine in one call, for example OPM_SILENT | OPM_TOPLEVEL = 0x11.
// Test with &, since == misses a mode that arrives together with another.
enum OPERATION_MODES {
  OPM_SILENT = 0x1,
  OPM_FIND = 0x2,
  OPM_VIEW = 0x4,
  OPM_EDIT = 0x8,
  OPM_TOPLEVEL = 0x10,
  OPM_DESCR = 0x20,
};

// Bits for PluginInfo.Flags. A plugin that leaves out PF_EDITOR or PF_VIEWER is not offered in the
// menu of that window, whatever its menu strings say.
enum PLUGIN_FLAGS {
  PF_PRELOAD = 0x1,
  PF_DISABLEPANELS = 0x2,
  PF_EDITOR = 0x4,
  PF_VIEWER = 0x8,
  PF_FULLCMDLINE = 0x10,
};

// Bits for OpenPluginInfo.Flags; sixteen of them fill 0x1 to 0x8000, so a set of them is built
// with | and has no overlapping values.
enum OPENPLUGININFO_FLAGS {
  OPIF_USEFILTER = 0x1,
  OPIF_USESORTGROUPS = 0x2,
  OPIF_USEHIGHLIGHTING = 0x4,
  OPIF_ADDDOTS = 0x8,
  OPIF_RAWSELECTION = 0x10,
  OPIF_REALNAMES = 0x20,
  OPIF_SHOWNAMESONLY = 0x40,
  OPIF_SHOWRIGHTALIGNNAMES = 0x80,
  OPIF_SHOWPRESERVECASE = 0x100,
  OPIF_FINDFOLDERS = 0x200,
  OPIF_COMPAREFATTIME = 0x400,
  OPIF_EXTERNALGET = 0x800,
  OPIF_EXTERNALPUT = 0x1000,
  OPIF_EXTERNALDELETE = 0x2000,
  OPIF_EXTERNALMKDIR = 0x4000,
  OPIF_USEATTRHIGHLIGHTING = 0x8000,
};

// Plain numbers, one at a time, for OpenPluginInfo.StartSortMode. SM_DEFAULT is the 0 that leaves
// the panel's sorting alone there, so "unsorted" has to be asked for as 1.
enum OPENPLUGININFO_SORTMODES {
  SM_DEFAULT = 0,
  SM_UNSORTED = 1,
  SM_NAME = 2,
  SM_EXT = 3,
  SM_MTIME = 4,
  SM_CTIME = 5,
  SM_ATIME = 6,
  SM_SIZE = 7,
  SM_DESCR = 8,
  SM_OWNER = 9,
  SM_COMPRESSEDSIZE = 10,
  SM_NUMLINKS = 11,
};

// The underlying type is fixed to DWORD because 0x80000000 does not fit a 32-bit signed int. The
// host's bits sit at the top so that they stay clear of the plugin's own low 16 bits in
// PluginPanelItem.Flags.
enum PLUGINPANELITEMFLAGS : DWORD {
  PPIF_PROCESSDESCR = 0x80000000u,
  PPIF_SELECTED = 0x40000000u,
  PPIF_USERDATA = 0x20000000u,
};

// The values up to 0x20 are independent bits, but the FMSG_MB_ values are a number counted in bits
// 16 to 18. Use at most one of them: FMSG_MB_OK | FMSG_MB_OKCANCEL gives 0x30000, which is
// FMSG_MB_ABORTRETRYIGNORE. Joining one with the low bits is fine, as in FMSG_WARNING | FMSG_MB_OK
// = 0x10001.
enum FarMessagesFlags {
  FMSG_WARNING = 0x1,
  FMSG_ERRORTYPE = 0x2,
  FMSG_KEEPBACKGROUND = 0x4,
  FMSG_DOWN = 0x8,
  FMSG_LEFTALIGN = 0x10,
  FMSG_ALLINONE = 0x20,
  FMSG_MB_OK = 0x10000,
  FMSG_MB_OKCANCEL = 0x20000,
  FMSG_MB_ABORTRETRYIGNORE = 0x30000,
  FMSG_MB_YESNO = 0x40000,
  FMSG_MB_YESNOCANCEL = 0x50000,
  FMSG_MB_RETRYCANCEL = 0x60000,
};

// FMENU_USEEXT changes how the host reads the item array: it then expects its extended menu
// record, so an array of FarMenuItem must not be passed together with this flag.
enum MENUFLAGS {
  FMENU_SHOWAMPERSAND = 0x1,
  FMENU_WRAPMODE = 0x2,
  FMENU_AUTOHIGHLIGHT = 0x4,
  FMENU_REVERSEAUTOHIGHLIGHT = 0x8,
  FMENU_USEEXT = 0x20,
};

// The type decides which member of the first union in FarDialogItem counts and what the shared
// flag values mean, so set or change it together with those. The numbers run on from 0 to 11, with
// DI_USERCONTROL set apart at 255.
enum DialogItemTypes {
  DI_TEXT = 0,
  DI_VTEXT = 1,
  DI_SINGLEBOX = 2,
  DI_DOUBLEBOX = 3,
  DI_EDIT = 4,
  DI_PSWEDIT = 5,
  DI_FIXEDIT = 6,
  DI_BUTTON = 7,
  DI_CHECKBOX = 8,
  DI_RADIOBUTTON = 9,
  DI_COMBOBOX = 10,
  DI_LISTBOX = 11,
  DI_USERCONTROL = 255,
};

// One value means different things for different item types.
enum FarDialogItemFlags : DWORD {
  // The low byte holds a colour number, not flags, and counts when DIF_SETCOLOR is set: colour
  // 0x1F is passed as DIF_SETCOLOR | 0x1F = 0x11F.
  DIF_COLORMASK = 0xFFu,
  DIF_SETCOLOR = 0x100u,
  DIF_BOXCOLOR = 0x200u,
  DIF_GROUP = 0x400u,
  DIF_LEFTTEXT = 0x800u,
  DIF_MOVESELECT = 0x1000u,
  DIF_SHOWAMPERSAND = 0x2000u,
  DIF_CENTERGROUP = 0x4000u,
  // From here on several names share a bit. 0x8000 drops the brackets of a button but stops the
  // automatic history of an edit field, so read a flag word only together with the item's Type.
  DIF_NOBRACKETS = 0x8000u,
  DIF_MANUALADDHISTORY = 0x8000u,
  DIF_SEPARATOR = 0x10000u,
  DIF_VAREDIT = 0x10000u,
  DIF_SEPARATOR2 = 0x20000u,
  DIF_EDITOR = 0x20000u,
  DIF_LISTNOAMPERSAND = 0x20000u,
  // 0x40000 has three readings: no frame for a list, a history for an edit field, and a button
  // that does not close the dialog. Carrying the flags over when an item's type changes silently
  // switches on another feature.
  DIF_LISTNOBOX = 0x40000u,
  DIF_HISTORY = 0x40000u,
  DIF_BTNNOCLOSE = 0x40000u,
  DIF_EDITEXPAND = 0x80000u,
  DIF_DROPDOWNLIST = 0x100000u,
  DIF_USELASTHISTORY = 0x200000u,
  // Needs the Mask member of the item's union, while DIF_HISTORY needs History. Both occupy the
  // same slot, so one item cannot have the two at once.
  DIF_MASKEDIT = 0x400000u,
  DIF_SELECTONENTRY = 0x800000u,
  DIF_3STATE = 0x800000u,
  DIF_LISTWRAPMODE = 0x1000000u,
  DIF_LISTAUTOHIGHLIGHT = 0x2000000u,
  DIF_HIDDEN = 0x10000000u,
  DIF_READONLY = 0x20000000u,
  DIF_NOFOCUS = 0x40000000u,
  // The top bit; it is why this enumeration is based on DWORD, which keeps a combined flag word
  // unsigned.
  DIF_DISABLE = 0x80000000u,
};

// Most values are counted on from the one before, so their order is the interface: a name inserted
// or removed in the middle renumbers all that follow up to the next explicit value. The numbers in
// the margin are there to check the count.
enum FarMessagesProc {
  DM_FIRST = 0,
  DM_CLOSE,
  DM_ENABLE,
  DM_ENABLEREDRAW,
  DM_GETDLGDATA,
  DM_GETDLGITEM,  // 5
  DM_GETDLGRECT,  // 6
  DM_GETTEXT,
  DM_GETTEXTLENGTH,
  DM_KEY,  // 9
  DM_MOVEDIALOG,
  DM_SETDLGDATA,
  DM_SETDLGITEM,
  DM_SETFOCUS,
  DM_REDRAW,  // 14
  DM_SETTEXT,
  DM_SETMAXTEXTLENGTH,  // 16
  DM_SHOWDIALOG,
  DM_GETFOCUS,
  DM_GETCURSORPOS,
  DM_SETCURSORPOS,  // 20
  DM_GETTEXTPTR,
  DM_SETTEXTPTR,
  DM_SHOWITEM,
  DM_ADDHISTORY,
  DM_GETCHECK,  // 25
  DM_SETCHECK,
  DM_SET3STATE,
  DM_LISTSORT,
  DM_LISTGETITEM,
  DM_LISTGETCURPOS,  // 30
  DM_LISTSETCURPOS,
  DM_LISTDELETE,
  DM_LISTADD,
  DM_LISTADDSTR,
  DM_LISTUPDATE,  // 35
  DM_LISTINSERT,
  DM_LISTFINDSTRING,
  DM_LISTINFO,
  DM_LISTGETDATA,
  DM_LISTSETDATA,  // 40
  DM_LISTSETTITLES,
  DM_LISTGETTITLES,
  DM_RESIZEDIALOG,
  DM_SETITEMPOSITION,
  DM_GETDROPDOWNOPENED,  // 45
  DM_SETDROPDOWNOPENED,
  DM_SETHISTORY,
  DM_GETITEMPOSITION,
  DM_SETMOUSEEVENTNOTIFY,
  DM_EDITUNCHANGEDFLAG,  // 50
  DM_GETITEMDATA,
  DM_SETITEMDATA,
  DM_LISTSET,
  DM_LISTSETMOUSEREACTION,
  DM_GETCURSORSIZE,  // 55
  DM_SETCURSORSIZE,
  DM_LISTGETDATASIZE,  // 57

  // Counting restarts here, which keeps the notifications sent to a dialog procedure apart from
  // the DM_ requests sent to the host. A change in the DM_ list above therefore cannot shift the
  // DN_ numbers below.
  DN_FIRST = 0x1000,
  DN_BTNCLICK,  // 0x1001
  DN_CTLCOLORDIALOG,
  DN_CTLCOLORDLGITEM,
  DN_CTLCOLORDLGLIST,
  DN_DRAWDIALOG,  // 0x1005
  DN_DRAWDLGITEM,
  DN_EDITCHANGE,
  DN_ENTERIDLE,
  DN_GOTFOCUS,
  DN_HELP,  // 0x100A
  DN_HOTKEY,
  DN_INITDIALOG,
  DN_KILLFOCUS,
  DN_LISTCHANGE,
  DN_MOUSECLICK,  // 0x100F
  DN_DRAGGED,
  DN_RESIZECONSOLE,
  DN_MOUSEEVENT,  // 0x1012

  // Second names for numbers already given, not new messages: DN_CLOSE is 1 and DN_KEY is 9. The
  // direction tells them apart, as a request when sent to the host and as a notification when it
  // reaches the dialog procedure. A switch cannot have a case for both names of a pair.
  DN_CLOSE = DM_CLOSE,
  DN_KEY = DM_KEY,
  DM_SETREDRAW = DM_REDRAW,
  DM_SETTEXTLENGTH = DM_SETMAXTEXTLENGTH,

  // The start of the range for messages a plugin defines for its own dialogs; numbers from here up
  // do not meet the host's.
  DM_USER = 0x4000,
};

// The command alone decides what the void pointer given to the Control service must point to.
// FCTL_GETPANELINFO, for one, fills a PanelInfo. The compiler cannot notice a mismatch, so check
// the pointer's type whenever a command is changed.
enum FILE_CONTROL_COMMANDS {
  FCTL_CLOSEPLUGIN = 0,
  FCTL_GETPANELINFO,  // 1
  FCTL_GETANOTHERPANELINFO,  // 2
  FCTL_UPDATEPANEL,
  FCTL_UPDATEANOTHERPANEL,
  FCTL_REDRAWPANEL,  // 5
  FCTL_REDRAWANOTHERPANEL,
  FCTL_SETANOTHERPANELDIR,
  FCTL_GETCMDLINE,
  FCTL_SETCMDLINE,
  FCTL_SETSELECTION,  // 10
  FCTL_SETANOTHERSELECTION,
  FCTL_SETVIEWMODE,
  FCTL_SETANOTHERVIEWMODE,
  FCTL_INSERTCMDLINE,
  FCTL_SETUSERSCREEN,  // 15
  FCTL_SETPANELDIR,
  FCTL_SETCMDLINEPOS,
  FCTL_GETCMDLINEPOS,
  FCTL_SETSORTMODE,
  FCTL_SETANOTHERSORTMODE,  // 20
  FCTL_SETSORTORDER,
  FCTL_SETANOTHERSORTORDER,
  FCTL_GETCMDLINESELECTEDTEXT,
  FCTL_SETCMDLINESELECTION,
  FCTL_GETCMDLINESELECTION,  // 25
};

// With EF_NONMODAL the editor service returns while the file is still open. A caller that edits a
// temporary file must then not read the result or delete the file on return; EF_DELETEONCLOSE
// leaves the deletion to the host.
enum EDITOR_FLAGS {
  EF_NONMODAL = 0x1,
  EF_CREATENEW = 0x2,
  EF_ENABLE_F6 = 0x4,
  EF_DISABLEHISTORY = 0x8,
  EF_DELETEONCLOSE = 0x10,
};

// Results of the editor service. Failure is 0 and "not modified" is 2, so a plain non-zero test
// does not mean that the text changed; compare with EEC_MODIFIED before taking the file back.
enum EDITOR_EXITCODE {
  EEC_OPEN_ERROR = 0,
  EEC_MODIFIED = 1,
  EEC_NOT_MODIFIED = 2,
  EEC_LOADING_INTERRUPTED = 3,
};

// PTYPE_FILEPANEL is 0, so a PanelInfo that was merely zeroed looks like a file panel. Check that
// the request succeeded before relying on the type.
enum PANELINFOTYPE {
  PTYPE_FILEPANEL = 0,
  PTYPE_TREEPANEL = 1,
  PTYPE_QVIEWPANEL = 2,
  PTYPE_INFOPANEL = 3,
};

// Bits of PanelInfo.Flags. They describe the state of a panel as reported by the host; changing
// them in a fetched record has no effect on the panel.
enum PANELINFOFLAGS {
  PFLAGS_SHOWHIDDEN = 0x1,
  PFLAGS_HIGHLIGHT = 0x2,
  PFLAGS_REVERSESORTORDER = 0x4,
  PFLAGS_USESORTGROUPS = 0x8,
  PFLAGS_SELECTEDFIRST = 0x10,
  PFLAGS_REALNAMES = 0x20,
};

// The version is packed like FARMANAGERVERSION: 0x05020146 splits into build 0x0502 = 1282, major
// 0x01 = 1 and minor 0x46 = 70. With the build in the upper half, a plain numeric comparison
// orders by build first.
enum ADVANCED_CONTROL_COMMANDS {
  ACTL_GETFARVERSION = 0,
};

// ------------------------------------------------------------------ records

// The host's find data: WIN32_FIND_DATAA under 2-byte packing, 318 bytes
// (the compiler's own record is 320).
struct FAR_FIND_DATA {
  // The members add up to 4 + 24 + 8 + 8 + 260 + 14 = 318. The compiler's own record is rounded up
  // to 320 for its 4-byte alignment, so arrays of the two step differently and must not be cast
  // into one another.
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;  // UTC; high DWORD 0 shows blank
  // The size is split with the upper half first: the full value is high * 2^32 + low, so high 1
  // and low 5 mean 4294967301 bytes. Widen the upper half to 64 bits before shifting it.
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  // Room for 259 characters and the terminating zero; a longer name has to be cut or refused
  // before it is copied in.
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};

// One line of a panel. Packing matters here: the find data ends at 318, which is no multiple of 4,
// and the next member has to follow at once. The DWORDs and pointers behind it are therefore not
// naturally aligned, so copy them by value rather than passing their addresses on.
struct PluginPanelItem {
  FAR_FIND_DATA FindData;
  DWORD PackSizeHigh;
  DWORD PackSize;
  DWORD Flags;  // PPIF_*; the low 16 bits are the plugin's
  DWORD NumberOfLinks;
  // The record holds only the address. Text, owner and column strings are stored elsewhere and
  // must stay alive as long as the item that points to them is in use.
  char* Description;
  char* Owner;
  char** CustomColumnData;  // entry n feeds column type Cn
  // The number of entries in CustomColumnData; it has to reach past the highest column used, so a
  // panel showing C2 needs at least 3.
  int CustomColumnNumber;
  // The flag decides the reading: with PPIF_USERDATA set, a plain number stored here would be
  // followed as an address. Set or clear the two together.
  DWORD_PTR UserData;  // a plain value, or a block pointer with PPIF_USERDATA
  DWORD CRC32;
  DWORD Reserved[2];
};

// The text lies inside the record, 127 characters at most plus the terminating zero. With no
// pointers in it the record has 128 + 3 * 4 = 140 bytes in every build.
struct FarMenuItem {
  char Text[128];
  int Selected;
  int Checked;
  int Separator;
};

// A declaration is enough, because FarDialogItem merely stores a pointer to it; code that fills a
// list needs the full definition.
struct FarList;

// Data as the host reads it with DIF_VAREDIT.
struct FarDialogItemVarData {
  // This record overlays the 512-byte Data member of FarDialogItem. It is much smaller than that,
  // so the union and the item keep their size whichever form is used, but writing one form
  // destroys the other.
  DWORD PtrFlags;
  int PtrLength;
  char* PtrData;
  char PtrTail[1];
};

struct FarDialogItem {
  // Decides how the rest of the item is read. The item's position in the array is its identity:
  // dialog messages name it by that index in Param1, so inserting an item shifts the numbers of
  // those after it.
  int Type;  // DI_*
  // As both ends are inclusive, X1 = 3 and X2 = 10 cover 8 columns, not 7.
  int X1, Y1, X2, Y2;  // relative to the dialog's top-left, inclusive
  int Focus;
  // One slot shared by all these meanings, and the last write wins. The integer members are
  // INT_PTR so that reading or writing the number covers the whole slot at either pointer size; an
  // int would leave half of it stale on 64 bits.
  union {
    INT_PTR Selected;  // check box / radio state; a pressed button gets 1
    const char* History;  // edit with DIF_HISTORY
    const char* Mask;  // DI_FIXEDIT with DIF_MASKEDIT
    FarList* ListItems;
    INT_PTR ListPos;
    void* VBuf;  // DI_USERCONTROL
  };
  DWORD Flags;  // DIF_*
  int DefaultButton;
  // Ptr applies when DIF_VAREDIT is set, Data otherwise. Because 0x10000 is also DIF_SEPARATOR,
  // the flag says this only for edit items.
  union {
    // Holds at most 511 characters besides the terminator, so a longer text has to be shortened or
    // passed through Ptr.
    char Data[512];  // the text, with its terminator
    FarDialogItemVarData Ptr;
  };
};

// The dialog procedure, and the host's SendDlgMessage / DefDlgProc, which
// have its shape.
typedef LONG_PTR(WINAPI* FARWINDOWPROC)(HANDLE hDlg, int Msg, int Param1, LONG_PTR Param2);

// A record the host fills in when asked through the Control service. The item lists are not inside
// it, only their addresses and counts, so a copy of the record does not copy the items.
struct PanelInfo {
  int PanelType;  // PTYPE_*
  int Plugin;
  RECT PanelRect;
  PluginPanelItem* PanelItems;
  int ItemsNumber;
  PluginPanelItem* SelectedItems;
  int SelectedItemsNumber;
  // An index into PanelItems, as is TopPanelItem. Compare it with ItemsNumber before using it: an
  // empty list has no element at 0.
  int CurrentItem;
  int TopPanelItem;
  int Visible;
  int Focus;
  int ViewMode;
  char ColumnTypes[80];
  char ColumnWidths[80];
  // Joining a file name therefore needs a test: "C:\" already ends in a backslash, while "C:\TEMP"
  // needs one added.
  char CurDir[MAX_PATH];  // no trailing backslash except for a root
  int ShortNames;
  int SortMode;
  DWORD Flags;  // PFLAGS_*
  DWORD Reserved;
};

// Each string list comes with its own count, and the two must agree, since the host has no end
// marker to stop at. DiskMenuNumbers runs parallel to DiskMenuStrings. What the pointers lead to
// has to outlive the call that fills this record.
struct PluginInfo {
  int StructSize;
  DWORD Flags;  // PF_*
  const char* const* DiskMenuStrings;
  int* DiskMenuNumbers;
  int DiskMenuStringsNumber;
  const char* const* PluginMenuStrings;
  int PluginMenuStringsNumber;
  const char* const* PluginConfigStrings;
  int PluginConfigStringsNumber;
  const char* CommandPrefix;  // several separated by ':', without colon
  DWORD Reserved;
};

// Both texts are stored inline, 79 characters each plus the terminating zero, so longer
// information must be cut before it is copied.
struct InfoPanelLine {
  char Text[80];
  char Data[80];
  int Separator;
};

// Types and widths are comma-separated lists that correspond entry by entry, so adding a column
// means extending both, and ColumnTitles if it is given. A type such as C0 takes its text from
// entry 0 of each item's CustomColumnData.
struct PanelMode {
  const char* ColumnTypes;
  const char* ColumnWidths;
  const char* const* ColumnTitles;  // one per column, or null
  int FullScreen;
  int DetailedStatus;
  int AlignExtensions;
  int CaseConversion;
  const char* StatusColumnTypes;
  const char* StatusColumnWidths;
  DWORD Reserved[2];
};

// Seven rows of twelve, one per modifier combination. The index is the key number less one: F1 is
// 0, F5 is 4 and F12 is 11.
struct KeyBarTitles {
  const char* Titles[12];
  const char* CtrlTitles[12];
  const char* AltTitles[12];
  const char* ShiftTitles[12];
  const char* CtrlShiftTitles[12];
  const char* AltShiftTitles[12];
  const char* CtrlAltTitles[12];
};

// The host reads it after GetOpenPluginInfo returns: everything it points to
// must outlive the call.
struct OpenPluginInfo {
  int StructSize;
  DWORD Flags;  // OPIF_*
  const char* HostFile;
  const char* CurDir;
  const char* Format;
  const char* PanelTitle;
  const InfoPanelLine* InfoLines;
  int InfoLinesNumber;
  const char* const* DescrFiles;
  int DescrFilesNumber;
  // The position in this array is the number of the panel mode it describes: element 4 replaces
  // mode 4. PanelModesNumber has to cover the highest one.
  const PanelMode* PanelModesArray;
  int PanelModesNumber;
  // The character code is meant, not the number: mode 4 is '4', which is 52. Thanks to this, mode
  // 0 ('0', 48) can be told from the 0 that leaves the mode as it is.
  int StartPanelMode;  // '0' + mode, 0 keeps
  int StartSortMode;  // SM_*, 0 keeps
  int StartSortOrder;  // 0 ascending, 1 descending
  const KeyBarTitles* KeyBar;
  const char* ShortcutData;
  LONG Reserved;
};

// ------------------------------------------------------------ host services

typedef int(WINAPI* FARAPIMENU)(int PluginNumber, int X, int Y, int MaxHeight, DWORD Flags, const char* Title,
                                const char* Bottom, const char* HelpTopic, const int* BreakKeys, int* BreakCode,
                                const FarMenuItem* Item, int ItemsNumber);
// These services are stdcall, where the callee removes the arguments from the stack on 32-bit
// builds. The parameter lists must match the host's exactly, as one too many or too few unbalances
// the caller's stack.
typedef int(WINAPI* FARAPIDIALOG)(int PluginNumber, int X1, int Y1, int X2, int Y2, const char* HelpTopic,
                                  FarDialogItem* Item, int ItemsNumber);
// Items holds the title first, then the lines, then any button captions, and ItemsNumber counts
// them all. ButtonsNumber says how many at the end are buttons; with an FMSG_MB_ value the host
// supplies the buttons itself.
typedef int(WINAPI* FARAPIMESSAGE)(int PluginNumber, DWORD Flags, const char* HelpTopic, const char* const* Items,
                                   int ItemsNumber, int ButtonsNumber);
// The text returned belongs to the host: copy it to keep or change it, and do not free it.
typedef const char*(WINAPI* FARAPIGETMSG)(int PluginNumber, int MsgId);
typedef int(WINAPI* FARAPICONTROL)(HANDLE hPlugin, int Command, void* Param);
// The handle stands for a saved piece of the screen and is given up by passing it to the restore
// service once; do not use it again afterwards.
typedef HANDLE(WINAPI* FARAPISAVESCREEN)(int X1, int Y1, int X2, int Y2);
typedef void(WINAPI* FARAPIRESTORESCREEN)(HANDLE hScreen);
// The list is allocated by the host and has to go back through FARAPIFREEDIRLIST. It comes from
// the host's heap, so the module's own delete or free must not be used on it.
typedef int(WINAPI* FARAPIGETDIRLIST)(const char* Dir, PluginPanelItem** pPanelItem, int* pItemsNumber);
typedef int(WINAPI* FARAPIGETPLUGINDIRLIST)(int PluginNumber, HANDLE hPlugin, const char* Dir,
                                            PluginPanelItem** pPanelItem, int* pItemsNumber);
typedef void(WINAPI* FARAPIFREEDIRLIST)(const PluginPanelItem* PanelItem);
typedef int(WINAPI* FARAPIVIEWER)(const char* FileName, const char* Title, int X1, int Y1, int X2, int Y2,
                                  DWORD Flags);
// The result is an EDITOR_EXITCODE value, in which 0 means failure to open.
typedef int(WINAPI* FARAPIEDITOR)(const char* FileName, const char* Title, int X1, int Y1, int X2, int Y2,
                                  DWORD Flags, int StartLine, int StartChar);
typedef int(WINAPI* FARAPICMPNAME)(const char* Pattern, const char* String, int SkipPath);
typedef int(WINAPI* FARAPICHARTABLE)(int Command, char* Buffer, int BufferSize);
typedef void(WINAPI* FARAPITEXT)(int X, int Y, int Color, const char* Str);
typedef int(WINAPI* FARAPIEDITORCONTROL)(int Command, void* Param);
typedef BOOL(WINAPI* FARAPISHOWHELP)(const char* ModuleName, const char* Topic, DWORD Flags);
typedef int(WINAPI* FARAPIADVCONTROL)(int ModuleNumber, int Command, void* Param);
typedef int(WINAPI* FARAPIINPUTBOX)(const char* Title, const char* SubTitle, const char* HistoryName,
                                    const char* SrcText, char* DestText, int DestLength, const char* HelpTopic,
                                    DWORD Flags);
// Extends the simple dialog service with a procedure and a value for it. Param is handed over as
// Param2 of DN_INITDIALOG, which lets the procedure reach its data without a global variable.
typedef int(WINAPI* FARAPIDIALOGEX)(int PluginNumber, int X1, int Y1, int X2, int Y2, const char* HelpTopic,
                                    FarDialogItem* Item, int ItemsNumber, DWORD Reserved, DWORD Flags,
                                    FARWINDOWPROC DlgProc, LONG_PTR Param);
typedef LONG_PTR(WINAPI* FARAPISENDDLGMESSAGE)(HANDLE hDlg, int Msg, int Param1, LONG_PTR Param2);
// A dialog procedure passes the messages it does not handle to this service and returns its
// result; otherwise the host's standard behaviour for them is lost.
typedef LONG_PTR(WINAPI* FARAPIDEFDLGPROC)(HANDLE hDlg, int Msg, int Param1, LONG_PTR Param2);

// Standard functions. The compare callbacks and sprintf/sscanf are cdecl.
typedef int(__cdecl* FARSTDSORTCMP)(const void*, const void*);
// UserParam is passed through from the sort call, so an order that depends on settings needs no
// global state. The result is negative, zero or positive, as with qsort.
typedef int(__cdecl* FARSTDSORTEXCMP)(const void*, const void*, void* UserParam);
// The search goes on while this returns non-zero; returning 0 ends it early.
typedef int(WINAPI* FRSUSERFUNC)(const FAR_FIND_DATA* FData, const char* FullName, void* Param);

typedef int(WINAPI* FARSTDATOI)(const char* s);
typedef LONGLONG(WINAPI* FARSTDATOI64)(const char* s);
typedef char*(WINAPI* FARSTDITOA)(int value, char* string, int radix);
typedef char*(WINAPI* FARSTDITOA64)(LONGLONG value, char* string, int radix);
// With a variable argument list only the caller knows how much it pushed, so the caller must clean
// the stack. That is what cdecl does and stdcall cannot.
typedef int(__cdecl* FARSTDSPRINTF)(char* Buffer, const char* Format, ...);
typedef int(__cdecl* FARSTDSSCANF)(const char* Buffer, const char* Format, ...);
// The service itself is stdcall but its callback is cdecl. A cast that hides a wrong convention
// compiles and then upsets the stack on 32-bit builds.
typedef void(WINAPI* FARSTDQSORT)(void* base, size_t nelem, size_t width, FARSTDSORTCMP fcmp);
typedef void*(WINAPI* FARSTDBSEARCH)(const void* key, const void* base, size_t nelem, size_t width,
                                     FARSTDSORTCMP fcmp);
typedef void(WINAPI* FARSTDQSORTEX)(void* base, size_t nelem, size_t width, FARSTDSORTEXCMP fcmp,
                                    void* UserParam);
// Convert a character through unsigned char first. Where char is signed, '\xC4' would otherwise
// widen to 0xFFFFFFC4 instead of 0xC4.
typedef int(WINAPI* FARSTDLOCALISLOWER)(unsigned Ch);
typedef unsigned(WINAPI* FARSTDLOCALUPPER)(unsigned Ch);
// Works on Length characters in place and needs no terminating zero, unlike the string form below.
typedef void(WINAPI* FARSTDLOCALUPPERBUF)(char* Buf, int Length);
typedef void(WINAPI* FARSTDLOCALSTRUPR)(char* s);
typedef int(WINAPI* FARSTDLOCALSTRICMP)(const char* s1, const char* s2);
typedef int(WINAPI* FARSTDLOCALSTRNICMP)(const char* s1, const char* s2, int n);
typedef void(WINAPI* FARSTDUNQUOTE)(char* Str);
typedef DWORD(WINAPI* FARSTDEXPANDENVIRONMENTSTR)(const char* src, char* dst, size_t size);
// Changes the caller's buffer, so it must not be given a literal or the inside of a string that
// others share.
typedef char*(WINAPI* FARSTDTRIM)(char* Str);
typedef char*(WINAPI* FARSTDTRUNCSTR)(char* Str, int MaxLength);
typedef char*(WINAPI* FARSTDQUOTESPACEONLY)(char* Str);
typedef char*(WINAPI* FARSTDPOINTTONAME)(const char* Path);
typedef void(WINAPI* FARSTDGETPATHROOT)(const char* Path, char* Root);
// May lengthen the path by one character, yet takes no buffer size: the caller must have left room
// for the backslash and the terminator.
typedef BOOL(WINAPI* FARSTDADDENDSLASH)(char* Path);
typedef int(WINAPI* FARSTDCOPYTOCLIPBOARD)(const char* Data);
// Returns a buffer allocated by the host, or null when there is no text. Release it with
// FARSTDDELETEBUFFER, not with the module's own free.
typedef char*(WINAPI* FARSTDPASTEFROMCLIPBOARD)(void);
typedef int(WINAPI* FARSTDKEYTOKEYNAME)(int Key, char* KeyText, int Size);
typedef int(WINAPI* FARSTDKEYNAMETOKEY)(const char* Name);
typedef int(WINAPI* FARSTDINPUTRECORDTOKEY)(const INPUT_RECORD* r);
typedef char*(WINAPI* FARSTDXLAT)(char* Line, int StartPos, int EndPos, const void* TableSet, DWORD Flags);
typedef int(WINAPI* FARSTDGETFILEOWNER)(const char* Computer, const char* Name, char* Owner);
typedef int(WINAPI* FARSTDGETNUMBEROFLINKS)(const char* Name);
typedef void(WINAPI* FARSTDRECURSIVESEARCH)(const char* InitDir, const char* Mask, FRSUSERFUNC Func, DWORD Flags,
                                            void* Param);
// Writes the temp folder, up to 4 characters of Prefix and unique characters
// into Dest (260 bytes); returns Dest, or null. The file is not created.
typedef char*(WINAPI* FARSTDMKTEMP)(char* Dest, const char* Prefix);
typedef void(WINAPI* FARSTDDELETEBUFFER)(char* Buffer);
typedef int(WINAPI* FARSTDPROCESSNAME)(const char* param1, char* param2, DWORD Flags);
typedef int(WINAPI* FARSTDMKLINK)(const char* Src, const char* Dest, DWORD Flags);
typedef int(WINAPI* FARCONVERTNAMETOREAL)(const char* Src, char* Dest, int DestSize);
typedef int(WINAPI* FARGETREPARSEPOINTINFO)(const char* Src, char* Dest, int DestSize);

// The host fills this table by position, not by name. A member moved, dropped or added in the
// middle makes every later call go to a different function.
struct FarStandardFunctions {
  int StructSize;

  FARSTDATOI atoi;
  FARSTDATOI64 atoi64;
  FARSTDITOA itoa;
  FARSTDITOA64 itoa64;
  FARSTDSPRINTF sprintf;
  FARSTDSSCANF sscanf;
  FARSTDQSORT qsort;
  FARSTDBSEARCH bsearch;
  FARSTDQSORTEX qsortex;

  // Holds the place of nine slots so that the following members keep their positions: 40 + 9 * 4 =
  // 76 for LIsLower. The element type is as wide as a pointer, which keeps the spacing right on 64
  // bits too.
  DWORD_PTR Reserved[9];

  // Members that share a type can be swapped without any complaint from the compiler, and the
  // checks below pin only a few of them, so keep this order exactly.
  FARSTDLOCALISLOWER LIsLower;
  FARSTDLOCALISLOWER LIsUpper;
  FARSTDLOCALISLOWER LIsAlpha;
  FARSTDLOCALISLOWER LIsAlphanum;
  FARSTDLOCALUPPER LUpper;
  FARSTDLOCALUPPER LLower;
  FARSTDLOCALUPPERBUF LUpperBuf;
  FARSTDLOCALUPPERBUF LLowerBuf;
  FARSTDLOCALSTRUPR LStrupr;
  FARSTDLOCALSTRUPR LStrlwr;
  FARSTDLOCALSTRICMP LStricmp;
  FARSTDLOCALSTRNICMP LStrnicmp;

  FARSTDUNQUOTE Unquote;
  FARSTDEXPANDENVIRONMENTSTR ExpandEnvironmentStr;
  FARSTDTRIM LTrim;
  FARSTDTRIM RTrim;
  FARSTDTRIM Trim;
  FARSTDTRUNCSTR TruncStr;
  FARSTDTRUNCSTR TruncPathStr;
  FARSTDQUOTESPACEONLY QuoteSpaceOnly;
  FARSTDPOINTTONAME PointToName;
  FARSTDGETPATHROOT GetPathRoot;
  FARSTDADDENDSLASH AddEndSlash;
  FARSTDCOPYTOCLIPBOARD CopyToClipboard;
  FARSTDPASTEFROMCLIPBOARD PasteFromClipboard;
  FARSTDKEYTOKEYNAME FarKeyToName;
  FARSTDKEYNAMETOKEY FarNameToKey;
  FARSTDINPUTRECORDTOKEY FarInputRecordToKey;
  FARSTDXLAT XLat;
  FARSTDGETFILEOWNER GetFileOwner;
  FARSTDGETNUMBEROFLINKS GetNumberOfLinks;
  FARSTDRECURSIVESEARCH FarRecursiveSearch;
  FARSTDMKTEMP MkTemp;
  FARSTDDELETEBUFFER DeleteBuffer;
  FARSTDPROCESSNAME ProcessName;
  FARSTDMKLINK MkLink;
  FARCONVERTNAMETOREAL ConvertNameToReal;
  FARGETREPARSEPOINTINFO GetReparsePointInfo;
};

// Handed to SetStartupInfo as a temporary copy on the host's stack, with FSF
// pointing at another temporary: copy both, keep no pointer to either.
struct PluginStartupInfo {
  // The size of the record as the host knows it. A member whose offset lies at or beyond this
  // value was not supplied and must not be read.
  int StructSize;
  char ModuleName[MAX_PATH];  // full path of the plugin library, OEM
  int ModuleNumber;  // passed to every service that takes a plugin number
  const char* RootKey;  // below HKEY_CURRENT_USER; persistent host memory
  FARAPIMENU Menu;
  FARAPIDIALOG Dialog;
  FARAPIMESSAGE Message;
  FARAPIGETMSG GetMsg;
  FARAPICONTROL Control;
  FARAPISAVESCREEN SaveScreen;
  FARAPIRESTORESCREEN RestoreScreen;
  FARAPIGETDIRLIST GetDirList;
  FARAPIGETPLUGINDIRLIST GetPluginDirList;
  FARAPIFREEDIRLIST FreeDirList;
  FARAPIVIEWER Viewer;
  FARAPIEDITOR Editor;
  FARAPICMPNAME CmpName;
  FARAPICHARTABLE CharTable;
  FARAPITEXT Text;
  FARAPIEDITORCONTROL EditorControl;
  // A plain copy of this record still carries the address of the temporary table. Copy the table
  // as well and point this member at that copy before the startup call returns.
  FarStandardFunctions* FSF;
  FARAPISHOWHELP ShowHelp;
  FARAPIADVCONTROL AdvControl;
  FARAPIINPUTBOX InputBox;
  FARAPIDIALOGEX DialogEx;
  FARAPISENDDLGMESSAGE SendDlgMessage;
  FARAPIDEFDLGPROC DefDlgProc;
  DWORD_PTR Reserved[2];
};

#pragma pack(pop)

// ------------------------------------------------------------ layout checks
// The 32-bit layout is the one the host reads; every figure is pinned there.
// The checks that hold for any pointer size run everywhere.

#define JX_FAR_ABI32(cond) static_assert(sizeof(void*) != 4 || (cond), "host record layout: " #cond)

// 4 + 260 + 4 + 4 = 272 bytes come before Menu; 23 service slots and 2 reserved ones add 25 * 4 =
// 100, which gives 372. On 64-bit builds the macro's condition is true at once, so these figures
// are not tested there.
JX_FAR_ABI32(sizeof(PluginStartupInfo) == 372);
JX_FAR_ABI32(offsetof(PluginStartupInfo, RootKey) == 268);
JX_FAR_ABI32(offsetof(PluginStartupInfo, Menu) == 272);
JX_FAR_ABI32(offsetof(PluginStartupInfo, Dialog) == 276);
JX_FAR_ABI32(offsetof(PluginStartupInfo, Message) == 280);
JX_FAR_ABI32(offsetof(PluginStartupInfo, GetMsg) == 284);
JX_FAR_ABI32(offsetof(PluginStartupInfo, Control) == 288);
JX_FAR_ABI32(offsetof(PluginStartupInfo, SaveScreen) == 292);
JX_FAR_ABI32(offsetof(PluginStartupInfo, RestoreScreen) == 296);
JX_FAR_ABI32(offsetof(PluginStartupInfo, Editor) == 316);
JX_FAR_ABI32(offsetof(PluginStartupInfo, FSF) == 336);
JX_FAR_ABI32(offsetof(PluginStartupInfo, DialogEx) == 352);
JX_FAR_ABI32(offsetof(PluginStartupInfo, SendDlgMessage) == 356);
JX_FAR_ABI32(offsetof(PluginStartupInfo, DefDlgProc) == 360);

// One size field, 9 standard functions, 9 reserved slots, 12 local-character functions and 26
// others make 57 slots of 4 bytes, 228 in all. Checking the start of each block narrows down where
// a slot went missing.
JX_FAR_ABI32(sizeof(FarStandardFunctions) == 228);
JX_FAR_ABI32(offsetof(FarStandardFunctions, sprintf) == 20);
JX_FAR_ABI32(offsetof(FarStandardFunctions, Reserved) == 40);
JX_FAR_ABI32(offsetof(FarStandardFunctions, LIsLower) == 76);
JX_FAR_ABI32(offsetof(FarStandardFunctions, Unquote) == 124);
JX_FAR_ABI32(offsetof(FarStandardFunctions, MkTemp) == 204);
JX_FAR_ABI32(offsetof(FarStandardFunctions, GetReparsePointInfo) == 224);

JX_FAR_ABI32(sizeof(PluginInfo) == 44);
JX_FAR_ABI32(offsetof(PluginInfo, CommandPrefix) == 36);

// Eighteen members of 4 bytes each. The offsets checked sit in different parts of the record, so
// that two errors which cancel out in the total can still be noticed.
JX_FAR_ABI32(sizeof(OpenPluginInfo) == 72);
JX_FAR_ABI32(offsetof(OpenPluginInfo, HostFile) == 8);
JX_FAR_ABI32(offsetof(OpenPluginInfo, PanelModesArray) == 40);
JX_FAR_ABI32(offsetof(OpenPluginInfo, StartPanelMode) == 48);
JX_FAR_ABI32(offsetof(OpenPluginInfo, ShortcutData) == 64);

JX_FAR_ABI32(sizeof(PanelMode) == 44);
JX_FAR_ABI32(offsetof(PanelMode, StatusColumnTypes) == 28);
JX_FAR_ABI32(offsetof(PanelMode, Reserved) == 36);

// 318 + 12 * 4 = 366. With natural alignment it would be 368, and the host, stepping through an
// array, would be off by 2 more bytes at each further item.
JX_FAR_ABI32(sizeof(PluginPanelItem) == 366);
JX_FAR_ABI32(offsetof(PluginPanelItem, Description) == 334);
JX_FAR_ABI32(offsetof(PluginPanelItem, CustomColumnData) == 342);
JX_FAR_ABI32(offsetof(PluginPanelItem, UserData) == 350);
JX_FAR_ABI32(offsetof(PluginPanelItem, Reserved) == 358);

// 36 bytes precede the text and 36 + 512 = 548. PtrData lies at 36 + 4 + 4 = 44, which shows that
// the variable form overlays the text from its first byte.
JX_FAR_ABI32(sizeof(FarDialogItem) == 548);
JX_FAR_ABI32(offsetof(FarDialogItem, Selected) == 24);
JX_FAR_ABI32(offsetof(FarDialogItem, Flags) == 28);
JX_FAR_ABI32(offsetof(FarDialogItem, DefaultButton) == 32);
JX_FAR_ABI32(offsetof(FarDialogItem, Data) == 36);
JX_FAR_ABI32(offsetof(FarDialogItem, Ptr.PtrData) == 44);

// Up to ColumnTypes there are 60 bytes; 80 + 80 + 260 characters bring ShortNames to 480, and four
// more 4-byte members end the record at 496.
JX_FAR_ABI32(sizeof(PanelInfo) == 496);
JX_FAR_ABI32(offsetof(PanelInfo, PanelItems) == 24);
JX_FAR_ABI32(offsetof(PanelInfo, ColumnTypes) == 60);
JX_FAR_ABI32(offsetof(PanelInfo, ShortNames) == 480);
JX_FAR_ABI32(offsetof(PanelInfo, Reserved) == 492);

// 7 rows * 12 keys * 4 bytes = 336; the last row starts after six rows, at 6 * 48 = 288.
JX_FAR_ABI32(sizeof(KeyBarTitles) == 336);
JX_FAR_ABI32(offsetof(KeyBarTitles, CtrlAltTitles) == 288);

#undef JX_FAR_ABI32

// Whatever the pointer size.
static_assert(sizeof(FAR_FIND_DATA) == 318, "packed find data");
// 4 bytes of attributes and two 8-byte times come first. These records hold no pointers up to the
// points tested, so the same figures apply to every build.
static_assert(offsetof(FAR_FIND_DATA, ftLastWriteTime) == 20, "find data layout");
static_assert(offsetof(FAR_FIND_DATA, cFileName) == 44, "find data layout");
static_assert(offsetof(FAR_FIND_DATA, cAlternateFileName) == 304, "find data layout");
static_assert(offsetof(PluginPanelItem, PackSizeHigh) == 318, "panel item layout");
static_assert(sizeof(FarMenuItem) == 140, "menu item layout");
static_assert(offsetof(FarMenuItem, Separator) == 136, "menu item layout");
static_assert(sizeof(InfoPanelLine) == 164, "info line layout");
static_assert(offsetof(PluginStartupInfo, ModuleNumber) == 264, "startup record layout");
static_assert(offsetof(FarDialogItem, Focus) == 20, "dialog item layout");
static_assert(sizeof(FarDialogItem::Data) == 512, "dialog item data");
static_assert(offsetof(PanelInfo, PanelRect) == 8, "panel info layout");
// A difference is tested instead of the offset itself, because the pointers earlier in the record
// move both members on 64-bit builds while the 80 + 80 bytes between them stay.
static_assert(offsetof(PanelInfo, CurDir) - offsetof(PanelInfo, ColumnTypes) == 160, "panel info layout");
static_assert(sizeof(PanelInfo::CurDir) == 260, "panel info layout");
// Absolute offsets of the services depend on the pointer size, so here their relative order is
// tested. This catches members exchanged across these points in builds where the exact figures are
// skipped.
static_assert(offsetof(PluginStartupInfo, DefDlgProc) > offsetof(PluginStartupInfo, DialogEx) &&
                  offsetof(PluginStartupInfo, FSF) > offsetof(PluginStartupInfo, EditorControl) &&
                  offsetof(FarStandardFunctions, MkTemp) > offsetof(FarStandardFunctions, FarRecursiveSearch),
              "service order");

#endif  // JX_FAR_FAR_H
