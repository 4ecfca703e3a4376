// GoogleTest customisation for MinGW's win32 thread model, used only by the
// Windows test build: GCC 12 offers no std::mutex or std::condition_variable
// there, and GoogleTest needs them only for its Notification. This one spins
// on an atomic flag; GoogleTest uses it for its own thread helpers, which our
// single-threaded tests never start.
#ifndef JX_GTEST_MINGW_CUSTOM_PORT_H
#define JX_GTEST_MINGW_CUSTOM_PORT_H

#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified_.store(true, std::memory_order_release); }
  void WaitForNotification() {
    while (!notified_.load(std::memory_order_acquire)) {
    }
  }

 private:
  std::atomic<bool> notified_{false};
};

}  // namespace internal
}  // namespace testing

#endif  // JX_GTEST_MINGW_CUSTOM_PORT_H
