// Proves that the Windows test runs see a Russian Windows: OEM code page 866,
// ANSI code page 1251, and the system's conversion between them (OEM 0x80 is
// the Cyrillic capital A, 0xC0 in 1251). Exit 0 when all holds.
#include <windows.h>

#include <cstdio>

int main() {
  const UINT oem = GetOEMCP(), ansi = GetACP();
  char text[2] = {'\x80', 0};
  OemToCharA(text, text);
  const unsigned converted = static_cast<unsigned char>(text[0]);
  std::printf("OEM %u ANSI %u OemToChar(0x80)=0x%02X\n", oem, ansi, converted);
  return oem == 866 && ansi == 1251 && converted == 0xC0 ? 0 : 1;
}
