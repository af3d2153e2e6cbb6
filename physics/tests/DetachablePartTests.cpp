// Detachable parts of the bike in the rigid-body world: the actions from every state, the
// observers, drag, separation, the sorted map, rigid moves with the vehicle, pose blending and the
// part blocks of the vehicle's states.
#include <gtest/gtest.h>

#include <cmath>

#include "net/BitStream.h"
#include "physics/bullet/BulletObject.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/tests/BikeTestSupport.h"
#include "physics/vehicle/DetachablePart.h"

namespace detachable_part_tests {

using namespace Physics;
using namespace physics_math;

class DetachCounter : public DetachablePartObserver {
 public:
  void OnPartDetached(const CObjectId& id) override {
    ++count;
    last = id;
  }
  int count = 0;
  CObjectId last;
};

// Loads a one-vehicle catalog with four parts, builds the bike from it and subscribes the counter.
// The parts differ in their two flags and in having a joint, and the tests pick them by id.
class DetachablePartTest : public biketest::BikeTest {
 protected:
  void SetUp() override {
    BikeTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // the code below would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    // The sample bike with a number plate (breakable and detachable), a fender (detachable only), a
    // sticker (neither) and a light without a joint.
    const char* part =
        "<detachablePart breakable=\"%s\" detachable=\"%s\"><physics id=\"%s\" mass=\"0.5\" inertia=\"0.01,0.01,0.01\">"
        "<collisionShapeProperties type=\"Box\" size=\"0.1,0.1,0.02\"/></physics>%s"
        "<dragProperties dragCoefficient=\"0.5\" minSpeedKmH=\"20\"/></detachablePart>";
    const char* hinge =
        "<constraint type=\"Hinge\" pivotInA=\"0,0.5,0.9\" pivotInB=\"0,0,0\" axisInA=\"1,0,0\" axisInB=\"1,0,0\"/>";
    std::string parts;
    char buffer[1024];
    // Each p points at a triple of id, breakable and detachable, which is why the arguments below
    // run p[1], p[2], p[0]. The light is recognised by the address of its array. It has the
    // plate's flags, so the missing hinge is the one thing that sets it apart.
    for (const char* const* p : {kPlate, kFender, kSticker, kLight}) {
      std::snprintf(buffer, sizeof buffer, part, p[1], p[2], p[0], p == kLight ? "" : hinge);
      parts += buffer;
    }
    // The catalog is a single instance shared by the tests of the process, so it is emptied before
    // the new one is loaded.
    Physics::VehiclePropertiesCatalog::GetInstance().Clear();
    ASSERT_TRUE(MakeImage("Catalog.xml",
                          ("<VehiclePropertiesCollection><vehicle numWheels=\"2\"><physics id=\"MX250\" type=\"Bike\" "
                           "collisionBehaviourType=\"1024\" mass=\"98\" inertia=\"12,14,6\"><collisionShapeProperties "
                           "type=\"Box\" size=\"0.5,0.7,1.8\"/></physics>" +
                           parts + "</vehicle></VehiclePropertiesCollection>")
                              .c_str()));
    ASSERT_TRUE(Physics::VehiclePropertiesCatalog::GetInstance().Load("Catalog.xml"));
    Build(true);
    // The sticker and the light count as well: a part that can't be detached, or has no joint,
    // still gets an entry in the map.
    ASSERT_EQ(Bike().GetDetachableParts().Count(), 4);
    Bike().SubscribeDetachablePartObserver(m_subscription);
  }
  void TearDown() override {
    // The subscription refers to the counter in this fixture and is dropped before the base class
    // starts taking its own things down.
    m_subscription.UnsubscribeAll();
    BikeTest::TearDown();
  }
  // Dereferences the lookup unchecked, so the id must be one of the four from SetUp. An unknown id
  // gives a null pointer, as the map test shows with "Mirror".
  DetachablePart& Part(const char* id) { return *Bike().FindDetachablePart(CObjectId(id)); }
  // Asks the Bullet body itself and not the part's flags, so the tests can hold the two against
  // each other. A part without a body, or with a body of another kind, counts as outside the
  // world, since the cast then gives null.
  static bool InWorld(const DetachablePart& part) {
    auto* body = dynamic_cast<BulletObject*>(part.GetBody());
    return body != nullptr && body->GetBody() != nullptr && body->GetBody()->isInWorld();
  }
  static KIV::GVector3 Position(const DetachablePart& part) {
    KIV::GVector3 p;
    KIV::GQuaternion q;
    part.GetTransform(p, q);
    return p;
  }

  static constexpr const char* kPlate[3] = {"Plate", "true", "true"};
  static constexpr const char* kFender[3] = {"Fender", "false", "true"};
  static constexpr const char* kSticker[3] = {"Sticker", "false", "false"};
  static constexpr const char* kLight[3] = {"Light", "true", "true"};
  DetachCounter m_counter;
  // Declared after the counter because it is initialised with the counter's address, and so it is
  // also destroyed before it.
  SubscriberHelper<DetachablePartObserver> m_subscription{&m_counter};
};

TEST_F(DetachablePartTest, TheMapIsSortedByIdAndFindsOnlyItsParts) {
  const auto& parts = Bike().GetDetachableParts();
  // The order is that of the 64-bit id values, not of the names. The strict comparison also rules
  // out two entries with the same id.
  for (int i = 1; i < parts.Count(); ++i) EXPECT_LT(parts[i - 1]->GetId().ToUInt64(), parts[i]->GetId().ToUInt64());
  for (const char* id : {"Plate", "Fender", "Sticker", "Light"}) {
    ASSERT_NE(Bike().FindDetachablePart(CObjectId(id)), nullptr) << id;
    EXPECT_EQ(Bike().FindDetachablePart(CObjectId(id))->GetId(), CObjectId(id));
  }
  EXPECT_EQ(Bike().FindDetachablePart(CObjectId("Mirror")), nullptr);
  for (const DetachablePart* part : parts) {
    EXPECT_FALSE(part->IsEnabled());
    EXPECT_TRUE(part->IsAttached()) << "every part starts dormant";
  }
}

TEST_F(DetachablePartTest, EveryActionFromEveryStateOfABreakableDetachablePart) {
  DetachablePart& plate = Part("Plate");
  struct Step {
    const char* action;
    bool enabled, attached;
    int detaches;  // observer calls so far
  };
  // The rows run in sequence on one plate, so each starts from the state the row before it left.
  // The observer count rises at the first Detach of the enabled plate and stays at 1 for the
  // repeat. After Remove, the actions Enable, Attach, Detach and Disable change nothing. Restore
  // leads back to disabled and attached, from where Enable works again.
  const Step steps[] = {
      {"Attach", false, true, 0},  {"Detach", false, true, 0}, {"Disable", false, true, 0},
      {"Restore", false, true, 0}, {"Enable", true, true, 0},  {"Enable", true, true, 0},
      {"Attach", true, true, 0},   {"Restore", true, true, 0}, {"Detach", true, false, 1},
      {"Detach", true, false, 1},  {"Enable", true, false, 1}, {"Attach", true, true, 1},
      {"Disable", false, true, 1}, {"Enable", true, true, 1},  {"Remove", false, false, 1},
      {"Enable", false, false, 1}, {"Attach", false, false, 1}, {"Detach", false, false, 1},
      {"Disable", false, false, 1}, {"Remove", false, false, 1}, {"Restore", false, true, 1},
      {"Enable", true, true, 1},
  };
  for (const Step& s : steps) {
    const std::string a = s.action;
    if (a == "Enable") plate.Enable();
    if (a == "Attach") plate.Attach();
    if (a == "Detach") plate.Detach();
    if (a == "Disable") plate.Disable();
    if (a == "Remove") plate.Remove();
    if (a == "Restore") plate.Restore();
    EXPECT_EQ(plate.IsEnabled(), s.enabled) << a;
    EXPECT_EQ(plate.IsAttached(), s.attached) << a;
    // Being in the world follows the enabled flag alone: a detached plate that is still enabled
    // keeps its body there.
    EXPECT_EQ(InWorld(plate), s.enabled) << a;
    EXPECT_EQ(m_counter.count, s.detaches) << a;
  }
  EXPECT_EQ(m_counter.last, CObjectId("Plate"));
  // The actions by name, as data and scripts call them.
  const KIV::Metadata::Class* metadata = DetachablePart::GetMetadata();
  ASSERT_NE(metadata->GetAction("Detach"), nullptr);
  // The last row left the plate enabled and attached, so this call has a real change to make.
  EXPECT_TRUE(metadata->GetAction("Detach")->Invoke(&plate));
  EXPECT_FALSE(plate.IsAttached());
  EXPECT_TRUE(metadata->GetAction("Disable")->Invoke(&plate));
  EXPECT_FALSE(plate.IsEnabled());
  for (const char* name : {"Enable", "Attach", "Place"}) EXPECT_NE(metadata->GetAction(name), nullptr) << name;
}

TEST_F(DetachablePartTest, UnbreakableDetachablePartsNeitherPartsAndJointlessPartsStayWhereTheTableSays) {
  DetachablePart& fender = Part("Fender");
  // The fender can be detached but not broken, and for that pair of flags enabling it ends with
  // the part disabled and still attached.
  EXPECT_EQ(fender.Enable(), 0) << "attach takes it out again and the last detach finds it disabled";
  EXPECT_FALSE(fender.IsEnabled());
  EXPECT_TRUE(fender.IsAttached());
  fender.Remove();
  EXPECT_TRUE(fender.IsAttached()) << "only a breakable and detachable part is removed";

  DetachablePart& sticker = Part("Sticker");
  // The second round shows that the first left no trace that would let a later call succeed.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(sticker.Enable(), 0);
    EXPECT_EQ(sticker.Detach(), 0);
    sticker.Remove();
  }
  EXPECT_FALSE(sticker.IsEnabled());
  EXPECT_TRUE(sticker.IsAttached());

  DetachablePart& light = Part("Light");
  EXPECT_TRUE(light.IsDormant()) << "no joint record";
  EXPECT_EQ(light.Enable(), 0);
  EXPECT_EQ(light.Attach(), 0);
  EXPECT_EQ(light.Detach(), 0);
  EXPECT_FALSE(light.IsEnabled());
  // Covers the three parts together: none of the refused calls above reached the observer.
  EXPECT_EQ(m_counter.count, 0);
}

TEST_F(DetachablePartTest, DragIsZeroBelowItsSpeedAndQuadraticAbove) {
  DetachablePart& plate = Part("Plate");
  plate.Enable();
  auto* body = dynamic_cast<BulletObject*>(plate.GetBody())->GetBody();
  // Sets the speed of the vehicle and leaves the plate's own body alone, so the drag measured here
  // follows from the vehicle's velocity. Forces add up in the Bullet body until cleared. Without
  // clearForces the reading at 20 m/s would be -250 instead of -200.
  auto dragAt = [&](float speed) {
    Bike().GetPhysicsObject()->SetLinearVelocity({0.0f, 0.0f, speed});
    body->clearForces();
    plate.ApplyDrag();
    return body->getTotalForce().z();
  };
  EXPECT_EQ(dragAt(5.0f), 0.0f) << "18 km/h is below 20 km/h";
  const float at10 = dragAt(10.0f);
  // The coefficient 0.5 times the speed squared, 10 * 10, gives 50 against the motion. Doubling
  // the speed gives four times that, 200.
  EXPECT_NEAR(at10, -0.5f * 100.0f, 1e-3f);
  EXPECT_NEAR(dragAt(20.0f), 4.0f * at10, 1e-2f);
}

TEST_F(DetachablePartTest, AFreePartIgnoresVehiclesUntilThreeMetresAway) {
  DetachablePart& plate = Part("Plate");
  plate.Enable();
  plate.Detach();
  Object& body = *plate.GetBody();
  // Detaching by itself leaves the filter as it was. The change waits for a CheckSeparation that
  // finds the part far enough away.
  EXPECT_EQ(body.GetFilterMask(), DetachablePart::kAttachedMask);
  EXPECT_NE(body.GetBehaviourMask() & g_collisionCategoryDetachablePart.mask, 0u);
  KIV::GVector3 p;
  KIV::GQuaternion q;
  Bike().GetPhysicsObject()->GetTransform(p, q);
  // 2.9 m and then 3.1 m from the vehicle's position bracket the limit of three metres. No world
  // step runs in between, so the distances are exact.
  body.SetTransform(p + KIV::GVector3{0.0f, 0.0f, 2.9f}, q);
  plate.CheckSeparation();
  EXPECT_EQ(body.GetFilterMask(), DetachablePart::kAttachedMask);
  body.SetTransform(p + KIV::GVector3{0.0f, 0.0f, 3.1f}, q);
  plate.CheckSeparation();
  EXPECT_EQ(body.GetFilterMask(), DetachablePart::kFreeMask);
  // The behaviour bit goes together with the filter change. It was still set after Detach.
  EXPECT_EQ(body.GetBehaviourMask() & g_collisionCategoryDetachablePart.mask, 0u);
}

TEST_F(DetachablePartTest, MovingTheVehicleCarriesAttachedPartsOnlyAndLeavingTheWorldDisablesThem) {
  DetachablePart& plate = Part("Plate");
  DetachablePart& fender = Part("Fender");
  plate.Enable();
  // The fender free in the world.
  fender.m_breakable = true;
  // With the flag raised for a moment the fender can be enabled and detached. The flag is put back
  // afterwards, so what follows runs on an unbreakable part that is free in the world.
  fender.Enable();
  fender.Detach();
  fender.m_breakable = false;
  ASSERT_TRUE(fender.IsEnabled() && !fender.IsAttached());
  const KIV::GVector3 plateBefore = Position(plate), fenderBefore = Position(fender);
  const CIReference& body = Bike().m_reference;
  Bike().SetTransform(body.m_position + KIV::GVector3{5.0f, 0.0f, 0.0f}, body.m_orientation, {});
  // The attached plate moves by the same 5 m as the vehicle, while the free fender keeps its world
  // position.
  EXPECT_NEAR(Position(plate).x, plateBefore.x + 5.0f, 1e-4f);
  EXPECT_NEAR(Position(fender).x, fenderBefore.x, 1e-4f);
  Bike().RemoveFromWorld();
  // Attached or free makes no difference here: both parts are disabled along with the vehicle.
  EXPECT_FALSE(plate.IsEnabled());
  EXPECT_FALSE(fender.IsEnabled());
}

TEST_F(DetachablePartTest, PoseBlendingTakesTheShorterArc) {
  DetachablePart& plate = Part("Plate");
  plate.Enable();
  Object& body = *plate.GetBody();
  // Sine and cosine of 45 degrees, the half angle of a quarter turn. Quaternions are written x, y,
  // z, w, so the identity ends in 1.
  const float h = std::sqrt(0.5f);
  body.SetTransform({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
  Bike().SavePartPoses();
  EXPECT_TRUE(plate.m_savedEnabled);
  // Saved: a quarter turn about y stored as its negative (the long way round).
  plate.m_savedOrientation = {0.0f, -h, 0.0f, -h};
  // The saved pose is overwritten by hand after SavePartPoses, which leaves the enabled flag it
  // stored in place.
  plate.m_savedPosition = {2.0f, 1.0f, 0.0f};
  // Halfway between x = 2 saved and x = 0 now is x = 1. Mixing the orientations without turning
  // the sign round would give about y = -0.92 and w = 0.38 instead of y = 0.38 and w = 0.92.
  Bike().BlendPartPoses(0.5f, KIV::GMatrix::IDENTITY, KIV::GMatrix::IDENTITY);
  KIV::GVector3 p;
  KIV::GQuaternion q;
  plate.GetTransform(p, q);
  EXPECT_NEAR(p.x, 1.0f, 1e-4f);
  // Half of a quarter turn: 45 degrees about y, with w positive.
  EXPECT_NEAR(q.y, std::sin(0.3926991f), 1e-3f);
  EXPECT_NEAR(q.w, std::cos(0.3926991f), 1e-3f);
}

TEST_F(DetachablePartTest, PartBlocksTravelWithTheVehicleStates) {
  DetachablePart& plate = Part("Plate");
  for (bool free : {false, true}) {
    for (bool compact : {false, true}) {
      // The four passes share one plate, so each takes it out of the world and enables it anew
      // before setting up its own case.
      plate.Disable();
      plate.Enable();
      if (free) {
        plate.Detach();
        KIV::GVector3 p;
        KIV::GQuaternion q;
        plate.GetTransform(p, q);
        // Four metres further along z puts the plate past the separation limit, so CheckSeparation
        // switches it to the free mask that is expected again after reading.
        plate.GetBody()->SetTransform(p + KIV::GVector3{0.0f, 0.0f, 4.0f}, q);
        plate.CheckSeparation();
      }
      const KIV::GVector3 worldAt = Position(plate);
      const KIV::GVector3 offset = worldAt - Bike().m_reference.m_position;
      NET::BitStream stream = NET::BitStream::BitStreamSized(16384);
      ASSERT_TRUE(compact ? Bike().WriteSyncState(stream) : Bike().WriteFullSyncState(stream));
      // The same bike moved, then the state read back: a free part keeps its world place, an
      // attached one follows the vehicle.
      const CIReference& body = Bike().m_reference;
      Bike().SetTransform(body.m_position + KIV::GVector3{0.0f, 0.0f, 10.0f}, body.m_orientation, {});
      Bike().ResetPhysicsObject();
      // Writing left the position at the end of the data, so reading needs it back at the start.
      stream.SetPosition(0);
      ASSERT_TRUE(compact ? Bike().ReadSyncState(stream) : Bike().ReadFullSyncState(stream)) << compact;
      EXPECT_TRUE(plate.IsEnabled()) << free << compact;
      EXPECT_EQ(plate.IsAttached(), !free) << free << compact;
      // The compact state is allowed a centimetre of error, the full one a millimetre.
      const float tolerance = compact ? 0.01f : 1e-3f;
      if (free) {
        EXPECT_EQ(plate.GetBody()->GetFilterMask(), DetachablePart::kFreeMask) << compact;
        EXPECT_NEAR(Position(plate).z, worldAt.z, tolerance) << compact;
      } else {
        EXPECT_NEAR((Position(plate) - Bike().m_reference.m_position).z, offset.z, tolerance) << compact;
      }
    }
  }
  // A material index beyond the table is refused.
  plate.Detach();
  NET::BitStream stream = NET::BitStream::BitStreamSized(16384);
  ASSERT_TRUE(Bike().WriteFullSyncState(stream));
  const KIV::uint32 bits = stream.GetLength();
  // The plate is the only enabled part: its material index is followed by one bit for each part after
  // it in the map and by the terrain bit.
  const auto& parts = Bike().GetDetachableParts();
  KIV::uint32 after = 0;
  // The map is sorted by id value, so the number of parts behind the plate is counted and not
  // assumed. The loop walks back from the end and stops at the plate.
  for (int i = parts.Count(); i-- > 0 && parts[i] != &plate;) ++after;
  // Counted back from the end: the terrain bit, one bit for each later part and the 32 bits of the
  // index itself. With two later parts the index starts 35 bits before the end.
  stream.SetPosition(bits - 33 - after);
  stream.WriteUInt32(64);
  stream.SetPosition(0);
  EXPECT_FALSE(Bike().ReadFullSyncState(stream));
  // The refused state must not have been applied to the plate on the way: it is still enabled and
  // free.
  EXPECT_TRUE(plate.IsEnabled() && !plate.IsAttached()) << "left as it was";
}

}  // namespace detachable_part_tests
