// What the benchmarks of the panel and of the reports share: the host's
// few services the module calls, processor time and resident memory of the
// process, and the large documents file both measure. Linux only (the
// figures come from /proc and the process clock).
#ifndef JX_BENCH_BENCHUTIL_H
#define JX_BENCH_BENCHUTIL_H

#include <windows.h>
#include <winlinux.h>

#include <errno.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// ---------------------------------------------------------------- the host

inline const char* WINAPI HostGetMsg(int, int id) {
  static std::vector<std::string> texts;
  if (texts.empty()) {
    for (int i = 0; i < 128; ++i) texts.push_back("Message " + std::to_string(i));
  }
  return texts.at(static_cast<size_t>(id)).c_str();
}
inline int WINAPI HostMessage(int, DWORD, const char*, const char* const*, int, int) { return -1; }
inline HANDLE WINAPI HostSaveScreen(int, int, int, int) { return reinterpret_cast<HANDLE>(1); }
inline void WINAPI HostRestoreScreen(HANDLE) {}

// ---------------------------------------------------------------- measuring

// Processor time of the process: the machines this runs on are shared, and
// wall time there measures the neighbours as much as us. Everything measured
// here is single-threaded and reads from the page cache.
struct Clock {
  using time_point = double;
  static double now() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  }
};

inline double Seconds(double since) { return Clock::now() - since; }

// Peak resident size of the process in bytes (VmHWM), 0 when unknown.
inline uint64_t PeakRss() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 6, "VmHWM:") == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
  }
  return 0;
}

inline uint64_t CurrentRss() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 6, "VmRSS:") == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
  }
  return 0;
}

// Starts a new peak at the present size (Linux 4.0 and later).
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

inline double MB(uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// ---------------------------------------------------------------- files

// The Windows path the host names a file of this system by.
inline std::string DosPath(const std::string& unixPath) {
  char buf[4096];
  DWORD n = WinUnixToDosPath(unixPath.c_str(), buf, sizeof buf);
  return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}

inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s: %s failed (error %lu)\n", program_invocation_short_name, what, static_cast<unsigned long>(GetLastError()));
    std::exit(1);
  }
}

class Writer {
 public:
  explicit Writer(const std::string& path) {
    H = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    Check(H != INVALID_HANDLE_VALUE, "creating a file");
  }
  ~Writer() {
    Flush();
    CloseHandle(H);
  }
  void Put(const std::string& s) {
    Buf += s;
    if (Buf.size() > (1u << 22)) Flush();
  }
  void Flush() {
    DWORD n = 0;
    if (!Buf.empty()) Check(WriteFile(H, Buf.data(), static_cast<DWORD>(Buf.size()), &n, nullptr) != 0, "writing");
    Buf.clear();
  }
  uint64_t Size = 0;

 private:
  HANDLE H;
  std::string Buf;
};

inline const char Dictionary[] =
    "[@@]\r\n_SDescr0=Head\r\n_SubLen1=1\r\n_SDescr1=Mark\r\n_SubLen2=3\r\n_SDescr2=Kind\r\n"
    "[NU]\r\nSignatures=PP1,PP2\r\n_SDescr0=Number\r\n_Mask0=10n\r\n_InfoType0=DOCNUMBER\r\n"
    "[TY]\r\n_SDescr0=Type\r\n_Mask0=2n\r\n_InfoType0=DOCTYPE\r\n"
    "[ST]\r\n_SDescr0=Subtype\r\n_InfoType0=DOCSUBTYPE\r\n"
    "[DT]\r\n_SDescr0=Date\r\n_Mask0=6d\r\n_InfoType0=CRDATE\r\n_SubLen1=2\r\n_SubLen2=2\r\n_SubLen3=2\r\n"
    "[SM]\r\n_SDescr0=Amount\r\n_Mask0=12n\r\n_InfoType0=SUM\r\n"
    "[CR]\r\n_SDescr0=Creator\r\n_Mask0=!10n\r\n_InfoType0=CRCLCODE\r\n"
    "[SD]\r\n_SDescr0=Sender\r\n_Mask0=!10n\r\n_InfoType0=SDCLCODE\r\n"
    "[RC]\r\n_SDescr0=Receiver\r\n_Mask0=!10n\r\n_InfoType0=RCCLCODE\r\n"
    "[BK]\r\n_SDescr0=Bank\r\n_Mask0=!9n\r\n"
    "[AC]\r\n_SDescr0=Account\r\n_Mask0=20n\r\n_SubLen1=5\r\n_SubLen2=3\r\n_SubLen3=12\r\n"
    "[PP]\r\n_SDescr0=Purpose\r\n_LDescr0=Payment purpose\r\n"
    "[EE]\r\n_SDescr0=End\r\n";

inline std::string Num(uint64_t v, int width) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s.substr(s.size() - static_cast<size_t>(width));
}

inline std::string Tag(const char* code, const std::string& value) {
  return std::string("|") + code + std::to_string(value.size()) + ":" + value;
}

// A payment order of about 280 bytes with 13 tags, the head and end tag
// included.
inline std::string DocLine(uint64_t i) {
  static const char* const Words[] = {"payment", "for",   "goods",    "under", "contract", "of",
                                      "services", "rent", "including", "VAT",  "invoice",  "delivery"};
  std::string purpose = "Payment for goods under contract " + std::to_string(i % 977) + " of " +
                        Num(i % 28 + 1, 2) + ".02.05,";
  for (uint64_t k = i; purpose.size() < 110; k = k * 7 + 3) purpose += std::string(" ") + Words[k % 12];
  std::string line = "1PP1 payment order";
  line += Tag("NU", Num(i + 1, 6));
  line += Tag("TY", Num(i % 3 + 1, 2));
  line += Tag("ST", std::to_string(i % 2));
  line += Tag("DT", Num(i % 28 + 1, 2) + Num(i % 12 + 1, 2) + "05");
  line += Tag("SM", Num(i * 7919 % 100000000, 9));
  line += Tag("CR", Num(i % 1000, 10));
  line += Tag("SD", Num(7701234567u + i % 100, 10));
  line += Tag("RC", Num(7709876543u - i % 100, 10));
  line += Tag("BK", "044525225");
  line += Tag("AC", "407028109" + Num(i, 11));
  line += Tag("PP", purpose);
  line += "|EE:";
  return line;
}

}  // namespace bench

#endif  // JX_BENCH_BENCHUTIL_H
