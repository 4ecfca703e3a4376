// Kernel objects behind the HANDLEs that win/ gives out. Every object starts
// with its kind, so CloseHandle can tell what it closes and a stray pointer is
// refused rather than freed.
#ifndef JX_WIN_WINOBJ_H
#define JX_WIN_WINOBJ_H

#include <windows.h>

namespace winimpl {

enum class ObjKind : DWORD {
  File = 0x46494C45,     // 'FILE'
  Find = 0x46494E44,     // 'FIND'
  Console = 0x434F4E53,  // 'CONS'
};

struct Object {
  ObjKind Kind;
  explicit Object(ObjKind k) : Kind(k) {}
  virtual ~Object();
  // False for objects that live as long as the process (a console's standard
  // handles, say): CloseHandle then reports success and keeps them.
  virtual bool Closable() const { return true; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
};

// The object behind h when it is of kind k, else null (SetLastError is left to
// the caller).
Object* ObjectOf(HANDLE h, ObjKind k);

// The registered object behind h, of any kind, else null.
Object* ObjectAny(HANDLE h);

// Hands out h for a new object / forgets it; ObjectOf only accepts registered
// objects.
HANDLE Register(Object* obj);
bool Unregister(Object* obj);

}  // namespace winimpl

#endif  // JX_WIN_WINOBJ_H
