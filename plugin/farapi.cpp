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
