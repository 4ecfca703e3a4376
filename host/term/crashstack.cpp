#include "host/term/crashstack.h"

#ifndef _WIN32
#include <csignal>
#include <cstring>
#endif

namespace host {

#ifdef _WIN32
TCrashStack::TCrashStack() = default;
TCrashStack::~TCrashStack() = default;
#else
namespace {
constexpr size_t kBytes = 64 * 1024;
}

TCrashStack::TCrashStack() : Stack(new char[kBytes]) {
  stack_t ss;
  std::memset(&ss, 0, sizeof ss);
  ss.ss_sp = Stack.get();
  ss.ss_size = kBytes;
  Set = sigaltstack(&ss, nullptr) == 0;
}

TCrashStack::~TCrashStack() {
  if (!Set) return;
  // The stack goes with the object: the thread has none from here on.
  stack_t ss;
  std::memset(&ss, 0, sizeof ss);
  ss.ss_flags = SS_DISABLE;
  sigaltstack(&ss, nullptr);
}
#endif

}  // namespace host
