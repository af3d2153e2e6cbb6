#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kiv/core/Allocator.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/LogHold.h"
#include "kiv/core/Registry.h"
#include "kiv/core/RowProduct.h"
#include "kiv/core/SeedClock.h"
#include "kiv/core/Singleton.h"

namespace {
KIV::MemStatistics Stats() {
  KIV::MemStatistics s;
  KIV::IAllocator::Instance()->GetMemStatistics(&s, 0);
  return s;
}
}  // namespace

TEST(Hash, FixedValuesOfTheChosenFunctions) {
  // FNV-1a: these values are stored in data files and must never change.
  EXPECT_EQ(KIV::Hash64("a"), 0xAF63DC4C8601EC8CULL);
  EXPECT_EQ(KIV::Hash64("foobar"), 0x85944171F73967E8ULL);
  EXPECT_EQ(KIV::Hash32("a"), 0xE40C292CU);
  EXPECT_EQ(KIV::Hash32("foobar"), 0xBF9CF968U);
  EXPECT_EQ(KIV::Hash64("Race/Vehicle"), KIV::Hash64("Race/Vehicle", 12));
  EXPECT_NE(KIV::Hash64("race"), KIV::Hash64("Race"));  // no case folding
}

TEST(Hash, EmptyNameHasTheReservedValueAndNoNameCanTakeIt) {
  EXPECT_EQ(KIV::Hash64(nullptr), KIV::kEmptyNameHash64);
  EXPECT_EQ(KIV::Hash64(""), KIV::kEmptyNameHash64);
  EXPECT_EQ(KIV::Hash64("x", 0), KIV::kEmptyNameHash64);
  static_assert(KIV::Hash64("CObjectId") != KIV::kEmptyNameHash64);
  // A name is never mapped to the empty value: checked over a spread of short names.
  char name[4] = {0, 0, 0, 0};
  for (int a = 1; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      name[0] = static_cast<char>(a);
      name[1] = static_cast<char>(b);
      ASSERT_NE(KIV::Hash64(name), KIV::kEmptyNameHash64);
    }
}

TEST(Allocator, AlignmentSizeAndStatistics) {
  KIV::IAllocator* a = KIV::IAllocator::Instance();
  const KIV::MemStatistics before = Stats();
  void* p = a->AllocateAligned(100, 256, "", 0, "", KIV::kAllocAligned);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 256, 0u);
  std::memset(p, 0xAB, 100);
  void* q = a->ReallocateAligned(p, 5000, 256, "", 0, "");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 256, 0u);
  EXPECT_EQ(static_cast<unsigned char*>(q)[99], 0xAB);
  EXPECT_EQ(Stats().blocksInUse, before.blocksInUse + 1);
  a->FreeAligned(q, "", 0, "", KIV::kAllocAligned);
  int* z = static_cast<int*>(a->AllocateZeroed(8, sizeof(int), "", 0, ""));
  ASSERT_NE(z, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(z[i], 0);
  a->Free(z, "", 0, "", KIV::kAllocObject);
  a->Free(nullptr, "", 0, "", KIV::kAllocObject);
  EXPECT_EQ(Stats().blocksInUse, before.blocksInUse);
  EXPECT_EQ(Stats().bytesInUse, before.bytesInUse);
  EXPECT_EQ(a->AllocateZeroed(SIZE_MAX / 2, 4, "", 0, ""), nullptr);  // overflow is refused
  EXPECT_EQ(a->AllocateAligned(8, 24, "", 0, "", 3), nullptr);        // not a power of two
}

TEST(Allocator, ReallocateKeepsTheKind) {
  KIV::IAllocator* a = KIV::IAllocator::Instance();
  const uint64_t mismatches = Stats().kindMismatches;
  void* p = a->Allocate(10, "", 0, "", KIV::kAllocRaw);
  p = a->Reallocate(p, 20, "", 0, "");
  a->Free(p, "", 0, "", KIV::kAllocRaw);
  EXPECT_EQ(Stats().kindMismatches, mismatches);
}

TEST(AllocatorDeathTest, FreeingWithAnotherKindIsCaught) {
  KIV::IAllocator* a = KIV::IAllocator::Instance();
#ifdef NDEBUG
  const uint64_t mismatches = Stats().kindMismatches;
  void* p = a->Allocate(16, "", 0, "", KIV::kAllocObject);
  a->Free(p, "", 0, "", KIV::kAllocRaw);  // reported and counted, then freed
  EXPECT_EQ(Stats().kindMismatches, mismatches + 1);
#else
  EXPECT_DEATH(
      {
        void* p = a->Allocate(16, "", 0, "", KIV::kAllocObject);
        a->Free(p, "", 0, "", KIV::kAllocRaw);
      },
      "another kind");
#endif
}

// A worker's lines go into the buffer its thread holds, in their order and as they would print; the
// other threads print theirs as before, and the worker prints again once it lets go.
TEST(LogContext, AThreadHoldingItsLinesKeepsThemForTheThreadThatPrintsThem) {
  setenv("ZEPH_LOG", "/TEST", 1);
  KIV::LogContext::ReloadFilter();
  const KIV::LogContext log("/TEST/HOLD");
  std::string held;
  testing::internal::CaptureStderr();
  std::thread worker([&] {
    KIV::HoldLogLinesOfThisThread(&held);
    log.Info("first %d", 1);
    log.Warning("second\n");
    KIV::LogContext("/OTHER").Error("hidden");
    KIV::HoldLogLinesOfThisThread(nullptr);
    log.Info("after");
  });
  worker.join();
  log.Info("game thread");
  const std::string printed = testing::internal::GetCapturedStderr();
  unsetenv("ZEPH_LOG");
  KIV::LogContext::ReloadFilter();
  EXPECT_EQ(held, "[/TEST/HOLD] info: first 1\n[/TEST/HOLD] warning: second\n");
  EXPECT_EQ(printed, "[/TEST/HOLD] info: after\n[/TEST/HOLD] info: game thread\n");
}

TEST(LogContext, SilentUnlessZephLogNamesAPrefix) {
  struct Case {
    const char* env;
    const char* path;
    bool enabled;
  } cases[] = {
      {nullptr, "/LIBS/EVENT_REGISTRY", false},
      {"/LIBS", "/LIBS/EVENT_REGISTRY", true},
      {"/libs", "/LIBS/EVENT_REGISTRY", true},
      {"/LIBS", "/LIBSX", false},
      {"/LIBS,/GAME/ONLINE", "/GAME/ONLINE/MENU", true},
      {"/LIBS,/GAME/ONLINE", "/GAME/RACE", false},
      {"/", "/GAME/RACE", true},
      {"all", "/ANY", true},
      {"", "/ANY", false},
  };
  for (const Case& c : cases) {
    if (c.env) setenv("ZEPH_LOG", c.env, 1);
    else unsetenv("ZEPH_LOG");
    KIV::LogContext::ReloadFilter();
    KIV::LogContext ctx(c.path);
    EXPECT_EQ(ctx.IsEnabled(), c.enabled) << (c.env ? c.env : "(unset)") << " " << c.path;
  }
  setenv("ZEPH_LOG", "/TEST", 1);
  KIV::LogContext::ReloadFilter();
  testing::internal::CaptureStderr();
  KIV::LogContext("/TEST/A").Error("value %d", 42);
  KIV::LogContext("/OTHER").Error("hidden");
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "[/TEST/A] error: value 42\n");
  // A message that ends in its own line break (as many of the file layer's do) prints no blank line.
  testing::internal::CaptureStderr();
  KIV::LogContext("/TEST/A").Info("Opening mixfile %s\n", "DATA.MIX");
  KIV::LogContext("/TEST/A").Info("crlf\r\n");
  out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "[/TEST/A] info: Opening mixfile DATA.MIX\n[/TEST/A] info: crlf\n");
  unsetenv("ZEPH_LOG");
  KIV::LogContext::ReloadFilter();
}

namespace {
struct Shape {
  virtual ~Shape() = default;
  virtual int Sides() const = 0;
};
struct Triangle : Shape {
  int Sides() const override { return 3; }
};
struct Square : Shape {
  int Sides() const override { return 4; }
};
struct Counter {
  int value = 0;
};
KIV::TRegistrar<Shape, Triangle> g_triangleRegistrar(KIV::Hash64("Triangle"));
}  // namespace

TEST(Registry, CreatorsByIdentifierAndReplacement) {
  auto& r = KIV::TRegistry<Shape>::Instance();
  EXPECT_EQ(&r, &KIV::TRegistry<Shape>::GetInstance());
  Shape* t = r.Create(KIV::Hash64("Triangle"));  // registered before main
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Sides(), 3);
  delete t;
  EXPECT_EQ(r.Create(KIV::Hash64("Circle")), nullptr);
  r.Register(KIV::Hash64("Triangle"), []() -> Shape* { return new Square(); });  // the last one wins
  Shape* s = r.Create(KIV::Hash64("Triangle"));
  EXPECT_EQ(s->Sides(), 4);
  delete s;
  EXPECT_TRUE(r.Unregister(KIV::Hash64("Triangle")));
  EXPECT_FALSE(r.Contains(KIV::Hash64("Triangle")));
}

TEST(Singleton, OneInstanceAcrossThreads) {
  std::vector<std::thread> threads;
  std::vector<Counter*> seen(8);
  for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = KIV::TSingleton<Counter>::GetInstance(); });
  for (auto& t : threads) t.join();
  for (Counter* c : seen) EXPECT_EQ(c, seen[0]);
  KIV::TSingleton<Counter>::DestroyInstance();
  EXPECT_FALSE(KIV::TSingleton<Counter>::HasInstance());
}

// The instance is an object block of the engine allocator, given back by DestroyInstance.
TEST(Singleton, TheInstanceIsAnEngineObjectBlock) {
  KIV::MemStatistics before;
  KIV::IAllocator::Instance()->GetMemStatistics(&before, 0);
  Counter* counter = KIV::TSingleton<Counter>::GetInstance();
  ASSERT_NE(counter, nullptr);
  KIV::MemStatistics during;
  KIV::IAllocator::Instance()->GetMemStatistics(&during, 0);
  EXPECT_EQ(during.blocksInUse, before.blocksInUse + 1);
  KIV::TSingleton<Counter>::DestroyInstance();
  KIV::MemStatistics after;
  KIV::IAllocator::Instance()->GetMemStatistics(&after, 0);
  EXPECT_EQ(after.blocksInUse, before.blocksInUse);
  EXPECT_EQ(after.kindMismatches, before.kindMismatches);
}

// The seeds of the game's random sequences follow the installed source (a reproducible run's fixed
// clock); without one they come from the running performance counter.
TEST(SeedClock, SeedsFollowTheInstalledSourceAndTheCounterWithoutOne) {
  KIV::SetSeedClockSource([]() -> KIV::int64 { return 25149999; });
  EXPECT_EQ(KIV::SeedTimeMicroseconds(), 25149999);
  EXPECT_EQ(KIV::SeedTimeMicroseconds(), 25149999) << "the source alone decides, not the time between calls";
  KIV::SetSeedClockSource(nullptr);
  const KIV::int64 first = KIV::SeedTimeMicroseconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_GT(KIV::SeedTimeMicroseconds(), first);
}

namespace {
// The plain product the engine's and the game's matrix code computed before: each element added from
// the left, with or without a cleared running sum before the first term.
void ScalarRowProduct(const float* a, const float* b, float* out, bool leadingZero) {
  float r[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = leadingZero ? 0.0f : a[i * 4] * b[j];
      for (int k = leadingZero ? 0 : 1; k < 4; ++k) sum += a[i * 4 + k] * b[k * 4 + j];
      r[i * 4 + j] = sum;
    }
  }
  std::memcpy(out, r, sizeof r);
}
}  // namespace

TEST(RowProduct, GivesThePlainProductBitForBitWhateverTheOperandsAndAliases) {
  // Random values over many magnitudes, with signed zeros, values whose products round, overflow to
  // infinity or vanish below the smallest normal.
  std::uint32_t state = 12345u;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state;
  };
  const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-30f, -3e38f, 3e38f, 0.1f, 1.0f / 3.0f};
  auto pick = [&](int mode) {
    const std::uint32_t r = next();
    if (mode == 0 || (r & 3u) == 0) return specials[(r >> 8) % (sizeof specials / sizeof specials[0])];
    const float unit = static_cast<float>(r >> 8) / 16777216.0f - 0.5f;
    return unit * std::ldexp(1.0f, static_cast<int>((r >> 2) % 40u) - 20);
  };
  for (int round = 0; round < 2000; ++round) {
    float a[16], b[16];
    for (int i = 0; i < 16; ++i) {
      a[i] = pick(round % 3);
      b[i] = pick(round % 5);
    }
    for (const bool leadingZero : {false, true}) {
      float expected[16], out[16], inA[16], inB[16];
      ScalarRowProduct(a, b, expected, leadingZero);
      KIV::RowProduct4x4(a, b, out, leadingZero);
      std::memcpy(inA, a, sizeof a);
      KIV::RowProduct4x4(inA, b, inA, leadingZero);  // the result over the left operand
      std::memcpy(inB, b, sizeof b);
      KIV::RowProduct4x4(a, inB, inB, leadingZero);  // ... and over the right one
      ASSERT_EQ(std::memcmp(out, expected, sizeof out), 0) << "round " << round << " leading zero " << leadingZero;
      ASSERT_EQ(std::memcmp(inA, expected, sizeof out), 0) << "round " << round;
      ASSERT_EQ(std::memcmp(inB, expected, sizeof out), 0) << "round " << round;
    }
    // Some rows only, carried in place as a chain of products carries them.
    for (int first = 0; first < 4; ++first) {
      float expected[16], rows[16];
      ScalarRowProduct(a, b, expected, false);
      std::memcpy(rows, a + 4 * first, sizeof(float) * 4 * (4 - first));
      KIV::RowProduct4x4Rows(rows, b, rows, 4 - first);
      ASSERT_EQ(std::memcmp(rows, expected + 4 * first, sizeof(float) * 4 * (4 - first)), 0) << "round " << round;
    }
    // A chain of none to three products, made in place as an object's world matrix is made up its parents.
    const float* const links[3] = {b, a, b};
    for (int count = 0; count <= 3; ++count) {
      float expected[16], chain[16];
      std::memcpy(expected, a, sizeof a);
      for (int k = 0; k < count; ++k) ScalarRowProduct(expected, links[k], expected, false);
      std::memcpy(chain, a, sizeof a);
      int given = 0;
      KIV::RowProductChain(chain, [&]() -> const float* { return given < count ? links[given++] : nullptr; }, chain);
      ASSERT_EQ(std::memcmp(chain, expected, sizeof chain), 0) << "round " << round << ", " << count << " products";
      ASSERT_EQ(given, count) << "the chain asks for its next matrix until it gets none";
    }
  }
  // Terms that are all negative zeros: -0 from the plain sum, +0 from a cleared running sum.
  float negative[16], positive[16], out[16];
  for (int i = 0; i < 16; ++i) {
    negative[i] = -0.0f;
    positive[i] = 1.0f;
  }
  KIV::RowProduct4x4(negative, positive, out);
  EXPECT_TRUE(std::signbit(out[5]));
  KIV::RowProduct4x4(negative, positive, out, true);
  EXPECT_FALSE(std::signbit(out[5]));
}
