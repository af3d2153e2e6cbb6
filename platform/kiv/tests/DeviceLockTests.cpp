// The render device's lock: held again by its holder, shut to the others until every hold is given
// back, a run of one thread's device calls held as one, and a device's matrices never read half
// written.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "kiv/render/DeviceLock.h"
#include "kiv/render/RenderDevice.h"

namespace {

TEST(DeviceLockTest, AnotherThreadWaitsForTheLastOfTheHoldersHolds) {
  KIV::DeviceLock lock;
  std::atomic<bool> taken{false};
  lock.lock();
  lock.lock();
  std::thread other([&] {
    std::lock_guard<KIV::DeviceLock> guard(lock);
    taken = true;
  });
  lock.unlock();
  // One hold is left: the other thread must still be waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(taken.load());
  // Taken again by its holder while the other waits.
  lock.lock();
  lock.unlock();
  EXPECT_FALSE(taken.load());
  lock.unlock();
  other.join();
  EXPECT_TRUE(taken.load());
  // Free again for this thread.
  lock.lock();
  lock.unlock();
}

TEST(DeviceLockTest, NestedHoldsOfSeveralThreadsShutEachOtherOut) {
  KIV::DeviceLock lock;
  long counter = 0;  // written only under the lock
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        std::lock_guard<KIV::DeviceLock> outer(lock);
        const long before = counter;
        {
          std::lock_guard<KIV::DeviceLock> inner(lock);
          counter = before + 1;
        }
        if ((i + t) % 64 == 0) std::this_thread::yield();
        // Still held after the inner hold went: nobody else wrote in between.
        EXPECT_EQ(counter, before + 1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
}

// A draw loop's hold on the device: its own calls go through, another thread's call waits
// for the hold's end and then lands after the loop's last.
TEST(DeviceLockTest, HeldCallsShutOtherThreadsOutUntilTheHoldEnds) {
  KIV::CRenderDevice device;
  const float mine[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  const float theirs[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  std::atomic<bool> started{false};
  std::atomic<bool> stored{false};
  std::thread other;
  {
    const auto hold = device.HoldCalls();
    other = std::thread([&] {
      started = true;
      device.SetTransform(0, theirs);
      stored = true;
    });
    // Once the thread is about to call, a call that did not wait would land within the sleep.
    while (!started.load()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(stored.load());
    device.SetTransform(0, mine);
    float m[16];
    device.GetTransform(0, m);
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_FALSE(stored.load());
  }
  other.join();
  float m[16];
  device.GetTransform(0, m);
  EXPECT_EQ(m[0], 2.0f) << "the waiting call came after the run";
}

// A hold that is not this device's own (another device's, or one given back) does not shut the
// device: the transform waits for a thread that holds the device's calls, as a plain call does.
TEST(DeviceLockTest, TransformUnderAHoldNotOfTheDeviceWaitsForItsHolder) {
  struct Case {
    const char* name;
    bool otherDevice;
  };
  for (const Case& c : {Case{"another device's hold", true}, Case{"a hold given back", false}}) {
    SCOPED_TRACE(c.name);
    KIV::CRenderDevice device;
    KIV::CRenderDevice other;
    const float theirs[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    std::atomic<bool> started{false};
    std::atomic<bool> stored{false};
    // Of this device's lock, but no longer holding it.
    auto given = device.HoldCalls();
    given.unlock();
    std::thread caller;
    {
      const auto mine = device.HoldCalls();
      caller = std::thread([&] {
        const auto hold = c.otherDevice ? other.HoldCalls() : std::move(given);
        started = true;
        device.SetTransform(hold, 0, theirs);
        stored = true;
      });
      while (!started.load()) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_FALSE(stored.load());
    }
    caller.join();
    float m[16];
    device.GetTransform(0, m);
    EXPECT_EQ(m[0], 2.0f);
  }
}

TEST(DeviceLockTest, DeviceTransformsAreReadWhole) {
  KIV::CRenderDevice device;
  const float zero[16] = {};
  device.SetTransform(0, zero);
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread writer([&] {
    float m[16];
    for (int k = 0; !stop.load(); ++k) {
      for (float& v : m) v = static_cast<float>(k);
      device.SetTransform(0, m);
    }
  });
  for (int i = 0; i < 20000; ++i) {
    float m[16];
    device.GetTransform(0, m);
    for (float v : m) {
      if (v != m[0]) ++torn;
    }
  }
  stop = true;
  writer.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
