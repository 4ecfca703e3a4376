// Files as the host sees them: full Windows paths in the OEM code page (the
// host switches the file functions to OEM before anything else), read and
// written through the Windows API.
#ifndef JX_HOST_TERM_FILES_H
#define JX_HOST_TERM_FILES_H

#include <functional>
#include <string>
#include <vector>

namespace host {

// The full Windows path of a file named on the command line.
std::string DosPathOfArg(const std::string& arg);

// A full Windows path as messages show it: on Windows as it is; here the
// Linux path it stands for (the name behind an alias included), as the user
// would give it.
std::string ShownPath(const std::string& path);

// The system's words for a Windows error a file or registry call answered
// (FormatMessage on Windows; here strerror's words for the errno it stands
// for), "error N" for one the system has no words for.
std::string SystemWords(unsigned long error);

// Folder part without its final "\" (a root keeps it: "Z:\"), and name part.
std::string DirOf(const std::string& path);
std::string NameOf(const std::string& path);
std::string JoinPath(const std::string& dir, const std::string& name);

bool IsDir(const std::string& path);
bool IsFile(const std::string& path);

// What a name stands for. Only a File is read: a pipe, a device or a
// terminal may block or give other bytes each time.
enum class TFileKind { Missing, Folder, File, Other };
TFileKind KindOf(const std::string& path);

// The file's bytes, at most max of them. EHost(ExitNotFound) when it cannot
// be read, naming the file shown (as the user named it), else by ShownPath.
std::string ReadFileBytes(const std::string& path, size_t max = std::string::npos,
                          const std::string& shown = std::string());
// Reads the file through in order, in pieces of at most 64 KB, each handed
// to take (never an empty one) while it answers true. EHost(ExitNotFound)
// when it cannot be read, named as ReadFileBytes names it.
void ReadFilePieces(const std::string& path, const std::function<bool(const char* data, size_t size)>& take,
                    const std::string& shown = std::string());
// Creates or replaces the file with these bytes; false on failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// Names of the entries of a folder, in the order the system lists them.
struct TDirEntry {
  std::string Name;
  bool Dir;
};
std::vector<TDirEntry> ListDir(const std::string& dir);

// Unique characters for temporary names: upper-case letters and digits.
std::string UniqueChars(size_t n);

// A new empty folder in the temporary folder, without trailing "\", that
// only the user may enter (0700 from its creation), named
// "<prefix>-<pid>-<random>" (private.h).
std::string MakeTempDir(const std::string& prefix);
// Removes a folder with everything in it; quiet about what cannot go. A link
// (a symlink, a junction) is removed as itself and never entered.
void RemoveTree(const std::string& dir);

}  // namespace host

#endif  // JX_HOST_TERM_FILES_H
