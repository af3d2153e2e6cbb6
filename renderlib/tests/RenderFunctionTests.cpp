// The render functions a world configuration names, and the material setters of render sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/RenderTargets.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/world/MaterialSetters.h"
#include "renderlib/world/RenderFunctions.h"

namespace {

using RenderLib::IRenderFunction;

// The world is created last and released first: TearDown lets it go while the engine and the
// targets it is attached to are still alive, since the members are destroyed after TearDown. The
// functions run on the fixture's own device, and the tests read that device's logs.
class RenderFunctionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RenderLib::RenderTargetParams params;
    params.width = 320;
    params.height = 180;
    targets.Configure(params);
    ASSERT_TRUE(targets.CreateTargets(&engine));
    world = KIV::NewObject<RenderLib::Base3dWorld>("W");
    world->Attach(&engine, &targets);
    // Both logs start empty, so whatever a test finds in them was recorded after the setup.
    device.ClearCallLog();
    device.ClearDrawLog();
  }
  void TearDown() override { world->Release(); }
  // One string gives both the class id, as its hash, and the name. The result may be null, so
  // tests assert on it first; the caller owns it and must release it.
  IRenderFunction* Make(const char* name) { return IRenderFunction::Create(KIV::Hash32(name), name, world); }
  // Filters a copy of the draw log, so the device's own log stays whole. The resolves keep the
  // order in which they were made.
  std::vector<KIV::CRenderDevice::DrawCall> Resolves() const {
    std::vector<KIV::CRenderDevice::DrawCall> calls = device.GetDrawLog();
    std::erase_if(calls, [](const KIV::CRenderDevice::DrawCall& c) { return c.call != "Resolve"; });
    return calls;
  }

  KIV::CEngine engine;
  RenderLib::PrivateRenderTargetManager targets;
  KIV::CRenderDevice device;
  RenderLib::Base3dWorld* world = nullptr;
};

TEST_F(RenderFunctionTest, TheResolvingFunctionsResolveTheirTargets) {
  struct Case {
    const char* name;
    KIV::uint32 flags;
  };
  // The flags are compared as a whole word: 0x10007 is bit 16 with the three lowest bits, 2 is bit
  // 1 alone. An extra or missing bit fails the case.
  for (const Case& c : {Case{"LastBeforeAfterFX", 0x10007u}, Case{"ParticleToTexturePostRender", 2u}}) {
    IRenderFunction* function = Make(c.name);
    ASSERT_NE(function, nullptr) << c.name;
    EXPECT_EQ(function->GetClassId(), KIV::Hash32(c.name));
    EXPECT_EQ(function->GetName(), c.name);
    // Both cases share the device. Without this the second case would also find the first one's
    // resolve and count 2.
    device.ClearDrawLog();
    EXPECT_EQ(function->Execute(&device), 1);
    const auto resolves = Resolves();
    ASSERT_EQ(resolves.size(), 1u) << c.name;
    EXPECT_EQ(resolves[0].flags, c.flags) << c.name;
    function->Release();
  }
}

// A pending flag decides whether depth is copied: the first run copies and clears it, the second
// finds it clear, and the invalidating function sets it again. The blit count therefore goes n, n
// + 1, n + 1, n + 2.
TEST_F(RenderFunctionTest, ThePreRenderCopiesDepthOnceWithBlendingOffThenClearsToBlack) {
  IRenderFunction* pre = Make("ParticleToTexturePrerender");
  IRenderFunction* invalidate = Make("InvalidateAllTextureBlits");
  ASSERT_NE(pre, nullptr);
  ASSERT_NE(invalidate, nullptr);
  KIV::TextureUtils* utils = targets.GetTextureUtils();
  // The checks are relative to this count, so blits made before the test do not matter.
  const int blits = utils->GetBlitDepthCount();
  EXPECT_EQ(pre->Execute(&device), 1);
  EXPECT_EQ(utils->GetBlitDepthCount(), blits + 1);
  EXPECT_FALSE(targets.IsDepthCopyPending(1));
  const std::vector<std::string> log = device.GetCallLog();
  ASSERT_FALSE(log.empty());
  // Looking at the last entry checks the order too: a state or target put back after the clear
  // would stand here instead.
  EXPECT_EQ(log.back(), "Clear 1 FF000000 1 0") << "after the targets and states came back";
  EXPECT_EQ(device.GetSavedTargetSetCount(), 0);
  EXPECT_EQ(device.GetRenderState(KIV::eRenderStateBlend, 33), 0u);
  EXPECT_EQ(pre->Execute(&device), 1);
  EXPECT_EQ(utils->GetBlitDepthCount(), blits + 1) << "once a frame";
  EXPECT_EQ(invalidate->Execute(&device), 1);
  EXPECT_TRUE(targets.IsDepthCopyPending(1)) << "the next frame's copies are due";
  pre->Execute(&device);
  EXPECT_EQ(utils->GetBlitDepthCount(), blits + 2);
  pre->Release();
  invalidate->Release();
}

TEST(MaterialSetters, ValuesAndResourcesReachOnlyTheParametersAMaterialHas) {
  // The top bit of the hash is dropped. Declaring and looking up must use the same masked id, or
  // the parameter is not found.
  const KIV::uint32 kFloat = KIV::Hash32("FloatParam") & 0x7FFFFFFFu;
  const KIV::uint32 kVector = KIV::Hash32("VectorParam") & 0x7FFFFFFFu;
  const KIV::uint32 kMissing = KIV::Hash32("Missing") & 0x7FFFFFFFu;
  KIV::Material* material = KIV::NewObject<KIV::Material>("M");
  material->DeclareParam(kFloat, 4);
  // An unknown parameter can be found by its id but is not among the indexed ones. Accepts
  // therefore answers true while Apply answers false, so callers still have to check what Apply
  // returns.
  material->DeclareUnknownParam(kVector, 16);
  RenderLib::MaterialParameterSetter<float> scalar(0.75f);
  EXPECT_TRUE(scalar.Accepts(kFloat, material));
  EXPECT_TRUE(scalar.Accepts(kVector, material)) << "an unknown parameter counts";
  EXPECT_FALSE(scalar.Accepts(kMissing, material));
  EXPECT_TRUE(scalar.Apply(kFloat, material));
  float read = 0.0f;
  ASSERT_TRUE(material->GetParamByIndex(material->GetParamIndex(kFloat), &read, sizeof read));
  EXPECT_FLOAT_EQ(read, 0.75f);
  EXPECT_FALSE(scalar.Apply(kMissing, material));
  EXPECT_FALSE(scalar.Apply(kVector, material)) << "by index only among the known parameters";
  std::unique_ptr<RenderLib::MaterialSetter> copy(scalar.Clone());
  scalar.SetValue(2.0f);
  EXPECT_TRUE(copy->Apply(kFloat, material));
  ASSERT_TRUE(material->GetParamByIndex(material->GetParamIndex(kFloat), &read, sizeof read));
  EXPECT_FLOAT_EQ(read, 0.75f) << "the clone keeps the value it was made with";

  const KIV::uint32 kDiffuse = KIV::g_aMaterialResourceDesc[0].semantic;
  material->DeclareResource(kDiffuse);
  KIV::ITexture* texture = KIV::NewObject<KIV::ITexture2d>("T", 4, 4, 1, 0);
  {
    // The scope ends both setters before the count is read again. The count goes 1 for the
    // creator, 2 with this setter, 3 once the material holds the texture, 4 with the clone, then
    // back to 2.
    RenderLib::MaterialResourceSetter resource(texture);
    EXPECT_EQ(texture->GetRefCount(), 2);
    EXPECT_TRUE(resource.Accepts(kDiffuse, material));
    EXPECT_FALSE(resource.Accepts(kMissing, material));
    EXPECT_TRUE(resource.Apply(kDiffuse, material));
    EXPECT_FALSE(resource.Apply(kMissing, material));
    EXPECT_EQ(RenderLib::GetMaterialResourceByIndex(material, 0), texture);
    // Index 1 lies inside the description table but nothing was set there; the index after it is
    // one past the table's end. Both answer null.
    EXPECT_EQ(RenderLib::GetMaterialResourceByIndex(material, 1), nullptr);
    EXPECT_EQ(RenderLib::GetMaterialResourceByIndex(material, KIV::kMaterialResourceDescCount), nullptr);
    std::unique_ptr<RenderLib::MaterialSetter> shared(resource.Clone());
    EXPECT_EQ(texture->GetRefCount(), 4) << "the material and both setters";
  }
  EXPECT_EQ(texture->GetRefCount(), 2);
  RenderLib::MaterialResourceSetter empty;
  // Cloning must cope with a setter that holds no resource, as there is no reference to add.
  std::unique_ptr<RenderLib::MaterialSetter> emptyCopy(empty.Clone());
  EXPECT_EQ(static_cast<RenderLib::MaterialResourceSetter*>(emptyCopy.get())->GetResource(), nullptr);
  EXPECT_TRUE(emptyCopy->Apply(kDiffuse, material));
  EXPECT_EQ(RenderLib::GetMaterialResourceByIndex(material, 0), nullptr) << "a null resource clears the slot";
  texture->Release();
  material->Release();
}

}  // namespace
