#include "mess/mess.h"

#include "plugin/plugin.h"

const char* Msg(unsigned id) {
  // Ids are 8-bit with the top bit free; the language file knows only the
  // low seven.
  return FarGetMsg(static_cast<int>(id & 0x7F));
}

std::string MsgText(unsigned id) {
  const char* text = Msg(id);
  return text != nullptr ? std::string(text) : std::string();
}
