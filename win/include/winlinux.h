// Extensions of the Linux stand-in for Windows that only the tools around the
// module use (the host emulator, tests): the things wine configures from
// outside the program. The module itself never includes this file.
#ifndef JX_WIN_WINLINUX_H
#define JX_WIN_WINLINUX_H

#include <windows.h>

extern "C" {

// Unix path (UTF-8) to its Windows form on drive Z:, in the current file-API
// code page. Returns the length written (without the zero), or the size needed
// including the zero when the buffer is too small, or 0 when the path cannot be
// represented.
JX_WINAPI_EXPORT DWORD WINAPI WinUnixToDosPath(LPCSTR unixPath, LPSTR dosPath, DWORD size);

// Windows path (file-API code page) to the Unix path (UTF-8) it stands for.
// Relative paths are made full first. Same return rule as above; 0 when the
// path lies on no drive that exists here (only Z: exists).
JX_WINAPI_EXPORT DWORD WINAPI WinDosToUnixPath(LPCSTR dosPath, LPSTR unixPath, DWORD size);

// The file that keeps the registry. Empty or null: the per-user default
// ($XDG_CONFIG_HOME/jxzven/registry, else ~/.config/jxzven/registry).
// Takes effect for the next key opened.
JX_WINAPI_EXPORT void WINAPI WinSetRegistryFile(LPCSTR unixPath);

// The registry's file in use (Unix path); same return rule as the paths
// above, 0 when there is none (no home folder).
JX_WINAPI_EXPORT DWORD WINAPI WinGetRegistryFile(LPSTR unixPath, DWORD size);

// What a file is to the registry. WINREG_MISSING: there is none, the first
// change makes it (a dangling symlink too: through it). WINREG_STORE: an
// empty file or a whole store in the registry's format. WINREG_DAMAGED: a
// regular file that is not (badLine gets its first line that does not read,
// 1 when that is the first line, so the file is not a store at all).
// WINREG_UNREADABLE: it cannot be read, or is not a regular file (sysErrno
// gets the errno: EISDIR for a folder, EINVAL for other kinds, ENOTDIR for a
// name below a regular file). The registry answers every call on a store
// that is damaged or unreadable with ERROR_REGISTRY_CORRUPT and never
// writes it.
#define WINREG_MISSING 0u
#define WINREG_STORE 1u
#define WINREG_DAMAGED 2u
#define WINREG_UNREADABLE 3u
JX_WINAPI_EXPORT DWORD WINAPI WinRegistryFileState(LPCSTR unixPath, DWORD* badLine, int* sysErrno);

// Whether the file can be the registry's: WINREG_MISSING or WINREG_STORE.
JX_WINAPI_EXPORT BOOL WINAPI WinIsRegistryFile(LPCSTR unixPath);

// The first change of the store (a value set or deleted, a key made or
// deleted) that failed since the last call, as the error its call answered
// (ERROR_SUCCESS: none failed), with the errno behind it (0 when the store
// was damaged), and forgets it. The module rarely looks at what its
// changes answer; the host asks here when the module is done.
JX_WINAPI_EXPORT LONG WINAPI WinTakeRegistryFailure(int* sysErrno);

// Called with the key's path below its root ("Software\Far\Plugins\X")
// and the value's name whenever a value is asked for (found or not; write
// FALSE) or set (write TRUE); null stops it. It runs inside the registry and
// must not call it.
typedef void(WINAPI* WINREGHOOK)(LPCSTR keyPath, LPCSTR valueName, BOOL write);
JX_WINAPI_EXPORT void WINAPI WinSetRegistryHook(WINREGHOOK hook);

// Console input comes from the queue filled by WriteConsoleInputA; when
// attached, key presses on the controlling terminal are added to it as they
// arrive (read without waiting by PeekConsoleInputA).
JX_WINAPI_EXPORT void WINAPI WinAttachTerminalInput(BOOL attach);

// Gives the terminal back at once (leaves the screen shown by
// SetConsoleActiveScreenBuffer, cursor and echo on) using only calls that are
// safe in a signal handler: for the handler of a crash.
JX_WINAPI_EXPORT void WinRestoreTerminal(void);

// Queues an Esc press at the next look at the console input; safe to call
// from a signal handler (Ctrl+C reaches a console program as a key).
JX_WINAPI_EXPORT void WINAPI WinPostEscape(void);

// Esc presses taken out of the console input (ReadConsoleInputA) so far.
JX_WINAPI_EXPORT DWORD WINAPI WinEscapesRead(void);

}  // extern "C"

#endif  // JX_WIN_WINLINUX_H
