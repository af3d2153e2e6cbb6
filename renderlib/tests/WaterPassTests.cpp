// The water surfaces: which objects the simulation takes, the surface chosen under the rider, and
// the one-frame hand-over from simulation to draw.
#include <gtest/gtest.h>

#include <memory>

#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/WaterMesh.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/passes/WaterPasses.h"
#include "renderlib/scene/SceneEnvSettings.h"

namespace water_pass_tests {

using namespace RenderLib;

// Deleter for reference-counted engine objects: it gives back one reference instead of deleting,
// so an object that a section or another object still holds lives on.
template <class T>
struct Released {
  void operator()(T* object) const {
    if (object != nullptr) object->Release();
  }
};
template <class T>
using Ref = std::unique_ptr<T, Released<T>>;

// Builds an object with a water controller over the rectangle from (x0, z0) to (x1, z1). The local
// controller reference ends with this function, so afterwards the controller lives by the pond's
// hold on it.
Ref<KIV::CObject3d> Pond(float x0, float z0, float x1, float z1, float value) {
  Ref<KIV::CObject3d> pond(KIV::NewObject<KIV::CObject3d>("pond"));
  Ref<KIV::WaterMeshController> controller(KIV::NewObject<KIV::WaterMeshController>());
  controller->SetArea(x0, z0, x1, z1, value);
  pond->SetController(controller.get());
  return pond;
}

// The cast is unchecked and rests on the class id asked for, so call this only on objects made by
// Pond.
KIV::WaterMeshController* Water(const KIV::CObject3d* object) {
  return static_cast<KIV::WaterMeshController*>(object->GetController(KIV::WaterMeshController::kClassId));
}

class WaterPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No test writes this file and the result is not looked at. What the tests need is the
    // environment record, which the next line insists on before it is written to.
    world.LoadConfiguration("NoSuchWorld.xml", nullptr, nullptr, 1);
    ASSERT_NE(world.GetEnvironment(), nullptr);
    SWaterSimulation& water = world.GetEnvironment()->PerformanceData.WaterSimulation;
    water.EnableSimulation = true;
    water.MaxWaveDepth = -0.3f;
    water.MaxWaveHeight = 0.4f;
    pass.Initialize(nullptr, &world);
    pass.SetMask(3);
  }
  // Declared before the pass, so it is destroyed after it: the pass was given a pointer to this
  // world in Initialize.
  Base3dWorld world{"W"};
  WaterInteractionRenderSection pass;
};

TEST_F(WaterPassTest, OnlySurfacesJoinTheSimulationAndOnlyWhenItIsOn) {
  Ref<KIV::CObject3d> rock(KIV::NewObject<KIV::CObject3d>("rock"));
  Ref<KIV::CObject3d> pond = Pond(0, 0, 10, 10, 1.0f);
  // The rock is accepted as well, so AddObject's answer does not tell water from other objects;
  // only the water count does.
  ASSERT_TRUE(pass.AddObject(rock.get()));
  ASSERT_TRUE(pass.AddObject(pond.get()));
  EXPECT_EQ(pass.GetWaterCount(), 1);
  // The wave limits set in SetUp reach the controller when its object is added.
  EXPECT_FLOAT_EQ(Water(pond.get())->GetMaxWaveDepth(), -0.3f);
  EXPECT_FLOAT_EQ(Water(pond.get())->GetMaxWaveHeight(), 0.4f);

  WaterInteractionRenderSection off;
  world.GetEnvironment()->PerformanceData.WaterSimulation.EnableSimulation = false;
  off.Initialize(nullptr, &world);
  Ref<KIV::CObject3d> other = Pond(0, 0, 10, 10, 1.0f);
  ASSERT_TRUE(off.AddObject(other.get())) << "still drawn as a plain object";
  EXPECT_EQ(off.GetWaterCount(), 0);
  EXPECT_FALSE(off.HasWaterObjects());
  // Both sections are emptied while the test still holds its references, which end before the
  // fixture's pass does.
  pass.RemoveAll();
  off.RemoveAll();
}

TEST_F(WaterPassTest, TheSurfaceUnderTheRiderIsSimulatedAndDrawnTheFrameAfter) {
  Ref<KIV::CObject3d> wide = Pond(-50, -50, 50, 50, 5.0f);
  Ref<KIV::CObject3d> puddle = Pond(0, 0, 4, 4, 1.0f);
  ASSERT_TRUE(pass.AddObject(wide.get()));
  ASSERT_TRUE(pass.AddObject(puddle.get()));
  Ref<KIV::CObject3d> rider(KIV::NewObject<KIV::CObject3d>("rider"));
  // The translation is in the last row, so the rider stands at x 2, z 2: inside the puddle (0 to
  // 4) and inside the wide pond (-50 to 50).
  const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 2, 1};
  rider->SetLocalMatrix(at);

  // Both see the rider; the puddle ranks first. Its mesh is not ready yet: nothing is simulated.
  pass.SelectWaterObject(rider.get(), 1.0f);
  EXPECT_EQ(pass.GetSimulated(), puddle.get());
  EXPECT_EQ(Water(puddle.get())->GetUpdateCount(), 0);
  // The hand-over: the surface chosen above becomes the one to draw and its mesh gets prepared,
  // which lets the next selection simulate it.
  pass.Refresh();
  EXPECT_EQ(pass.GetRendered(), puddle.get());
  EXPECT_TRUE(Water(puddle.get())->IsMeshPrepared());
  KIV::CRenderDevice device;
  pass.Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.0f);
  EXPECT_EQ(pass.GetSurfacesDrawn(), 1);
  EXPECT_EQ(puddle->GetFlags() & KIV::CObject3d::kFlagHidden, 0u) << "hidden only for the base draw";

  // Next frame the wheels reach the prepared puddle.
  const float wheel[3] = {2.5f, 0.0f, 2.0f};
  pass.AddWheelPosition(wheel);
  pass.SelectWaterObject(rider.get(), 2.0f);
  EXPECT_EQ(Water(puddle.get())->GetUpdateCount(), 1);
  // Three floats are the one wheel added above.
  EXPECT_EQ(Water(puddle.get())->GetWheelPositions().size(), 3u);

  // The rider rides out of the puddle onto the wide pond: the puddle's wheels are reset.
  pass.Refresh();
  // At x 30, z 30 the rider is outside the puddle but still inside the wide pond.
  const float away[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 30, 0, 30, 1};
  rider->SetLocalMatrix(away);
  pass.SelectWaterObject(rider.get(), 3.0f);
  EXPECT_EQ(pass.GetSimulated(), wide.get());
  EXPECT_EQ(Water(puddle.get())->GetResetCount(), 1);
  pass.RemoveAll();
}

}  // namespace water_pass_tests
