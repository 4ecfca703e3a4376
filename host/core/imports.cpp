/*
 * Rewrites a loaded module's import address table so that its calls by name land in the host's
 * functions. RedirectImports checks the PE headers in memory, walks the import descriptors and
 * compares the imported names with the redirects, and WriteSlot replaces a matching address.
 * Nothing is rolled back: slots written before a false answer stay redirected.
 */
#include "host/core/imports.h"

#ifdef _WIN32
#include <cstring>
#endif

namespace host {

#ifdef _WIN32
namespace {

// The loader keeps the import address table read-only once it is filled.
bool WriteSlot(IMAGE_THUNK_DATA* slot, ULONG_PTR to) {
  DWORD was = 0;
  if (!VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &was)) return false;
  slot->u1.Function = static_cast<decltype(slot->u1.Function)>(to);
  DWORD ignored = 0;
  // Puts back the page's earlier protection. VirtualProtect fails without a place for the old
  // value, hence the variable nobody reads.
  VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, was, &ignored);
  return true;
}

}  // namespace

bool RedirectImports(HMODULE module, const TImportRedirect* redirects, size_t count) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC) return false;
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0 || dir.Size == 0) return true;
  bool all = true;
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name != 0; ++d) {
    // Without the names the table's entries cannot be told apart.
    if (d->OriginalFirstThunk == 0) return false;
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    // The two tables run in parallel, so both pointers must advance together, past ordinal imports
    // too. An ordinal has no name to compare: it makes the answer false, but the remaining entries
    // are still redirected.
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
        all = false;
        continue;
      }
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      const char* name = reinterpret_cast<const char*>(byName->Name);
      for (size_t i = 0; i < count; ++i)
        if (std::strcmp(name, redirects[i].Name) == 0 && !WriteSlot(slots, redirects[i].To)) all = false;
    }
  }
  return all;
}
#endif

}  // namespace host
