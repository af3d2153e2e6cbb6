// The headless render world: scenes made from the configuration in creation order, section masks
// by class, render functions bound by name, and the passes of a render in the device's call log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kiv/core/Hash.h"
#include "kiv/render/Object.h"
#include "kiv/render/RenderDevice.h"
#include "renderlib/Base3dWorld.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/RenderFunction.h"
#include "renderlib/ThreadReflectionMatrix.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/WorldScene.h"

namespace renderlib_tests {

using RenderLib::WorldConfiguration;

class RlCountingFunction : public RenderLib::IRenderFunction {
 public:
  static int runs;
  KIV::uint32 GetClassId() const override { return KIV::Hash32("RlCounting"); }
  int Execute(KIV::CRenderDevice* device) override {
    ++runs;
    device->LogCall("Function " + GetName());
    return 1;
  }
};
int RlCountingFunction::runs = 0;

RenderLib::IRenderFunction* RlCreateCounting() { return KIV::NewObject<RlCountingFunction>(); }

WorldConfiguration RlConfiguration() {
  WorldConfiguration c;
  WorldConfiguration::Scene scene;
  scene.name = "Main";
  scene.sections = {{"Sky", RenderLib::SectionClass::kSkyGradient, {}, {}},
                    {"Opaque", RenderLib::SectionClass::kPVS, {"RlCounting", "Unknown"}, {}},
                    {"Cloud", RenderLib::SectionClass::kCloud, {}, {}}};
  c.scenes.push_back(scene);
  WorldConfiguration::Scene other;
  other.name = "Other";
  other.sections = {{"Extra", RenderLib::SectionClass::kCloud, {}, {}}};
  c.scenes.push_back(other);
  return c;
}

TEST(Base3dWorldTest, ScenesAreMadeFromTheConfigurationInCreationOrder) {
  RenderLib::RenderFunctionRegistry::Instance().Register(KIV::Hash32("RlCounting"), &RlCreateCounting);
  auto* world = KIV::NewObject<RenderLib::Base3dWorld>("W");
  const WorldConfiguration config = RlConfiguration();
  EXPECT_EQ(world->CreateScene("Missing", "X", config), nullptr);
  RenderLib::CWorldScene* second = world->CreateScene("OTHER", "SecondScene", config);
  RenderLib::CWorldScene* first = world->CreateScene("main", "FirstScene", config);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(world->GetSceneCount(), 2);
  EXPECT_EQ(world->GetSceneAt(0), second);
  EXPECT_EQ(first->GetConfiguredName(), "main");
  EXPECT_EQ(world->FindScene("FirstScene"), first);
  EXPECT_EQ(first->GetSectionCount(), 3);
  // Masks by class: active = bits AND allowed.
  world->FindRenderSection("Cloud")->SetAllowedMask(1);
  world->SetRenderSectionMask(RenderLib::SectionClass::kCloud, 2);
  EXPECT_EQ(world->FindRenderSection("Cloud")->GetActiveMask(), 0u);
  EXPECT_EQ(world->FindRenderSection("Extra")->GetActiveMask(), 2u);
  EXPECT_EQ(world->FindRenderSection("Opaque")->GetPreFunctions().size(), 1u);  // the unknown name is left out
  world->Release();
}

TEST(Base3dWorldTest, RenderWritesEveryPassOfTheShownScenesInOrder) {
  RenderLib::RenderFunctionRegistry::Instance().Register(KIV::Hash32("RlCounting"), &RlCreateCounting);
  RlCountingFunction::runs = 0;
  auto* world = KIV::NewObject<RenderLib::Base3dWorld>("W");
  const WorldConfiguration config = RlConfiguration();
  world->CreateScene("Main", "A", config);
  RenderLib::CWorldScene* hidden = world->CreateScene("Other", "B", config);
  hidden->SetMask(1);  // not bit 1: not rendered
  world->FindRenderSection("Cloud")->SetMask(0);
  world->FindRenderSection("Sky")->SetSkip(true);
  KIV::CRenderDevice device;
  EXPECT_EQ(world->Render(&device, nullptr, 1.0f / 60.0f), 0);
  EXPECT_EQ(device.GetCallLog(), (std::vector<std::string>{"Scene A", "Function RlCounting", "Section A/Opaque"}));
  EXPECT_EQ(RlCountingFunction::runs, 1);
  world->Release();
}

TEST(Base3dWorldTest, ALoadKeepsItsPathsAndTerminationReleasesTheCameras) {
  auto* world = KIV::NewObject<RenderLib::Base3dWorld>("W");
  // Without a world XML the load fails; the paths stay.
  EXPECT_FALSE(world->Load("a.rpl", "b.env", "c.xml", 2));
  EXPECT_EQ(world->GetRenderPipePath(), "a.rpl");
  EXPECT_EQ(world->GetEnvironmentPath(), "b.env");
  EXPECT_EQ(world->GetWorldSettingsPath(), "c.xml");
  EXPECT_EQ(world->GetSplitScreenCount(), 2);
  EXPECT_TRUE(world->TransferObject(nullptr, 0));
  world->Terminate();
  EXPECT_TRUE(world->IsTerminated());
  EXPECT_EQ(world->GetNumberOfCameras(), 0);
  world->Release();
}

TEST(Base3dWorldTest, AnObjectReflectsWithItsFirstMatrixAndRemovingAMatrixDropsOnlyItsObjects) {
  RenderLib::Base3dWorld world;
  RenderLib::CThreadReflectionMatrix bikeA, bikeB;
  KIV::CObject3d* a1 = KIV::NewObject<KIV::CObject3d>("A1");
  KIV::CObject3d* a2 = KIV::NewObject<KIV::CObject3d>("A2");
  KIV::CObject3d* b = KIV::NewObject<KIV::CObject3d>("B");
  EXPECT_EQ(world.AddDynamicReflection(a2, &bikeA), 0);
  world.AddDynamicReflection(b, &bikeB);
  world.AddDynamicReflection(a1, &bikeA);
  world.AddDynamicReflection(a1, &bikeB);  // a second matrix for an object is ignored
  world.AddDynamicReflection(nullptr, &bikeA);
  world.AddDynamicReflection(a1, nullptr);
  EXPECT_EQ(world.GetDynamicReflectionCount(), 3);
  EXPECT_EQ(world.FindDynamicReflection(a1), &bikeA);
  EXPECT_EQ(world.FindDynamicReflection(a2), &bikeA);
  EXPECT_EQ(world.FindDynamicReflection(b), &bikeB);
  EXPECT_EQ(a1->GetRefCount(), 2);
  world.RemoveDynamicReflection(&bikeA);
  EXPECT_EQ(world.GetDynamicReflectionCount(), 1);
  EXPECT_EQ(world.FindDynamicReflection(a1), nullptr);
  EXPECT_EQ(world.FindDynamicReflection(b), &bikeB);
  EXPECT_EQ(a1->GetRefCount(), 1);
  a1->Release();
  a2->Release();
  // The world still holds b: it lets go when it goes.
  const int held = b->GetRefCount();
  b->AddRef();
  {
    RenderLib::Base3dWorld other;
    other.AddDynamicReflection(b, &bikeB);
    EXPECT_EQ(b->GetRefCount(), held + 2);
  }
  EXPECT_EQ(b->GetRefCount(), held + 1);
  world.RemoveDynamicReflection(&bikeB);
  EXPECT_EQ(b->GetRefCount(), held);
  b->Release();
  b->Release();
}

}  // namespace renderlib_tests
