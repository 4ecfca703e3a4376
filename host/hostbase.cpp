#include "host/hostbase.h"

#include <cstdlib>
#include <vector>

namespace host {

namespace {

std::basic_string<WCHAR> Wide(const std::string& text, UINT cp) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::basic_string<WCHAR> w(static_cast<size_t>(n), WCHAR());
  MultiByteToWideChar(cp, 0, text.data(), static_cast<int>(text.size()), &w[0], n);
  return w;
}

std::string Narrow(const std::basic_string<WCHAR>& w, UINT cp) {
  if (w.empty()) return {};
  const char* dflt = cp == CP_UTF8 ? nullptr : "?";
  int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, dflt, nullptr);
  if (n <= 0) return {};
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), &s[0], n, dflt, nullptr);
  return s;
}

std::vector<std::function<void()>>& Cleanups() {
  static std::vector<std::function<void()>> list;
  return list;
}

}  // namespace

std::string ToUtf8(const std::string& text, UINT cp) { return Narrow(Wide(text, cp), CP_UTF8); }

std::string FromUtf8(const std::string& text, UINT cp) { return Narrow(Wide(text, CP_UTF8), cp); }

std::string ArgText(const std::string& arg, UINT cp) {
#ifdef _WIN32
  return Narrow(Wide(arg, CP_ACP), cp);
#else
  return FromUtf8(arg, cp);
#endif
}

void AtCleanup(std::function<void()> fn) { Cleanups().push_back(std::move(fn)); }

void RunCleanup() {
  auto& list = Cleanups();
  while (!list.empty()) {
    auto fn = std::move(list.back());
    list.pop_back();
    try {
      fn();
    } catch (...) {
      // Clean-up is best effort; the run's own outcome is what gets reported.
    }
  }
}

void Note(const std::string& msg) {
  Out(stderr, "zvenhost: " + msg + "\n");
}

int TheEndingCode = 0;

int EndingCode() { return TheEndingCode; }
void SetEndingCode(int code) { TheEndingCode = code; }

void Fatal(int code, const std::string& msg) {
  std::fflush(stdout);
  Note(msg);
  SetEndingCode(code);
  RunCleanup();
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(code);
}

void Out(FILE* f, const std::string& text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), f);
}

}  // namespace host
