/*
 * Loads the module's library, prepares it for the host and collects its exports; the destructor
 * unloads it. An export that is not found stays null in the table without an error, and Need is
 * the check that turns such a null into an exception naming the export.
 */
#include "host/core/module.h"

#include <windows.h>

#include "host/core/keyboard.h"
#include "host/core/watch.h"
#include "host/term/files.h"
#include "host/term/streams.h"
#include "host/term/textconv.h"
#include "host/texts/texts.h"

namespace host {

namespace {

// F is deduced from the field passed in, so the address is cast to exactly that field's type.
template <class F>
void Find(HMODULE h, const char* name, F& fn) {
  FARPROC p = GetProcAddress(h, name);
  // Through the generic function type: the export's real type is known here.
  fn = reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
}

}  // namespace

THostModule::THostModule(const std::string& path) : Path(path) {
  H = LoadLibraryA(path.c_str());
  if (H == nullptr)
    throw EHost(ExitNotFound, Say(TText::ModuleNotLoaded, ShownPath(path), SystemWords(GetLastError())));
  // Before the first export is called: the module reads its settings there.
  WatchModule(H);
  EaseKeyboardLooks(H);
  Find(H, "SetStartupInfo", X.SetStartupInfo);
  Find(H, "GetPluginInfo", X.GetPluginInfo);
  Find(H, "OpenPlugin", X.OpenPlugin);
  Find(H, "OpenFilePlugin", X.OpenFilePlugin);
  Find(H, "GetOpenPluginInfo", X.GetOpenPluginInfo);
  Find(H, "GetFindData", X.GetFindData);
  Find(H, "FreeFindData", X.FreeFindData);
  Find(H, "GetFiles", X.GetFiles);
  Find(H, "ClosePlugin", X.ClosePlugin);
  Find(H, "Configure", X.Configure);
}

// Pointers taken from Exports must not be called once the library is freed here.
THostModule::~THostModule() {
  if (H) FreeLibrary(H);
}

void THostModule::Need(const void* fn, const char* name) const {
  if (fn == nullptr) throw EHost(ExitHostFailure, std::string("the module does not export ") + name);
}

}  // namespace host
