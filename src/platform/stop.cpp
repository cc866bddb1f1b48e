/*
 * Keeps one process-wide stop flag, which a signal handler may set and blocking waits poll, and a
 * sleep that checks it between short slices.
 */
#include "platform/stop.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace platform {

namespace {
std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
}  // namespace

// The flag carries no other data, so relaxed ordering is enough.
void RequestStop() { g_stop.store(true, std::memory_order_relaxed); }
bool StopRequested() { return g_stop.load(std::memory_order_relaxed); }

void SleepUnlessStopped(std::chrono::steady_clock::time_point end) {
  // Short slices: a stop is seen within one of them.
  constexpr auto kSlice = std::chrono::milliseconds(10);
  while (!StopRequested()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return;
    // With 25 ms left it sleeps 10, 10, then 5, then returns.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, kSlice));
  }
}

}  // namespace platform
