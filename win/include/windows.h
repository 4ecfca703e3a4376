// The part of the Windows API that jxzven and its tools use, for systems
// other than Windows. The declarations follow the documented Windows
// signatures so the module's sources build unchanged on both sides; the
// implementations live in win/*.cpp and stand on POSIX.
//
// The Linux file system is presented as drive Z: (as wine does): "Z:\tmp\a"
// is "/tmp/a". The OEM code page is 866, the ANSI code page 1251.
#ifndef JX_WIN_WINDOWS_H
#define JX_WIN_WINDOWS_H

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY
#ifndef __stdcall
#define __stdcall
#endif
#ifndef __cdecl
#define __cdecl
#endif

#if defined(__GNUC__)
// Default visibility keeps these functions exported even when the library is built with
// -fvisibility=hidden; without it, other binaries could not bind to them by name.
#define JX_WINAPI_EXPORT __attribute__((visibility("default")))
#else
#define JX_WINAPI_EXPORT
#endif

typedef unsigned char BYTE;
typedef uint16_t WORD;
// This must stay a fixed 32-bit type: unsigned long is 8 bytes on 64-bit Linux, which would change
// the layout of structs such as FILETIME and stop arithmetic from wrapping at 32 bits.
typedef uint32_t DWORD;
// Four bytes, unlike the C++ bool, so the address of a bool must not be passed where an LPBOOL is
// wanted: the store would run past it.
typedef int32_t BOOL;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint32_t UINT;
typedef int32_t INT;
typedef char CHAR;
// wchar_t is 4 bytes on Linux, so UTF-16 text needs char16_t. Literals must be written u"..."
// here, since L"..." does not convert to LPCWSTR.
typedef char16_t WCHAR;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
// As wide as a pointer, so a handle survives the round trip through it; a cast through DWORD would
// drop the upper half on a 64-bit system.
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef void* HANDLE;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef BOOL* LPBOOL;
typedef LONG* PLONG;
typedef DWORD REGSAM;
typedef LONG LSTATUS;

struct HKEY__;
// Pointing to a struct that is never defined here makes HKEY a type of its own, so mixing it up
// with HMODULE fails to compile. It still converts silently to HANDLE, which is void*, so the
// compiler does not catch a key passed to CloseHandle.
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
// In win/module.cpp the value is the dlopen handle itself, not an image base address, so no
// headers can be read through it.
typedef HINSTANCE HMODULE;
// The empty parameter list is only a placeholder: cast the pointer to the export's real signature
// before calling it.
typedef INT_PTR(WINAPI* FARPROC)();

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
// The count includes the terminating zero, so 259 characters fit. Linux paths can be longer;
// win/module.cpp therefore works in PATH_MAX buffers, and a caller's MAX_PATH buffer may receive a
// cut name.
#define MAX_PATH 260

// The -1 is widened to pointer size first, so all bits are set on 64-bit systems too. The value is
// not null, so a plain null check does not detect it.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
// The same bits are a valid low half of a 64-bit position, such as 4294967295, so with large files
// GetLastError has to tell the two apart.
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

// Error codes (GetLastError).
#define ERROR_SUCCESS 0L
// The L suffix makes these constants long, 8 bytes on 64-bit Linux, while GetLastError returns a
// 32-bit DWORD. Comparisons work, but printf needs a different format for each.
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
// LoadLibraryA reports this when dlopen fails, unless the resolved path contains a slash and names
// an existing regular file; then the error is 193, a constant private to win/module.cpp.
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L

// Files.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x1
#define FILE_SHARE_WRITE 0x2
#define FILE_SHARE_DELETE 0x4
// These are consecutive values, not flags, so they must not be combined: CREATE_NEW |
// CREATE_ALWAYS is 3, which means OPEN_EXISTING.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x1
#define FILE_ATTRIBUTE_HIDDEN 0x2
#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define FILE_ATTRIBUTE_ARCHIVE 0x20
#define FILE_ATTRIBUTE_NORMAL 0x80
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Declared but not defined in this header, so callers can pass a null pointer but cannot create an
// object of this type.
typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

// The time is one 64-bit count in two halves; widen the high half before shifting it by 32. The
// struct is only 4-byte aligned (ftCreationTime sits at offset 4 in WIN32_FIND_DATAA), so do not
// read it through a ULONGLONG pointer.
typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

// The day of the week stands between month and day, so the positional initializer {2024, 5, 17}
// would put 17 in wDayOfWeek and leave wDay zero.
typedef struct _SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  // The high half comes first. A file of 5 GiB has 1 here and 1073741824 in nFileSizeLow.
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

// Geometry.
typedef struct _COORD {
  SHORT X;
  SHORT Y;
} COORD;

// By Windows console convention all four edges are inclusive: an 80 by 25 area at the origin is
// {0, 0, 79, 24}, and its width is Right - Left + 1.
typedef struct _SMALL_RECT {
  SHORT Left;
  SHORT Top;
  SHORT Right;
  SHORT Bottom;
} SMALL_RECT, *PSMALL_RECT;

// Unlike in SMALL_RECT, right and bottom conventionally lie just outside the area, so the width is
// right - left.
typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *PRECT, *LPRECT;

// Console input.
#define STD_INPUT_HANDLE ((DWORD)-10)
// A selector for GetStdHandle, not a handle: as a DWORD, -11 becomes 0xFFFFFFF5.
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)
#define KEY_EVENT 0x0001
#define MOUSE_EVENT 0x0002
#define WINDOW_BUFFER_SIZE_EVENT 0x0004
#define MENU_EVENT 0x0008
#define FOCUS_EVENT 0x0010
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
// Left and right keys have separate bits, so a test for either Alt needs the mask 0x0003, and one
// for either Ctrl 0x000C.
#define RIGHT_ALT_PRESSED 0x0001
#define LEFT_ALT_PRESSED 0x0002
#define RIGHT_CTRL_PRESSED 0x0004
#define LEFT_CTRL_PRESSED 0x0008
#define SHIFT_PRESSED 0x0010
#define ENHANCED_KEY 0x0100

typedef struct _KEY_EVENT_RECORD {
  BOOL bKeyDown;
  WORD wRepeatCount;
  WORD wVirtualKeyCode;
  WORD wVirtualScanCode;
  // Both members start at the same address. Storing AsciiChar alone leaves the other byte of
  // UnicodeChar as it was, so clear UnicodeChar first if it may be read later.
  union {
    WCHAR UnicodeChar;
    CHAR AsciiChar;
  } uChar;
  DWORD dwControlKeyState;
} KEY_EVENT_RECORD;

typedef struct _MOUSE_EVENT_RECORD {
  COORD dwMousePosition;
  DWORD dwButtonState;
  DWORD dwControlKeyState;
  DWORD dwEventFlags;
} MOUSE_EVENT_RECORD;

typedef struct _WINDOW_BUFFER_SIZE_RECORD {
  COORD dwSize;
} WINDOW_BUFFER_SIZE_RECORD;

typedef struct _MENU_EVENT_RECORD {
  UINT dwCommandId;
} MENU_EVENT_RECORD;

typedef struct _FOCUS_EVENT_RECORD {
  BOOL bSetFocus;
} FOCUS_EVENT_RECORD;

typedef struct _INPUT_RECORD {
  // Read this before touching Event, because it says which union member is valid. Two bytes of
  // padding follow it, as the union is 4-byte aligned.
  WORD EventType;
  union {
    KEY_EVENT_RECORD KeyEvent;
    MOUSE_EVENT_RECORD MouseEvent;
    WINDOW_BUFFER_SIZE_RECORD WindowBufferSizeEvent;
    MENU_EVENT_RECORD MenuEvent;
    FOCUS_EVENT_RECORD FocusEvent;
  } Event;
} INPUT_RECORD, *PINPUT_RECORD;

// Console output: a screen buffer of character cells.
#define FOREGROUND_BLUE 0x0001
#define FOREGROUND_GREEN 0x0002
#define FOREGROUND_RED 0x0004
#define FOREGROUND_INTENSITY 0x0008
// Each background bit is its foreground bit shifted left by 4. Bright yellow on blue is 0x04 |
// 0x02 | 0x08 | 0x10 = 0x1E.
#define BACKGROUND_BLUE 0x0010
#define BACKGROUND_GREEN 0x0020
#define BACKGROUND_RED 0x0040
#define BACKGROUND_INTENSITY 0x0080
#define CONSOLE_TEXTMODE_BUFFER 1
#define ENABLE_PROCESSED_INPUT 0x0001
#define ENABLE_WINDOW_INPUT 0x0008
#define ENABLE_MOUSE_INPUT 0x0010

typedef struct _CHAR_INFO {
  union {
    WCHAR UnicodeChar;
    CHAR AsciiChar;
  } Char;
  WORD Attributes;
} CHAR_INFO, *PCHAR_INFO;

typedef struct _CONSOLE_SCREEN_BUFFER_INFO {
  COORD dwSize;
  COORD dwCursorPosition;
  WORD wAttributes;
  SMALL_RECT srWindow;
  COORD dwMaximumWindowSize;
} CONSOLE_SCREEN_BUFFER_INFO, *PCONSOLE_SCREEN_BUFFER_INFO;

typedef struct _CONSOLE_CURSOR_INFO {
  DWORD dwSize;
  BOOL bVisible;
} CONSOLE_CURSOR_INFO, *PCONSOLE_CURSOR_INFO;

// Registry.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
// The unsigned cast zero-extends the value, giving 0x0000000080000001 on 64-bit systems. A
// sign-extended copy would compare unequal, so use these macros; they are markers and must not be
// dereferenced.
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_READ 0x20019
// Shares the bit 0x20000 with KEY_READ, so a nonzero result of access & KEY_WRITE does not prove
// write access; test KEY_SET_VALUE or KEY_CREATE_SUB_KEY instead.
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11
#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

// Code pages.
#define CP_ACP 0
// A selector, not a code page number, so it never equals the actual page number that GetOEMCP
// reports.
#define CP_OEMCP 1
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x8
#define WC_ERR_INVALID_CHARS 0x80
#define WC_NO_BEST_FIT_CHARS 0x400

extern "C" {

// Errors.
JX_WINAPI_EXPORT DWORD WINAPI GetLastError(void);
// Successful calls may overwrite the code too: the functions in win/module.cpp store ERROR_SUCCESS
// when they succeed. Read the error directly after the failing call.
JX_WINAPI_EXPORT void WINAPI SetLastError(DWORD dwErrCode);

// Code pages (win/codepage.cpp).
JX_WINAPI_EXPORT UINT WINAPI GetACP(void);
JX_WINAPI_EXPORT UINT WINAPI GetOEMCP(void);
JX_WINAPI_EXPORT int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                                                int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar);
JX_WINAPI_EXPORT int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                                                int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                                LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);
JX_WINAPI_EXPORT BOOL WINAPI OemToCharBuffA(LPCSTR lpszSrc, LPSTR lpszDst, DWORD cchDstLength);
JX_WINAPI_EXPORT BOOL WINAPI CharToOemBuffA(LPCSTR lpszSrc, LPSTR lpszDst, DWORD cchDstLength);

// Paths and directories (win/path.cpp).
JX_WINAPI_EXPORT DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer,
                                               LPSTR* lpFilePart);
JX_WINAPI_EXPORT DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
JX_WINAPI_EXPORT BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName);
JX_WINAPI_EXPORT DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
JX_WINAPI_EXPORT UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                                              LPSTR lpTempFileName);
// This also changes module loading: LoadLibraryA converts names that contain a path with
// WinDosToUnixPath, which uses the file-API code page, while a bare name goes through unconverted.
JX_WINAPI_EXPORT void WINAPI SetFileApisToOEM(void);
JX_WINAPI_EXPORT void WINAPI SetFileApisToANSI(void);
JX_WINAPI_EXPORT BOOL WINAPI AreFileApisANSI(void);

// Files (win/file.cpp). Names are in the file-API code page (ANSI unless
// SetFileApisToOEM was called).
JX_WINAPI_EXPORT HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                           LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                           DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                           HANDLE hTemplateFile);
// A successful call that read 0 bytes means end of file, so a read loop has to check the count as
// well as the result.
JX_WINAPI_EXPORT BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                      LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
JX_WINAPI_EXPORT BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                       LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
JX_WINAPI_EXPORT BOOL WINAPI FlushFileBuffers(HANDLE hFile);
JX_WINAPI_EXPORT DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
// With a null high pointer the distance is a signed 32-bit number. To move by 5 GiB, pass 1 in the
// high half and 0x40000000 in the low one.
JX_WINAPI_EXPORT DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                             DWORD dwMoveMethod);
JX_WINAPI_EXPORT BOOL WINAPI CloseHandle(HANDLE hObject);
JX_WINAPI_EXPORT BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
JX_WINAPI_EXPORT BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
JX_WINAPI_EXPORT BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
JX_WINAPI_EXPORT BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName);
JX_WINAPI_EXPORT DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);
// The first match is already in the find data on return, so process it before calling
// FindNextFileA. The handle belongs to FindClose, not CloseHandle.
JX_WINAPI_EXPORT HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
JX_WINAPI_EXPORT BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
JX_WINAPI_EXPORT BOOL WINAPI FindClose(HANDLE hFindFile);

// Time (win/time.cpp).
JX_WINAPI_EXPORT BOOL WINAPI DosDateTimeToFileTime(WORD wFatDate, WORD wFatTime, LPFILETIME lpFileTime);
// DOS times count in steps of two seconds, so an odd second does not survive a round trip.
JX_WINAPI_EXPORT BOOL WINAPI FileTimeToDosDateTime(const FILETIME* lpFileTime, WORD* lpFatDate,
                                                   WORD* lpFatTime);
JX_WINAPI_EXPORT BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
JX_WINAPI_EXPORT BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
JX_WINAPI_EXPORT BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
JX_WINAPI_EXPORT BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
// The count wraps after about 49.7 days. Unsigned subtraction still gives the elapsed time: from
// 0xFFFFFFFB to 5 is 10 ms.
JX_WINAPI_EXPORT DWORD WINAPI GetTickCount(void);
JX_WINAPI_EXPORT void WINAPI Sleep(DWORD dwMilliseconds);

// Console (win/console.cpp).
JX_WINAPI_EXPORT HANDLE WINAPI GetStdHandle(DWORD nStdHandle);
JX_WINAPI_EXPORT BOOL WINAPI PeekConsoleInputA(HANDLE hConsoleInput, PINPUT_RECORD lpBuffer, DWORD nLength,
                                               LPDWORD lpNumberOfEventsRead);
JX_WINAPI_EXPORT BOOL WINAPI ReadConsoleInputA(HANDLE hConsoleInput, PINPUT_RECORD lpBuffer, DWORD nLength,
                                               LPDWORD lpNumberOfEventsRead);
JX_WINAPI_EXPORT BOOL WINAPI WriteConsoleInputA(HANDLE hConsoleInput, const INPUT_RECORD* lpBuffer,
                                                DWORD nLength, LPDWORD lpNumberOfEventsWritten);
JX_WINAPI_EXPORT BOOL WINAPI GetNumberOfConsoleInputEvents(HANDLE hConsoleInput, LPDWORD lpNumberOfEvents);
JX_WINAPI_EXPORT BOOL WINAPI FlushConsoleInputBuffer(HANDLE hConsoleInput);
JX_WINAPI_EXPORT BOOL WINAPI GetConsoleMode(HANDLE hConsoleHandle, LPDWORD lpMode);
JX_WINAPI_EXPORT BOOL WINAPI SetConsoleMode(HANDLE hConsoleHandle, DWORD dwMode);
JX_WINAPI_EXPORT HANDLE WINAPI CreateConsoleScreenBuffer(DWORD dwDesiredAccess, DWORD dwShareMode,
                                                         const SECURITY_ATTRIBUTES* lpSecurityAttributes,
                                                         DWORD dwFlags, LPVOID lpScreenBufferData);
JX_WINAPI_EXPORT BOOL WINAPI SetConsoleActiveScreenBuffer(HANDLE hConsoleOutput);
JX_WINAPI_EXPORT BOOL WINAPI GetConsoleScreenBufferInfo(HANDLE hConsoleOutput,
                                                        PCONSOLE_SCREEN_BUFFER_INFO lpConsoleScreenBufferInfo);
JX_WINAPI_EXPORT BOOL WINAPI SetConsoleScreenBufferSize(HANDLE hConsoleOutput, COORD dwSize);
// The buffer is read row by row, dwBufferSize.X cells to a row: in an 80-column buffer, column 5
// of row 2 is element 165. The region is also written back, so pass a copy if the original is
// needed.
JX_WINAPI_EXPORT BOOL WINAPI WriteConsoleOutputW(HANDLE hConsoleOutput, const CHAR_INFO* lpBuffer, COORD dwBufferSize,
                                                 COORD dwBufferCoord, PSMALL_RECT lpWriteRegion);
JX_WINAPI_EXPORT BOOL WINAPI WriteConsoleOutputA(HANDLE hConsoleOutput, const CHAR_INFO* lpBuffer, COORD dwBufferSize,
                                                 COORD dwBufferCoord, PSMALL_RECT lpWriteRegion);
JX_WINAPI_EXPORT BOOL WINAPI ReadConsoleOutputW(HANDLE hConsoleOutput, PCHAR_INFO lpBuffer, COORD dwBufferSize,
                                                COORD dwBufferCoord, PSMALL_RECT lpReadRegion);
JX_WINAPI_EXPORT BOOL WINAPI SetConsoleCursorPosition(HANDLE hConsoleOutput, COORD dwCursorPosition);
JX_WINAPI_EXPORT BOOL WINAPI SetConsoleCursorInfo(HANDLE hConsoleOutput, const CONSOLE_CURSOR_INFO* lpConsoleCursorInfo);
JX_WINAPI_EXPORT BOOL WINAPI SetConsoleTitleA(LPCSTR lpConsoleTitle);
// The terminal's character set, as a code page: CP_UTF8 for a UTF-8 locale.
JX_WINAPI_EXPORT UINT WINAPI GetConsoleOutputCP(void);

// Registry (win/registry.cpp).
JX_WINAPI_EXPORT LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                           PHKEY phkResult);
JX_WINAPI_EXPORT LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                                             DWORD dwOptions, REGSAM samDesired,
                                             LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                                             LPDWORD lpdwDisposition);
JX_WINAPI_EXPORT LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved,
                                              LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
JX_WINAPI_EXPORT LONG WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                                            const BYTE* lpData, DWORD cbData);
JX_WINAPI_EXPORT LONG WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
JX_WINAPI_EXPORT LONG WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
// Both length arguments are in and out, so reset them to the full buffer sizes before each index;
// otherwise a short entry leaves too little room for the next.
JX_WINAPI_EXPORT LONG WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                                           LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                           LPDWORD lpcbData);
JX_WINAPI_EXPORT LONG WINAPI RegCloseKey(HKEY hKey);

// Modules (win/module.cpp): dlopen underneath.
JX_WINAPI_EXPORT HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
// Accepts only handles that LoadLibraryA has counted as loaded. Values below 0x10000 are refused
// as ordinals before dlsym could read them as a string. The symbol found must then belong to the
// module's own link map, so a function that merely comes from one of its dependencies gives
// ERROR_PROC_NOT_FOUND.
JX_WINAPI_EXPORT FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// Loading the same file twice gives the same dlopen handle with a count of 2. The first call here
// lowers it to 1 and the exports still resolve; the second removes the entry, and a third fails
// with ERROR_INVALID_HANDLE. The count is lowered before dlclose runs.
JX_WINAPI_EXPORT BOOL WINAPI FreeLibrary(HMODULE hLibModule);
// A null module means the running executable. If the name does not fit, the buffer gets its first
// nSize - 1 characters and a zero, and the result is nSize, not the size needed, so a caller must
// retry with a larger buffer until the result is smaller than nSize.
JX_WINAPI_EXPORT DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

}  // extern "C"

#endif  // JX_WIN_WINDOWS_H
