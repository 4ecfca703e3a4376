// What the panel object's file calls share: a file handle that closes itself
// and the error of the call that just failed. Private to main/.
#ifndef JX_MAIN_OSCALL_H
#define JX_MAIN_OSCALL_H

#include <windows.h>

#include <string>

#include "xxlib/xxerror.h"
#include "xxlib/xxstr.h"

namespace oscall {

// Closes a file however the operation that opened it ends.
class TxxHandle {
 public:
  explicit TxxHandle(HANDLE h) : H(h) {}
  ~TxxHandle() { CloseHandle(H); }
  TxxHandle(const TxxHandle&) = delete;
  TxxHandle& operator=(const TxxHandle&) = delete;
  HANDLE H;
};

// An error of the system: what failed, on which file, and the system's code.
[[noreturn]] inline void RaiseError(const char* What, const std::string& Name, DWORD code) {
  throw EOSError(What + Name + " (system error " + IntToStr(code) + ")", code);
}

// The system's error of the call that just failed; read before anything else
// can touch it.
[[noreturn]] inline void RaiseLastError(const char* What, const std::string& Name) {
  RaiseError(What, Name, GetLastError());
}

}  // namespace oscall

#endif  // JX_MAIN_OSCALL_H
