// Code-page and path helpers shared by the files of win/ (not exported).
#ifndef JX_WIN_WINCP_H
#define JX_WIN_WINCP_H

#include <windows.h>

#include <string>

namespace winimpl {

// The code page the *A file functions read and write names in: 1251 until
// SetFileApisToOEM, then 866.
UINT FileApiCodePage();

// Bytes of code page cp (866 or 1251) to UTF-8; every byte has an image.
std::string PageToUtf8(const std::string& s, UINT cp);

// UTF-8 to code page cp; false when some character has no byte in it (the
// result then carries "?" there). Invalid UTF-8 counts as unrepresentable.
bool Utf8ToPage(const std::string& s, UINT cp, std::string& out);

// The full Windows form of name (drive letters, "\\" and "/", "." and "..")
// against the current directory; empty when name is empty.
std::string FullDosPath(const std::string& name);

// The Unix path (UTF-8) of a Windows name given to a file function. False,
// with the last error set, when the name cannot be a Windows file name
// (ERROR_INVALID_NAME), lies on a drive other than Z: (ERROR_PATH_NOT_FOUND),
// or, when refuseDevices, its last component is a reserved device name such
// as CON or LPT1.TXT (ERROR_INVALID_NAME).
bool DosToUnix(LPCSTR name, bool refuseDevices, std::string& unixPath);

// The Windows form of a Unix path in the file-API code page: a name the
// page cannot spell, or that no Windows name may be, has its alias there
// (path.cpp); false when the path holds a "\".
bool UnixToDos(const std::string& unixPath, std::string& dosPath);

// The Windows form of one name of a folder in code page cp: the name, or
// its alias.
std::string DosNameOf(const std::string& unixName, UINT cp);

// The Windows error for errno e, met while working on unixPath: a missing
// final component is ERROR_FILE_NOT_FOUND, a missing directory on the way
// ERROR_PATH_NOT_FOUND.
DWORD ErrnoToError(int e, const std::string& unixPath);

}  // namespace winimpl

#endif  // JX_WIN_WINCP_H
