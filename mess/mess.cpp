#include "mess/mess.h"

#include "plugin/farapi.h"

const char* Msg(unsigned id) {
  // Ids are 8-bit with the top bit free; the language file knows only the
  // low seven.
  return FarInfo.GetMsg(FarInfo.ModuleNumber, static_cast<int>(id & 0x7F));
}
