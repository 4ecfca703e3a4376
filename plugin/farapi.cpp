#include "plugin/farapi.h"

#include <algorithm>
#include <cstring>

PluginStartupInfo FarInfo{};
FarStandardFunctions FarFsf{};

namespace {

// A host of another build may hand a shorter or a longer record: take what
// both sides know, leave our remaining fields zero.
size_t CopySize(int hostSize, size_t ours) {
  if (hostSize <= 0) return 0;
  return std::min(static_cast<size_t>(hostSize), ours);
}

}  // namespace

const char* FarGetMsg(int id) { return FarInfo.GetMsg(FarInfo.ModuleNumber, id); }

std::string FarModuleName() {
  const char* end = std::find(FarInfo.ModuleName, FarInfo.ModuleName + sizeof FarInfo.ModuleName, '\0');
  return std::string(FarInfo.ModuleName, static_cast<size_t>(end - FarInfo.ModuleName));
}

std::string FarRootKey() {
  // The host's key is persistent host memory; we take at most 255 characters
  // of it and never read past them.
  const char* root = FarInfo.RootKey;
  return root != nullptr ? std::string(root, strnlen(root, 255)) : std::string();
}

int FarDialog(int X2, int Y2, const std::string& helpTopic, FarDialogItem* items, int count, FARWINDOWPROC proc) {
  if (FarInfo.DialogEx == nullptr) return -1;
  return FarInfo.DialogEx(FarInfo.ModuleNumber, -1, -1, X2, Y2, helpTopic.c_str(), items, count, 0, 0, proc, 0);
}

LONG_PTR FarDefDlgProc(HANDLE hDlg, int Msg, int Param1, LONG_PTR Param2) {
  return FarInfo.DefDlgProc != nullptr ? FarInfo.DefDlgProc(hDlg, Msg, Param1, Param2) : 0;
}

bool FarDialogFrame(HANDLE hDlg, SMALL_RECT& rect, FarDialogItem& frame) {
  if (FarInfo.SendDlgMessage == nullptr) return false;
  FarInfo.SendDlgMessage(hDlg, DM_GETDLGRECT, 0, reinterpret_cast<LONG_PTR>(&rect));
  FarInfo.SendDlgMessage(hDlg, DM_GETDLGITEM, 0, reinterpret_cast<LONG_PTR>(&frame));
  return true;
}

void SetFarStartupInfo(const PluginStartupInfo* info) {
  FarInfo = PluginStartupInfo{};
  FarFsf = FarStandardFunctions{};
  if (info) {
    std::memcpy(&FarInfo, info, CopySize(info->StructSize, sizeof FarInfo));
    const FarStandardFunctions* fsf = FarInfo.FSF;
    if (fsf) std::memcpy(&FarFsf, fsf, CopySize(fsf->StructSize, sizeof FarFsf));
  }
  // The host's record is a temporary: from now on FSF means our copy.
  FarInfo.FSF = &FarFsf;
}
