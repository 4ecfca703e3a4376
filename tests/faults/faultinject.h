// Fault injection for the module's error paths: the Nth allocation fails, or
// the Nth call of a host service throws or answers its failure value.
//
// The allocation counter covers every operator new of the test program while
// it is armed, except inside the host's services: the host's own
// bookkeeping must not fail, only the module's work. Host services reach the
// module through HostRecord(), which wraps every service of a test host.
//
// A run goes: Arm(...), call the module, Disarm(); then Hits() tells whether
// the fault was met. A dry run with Arm(Kind::Count) counts the points.
#ifndef JX_TESTS_FAULTS_FAULTINJECT_H
#define JX_TESTS_FAULTS_FAULTINJECT_H

#include <cstddef>
#include <string>
#include <vector>

#include "far/far.h"

namespace testhost {
class TestHost;
}

namespace faults {

enum class Kind {
  Count,       // count allocations (those Alloc would fail) and service calls, fail nothing
  Alloc,       // allocation number N throws std::bad_alloc (nothrow forms: null)
  AllocAll,    // the same, the Windows layer's own allocations counted too
  HostThrow,   // service call number N throws HostFault
  HostFail,    // service call number N answers its failure value, doing nothing
};

// What a failing host service throws: no error class of the module's.
struct HostFault {
  const char* Service;
};

void Arm(Kind kind, long n = 0);
void Disarm();
long Allocations();               // counted since Arm
long ServiceCalls();              // counted since Arm
bool Hit();                       // the armed fault happened
std::string HitService();         // the service that failed, for messages
std::vector<std::string> CallLog();  // services called since Arm, in order

// While one lives, allocations are neither counted nor failed.
class Pause {
 public:
  Pause();
  ~Pause();
  Pause(const Pause&) = delete;
  Pause& operator=(const Pause&) = delete;
};

// The host's records with every service wrapped: fn gets them as the module's
// SetStartupInfo would.
void WithHostRecord(testhost::TestHost& host, void (*fn)(const PluginStartupInfo*));

// True when LeakSanitizer runs and finds memory nobody points to any more.
// Without a sanitizer: false.
bool Leaks();

// The points 1..n to try, at most limit of them, spread evenly, always with
// the first and the last.
std::vector<long> Points(long n, long limit);

}  // namespace faults

#endif  // JX_TESTS_FAULTS_FAULTINJECT_H
