// Whether the standard library has threads (std::thread, std::mutex): the
// MinGW compilers of the win32 thread model before GCC 13 have none, and
// what would run beside the command runs in it or not at all.
#ifndef JX_HOST_TERM_THREADS_H
#define JX_HOST_TERM_THREADS_H

#include <cstddef>  // the library's configuration

#if defined(__GLIBCXX__) && !defined(_GLIBCXX_HAS_GTHREADS)
#define JX_HOST_THREADS 0
#else
#define JX_HOST_THREADS 1
#endif

#endif  // JX_HOST_TERM_THREADS_H
