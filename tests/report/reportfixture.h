// Small documents files and a small dictionary written for one test, named
// as the host names files (drive Z:).
#ifndef JX_TESTS_REPORT_REPORTFIXTURE_H
#define JX_TESTS_REPORT_REPORTFIXTURE_H

#include <windows.h>
#include <winlinux.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>  // mkdtemp
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/report/docfile.h"

// A dictionary of the tags the fixtures use: number, date, type, amount,
// payer and payee with their client codes, a purpose.
inline const char* FixtureDict() {
  return "[@@]\n_SDescr0=Head\n"
         "[EE]\n_SDescr0=End\n"
         "[NU]\n_SDescr0=Number\n_Mask0=6n\n_InfoType0=DOCNUMBER\n"
         "[DT]\n_SDescr0=Date\n_Mask0=6d\n_InfoType0=CRDATE\n"
         "[VO]\n_SDescr0=Type\n_InfoType0=DOCTYPE\n"
         "[SU]\n_SDescr0=Amount\n_Mask0=15i\n_InfoType0=SUM\n"
         "[PL]\n_SDescr0=Payer\n_SubLen1=6\n_InfoType1=SDCLCODE\n"
         "[RC]\n_SDescr0=Payee\n_SubLen1=6\n_InfoType1=RCCLCODE\n"
         "[NP]\n_SDescr0=Purpose\n";
}

// "NPP1 OP0001|NU6:000101|DT6:011226|VO2:01|SU6:125000|PL6:K00017|EE:" from
// its parts; the lengths are counted here.
inline std::string Doc(const std::vector<std::pair<std::string, std::string>>& tags) {
  std::string r = "NPP1 OP0001";
  for (const auto& t : tags) r += "|" + t.first + std::to_string(t.second.size()) + ":" + t.second;
  return r + "|EE:";
}

class ReportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/jxreportXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    WriteFile("zven3.ini", FixtureDict());
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }

  std::string UnixPath(const std::string& name) const { return Dir + "/" + name; }
  std::string DosPath(const std::string& name) const {
    char dos[4096];
    DWORD n = WinUnixToDosPath(UnixPath(name).c_str(), dos, sizeof dos);
    return std::string(dos, n);
  }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream f(UnixPath(name), std::ios::binary);
    f << bytes;
  }
  // A documents file of these lines after the header, CR LF line ends.
  std::string WriteDocs(const std::string& name, const std::vector<std::string>& lines) const {
    std::string text = "ZVEN3:TEST\r\n";
    for (const auto& l : lines) text += l + "\r\n";
    WriteFile(name, text);
    return DosPath(name);
  }
  std::unique_ptr<host::report::TDocSource> Open(const std::string& dosPath, const std::string& dict = "zven3.ini") const {
    return std::make_unique<host::report::TDocSource>(dosPath, DosPath(dict), std::vector<std::string>());
  }
  std::string ReadBack(const std::string& name) const {
    std::ifstream f(UnixPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

  std::string Dir;
};

#endif  // JX_TESTS_REPORT_REPORTFIXTURE_H
