// A vehicle built from its catalog entry: wheels, suspensions and steering wheels, the body's mass,
// and its physics object in a world that simulates rigid bodies (made once, added once, filtered by
// the vehicle's collision switches).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/data/CollisionShapeProperties.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/tests/TerrainTestSupport.h"
#include "physics/wheels/Suspension.h"
#include "physics/world/World.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace vehicle_build_tests {

using namespace Physics;

// Fixture for tests that read catalog entries. The catalog is a singleton, so entries loaded by
// one test would otherwise still be there in the next. A test that does not call LoadCatalog
// relies on it being empty.
class VehicleBuildTest : public xmltest::XmlFolderTest {
 protected:
  void TearDown() override {
    VehiclePropertiesCatalog::GetInstance().Clear();
    XmlFolderTest::TearDown();
  }
  // Wraps the entries in the collection element, writes them as a file and loads that file. A
  // failed ASSERT leaves this helper but not the test that called it, which then runs on with
  // whatever the catalog holds.
  void LoadCatalog(const std::string& entries) {
    ASSERT_TRUE(MakeImage("Data/Physics/VehicleProperties.xml",
                          "<VehiclePropertiesCollection>" + entries + "</VehiclePropertiesCollection>"));
    ASSERT_TRUE(VehiclePropertiesCatalog::GetInstance().Load("Data/Physics/VehicleProperties.xml"));
  }
};

// The order matters: MX250 comes first and is therefore what an unknown id falls back to. It is
// also the sole entry with a collision shape, which the physics object tests depend on. The wheel
// counts 2, 4 and 3 stand for a bike, a car and neither.
const char* const kEntries =
    "<vehicle numWheels=\"2\"><physics id=\"MX250\" collisionBehaviourType=\"1024\">"
    "<collisionShapeProperties type=\"Box\"/></physics></vehicle>"
    "<vehicle numWheels=\"4\"><physics id=\"Buggy\"/></vehicle>"
    "<vehicle numWheels=\"3\"><physics id=\"Trike\"/></vehicle>";

TEST_F(VehicleBuildTest, WheelsSuspensionsAndSteeringFollowTheEntry) {
  LoadCatalog(kEntries);
  // One expected vehicle. Slots of kinds beyond the wheel count stay null and are not read,
  // because the loop below stops at wheels.
  struct Case {
    const char* id;
    KIV::uint32 wheels;
    const char* kinds[4];
    int steering;
  };
  const Case cases[] = {
      {"MX250", 2, {"BikeFork", "BikeSwingArm"}, 1},
      {"Buggy", 4, {"CarVerticalSuspension", "CarVerticalSuspension", "CarVerticalSuspension", "CarVerticalSuspension"}, 2},
      {"NoSuchBike", 2, {"BikeFork", "BikeSwingArm"}, 1},  // the first entry
      {"Trike", 0, {}, 0},                                  // neither a bike nor a car
  };
  for (const Case& c : cases) {
    Vehicle vehicle{CObjectId(c.id)};
    // The three counts are asserted, not just expected, because the loops below use them as index
    // limits.
    ASSERT_EQ(vehicle.GetNumWheels(), c.wheels) << c.id;
    ASSERT_EQ(vehicle.GetNumSuspensions(), static_cast<int>(c.wheels)) << c.id;
    ASSERT_EQ(vehicle.GetNumSteeringWheels(), c.steering) << c.id;
    for (KIV::uint32 i = 0; i < c.wheels; ++i) {
      Suspension* suspension = vehicle.GetSuspension(static_cast<int>(i));
      EXPECT_EQ(suspension->GetClassID(), CObjectId(c.kinds[i])) << c.id << " " << i;
      EXPECT_EQ(suspension->GetWheel(), vehicle.GetWheel(i));
      EXPECT_EQ(vehicle.GetWheel(i)->m_vehicle, &vehicle);
      // Even wheel indices steer. On the bike that is wheel 0; on the car it is wheels 0 and 2,
      // while 1 and 3 do not.
      EXPECT_EQ(vehicle.GetWheel(i)->m_bIsSteering, i == 0 || i == 2) << c.id << " " << i;
    }
    // Steering slots are packed: slot 0 is wheel 0 and slot 1 is wheel 2, hence the factor of two.
    for (int s = 0; s < c.steering; ++s) EXPECT_EQ(vehicle.GetSteeringWheel(s), vehicle.GetWheel(2 * s));
  }
  Vehicle bike{CObjectId("MX250")};
  // Neither number appears in the entry's XML, so a change to the built-in suspension geometry
  // shows up here.
  EXPECT_FLOAT_EQ(bike.GetSuspension(1)->GetGeometry().rake, -0.463f);
  EXPECT_FLOAT_EQ(bike.GetSuspension(0)->GetGeometry().handleToChassisOffset.z, 1.115f);
}

// Runs a vehicle with no catalog entry through placing and one whole step, so that none of these
// calls may take a wheel, an entry or a world for granted.
TEST_F(VehicleBuildTest, WithoutCatalogTheVehicleHasNoWheelsAndStillSteps) {
  Vehicle vehicle{CObjectId("MX250")};
  EXPECT_EQ(vehicle.GetNumWheels(), 0u);
  EXPECT_EQ(vehicle.GetNumSuspensions(), 0);
  EXPECT_EQ(vehicle.GetCatalogEntry(), nullptr);
  Vehicle::DataProperties data;
  vehicle.ApplyProperties(data);
  vehicle.ResetState();
  vehicle.PlaceOnGround({0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  vehicle.PreStep();
  vehicle.ApplyForces();
  vehicle.IntegrateStep(1.0f / 60.0f, true);
  vehicle.PostStep();
  // With no wheels the condition holds vacuously: true here does not mean that anything touches
  // the ground.
  EXPECT_TRUE(vehicle.AreAllWheelsOnGround());
  EXPECT_EQ(vehicle.GetPhysicsObject(), nullptr);
}

TEST_F(VehicleBuildTest, MassAndInertiaMustBePositive) {
  Vehicle vehicle{CObjectId("MX250")};
  EXPECT_TRUE(vehicle.SetMassAndInertia(100.0f, {10.0f, 20.0f, 5.0f}));
  // The inverses are stored along with the values: 1 / 100 = 0.01 for the mass and 1 / 5 = 0.2 for
  // the inertia about z.
  EXPECT_FLOAT_EQ(vehicle.m_reference.m_inverseMass, 0.01f);
  EXPECT_FLOAT_EQ(vehicle.m_reference.m_inverseInertia.z, 0.2f);
  // One triple holds a zero and the other a negative component, neither of which has a usable
  // inverse. The mass of 50 is valid by itself, so storing it before the inertia is checked would
  // show in the mass expected below.
  for (const KIV::GVector3& inertia : {KIV::GVector3{0.0f, 1.0f, 1.0f}, KIV::GVector3{1.0f, -1.0f, 1.0f}}) {
    EXPECT_FALSE(vehicle.SetMassAndInertia(50.0f, inertia));
  }
  EXPECT_FALSE(vehicle.SetMassAndInertia(0.0f, {1.0f, 1.0f, 1.0f}));
  EXPECT_FLOAT_EQ(vehicle.m_reference.m_mass, 100.0f) << "kept";
  // Still 1 / 10 from the accepted call: a refused call leaves the inertia as it was, too.
  EXPECT_FLOAT_EQ(vehicle.m_reference.m_inverseInertia.x, 0.1f);
}

// A world that simulates rigid bodies and records what the vehicle asks of it.
class RecordingWorld : public World {
 public:
  // Sets the running flag by hand, since the base gets the same empty arguments as the plain World
  // of the last test, where the vehicle receives no object.
  RecordingWorld() : World(nullptr, nullptr, 0) { m_running = 1; }
  // Keeps the last values it was given so that tests can read them back. The filter getters return
  // what the world's two filter methods stored, and a followerTriangle of -1 means that none has
  // been set.
  struct FilteredObject : Object {
    void ApplyProperties(const ObjectProperties& record) override { mass = record.mass; }
    void SetFollowerTriangle(int index) override { followerTriangle = index; }
    uint16_t GetFilterGroup() const override { return group; }
    uint16_t GetFilterMask() const override { return mask; }
    float mass = 0.0f;
    uint16_t group = 0, mask = 0;
    int followerTriangle = -1;
  };
  // Counts the shapes and hands a new one to the caller without keeping a pointer to it.
  CollisionShape* CreateCollisionShape(const CollisionShapeProperties&, float parameter) override {
    ++shapes;
    shapeParameter = parameter;
    return MemNew<CollisionShape>();
  }
  // Remembers which state the object is to be bound to. The mass is copied here because creation
  // does not go through ApplyProperties, which sets it on later applications.
  Object* CreateObject(const ObjectProperties& record, CIReference* state) override {
    ++objects;
    boundState = state;
    auto* object = MemNew<FilteredObject>();
    object->mass = record.mass;
    return object;
  }
  // Every mask bit starts set, so a bit absent from an object's mask afterwards was taken out by
  // the vehicle and not by this world.
  void ComputeCollisionFilter(Object&, uint16_t& group, uint16_t& mask) override {
    group = 1;
    mask = 0xFFFF;
  }
  // The casts here and in SetObjectFilter hold because CreateObject makes nothing but
  // FilteredObject.
  void AddObjectWithFilter(Object& object, uint16_t group, uint16_t mask, bool report) override {
    ++added;
    reports = report;
    static_cast<FilteredObject&>(object).group = group;
    static_cast<FilteredObject&>(object).mask = mask;
  }
  // Counted apart from adding, so that a test can tell a filter changed later from the one the
  // object joined with.
  void SetObjectFilter(Object& object, uint16_t group, uint16_t mask) override {
    ++filterChanges;
    static_cast<FilteredObject&>(object).group = group;
    static_cast<FilteredObject&>(object).mask = mask;
  }
  // Counts the request but does not delete the object; its lifetime is not the world's business
  // here.
  bool RemoveObject(Object&) override {
    ++removed;
    return true;
  }
  int shapes = 0, objects = 0, added = 0, removed = 0, filterChanges = 0;
  float shapeParameter = 0.0f;
  bool reports = false;
  CIReference* boundState = nullptr;
};

TEST_F(VehicleBuildTest, PhysicsObjectIsMadeOnceAndAddedOnce) {
  LoadCatalog(kEntries);
  // Declared before the vehicle and outside its block, so the world outlives it and can still be
  // asked what the vehicle's destruction did.
  RecordingWorld world;
  {
    Vehicle vehicle{CObjectId("MX250")};
    vehicle.SetWorld(&world, nullptr);
    Vehicle::DataProperties data;
    data.m_vehicle.fMass = 98.0f;
    vehicle.ApplyProperties(data);
    auto* object = static_cast<RecordingWorld::FilteredObject*>(vehicle.GetPhysicsObject());
    ASSERT_NE(object, nullptr);
    // Compares addresses, not values: the object is bound to the vehicle's own state, not to a
    // copy of it.
    EXPECT_EQ(world.boundState, &vehicle.m_reference);
    EXPECT_FLOAT_EQ(world.shapeParameter, -10000.0f);
    EXPECT_TRUE(world.reports);
    EXPECT_EQ(object->group, Vehicle::kVehicleGroup);
    EXPECT_EQ(object->mask & Vehicle::kTerrainBit, 0) << "the entry keeps the body off the terrain";
    EXPECT_TRUE(vehicle.CollidesWithVehicles());

    // Applying again and adding again must both find the existing object, so the three counters
    // stay at 1 while the mass goes from 98 to 120. As CreateObject ran once, the new mass can
    // only have come through the object's ApplyProperties.
    data.m_vehicle.fMass = 120.0f;
    vehicle.ApplyProperties(data);
    vehicle.AddToWorld();
    EXPECT_EQ(world.objects, 1);
    EXPECT_EQ(world.shapes, 1);
    EXPECT_EQ(world.added, 1);
    EXPECT_FLOAT_EQ(object->mass, 120.0f) << "a second application refreshes the object";

    vehicle.SetCollisionsBetweenVehicles(true);
    EXPECT_EQ(world.filterChanges, 0) << "the current value does not touch the world";
    vehicle.SetCollisionsBetweenVehicles(false);
    EXPECT_EQ(world.filterChanges, 1);
    EXPECT_FALSE(vehicle.CollidesWithVehicles());

    EXPECT_EQ(vehicle.RemoveFromWorld(), 1);
    EXPECT_EQ(vehicle.RemoveFromWorld(), 0) << "not in the world: nothing";
    EXPECT_EQ(world.removed, 1);
  }
  EXPECT_EQ(world.removed, 1) << "a vehicle out of the world does not leave it again";

  // An entry without a shape description gets no object at all.
  Vehicle buggy{CObjectId("Buggy")};
  buggy.SetWorld(&world, nullptr);
  Vehicle::DataProperties data;
  data.m_vehicle.fMass = 500.0f;
  buggy.ApplyProperties(data);
  EXPECT_EQ(buggy.GetPhysicsObject(), nullptr);
  EXPECT_TRUE(buggy.IsInWorld()) << "the vehicle itself joins";
  // The one object counted is still the bike's, so the buggy asked for none.
  EXPECT_EQ(world.objects, 1);
}

// Suspended, a body meets no other vehicle whatever its switch says, also when it comes back into the
// world; lifted, the switch holds again, as set meanwhile.
TEST_F(VehicleBuildTest, SuspendedCollisionsBetweenVehiclesKeepTheSwitchForWhenTheyAreLifted) {
  LoadCatalog(kEntries);
  RecordingWorld world;
  Vehicle vehicle{CObjectId("MX250")};
  vehicle.SetWorld(&world, nullptr);
  Vehicle::DataProperties data;
  data.m_vehicle.fMass = 98.0f;
  vehicle.ApplyProperties(data);
  ASSERT_NE(vehicle.GetPhysicsObject(), nullptr);
  // The switch and the suspension are two separate states. In the combinations checked below,
  // vehicles collide only when the switch is on and the suspension is lifted.
  vehicle.SuspendCollisionsBetweenVehicles(true);
  EXPECT_FALSE(vehicle.CollidesWithVehicles());
  EXPECT_TRUE(vehicle.m_enableCollisionsBetweenVehicles) << "the switch is kept";
  vehicle.SetCollisionsBetweenVehicles(true);
  EXPECT_FALSE(vehicle.CollidesWithVehicles()) << "switched on while suspended";
  // Joining the world again sets a filter through AddObjectWithFilter instead of SetObjectFilter,
  // so the suspension has to be respected on that path as well.
  EXPECT_EQ(vehicle.RemoveFromWorld(), 1);
  vehicle.AddToWorld();
  EXPECT_FALSE(vehicle.CollidesWithVehicles()) << "back in the world while suspended";
  vehicle.SuspendCollisionsBetweenVehicles(false);
  EXPECT_TRUE(vehicle.CollidesWithVehicles());

  // Switched off while suspended, the body stays off when lifted.
  vehicle.SuspendCollisionsBetweenVehicles(true);
  vehicle.SetCollisionsBetweenVehicles(false);
  // Taken after the switch went off, because the steps before may have changed the filter. Lifting
  // the suspension then leaves the same filter, and the world must not be called for it.
  const int changes = world.filterChanges;
  vehicle.SuspendCollisionsBetweenVehicles(false);
  EXPECT_FALSE(vehicle.CollidesWithVehicles());
  EXPECT_EQ(world.filterChanges, changes) << "the filter already says so";
  EXPECT_EQ(vehicle.RemoveFromWorld(), 1);
}

// An element that records how the vehicle was moved.
struct MoveRecorder : VehicleElement {
  // Copies both arguments, so the test can examine them after SetTransform has returned.
  void OnVehicleMoved(const KIV::GMatrix& d, const KIV::GVector3& old) override {
    delta = d;
    oldPosition = old;
    ++moves;
  }
  KIV::GMatrix delta;
  KIV::GVector3 oldPosition;
  int moves = 0;
};

TEST(VehicleMoves, SetTransformTellsTheElementsHowTheBodyMoved) {
  Vehicle vehicle{CObjectId("MX250")};
  auto* recorder = MemNew<MoveRecorder>();
  // The recorder goes straight into the list without a record, and the test leaves its deletion to
  // the vehicle.
  ASSERT_TRUE(vehicle.m_elements.PushBack(recorder));
  vehicle.m_reference.m_position = {1.0f, 2.0f, 3.0f};
  // The position was written directly, so the state is refreshed before SetTransform derives the
  // move from the old pose.
  vehicle.m_reference.Refresh();
  // A quarter turn about y and a move to (10, 0, 0).
  const float h = std::sqrt(0.5f);
  // Half of a quarter turn is 45 degrees, whose sine and cosine are both sqrt(0.5); they go into
  // the y and w components.
  vehicle.SetTransform({10.0f, 0.0f, 0.0f}, KIV::GQuaternion{0.0f, h, 0.0f, h}, {0.0f, 0.0f, 4.0f});
  EXPECT_EQ(recorder->moves, 1);
  EXPECT_FLOAT_EQ(recorder->oldPosition.z, 3.0f);
  EXPECT_FLOAT_EQ(vehicle.m_reference.m_linearVelocity.z, 4.0f);
  // A point one metre ahead of the old body lands one metre along the new forward axis.
  const KIV::GVector3 ahead{1.0f, 2.0f, 4.0f};
  const KIV::GMatrix& d = recorder->delta;
  KIV::GVector3 moved;
  // The point is multiplied as a row vector: rows 0 to 2 of the matrix turn it and row 3 adds the
  // translation. The old body stood unturned at (1, 2, 3), so (1, 2, 4) is one metre ahead, and it
  // should land at (10, 0, 0) plus the new forward axis.
  moved.x = ahead.x * d.m[0][0] + ahead.y * d.m[1][0] + ahead.z * d.m[2][0] + d.m[3][0];
  moved.y = ahead.x * d.m[0][1] + ahead.y * d.m[1][1] + ahead.z * d.m[2][1] + d.m[3][1];
  moved.z = ahead.x * d.m[0][2] + ahead.y * d.m[1][2] + ahead.z * d.m[2][2] + d.m[3][2];
  const KIV::GVector3& forward = vehicle.m_reference.GetAxis(2);
  EXPECT_NEAR(moved.x, 10.0f + forward.x, 1e-5f);
  EXPECT_NEAR(moved.y, forward.y, 1e-5f);
  EXPECT_NEAR(moved.z, forward.z, 1e-5f);
  // Rules out a turn that was dropped altogether: with forward still along z, the three checks
  // above would pass as well. The absolute value leaves the direction of the turn open.
  EXPECT_NEAR(std::fabs(forward.x), 1.0f, 1e-5f);
}

TEST(VehicleMoves, SeedRandomNeverStoresTheGeneratorsZero) {
  Vehicle vehicle{CObjectId("MX250")};
  KIV::int32 generator = 42;
  // Both generators start from the same state. SeedRandom advances one and NextInt, inside the
  // first check, the other, so equal ends show that the same draws were made.
  KIV::int32 copy = 42;
  vehicle.SeedRandom(generator);
  EXPECT_EQ(vehicle.m_sData.iRandSeed, Ran0Random::NextInt(copy));
  EXPECT_EQ(generator, copy);
}

// Switching terrain collision on pushes the hull out of the ground and hands the wheels' contacts
// over to the physics object.
TEST_F(VehicleBuildTest, TerrainCollisionSwitchedOnPushesTheHullOutOfTheGround) {
  // The lower hull vertex lies at y = -0.3, which fixes the push expected at the end of this test.
  LoadCatalog(
      "<vehicle numWheels=\"2\"><physics id=\"MX250\" collisionBehaviourType=\"1024\">"
      "<collisionShapeProperties type=\"ConvexHull\"><vertices>0,0.5,0</vertices><vertices>0,-0.3,1</vertices>"
      "</collisionShapeProperties></physics></vehicle>");
  terraintest::ResetCatalogue();
  CZL_AdjMap map;
  ASSERT_TRUE(terraintest::LoadMesh(map, terraintest::GridMesh(4, 4, 1.0f, terraintest::Flat)));
  RecordingWorld world;
  Vehicle vehicle{CObjectId("MX250")};
  vehicle.SetWorld(&world, nullptr);
  // Gives wheel 0 the terrain to follow; its triangle is what the object is later told to start
  // from.
  vehicle.GetWheel(0)->AttachTerrainFollower(&map);
  Vehicle::DataProperties data;
  data.m_vehicle.fMass = 98.0f;
  vehicle.ApplyProperties(data);
  auto* object = static_cast<RecordingWorld::FilteredObject*>(vehicle.GetPhysicsObject());
  ASSERT_NE(object, nullptr);
  vehicle.ResetState();
  EXPECT_EQ(world.filterChanges, 0) << "off the terrain as the entry says";

  // Edits the loaded entry in place. The vehicle has to consult it again at the next ResetState,
  // without its properties being applied anew.
  vehicle.GetCatalogEntry()->physics.collisionBehaviourType = 0;
  const float y = vehicle.m_reference.m_position.y;
  // The bike rode on, off the terrain, to another triangle than the object's follower last saw.
  vehicle.GetWheel(0)->GetTerrainFollower()->Locate({2.5f, 0.0f, 2.5f});
  const int under = vehicle.GetWheel(0)->GetTerrainFollower()->GetTriangleIndex();
  ASSERT_GE(under, 0);
  // Put back to -1 so that the triangle checked below must have been handed over by the following
  // ResetState.
  object->followerTriangle = -1;
  vehicle.ResetState();
  EXPECT_EQ(world.filterChanges, 1);
  EXPECT_NE(object->mask & Vehicle::kTerrainBit, 0);
  EXPECT_EQ(object->followerTriangle, under) << "the object's terrain contacts start under wheel 0";
  // The object stands at the identity: its lowest hull point is 0.3 m under the flat ground.
  EXPECT_NEAR(vehicle.m_reference.m_position.y - y, 0.3f, 1e-4f);
  vehicle.ResetState();
  EXPECT_EQ(world.filterChanges, 1) << "nothing to switch";
  // The fixture's TearDown clears the vehicle catalog but not this singleton, so the test drops it
  // itself.
  KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
}

// In a world without rigid bodies, applying properties neither makes an object nor joins the
// world, yet AddToWorld still does the latter. The second AddToWorld shows that repeating it does
// no harm.
TEST(VehicleWorld, WithoutRigidBodiesThereIsNoObject) {
  World world(nullptr, nullptr, 0);
  Vehicle vehicle{CObjectId("MX250")};
  vehicle.SetWorld(&world, nullptr);
  Vehicle::DataProperties data;
  vehicle.ApplyProperties(data);
  EXPECT_EQ(vehicle.GetPhysicsObject(), nullptr);
  EXPECT_FALSE(vehicle.IsInWorld());
  vehicle.AddToWorld();
  vehicle.AddToWorld();
  EXPECT_TRUE(vehicle.IsInWorld());
  // The result tells whether an object was taken out, not whether the vehicle was in the world: it
  // was, and still 0 comes back.
  EXPECT_EQ(vehicle.RemoveFromWorld(), 0);
  EXPECT_FALSE(vehicle.IsInWorld());
}

}  // namespace vehicle_build_tests
