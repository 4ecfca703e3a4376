// A loaded module's imports pointed at the host's own functions, by name: how
// the host on Windows sees or eases the module's calls into the system (the
// registry watch, the keyboard check). On Linux win/ is the system and tells
// the host itself; nothing is redirected there.
#ifndef JX_HOST_CORE_IMPORTS_H
#define JX_HOST_CORE_IMPORTS_H

#include <windows.h>

#include <cstddef>

namespace host {

struct TImportRedirect {
  const char* Name;  // the function's name in the import table
  ULONG_PTR To;      // the host's function of the same type
};

#ifdef _WIN32
// Points the module's imports of these functions at the host's, whichever
// library they come from (or a forwarding set of another system). False when
// an import cannot be told by name or a slot cannot be written: a call might
// then go past the host.
bool RedirectImports(HMODULE module, const TImportRedirect* redirects, size_t count);
#endif

}  // namespace host

#endif  // JX_HOST_CORE_IMPORTS_H
