// Files and folders that hold the operator's data while a run works: made
// new (never opened when something by the name is there already, never
// through a symlink), for the user alone (0600 files, 0700 folders), under
// names no other user can guess: "<PREFIX>-<pid>-<random>". The pid tells a
// later run which process a leftover belonged to.
//
// Paths here are as the system names files: Unix paths on Linux (see
// SystemPathOf for the host's Windows paths), the ANSI text on Windows.
#ifndef JX_HOST_TERM_PRIVATE_H
#define JX_HOST_TERM_PRIVATE_H

#include <cstdio>
#include <string>

namespace host {

// n characters (upper-case letters and digits, so that a name means one file
// on Windows too) from the system's random source.
std::string RandomChars(size_t n);

// "<prefix>-<pid>-<random>", a fresh random part on each call.
std::string PrivateName(const std::string& prefix);

// Creates the file path, which must not exist (a symlink by that name counts
// as existing and is never followed), open for reading and writing with the
// given mode (0600 unless said; the umask still applies; on Windows the
// folder's access rules, the user's own in the temporary folder). Returns a
// file descriptor (a C runtime one on Windows), -1 with errno set when it
// fails; EEXIST when the name is taken.
int CreateNewFile(const std::string& path, int mode = 0600);

// A new private file in folder dir named PrivateName(prefix), another name
// tried on a clash: its descriptor, open for reading and writing, and its
// path in path. -1 with errno when none could be made.
int CreatePrivateFileIn(const std::string& dir, const std::string& prefix, std::string& path);

// The same as a C stream ("wb+"); nullptr with errno.
std::FILE* OpenPrivateFileIn(const std::string& dir, const std::string& prefix, std::string& path);

// Creates the folder path, which must not exist, for the user alone (0700).
// false with errno; EEXIST when the name is taken.
bool CreatePrivateDir(const std::string& path);

// The system's name of a file the host names by its Windows path (Z:\...).
// Empty when there is none.
std::string SystemPathOf(const std::string& dosPath);

// The text of errno as the system says it.
std::string ErrnoText(int err);

}  // namespace host

#endif  // JX_HOST_TERM_PRIVATE_H
