// The headless render world: its load paths, termination and dynamic reflections.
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
  // The world is declared before the matrices, so it is destroyed after them. By then the removals
  // below have emptied its list, and it keeps no pointer to a dead matrix.
  RenderLib::Base3dWorld world;
  RenderLib::CThreadReflectionMatrix bikeA, bikeB;
  KIV::CObject3d* a1 = KIV::NewObject<KIV::CObject3d>("A1");
  KIV::CObject3d* a2 = KIV::NewObject<KIV::CObject3d>("A2");
  KIV::CObject3d* b = KIV::NewObject<KIV::CObject3d>("B");
  // The two objects of bikeA are added on either side of b, so removing by matrix must find both
  // and leave the one added between them.
  EXPECT_EQ(world.AddDynamicReflection(a2, &bikeA), 0);
  world.AddDynamicReflection(b, &bikeB);
  world.AddDynamicReflection(a1, &bikeA);
  world.AddDynamicReflection(a1, &bikeB);  // a second matrix for an object is ignored
  // A null object or a null matrix adds no entry: six calls leave a count of 3.
  world.AddDynamicReflection(nullptr, &bikeA);
  world.AddDynamicReflection(a1, nullptr);
  EXPECT_EQ(world.GetDynamicReflectionCount(), 3);
  EXPECT_EQ(world.FindDynamicReflection(a1), &bikeA);
  EXPECT_EQ(world.FindDynamicReflection(a2), &bikeA);
  EXPECT_EQ(world.FindDynamicReflection(b), &bikeB);
  // One reference is from creation and one is the world's. The ignored second add of a1 took none.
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
  // The extra reference keeps b alive for the counts below. With held at 2 it makes 3, the other
  // world makes 4, that world's end gives 3, and the removal gives 2, which the two releases
  // return.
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
