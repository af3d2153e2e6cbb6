// The composite component (children by owner and role, forwarded operations and combined answers),
// the vehicle component (class, collision shape, wheel list), the per-wheel behaviour base, the
// "|" key=value parameter fields and the vehicle inputs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/behaviours/WheelsBehaviour.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicComponentComposite.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "gclib/component/GraphicItem.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderObjects.h"

namespace {

// Names are looked up by this 64-bit hash, while the calls that create something take the text:
// AddGroup("Race") is later found with Id("Race").
KIV::uint64 Id(const char* name) { return KIV::Hash64(name); }
constexpr KIV::uint32 kCounting = 0x7E570101u;

// Counts the updates that reach it, which shows whether a component ran its behaviours. Components
// make it through the registry from kCounting, so SetUpTestSuite must register it before a test
// adds one.
class CountingBehaviour : public GCLib::GraphicBehaviourInterface {
 public:
  CountingBehaviour() { m_uiExecutionFlags = 0; }
  KIV::uint32 GetClassId() const override { return kCounting; }
  void Update(GCLib::BehaviourInput*) override { ++updates; }
  int updates = 0;
};

class WheelsProbe : public GCLib::WheelsBehaviourInterface {
 public:
  KIV::uint32 GetClassId() const override { return 0x7E570102u; }
};

// The caller gets a raw pointer and owns it until it is given to a composite, which destroys its
// children. The cast holds because the class id asked for is GraphicComponent's own.
GCLib::GraphicComponent* NewComponent(KIV::uint64 owner) {
  auto* c = static_cast<GCLib::GraphicComponent*>(GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, 0));
  c->SetOwnerId(owner);
  return c;
}

class CompositeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GCLib::GraphicBehaviourRegistry::Instance().Register(kCounting, []() -> GCLib::GraphicBehaviourInterface* { return new CountingBehaviour(); });
  }
  void TearDown() override {
    // The buffer controllers' manager is one for the whole process, so the composite goes first
    // and the manager is synchronised before the next test starts.
    composite.reset();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
  }
  std::unique_ptr<GCLib::GraphicComponentComposite> composite = std::make_unique<GCLib::GraphicComponentComposite>(Id("Bike7"));
};

TEST_F(CompositeTest, WithoutChildrenEveryAllAnswerIsTrueAndEverySumZero) {
  EXPECT_EQ(composite->GetClassId(), 0xE3D2EC57u);
  EXPECT_EQ(composite->GetOwnerId(), Id("Bike7"));
  EXPECT_TRUE(composite->AttachBehaviours());
  EXPECT_TRUE(composite->SetGroupActive(Id("Race"), 0));
  EXPECT_EQ(composite->CreateGraphicItem("Item", nullptr, 0, nullptr, GCLib::GraphicItem::kClassId), 0);
  EXPECT_EQ(composite->GetChild(0), nullptr);
  EXPECT_EQ(composite->AddBehaviourToChildren(kCounting, "Count", nullptr, nullptr, 0), nullptr);
}

TEST_F(CompositeTest, ChildrenAreFoundByOwnerAndRoleAndAnswersCombine) {
  GCLib::GraphicComponent* bike = NewComponent(Id("bike"));
  GCLib::GraphicComponent* rider = NewComponent(Id("rider"));
  composite->AddChild(bike, Id("Vehicle"));
  composite->AddChild(rider, Id("Driver"));
  // A null child is dropped without an entry: the count below is 2, not 3.
  composite->AddChild(nullptr, Id("Nothing"));
  ASSERT_EQ(composite->GetChildCount(), 2);
  EXPECT_EQ(composite->FindChildByRole(Id("Driver")), rider);
  EXPECT_EQ(composite->FindChild(Id("bike")), bike);
  // An entry must match both owner and role: the rider is listed as Driver, so asking for it as
  // Vehicle finds nothing.
  EXPECT_NE(composite->FindChildEntry(Id("rider"), Id("Driver")), nullptr);
  EXPECT_EQ(composite->FindChildEntry(Id("rider"), Id("Vehicle")), nullptr);
  EXPECT_EQ(composite->GetChild(2), nullptr);
  EXPECT_EQ(composite->GetChild(-1), nullptr);

  // Only the first child has the group: it changes, and the answer is false.
  bike->AddGroup("Race");
  // The bike's group becomes active while the rider, which has no Race, turns the combined answer
  // to false; false therefore does not mean that nothing changed. The 0 is not an off switch, as
  // the group is active afterwards.
  EXPECT_FALSE(composite->SetGroupActive(Id("Race"), 0));
  EXPECT_TRUE(bike->FindGroup(Id("Race"))->active);
  const int sum = composite->AddGroup("Pause");
  EXPECT_EQ(sum, bike->GetGroupCount() + rider->GetGroupCount()) << "the sum of the children's answers";

  GCLib::GraphicBehaviourInterface* last = composite->AddBehaviourToChildren(kCounting, "Count", nullptr, nullptr, 0);
  ASSERT_NE(last, nullptr);
  // Each child gets its own behaviour; the pointer returned is that of the child added last, the
  // rider.
  EXPECT_EQ(last, rider->FindBehaviour(Id("Count")));
  EXPECT_NE(bike->FindBehaviour(Id("Count")), nullptr);
  EXPECT_TRUE(composite->SetBehaviourActiveInChildren(Id("Count"), false));
  EXPECT_FALSE(bike->FindBehaviour(Id("Count"))->IsActive());
  EXPECT_TRUE(composite->RemoveBehaviourFromChildren(Id("Count")));
  // The first call removed Count from both children, so nothing is left to remove and the answer
  // turns false.
  EXPECT_FALSE(composite->RemoveBehaviourFromChildren(Id("Count")));

  EXPECT_TRUE(composite->RemoveChild(Id("rider")));
  EXPECT_FALSE(composite->RemoveChild(Id("rider")));
  delete rider;  // a removed child is no longer the composite's
}

TEST_F(CompositeTest, UpdateStateOneStopsEveryChildAndAChildAddedTwiceIsDestroyedOnce) {
  GCLib::GraphicComponent* bike = NewComponent(Id("bike"));
  composite->AddChild(bike, Id("Vehicle"));
  // The duplicate is kept as a second entry, so TearDown destroys a composite that lists one
  // component twice. A second delete would only show there, as a crash or a sanitizer report.
  composite->AddChild(bike, Id("Vehicle"));
  EXPECT_EQ(composite->GetChildCount(), 2);
  bike->AddGroup("Race");
  bike->SetGroupActive(Id("Race"), 0);
  auto* counter = static_cast<CountingBehaviour*>(bike->AddBehaviour(kCounting, "Count", nullptr, nullptr, 0));
  bike->AddBehaviourToGroup(Id("Count"), Id("Race"), 1);
  composite->SetUpdateState(1);
  bike->Update(nullptr);
  EXPECT_EQ(counter->updates, 0);
  // State 2 lets updates through again. The counter goes from 0 to 1, so the update held back in
  // state 1 is not made up for.
  composite->SetUpdateState(2);
  bike->Update(nullptr);
  EXPECT_EQ(counter->updates, 1);
}

class VehicleComponentTest : public ::testing::Test {
 protected:
  void TearDown() override {
    vehicle.reset();
    for (KIV::CObject3d* o : objects) o->Release();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
  }
  KIV::CObject3d* Object(const char* name) {
    objects.push_back(KIV::NewObject<KIV::CObject3d>(name));
    vehicle->AddObject3d(objects.back(), name);
    return objects.back();
  }
  std::unique_ptr<GCLib::GraphicComponentInterface> vehicle{
      GCLib::CreateGraphicComponent(GCLib::GraphicComponentVehicle::kClassId, GCLib::BehaviourInputVehicle::kClassId)};
  std::vector<KIV::CObject3d*> objects;
};

TEST_F(VehicleComponentTest, TheVehicleClassIsOnlyItselfAndItsMainObjectIsTheCollisionShape) {
  ASSERT_NE(vehicle, nullptr);
  EXPECT_EQ(vehicle->GetClassId(), 0x51A72CF5u);
  EXPECT_TRUE(vehicle->IsKindOf(0x51A72CF5u));
  // Only the vehicle's own id is accepted here: the general component's id is refused, so a test
  // for GraphicComponent does not recognise a vehicle.
  EXPECT_FALSE(vehicle->IsKindOf(GCLib::GraphicComponent::kClassId));
  EXPECT_EQ(vehicle->GetInputClassId(), GCLib::BehaviourInputVehicle::kClassId);
  Object("Body");
  KIV::CObject3d* shape = Object("Shape");
  EXPECT_EQ(vehicle->GetMainObject3d(), nullptr) << "no item tagged COLLISIONSHAPE";
  // The item carries the tag COLLISIONSHAPE and so does its second object; the main object is that
  // one, not Body, which comes first.
  const GCLib::GraphicItemObjectDesc objectsOfChassis[] = {{"Body", "BODY", nullptr, 0}, {"Shape", "COLLISIONSHAPE", nullptr, 0}};
  vehicle->CreateGraphicItem("Chassis", objectsOfChassis, 2, "Chassis,COLLISIONSHAPE", GCLib::GraphicItem::kClassId);
  EXPECT_EQ(vehicle->GetMainObject3d(), shape);
  auto* typed = static_cast<GCLib::GraphicComponentVehicle*>(vehicle.get());
  EXPECT_EQ(typed->GetWheelRecordCount(), 0);
  ASSERT_NE(typed->AddWheelRecord({1, nullptr, 0.33f}), nullptr);
  // Records are found by the number they were given, not by their place: the single record has
  // number 1, so 0 finds nothing.
  EXPECT_FLOAT_EQ(typed->FindWheelRecord(1)->radius, 0.33f);
  EXPECT_EQ(typed->FindWheelRecord(0), nullptr);
}

TEST_F(VehicleComponentTest, AWheelBehaviourCollectsTheItemsOfTheInputWheelsItHoldsEveryUpdateWhileSomeAreMissing) {
  Object("FL");
  Object("RR");
  for (const char* name : {"FL", "RR"}) {
    const GCLib::GraphicItemObjectDesc desc[] = {{name, "", nullptr, 0}};
    vehicle->CreateGraphicItem(name, desc, 1, "WHEEL", GCLib::GraphicItem::kClassId);
  }
  WheelsProbe probe;
  // RR is added before FL, so the order FL, RR expected below can only come from the input's wheel
  // list.
  probe.AddGraphicItem(vehicle->FindGraphicItem(Id("RR")));
  probe.AddGraphicItem(vehicle->FindGraphicItem(Id("FL")));
  GCLib::BehaviourInputVehicle input(1);
  ASSERT_TRUE(input.m_Wheels.Resize(4));
  const char* itemOfWheel[] = {"FL", "FR", "RL", "RR"};
  for (int i = 0; i < 4; ++i) input.m_Wheels[i].m_uiGraphicItemId = Id(itemOfWheel[i]);
  // Only 2 of the 4 input wheels have an item, so the base collects again each time. The list is
  // rebuilt, not added to: its count stays 2 after the second update.
  for (int update = 0; update < 2; ++update) {
    probe.Update(&input);
    EXPECT_TRUE(probe.HaveWheelsChanged());
    ASSERT_EQ(probe.GetWheelItems().Count(), 2);
    EXPECT_EQ(probe.GetWheelItems()[0], vehicle->FindGraphicItem(Id("FL")));
    EXPECT_EQ(probe.GetWheelItems()[1], vehicle->FindGraphicItem(Id("RR")));
  }
  // Every wheel found: the list is kept from then on.
  ASSERT_TRUE(input.m_Wheels.Resize(2));
  // Wheel 0 still names FL, so both wheels now match the two items held and nothing is collected.
  input.m_Wheels[1].m_uiGraphicItemId = Id("RR");
  probe.Update(&input);
  EXPECT_FALSE(probe.HaveWheelsChanged());
  EXPECT_EQ(probe.GetWheelItems().Count(), 2);
  EXPECT_EQ(probe.GetExecutionFlags(), 1u);
}

TEST(ParameterFieldsTest, FieldsAreSplitAtBarsAndEmptyValuesKeepTheDefault) {
  // A field is split at its first "=", so SideWallSource holds "Side=Wall", and of the two Tag
  // fields the first one wins.
  const GCLib::ParameterFields fields("Tag=Mud|TreadSource=|junk|SideWallSource=Side=Wall|Tag=Second");
  std::string value;
  EXPECT_TRUE(fields.Get("Tag", value));
  EXPECT_EQ(value, "Mud");
  EXPECT_FALSE(fields.Get("TreadSource", value));
  EXPECT_EQ(fields.GetId("TreadSource"), KIV::kEmptyNameHash64);
  EXPECT_EQ(fields.GetId("SideWallSource"), Id("Side=Wall"));
  EXPECT_EQ(fields.GetId("Unknown"), KIV::kEmptyNameHash64);
  // A null text counts as having no fields at all.
  EXPECT_FALSE(GCLib::ParameterFields(nullptr).Get("Tag", value));
}

TEST(VehicleInputsTest, BothInputsAreMadeByClassWithTheirRestValues) {
  std::unique_ptr<GCLib::BehaviourInput> bike(GCLib::CreateBehaviourInput(0x4EB9F4EBE2DFD795ull, 2));
  std::unique_ptr<GCLib::BehaviourInput> rider(GCLib::CreateBehaviourInput(0xCAAE59851D2513B6ull, 1));
  ASSERT_NE(bike, nullptr);
  ASSERT_NE(rider, nullptr);
  EXPECT_EQ(bike->GetClassId(), GCLib::BehaviourInputVehicle::kClassId);
  EXPECT_EQ(bike->m_iViewCount, 2);
  const auto& v = static_cast<GCLib::BehaviourInputVehicle&>(*bike);
  EXPECT_EQ(v.m_iStatus, 1);
  EXPECT_FLOAT_EQ(v.m_Diffuse[3], 1.0f);
  const auto& r = static_cast<GCLib::RiderBehaviourInput&>(*rider);
  EXPECT_EQ(r.m_iCounter, 100);
  EXPECT_EQ(r.m_iGear, -1);
  EXPECT_FLOAT_EQ(r.m_fFallTime, 3.4028235e38f);
  GCLib::VehicleWheelInput wheel;
  EXPECT_FLOAT_EQ(wheel.m_fRadius, 0.5f);
  EXPECT_FLOAT_EQ(wheel.m_Up[1], 1.0f);
}

}  // namespace
