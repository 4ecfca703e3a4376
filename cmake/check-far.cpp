// Compiled in the Windows builds only: the host reads our records by offset
// and calls our exports and its services by the stdcall convention, so the
// 32-bit build must see exactly the host's layout. On x86-64 the records keep
// their names but not their sizes, and the calling convention is the platform's
// one, so the figures below apply to 4-byte pointers only.
#include "far/far.h"

#include <cstddef>
#include <type_traits>

namespace {

constexpr bool Ia32 = sizeof(void*) == 4;

template <class F> struct IsStdcall : std::false_type {};
template <class R, class... A> struct IsStdcall<R(WINAPI*)(A...)> : std::true_type {};
template <class F> struct IsCdecl : std::false_type {};
template <class R, class... A> struct IsCdecl<R (*)(A...)> : std::true_type {};
template <class R, class... A> struct IsCdecl<R (*)(A..., ...)> : std::true_type {};

#define JX_SIZE(T, n) static_assert(!Ia32 || sizeof(T) == (n), #T " must be " #n " bytes")
#define JX_AT(T, f, n) static_assert(!Ia32 || offsetof(T, f) == (n), #T "::" #f " must be at " #n)
#define JX_STDCALL(T, f) static_assert(!Ia32 || IsStdcall<decltype(T::f)>::value, #T "::" #f " must be stdcall")
#define JX_CDECL(T, f) static_assert(!Ia32 || IsCdecl<decltype(T::f)>::value, #T "::" #f " must be cdecl")

JX_SIZE(PluginStartupInfo, 372);
JX_AT(PluginStartupInfo, ModuleName, 4);
JX_AT(PluginStartupInfo, ModuleNumber, 264);
JX_AT(PluginStartupInfo, RootKey, 268);
JX_AT(PluginStartupInfo, Menu, 272);
JX_AT(PluginStartupInfo, GetMsg, 284);
JX_AT(PluginStartupInfo, Control, 288);
JX_AT(PluginStartupInfo, Editor, 316);
JX_AT(PluginStartupInfo, FSF, 336);
JX_AT(PluginStartupInfo, DialogEx, 352);
JX_AT(PluginStartupInfo, SendDlgMessage, 356);
JX_AT(PluginStartupInfo, DefDlgProc, 360);
JX_STDCALL(PluginStartupInfo, Menu);
JX_STDCALL(PluginStartupInfo, Message);
JX_STDCALL(PluginStartupInfo, GetMsg);
JX_STDCALL(PluginStartupInfo, Control);
JX_STDCALL(PluginStartupInfo, SaveScreen);
JX_STDCALL(PluginStartupInfo, RestoreScreen);
JX_STDCALL(PluginStartupInfo, Editor);
JX_STDCALL(PluginStartupInfo, DialogEx);
JX_STDCALL(PluginStartupInfo, SendDlgMessage);
JX_STDCALL(PluginStartupInfo, DefDlgProc);

JX_SIZE(FarStandardFunctions, 228);
JX_AT(FarStandardFunctions, sprintf, 20);
JX_AT(FarStandardFunctions, LIsLower, 76);
JX_AT(FarStandardFunctions, Unquote, 124);
JX_AT(FarStandardFunctions, MkTemp, 204);
JX_AT(FarStandardFunctions, GetReparsePointInfo, 224);
JX_STDCALL(FarStandardFunctions, MkTemp);
JX_CDECL(FarStandardFunctions, sprintf);
JX_CDECL(FarStandardFunctions, sscanf);

JX_SIZE(PluginInfo, 44);
JX_AT(PluginInfo, CommandPrefix, 36);

JX_SIZE(OpenPluginInfo, 72);
JX_AT(OpenPluginInfo, HostFile, 8);
JX_AT(OpenPluginInfo, PanelModesArray, 40);
JX_AT(OpenPluginInfo, StartPanelMode, 48);
JX_AT(OpenPluginInfo, ShortcutData, 64);

JX_SIZE(PanelMode, 44);
JX_AT(PanelMode, StatusColumnTypes, 28);
JX_AT(PanelMode, Reserved, 36);

JX_SIZE(PluginPanelItem, 366);
JX_SIZE(decltype(PluginPanelItem::FindData), 318);
JX_AT(decltype(PluginPanelItem::FindData), ftLastWriteTime, 20);
JX_AT(decltype(PluginPanelItem::FindData), cFileName, 44);
JX_AT(decltype(PluginPanelItem::FindData), cAlternateFileName, 304);
JX_AT(PluginPanelItem, PackSizeHigh, 318);
JX_AT(PluginPanelItem, Description, 334);
JX_AT(PluginPanelItem, CustomColumnData, 342);
JX_AT(PluginPanelItem, UserData, 350);
JX_AT(PluginPanelItem, Reserved, 358);

JX_SIZE(FarMenuItem, 140);
JX_SIZE(FarDialogItem, 548);
JX_AT(FarDialogItem, Flags, 28);
JX_AT(FarDialogItem, DefaultButton, 32);
JX_AT(FarDialogItem, Data, 36);
JX_SIZE(PanelInfo, 496);
JX_AT(PanelInfo, PanelItems, 24);
JX_AT(PanelInfo, ColumnTypes, 60);
JX_AT(PanelInfo, CurDir, 220);
JX_AT(PanelInfo, ShortNames, 480);
JX_AT(PanelInfo, Reserved, 492);
JX_SIZE(InfoPanelLine, 164);
JX_SIZE(KeyBarTitles, 336);

// Win32 records that pass through the host keep the Windows layout.
JX_SIZE(FILETIME, 8);
JX_SIZE(SMALL_RECT, 8);
JX_SIZE(RECT, 16);
JX_SIZE(INPUT_RECORD, 20);

static_assert(FARMANAGERVERSION == 0x05020146, "host version word of 1.70 build 1282");

}  // namespace
