// A stack of its own for the crash handler on the calling thread, so that a
// stack overflow there reaches the handler (host/cli/main.cpp) instead of
// ending the process unsaid. Each thread that runs the module's code holds
// one while it runs: the main thread, and the threads that parse a file.
// Nothing on Windows, where the system's handling of a stack overflow runs
// the handler itself.
#ifndef JX_HOST_TERM_CRASHSTACK_H
#define JX_HOST_TERM_CRASHSTACK_H

#include <memory>

namespace host {

class TCrashStack {
 public:
  TCrashStack();
  ~TCrashStack();
  TCrashStack(const TCrashStack&) = delete;
  TCrashStack& operator=(const TCrashStack&) = delete;

 private:
  std::unique_ptr<char[]> Stack;
  bool Set = false;
};

}  // namespace host

#endif  // JX_HOST_TERM_CRASHSTACK_H
