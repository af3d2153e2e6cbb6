// A wheel's size and mounts measured from the named objects of its graphic item: a car's around its
// brake, a bike's on its fork or swing arm.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gclib/component/GraphicItem.h"
#include "gclib/component/WheelItemLink.h"
#include "kiv/render/RenderObjects.h"
#include "physics/wheels/Suspension.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace {

// A wheel item with objects tagged by name, each at a position and optionally with a box.
class WheelItemFixture {
 public:
  // Releases once each object that Add created. A destructor's body runs before the members are
  // destroyed, so m_item still exists while these references are dropped.
  ~WheelItemFixture() {
    for (KIV::CObject3d* object : m_objects) object->Release();
  }
  KIV::CObject3d* Add(const char* name, float x, float y, float z) {
    auto* object = KIV::NewObject<KIV::CObject3d>(name);
    // An identity rotation with the position in the last four numbers, so Add places an object
    // without turning it. A test that needs a tilt must replace the whole matrix.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    object->SetLocalMatrix(m);
    m_item.AddObject(object, name, nullptr, 0);
    m_objects.push_back(object);
    return object;
  }
  // The box is centred on an object at the origin, so half its height is the radius a test
  // expects: a height of 0.6 runs from -0.3 to 0.3 and gives 0.3.
  void AddBox(const char* name, float width, float height) {
    KIV::CObject3d* object = Add(name, 0.0f, 0.0f, 0.0f);
    const float minimum[3] = {-width * 0.5f, -height * 0.5f, -0.1f};
    const float maximum[3] = {width * 0.5f, height * 0.5f, 0.1f};
    object->SetLocalBoundingBox(minimum, maximum);
  }
  GCLib::GraphicItem m_item;

 private:
  std::vector<KIV::CObject3d*> m_objects;
};

void ExpectVector(const KIV::GVector3& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-5f) << what;
  EXPECT_NEAR(v.y, y, 1e-5f) << what;
  EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

// The brake stands at y 0.3 and the handle is expected 0.03 higher, at 0.33, with x and z taken
// over unchanged. The expected arm of 0.1 equals the x of the TYRE object.
TEST(CarWheelGeometry, TheDimensionBoxGivesRadiusAndWidthAndTheBrakePlacesTheHandle) {
  WheelItemFixture wheel;
  wheel.AddBox("DUMMY_DIMENSION_WHEEL", 0.25f, 0.6f);
  wheel.Add("BRAKE", 0.7f, 0.3f, 1.2f);
  wheel.Add("TYRE", 0.1f, 0.0f, 0.0f);
  Physics::WheelGeometry geometry;
  WheelItemLink link;
  CZL_BaseVehicleManager::FillCarWheelGeometry(&wheel.m_item, geometry, nullptr, link);
  EXPECT_NEAR(geometry.radius, 0.3f, 1e-6f);
  EXPECT_NEAR(geometry.width, 0.25f, 1e-6f);
  EXPECT_NEAR(link.m_fRadius, 0.3f, 1e-6f);
  ExpectVector(geometry.handleToChassisOffset, 0.7f, 0.33f, 1.2f, "handle 0.03 above the brake");
  ExpectVector(geometry.suspensionToHandleOffset, 0.0f, 0.03f, 0.0f, "brake to handle");
  // Compared exactly, because -1 marks a travel that was not measured and is not the result of a
  // calculation.
  EXPECT_EQ(geometry.maxCompression, -1.0f) << "no compression objects";
  EXPECT_NEAR(geometry.armLength, 0.1f, 1e-6f);
  EXPECT_NEAR(geometry.rake, 0.0f, 1e-6f) << "an upright brake";
}

TEST(CarWheelGeometry, CompressionObjectsGiveTheHandleHeightAndTheTravel) {
  WheelItemFixture wheel;
  wheel.AddBox("DUMMY_DIMENSION_WHEEL", 0.25f, 0.6f);
  wheel.Add("BRAKE", 0.7f, 0.3f, 1.2f);
  wheel.Add("MAX_COMPRESSION", 0.7f, 0.35f, 1.2f);
  wheel.Add("MIN_COMPRESSION", 0.7f, 0.2f, 1.2f);
  wheel.Add("TYRE", 0.0f, 0.0f, 0.0f);
  Physics::WheelGeometry geometry;
  WheelItemLink link;
  CZL_BaseVehicleManager::FillCarWheelGeometry(&wheel.m_item, geometry, nullptr, link);
  EXPECT_NEAR(geometry.handleToChassisOffset.y, 0.35f, 1e-6f);
  EXPECT_NEAR(geometry.maxCompression, 0.15f, 1e-5f);
  ExpectVector(geometry.suspensionToHandleOffset, 0.0f, 0.05f, 0.0f, "brake to handle");
}

// The same item is measured under three suspension types, so differing results come from the type
// passed in and not from the objects.
TEST(BikeWheelGeometry, AForkUsesTheSignedHubHeightAndASwingArmTheArmLength) {
  Physics::BikeFork fork;
  Physics::BikeSwingArm swingArm;
  Physics::CarVerticalSuspension strut;
  const struct {
    const Physics::Suspension* suspension;
    float arm;
    const char* what;
  } cases[] = {{&fork, -0.4f, "fork"},
               {&swingArm, std::sqrt(0.4f * 0.4f + 0.2f * 0.2f), "swing arm"},
               {&strut, 0.0f, "neither: the arm stays"}};
  for (const auto& c : cases) {
    // A fresh item, geometry and link for each case, so that a field one suspension fills cannot
    // hide that the next leaves it alone.
    WheelItemFixture wheel;
    wheel.Add("TYRE", 0.05f, -0.4f, 0.2f);
    wheel.Add("HANDLE", 0.02f, 0.9f, 0.6f);
    wheel.Add("RAKE", 0.03f, 0.5f, -0.4f);
    wheel.AddBox("RADIUS", 0.12f, 1.0f);
    Physics::WheelGeometry geometry;
    WheelItemLink link;
    CZL_BaseVehicleManager::FillBikeWheelGeometry(&wheel.m_item, geometry, c.suspension, link);
    // The TYRE object stands at x 0.05, yet an x of 0 is expected: the sideways offset is dropped
    // for the three types alike.
    ExpectVector(geometry.spokeToSuspensionOffset, 0.0f, -0.4f, 0.2f, c.what);
    ExpectVector(geometry.suspensionToHandleOffset, 0.0f, 0.0f, 0.0f, c.what);
    EXPECT_NEAR(geometry.armLength, c.arm, 1e-5f) << c.what;
    EXPECT_EQ(geometry.maxCompression, 0.0f) << c.what << ": the bike's travel is not measured";
    EXPECT_NEAR(geometry.radius, 0.5f, 1e-6f) << c.what;
    EXPECT_NEAR(link.m_fRadius, 0.5f, 1e-6f) << c.what;
    // Comparing addresses tells which case is running. The fork reads HANDLE and drops its x of
    // 0.02, while the swing arm reads RAKE and keeps its x of 0.03.
    if (c.suspension == &fork) ExpectVector(geometry.handleToChassisOffset, 0.0f, 0.9f, 0.6f, "fork handle, x 0");
    if (c.suspension == &swingArm) {
      ExpectVector(geometry.handleToChassisOffset, 0.03f, 0.5f, -0.4f, "pivot, x kept");
      EXPECT_EQ(geometry.rake, 0.0f);
    }
    // HANDLE and RAKE are both in the item, but a suspension that is neither fork nor swing arm
    // takes its offset from neither.
    if (c.suspension == &strut) ExpectVector(geometry.handleToChassisOffset, 0.0f, 0.0f, 0.0f, c.what);
  }
}

TEST(BikeWheelGeometry, AForkTakesTheRakeOfItsHandleAxis) {
  WheelItemFixture wheel;
  wheel.Add("TYRE", 0.0f, -0.4f, 0.2f);
  KIV::CObject3d* handle = wheel.Add("HANDLE", 0.0f, 0.9f, 0.6f);
  // The handle's z axis tilted 0.4 rad about x: pitch = asin(-z.y).
  const float s = std::sin(0.4f);
  const float c = std::cos(0.4f);
  // The third row is the z axis, (0, -sin 0.4, cos 0.4), so asin(-z.y) gives back 0.4. The
  // position is written again because this matrix replaces the one Add set.
  const float m[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0.9f, 0.6f, 1};
  handle->SetLocalMatrix(m);
  wheel.AddBox("RADIUS", 0.12f, 1.0f);
  Physics::BikeFork fork;
  Physics::WheelGeometry geometry;
  WheelItemLink link;
  CZL_BaseVehicleManager::FillBikeWheelGeometry(&wheel.m_item, geometry, &fork, link);
  EXPECT_NEAR(geometry.rake, 0.4f, 1e-5f);
}

TEST(BikeWheelGeometry, AMissingRequiredObjectLeavesItsFieldsAtTheirDefaults) {
  WheelItemFixture wheel;
  wheel.Add("TYRE", 0.0f, -0.4f, 0.2f);  // no "RADIUS", no "HANDLE"
  Physics::BikeFork fork;
  Physics::WheelGeometry geometry;
  WheelItemLink link;
  CZL_BaseVehicleManager::FillBikeWheelGeometry(&wheel.m_item, geometry, &fork, link);
  // The untouched defaults differ between the two outputs: the geometry's radius stays -1 while
  // the link's stays 1.
  EXPECT_EQ(geometry.radius, -1.0f);
  EXPECT_EQ(geometry.width, 0.1f);
  EXPECT_EQ(link.m_fRadius, 1.0f);
  ExpectVector(geometry.handleToChassisOffset, 0.0f, 0.0f, 0.0f, "no handle");
  // One missing object does not stop the rest: the arm still comes from the y of TYRE.
  EXPECT_NEAR(geometry.armLength, -0.4f, 1e-6f) << "the hub is still measured";
}

}  // namespace
