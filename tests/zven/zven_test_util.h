// Helpers shared by the document format tests.
#ifndef JX_TESTS_ZVEN_ZVEN_TEST_UTIL_H
#define JX_TESTS_ZVEN_ZVEN_TEST_UTIL_H

#include <windows.h>
#include <winlinux.h>

#include <string>

// The Windows form (drive Z:) of a file under tests/data.
inline std::string TestDataPath(const std::string& relative) {
  std::string unixPath = std::string(JX_TEST_DATA) + "/" + relative;
  char dos[4096];
  DWORD n = WinUnixToDosPath(unixPath.c_str(), dos, sizeof dos);
  return n > 0 && n < sizeof dos ? std::string(dos, n) : unixPath;
}

// The ANSI (Windows-1251) texts the parser writes into the error texts.
inline const std::string& AnsiUnknownTag() {
  static const std::string s = "\xed\xe5\xe8\xe7\xe2\xe5\xf1\xf2\xed\xfb\xe9 \xf2\xfd\xe3";  // неизвестный тэг
  return s;
}
inline std::string AnsiBadSignature(const std::string& sig) {
  // сигнатура %s не допускает данного тэга
  return "\xf1\xe8\xe3\xed\xe0\xf2\xf3\xf0\xe0 " + sig +
         " \xed\xe5 \xe4\xee\xef\xf3\xf1\xea\xe0\xe5\xf2 \xe4\xe0\xed\xed\xee\xe3\xee \xf2\xfd\xe3\xe0";
}
inline std::string AnsiBadMask(const std::string& mask) {
  // тэг не соответствует маске %s
  return "\xf2\xfd\xe3 \xed\xe5 \xf1\xee\xee\xf2\xe2\xe5\xf2\xf1\xf2\xe2\xf3\xe5\xf2 \xec\xe0\xf1\xea\xe5 " + mask;
}

inline const std::string& AnsiBadSum() {
  // сумма не является целым числом копеек
  static const std::string s =
      "\xf1\xf3\xec\xec\xe0 \xed\xe5 \xff\xe2\xeb\xff\xe5\xf2\xf1\xff \xf6\xe5\xeb\xfb\xec "
      "\xf7\xe8\xf1\xeb\xee\xec \xea\xee\xef\xe5\xe5\xea";
  return s;
}

#endif  // JX_TESTS_ZVEN_ZVEN_TEST_UTIL_H
