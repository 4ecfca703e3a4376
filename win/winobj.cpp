// Handle bookkeeping and the thread's last error.
#include "winobj.h"

#include <mutex>
#include <unordered_set>

namespace winimpl {

namespace {
// Built on the first call, so objects can be registered even while other files' statics are still
// being initialised.
std::mutex& TableLock() {
  static std::mutex m;
  return m;
}
std::unordered_set<Object*>& Table() {
  static std::unordered_set<Object*> t;
  return t;
}
}  // namespace

Object::~Object() = default;

HANDLE Register(Object* obj) {
  std::lock_guard<std::mutex> g(TableLock());
  Table().insert(obj);
  return static_cast<HANDLE>(obj);
}

// A second call for the same object gives false; obj itself is not deleted here.
bool Unregister(Object* obj) {
  std::lock_guard<std::mutex> g(TableLock());
  return Table().erase(obj) != 0;
}

Object* ObjectOf(HANDLE h, ObjKind k) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
  std::lock_guard<std::mutex> g(TableLock());
  auto* obj = static_cast<Object*>(h);
  // Membership is tested first, so a stray or already forgotten h is never dereferenced to read
  // Kind.
  if (Table().count(obj) == 0 || obj->Kind != k) return nullptr;
  return obj;
}

Object* ObjectAny(HANDLE h) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
  std::lock_guard<std::mutex> g(TableLock());
  auto* obj = static_cast<Object*>(h);
  return Table().count(obj) == 0 ? nullptr : obj;
}

}  // namespace winimpl

namespace {
// One value per thread, so a failing call in one thread cannot overwrite the code another is about
// to read.
thread_local DWORD LastError = 0;
}

extern "C" DWORD WINAPI GetLastError(void) { return LastError; }
extern "C" void WINAPI SetLastError(DWORD dwErrCode) { LastError = dwErrCode; }
