// The module as the host holds it: loaded by file, its ten exports found by
// name, each call made as the host makes it.
#ifndef JX_HOST_CORE_MODULE_H
#define JX_HOST_CORE_MODULE_H

#include <string>

#include "far/far.h"

namespace host {

struct TExports {
  void(WINAPI* SetStartupInfo)(const PluginStartupInfo* Info) = nullptr;
  void(WINAPI* GetPluginInfo)(PluginInfo* Info) = nullptr;
  HANDLE(WINAPI* OpenPlugin)(int OpenFrom, INT_PTR Item) = nullptr;
  HANDLE(WINAPI* OpenFilePlugin)(char* Name, const unsigned char* Data, int DataSize) = nullptr;
  void(WINAPI* GetOpenPluginInfo)(HANDLE hPlugin, OpenPluginInfo* Info) = nullptr;
  int(WINAPI* GetFindData)(HANDLE hPlugin, PluginPanelItem** pPanelItem, int* pItemsNumber, int OpMode) = nullptr;
  void(WINAPI* FreeFindData)(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber) = nullptr;
  int(WINAPI* GetFiles)(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber, int Move, char* DestPath,
                        int OpMode) = nullptr;
  void(WINAPI* ClosePlugin)(HANDLE hPlugin) = nullptr;
  int(WINAPI* Configure)(int ItemNumber) = nullptr;
};

class THostModule {
 public:
  // Loads the module file (full Windows path); EHost(ExitNotFound) when it
  // cannot be loaded.
  explicit THostModule(const std::string& path);
  ~THostModule();
  THostModule(const THostModule&) = delete;
  THostModule& operator=(const THostModule&) = delete;

  const TExports& Exports() const { return X; }
  // EHost(ExitHostFailure) naming the export when the module lacks it.
  void Need(const void* fn, const char* name) const;

 private:
  HMODULE H = nullptr;
  TExports X;
  std::string Path;
};

// A handle the module answered: 0 and -1 are none, and -2 from
// OpenFilePlugin means "stop".
inline bool IsPanelHandle(HANDLE h) {
  INT_PTR v = reinterpret_cast<INT_PTR>(h);
  return v != 0 && v != -1 && v != -2;
}

}  // namespace host

#endif  // JX_HOST_CORE_MODULE_H
