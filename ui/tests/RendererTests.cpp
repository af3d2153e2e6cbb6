// The vertex manager, the recording side of the 2D renderer and the ring of draw lists.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <limits>
#include <string>
#include <vector>

#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/VertexBuffer.h"
#include "kiv/threads/ThreadManager.h"
#include "ui/render/MT_Renderer.h"
#include "ui/render/VertexManager.h"
#include "UiTestSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"

using KIV::GColor;
using KIV::GMatrix;
using KIV::GVector3;
using KIV::uint32;

namespace {

bool Take(UI::VertexManager& manager, uint32 n, uint32* first = nullptr) {
  KIV::IVertexBuffer* buffer = nullptr;
  uint32 index = 0;
  const bool ok = manager.Allocate(n, &buffer, &index);
  if (first != nullptr) *first = index;
  EXPECT_EQ(ok, buffer != nullptr);
  EXPECT_EQ(ok, index != UI::VertexManager::kNoIndex);
  return ok;
}

#if defined(__SANITIZE_ADDRESS__)
#define UI_TESTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UI_TESTS_UNDER_ASAN 1
#endif
#endif

// Exit codes of a WithoutMemory child that could not set itself up: without /proc/self/statm its size
// is unknown; under a hard address-space limit below its size it cannot be capped at that size.
constexpr int kSizeUnknown = 100;
constexpr int kLimitBelowSize = 101;
// The exit code of a child whose prepare or check threw.
constexpr int kThrew = 102;

// Where the heap drain keeps what it takes, so that no allocation is optimised away.
void* volatile gDrained = nullptr;

// Runs prepare, then check with every allocation refused, in a child process whose address space is
// capped at what it uses and whose heap is used up first. The child's exit code is check's (0 for
// success), kSizeUnknown, kLimitBelowSize or kThrew; -1 when the child died of a signal (after 30 s at
// the latest).
template <typename Prepare, typename Check>
int WithoutMemory(Prepare prepare, Check check) {
  const pid_t child = fork();
  if (child < 0) return -2;
  if (child == 0) {
    alarm(30);
    try {
      prepare();
      KIV::LogContext::IsPathEnabled("/UI");  // the log filter is read before memory runs out
      long pages = 0;
      if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
      }
      if (pages <= 0) _exit(kSizeUnknown);
      rlimit limit{};
      getrlimit(RLIMIT_AS, &limit);
      limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(kLimitBelowSize);
      for (size_t size = size_t(1) << 20; size >= 8; size /= 2) {
        for (int i = 0; i < 1 << 20; ++i) {
          void* block = std::malloc(size);
          if (block == nullptr) break;
          gDrained = block;
        }
      }
      _exit(check());
    } catch (...) {
      _exit(kThrew);
    }
  }
  int status = 0;
  pid_t waited = 0;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited != child) return -3;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(VertexManager, PartlyFilledBufferNeverReachesItsLastElement) {
  const uint32 counts[] = {4096};
  UI::VertexManager manager;
  ASSERT_TRUE(manager.Init(nullptr, "UI", counts, 1, 1));
  ASSERT_EQ(manager.Lock(), 4096u);
  for (int i = 0; i < 682; ++i) ASSERT_TRUE(Take(manager, 6)) << i;
  EXPECT_FALSE(Take(manager, 6));
  EXPECT_FALSE(Take(manager, 1)) << "the last buffer is passed for the rest of the frame";

  manager.Lock();
  EXPECT_TRUE(Take(manager, 4090));
  EXPECT_FALSE(Take(manager, 6)) << "4090 + 6 ends exactly at the capacity";
  manager.Unlock();
  EXPECT_EQ(manager.GetBuffer(0)->GetLockCount(), 2);
  EXPECT_EQ(manager.GetBuffer(0)->GetLastLockMode(), UI::VertexManager::kLockMode);
}

TEST(VertexManager, FreshSecondBufferTakesExactlyItsSize) {
  const uint32 counts[] = {5000, 13000};
  UI::VertexManager manager;
  ASSERT_TRUE(manager.Init(nullptr, "FlinxRenderer", counts, 2, 2));
  EXPECT_EQ(manager.GetMode(), 2);
  manager.Lock();
  uint32 first = 0;
  ASSERT_TRUE(Take(manager, 10, &first));
  EXPECT_EQ(first, 0u);
  ASSERT_TRUE(Take(manager, 13000, &first));
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(manager.GetCurrent(), 1u);
  EXPECT_FALSE(Take(manager, 1));
}

TEST(VertexManager, WithoutBuffersOrLockNothingIsHandedOut) {
  UI::VertexManager empty;
  EXPECT_FALSE(Take(empty, 1));
  EXPECT_EQ(empty.Lock(), 0u);
  EXPECT_FALSE(Take(empty, 1));

  const uint32 counts[] = {64};
  UI::VertexManager unlocked;
  ASSERT_TRUE(unlocked.Init(nullptr, "UI", counts, 1, 1));
  EXPECT_FALSE(Take(unlocked, 6)) << "never locked";
  unlocked.Lock();
  unlocked.Unlock();
  EXPECT_FALSE(Take(unlocked, 6)) << "after the unlock";
}

TEST(VertexManager, RefusedBufferFailsInitAndKeepsTheOnesMade) {
  KIV::CRenderDevice* device = KIV::CRenderDevice::GetDefault();
  const uint32 counts[] = {16, 16};
  UI::VertexManager manager;
  device->SetRefuseVertexBuffers(true);
  EXPECT_FALSE(manager.Init(nullptr, "UI", counts, 2, 1));
  device->SetRefuseVertexBuffers(false);
  EXPECT_EQ(manager.GetBufferCount(), 0);
  EXPECT_EQ(manager.GetDeclaration(), nullptr);
}

TEST(VertexManager, VertexLayoutIsTwentyBytesWithHalfTexCoords) {
  const uint32 counts[] = {8};
  UI::VertexManager manager;
  ASSERT_TRUE(manager.Init(nullptr, "UI", counts, 1, 1));
  manager.Lock();
  const float position[2] = {3.5f, -2.0f};
  const float uv[2] = {0.5f, 1.0f};
  ASSERT_TRUE(manager.WriteVertex(1, position, 2, uv, 0x80FF4020u));
  EXPECT_FALSE(manager.WriteVertex(8, position, 2, uv, 0)) << "past the buffer";
  manager.Unlock();
  const KIV::uint8* v = manager.GetBuffer(0)->GetData() + 20;
  float xyz[3];
  std::memcpy(xyz, v, sizeof xyz);
  EXPECT_EQ(xyz[0], 3.5f);
  EXPECT_EQ(xyz[1], -2.0f);
  EXPECT_EQ(xyz[2], 0.0f);
  KIV::uint16 st[2];
  std::memcpy(st, v + 12, sizeof st);
  EXPECT_EQ(st[0], 0x3800u);
  EXPECT_EQ(st[1], 0x3C00u);
  uint32 colour;
  std::memcpy(&colour, v + 16, sizeof colour);
  EXPECT_EQ(colour, 0x80FF4020u);
}

TEST(VertexManager, RunOfVerticesWritesTheBytesOfSingleWritesAndStopsAtTheBufferEnd) {
  const uint32 counts[] = {8};
  UI::VertexManager single, run;
  ASSERT_TRUE(single.Init(nullptr, "UI", counts, 1, 1));
  ASSERT_TRUE(run.Init(nullptr, "UI", counts, 1, 1));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float positions[15] = {3.5f, -2.0f, 0.25f, 1.0e6f, -0.0f, 7.0f, 1.0f, 2.0f,
                               9.0f, 9.5f, 4.0f, -8.0f, 0.5f, 6.0f, 2.5f};
  const float uvs[10] = {0.5f, 1.0f, nan, -1.0e6f, 6.1e-5f, 0.33333334f, 1.0f, -0.0f, 2.0f, 3.0f};
  const uint32 argb[5] = {0x80FF4020u, 1u, 0xFFFFFFFFu, 0x12345678u, 7u};
  struct Case {
    uint32 first, count;
    bool withUvs;
  } cases[] = {{0, 5, true}, {1, 4, false}, {5, 5, true}, {8, 2, true}, {3, 0, true}};
  for (const Case& c : cases) {
    for (UI::VertexManager* m : {&single, &run}) {
      m->Lock();
      std::memset(m->GetBuffer(0)->GetData(), 0xAB, 8 * UI::VertexManager::kVertexSize);
    }
    const float* uv = c.withUvs ? uvs : nullptr;
    for (uint32 i = 0; i < c.count; ++i) {
      single.WriteVertex(c.first + i, positions + 2 * i, 2, uv != nullptr ? uv + 2 * i : nullptr, argb[i]);
    }
    run.WriteVertices2d(c.first, c.count, positions, uv, [&argb](uint32 i) { return argb[i]; });
    single.Unlock();
    run.Unlock();
    EXPECT_EQ(std::memcmp(single.GetBuffer(0)->GetData(), run.GetBuffer(0)->GetData(),
                          8 * UI::VertexManager::kVertexSize),
              0)
        << "run of " << c.count << " from " << c.first;
    // The same run in 3D (positions three by three), one colour.
    for (UI::VertexManager* m : {&single, &run}) m->Lock();
    for (uint32 i = 0; i < c.count; ++i) {
      single.WriteVertex(c.first + i, positions + 3 * i, 3, uv != nullptr ? uv + 2 * i : nullptr, argb[0]);
    }
    run.WriteVertices3d(c.first, c.count, positions, uv, argb[0]);
    single.Unlock();
    run.Unlock();
    EXPECT_EQ(std::memcmp(single.GetBuffer(0)->GetData(), run.GetBuffer(0)->GetData(),
                          8 * UI::VertexManager::kVertexSize),
              0)
        << "3D run of " << c.count << " from " << c.first;
    // The 2D run prepared, one colour for each two vertices (a pair cut by the buffer end too).
    UI::PreparedVertex prepared[5];
    for (uint32 i = 0; i < 5; ++i) {
      prepared[i] = UI::PrepareVertex2d(positions + 2 * i, uv != nullptr ? uv + 2 * i : nullptr);
    }
    for (UI::VertexManager* m : {&single, &run}) m->Lock();
    for (uint32 i = 0; i < c.count; ++i) {
      single.WriteVertex(c.first + i, positions + 2 * i, 2, uv != nullptr ? uv + 2 * i : nullptr, argb[i / 2]);
    }
    run.WritePreparedRuns(c.first, c.count, prepared, 2, [&argb](uint32 r) { return argb[r]; });
    single.Unlock();
    run.Unlock();
    EXPECT_EQ(std::memcmp(single.GetBuffer(0)->GetData(), run.GetBuffer(0)->GetData(),
                          8 * UI::VertexManager::kVertexSize),
              0)
        << "run of pairs of " << c.count << " from " << c.first;
  }
  run.WriteVertices2d(0, 2, positions, uvs, [](uint32) { return 0u; });  // unlocked: ignored, no crash
}

// Without the device's logs the vertex bytes go unread: a lock then hands out the same vertices and
// answers every write as before, but leaves the buffer's bytes as they were; the next lock taken with the
// logs kept writes them again.
TEST(VertexManager, LockWithoutDeviceLogsHandsOutVerticesButWritesNoBytes) {
  const uint32 counts[] = {8};
  UI::VertexManager manager;
  ASSERT_TRUE(manager.Init(nullptr, "UI", counts, 1, 1));
  const float positions[4] = {3.5f, -2.0f, 1.0f, 2.0f};
  const UI::PreparedVertex prepared[2] = {UI::PrepareVertex2d(positions, nullptr),
                                          UI::PrepareVertex2d(positions + 2, nullptr)};
  const auto writeAll = [&](UI::VertexManager& m, uint32 first) {
    EXPECT_TRUE(m.WriteVertex(first, positions, 2, nullptr, 0x11223344u));
    EXPECT_FALSE(m.WriteVertex(8, positions, 2, nullptr, 0)) << "past the buffer";
    m.WriteVertices2d(first + 1, 2, positions, nullptr, [](uint32) { return 5u; });
    m.WriteVertices3d(first + 3, 1, positions, nullptr, 6u);
    m.WritePreparedRuns(first + 4, 2, prepared, 1, [](uint32) { return 7u; });
  };
  std::vector<KIV::uint8> before(8 * UI::VertexManager::kVertexSize, 0xAB);
  KIV::CRenderDevice::SetLogsKept(false);
  manager.Lock();
  std::memcpy(manager.GetBuffer(0)->GetData(), before.data(), before.size());
  uint32 first = UI::VertexManager::kNoIndex;
  EXPECT_TRUE(Take(manager, 6, &first));
  EXPECT_EQ(first, 0u);
  writeAll(manager, first);
  manager.Unlock();
  KIV::CRenderDevice::SetLogsKept(true);
  EXPECT_EQ(std::memcmp(manager.GetBuffer(0)->GetData(), before.data(), before.size()), 0);
  manager.Lock();
  EXPECT_TRUE(Take(manager, 6, &first));
  writeAll(manager, first);
  manager.Unlock();
  EXPECT_NE(std::memcmp(manager.GetBuffer(0)->GetData(), before.data(), before.size()), 0);
  uint32 colour = 0;
  std::memcpy(&colour, manager.GetBuffer(0)->GetData() + 16, sizeof colour);
  EXPECT_EQ(colour, 0x11223344u);
  std::memcpy(&colour, manager.GetBuffer(0)->GetData() + 5 * UI::VertexManager::kVertexSize + 16, sizeof colour);
  EXPECT_EQ(colour, 7u);
}

TEST(VertexManager, HalfConversionKeepsNaNAndOverflowsToInfinity) {
  struct Case {
    float value;
    KIV::uint16 half;
  } cases[] = {{0.0f, 0x0000}, {1.0f, 0x3C00}, {-2.0f, 0xC000}, {65504.0f, 0x7BFF}, {1.0e6f, 0x7C00}, {-1.0e6f, 0xFC00}};
  for (const Case& c : cases) EXPECT_EQ(UI::TexCoordToHalf(c.value), c.half) << c.value;
  const KIV::uint16 nan = UI::TexCoordToHalf(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(nan & 0x7C00u, 0x7C00u);
  EXPECT_NE(nan & 0x03FFu, 0u);
}

TEST(VertexManager, HalfConversionIsFloatToHalfForEveryExponentAndRoundingCase) {
  // The mantissas around each rounding step (the highest dropped bit, its carry into the exponent), the
  // extremes and a spread of others, under every sign and exponent.
  std::vector<uint32> mantissas = {0x000000u, 0x000001u, 0x000FFFu, 0x001000u, 0x001001u, 0x001FFFu, 0x002000u,
                                   0x003000u, 0x3FF000u, 0x400000u, 0x7FDFFFu, 0x7FE000u, 0x7FEFFFu, 0x7FF000u,
                                   0x7FF001u, 0x7FFFFFu};
  uint32 spread = 12345u;
  for (int i = 0; i < 48; ++i) {
    spread = spread * 1664525u + 1013904223u;
    mantissas.push_back(spread & 0x7FFFFFu);
  }
  int checked = 0;
  for (uint32 top = 0; top < 512; ++top) {
    for (uint32 mantissa : mantissas) {
      const uint32 bits = (top << 23) | mantissa;
      float value;
      std::memcpy(&value, &bits, sizeof value);
      if (std::isnan(value)) continue;  // NaN has its own rule (above)
      ASSERT_EQ(UI::TexCoordToHalf(value), FloatToHalf(bits)) << "bits 0x" << std::hex << bits;
      ++checked;
    }
  }
  EXPECT_GT(checked, 30000);
}

TEST_F(RendererTest, QuadsWithOneTextureMergeUntilTheMatrixChanges) {
  ASSERT_TRUE(Quad3D(texture));
  ASSERT_TRUE(Quad3D(texture));
  ASSERT_TRUE(Quad3D(texture));
  ASSERT_EQ(List().GetCommandCount(), 1);
  EXPECT_EQ(List().GetCommand(0).vertexCount, 18u);
  EXPECT_EQ(List().GetCommand(0).viewportMask, 255u);
  EXPECT_EQ(texture->GetRefCount(), 2) << "one reference for the command";

  GMatrix shift = GMatrix::IDENTITY;
  shift.m[3][0] = 5.0f;
  renderer.PushMatrix(shift);
  ASSERT_TRUE(Quad3D(texture));
  ASSERT_EQ(List().GetCommandCount(), 2);
  EXPECT_EQ(List().GetCommand(1).firstVertex, 18u);
  EXPECT_EQ(List().GetCommand(1).transform.m[3][0], 5.0f);
  renderer.PopMatrix();

  renderer.BeginFrame();
  EXPECT_EQ(List().GetCommandCount(), 0);
  EXPECT_EQ(texture->GetRefCount(), 1) << "BeginFrame drops the commands' references";
}

TEST_F(RendererTest, MergeNeedsSameKindTextureMaskAndColorTransform) {
  const float strip[8] = {0, 0, 0, 1, 1, 0, 1, 1};
  const float uvs[8] = {};
  const GColor white(255, 255, 255, 255);
  ASSERT_TRUE(renderer.DrawPrimitives(UI::kDrawTriangleStrip, strip, uvs, 4, white, texture, nullptr, 3));
  ASSERT_TRUE(renderer.DrawPrimitives(UI::kDrawTriangleStrip, strip, uvs, 4, white, texture, nullptr, 3));
  EXPECT_EQ(List().GetCommandCount(), 2) << "strips never merge";
  ASSERT_TRUE(Quad(texture));
  ASSERT_TRUE(Quad(nullptr));
  EXPECT_EQ(List().GetCommandCount(), 4) << "another texture";
  const float tri[6] = {0, 0, 1, 0, 0, 1};
  ASSERT_TRUE(renderer.DrawPrimitives(UI::kDrawTriangleList, tri, uvs, 3, white, nullptr, nullptr, 1));
  EXPECT_EQ(List().GetCommandCount(), 5) << "another viewport mask";
  UI::ColorTransform tint;
  tint.kind = UI::ColorTransform::kTint;
  // A list with another colour transform starts its own command: merged, it would be drawn with
  // the previous one's.
  ASSERT_TRUE(renderer.DrawPrimitives(UI::kDrawTriangleList, tri, uvs, 3, white, nullptr, &tint, 1));
  EXPECT_EQ(List().GetCommandCount(), 6) << "a tint after none";
  EXPECT_TRUE(List().GetCommand(5).hasColorTransform);
  ASSERT_TRUE(renderer.DrawPrimitives(UI::kDrawTriangleList, tri, uvs, 3, white, nullptr, &tint, 1));
  EXPECT_EQ(List().GetCommandCount(), 6) << "the same tint merges";
  tint.tint[1].x = 0.5f;
  ASSERT_TRUE(renderer.DrawPrimitives(UI::kDrawTriangleList, tri, uvs, 3, white, nullptr, &tint, 1));
  EXPECT_EQ(List().GetCommandCount(), 7) << "another tint";
  EXPECT_EQ(List().GetCommand(6).colorTransform.tint[1].x, 0.5f);
  ASSERT_TRUE(renderer.DrawPrimitives(UI::kDrawTriangleList, tri, uvs, 3, white, nullptr, nullptr, 1));
  EXPECT_EQ(List().GetCommandCount(), 8) << "none after a tint";
  EXPECT_FALSE(List().GetCommand(7).hasColorTransform);
}

TEST_F(RendererTest, StateCommandsSplitTriangleLists) {
  static const float palette[64 * 3] = {};
  for (int split = 0; split < 2; ++split) {
    renderer.BeginFrame();
    ASSERT_TRUE(Quad(texture));
    if (split == 0) renderer.SetPalette(palette); else renderer.BeginMaskWrite();
    ASSERT_TRUE(Quad(texture));
    ASSERT_EQ(List().GetCommandCount(), 3) << split;
    EXPECT_EQ(List().GetCommand(1).kind, split == 0 ? UI::kDrawSetPalette : UI::kDrawBeginMaskWrite);
    EXPECT_EQ(List().GetCommand(1).viewportMask, 3u);
    EXPECT_EQ(List().GetCommand(2).kind, UI::kDrawTriangleList);
  }
  EXPECT_EQ(List().GetCommand(1).palette, nullptr);
}

TEST_F(RendererTest, ColoursModulateWithTheColourStack) {
  renderer.PushColor(GColor(255, 255, 255, 255));
  ASSERT_TRUE(Quad3D(nullptr));
  EXPECT_EQ(StoredColour(List().GetCommand(0), 0), 0xFEFEFEFEu);
  renderer.PushColor(GColor(128, 64, 255, 255));
  renderer.PopColor();
  renderer.PopColor();
  renderer.PopColor();  // an extra pop is ignored
  EXPECT_EQ(List().GetColorDepth(), 0);
  renderer.PushColor(GColor(128, 0, 255, 64));
  ASSERT_TRUE(Quad3D(nullptr, GColor(255, 255, 128, 255)));
  const UI::DrawCommand& last = List().GetCommand(List().GetCommandCount() - 1);
  // (127, 0, 127, 63): alpha, then red, green and blue.
  EXPECT_EQ(StoredColour(last, last.vertexCount - 1), 0x3F7F007Fu);
  renderer.PopColor();
}

TEST_F(RendererTest, PerVertexColoursModulateWithTheColourStackTopAtTheTimeOfTheDraw) {
  const float tri[6] = {0, 0, 0, 1, 1, 0};
  const GColor colours[3] = {GColor(255, 255, 255, 255), GColor(128, 0, 255, 64), GColor(10, 20, 30, 40)};
  ASSERT_TRUE(renderer.DrawPrimitivesColored(UI::kDrawTriangleList, tri, nullptr, colours, 3, nullptr, nullptr, 3));
  renderer.PushColor(GColor(255, 128, 0, 255));
  renderer.PushColor(GColor(255, 255, 255, 128));  // the stack's top is the product of both
  ASSERT_TRUE(renderer.DrawPrimitivesColored(UI::kDrawTriangleList, tri, nullptr, colours, 3, nullptr, nullptr, 3));
  renderer.PopColor();
  renderer.PopColor();
  const UI::DrawCommand& command = List().GetCommand(0);
  ASSERT_EQ(command.vertexCount, 6u) << "both draws share one list";
  const uint32 expected[6] = {0xFFFFFFFFu, 0x408000FFu, 0x280A141Eu, 0x7EFD7E00u, 0x1F7F0000u, 0x13090900u};
  for (uint32 i = 0; i < 6; ++i) EXPECT_EQ(StoredColour(command, i), expected[i]) << "vertex " << i;
}

TEST_F(RendererTest, PreparedVerticesWriteTheBytesOfThePlainDrawUnderTheColourStack) {
  const float positions[8] = {0.5f, -3.0f, 12.25f, 7.0f, 1.0e5f, 0.0f, -0.0f, 2.0f};
  const float uvs[8] = {0.0f, 1.0f, 0.33333334f, 6.1e-5f, 2.5f, -1.0f, 1.0e6f, 0.5f};
  const GColor colours[4] = {GColor(255, 255, 255, 255), GColor(128, 0, 255, 64), GColor(10, 20, 30, 40),
                             GColor(0, 0, 0, 0)};
  UI::PreparedVertex prepared[4];
  for (int i = 0; i < 4; ++i) prepared[i] = UI::PrepareVertex2d(positions + 2 * i, uvs + 2 * i);
  for (bool tinted : {false, true}) {
    if (tinted) renderer.PushColor(GColor(200, 100, 50, 128));
    ASSERT_TRUE(
        renderer.DrawPrimitivesColored(UI::kDrawTriangleStrip, positions, uvs, colours, 4, nullptr, nullptr, 3));
    ASSERT_TRUE(renderer.DrawPreparedColored(UI::kDrawTriangleStrip, prepared, colours, 4, nullptr, nullptr, 3));
    if (tinted) renderer.PopColor();
  }
  ASSERT_EQ(List().GetCommandCount(), 4) << "strips never merge";
  for (int c = 0; c < 4; c += 2) {
    const UI::DrawCommand& plain = List().GetCommand(c);
    const UI::DrawCommand& ready = List().GetCommand(c + 1);
    EXPECT_EQ(std::memcmp(plain.vertexBuffer->GetData() + plain.firstVertex * UI::VertexManager::kVertexSize,
                          ready.vertexBuffer->GetData() + ready.firstVertex * UI::VertexManager::kVertexSize,
                          4 * UI::VertexManager::kVertexSize),
              0)
        << (c == 0 ? "untinted" : "tinted");
  }
  EXPECT_FALSE(renderer.DrawPreparedColored(UI::kDrawTriangleList, nullptr, colours, 3, nullptr, nullptr, 3));
}

// A quad list gives each quad's packed colour to its six vertices: the bytes of the per-vertex draw, on
// an empty stack (the colour as it stands) and under a colour (modulated), and a refusal for no input.
TEST_F(RendererTest, PreparedQuadListsWriteTheBytesOfPerVertexColoursRepeatedPerQuad) {
  constexpr uint32 kQuads = 3;
  const uint32 argb[kQuads] = {0xFFFFFFFFu, 0x40800FF1u, 0x00000000u};
  UI::PreparedVertex prepared[6 * kQuads];
  GColor colours[6 * kQuads];
  for (uint32 i = 0; i < 6 * kQuads; ++i) {
    const float position[2] = {0.5f * static_cast<float>(i), -3.0f + static_cast<float>(i)};
    const float uv[2] = {0.125f * static_cast<float>(i), 1.0f - 0.0625f * static_cast<float>(i)};
    prepared[i] = UI::PrepareVertex2d(position, uv);
    colours[i] = GColor::FromArgb(argb[i / 6]);
  }
  GMatrix shift = GMatrix::IDENTITY;
  for (bool tinted : {false, true}) {
    if (tinted) renderer.PushColor(GColor(200, 100, 50, 128));
    // A matrix between the two keeps them in commands of their own.
    shift.m[3][0] += 1.0f;
    renderer.PushMatrix(shift);
    ASSERT_TRUE(renderer.DrawPreparedColored(UI::kDrawTriangleList, prepared, colours, 6 * kQuads, texture, nullptr, 3));
    renderer.PopMatrix();
    ASSERT_TRUE(renderer.DrawPreparedQuadList(prepared, argb, kQuads, texture, nullptr, 3));
    if (tinted) renderer.PopColor();
  }
  ASSERT_EQ(List().GetCommandCount(), 4);
  for (int c = 0; c < 4; c += 2) {
    const UI::DrawCommand& plain = List().GetCommand(c);
    const UI::DrawCommand& quads = List().GetCommand(c + 1);
    EXPECT_EQ(quads.kind, UI::kDrawTriangleList);
    ASSERT_EQ(quads.vertexCount, 6 * kQuads);
    EXPECT_EQ(std::memcmp(plain.vertexBuffer->GetData() + plain.firstVertex * UI::VertexManager::kVertexSize,
                          quads.vertexBuffer->GetData() + quads.firstVertex * UI::VertexManager::kVertexSize,
                          6 * kQuads * UI::VertexManager::kVertexSize),
              0)
        << (c == 0 ? "untinted" : "tinted");
  }
  EXPECT_EQ(StoredColour(List().GetCommand(1), 6), 0x40800FF1u) << "an empty stack keeps the packed colour";
  EXPECT_FALSE(renderer.DrawPreparedQuadList(nullptr, argb, kQuads, texture, nullptr, 3));
  EXPECT_FALSE(renderer.DrawPreparedQuadList(prepared, nullptr, kQuads, texture, nullptr, 3));
  EXPECT_FALSE(renderer.DrawPreparedQuadList(prepared, argb, 0, texture, nullptr, 3)) << "no quads, no vertices";
  EXPECT_EQ(List().GetCommandCount(), 4);
}

// Texture coordinates handed over as halves write the bytes of the float ones converted by the draw:
// with coordinates and without (zero), on an empty stack and under a colour.
TEST_F(RendererTest, HalfTextureCoordinatesWriteTheBytesOfTheFloatOnes) {
  const GVector3 positions[3] = {{0.5f, -3.0f, 2.0f}, {12.25f, 7.0f, -0.0f}, {1.0e5f, 0.0f, 3.5f}};
  const float uvs[6] = {0.0f, 1.0f, 0.33333334f, 6.1e-5f, 2.5f, -1.0f};
  KIV::uint16 st[6];
  for (int i = 0; i < 6; ++i) st[i] = UI::TexCoordToHalf(uvs[i]);
  const GColor colour(128, 0, 255, 64);
  GMatrix shift = GMatrix::IDENTITY;
  int pairs = 0;
  for (bool tinted : {false, true}) {
    for (bool withUVs : {true, false}) {
      if (tinted) renderer.PushColor(GColor(200, 100, 50, 128));
      shift.m[3][0] += 1.0f;  // a command per draw
      renderer.PushMatrix(shift);
      ASSERT_TRUE(renderer.DrawPrimitives3D(UI::kDrawTriangleList, positions, withUVs ? uvs : nullptr, 3, colour,
                                            texture, 255));
      renderer.PopMatrix();
      ASSERT_TRUE(renderer.DrawPrimitives3DHalfUV(UI::kDrawTriangleList, positions, withUVs ? st : nullptr, 3, colour,
                                                  texture, 255));
      if (tinted) renderer.PopColor();
      ++pairs;
    }
  }
  ASSERT_EQ(List().GetCommandCount(), 2 * pairs);
  for (int p = 0; p < pairs; ++p) {
    const UI::DrawCommand& plain = List().GetCommand(2 * p);
    const UI::DrawCommand& halves = List().GetCommand(2 * p + 1);
    ASSERT_EQ(halves.vertexCount, 3u);
    EXPECT_EQ(std::memcmp(plain.vertexBuffer->GetData() + plain.firstVertex * UI::VertexManager::kVertexSize,
                          halves.vertexBuffer->GetData() + halves.firstVertex * UI::VertexManager::kVertexSize,
                          3 * UI::VertexManager::kVertexSize),
              0)
        << "pair " << p;
  }
  EXPECT_FALSE(renderer.DrawPrimitives3DHalfUV(UI::kDrawTriangleList, nullptr, st, 3, colour, texture, 255));
  EXPECT_FALSE(renderer.DrawPrimitives3DHalfUV(UI::kDrawBeginMaskWrite, positions, st, 3, colour, texture, 255));
}

// A quad is the two triangles 0-1-2 and 1-3-2 over its corners: the same bytes as those six vertices
// drawn as a triangle list, in 3D and in 2D, with and without a colour on the stack.
TEST_F(RendererTest, QuadsWriteTheBytesOfTheirTwoTrianglesDrawnAsAList) {
  const GVector3 corners3d[4] = {{0.5f, -3.0f, 2.0f}, {12.25f, 7.0f, -0.0f}, {1.0e5f, 0.0f, 3.5f}, {-0.0f, 2.0f, 1.0f}};
  const float corners2d[8] = {0.5f, -3.0f, 12.25f, 7.0f, 1.0e5f, 0.0f, -0.0f, 2.0f};
  const float uvs[8] = {0.0f, 1.0f, 0.33333334f, 6.1e-5f, 2.5f, -1.0f, 1.0e6f, 0.5f};
  const int order[6] = {0, 1, 2, 1, 3, 2};
  GVector3 list3d[6];
  float list2d[12], listUvs[12];
  for (int i = 0; i < 6; ++i) {
    list3d[i] = corners3d[order[i]];
    for (int k = 0; k < 2; ++k) {
      list2d[2 * i + k] = corners2d[2 * order[i] + k];
      listUvs[2 * i + k] = uvs[2 * order[i] + k];
    }
  }
  const GColor colour(128, 0, 255, 64);
  int pairs = 0;
  for (bool tinted : {false, true}) {
    if (tinted) renderer.PushColor(GColor(200, 100, 50, 128));
    ASSERT_TRUE(renderer.DrawQuad3D(corners3d, uvs, GVector3{0.0f, 0.0f, 1.0f}, colour, texture));
    ASSERT_TRUE(renderer.DrawPrimitives3D(UI::kDrawTriangleList, list3d, listUvs, 6, colour, texture, 255));
    ASSERT_TRUE(renderer.DrawQuad(corners2d, uvs, colour, texture, nullptr));
    ASSERT_TRUE(renderer.DrawPrimitives(UI::kDrawTriangleList, list2d, listUvs, 6, colour, texture, nullptr, 255));
    if (tinted) renderer.PopColor();
    pairs += 2;
  }
  ASSERT_EQ(List().GetCommandCount(), 1) << "one texture, one matrix: the lists merge";
  const UI::DrawCommand& command = List().GetCommand(0);
  ASSERT_EQ(command.vertexCount, 12u * pairs);
  const KIV::uint8* data = command.vertexBuffer->GetData() + command.firstVertex * UI::VertexManager::kVertexSize;
  constexpr size_t kSix = 6 * UI::VertexManager::kVertexSize;
  for (int p = 0; p < pairs; ++p) {
    EXPECT_EQ(std::memcmp(data + 2 * p * kSix, data + (2 * p + 1) * kSix, kSix), 0) << "pair " << p;
  }
  EXPECT_FALSE(renderer.DrawQuad3D(nullptr, uvs, GVector3{}, colour, texture));
  EXPECT_FALSE(renderer.DrawQuad(corners2d, nullptr, colour, texture, nullptr));
}

// Quads drawn while the device keeps no logs encode no corners, yet take the same vertices and record
// the same commands (start, count, buffer, texture, colour transform) as with the logs kept; their
// bytes stay as they were, and the next lock with the logs kept writes them again.
TEST(RendererQuads, WithoutDeviceLogsTheyRecordTheSameCommandsAndWriteNoBytes) {
  const uint32 counts[] = {28, 28};
  KIV::ITexture* texture = KIV::CRenderDevice::GetDefault()->CreateTexture(0, "quads", 8, 8, 1, 0, 4);
  ASSERT_NE(texture, nullptr);
  const GVector3 corners3d[4] = {{0.5f, -3.0f, 2.0f}, {1.0f, 7.0f, 0.0f}, {4.0f, 0.0f, 3.5f}, {0.0f, 2.0f, 1.0f}};
  const float corners2d[8] = {0.5f, -3.0f, 1.0f, 7.0f, 4.0f, 0.0f, 0.0f, 2.0f};
  const float uvs[8] = {0.0f, 1.0f, 0.5f, 0.25f, 1.0f, 0.0f, 0.75f, 0.5f};
  UI::PreparedVertex prepared[4];
  for (int c = 0; c < 4; ++c) prepared[c] = UI::PrepareVertex2d(corners2d + 2 * c, uvs + 2 * c);
  UI::ColorTransform tint;
  tint.kind = UI::ColorTransform::kTint;
  struct Drawn {
    std::vector<uint32> commands;  // first, count, buffer, texture, transform per command
    std::vector<KIV::uint8> bytes;
  };
  const std::vector<KIV::uint8> blank(counts[0] * UI::VertexManager::kVertexSize, 0xAB);
  const auto draw = [&](bool kept) {
    Drawn out;
    UI::VertexManager manager;
    UI::Renderer list;
    EXPECT_TRUE(manager.Init(nullptr, "UI", counts, 2, 1));
    list.Init(nullptr, "UI");
    list.SetVertexManager(&manager);
    KIV::CRenderDevice::SetLogsKept(kept);
    manager.Lock();
    for (int b = 0; b < 2; ++b) std::memcpy(manager.GetBuffer(b)->GetData(), blank.data(), blank.size());
    list.BeginFrame();
    list.PushColor(GColor(200, 100, 50, 128));
    EXPECT_TRUE(list.DrawQuad3D(corners3d, uvs, GVector3{0.0f, 0.0f, 1.0f}, GColor(1, 2, 3, 4), texture));
    EXPECT_TRUE(list.DrawQuad(corners2d, uvs, GColor(5, 6, 7, 8), texture, nullptr));
    EXPECT_TRUE(list.DrawQuad(corners2d, uvs, GColor(5, 6, 7, 8), texture, &tint)) << "another transform";
    EXPECT_TRUE(list.DrawPreparedQuad(prepared, GColor(9, 9, 9, 9), nullptr, nullptr)) << "another texture";
    EXPECT_TRUE(list.DrawQuad3D(corners3d, uvs, GVector3{}, GColor(1, 2, 3, 4), nullptr)) << "into buffer 1";
    EXPECT_FALSE(list.DrawQuad3D(nullptr, uvs, GVector3{}, GColor(), texture));
    list.PopColor();
    manager.Unlock();
    KIV::CRenderDevice::SetLogsKept(true);
    for (int c = 0; c < list.GetCommandCount(); ++c) {
      const UI::DrawCommand& command = list.GetCommand(c);
      const uint32 buffer = command.vertexBuffer == manager.GetBuffer(0) ? 0 : 1;
      out.commands.insert(out.commands.end(), {command.firstVertex, command.vertexCount, buffer,
                                               command.texture == texture ? 1u : 0u,
                                               command.hasColorTransform ? 1u : 0u});
    }
    for (int b = 0; b < 2; ++b) {
      const KIV::uint8* data = manager.GetBuffer(b)->GetData();
      out.bytes.insert(out.bytes.end(), data, data + blank.size());
    }
    list.BeginFrame();
    return out;
  };
  const Drawn kept = draw(true);
  const Drawn unkept = draw(false);
  EXPECT_EQ(kept.commands.size(), 4u * 5u);
  EXPECT_EQ(unkept.commands, kept.commands);
  for (int b = 0; b < 2; ++b) {
    EXPECT_EQ(std::memcmp(unkept.bytes.data() + b * blank.size(), blank.data(), blank.size()), 0) << "buffer " << b;
  }
  EXPECT_NE(kept.bytes, unkept.bytes);
  EXPECT_EQ(draw(true).bytes, kept.bytes) << "the logs kept again: the same bytes";
  texture->Release();
}

namespace {

// One recorded command: where its vertices lie (buffer 0 or 1), its texture (0: none, 1: the test's),
// kind, viewport mask and matrix.
struct RecordedCommand {
  uint32 firstVertex = 0;
  uint32 vertexCount = 0;
  uint32 buffer = 0;
  uint32 texture = 0;
  KIV::int32 kind = 0;
  uint32 viewportMask = 0;
  float matrix[16] = {};
  bool operator==(const RecordedCommand& o) const {
    return firstVertex == o.firstVertex && vertexCount == o.vertexCount && buffer == o.buffer &&
           texture == o.texture && kind == o.kind && viewportMask == o.viewportMask &&
           std::memcmp(matrix, o.matrix, sizeof matrix) == 0;
  }
};

// What a list recorded: its commands, their vertices' bytes, the references the items gave the texture
// and, as a last command, the first vertex the next allocation gets.
struct Recording {
  bool drawn = false;
  std::vector<RecordedCommand> commands;
  std::vector<KIV::uint8> bytes;
  int references = 0;
};

}  // namespace

// Runs and quads drawn together record what one draw each records: the same commands (texture, kind,
// mask and matrix too), bytes and texture references when they fit the current buffer (the first
// joining the triangle before them, or starting a command after one of another texture or under a new
// matrix), when the last would end exactly at the buffer's capacity or further (they move on to the
// next buffer one by one), when the buffers run out, when the list has no room for another command
// (each draw takes its vertices and records nothing), under a colour on the stack, and with none at all.
TEST(RendererRuns, DrawnTogetherTheyRecordWhatOneDrawEachRecords) {
  constexpr uint32 kCount = 3;
  const struct Case {
    const char* name;
    std::vector<uint32> taken;  // vertices handed out before the draws
    uint32 items;
    bool tinted;
    bool toCapacity;      // more vertices handed out, so that the last item would end at the capacity
    bool otherLeading;    // the triangle before the items has no texture
    bool moved;           // a matrix is pushed between that triangle and the items
    bool noRoom = false;  // state commands fill the list's block, and every allocation is refused
  } cases[] = {
      {"items that fit", {10}, 3, false, false, false, false},
      {"items under a colour", {}, 4, true, false, false, false},
      {"items after a triangle of another texture", {5}, 3, false, false, true, false},
      {"items under a new matrix", {}, 2, false, false, false, true},
      {"last item ends at the capacity", {}, 2, false, true, false, false},
      {"items that spill into the second buffer", {40}, 8, false, false, false, false},
      {"buffers that run out", {60, 60}, 5, false, false, false, false},
      {"no items", {}, 0, false, false, false, false},
      {"a list with no room for another command", {6}, 3, false, false, false, false, true},
  };
  const uint32 counts[] = {64, 64};
  const KIV::uint16 st[2 * kCount] = {0x3C00, 0, 0x3800, 0x3C00, 0, 0x3555};
  const GVector3 leading[kCount] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  KIV::ITexture* texture = KIV::CRenderDevice::GetDefault()->CreateTexture(0, "items", 8, 8, 1, 0, 4);
  ASSERT_NE(texture, nullptr);
  GMatrix move = GMatrix::IDENTITY;
  move.m[3][0] = 7.0f;
  move.m[1][1] = 3.0f;
  for (bool quads : {false, true}) {
    for (const Case& c : cases) {
      std::vector<GVector3> positions;
      std::vector<UI::PreparedVertex> corners;
      std::vector<GColor> colours;
      for (uint32 r = 0; r < c.items; ++r) {
        colours.push_back(GColor(static_cast<KIV::uint8>(40 * r), 200, static_cast<KIV::uint8>(255 - r), 128));
        for (uint32 k = 0; k < 4; ++k) {
          const float uv[2] = {0.25f * k, 1.0f - 0.5f * r};
          if (k < kCount) positions.push_back({0.5f * r, static_cast<float>(k), -1.0f * r * k});
          corners.push_back(UI::PrepareVertex(1.5f * r, -2.0f * k, 0.25f, uv));
        }
      }
      colours.push_back(GColor());  // valid pointers without items
      positions.push_back({});
      corners.push_back({});
      const GColor quadColour(10, 20, 30, 40);
      const std::string name = std::string(quads ? "quads: " : "runs: ") + c.name;
      struct Drawing {
        UI::VertexManager manager;
        UI::Renderer list;
        Recording out;
      };
      // Everything up to the items.
      const auto prepare = [&](Drawing& d) {
        EXPECT_TRUE(d.manager.Init(nullptr, "UI", counts, 2, 1));
        d.list.Init(nullptr, "UI");
        d.list.SetVertexManager(&d.manager);
        d.manager.Lock();
        d.list.BeginFrame();
        for (uint32 n : c.taken) EXPECT_TRUE(Take(d.manager, n)) << name;
        if (c.toCapacity) {
          EXPECT_TRUE(Take(d.manager, counts[0] - kCount - c.items * (quads ? 6 : kCount))) << name;
        }
        if (c.tinted) d.list.PushColor(GColor(200, 100, 50, 128));
        d.list.DrawPrimitives3DHalfUV(UI::kDrawTriangleList, leading, st, kCount, GColor(9, 8, 7, 6),
                                      c.otherLeading ? nullptr : texture, 255);
        if (c.moved) d.list.PushMatrix(move);
        if (c.noRoom) {
          // The list's first block holds sixteen commands.
          for (int i = 1; i < 16; ++i) d.list.SetFieldOfView(static_cast<float>(i));
          d.out.commands.reserve(32);
          d.out.bytes.reserve(2 * counts[0] * UI::VertexManager::kVertexSize);
        }
      };
      // The items, together or one draw each, and what the list then holds.
      const auto draw = [&](Drawing& d, bool together) {
        Recording& out = d.out;
        UI::Renderer& list = d.list;
        const int references = texture->GetRefCount();
        if (together) {
          out.drawn = quads ? list.DrawPreparedQuads(corners.data(), c.items, quadColour, texture)
                            : list.DrawRuns3DHalfUV(positions.data(), st, kCount, c.items, colours.data(), texture, 255);
        } else {
          out.drawn = true;
          for (uint32 r = 0; r < c.items; ++r) {
            out.drawn = (quads ? list.DrawPreparedQuad(corners.data() + 4 * r, quadColour, texture, nullptr)
                               : list.DrawPrimitives3DHalfUV(UI::kDrawTriangleList, positions.data() + r * kCount, st,
                                                             kCount, colours[r], texture, 255)) &&
                        out.drawn;
          }
        }
        for (int i = 0; i < list.GetCommandCount(); ++i) {
          const UI::DrawCommand& command = list.GetCommand(i);
          RecordedCommand kept;
          kept.firstVertex = command.firstVertex;
          kept.vertexCount = command.vertexCount;
          kept.buffer = command.vertexBuffer == d.manager.GetBuffer(1) ? 1u : 0u;
          kept.texture = command.texture == nullptr ? 0u : command.texture == texture ? 1u : 2u;
          kept.kind = command.kind;
          kept.viewportMask = command.viewportMask;
          std::memcpy(kept.matrix, &command.transform.m[0][0], sizeof kept.matrix);
          out.commands.push_back(kept);
          if (command.vertexBuffer == nullptr) continue;
          const KIV::uint8* data =
              command.vertexBuffer->GetData() + command.firstVertex * UI::VertexManager::kVertexSize;
          out.bytes.insert(out.bytes.end(), data, data + command.vertexCount * UI::VertexManager::kVertexSize);
        }
        out.references = texture->GetRefCount() - references;
        // The next allocation shows how many vertices the draws took.
        KIV::uint32 next = UI::VertexManager::kNoIndex;
        d.manager.Allocate(1, nullptr, &next);
        out.commands.push_back(RecordedCommand{next});
      };
      const auto same = [](const Recording& a, const Recording& b) {
        return a.drawn == b.drawn && a.commands == b.commands && a.bytes == b.bytes && a.references == b.references;
      };
      if (c.noRoom) {
#ifndef UI_TESTS_UNDER_ASAN
        std::optional<Drawing> apart;
        std::optional<Drawing> together;
        const int code = WithoutMemory(
            [&] {
              prepare(apart.emplace());
              prepare(together.emplace());
            },
            [&] {
              draw(*apart, false);
              draw(*together, true);
              if (apart->out.drawn || apart->out.commands.size() != 17) return 1;  // nothing of the items is kept
              return same(together->out, apart->out) ? 0 : 2;
            });
        if (code != kSizeUnknown && code != kLimitBelowSize) {
          EXPECT_EQ(code, 0) << name;
        }
#endif
        continue;
      }
      Drawing apart;
      Drawing together;
      prepare(apart);
      draw(apart, false);
      prepare(together);
      draw(together, true);
      EXPECT_EQ(together.out.drawn, apart.out.drawn) << name;
      EXPECT_TRUE(together.out.commands == apart.out.commands) << name;
      EXPECT_TRUE(together.out.bytes == apart.out.bytes) << name;
      EXPECT_EQ(together.out.references, apart.out.references) << name;
      apart.list.DetachVertexManager();
      together.list.DetachVertexManager();
    }
  }
  EXPECT_EQ(texture->GetRefCount(), 1) << "the lists let their references go";
  texture->Release();
  UI::Renderer list;
  list.Init(nullptr, "UI");
  const GColor colour;
  const GVector3 position;
  const UI::PreparedVertex corner{};
  EXPECT_FALSE(list.DrawRuns3DHalfUV(nullptr, nullptr, 3, 1, &colour, nullptr, 255));
  EXPECT_FALSE(list.DrawRuns3DHalfUV(&position, nullptr, 1, 1, nullptr, nullptr, 255));
  EXPECT_FALSE(list.DrawRuns3DHalfUV(&position, nullptr, 1, 1, &colour, nullptr, 255)) << "no vertex manager";
  EXPECT_FALSE(list.DrawPreparedQuads(nullptr, 1, colour, nullptr));
  EXPECT_FALSE(list.DrawPreparedQuads(&corner, 1, colour, nullptr)) << "no vertex manager";
}

TEST_F(RendererTest, PushMatrixComposesBeforeTheTopAndBadPopsAreIgnored) {
  GMatrix scale = GMatrix::IDENTITY;
  scale.m[0][0] = 2.0f;
  GMatrix move = GMatrix::IDENTITY;
  move.m[3][0] = 10.0f;
  renderer.PushMatrix(move);
  renderer.PushMatrix(scale);  // scale first, then move
  ASSERT_TRUE(Quad(nullptr));
  const GMatrix& t = List().GetCommand(0).transform;
  EXPECT_EQ(t.m[0][0], 2.0f);
  EXPECT_EQ(t.m[3][0], 10.0f);
  renderer.PopMatrix();
  renderer.PopMatrix();
  renderer.PopMatrix();  // the identity of BeginFrame
  renderer.PopMatrix();  // empty: ignored
  EXPECT_EQ(List().GetMatrixDepth(), 0);
  renderer.EndRenderToTexture();  // without a begin: ignored
  EXPECT_EQ(List().GetCommandCount(), 1);
}

TEST_F(RendererTest, RenderToTextureHoldsTheTargetUntilTheListIsCleared) {
  KIV::ITexture* target = KIV::CRenderDevice::GetDefault()->CreateTexture(0, "target", 32, 32, 1, 0, 4);
  renderer.BeginRenderToTexture(target, nullptr, nullptr);
  renderer.EndRenderToTexture();
  ASSERT_EQ(List().GetCommandCount(), 2);
  EXPECT_EQ(List().GetCommand(0).kind, UI::kDrawBeginRenderToTexture);
  EXPECT_EQ(List().GetCommand(1).kind, UI::kDrawEndRenderToTexture);
  EXPECT_EQ(List().GetCommand(1).texture, target);
  EXPECT_EQ(List().GetTargetDepth(), 0);
  EXPECT_EQ(target->GetRefCount(), 3);
  renderer.BeginFrame();
  EXPECT_EQ(target->GetRefCount(), 1);
  target->Release();
}

TEST_F(RendererTest, FullBuffersDropThePrimitive) {
  const float tri[6] = {0, 0, 1, 0, 0, 1};
  std::vector<float> many(2 * 4095, 0.0f);
  ASSERT_TRUE(renderer.DrawPrimitives(UI::kDrawLineStrip, many.data(), nullptr, 4095, GColor(), nullptr, nullptr, 3));
  EXPECT_FALSE(renderer.DrawPrimitives(UI::kDrawTriangleList, tri, nullptr, 3, GColor(), nullptr, nullptr, 3));
  EXPECT_EQ(List().GetCommandCount(), 1);
}

TEST_F(RendererTest, DrawingWithoutALockedManagerRecordsNothing) {
  End();
  EXPECT_FALSE(Quad(texture));
  renderer.DetachVertexManagers();
  EXPECT_FALSE(Quad(texture));
  EXPECT_EQ(List().GetCommandCount(), 0);
  ASSERT_TRUE(renderer.Init(&engine, "UI", 0, 0, 0, managers));
  Begin();
}

TEST_F(RendererTest, RingAdvancesAtTheSynchronisationPoint) {
  ASSERT_NE(UI::MT_Renderer::GetSyncronizer(), nullptr);
  const uint32 w = UI::MT_Renderer::GetWriteIndex();
  const uint32 r = UI::MT_Renderer::GetReadIndex();
  EXPECT_EQ(w, (r + 1) % 3);
  End();
  for (int i = 1; i <= 3; ++i) {
    engine.GetThreadManager()->RunSyncPoint();
    EXPECT_EQ(UI::MT_Renderer::GetWriteIndex(), (w + i) % 3);
    EXPECT_EQ(UI::MT_Renderer::GetReadIndex(), (r + i) % 3);
  }
  Begin();
}

TEST(MT_Renderer, FirstRingStartsAtOneAndZeroAndComesBackAfterThree) {
  // Runs in a fresh process state only when it is first; the indices move together in any case.
  KIV::CEngine engine;
  UI::MT_Renderer renderer;
  ASSERT_TRUE(renderer.Init(&engine, "UI", 0, 0, 0, nullptr));
  EXPECT_STREQ(renderer.GetName(), "User Interface");
  EXPECT_EQ(renderer.GetLocalBoundingSphere()[3], 1000000.0f);
  const uint32 w = UI::MT_Renderer::GetWriteIndex();
  const uint32 r = UI::MT_Renderer::GetReadIndex();
  for (int i = 0; i < 3; ++i) engine.GetThreadManager()->RunSyncPoint();
  EXPECT_EQ(UI::MT_Renderer::GetWriteIndex(), w);
  EXPECT_EQ(UI::MT_Renderer::GetReadIndex(), r);
  EXPECT_EQ(w, (r + 1) % 3);
}

class VertexManagerConfigTest : public UiDataFolderTest {};

TEST_F(VertexManagerConfigTest, ConfigRecordsReadFromXml) {
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  CZL_XmlDoc* doc = Parse("Config.xml",
                          "<VertexManagerConfig Vertices2d=\"1\" Growable=\"0\">"
                          "<VertexBuffers uiVertexCount=\"5000\"/><VertexBuffers uiVertexCount=\"13000\"/>"
                          "</VertexManagerConfig>");
  ASSERT_NE(doc, nullptr);
  UI::VertexManager::Config config;
  XmlMetadataReader reader;
  EXPECT_EQ(reader.ReadElement(doc->GetRoot(), &config, UI::VertexManager::Config::GetMetadata()), &config);
  EXPECT_TRUE(config.Vertices2d);
  EXPECT_FALSE(config.Growable);
  ASSERT_EQ(config.VertexBuffers.Count(), 2);
  EXPECT_EQ(config.VertexBuffers[1].uiVertexCount, 13000u);
  EXPECT_STREQ(UI::VertexManager::VertexBufferConfig::GetMetadata()->GetName(), "VertexBufferConfig");
  EXPECT_EQ(UI::VertexManager::Config::GetMetadata()->GetPropertyCount(), 3);
}

// A draw list and a render target for it, let go however the test ends.
class RendererWithoutMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    target = KIV::CRenderDevice::GetDefault()->CreateTexture(0, "target", 32, 32, 1, 0, 4);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(renderer.Init(nullptr, "UI"));
  }
  void TearDown() override { KIV::SafeRelease(target); }

  // A list holding fieldsOfView field-of-view commands and then, with beginLast, a begin, its stacks
  // with room from an earlier begin and end.
  std::function<void()> Filled(int fieldsOfView, bool beginLast) {
    return [this, fieldsOfView, beginLast] {
      renderer.BeginFrame();
      renderer.BeginRenderToTexture(target, nullptr, nullptr);
      renderer.EndRenderToTexture();
      renderer.BeginFrame();
      for (int i = 0; i < fieldsOfView; ++i) renderer.SetFieldOfView(static_cast<float>(i));
      if (beginLast) renderer.BeginRenderToTexture(target, nullptr, nullptr);
    };
  }

  UI::Renderer renderer;
  KIV::ITexture* target = nullptr;
};

// A state command that finds no room is dropped whole: nothing is written into the command before it
// (or past the start of an empty list), no reference is taken or lost, and the target stack stays
// as the calls left it.
TEST_F(RendererWithoutMemory, StateCommandsThatFindNoRoomAreDropped) {
#ifdef UI_TESTS_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer's allocator does not hand back a refusal";
#endif
  static const float palette[64 * 3] = {};
  const auto everyState = [this] {
    renderer.SetPalette(palette);
    renderer.BeginMaskWrite();
    renderer.SetFieldOfView(1.0f);
    renderer.BeginRenderToTexture(target, nullptr, nullptr);
    renderer.EndRenderToTexture();
  };
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::function<int()> check;  // 0 when it holds, else the number of the first test that failed
  };
  const Case cases[] = {
      {"a list that never held a command has no block at all", [this] { renderer.BeginFrame(); },
       [&] {
         everyState();
         if (renderer.GetCommandCount() != 0) return 1;
         if (renderer.GetTargetDepth() != 0) return 2;
         return target->GetRefCount() == 1 ? 0 : 3;
       }},
      {"a full block of sixteen commands", Filled(16, false),
       [&] {
         everyState();
         if (renderer.GetCommandCount() != 16) return 1;
         const UI::DrawCommand& last = renderer.GetCommand(15);
         if (last.kind != UI::kDrawSetFieldOfView || last.transform.m[3][0] != 15.0f) return 2;
         if (last.texture != nullptr || last.palette != nullptr) return 3;
         if (renderer.GetTargetDepth() != 0) return 4;
         return target->GetRefCount() == 1 ? 0 : 5;
       }},
      // The begin stays without an end (which the replay ends after the last command); the stack's
      // reference is let go, so clearing the list leaves the target with its own.
      {"a begin recorded as the sixteenth command, its end finding no room", Filled(15, true),
       [this] {
         renderer.EndRenderToTexture();
         if (renderer.GetCommandCount() != 16 || renderer.GetTargetDepth() != 0) return 1;
         if (renderer.GetCommand(15).kind != UI::kDrawBeginRenderToTexture) return 2;
         renderer.ClearCommands();
         return target->GetRefCount() == 1 ? 0 : 3;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int code = WithoutMemory(c.prepare, c.check);
    if (code == kSizeUnknown || code == kLimitBelowSize) GTEST_SKIP() << "the address space cannot be capped here";
    EXPECT_EQ(code, 0);
  }
}
