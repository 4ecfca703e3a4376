// One boundary for every service the host hands the module: whatever goes
// wrong in the host ends the run here, before it could unwind into the
// module's frames.
#ifndef JX_HOST_CORE_BOUNDARY_H
#define JX_HOST_CORE_BOUNDARY_H

#include <exception>
#include <string>

#include "host/term/streams.h"

#define HOST_SERVICE_BEGIN try {
#define HOST_SERVICE_END(name)                                                        \
  }                                                                                   \
  catch (const host::EHost& e) {                                                      \
    host::Fatal(e.Code, std::string(name) + ": " + e.what());                         \
  }                                                                                   \
  catch (const std::exception& e) {                                                   \
    host::Fatal(host::ExitHostFailure, std::string(name) + ": " + e.what());          \
  }                                                                                   \
  catch (...) {                                                                       \
    host::Fatal(host::ExitHostFailure, std::string(name) + ": unexpected failure");   \
  }

#endif  // JX_HOST_CORE_BOUNDARY_H
