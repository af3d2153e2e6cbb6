// Water drops and dirt on the lens: births, motion, wipers, stamps, resets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/afx/ZL_DropManager.h"

namespace {

using RenderLib::CZL_DropManager;

// Fixture with a seeded manager, a drop sprite and the water layer drawn. The tests set layer
// parameters and slots directly, then step the manager by hand.
class DropManagerTest : public ::testing::Test {
 protected:
  // The effect is checked before the sprite is handed to it. A failed ASSERT here skips the test
  // body but still runs TearDown, so the camera and sprite are made first and the members start as
  // null.
  void SetUp() override {
    camera = KIV::CCameraManager::Create(0, 0);
    sprite = device.CreateTexture(0, "waterdrop", 32, 32, 1, 0, 0);
    manager = std::make_unique<CZL_DropManager>();
    manager->Initialize();
    manager->SeedLayers(1234);
    ASSERT_NE(manager->GetEffect(), nullptr);
    manager->GetEffect()->SetDropSprite(sprite);
    manager->m_fFrameTime = 1.0f / 60.0f;
    manager->m_WaterParams.DoRender = true;
  }
  // The manager goes first, while the fixture still holds the sprite its effect was given. The
  // device is a member and outlives all three.
  void TearDown() override {
    manager.reset();
    KIV::SafeRelease(sprite);
    KIV::SafeRelease(camera);
  }
  // Update computes the wiper segments, takes over the requested mask and handles a reset, and
  // Render works with the result. Since Render comes first here, a blade or mask set before a
  // Frame acts on the drops in the next one.
  void Frame() {
    manager->Render(&device, camera, &viewport, 0, 1);
    manager->Update();
  }
  // Every slot of the layer live and still at the lens centre.
  static void Fill(CZL_DropManager::DropLayer& layer, float size) {
    for (CZL_DropManager::LensDrop& drop : layer.drops) {
      drop = CZL_DropManager::LensDrop{};
      // A negative size marks a free slot, so giving a size is what makes the slot live.
      drop.size = size;
    }
    // The count is stored beside the slots and not derived from them, so writing slots by hand has
    // to set it too.
    layer.count = CZL_DropManager::kLayerCapacity;
  }
  // Compares all slots bit by bit, free ones included. This is stricter than comparing floats: 0.0
  // and -0.0 would count as different.
  static bool SameDrops(const CZL_DropManager::DropLayer& a, const CZL_DropManager::DropLayer& b) {
    return a.count == b.count && std::memcmp(a.drops, b.drops, sizeof(a.drops)) == 0;
  }

  KIV::CRenderDevice device;
  KIV::CCamera* camera = nullptr;
  KIV::ITexture* sprite = nullptr;
  KIV::SViewport viewport{0, 0, 1280, 720, 0.0f, 1.0f};
  std::unique_ptr<CZL_DropManager> manager;
};

TEST_F(DropManagerTest, NothingRunsWithBothLayersOff) {
  manager->m_WaterParams.DoRender = false;
  // Births are switched on so that the layer would gain drops if DoRender did not hold it back.
  manager->m_WaterParams.DoDropBorn = true;
  Frame();
  EXPECT_EQ(manager->GetWaterLayer().count, 0);
  EXPECT_EQ(manager->GetEffect()->GetCallCount("SetDropParameters"), 0);
  EXPECT_EQ(manager->GetEffect()->GetRenderCount(), 0);
}

TEST_F(DropManagerTest, StillRainBirthsDropsThatFallAndStamp) {
  manager->m_WaterParams.DoDropBorn = true;
  // The fraction of a birth is carried to the next frame: 2.5 gives 2 drops and carries 0.5, then
  // 0.5 + 2.5 gives 3 more, 5 in all.
  manager->m_WaterParams.StillNewDrops = 2.5f;
  Frame();
  EXPECT_EQ(manager->GetWaterLayer().count, 2);
  EXPECT_FLOAT_EQ(manager->GetWaterLayer().carry, 0.5f);
  Frame();
  EXPECT_EQ(manager->GetWaterLayer().count, 5);
  const KIV::AFX_EffectBased_WaterDrops* effect = manager->GetEffect();
  EXPECT_EQ(effect->GetLast("SetDropParameters"), (std::vector<float>{1.0f, 50.0f, 0.8f, 0.2f, 0.05f, 0.1f, 0.01f, 1.0f}));
  EXPECT_EQ(effect->GetRenderCount(), 2) << "the composing manager draws the effect";
  EXPECT_GT(effect->GetDrawDropCount(), 0);
  // Live drops need not lie at the front of the array, so the loop walks all slots and skips the
  // free ones instead of stopping at the count.
  for (const CZL_DropManager::LensDrop& drop : manager->GetWaterLayer().drops) {
    if (drop.size < 0.0f) continue;
    EXPECT_GE(drop.size, 0.3f);
    EXPECT_LE(drop.size, 2.0f);
    // A drop just born may not have been moved yet, so only drops with an age are held to the
    // fall.
    if (drop.age > 0.0f) {
      EXPECT_GT(drop.vy, 0.0f) << "gravity pulls an older drop down the lens";
    }
  }
}

TEST_F(DropManagerTest, AFullLayerBirthsNothingWhileTheCarryGrows) {
  manager->m_WaterParams.DoDropBorn = true;
  // Two frames of 0.25 carry 0.5, still short of one birth. The later 3.0 asks for whole drops
  // while no slot is free, and the count must not pass the capacity. Without gravity no drop falls
  // out and frees a slot.
  manager->m_WaterParams.StillNewDrops = 0.25f;
  manager->m_WaterParams.SplashNewDrops = 0.0f;
  manager->m_WaterParams.Gravity = 0.0f;
  Fill(manager->GetWaterLayer(), 1.0f);
  Frame();
  Frame();
  EXPECT_EQ(manager->GetWaterLayer().count, CZL_DropManager::kLayerCapacity);
  EXPECT_FLOAT_EQ(manager->GetWaterLayer().carry, 0.5f);
  manager->m_WaterParams.StillNewDrops = 3.0f;
  Frame();
  EXPECT_EQ(manager->GetWaterLayer().count, CZL_DropManager::kLayerCapacity);
}

TEST_F(DropManagerTest, ADropOnABladeJumpsToItsTipAtHalfSize) {
  CZL_DropManager::WiperBlade blade;
  blade.active = true;
  blade.start[0] = -0.5f;
  blade.end[0] = 0.5f;
  blade.pivot[1] = 0.2f;
  manager->SetWipers(&blade, nullptr);
  manager->m_WaterParams.Gravity = 0.0f;
  // SetWipers alone does not move any drop: this Update turns the blade into a segment by adding
  // the pivot to its ends, so the end (0.5, 0) with the pivot's 0.2 gives the tip (0.5, 0.2).
  manager->Update();
  const CZL_DropManager::WiperSegment& segment = manager->GetSegment(0);
  ASSERT_TRUE(segment.active);
  EXPECT_FLOAT_EQ(segment.x2, 0.5f);
  EXPECT_FLOAT_EQ(segment.y2, 0.2f);

  CZL_DropManager::DropLayer& water = manager->GetWaterLayer();
  water.drops[7].x = 0.1f;
  water.drops[7].y = 0.25f;  // 0.05 from the blade
  water.drops[7].size = 1.0f;
  water.drops[8].x = 0.1f;
  water.drops[8].y = 0.6f;  // far from it
  water.drops[8].size = 1.0f;
  // The two live drops sit in slots 7 and 8 behind free ones, so the wiper has to look at slots
  // beyond the count.
  water.count = 2;
  manager->Render(&device, camera, &viewport, 0, 1);
  EXPECT_FLOAT_EQ(water.drops[7].x, 0.5f);
  EXPECT_FLOAT_EQ(water.drops[7].y, 0.2f);
  EXPECT_FLOAT_EQ(water.drops[7].size, 0.5f);
  EXPECT_FLOAT_EQ(water.drops[8].size, 1.0f);
  // The swept area is handed over once per layer drawn, y turned up.
  ASSERT_EQ(manager->GetEffect()->GetWiperQuads().size(), 1u);
  EXPECT_FLOAT_EQ(manager->GetEffect()->GetWiperQuads()[0].corners[0][1], -0.2f);
}

TEST_F(DropManagerTest, ALayerDrawNeverStampsMoreThan4097Times) {
  // With gravity, friction and the exit kill off, the full layer stays live and keeps its speed
  // for the one draw, which is enough to reach the stamp limit.
  manager->m_WaterParams.Gravity = 0.0f;
  manager->m_WaterParams.KillWhenExitBounds = false;
  manager->m_WaterParams.Friction = 0.0f;
  Fill(manager->GetWaterLayer(), 1.0f);
  for (CZL_DropManager::LensDrop& drop : manager->GetWaterLayer().drops) drop.vx = 0.5f;
  manager->Render(&device, camera, &viewport, 0, 1);
  EXPECT_EQ(manager->GetEffect()->GetDrawDropCount(), CZL_DropManager::kMaxStamps + 1);
}

TEST_F(DropManagerTest, NegativeDirtLifeKeepsEachSplatOneUpdate) {
  manager->m_WaterParams.DoRender = false;
  manager->m_DirtParams.DoRender = true;
  manager->m_DirtParams.DoDropBorn = true;
  // The dirt's MaxLife stays at its default here. Three splats are born in the first frame and are
  // gone after the second.
  manager->m_DirtParams.StillNewDrops = 3.0f;
  Frame();
  EXPECT_EQ(manager->GetDirtLayer().count, 3);
  // With births left on, three new splats would hide the loss of the old ones.
  manager->m_DirtParams.DoDropBorn = false;
  Frame();
  EXPECT_EQ(manager->GetDirtLayer().count, 0);
  EXPECT_FLOAT_EQ(manager->GetEffect()->GetLast("BeginDropUpdate")[0], 2.0f);
}

TEST_F(DropManagerTest, MaskZeroStopsBothLayersAfterTheNextUpdate) {
  manager->m_DirtParams.DoRender = true;
  manager->m_WaterParams.DoDropBorn = true;
  // The request becomes the current mask only in Update. The Render before it still draws, the one
  // after it draws nothing and leaves the count alone.
  manager->m_RequestedMask = 0;
  manager->Render(&device, camera, &viewport, 0, 1);
  EXPECT_EQ(manager->GetEffect()->GetCallCount("SetDropParameters"), 1);
  manager->Update();
  EXPECT_EQ(manager->GetCurrentMask(), 0u);
  const int count = manager->GetWaterLayer().count;
  manager->Render(&device, camera, &viewport, 0, 1);
  EXPECT_EQ(manager->GetEffect()->GetCallCount("SetDropParameters"), 1);
  EXPECT_EQ(manager->GetWaterLayer().count, count);
}

// The two managers are stepped in turn, so a random sequence shared between them would make their
// drops differ.
TEST_F(DropManagerTest, OneSeedTwoRunsTheSameDrops) {
  CZL_DropManager other;
  other.Initialize();
  other.GetEffect()->SetDropSprite(sprite);
  other.SeedLayers(1234);
  for (CZL_DropManager* m : {manager.get(), &other}) {
    m->m_fFrameTime = 1.0f / 60.0f;
    m->m_WaterParams.DoRender = true;
    m->m_WaterParams.DoDropBorn = true;
    m->m_WaterParams.TextureCount = 4;
    m->m_DirtParams.DoRender = true;
    m->m_DirtParams.DoDropBorn = true;
    // A positive life lets splats last over several frames, so their ageing is compared as well.
    m->m_DirtParams.MaxLife = 0.5f;
  }
  float local[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int frame = 0; frame < 30; ++frame) {
    // At 1/60 s a frame, 0.2 a frame is a speed of 12 units a second.
    local[14] = 0.2f * frame;  // driving forward
    camera->SetLocalMatrix(local);
    for (CZL_DropManager* m : {manager.get(), &other}) {
      // The splash is requested on frames 0, 7, 14, 21 and 28, and is written every frame for both
      // managers.
      m->m_fRequestedSplash = frame % 7 == 0 ? 1.0f : 0.0f;
      m->Render(&device, camera, &viewport, 0, 1);
      m->Update();
    }
  }
  // Two empty layers would also compare equal, so the run must have produced drops.
  EXPECT_GT(manager->GetWaterLayer().count, 0);
  EXPECT_TRUE(SameDrops(manager->GetWaterLayer(), other.GetWaterLayer()));
  EXPECT_TRUE(SameDrops(manager->GetDirtLayer(), other.GetDirtLayer()));
}

TEST_F(DropManagerTest, DropsOfNoSizeAreNeitherBornNorMoved) {
  manager->m_WaterParams.DoDropBorn = true;
  manager->m_WaterParams.MinSize = 0.0f;
  // Every size between 0 and -0.01 is zero or less. The dirt below covers a range of exactly zero,
  // where five births a frame must still add nothing.
  manager->m_WaterParams.MaxSize = -0.01f;
  manager->m_DirtParams.DoRender = true;
  manager->m_DirtParams.DoDropBorn = true;
  manager->m_DirtParams.MinSize = 0.0f;
  manager->m_DirtParams.MaxSize = 0.0f;
  manager->m_DirtParams.StillNewDrops = 5.0f;
  CZL_DropManager::DropLayer& water = manager->GetWaterLayer();
  water.drops[0].size = 0.0f;  // what repeated halving leaves
  water.count = 1;
  Frame();
  EXPECT_EQ(water.count, 0);
  EXPECT_LT(water.drops[0].size, 0.0f);
  EXPECT_EQ(manager->GetDirtLayer().count, 0);
}

TEST_F(DropManagerTest, ACameraCutStopsOrClearsTheDrops) {
  manager->m_WaterParams.Gravity = 0.0f;
  Fill(manager->GetWaterLayer(), 1.0f);
  for (CZL_DropManager::LensDrop& drop : manager->GetWaterLayer().drops) drop.vy = 0.2f;
  // By default a reset stops the drops and keeps them, while KillAllOnReset frees every slot.
  // Update clears the flag, so the second half has to set it again.
  manager->m_bReset = true;
  manager->m_ResetCameraPosition = {5.0f, 0.0f, 0.0f};
  manager->Update();
  EXPECT_EQ(manager->GetWaterLayer().count, CZL_DropManager::kLayerCapacity);
  EXPECT_FLOAT_EQ(manager->GetWaterLayer().drops[3].vy, 0.0f);
  EXPECT_FALSE(manager->m_bReset);
  manager->m_WaterParams.KillAllOnReset = true;
  manager->m_bReset = true;
  manager->Update();
  EXPECT_EQ(manager->GetWaterLayer().count, 0);
  EXPECT_LT(manager->GetWaterLayer().drops[3].size, 0.0f);
}

TEST_F(DropManagerTest, HandedOverObjectsLiveWhileHeld) {
  KIV::ITexture* first = device.CreateTexture(0, "Windscreen", 4, 4, 1, 0, 0);
  KIV::ITexture* second = device.CreateTexture(0, "Mask", 4, 4, 1, 0, 0);
  manager->SetExtraReferences(first, nullptr);
  // A null argument does not drop what was handed over before: first still has the test's
  // reference and the manager's.
  manager->SetExtraReferences(nullptr, second);
  EXPECT_EQ(first->GetRefCount(), 2);
  EXPECT_EQ(second->GetRefCount(), 2);
  // Release gives up both objects and the effect. TearDown destroys the manager afterwards, so a
  // released manager must still be destructible.
  manager->Release();
  EXPECT_EQ(first->GetRefCount(), 1);
  EXPECT_EQ(second->GetRefCount(), 1);
  EXPECT_EQ(manager->GetEffect(), nullptr);
  first->Release();
  second->Release();
}

}  // namespace
