/*
 * Replaces the program's global operator new and wraps the host's service pointers, so that one
 * chosen allocation or service call can be made to fail. Both routes count into one shared state:
 * Arm resets it, the counters advance while it is armed, and the call whose number equals N fails
 * once. Disarm stops the counting but leaves the results to be read until the next Arm. Pause
 * keeps this code's own bookkeeping, and the work done inside forwarded services, out of the
 * allocation count.
 */
#include "faultinject.h"

#include <execinfo.h>
#include <link.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "testhost/testhost.h"

namespace faults {

namespace {

struct State {
  bool Armed = false;
  Kind K = Kind::Count;
  long N = 0;
  long Allocs = 0;
  long Calls = 0;
  // A depth, not a flag, so a Pause may live inside another and counting resumes only when the
  // outermost ends.
  int Paused = 0;
  bool Hit = false;
  const char* HitService = "";
  std::vector<const char*> Log;
};

// Built on first use, because operator new can run during static initialisation, before a
// namespace-scope object here would be ready.
State& S() {
  static State s;
  return s;
}

// Where the Windows layer's code lies. It stands in for the operating
// system, whose calls answer a failure code and never throw: its own
// allocations are not the module's to survive, so they are left alone.
struct Range {
  uintptr_t Begin = 0, End = 0;
};

// Looked up once and kept. If no loaded object's name contains the searched text, the range stays
// empty.
Range& PlatformCode() {
  static Range r = [] {
    Range found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
          if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libwin32")) return 0;
          Range& out = *static_cast<Range*>(data);
          for (int i = 0; i < info->dlpi_phnum; ++i) {
            const ElfW(Phdr)& ph = info->dlpi_phdr[i];
            if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
            // Program headers hold addresses relative to the load base: base 0x700000 with p_vaddr
            // 0x1000 and p_memsz 0x500 gives 0x701000 up to, not including, 0x701500.
            out.Begin = info->dlpi_addr + ph.p_vaddr;
            out.End = out.Begin + ph.p_memsz;
          }
          return 1;
        },
        &found);
    return found;
  }();
  return r;
}

// Judges by the call stack: one return address in the range, among the innermost 64 frames, is
// enough.
bool InPlatform() {
  const Range& r = PlatformCode();
  if (r.Begin == r.End) return false;
  void* frames[64];
  const int n = backtrace(frames, 64);
  for (int i = 0; i < n; ++i) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(frames[i]);
    if (a >= r.Begin && a < r.End) return true;
  }
  return false;
}

// True when this allocation is to fail.
bool AllocFails() {
  State& s = S();
  if (!s.Armed || s.Paused > 0) return false;
  // A dry run counts what Alloc can fail, so that each point it counted is
  // one a later run meets.
  if ((s.K == Kind::Alloc || s.K == Kind::Count) && InPlatform()) return false;
  ++s.Allocs;
  // The counter was raised first, so numbering starts at 1 and N = 0 matches nothing. With N = 3,
  // two allocations pass, the third fails, and later ones succeed.
  if ((s.K == Kind::Alloc || s.K == Kind::AllocAll) && s.Allocs == s.N && !s.Hit) {
    s.Hit = true;
    return true;
  }
  return false;
}

// True when this service call is to fail.
bool CallFails(const char* name) {
  State& s = S();
  if (!s.Armed) return false;
  ++s.Calls;
  {
    // The log may outgrow its reserved room, and that allocation would otherwise be counted or
    // failed as the module's. The pause ends before the verdict.
    Pause p;
    s.Log.push_back(name);
  }
  if ((s.K == Kind::HostThrow || s.K == Kind::HostFail) && s.Calls == s.N && !s.Hit) {
    s.Hit = true;
    s.HitService = name;
    return true;
  }
  return false;
}

void* Allocate(std::size_t size) {
  if (AllocFails()) throw std::bad_alloc();
  // malloc(0) may return null, which would look like exhausted memory; one byte avoids that.
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void* AllocateNoThrow(std::size_t size) noexcept {
  if (AllocFails()) return nullptr;
  return std::malloc(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t al) {
  if (AllocFails()) throw std::bad_alloc();
  void* p = nullptr;
  std::size_t a = static_cast<std::size_t>(al);
  // posix_memalign refuses alignments below a pointer's size, so with 8-byte pointers a request
  // for 4 becomes 8.
  if (a < sizeof(void*)) a = sizeof(void*);
  if (posix_memalign(&p, a, size ? size : 1) != 0) throw std::bad_alloc();
  return p;
}

// One wrapper per service of the host record: counts the call, fails it when
// it is the armed one, else forwards it with allocations paused.
template <int Id, typename F>
struct Wrap;

// The statics belong to one instantiation, so two services with the same signature need different
// Ids or they would overwrite each other's Orig.
template <int Id, typename R, typename... A>
struct Wrap<Id, R(WINAPI*)(A...)> {
  using Fn = R(WINAPI*)(A...);
  static inline Fn Orig = nullptr;
  static inline const char* Name = "";
  static inline R (*Failure)() = nullptr;

  static R WINAPI Call(A... a) {
    const char* name = Name;
    // The comma fold yields the last argument, here the screen handle, so null and non-null
    // handles are logged under separate names.
    if constexpr (std::is_same_v<Fn, FARAPIRESTORESCREEN>) {
      // Restoring a saved screen, or only redrawing: a failure of the former
      // is the host's own loss.
      name = (a, ...) ? "RestoreScreen(saved)" : "RestoreScreen(null)";
    }
    if (CallFails(name)) {
      if (S().K == Kind::HostThrow) throw HostFault{Name};
      if constexpr (std::is_void_v<R>) {
        return;
      } else {
        // Without a Failure function the answer is the value-initialised R, which is 0 or null for
        // numbers and pointers.
        return Failure ? Failure() : R();
      }
    }
    // Lasts until the service returns, so allocations in code the service calls back are skipped
    // too. Service calls made from there still count, since CallFails ignores Paused.
    Pause p;
    return Orig(a...);
  }

  // A service the host leaves null stays null, so callers can still see that it is absent.
  static Fn Install(Fn orig, const char* name, R (*failure)() = nullptr) {
    Orig = orig;
    Name = name;
    Failure = failure;
    return orig ? &Call : nullptr;
  }
};

int MinusOne() { return -1; }
const char* EmptyText() { return ""; }

// __COUNTER__ gives each use its own Id, and ## drops the comma when no failure function is
// passed.
#define JX_WRAP(rec, field, ...) \
  ((rec).field = Wrap<__COUNTER__, decltype((rec).field)>::Install((rec).field, #field, ##__VA_ARGS__))

}  // namespace

Pause::Pause() { ++S().Paused; }
Pause::~Pause() { --S().Paused; }

void Arm(Kind kind, long n) {
  // Covers the stack walk and the log's reserve, which matters if a previous run is still armed.
  Pause p;
  // The first stack walk loads the unwinder: not while armed.
  InPlatform();
  State& s = S();
  s.Log.clear();
  s.Log.reserve(256);
  s.K = kind;
  s.N = n;
  s.Allocs = 0;
  s.Calls = 0;
  s.Hit = false;
  s.HitService = "";
  s.Armed = true;
}

void Disarm() { S().Armed = false; }
long Allocations() { return S().Allocs; }
long ServiceCalls() { return S().Calls; }
bool Hit() { return S().Hit; }
std::string HitService() { return S().HitService; }

std::vector<std::string> CallLog() {
  Pause p;
  return std::vector<std::string>(S().Log.begin(), S().Log.end());
}

void WithHostRecord(testhost::TestHost& host, void (*fn)(const PluginStartupInfo*)) {
  // Carries fn into the lambda below, which captures nothing.
  static void (*Target)(const PluginStartupInfo*) = nullptr;
  Target = fn;
  host.WithStartupInfo([](const PluginStartupInfo* orig) {
    // The wrappers go into local copies, leaving the host's own records unchanged. Both copies die
    // when Target returns, so fn must not keep pointers to them.
    PluginStartupInfo info = *orig;
    FarStandardFunctions fsf = *orig->FSF;
    JX_WRAP(info, Menu, MinusOne);
    JX_WRAP(info, Dialog, MinusOne);
    JX_WRAP(info, Message, MinusOne);
    JX_WRAP(info, GetMsg, EmptyText);
    JX_WRAP(info, Control);
    JX_WRAP(info, SaveScreen);
    JX_WRAP(info, RestoreScreen);
    JX_WRAP(info, Viewer);
    JX_WRAP(info, Editor);  // 0: the editor could not open the file
    JX_WRAP(info, ShowHelp);
    JX_WRAP(info, AdvControl);
    JX_WRAP(info, DialogEx, MinusOne);
    JX_WRAP(info, SendDlgMessage);
    JX_WRAP(info, DefDlgProc);
    JX_WRAP(fsf, MkTemp);
    info.FSF = &fsf;
    Target(&info);
  });
}

#if defined(__SANITIZE_ADDRESS__)
#define JX_HAVE_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JX_HAVE_LSAN 1
#endif
#endif

#ifdef JX_HAVE_LSAN
extern "C" int __lsan_do_recoverable_leak_check();
bool Leaks() {
  Pause p;
  return __lsan_do_recoverable_leak_check() != 0;
}
#else
bool Leaks() { return false; }
#endif

std::vector<long> Points(long n, long limit) {
  std::vector<long> pts;
  if (n <= 0) return pts;
  if (n <= limit) {
    for (long i = 1; i <= n; ++i) pts.push_back(i);
    return pts;
  }
  for (long k = 0; k < limit; ++k) {
    // Multiplying before dividing keeps the spread even and lands the last step on n: n = 10 with
    // limit 4 gives 1, 4, 7, 10.
    const long p = 1 + k * (n - 1) / (limit - 1);
    if (pts.empty() || pts.back() != p) pts.push_back(p);
  }
  return pts;
}

}  // namespace faults

// The replaceable allocation functions of the whole test program.
void* operator new(std::size_t size) { return faults::Allocate(size); }
void* operator new[](std::size_t size) { return faults::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return faults::AllocateNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return faults::AllocateNoThrow(size); }
void* operator new(std::size_t size, std::align_val_t al) { return faults::AllocateAligned(size, al); }
void* operator new[](std::size_t size, std::align_val_t al) { return faults::AllocateAligned(size, al); }
// Plain and aligned blocks come from malloc and posix_memalign, both released by free, so every
// form of delete can share it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
