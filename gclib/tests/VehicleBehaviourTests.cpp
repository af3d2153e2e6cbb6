// The vehicle's graphic behaviours: the cockpit instruments, the hands on the controls, colours,
// attached parts, occluders, the photo camera's transparency, the checkpoint particles and the rider's
// dirt, each on a small component built here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "cameralib/CameraMng.h"
#include "collidables/DeformableElement.h"
#include "gclib/behaviours/AntennaBehaviour.h"
#include "gclib/behaviours/DamageBehaviour.h"
#include "gclib/behaviours/DeformationBehaviour.h"
#include "gclib/behaviours/DetachedPartSwitchBehaviour.h"
#include "gclib/behaviours/DirtBehaviour.h"
#include "gclib/behaviours/DirtWheelBehaviour.h"
#include "gclib/behaviours/IncandescentBrakeBehaviour.h"
#include "gclib/behaviours/LeverBehaviour.h"
#include "gclib/behaviours/LightBehaviour.h"
#include "gclib/behaviours/ShirtMovementBehaviour.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/DetachableItem.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/component/ItemDamageSwitch.h"
#include "gclib/component/MaterialSynchronizer.h"
#include "gclib/component/SectorBasedItem.h"
#include "gclib/tests/support/ControllerChanges.h"
#include "gclib/vehiclebehaviours/CockpitBehaviours.h"
#include "gclib/vehiclebehaviours/HandsBehaviour.h"
#include "gclib/vehiclebehaviours/VehicleBehaviourRegistrations.h"
#include "gclib/vehiclebehaviours/VehicleLookBehaviours.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/Camera.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/Particle.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/Skeleton.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/vehicle/VehicleDeformation.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/damage/DamageablePart.h"
#include "vehicle/dirt/DirtComponent.h"

namespace vehicle_behaviour_tests {

using namespace GCLib;

KIV::uint64 Id(const char* name) { return KIV::Hash64(name); }

class VehicleBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterVehicleBehaviours();
    manager->Synchronise();
    manager->Synchronise();
    component = std::make_unique<GraphicComponent>(0, 0);
  }
  void TearDown() override {
    component.reset();
    manager->Synchronise();
    manager->Synchronise();
    for (KIV::CObject3d* object : objects) object->Release();
  }
  template <class T = KIV::CObject3d>
  T* Object(const char* name, float y = 0.0f) {
    T* object = KIV::NewObject<T>(name);
    KIV::GMatrix m = KIV::GMatrix::IDENTITY;
    m.m[3][1] = y;
    object->SetLocalMatrix(&m.m[0][0]);
    objects.push_back(object);
    component->AddObject3d(object, nullptr);
    return object;
  }
  // An item of the named objects (tags per object), linked to the behaviour.
  GraphicItem* Item(GraphicBehaviourInterface* behaviour, const char* name, std::vector<GraphicItemObjectDesc> descs,
                    const char* tags = "", KIV::uint32 classId = GraphicItem::kClassId) {
    component->CreateGraphicItem(name, descs.data(), static_cast<int>(descs.size()), tags, classId);
    if (behaviour != nullptr) component->LinkBehaviourToGraphicItem(behaviour->GetId(), Id(name));
    return component->FindGraphicItem(Id(name));
  }
  // The fixture lets its own count of its first-made object go, so the component's count is the
  // last one and a removal frees it.
  void LetGoFirst(KIV::CObject3d* object) {
    ASSERT_EQ(objects[0], object);
    objects.erase(objects.begin());
    object->Release();
  }
  // An item of one new object of the same name.
  KIV::CObject3d* Single(GraphicBehaviourInterface* behaviour, const char* name, float y = 0.0f) {
    KIV::CObject3d* object = Object(name, y);
    Item(behaviour, name, {{name, "", nullptr, 0}});
    return object;
  }
  GraphicBehaviourInterface* Add(KIV::uint32 classId, const char* name, std::vector<std::pair<const char*, const char*>> params = {}) {
    std::vector<KIV::uint64> ids;
    std::vector<const char*> values;
    for (const auto& p : params) {
      ids.push_back(Id(p.first));
      values.push_back(p.second);
    }
    return component->AddBehaviour(classId, name, ids.data(), values.data(), static_cast<int>(ids.size()));
  }
  // The object's translation after the buffered matrices reach it.
  static float Y(const KIV::CObject3d* object) { return object->GetLocalMatrix()[13]; }
  static bool Shown(const KIV::CObject3d* object) { return Y(object) > -5000.0f; }
  void Sync() { manager->Synchronise(); }

  BufferControllersManager* manager = BufferControllersManager::GetInstance();
  std::unique_ptr<GraphicComponent> component;
  std::vector<KIV::CObject3d*> objects;
};

// ---- instruments ---------------------------------------------------------------------------------

TEST_F(VehicleBehaviourTest, TheNeedleStaysAtItsMinimumBelowTheScaleAndTurnsOnPastItsEnd) {
  auto* needle = static_cast<AnalogicRPMBehaviour*>(Add(AnalogicRPMBehaviour::kClassId, "Rpm"));
  ASSERT_NE(needle, nullptr);
  KIV::CObject3d* object = Single(needle, "Needle", 0.25f);
  ASSERT_TRUE(needle->Attach(component.get()));
  struct Case {
    float rpm, degrees;
  };
  for (const Case& c : {Case{0, 5}, Case{2999, 5}, Case{3000, 5}, Case{11000, 62.5f}, Case{19000, 120}, Case{27000, 177.5f}}) {
    SCOPED_TRACE(c.rpm);
    EXPECT_NEAR(needle->NeedleAngle(c.rpm), c.degrees, 1e-3f);
    CockpitBehaviourInput input(1);
    input.m_fEngineSpeed = c.rpm;
    needle->Update(&input);
    Sync();
    // Rotation about the needle's own pivot: its rest translation stays.
    const float* m = object->GetLocalMatrix();
    EXPECT_NEAR(m[0], std::cos(c.degrees * 0.017453292f), 1e-4f);
    EXPECT_NEAR(std::fabs(m[2]), std::fabs(std::sin(c.degrees * 0.017453292f)), 1e-4f);
    EXPECT_FLOAT_EQ(m[13], 0.25f);
  }
  // Another input class moves nothing.
  BehaviourInput other(1);
  const float before = object->GetLocalMatrix()[0];
  needle->Update(&other);
  needle->Update(nullptr);
  Sync();
  EXPECT_FLOAT_EQ(object->GetLocalMatrix()[0], before);
}

// A needle removed from the component is freed once nothing holds it: the behaviour lets it go at its
// next update rather than store through it (the address sanitizer sees a freed one).
TEST_F(VehicleBehaviourTest, ARemovedNeedleIsLetGoWithoutBeingTouchedAgain) {
  auto* needle = static_cast<AnalogicRPMBehaviour*>(Add(AnalogicRPMBehaviour::kClassId, "Rpm"));
  KIV::CObject3d* object = Single(needle, "Needle", 0.25f);
  ASSERT_TRUE(needle->Attach(component.get()));
  ASSERT_EQ(needle->GetNeedle(), object);
  ASSERT_EQ(objects.back(), object);
  objects.back()->Release();  // the component's and the behaviour's counts are left
  objects.pop_back();
  CockpitBehaviourInput input(1);
  input.m_fEngineSpeed = 11000.0f;
  needle->Update(&input);
  Sync();
  ASSERT_TRUE(component->RemoveObject3d(Id("Needle")));
  needle->Update(&input);
  Sync();
  EXPECT_EQ(needle->GetNeedle(), nullptr);
}

// The needle keeps its object's controller from attach: one replaced or removed since must not be
// written through (freed, or without its owner), the needle turns through the one it has now.
TEST_F(VehicleBehaviourTest, TheNeedleTurnsThroughTheControllerItHasNowAfterOneIsReplacedOrRemoved) {
  int n = 0;
  for (const gclibtest::ControllerChange& c : gclibtest::kControllerChanges) {
    SCOPED_TRACE(c.name);
    const std::string name = "Needle" + std::to_string(n++);
    auto* needle = static_cast<AnalogicRPMBehaviour*>(Add(AnalogicRPMBehaviour::kClassId, name.c_str()));
    KIV::CObject3d* object = Single(needle, name.c_str());
    ASSERT_TRUE(needle->Attach(component.get()));
    c.change(object);
    // The entry lets its old controller go, as every write through the item does.
    component->FindGraphicItem(Id(name.c_str()))->WriteMatrix(KIV::GMatrix::IDENTITY);
    Sync();
    CockpitBehaviourInput input(1);
    input.m_fEngineSpeed = 19000.0f;
    needle->Update(&input);
    Sync();
    EXPECT_NEAR(object->GetLocalMatrix()[0], std::cos(120.0f * 0.017453292f), 1e-4f);
  }
}

TEST_F(VehicleBehaviourTest, TheDigitalRevCounterShowsEveryPlaceWithLeadingZerosAndLightsItsSegments) {
  auto* rpm = Add(DigitalRPMBehaviour::kClassId, "DigitalRpm");
  const char* const places[5] = {"RPM%uxxxx", "RPM%uxxx", "RPM%uxx", "RPM%ux", "RPM%u"};
  std::vector<std::string> names;
  for (const char* place : places) {
    for (int d = 0; d < 10; ++d) {
      char name[32];
      std::snprintf(name, sizeof name, place, d);
      names.push_back(name);
    }
  }
  std::vector<GraphicItemObjectDesc> all;
  for (const std::string& name : names) {
    Single(rpm, name.c_str());
    all.push_back({name.c_str(), "", nullptr, 0});
  }
  Item(rpm, "DigitalNumberRPM", all);
  std::vector<KIV::CObject3d*> segments;
  for (int i = 0; i < 10; ++i) segments.push_back(Single(rpm, ("DigitalRPM" + std::to_string(i)).c_str()));
  ASSERT_TRUE(rpm->Attach(component.get()));
  EXPECT_EQ(static_cast<DigitalRPMBehaviour*>(rpm)->GetSegmentCount(), 10);

  CockpitBehaviourInput input(1);
  input.m_fEngineSpeed = 850.0f;
  rpm->Update(&input);
  Sync();
  const std::vector<std::string> lit = {"RPM0xxxx", "RPM0xxx", "RPM8xx", "RPM5x", "RPM0"};
  for (const std::string& name : names) {
    const bool expected = std::find(lit.begin(), lit.end(), name) != lit.end();
    EXPECT_EQ(Shown(component->FindObject3d(Id(name.c_str()))), expected) << name;
  }
  for (KIV::CObject3d* segment : segments) EXPECT_FALSE(Shown(segment));

  // Half the scale lights half the bar, frame after frame, when the instrument has no fault.
  input.m_fEngineSpeed = 11000.0f;
  for (int frame = 0; frame < 50; ++frame) {
    rpm->Update(&input);
    Sync();
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Shown(segments[i]), i < 5) << "frame " << frame << " segment " << i;
  }
  // Above the range no digit is shown.
  input.m_fEngineSpeed = 100000.0f;
  rpm->Update(&input);
  Sync();
  for (const std::string& name : names) EXPECT_FALSE(Shown(component->FindObject3d(Id(name.c_str())))) << name;
}

TEST(FlickerTest, TheGeneratorIsTheMinimalStandardOneAndAFaultlessLevelNeverFlips) {
  KIV::int32 seed = 0;
  EXPECT_NEAR(Ran0(seed), 520932930.0f / 2147483648.0f, 1e-7f);
  Flicker flicker;
  flicker.Resize(8);
  for (int frame = 0; frame < 1000; ++frame) {
    for (int i = 0; i < 8; ++i) flicker.UpdateFlag(i, 0.0f);
    EXPECT_FALSE(flicker.Draw(0.0f));
  }
  for (KIV::uint8 flag : flicker.flags) EXPECT_EQ(flag, 0);
  // At full fault a set flag survives the clearing draw only one time in twenty.
  int set = 0;
  for (int frame = 0; frame < 2000; ++frame) {
    flicker.UpdateFlag(0, 1.0f);
    set += flicker.flags[0];
  }
  EXPECT_GT(set, 100);
  EXPECT_LT(set, 1000);
}

TEST_F(VehicleBehaviourTest, TheGearReadOutShowsReverseOrTheGearsDigitAndNothingPastNine) {
  auto* gears = Add(DigitalGearsBehaviour::kClassId, "Gears");
  std::vector<KIV::CObject3d*> digits;
  std::vector<GraphicItemObjectDesc> all;
  static const char* const kNames[10] = {"Gear0", "Gear1", "Gear2", "Gear3", "Gear4", "Gear5", "Gear6", "Gear7", "Gear8", "Gear9"};
  for (const char* name : kNames) {
    digits.push_back(Single(gears, name));
    all.push_back({name, "", nullptr, 0});
  }
  KIV::CObject3d* reverse = Single(gears, "GearReverse");
  all.push_back({"GearReverse", "", nullptr, 0});
  Item(gears, "DigitalGears", all);
  ASSERT_TRUE(gears->Attach(component.get()));
  struct Case {
    int gear;
    int shownDigit;  // -1: none
    bool reverse;
  };
  for (const Case& c : {Case{-1, -1, true}, Case{0, 0, false}, Case{3, 3, false}, Case{9, 9, false}, Case{10, -1, false},
                        Case{12, -1, false}}) {
    SCOPED_TRACE(c.gear);
    CockpitBehaviourInput input(1);
    input.m_iGear = c.gear;
    gears->Update(&input);
    Sync();
    for (int d = 0; d < 10; ++d) EXPECT_EQ(Shown(digits[d]), d == c.shownDigit) << d;
    EXPECT_EQ(Shown(reverse), c.reverse);
  }
}

TEST_F(VehicleBehaviourTest, TheSpeedReadsKilometresOrMilesAndTheRevLightsFillUpToTheShiftLight) {
  EXPECT_EQ(DigitalSpeedBehaviour::ReadOut(100.0f, false), 360);
  EXPECT_EQ(DigitalSpeedBehaviour::ReadOut(100.0f, true), 223);
  EXPECT_EQ(DigitalSpeedBehaviour::ReadOut(300.0f, false), -1);
  EXPECT_EQ(DigitalSpeedBehaviour::ReadOut(NAN, false), -1);

  auto* speed = Add(DigitalSpeedBehaviour::kClassId, "Speed");
  KIV::CObject3d* hundreds3 = Single(speed, "Speed3xx");
  KIV::CObject3d* tens6 = Single(speed, "Speed6x");
  KIV::CObject3d* units0 = Single(speed, "Speed0");
  KIV::CObject3d* units1 = Single(speed, "Speed1");
  Item(speed, "DigitalSpeed", {{"Speed3xx", "", nullptr, 0}, {"Speed6x", "", nullptr, 0}, {"Speed0", "", nullptr, 0}, {"Speed1", "", nullptr, 0}});
  ASSERT_TRUE(speed->Attach(component.get()));
  CockpitBehaviourInput input(1);
  input.m_fRoadSpeed = 100.0f;
  speed->Update(&input);
  Sync();
  EXPECT_TRUE(Shown(hundreds3) && Shown(tens6) && Shown(units0));
  EXPECT_FALSE(Shown(units1));

  auto* leds = static_cast<RPMLedBehaviour*>(Add(RPMLedBehaviour::kClassId, "Leds"));
  std::vector<KIV::CObject3d*> lights;
  std::vector<GraphicItemObjectDesc> all;
  std::vector<std::string> names;
  for (int k = 1; k <= 10; ++k) names.push_back("OverDrive" + std::to_string(k) + "xx");
  for (const std::string& name : names) {
    lights.push_back(Single(leds, name.c_str()));
    all.push_back({name.c_str(), "", nullptr, 0});
  }
  Item(leds, "RpmAll", all);
  KIV::CObject3d* shift = Single(leds, "GearLed");
  ASSERT_TRUE(leds->Attach(component.get()));
  ASSERT_EQ(leds->GetLightCount(), 10);
  struct Case {
    float fraction;
    int lit;
  };
  for (const Case& c : {Case{1.0f, 10}, Case{0.95f, 10}, Case{0.5f, 5}, Case{0.0f, 0}, Case{2.0f, 10}}) {
    SCOPED_TRACE(c.fraction);
    input.m_fRevLightFraction = c.fraction;
    leds->Update(&input);
    Sync();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Shown(lights[i]), i < c.lit) << i;
    EXPECT_EQ(Shown(shift), c.lit == 10);
  }
}

TEST_F(VehicleBehaviourTest, EachSteeringKindTurnsItsAxisOneWayOrTheOther) {
  struct Case {
    int kind;
    int row, column;  // the matrix element that carries +sin(angle) for the axis
    float sign;
  };
  const float angle = 0.3f;
  for (const Case& c : {Case{0, 0, 1, 1}, Case{3, 0, 1, -1}, Case{2, 1, 2, 1}, Case{5, 1, 2, -1}, Case{9, 0, 1, 1}}) {
    SCOPED_TRACE(c.kind);
    SteeringBehaviour steering(c.kind);
    EXPECT_EQ(steering.GetClassId(), SteeringBehaviour::kClassIds[c.kind <= 5 ? c.kind : 0]);
    const std::string name = "Column" + std::to_string(c.kind);
    KIV::CObject3d* column = Object(name.c_str(), 0.5f);
    const GraphicItemObjectDesc desc{name.c_str(), "", nullptr, 0};
    component->CreateGraphicItem(name.c_str(), &desc, 1, "", GraphicItem::kClassId);
    steering.AddGraphicItem(component->FindGraphicItem(Id(name.c_str())));
    ASSERT_TRUE(steering.Attach(component.get()));
    CockpitBehaviourInput input(1);
    input.m_fSteeringAngle = angle;
    steering.Update(&input);
    Sync();
    const KIV::GMatrix m = ReadLocalMatrix(column);
    EXPECT_NEAR(m.m[c.row][c.column], c.sign * std::sin(angle), 1e-5f);
    EXPECT_FLOAT_EQ(m.m[3][1], 0.5f);
  }
}

// ---- hands ---------------------------------------------------------------------------------------

class HandsTest : public VehicleBehaviourTest {
 protected:
  void SetUp() override {
    VehicleBehaviourTest::SetUp();
    world = KIV::CWorldManager::Create(0);
    if (world == nullptr) world = KIV::NewObject<KIV::CWorld>();
    component->SetModelWorld(world);
    for (const char* hand : {"RightHandModel", "LeftHandModel"}) {
      KIV::CAnimator* animator = KIV::NewObject<KIV::CAnimator>(hand);
      for (int s = 0; s < kHandAnimationCount; ++s) {
        KIV::CAnimation* animation = KIV::NewObject<KIV::CAnimation>(HandAnimationName(s), 1.0f, 2u);
        animator->AddBlendedAnimation(animation);
        animation->Release();
      }
      world->GetAnimators().Add(animator);
      animator->Release();
    }
  }
  void TearDown() override {
    VehicleBehaviourTest::TearDown();
    if (world != nullptr) world->Release();
  }
  HandsBehaviour* Hands(KIV::uint32 classId) {
    auto* hands = static_cast<HandsBehaviour*>(Add(classId, "Hands"));
    Object("RightHandModel");
    Object("LeftHandModel");
    Item(hands, "RightHand", {{"RightHandModel", "", nullptr, 0}});
    Item(hands, "LeftHand", {{"LeftHandModel", "", nullptr, 0}});
    EXPECT_TRUE(hands->Attach(component.get()));
    return hands;
  }
  static void Fill(CockpitBehaviourInput& input, float throttle, float brake) {
    input.m_fTimeStep = 0.05f;
    input.m_fThrottle = throttle;
    input.m_fBrake = brake;
    input.m_iGear = 1;
  }
  KIV::CWorld* world = nullptr;
};

TEST_F(HandsTest, ThrottleAndBrakeTogetherBlendHalfAndHalfAndAHalfBrakeDoesNotMoveTheBrake) {
  HandsBehaviour* hands = Hands(HandsBehaviour::kBikeClassId);
  const HandAnimationSet& right = hands->GetRight();
  ASSERT_NE(right.animator, nullptr);
  ASSERT_NE(hands->GetLeft().animator, nullptr);
  for (int s = 0; s < kHandAnimationCount; ++s) EXPECT_GE(right.index[s], 0) << HandAnimationName(s);
  struct Case {
    float throttle, brake;
    float accelerateBlend, brakeBlend;
  };
  for (const Case& c : {Case{1, 1, 0.5f, 0.5f}, Case{1, 0, 1, 0}, Case{0, 1, 0, 1}, Case{0, 0.5f, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.throttle << " " << c.brake);
    hands->Reset();
    CockpitBehaviourInput input(1);
    Fill(input, c.throttle, c.brake);
    const int updates = right.animator->GetManualUpdateCount();
    for (int frame = 0; frame < 4; ++frame) hands->Update(&input);
    EXPECT_FLOAT_EQ(right.GetBlend(kAccelerate), c.accelerateBlend);
    EXPECT_FLOAT_EQ(right.GetBlend(kBrake), c.brakeBlend);
    EXPECT_NEAR(right.GetTime(kBrake), c.brake > 0.5f ? 0.2f : 0.0f, 1e-5f);
    EXPECT_EQ(right.animator->GetManualUpdateCount(), updates + 4);
  }
  // A rider hidden in every view does not animate.
  hands->Reset();
  CockpitBehaviourInput hidden(1);
    Fill(hidden, 1, 0);
  hidden.m_bHide[0] = true;
  hands->Update(&hidden);
  EXPECT_FLOAT_EQ(right.GetTime(kAccelerate), 0.0f);
}

TEST_F(HandsTest, AGearChangePullsTheClutchForItsShiftTimeAndTheLeverPeaksHalfWay) {
  HandsBehaviour* hands = Hands(HandsBehaviour::kBikeClassId);
  auto* bike = static_cast<HandsBehaviour::BikeStrategy*>(hands->GetStrategy());
  EXPECT_TRUE(bike->AcceptsType(0x4E8E404Au));
  EXPECT_TRUE(bike->AcceptsType(0x5FC05451u));
  EXPECT_FALSE(bike->AcceptsType(0xFA2D1C53u));
  const HandAnimationSet& left = hands->GetLeft();
  EXPECT_FLOAT_EQ(left.shiftDuration, 0.3f);
  CockpitBehaviourInput input(1);
    Fill(input, 0, 0);
  input.m_bShiftRequest = true;
  hands->Update(&input);
  input.m_bShiftRequest = false;
  std::vector<float> times{left.GetTime(kShift)};
  for (int frame = 0; frame < 12; ++frame) {
    hands->Update(&input);
    times.push_back(left.GetTime(kShift));
  }
  // 0.3 s of pull at 0.05 s a frame, then back to rest.
  const std::vector<float> expected = {0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.25f, 0.2f, 0.15f, 0.1f, 0.05f, 0.0f, 0.0f};
  ASSERT_EQ(times.size(), expected.size());
  for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], expected[i], 1e-5f) << i;
  EXPECT_FLOAT_EQ(left.GetBlend(kShift), 1.0f);

  struct Lever {
    float clutch, factor;
  };
  for (const Lever& l : {Lever{0.5f, 1}, Lever{0.375f, 0.5f}, Lever{0.625f, 0.5f}, Lever{0.25f, 0}, Lever{0.2f, 0},
                         Lever{0.75f, 0}, Lever{0.9f, 0}}) {
    EXPECT_NEAR(HandsBehaviour::BikeStrategy::ClutchLeverFactor(l.clutch), l.factor, 1e-5f) << l.clutch;
  }
}

TEST_F(HandsTest, TheCarStartsGearSequencesOnlyInAGearboxModeThatAnimatesThem) {
  HandsBehaviour* hands = Hands(HandsBehaviour::kCarClassId);
  auto* car = static_cast<HandsBehaviour::CarStrategy*>(hands->GetStrategy());
  EXPECT_TRUE(car->AcceptsType(0xFA2D1C53u));
  EXPECT_FLOAT_EQ(hands->GetRight().handbrakeDuration, 0.3f);
  const HandSequence& up = hands->GetRight().sequences[HandAnimationSet::kGearUp];
  for (int mode : {0, 3, 1, 2}) {
    SCOPED_TRACE(mode);
    hands->Reset();
    car->SetGearboxMode(mode);
    CockpitBehaviourInput input(1);
    Fill(input, 0, 0);
    input.m_iGear = 2;
    hands->Update(&input);
    input.m_iGear = 3;
    hands->Update(&input);
    EXPECT_EQ(up.state != HandSequence::kIdle, mode == 1 || mode == 2);
  }
  // The sequence plays in, holds and goes out again, back to idle.
  CockpitBehaviourInput input(1);
    Fill(input, 0, 0);
  input.m_iGear = 3;
  for (int frame = 0; frame < 100 && up.state != HandSequence::kIdle; ++frame) hands->Update(&input);
  EXPECT_EQ(up.state, HandSequence::kIdle);
}

TEST_F(VehicleBehaviourTest, AHandsCreatorGivesEachVariantItsStrategyAndIdentifier) {
  for (KIV::uint32 key : {HandsBehaviour::kBikeClassId, HandsBehaviour::kCarClassId}) {
    std::unique_ptr<GraphicBehaviourInterface> made(GraphicBehaviourRegistry::Instance().Create(key));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassId(), key);
    auto* hands = static_cast<HandsBehaviour*>(made.get());
    ASSERT_NE(hands->GetStrategy(), nullptr);
    EXPECT_EQ(hands->GetStrategy()->AcceptsType(0x4E8E404Au), key == HandsBehaviour::kBikeClassId);
  }
}

// ---- colours and attached parts ------------------------------------------------------------------

class MaterialBehaviourTest : public VehicleBehaviourTest {
 protected:
  void SetUp() override {
    VehicleBehaviourTest::SetUp();
    ASSERT_TRUE(MaterialSynchronizerController::GetInstance()->Attach(&threads));
  }
  void TearDown() override {
    VehicleBehaviourTest::TearDown();
    MaterialSynchronizerController::DestroyInstance();
    threads.RunSyncPoint();
    for (KIV::Material* m : materials) m->Release();
  }
  static KIV::uint32 Semantic(const char* name) {
    KIV::uint32 s = 0;
    KIV::MaterialParamsRegistry::SemanticFromName(name, s);
    return s;
  }
  // An object with one mesh whose material declares the named four-float parameters.
  KIV::CObject3d* Painted(const char* name, std::vector<const char*> params) {
    KIV::Material* material = KIV::NewObject<KIV::Material>(name);
    for (const char* p : params) material->DeclareParam(Semantic(p), 16);
    materials.push_back(material);
    KIV::CMesh* mesh = KIV::CMeshManager::Create(name);
    mesh->AddMaterial(material);
    KIV::CObject3d* object = Object(name);
    object->SetMesh(mesh);
    mesh->Release();
    return object;
  }
  // The object's mesh replaced by one without materials, once the queued changes are written: the
  // old mesh goes, and of material m's references only the test's and those of what kept it are left.
  int RefsAfterMeshSwap(const char* object, int m) {
    threads.RunSyncPoint();
    KIV::CMesh* bare = KIV::CMeshManager::Create("Bare");
    for (KIV::CObject3d* made : objects) {
      if (made->GetNameId() == Id(object)) made->SetMesh(bare);
    }
    bare->Release();
    return materials[static_cast<size_t>(m)]->GetRefCount();
  }
  std::vector<float> Param(int material, const char* name) {
    std::vector<float> v(4, 0.0f);
    materials[material]->GetParamByIndex(materials[material]->GetParamIndex(Semantic(name)), v.data(), 16);
    return v;
  }
  KIV::CThreadManager threads;
  std::vector<KIV::Material*> materials;
};

TEST_F(MaterialBehaviourTest, ColoursArePushedOnlyWhenTheChangeCounterMoves) {
  auto* colour = static_cast<ColorBehaviour*>(Add(ColorBehaviour::kClassId, "Colour"));
  Painted("Paint", {"DIFFUSE", "AMBIENT"});
  Item(colour, "Body", {{"Paint", "", nullptr, 0}}, "DIFFUSE");
  ASSERT_TRUE(colour->Attach(component.get()));
  EXPECT_EQ(colour->GetTargetCount(0), 1);
  EXPECT_EQ(colour->GetTargetCount(1), 0);  // the item does not carry the "AMBIENT" tag
  BehaviourInputVehicle input(1);
  input.m_iChangeCounter = 1;
  const float red[4] = {1, 0, 0, 1};
  std::copy(red, red + 4, input.m_Diffuse);
  colour->Update(&input);
  threads.RunSyncPoint();
  EXPECT_EQ(Param(0, "DIFFUSE"), (std::vector<float>{1, 0, 0, 1}));
  // New colours under the same counter stay unapplied.
  input.m_Diffuse[1] = 1.0f;
  colour->Update(&input);
  threads.RunSyncPoint();
  EXPECT_EQ(Param(0, "DIFFUSE"), (std::vector<float>{1, 0, 0, 1}));
  input.m_iChangeCounter = 2;
  colour->Update(&input);
  threads.RunSyncPoint();
  EXPECT_EQ(Param(0, "DIFFUSE"), (std::vector<float>{1, 1, 0, 1}));
}

TEST_F(MaterialBehaviourTest, ColourTargetsKeepTheirMaterialsThroughAMeshSwap) {
  auto* colour = static_cast<ColorBehaviour*>(Add(ColorBehaviour::kClassId, "Colour"));
  Painted("Paint", {"DIFFUSE"});
  Item(colour, "Body", {{"Paint", "", nullptr, 0}}, "DIFFUSE");
  ASSERT_TRUE(colour->Attach(component.get()));
  EXPECT_EQ(RefsAfterMeshSwap("Paint", 0), 2) << "the test's and the colour target's";
  BehaviourInputVehicle input(1);
  input.m_iChangeCounter = 1;
  input.m_Diffuse[0] = 0.5f;
  colour->Update(&input);
  threads.RunSyncPoint();
  EXPECT_FLOAT_EQ(Param(0, "DIFFUSE")[0], 0.5f) << "written to the kept material, not a freed one";
}

TEST(AttachPartTest, AnExternalBodyGivesTheRigidInverseTimesTheDisplayedMatrix) {
  KIV::GMatrix body;
  KIV::GMatrix::FromUnitAxisAngle(KIV::GVector3{0, 1, 0}, body, 0.7f);
  body.m[3][0] = 3, body.m[3][1] = 1, body.m[3][2] = -2;
  KIV::GMatrix displayed = body;
  displayed.m[3][1] += 0.5f;
  const KIV::GMatrix internal = AttachPartBehaviour::Correction(body, false, displayed);
  EXPECT_EQ(std::memcmp(&internal, &KIV::GMatrix::IDENTITY, sizeof(KIV::GMatrix)), 0);
  const KIV::GMatrix same = AttachPartBehaviour::Correction(body, true, body);
  const KIV::GMatrix moved = AttachPartBehaviour::Correction(body, true, displayed);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(same.m[r][c], KIV::GMatrix::IDENTITY.m[r][c], 1e-5f) << r << c;
      // The displayed body half a metre up: the parts move up with it and do not turn.
      EXPECT_NEAR(moved.m[r][c], KIV::GMatrix::IDENTITY.m[r][c] + (r == 3 && c == 1 ? 0.5f : 0.0f), 1e-5f) << r << c;
    }
  }
}

// ---- occluders and the photo camera --------------------------------------------------------------

TEST_F(VehicleBehaviourTest, AnOccluderTakesTheMeasuredBoxUnderItsParentScaledByItsItem) {
  struct Case {
    const char* name;
    KIV::GVector3 scale;
    KIV::GVector3 expectedScale;
  };
  for (const Case& c : {Case{"Plain", {0, 0, 0}, {1, 0.5f, 2}}, Case{"Scaled", {2, 2, 2}, {2, 1, 4}}}) {
    SCOPED_TRACE(c.name);
    auto* occlusion = static_cast<OcclusionBehaviour*>(Add(OcclusionBehaviour::kClassId, c.name));
    const std::string base = c.name;
    KIV::CObject3d* parent = Object((base + "Parent").c_str(), 1.0f);
    KIV::CObject3d* occluder = Object((base + "Occluder").c_str());
    KIV::CObject3d* measured = Object((base + "Measured").c_str());
    parent->AddChild(measured);
    const float lo[3] = {-1, 0, -2}, hi[3] = {1, 1, 2};  // (2, 1, 4) centred 0.5 above the parent
    measured->SetLocalBoundingBox(lo, hi);
    const ObjParam scale{Id("Scale"), c.scale};
    const bool scaled = c.scale.x != 0.0f;
    Item(occlusion, (base + "Item").c_str(),
         {{(base + "Occluder").c_str(), "OCCLUSION", scaled ? &scale : nullptr, scaled ? 1 : 0},
          {(base + "Measured").c_str(), "DIMENSION", nullptr, 0},
          {(base + "Parent").c_str(), "PARENT", nullptr, 0}});
    ASSERT_TRUE(occlusion->Attach(component.get()));
    ASSERT_EQ(occlusion->GetOccluderCount(), 1);
    const OcclusionBehaviour::OccluderInfo& info = occlusion->GetOccluder(0);
    EXPECT_FLOAT_EQ(info.halfExtents.x, 1.0f);
    EXPECT_FLOAT_EQ(info.halfExtents.y, 0.5f);
    EXPECT_FLOAT_EQ(info.halfExtents.z, 2.0f);
    EXPECT_NEAR(info.relative.x, 0.0f, 1e-6f);
    EXPECT_NEAR(info.relative.y, 0.0f, 1e-6f);
    EXPECT_NEAR(info.relative.z, 0.0f, 1e-6f);
    EXPECT_EQ(occluder->GetParent(), parent);
    const float* m = occluder->GetLocalMatrix();
    EXPECT_FLOAT_EQ(m[0], c.expectedScale.x);
    EXPECT_FLOAT_EQ(m[5], c.expectedScale.y);
    EXPECT_FLOAT_EQ(m[10], c.expectedScale.z);
    EXPECT_FLOAT_EQ(m[13], 0.0f);
    // A reset brings a moved and hidden occluder back under its parent.
    occluder->Detach();
    occluder->SetFlags(KIV::CObject3d::kFlagHidden);
    occlusion->Reset();
    Sync();
    EXPECT_EQ(occluder->GetParent(), parent);
    EXPECT_EQ(occluder->GetFlags() & KIV::CObject3d::kFlagHidden, 0u);
    parent->RemoveChild(occluder);
  }
  // An item without its measured object places nothing.
  auto* missing = static_cast<OcclusionBehaviour*>(Add(OcclusionBehaviour::kClassId, "Missing"));
  Object("LoneOccluder");
  Item(missing, "LoneItem", {{"LoneOccluder", "OCCLUSION", nullptr, 0}});
  ASSERT_TRUE(missing->Attach(component.get()));
  EXPECT_EQ(missing->GetOccluderCount(), 0);
}

// The component frees a removed parent once nothing else holds it, and its occluder loses it: a reset
// still brings the occluder back under the parent it was placed under, which must be alive.
TEST_F(VehicleBehaviourTest, AResetBringsTheOccluderBackUnderAParentTheComponentLetGo) {
  auto* occlusion = static_cast<OcclusionBehaviour*>(Add(OcclusionBehaviour::kClassId, "Occlusion"));
  KIV::CObject3d* parent = Object("Parent");
  KIV::CObject3d* occluder = Object("Occluder");
  Object("Measured");
  Item(occlusion, "Item",
       {{"Occluder", "OCCLUSION", nullptr, 0}, {"Measured", "DIMENSION", nullptr, 0}, {"Parent", "PARENT", nullptr, 0}});
  ASSERT_TRUE(occlusion->Attach(component.get()));
  ASSERT_EQ(occluder->GetParent(), parent);
  LetGoFirst(parent);
  ASSERT_TRUE(component->RemoveObject3d(Id("Parent")));
  occluder->Detach();
  occlusion->Reset();
  Sync();
  EXPECT_EQ(occluder->GetParent(), parent);
}

class CameraCollisionTest : public VehicleBehaviourTest {
 protected:
  KIV::CCamera* Camera(float z) {
    KIV::CCamera* camera = KIV::NewObject<KIV::CCamera>(0u);
    KIV::GMatrix m = KIV::GMatrix::IDENTITY;
    m.m[3][2] = z;
    camera->SetLocalMatrix(&m.m[0][0]);
    cameras.push_back(camera);
    return camera;
  }
  void TearDown() override {
    VehicleBehaviourTest::TearDown();
    for (KIV::CCamera* c : cameras) c->Release();
  }
  bool Marked(KIV::CObject3d* object, int view) {
    manager->ApplyHiddenView(view);
    return (object->GetFlags() & KIV::CObject3d::kFlagHidden) != 0;
  }
  // A camera-collision behaviour over a bike item of its root "BikeRoot" (radius 1) and "BikeBody".
  struct Bike {
    AlphaOnCameraCollisionBehaviour* behaviour;
    KIV::CObject3d* root;
    KIV::CObject3d* body;
  };
  Bike MakeBike(const char* name) {
    auto* behaviour = static_cast<AlphaOnCameraCollisionBehaviour*>(Add(AlphaOnCameraCollisionBehaviour::kClassId, name));
    KIV::CObject3d* root = Object("BikeRoot");
    root->SetLocalBoundingSphere(0, 0, 0, 1.0f);
    KIV::CObject3d* body = Object("BikeBody");
    Item(behaviour, "ROOT", {{"BikeRoot", "ROOT", nullptr, 0}, {"BikeBody", "", nullptr, 0}});
    return {behaviour, root, body};
  }
  std::vector<KIV::CCamera*> cameras;
};

TEST_F(CameraCollisionTest, OnlyTheViewWhoseCameraComesInsideTheRadiusIsMarked) {
  const auto [alpha, root, body] = MakeBike("AlphaOnCameraCollision");
  ASSERT_TRUE(alpha->Attach(component.get()));
  EXPECT_EQ(alpha->GetRootObject(), root);
  EXPECT_FLOAT_EQ(alpha->GetThreshold(), 2.0f);
  EXPECT_TRUE(alpha->IsInside(1.3f));   // 1 / 1.7 = 0.588
  EXPECT_FALSE(alpha->IsInside(1.4f));  // 1 / 1.6 = 0.625
  EXPECT_FALSE(alpha->IsInside(2.5f));

  KIV::CCamera* views[2] = {Camera(std::sqrt(1.3f)), Camera(10.0f)};
  BehaviourInput input(2);
  input.SetViews(views, 2);
  alpha->Update(&input);
  Sync();
  EXPECT_TRUE(Marked(body, 0));
  EXPECT_TRUE(Marked(root, 0));
  EXPECT_FALSE(Marked(body, 1));
  alpha->Reset();
  Sync();
  EXPECT_FALSE(Marked(body, 0));
  // A bike its owner hides stays hidden: a camera switch and a camera outside take back only the
  // behaviour's own marks.
  GCLib::WriteBufferedValue(body, 0, 1);
  alpha->Reset();
  KIV::CCamera* far[2] = {Camera(10.0f), Camera(10.0f)};
  input.SetViews(far, 2);
  alpha->Update(&input);
  Sync();
  EXPECT_TRUE(Marked(body, 0));
  input.SetViews(nullptr, 0);

  // Without a root object the attach fails and nothing is ever marked.
  auto* rootless = static_cast<AlphaOnCameraCollisionBehaviour*>(Add(AlphaOnCameraCollisionBehaviour::kClassId, "Rootless"));
  Item(rootless, "Body", {{"BikeBody", "", nullptr, 0}});
  EXPECT_FALSE(rootless->Attach(component.get()));
  EXPECT_FLOAT_EQ(rootless->GetThreshold(), 0.0f);
}

// The component frees a removed root once nothing else holds it. The items' root is let go at the
// next update and nothing is marked; a root given from another component (the rider watches its
// bike's) is kept through a change of the items and still read after its own component let it go.
TEST_F(CameraCollisionTest, ARemovedRootOfTheItemsIsLetGoAndAGivenRootIsKept) {
  const auto [bike, root, body] = MakeBike("Bike");
  auto* rider = static_cast<AlphaOnCameraCollisionBehaviour*>(Add(AlphaOnCameraCollisionBehaviour::kClassId, "Rider"));
  KIV::CObject3d* seat = Object("Seat");
  Object("Helmet");
  Item(rider, "Rider", {{"Seat", "", nullptr, 0}, {"Helmet", "", nullptr, 0}});
  ASSERT_TRUE(bike->Attach(component.get()));
  rider->SetRootObject(root);
  ASSERT_TRUE(rider->Attach(component.get()));
  LetGoFirst(root);
  ASSERT_TRUE(component->RemoveObject3d(Id("BikeRoot")));
  ASSERT_TRUE(component->RemoveObject3d(Id("Helmet")));

  KIV::CCamera* views[1] = {Camera(std::sqrt(1.3f))};
  BehaviourInput input(1);
  input.SetViews(views, 1);
  bike->Update(&input);
  rider->Update(&input);
  Sync();
  EXPECT_EQ(bike->GetRootObject(), nullptr);
  EXPECT_FALSE(Marked(body, 0)) << "nothing marked without a root";
  EXPECT_EQ(rider->GetRootObject(), root);
  EXPECT_TRUE(Marked(seat, 0)) << "the given root is still read";
  input.SetViews(nullptr, 0);
}

// The race gives the bike its own items' root through SetRootObject: that root is still let go once
// the component removes it, and a root coming back with another item is picked up with its threshold.
TEST_F(CameraCollisionTest, TheItemsOwnRootGivenByTheRaceIsFollowedThroughTheItemsChanges) {
  const auto [bike, root, body] = MakeBike("Bike");
  ASSERT_TRUE(bike->Attach(component.get()));
  bike->SetRootObject(component->FindGraphicItem(Id("ROOT"))->FindObject3dById(Id("ROOT")));
  ASSERT_EQ(bike->GetRootObject(), root);
  LetGoFirst(root);
  ASSERT_TRUE(component->RemoveObject3d(Id("BikeRoot")));

  KIV::CCamera* views[1] = {Camera(std::sqrt(3.0f))};
  BehaviourInput input(1);
  input.SetViews(views, 1);
  bike->Update(&input);
  Sync();
  EXPECT_EQ(bike->GetRootObject(), nullptr) << "the removed root is let go";
  EXPECT_FALSE(Marked(body, 0));

  KIV::CObject3d* back = Object("NewRoot");
  back->SetLocalBoundingSphere(0, 0, 0, 2.0f);
  Item(bike, "NewRoot", {{"NewRoot", "ROOT", nullptr, 0}});
  bike->Update(&input);
  Sync();
  EXPECT_EQ(bike->GetRootObject(), back);
  EXPECT_FLOAT_EQ(bike->GetThreshold(), 8.0f);
  EXPECT_TRUE(Marked(back, 0)) << "the camera is inside the new root's radius";
  input.SetViews(nullptr, 0);
}

TEST_F(CameraCollisionTest, OnlyAPhotoModeCameraSwitchActivatesTheTransparency) {
  auto* alpha = static_cast<AlphaOnCameraCollisionBehaviour*>(Add(AlphaOnCameraCollisionBehaviour::kClassId, "AlphaOnCameraCollision"));
  Object("BikeRoot")->SetLocalBoundingSphere(0, 0, 0, 1.0f);
  Item(alpha, "ROOT", {{"BikeRoot", "ROOT", nullptr, 0}});
  ASSERT_TRUE(alpha->Attach(component.get()));
  cameralib::CZL_CameraMng cameras;
  alpha->SetCameraManager(&cameras);
  struct Case {
    const char* camera;
    bool customFlag;
    bool active;
  };
  for (const Case& c : {Case{"PhotoMode_1", false, true}, Case{"Chase", false, false}, Case{"PhotoModeSet", false, true},
                        Case{"PhotoModeSet", true, false}}) {
    SCOPED_TRACE(c.camera);
    component->SetCustomFlag(c.customFlag);
    alpha->SetActive(!c.active);
    cameralib::CZL_CameraMng::CameraSwitchParams params;
    params.NewCameraName = CObjectId(c.camera);
    cameras.GetListeners().Notify([&params](cameralib::CZL_CameraMng::Listener& l) { l.OnCameraChanged(params); });
    EXPECT_EQ(alpha->IsActive(), c.active);
  }
  // Leaving the manager stops the notifications.
  alpha->SetCameraManager(nullptr);
  alpha->SetActive(false);
  component->SetCustomFlag(false);
  cameralib::CZL_CameraMng::CameraSwitchParams params;
  params.NewCameraName = CObjectId("PhotoMode_1");
  cameras.GetListeners().Notify([&params](cameralib::CZL_CameraMng::Listener& l) { l.OnCameraChanged(params); });
  EXPECT_FALSE(alpha->IsActive());
}

// ---- checkpoint particles and rider dirt ---------------------------------------------------------

TEST_F(VehicleBehaviourTest, CheckpointEmittersRestartOneUpdateAfterTheyMovedToTheGate) {
  auto* particles = static_cast<CheckpointsParticlesBehaviour*>(Add(CheckpointsParticlesBehaviour::kClassId, "Gate"));
  auto* left = Object<KIV::Particle::Emitter>("LeftEmitter");
  auto* right = Object<KIV::Particle::Emitter>("RightEmitter");
  left->SetParameter({30.0f, 2.0f});
  right->SetParameter({40.0f, 0.0f});
  left->SetEmissionRate(30.0f);
  Item(particles, "GateItem", {{"LeftEmitter", "LEFT", nullptr, 0}, {"RightEmitter", "RIGHT", nullptr, 0}});
  ASSERT_TRUE(particles->Attach(component.get()));
  EXPECT_EQ(particles->GetEmitterCount(0), 1);
  EXPECT_EQ(particles->GetEmitterCount(1), 1);
  EXPECT_FLOAT_EQ(left->GetEmissionRate(), 0.0f);
  EXPECT_FALSE(particles->IsActive());

  CheckpointsCounter::CheckPointEventParams gate;
  gate.LeftPos = KIV::GVector3{1, 2, 3};
  gate.RightPos = KIV::GVector3{-1, 2, 3};
  particles->OnCheckpoint(gate);
  EXPECT_TRUE(particles->IsActive());
  EXPECT_FLOAT_EQ(left->GetLocalMatrix()[12], 1.0f);
  EXPECT_FLOAT_EQ(right->GetLocalMatrix()[12], -1.0f);
  particles->Update(nullptr);  // the update of the move
  EXPECT_FLOAT_EQ(left->GetEmissionRate(), 0.0f);
  particles->OnCheckpoint(gate);  // a second gate on the next frame
  particles->Update(nullptr);
  EXPECT_FLOAT_EQ(left->GetEmissionRate(), 0.0f);
  particles->Update(nullptr);
  EXPECT_FLOAT_EQ(left->GetEmissionRate(), 30.0f);
  EXPECT_FLOAT_EQ(left->GetEmissionRateSpread(), 2.0f);
  EXPECT_FLOAT_EQ(right->GetEmissionRate(), 40.0f);
  EXPECT_FALSE(particles->IsActive());
}

TEST_F(MaterialBehaviourTest, RiderDirtZonesFollowTheRimsMeanOnlyWhenItMovesByMoreThanAHundredth) {
  auto* dirt = static_cast<RiderDirtBehaviour*>(
      Add(RiderDirtBehaviour::kClassId, "RiderDirt",
          {{"Trousers", "ColorRef=Nowhere/Colour|Semantic=DirtColour"}, {"Jersey", "Semantic=DirtColour"},
           {"Junk", "no equals sign"}}));
  Painted("Legs", {"DirtColour"});
  Painted("Chest", {"DirtColour"});
  Item(dirt, "LegsItem", {{"Legs", "", nullptr, 0}}, "Trousers");
  Item(dirt, "ChestItem", {{"Chest", "", nullptr, 0}}, "Jersey");
  ASSERT_TRUE(dirt->Attach(component.get()));
  ASSERT_EQ(dirt->GetZoneCount(), 2);
  for (float c : dirt->GetZone(0).colour) EXPECT_FLOAT_EQ(c, 1.0f);  // an unresolved colour stays white
  EXPECT_EQ(dirt->GetZone(0).targets.Count(), 1);

  DirtPropertiesStore store;
  DirtyPart frontRim(&store, nullptr), rearRim(&store, nullptr);
  DirtyPart* rims[4] = {&frontRim, &rearRim, nullptr, nullptr};
  dirt->SetSources(nullptr, rims, 0, 1);
  struct Step {
    float fine, coarse;
    bool pushed;
  };
  // Both rims alike: the mean is fine + coarse.
  float applied = -1.0f;
  for (const Step& s : {Step{0.2f, 0.1f, true}, Step{0.2f, 0.105f, false}, Step{0.2f, 0.12f, true}, Step{0.0f, 0.0f, true}}) {
    SCOPED_TRACE(s.coarse);
    for (DirtyPart* rim : {&frontRim, &rearRim}) {
      rim->SetLevel(0, s.fine);
      rim->SetLevel(1, s.coarse);
    }
    dirt->Update(nullptr);
    threads.RunSyncPoint();
    if (s.pushed) applied = s.fine + s.coarse;
    EXPECT_NEAR(dirt->GetLastMean(), applied, 1e-6f);
    EXPECT_NEAR(Param(0, "DirtColour")[3], applied, 1e-6f);
    EXPECT_NEAR(Param(1, "DirtColour")[3], applied, 1e-6f);
  }
  // Forgetting the vehicle forgets the rims: the mean is 0 again.
  dirt->ClearGameObject();
  EXPECT_FLOAT_EQ(dirt->DirtMean(), 0.0f);
}

// ---- the damaged look ---------------------------------------------------------------------------

// A colour and a real the damage records of a test name ("DamageTestLook/...").
struct DamageTestLook {
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<DamageTestLook, 2>(
        {"DamageTestLook", nullptr, CObjectId::ValueOfName("DamageTestLook"), "ClassID"}, [](ClassProperties& p) {
          p.Add<GColor>("Half", offsetof(DamageTestLook, Half), sizeof(KIV::uint32));
          p.Add<GReal>("Soft", offsetof(DamageTestLook, Soft), sizeof(GReal));
        });
  }
  KIV::uint32 Half = 0xFF00FF80u;  // bytes 128, 255, 0, 255 from the lowest
  GReal Soft = 0.25f;
};

class DamagePaintTest : public MaterialBehaviourTest {
 protected:
  void SetUp() override {
    MaterialBehaviourTest::SetUp();
    KIV::MetadataRegistry::GetInstance()->AddEntry("DamageTestLook", &look, DamageTestLook::GetMetadata());
  }
  void TearDown() override {
    KIV::MetadataRegistry::GetInstance()->RemoveEntry("DamageTestLook");
    MaterialBehaviourTest::TearDown();
  }
  // A body object whose material carries every row of a sector item.
  void Body(const char* name) {
    KIV::Material* material = KIV::NewObject<KIV::Material>(name);
    for (KIV::uint32 s : SectorBasedItem::kSectorSemantics) material->DeclareParam(s, 16);
    for (KIV::uint32 s : SectorBasedItem::kChannelSemantics) {
      if (s != 0) material->DeclareParam(s, 16);
    }
    material->DeclareParam(SectorBasedItem::kAlphaSemantic, 16);
    material->DeclareParam(SectorBasedItem::kHardnessSemantic, 16);
    materials.push_back(material);
    KIV::CMesh* mesh = KIV::CMeshManager::Create(name);
    mesh->AddMaterial(material);
    Object(name)->SetMesh(mesh);
    mesh->Release();
  }
  std::vector<float> Row(KIV::uint32 semantic) {
    std::vector<float> v(4, -9.0f);
    materials[0]->GetParamByIndex(materials[0]->GetParamIndex(semantic), v.data(), 16);
    return v;
  }
  // A part of the damage model in the area, at the damage given.
  void Part(const char16_t* key, const char16_t* area, float damage) {
    DamageablePart* part = MemNew<DamageablePart>(&model, key, area, 0.0f);
    part->SetDamage(damage);
    model.FrameParts.PushBack(part);
  }
  DamageBehaviour* Paint(std::vector<std::pair<const char*, const char*>> records) {
    auto* paint = static_cast<DamageBehaviour*>(Add(DamageBehaviour::kClassId, "Damage", records));
    Body("Shell");
    Item(paint, "Body", {{"Shell", "", nullptr, 0}}, "", SectorBasedItem::kClassId);
    EXPECT_TRUE(paint->Attach(component.get()));
    return paint;
  }

  DamageTestLook look;
  DamageComponent model;
};

TEST_F(DamagePaintTest, ReferencesAndRecordTexts) {
  float colour[4];
  DamageBehaviour::ResolveColorRef("DamageTestLook/Half", colour);
  EXPECT_NEAR(colour[0], 0.502f, 1e-3f);
  EXPECT_FLOAT_EQ(colour[1], 1.0f);
  EXPECT_FLOAT_EQ(colour[2], 0.0f);
  EXPECT_FLOAT_EQ(colour[3], 1.0f);
  // A real read as a colour, a name that finds nothing, an empty text: white; a colour read as a real: 1.
  for (const char* text : {"DamageTestLook/Soft", "DamageTestLook/Nothing", ""}) {
    DamageBehaviour::ResolveColorRef(text, colour);
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{1, 1, 1, 1})) << text;
  }
  EXPECT_FLOAT_EQ(DamageBehaviour::ResolveFloatRef("DamageTestLook/Soft"), 0.25f);
  EXPECT_FLOAT_EQ(DamageBehaviour::ResolveFloatRef("DamageTestLook/Half"), 1.0f);

  struct Case {
    const char* text;
    KIV::uint32 mask, channel;
    float alpha, hardness;
  };
  const Case cases[] = {
      {"SectorMask=0x21|Channel=Green|AlphaRef=DamageTestLook/Soft|HardnessRef=Nowhere/X", 0x21, 1, 0.25f, 1.0f},
      {"Channel=A|Unknown=3|SectorMask", 0, 3, 0.0f, 0.0f},  // a key without "=" and an unknown key: nothing
      {"SectorMask=12|Channel=Q", 0, 0, 0.0f, 0.0f},          // not "0x..", no such channel
      {"", 0, 0, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    DamageBehaviour::Record record;
    DamageBehaviour::ReadRecord(c.text, record);
    EXPECT_EQ(record.sectorMask, c.mask) << c.text;
    EXPECT_EQ(record.channel, c.channel) << c.text;
    EXPECT_FLOAT_EQ(record.alpha, c.alpha) << c.text;
    EXPECT_FLOAT_EQ(record.hardness, c.hardness) << c.text;
    EXPECT_EQ(record.areaIndex, -1) << c.text;
  }
}

TEST_F(DamagePaintTest, EachChannelsSectorsTakeTheStrongestAreaAndTheWeightedColour) {
  Part(u"Panel", u"Body", 0.5f);
  Part(u"Cylinder", u"Engine", 1.0f);
  Part(u"Fork", u"Suspension", 0.4f);
  DamageBehaviour* paint = Paint({
      {"Body", "SectorMask=0x21|Channel=R|ColorRef=DamageTestLook/Half|AlphaRef=DamageTestLook/Soft"},
      {"Engine", "SectorMask=0x21|Channel=R|ColorRef=Nowhere/X|AlphaRef=DamageTestLook/Soft|HardnessRef=DamageTestLook/Soft"},
      {"Suspension", "SectorMask=0x3|Channel=G"},
      {"Exhaust", "SectorMask=0x3F|Channel=G"},  // no such area: never counts
  });
  ASSERT_EQ(paint->GetSectorItemCount(), 1);
  paint->Bind(&model, nullptr);
  EXPECT_EQ(paint->GetRecord(0).areaIndex, 0);
  EXPECT_EQ(paint->GetRecord(3).areaIndex, -1);
  paint->Update(nullptr);
  threads.RunSyncPoint();
  // Red, sectors 0 and 5: level 1; colour (0.5 A + 1 B) / 1.5 with A the half colour and B white
  // (the channel's colour row keeps the last sector's).
  EXPECT_FLOAT_EQ(paint->GetLevel(0, 0), 1.0f);
  EXPECT_FLOAT_EQ(paint->GetLevel(5, 0), 1.0f);
  const std::vector<float> red = Row(SectorBasedItem::kChannelSemantics[0]);
  const float a[4] = {128.0f / 255.0f, 1.0f, 0.0f, 1.0f};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(red[k], (0.5f * a[k] + 1.0f) / 1.5f, 1e-5f) << k;
  // Green: the mask 0x3 reaches sectors 0 and 1 only.
  for (int s = 0; s < 6; ++s) {
    const std::vector<float> row = Row(SectorBasedItem::kSectorSemantics[s]);
    EXPECT_FLOAT_EQ(row[0], s == 0 || s == 5 ? 1.0f : 0.0f) << s;
    EXPECT_FLOAT_EQ(row[1], s < 2 ? 0.4f : 0.0f) << s;
  }
  // The channels' alpha and hardness: the largest sector mean.
  EXPECT_NEAR(Row(SectorBasedItem::kAlphaSemantic)[0], 0.25f, 1e-6f);
  EXPECT_NEAR(Row(SectorBasedItem::kHardnessSemantic)[0], (0.5f * 0.0f + 1.0f * 0.25f) / 1.5f, 1e-6f);

  // Several notifications before a frame paint once; without a damage model every level is 0.
  const int steps = paint->GetDamageSteps();
  for (int i = 0; i < 3; ++i) model.GetPublisher().Notify([](DamageObserver& o) { o.OnDamage(); });
  paint->Update(nullptr);
  paint->Update(nullptr);
  EXPECT_EQ(paint->GetDamageSteps(), steps + 1);
  paint->ClearGameObject();
  paint->Update(nullptr);
  threads.RunSyncPoint();
  EXPECT_EQ(Row(SectorBasedItem::kSectorSemantics[0]), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(DamagePaintTest, AResetPaintsTheDamageAgain) {
  Part(u"Panel", u"Body", 0.6f);
  DamageBehaviour* paint = Paint({{"Body", "SectorMask=0x2|Channel=A"}});
  paint->Bind(&model, nullptr);
  paint->Update(nullptr);
  threads.RunSyncPoint();
  EXPECT_FLOAT_EQ(Row(SectorBasedItem::kSectorSemantics[1])[3], 0.6f);
  paint->Reset();
  threads.RunSyncPoint();
  EXPECT_FLOAT_EQ(Row(SectorBasedItem::kSectorSemantics[1])[3], 0.0f);
  paint->Update(nullptr);
  threads.RunSyncPoint();
  EXPECT_FLOAT_EQ(Row(SectorBasedItem::kSectorSemantics[1])[3], 0.6f);
}

// ---- glowing brakes and levers -----------------------------------------------------------------------

class BrakeGlowTest : public MaterialBehaviourTest {
 protected:
  static KIV::uint32 Glow() { return KIV::Hash32("g_vIncandescence") & 0x7FFFFFFFu; }
  // A disc whose material's glow parameter starts at the base colour; a second, unglowing material
  // on the same mesh has no such parameter.
  void Disc(const char* name, const float base[4]) {
    KIV::Material* material = KIV::NewObject<KIV::Material>(name);
    material->DeclareParam(Glow(), 16);
    material->SetParamByIndex(material->GetParamIndex(Glow()), base, 16);
    materials.push_back(material);
    KIV::Material* plain = KIV::NewObject<KIV::Material>("Plain");
    plain->DeclareParam(Semantic("DIFFUSE"), 16);
    materials.push_back(plain);
    KIV::CMesh* mesh = KIV::CMeshManager::Create(name);
    mesh->AddMaterial(material);
    mesh->AddMaterial(plain);
    Object(name)->SetMesh(mesh);
    mesh->Release();
  }
  std::vector<float> Read(int material) {
    std::vector<float> v(4, -1.0f);
    materials[material]->GetParamByIndex(materials[material]->GetParamIndex(Glow()), v.data(), 16);
    return v;
  }
  IncandescentBrakeBehaviour* Brakes(KIV::uint32 classId) {
    auto* brakes = static_cast<IncandescentBrakeBehaviour*>(Add(classId, "Brakes", {{"Glow", "g_vIncandescence"}}));
    Disc("FrontDisc", kFront);
    Disc("RearDisc", kRear);
    Item(brakes, "FrontWheel", {{"FrontDisc", "DISKBRAKE", nullptr, 0}});
    Item(brakes, "RearWheel", {{"RearDisc", "DISKBRAKE", nullptr, 0}});
    EXPECT_TRUE(brakes->Attach(component.get()));
    return brakes;
  }
  // Wheels at the glows given; the third names no item.
  void Wheels(BehaviourInputVehicle& input, std::vector<float> glows) {
    static const char* const kItems[3] = {"FrontWheel", "RearWheel", "Elsewhere"};
    input.m_Wheels.Resize(static_cast<int>(glows.size()));
    for (int i = 0; i < input.m_Wheels.Count(); ++i) {
      input.m_Wheels[i].m_uiGraphicItemId = Id(kItems[i]);
      input.m_Wheels[i].m_fBrakeGlow = glows[static_cast<size_t>(i)];
    }
  }
  static constexpr float kFront[4] = {1.0f, 0.5f, 0.25f, 1.0f};
  static constexpr float kRear[4] = {0.8f, 0.4f, 0.2f, 0.6f};
};

TEST_F(BrakeGlowTest, BothDiscsGlowWithTheHottestWheelAndAResetCoolsThem) {
  IncandescentBrakeBehaviour* brakes = Brakes(IncandescentBrakeBehaviour::kClassId);
  ASSERT_NE(brakes, nullptr);
  EXPECT_TRUE(brakes->IsWheelMode());
  BehaviourInputVehicle input(1);
  Wheels(input, {0.2f, 0.7f, 0.9f});  // the third wheel has no disc, but its heat still counts
  brakes->Update(&input);
  threads.RunSyncPoint();
  ASSERT_EQ(brakes->GetRecordCount(), 2);
  // Only the glowing material of each disc is an entry.
  EXPECT_EQ(brakes->GetRecord(0).materials.Count(), 1);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(Read(0)[k], kFront[k] * 0.9f, 1e-6f) << k;
    EXPECT_NEAR(Read(2)[k], kRear[k] * 0.9f, 1e-6f) << k;
  }
  Wheels(input, {0.2f, 0.7f});
  brakes->Update(&input);
  threads.RunSyncPoint();
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(Read(0)[k], kFront[k] * 0.7f, 1e-6f) << k;
    EXPECT_NEAR(Read(2)[k], kRear[k] * 0.7f, 1e-6f) << k;
  }
  // The bases are kept: a cooler frame scales them again, not the glowing values.
  Wheels(input, {0.1f, 0.0f});
  brakes->Update(&input);
  threads.RunSyncPoint();
  EXPECT_NEAR(Read(0)[0], kFront[0] * 0.1f, 1e-6f);
  brakes->Reset();
  threads.RunSyncPoint();
  EXPECT_EQ(Read(0), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(Read(2), (std::vector<float>{0, 0, 0, 0}));
  // A heat out of range from the simulation draws as a full glow or a cold disc.
  Wheels(input, {std::nanf(""), 4.0f});
  brakes->Update(&input);
  threads.RunSyncPoint();
  EXPECT_NEAR(Read(0)[0], kFront[0], 1e-6f);
}

// A glow the discs were given already is not queued again: a value written over it meanwhile stays
// until the glow changes, the records are built again, a reset cools the discs or the full queue
// refused the glow.
TEST_F(BrakeGlowTest, AnUnchangedGlowIsQueuedAgainOnlyOnceItOrTheRecordsChangeOrItWasRefused) {
  IncandescentBrakeBehaviour* brakes = Brakes(IncandescentBrakeBehaviour::kClassId);
  ASSERT_NE(brakes, nullptr);
  KIV::Material* front = materials[0];
  const int glow = front->GetParamIndex(Glow());
  const float marked[4] = {9, 9, 9, 9};
  const std::vector<float> markedGlow(marked, marked + 4);
  auto frame = [&](std::vector<float> glows) {
    BehaviourInputVehicle input(1);
    Wheels(input, glows);
    brakes->Update(&input);
    threads.RunSyncPoint();
  };
  frame({0.5f, 0.25f});
  ASSERT_EQ(Read(0)[0], kFront[0] * 0.5f);
  struct Step {
    const char* what;
    std::vector<float> glows;
    bool written;  // the front disc is written again
  };
  const Step steps[] = {{"the same glow", {0.5f, 0.25f}, false},
                        {"the same hottest wheel", {0.5f, 0.5f}, false},
                        {"another glow", {0.75f, 0.25f}, true},
                        {"the same glow again", {0.75f, 0.25f}, false}};
  for (const Step& step : steps) {
    front->SetParamByIndex(glow, marked, sizeof marked);
    frame(step.glows);
    if (step.written) {
      EXPECT_EQ(Read(0)[0], kFront[0] * 0.75f) << step.what;
    } else {
      EXPECT_EQ(Read(0), markedGlow) << step.what;
    }
  }
  // One wheel less: the wheel places give other records, so the same glow is queued again.
  front->SetParamByIndex(glow, kFront, sizeof kFront);
  frame({0.75f});
  EXPECT_EQ(Read(0)[0], kFront[0] * 0.75f) << "the same glow at other wheel places";
  // The queue filled up: the new glow is refused, the filler is written, and the next update queues
  // the same glow again.
  for (KIV::uint32 i = 0; i < MaterialParamSync::kLargeRingSlots; ++i) QueueMaterialVector4(front, glow, marked);
  frame({0.25f});
  ASSERT_EQ(Read(0), markedGlow);
  frame({0.25f});
  EXPECT_EQ(Read(0)[0], kFront[0] * 0.25f) << "after a refusal";
  // A reset cools the discs, and the next update heats them again at the glow it had before.
  brakes->Reset();
  frame({0.25f});
  EXPECT_EQ(Read(0)[0], kFront[0] * 0.25f) << "after a reset";
}

// Another behaviour of the component naming the glow parameter may write it too: then an unchanged
// glow is queued on every update; one naming another parameter changes nothing.
class BrakeGlowBesideAnotherTest : public BrakeGlowTest {
 protected:
  // How many of two updates at the glow of the first leave the front disc at that glow, a value being
  // written over it before each.
  int UpdatesWritingBeside(const char* otherParameter) {
    EXPECT_NE(Add(LeverBehaviour::kClassId, "Other", {{"Param", otherParameter}}), nullptr);
    IncandescentBrakeBehaviour* brakes = Brakes(IncandescentBrakeBehaviour::kClassId);
    KIV::Material* front = materials[0];
    const float marked[4] = {9, 9, 9, 9};
    BehaviourInputVehicle input(1);
    Wheels(input, {0.5f, 0.25f});
    brakes->Update(&input);
    threads.RunSyncPoint();
    EXPECT_EQ(Read(0)[0], kFront[0] * 0.5f);
    int written = 0;
    for (int update = 0; update < 2; ++update) {
      front->SetParamByIndex(front->GetParamIndex(Glow()), marked, sizeof marked);
      brakes->Update(&input);
      threads.RunSyncPoint();
      written += Read(0)[0] == kFront[0] * 0.5f ? 1 : 0;
    }
    return written;
  }
};

TEST_F(BrakeGlowBesideAnotherTest, NamingTheGlowParameterQueuesEveryUpdate) {
  EXPECT_EQ(UpdatesWritingBeside("g_vIncandescence"), 2);
}

TEST_F(BrakeGlowBesideAnotherTest, NamingAnotherParameterLeavesTheSkip) {
  EXPECT_EQ(UpdatesWritingBeside("g_vOther"), 0);
}

TEST_F(BrakeGlowTest, ItemModeHasARecordPerItemAndReportsTheWheelModesClass) {
  IncandescentBrakeBehaviour* brakes = Brakes(IncandescentBrakeBehaviour::kItemModeClassId);
  ASSERT_NE(brakes, nullptr);
  EXPECT_FALSE(brakes->IsWheelMode());
  EXPECT_EQ(brakes->GetClassId(), IncandescentBrakeBehaviour::kClassId);
  BehaviourInputVehicle input(1);
  Wheels(input, {0.5f});  // only the front wheel in the input: both items still get a record
  brakes->Update(&input);
  threads.RunSyncPoint();
  EXPECT_EQ(brakes->GetRecordCount(), 2);
  EXPECT_NEAR(Read(0)[1], kFront[1] * 0.5f, 1e-6f);
  EXPECT_NEAR(Read(2)[1], kRear[1], 1e-6f) << "a disc no input wheel names is not written";
}

TEST_F(BrakeGlowTest, ARecordKeepsItsDiscsMaterialsThroughAMeshSwap) {
  // Item mode never builds its records again, whatever happens to the discs.
  IncandescentBrakeBehaviour* brakes = Brakes(IncandescentBrakeBehaviour::kItemModeClassId);
  ASSERT_NE(brakes, nullptr);
  BehaviourInputVehicle input(1);
  Wheels(input, {0.5f});
  brakes->Update(&input);
  EXPECT_EQ(RefsAfterMeshSwap("FrontDisc", 0), 2) << "the test's and the record's";
  EXPECT_EQ(materials[1]->GetRefCount(), 1) << "a material without the glow is not kept";
  Wheels(input, {0.25f});
  brakes->Update(&input);
  threads.RunSyncPoint();
  EXPECT_NEAR(Read(0)[0], kFront[0] * 0.25f, 1e-6f);
}

class LeverTest : public VehicleBehaviourTest {
 protected:
  LeverBehaviour* Levers(bool withRight) {
    auto* levers = static_cast<LeverBehaviour*>(Add(LeverBehaviour::kClassId, "Levers"));
    Object("Clutch", 0.25f);
    Object("Brake", 0.5f);
    std::vector<GraphicItemObjectDesc> descs = {{"Clutch", "LEVER_L", nullptr, 0}};
    if (withRight) descs.push_back({"Brake", "LEVER_R", nullptr, 0});
    Item(levers, "Levers", descs);
    return levers;
  }
  // The object's turn about Y from its first row.
  static float TurnDegrees(const KIV::CObject3d* object) {
    const float* m = object->GetLocalMatrix();
    return std::atan2(-m[2], m[0]) / 0.017453292f;
  }
  Physics::Vehicle bike{CObjectId("LeverBike")};
};

TEST_F(LeverTest, TheLeversTurnWithTheClutchAndTheFrontBrake) {
  LeverBehaviour* levers = Levers(true);
  ASSERT_TRUE(levers->Attach(component.get()));
  levers->SetVehicle(&bike);
  // The same pull on the next frame is stored again, over a matrix set on the object meanwhile.
  bike.m_fFrontBrake = 1.0f;
  levers->Update(nullptr);
  Sync();
  EXPECT_NEAR(TurnDegrees(levers->GetLever(1)), -30.0f, 1e-3f);
  levers->GetLever(1)->SetLocalMatrix(&KIV::GMatrix::IDENTITY.m[0][0]);
  levers->Update(nullptr);
  Sync();
  EXPECT_NEAR(TurnDegrees(levers->GetLever(1)), -30.0f, 1e-3f);
  EXPECT_FLOAT_EQ(Y(levers->GetLever(1)), 0.5f);
  // A controller the lever lets go is not written through again (the address sanitizer sees a
  // freed one): the lever gets a new one and turns through it.
  ASSERT_TRUE(levers->GetLever(1)->RemoveController(GCLib::BufferController::kClassId));
  levers->GetLever(1)->SetLocalMatrix(&KIV::GMatrix::IDENTITY.m[0][0]);
  levers->Update(nullptr);
  Sync();
  ASSERT_NE(GCLib::GetBufferController(levers->GetLever(1)), nullptr);
  EXPECT_NEAR(TurnDegrees(levers->GetLever(1)), -30.0f, 1e-3f);
  struct Case {
    float clutch, brake, left, right;
  };
  for (const Case& c : {Case{0, 1, 0, -30}, Case{0.5f, 0.25f, 15, -7.5f}, Case{2.0f, -1.0f, 30, 0}}) {
    SCOPED_TRACE(c.brake);
    bike.GetEngine().m_sData.clutch = c.clutch;
    bike.m_fFrontBrake = c.brake;
    levers->Update(nullptr);
    Sync();
    EXPECT_NEAR(TurnDegrees(levers->GetLever(0)), c.left, 1e-3f);
    EXPECT_NEAR(TurnDegrees(levers->GetLever(1)), c.right, 1e-3f);
    // About the lever's own pivot: the rest translation stays.
    EXPECT_FLOAT_EQ(Y(levers->GetLever(1)), 0.5f);
  }
  // Unbound, the levers stay where they were drawn.
  levers->ClearGameObject();
  bike.m_fFrontBrake = 1.0f;
  levers->Update(nullptr);
  Sync();
  EXPECT_NEAR(TurnDegrees(levers->GetLever(1)), 0.0f, 1e-3f);
}

TEST_F(LeverTest, ALeversItemWithoutTheRightLeverFailsToAttach) {
  LeverBehaviour* levers = Levers(false);
  EXPECT_FALSE(levers->Attach(component.get()));
  EXPECT_EQ(levers->GetLever(0), nullptr);
  levers->SetVehicle(&bike);
  levers->Update(nullptr);  // nothing to turn, no crash
}

// A lever removed from the component is freed once nothing holds it: the behaviour must let it go at
// its next update rather than store through it (the address sanitizer sees a freed one), and stop
// turning the other.
TEST_F(LeverTest, ARemovedLeverStopsBothLeversWithoutTouchingItAgain) {
  LeverBehaviour* levers = Levers(true);
  ASSERT_TRUE(levers->Attach(component.get()));
  KIV::CObject3d* clutch = levers->GetLever(0);
  ASSERT_EQ(objects.back(), levers->GetLever(1));
  objects.back()->Release();  // the component's and the behaviour's counts are left
  objects.pop_back();
  levers->SetVehicle(&bike);
  bike.m_fFrontBrake = 1.0f;
  levers->Update(nullptr);
  Sync();
  ASSERT_TRUE(component->RemoveObject3d(Id("Brake")));
  bike.GetEngine().m_sData.clutch = 1.0f;
  levers->Update(nullptr);
  Sync();
  EXPECT_EQ(levers->GetLever(0), nullptr);
  EXPECT_EQ(levers->GetLever(1), nullptr);
  EXPECT_NEAR(TurnDegrees(clutch), 0.0f, 1e-3f) << "the clutch lever is no longer turned";
}

class LightTest : public VehicleBehaviourTest {
 protected:
  // The four corners and a stop light on the rear's centre.
  LightBehaviour* Lights() {
    auto* lights = static_cast<LightBehaviour*>(Add(LightBehaviour::kClassId, "Lights"));
    for (const char* name : {"FrontLeft", "FrontRight", "RearLeft", "RearRight", "Stop"}) Object(name);
    Item(lights, "FL", {{"FrontLeft", "", nullptr, 0}}, "LIGHT,FRONT,LEFT");
    Item(lights, "FR", {{"FrontRight", "", nullptr, 0}}, "LIGHT,FRONT,RIGHT");
    Item(lights, "RL", {{"RearLeft", "", nullptr, 0}}, "LIGHT,REAR,LEFT");
    Item(lights, "RR", {{"RearRight", "", nullptr, 0}}, "LIGHT,REAR,RIGHT");
    Item(lights, "Stop", {{"Stop", "", nullptr, 0}}, "LIGHT_STOP,REAR,CENTER");
    EXPECT_TRUE(lights->Attach(component.get()));
    return lights;
  }
  GraphicItem* At(const char* item) { return component->FindGraphicItem(Id(item)); }
  Physics::Vehicle bike{CObjectId("LightBike")};
};

TEST_F(LightTest, TheStopLightFollowsTheBrakeAndAHiddenViewSwitchesTheLightsOff) {
  LightBehaviour* lights = Lights();
  EXPECT_EQ(lights->GetStopLightCount(), 1);
  EXPECT_EQ(lights->GetCornerCount(LightBehaviour::kRear, LightBehaviour::kRight), 2) << "\"REAR\" with \"CENTER\" is rear-right";
  lights->SetVehicle(&bike);
  BehaviourInputVehicle input(1);
  input.m_iViewCount = 1;
  input.m_bLightsOn = true;
  struct Case {
    float brake;
    bool stop;
  };
  for (const Case& c : {Case{0.0f, false}, Case{0.01f, true}, Case{1.0f, true}, Case{-0.5f, false}}) {
    bike.m_fFrontBrake = c.brake;
    lights->Update(&input);
    EXPECT_EQ(At("Stop")->IsLightShown(), c.stop) << c.brake;
  }
  // The headlights' switch lights the front corners and the first light of each rear corner.
  for (const char* corner : {"FL", "FR", "RL", "RR"}) EXPECT_TRUE(At(corner)->IsLightShown()) << corner;
  bike.m_fFrontBrake = 0.0f;
  input.m_bLightsOn = false;
  lights->Update(&input);
  EXPECT_FALSE(At("FL")->IsLightShown());
  Sync();
  manager->ApplyHiddenView(0);
  EXPECT_NE(component->FindObject3d(Id("FrontLeft"))->GetFlags() & KIV::CObject3d::kFlagHidden, 0u);
  // A view that hides the vehicle puts the "LIGHT" items out whatever the switch.
  input.m_bLightsOn = true;
  input.m_bHide[0] = true;
  lights->Update(&input);
  EXPECT_FALSE(At("RR")->IsLightShown());
}

TEST_F(LightTest, BrokenCornersGoOutUntilTheDamageIsReset) {
  LightBehaviour* lights = Lights();
  DamageComponent damage;
  lights->BindEvents(&damage);
  BehaviourInputVehicle input(1);
  input.m_iViewCount = 1;
  input.m_bLightsOn = true;
  const auto breakLight = [&damage](int code) { damage.GetPublisher().Notify([code](DamageObserver& o) { o.OnLightBroken(code); }); };
  breakLight(2);
  lights->Update(&input);
  EXPECT_EQ(At("RL")->GetBrokenState(), 1);
  EXPECT_EQ(At("RR")->GetBrokenState(), 0) << "code 2 is the rear-left corner";
  for (int code : {3, 4}) {
    SCOPED_TRACE(code);
    damage.GetPublisher().Notify([](DamageObserver& o) { o.OnDamageChanged(); });
    breakLight(code);
    lights->Update(&input);
    EXPECT_FALSE(At("RR")->IsLightShown());
    EXPECT_EQ(At("Stop")->GetBrokenState(), 1);
  }
  breakLight(0);
  breakLight(1);
  breakLight(7);  // no such corner
  lights->Update(&input);
  EXPECT_FALSE(At("FL")->IsLightShown());
  damage.GetPublisher().Notify([](DamageObserver& o) { o.OnDamageChanged(); });
  lights->Update(&input);
  for (const char* corner : {"FL", "FR", "RL", "RR"}) EXPECT_TRUE(At(corner)->IsLightShown()) << corner;
  // A reset leaves everything off and whole.
  breakLight(0);
  lights->Reset();
  for (const char* item : {"FL", "FR", "RL", "RR", "Stop"}) {
    EXPECT_EQ(At(item)->GetLightState(), 0) << item;
    EXPECT_EQ(At(item)->GetBrokenState(), 0) << item;
  }
  // Unbound, a notification reaches nothing.
  lights->BindEvents(nullptr);
  breakLight(1);
  EXPECT_EQ(At("FR")->GetBrokenState(), 0);
}

// ---- detachable parts ----------------------------------------------------------------------------

class DetachedPartsTest : public VehicleBehaviourTest {
 protected:
  // A plain item first, then a mudguard seen from the cockpit, then the number plate.
  DetachedPartSwitchBehaviour* Switch() {
    auto* parts = static_cast<DetachedPartSwitchBehaviour*>(Add(DetachedPartSwitchBehaviour::kClassId, "DetachedParts"));
    for (const char* name : {"Seat", "GuardAnchor", "Guard", "PlateAnchor", "Plate"}) Object(name);
    Item(parts, "SeatItem", {{"Seat", "", nullptr, 0}});
    Item(parts, "Mudguard", {{"GuardAnchor", "Anchor", nullptr, 0}, {"Guard", "Dummy", nullptr, 0}}, "COCKPIT_VISIBLE",
         DetachableItem::kClassId);
    Item(parts, "NumberPlate", {{"PlateAnchor", "Anchor", nullptr, 0}, {"Plate", "Dummy", nullptr, 0}}, "DETACHABLE",
         DetachableItem::kClassId);
    EXPECT_TRUE(parts->Attach(component.get()));
    return parts;
  }
  // What the drawn view shows, after the frame's Sync().
  bool Hidden(const char* object, int view) {
    manager->ApplyHiddenView(view);
    return (component->FindObject3d(Id(object))->GetFlags() & KIV::CObject3d::kFlagHidden) != 0;
  }
  CZL_BaseVehicle vehicle;
};

TEST_F(DetachedPartsTest, PartsHideWithTheirViewExceptCockpitVisibleOnesSeenFromTheCockpit) {
  DetachedPartSwitchBehaviour* parts = Switch();
  ASSERT_EQ(parts->GetEntries().Count(), 2) << "only the detachable items, the last first";
  EXPECT_EQ(parts->GetEntries()[0].item->GetName(), "NumberPlate");
  EXPECT_FALSE(parts->GetEntries()[0].cockpitVisible);
  EXPECT_TRUE(parts->GetEntries()[1].cockpitVisible);
  parts->SetGameObject(&vehicle);
  BehaviourInputVehicle input(2);
  input.m_iViewCount = 2;
  struct Case {
    bool hideView0;
    KIV::uint8 cockpit[2];
    bool guardHidden, plateHidden;  // in view 0
  };
  const Case cases[] = {
      {false, {0, 0}, false, false},
      {true, {0, 0}, true, true},
      {true, {1, 1}, false, true},  // seen from the cockpit: the mudguard stays
      {true, {1, 0}, true, true},   // one flag alone is no cockpit view
      {false, {1, 1}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hideView0 << " " << int(c.cockpit[0]) << int(c.cockpit[1]));
    input.m_bHide[0] = c.hideView0;
    input.m_bHide[1] = false;
    vehicle.CockpitView[0] = c.cockpit[0];
    vehicle.CockpitView[1] = c.cockpit[1];
    parts->Update(&input);
    Sync();
    EXPECT_EQ(Hidden("Guard", 0), c.guardHidden);
    EXPECT_EQ(Hidden("Plate", 0), c.plateHidden);
    EXPECT_FALSE(Hidden("Plate", 1)) << "the other view shows the vehicle";
    EXPECT_FALSE(Hidden("Seat", 0)) << "a plain item is not switched";
  }
  // Unbound, no cockpit view keeps the mudguard.
  vehicle.CockpitView[0] = vehicle.CockpitView[1] = 1;
  parts->ClearGameObject();
  input.m_bHide[0] = true;
  parts->Update(&input);
  Sync();
  EXPECT_TRUE(Hidden("Guard", 0));
  EXPECT_FALSE(parts->IsCockpitView());
}

// ---- tyre dirt ----------------------------------------------------------------------------------

TEST(DirtParameters, TheColourAndAlphaReferencesAreReadAndTheRestIsIgnored) {
  DirtParameterSet set;
  set.Read("ColorRef=DamageColours/Dent|AlphaRef=DamageColours/ScratchAlpha|Shade=7|Junk");
  EXPECT_STREQ(set.colourRef.c_str(), "DamageColours/Dent");
  EXPECT_STREQ(set.alphaRef.c_str(), "DamageColours/ScratchAlpha");
  EXPECT_NEAR(set.colour[0], 0x3C / 255.0f, 1e-6f);  // the packed colour's lowest byte
  EXPECT_FLOAT_EQ(set.alpha, 0.8f);
  DirtParameterSet untouched;
  untouched.Read("ColorRef DamageColours/Dent|AlphaRef");
  EXPECT_STREQ(untouched.colourRef.c_str(), "");
  EXPECT_FLOAT_EQ(untouched.alpha, 1.0f);

  struct Case {
    const char* text;
    const char *tag, *tread, *side;
  };
  for (const Case& c : {Case{"Tag=FrontWheel|TreadSource=TreadFrontLeft|SideWallSource=RimFrontLeft", "FrontWheel",
                             "TreadFrontLeft", "RimFrontLeft"},
                        Case{"Tag=RearWheel|TreadSource=TreadRearLeft", "RearWheel", "TreadRearLeft", ""},
                        Case{"Tag=|TreadSource", "", "", ""}}) {
    DirtWheelBehaviour::Tyre tyre;
    DirtWheelBehaviour::ReadTyre(c.text, tyre);
    EXPECT_EQ(tyre.tag, CObjectId::ValueOfName(c.tag)) << c.text;
    EXPECT_EQ(tyre.tread, CObjectId::ValueOfName(c.tread)) << c.text;
    EXPECT_EQ(tyre.sideWall, CObjectId::ValueOfName(c.side)) << c.text;
  }
}

class TyreDirtTest : public MaterialBehaviourTest {
 protected:
  void SetUp() override {
    MaterialBehaviourTest::SetUp();
    fine = store.AddDirtType(CObjectId("Dust"))->index;
    coarse = store.AddDirtType(CObjectId("Mud"))->index;
    for (const char* name : {"TreadFrontLeft", "RimFrontLeft"}) {
      const int slot = store.AddPart(CObjectId(name))->index;
      dirt.SetPart(slot, MemNew<DirtyPart>(&store, nullptr));
    }
  }
  DirtyPart* Part(const char* name) { return dirt.FindPart(store, CObjectId(name)); }
  // A tyre whose rubber takes the dirt, with its radius box of 0.6 m height, and a rim without; a
  // second part names another tyre of the behaviour.
  DirtWheelBehaviour* Tyres(const char* fineType, const char* part, const char* secondPart = nullptr) {
    std::vector<std::pair<const char*, const char*>> params = {
        {"FineDirtType", fineType}, {"CoarseDirtType", "Mud"}, {"Part", part}, {"Unknown", "1"}};
    if (secondPart != nullptr) params.push_back({"Part", secondPart});
    auto* tyres = static_cast<DirtWheelBehaviour*>(Add(DirtWheelBehaviour::kClassId, "WheelDirt", params));
    KIV::Material* rubber = KIV::NewObject<KIV::Material>("Rubber");
    for (KIV::uint32 s : {DirtWheelBehaviour::kTreadSemantic, DirtWheelBehaviour::kSideWallSemantic,
                          DirtWheelBehaviour::kSphereSemantic}) {
      rubber->DeclareParam(s, 16);
    }
    materials.push_back(rubber);
    KIV::CMesh* mesh = KIV::CMeshManager::Create("TyreMesh");
    mesh->AddMaterial(rubber);
    Object("Tyre")->SetMesh(mesh);
    mesh->Release();
    Painted("Rim", {"DIFFUSE"});
    KIV::CObject3d* radius = Object("Radius");
    const float lo[3] = {-0.05f, -0.3f, -0.3f}, hi[3] = {0.05f, 0.3f, 0.3f};
    radius->SetLocalBoundingBox(lo, hi);
    Item(tyres, "FrontWheel", {{"Tyre", "TYRE", nullptr, 0}, {"Rim", "RIM", nullptr, 0}, {"Radius", "RADIUS", nullptr, 0}});
    EXPECT_TRUE(tyres->Attach(component.get()));
    return tyres;
  }
  std::vector<float> Rubber(KIV::uint32 semantic) {
    std::vector<float> v(4, -1.0f);
    materials[0]->GetParamByIndex(materials[0]->GetParamIndex(semantic), v.data(), 16);
    return v;
  }
  DirtPropertiesStore store;
  DirtComponent dirt{nullptr};
  int fine = -1, coarse = -1;
};

TEST_F(TyreDirtTest, TreadAndSidewallTakeTheirSourcesCoarseAndFineDirt) {
  DirtWheelBehaviour* tyres = Tyres("Dust", "Tag=FrontWheel|TreadSource=TreadFrontLeft|SideWallSource=RimFrontLeft");
  ASSERT_EQ(tyres->GetTyreCount(), 1);
  EXPECT_EQ(tyres->GetTyre(0).materials.Count(), 1) << "only the rubber carries the tread dirt";
  threads.RunSyncPoint();
  EXPECT_FLOAT_EQ(Rubber(DirtWheelBehaviour::kSphereSemantic)[3], 0.3f) << "half the radius box's height";
  tyres->Bind(&dirt);
  Part("TreadFrontLeft")->SetLevel(fine, 0.25f);
  Part("TreadFrontLeft")->SetLevel(coarse, 0.5f);
  Part("RimFrontLeft")->SetLevel(fine, 0.125f);
  tyres->Update(nullptr);
  threads.RunSyncPoint();
  EXPECT_EQ(Rubber(DirtWheelBehaviour::kTreadSemantic), (std::vector<float>{0.5f, 0.25f, 0, 0}));
  EXPECT_EQ(Rubber(DirtWheelBehaviour::kSideWallSemantic), (std::vector<float>{0, 0.125f, 0, 0}));
  // The same parts bound again resolve nothing; a reset cleans the tyre until the next update.
  const int resolves = tyres->GetResolveCount();
  tyres->Bind(&dirt);
  EXPECT_EQ(tyres->GetResolveCount(), resolves);
  tyres->Reset();
  threads.RunSyncPoint();
  EXPECT_EQ(Rubber(DirtWheelBehaviour::kTreadSemantic), (std::vector<float>{0, 0, 0, 0}));
  tyres->Update(nullptr);
  threads.RunSyncPoint();
  EXPECT_EQ(Rubber(DirtWheelBehaviour::kTreadSemantic), (std::vector<float>{0.5f, 0.25f, 0, 0}));
}

// A pair the rubber was given already is not queued again: a value written over it meanwhile stays
// until that pair changes or a reset comes.
TEST_F(TyreDirtTest, AnUnchangedPairIsQueuedAgainOnlyOnceItChangesOrAfterAReset) {
  DirtWheelBehaviour* tyres = Tyres("Dust", "Tag=FrontWheel|TreadSource=TreadFrontLeft|SideWallSource=RimFrontLeft");
  tyres->Bind(&dirt);
  KIV::Material* rubber = materials[0];
  const float marked[4] = {9, 9, 9, 9};
  const std::vector<float> mark(marked, marked + 4);
  const KIV::uint32 tread = DirtWheelBehaviour::kTreadSemantic, side = DirtWheelBehaviour::kSideWallSemantic;
  const struct {
    const char* what;
    float treadMud, sideDust;
    bool treadWritten, sideWritten;
  } steps[] = {{"a first update", 0.5f, 0.125f, true, true},
               {"the same dirt", 0.5f, 0.125f, false, false},
               {"more mud on the tread", 0.75f, 0.125f, true, false},
               {"more dust on the sidewall", 0.75f, 0.25f, false, true}};
  for (const auto& step : steps) {
    Part("TreadFrontLeft")->SetLevel(coarse, step.treadMud);
    Part("RimFrontLeft")->SetLevel(fine, step.sideDust);
    for (KIV::uint32 semantic : {tread, side}) rubber->SetParamByIndex(rubber->GetParamIndex(semantic), marked, sizeof marked);
    tyres->Update(nullptr);
    threads.RunSyncPoint();
    EXPECT_EQ(Rubber(tread) != mark, step.treadWritten) << step.what;
    EXPECT_EQ(Rubber(side) != mark, step.sideWritten) << step.what;
  }
  EXPECT_EQ(Rubber(side), (std::vector<float>{0, 0.25f, 0, 0}));
  EXPECT_EQ(tyres->GetQueuedCount(), 4);
  // A reset cleans the tyre; the next update gives it the same dirt again.
  tyres->Reset();
  threads.RunSyncPoint();
  tyres->Update(nullptr);
  threads.RunSyncPoint();
  EXPECT_EQ(Rubber(tread), (std::vector<float>{0.75f, 0, 0, 0}));
  EXPECT_EQ(Rubber(side), (std::vector<float>{0, 0.25f, 0, 0}));
  EXPECT_EQ(tyres->GetQueuedCount(), 6);
}

TEST_F(TyreDirtTest, ATyreKeepsItsRubberThroughAMeshSwap) {
  DirtWheelBehaviour* tyres = Tyres("Dust", "Tag=FrontWheel|TreadSource=TreadFrontLeft");
  tyres->Bind(&dirt);
  EXPECT_EQ(RefsAfterMeshSwap("Tyre", 0), 2) << "the test's and the tyre's";
  Part("TreadFrontLeft")->SetLevel(coarse, 0.5f);
  tyres->Update(nullptr);
  threads.RunSyncPoint();
  EXPECT_EQ(Rubber(DirtWheelBehaviour::kTreadSemantic), (std::vector<float>{0.5f, 0, 0, 0}));
}

// Two tyres over one material: whichever tyre's amounts change, the material ends with the second
// tyre's, as when both are written every update.
TEST_F(TyreDirtTest, TyresSharingAMaterialLeaveTheLastTyresAmounts) {
  DirtWheelBehaviour* tyres = Tyres("Dust", "Tag=FrontWheel|TreadSource=TreadFrontLeft",
                                    "Tag=FrontWheel|TreadSource=RimFrontLeft");
  ASSERT_EQ(tyres->GetTyreCount(), 2);
  ASSERT_EQ(tyres->GetTyre(1).materials.Count(), 1);
  ASSERT_EQ(tyres->GetTyre(0).materials[0], tyres->GetTyre(1).materials[0]);
  tyres->Bind(&dirt);
  struct Frame {
    float first, second;  // the coarse dirt of each tyre's tread source
  };
  for (const Frame f : {Frame{0.5f, 0.25f}, Frame{0.5f, 0.25f}, Frame{0.75f, 0.25f}, Frame{0.75f, 0.125f},
                        Frame{0.75f, 0.125f}}) {
    Part("TreadFrontLeft")->SetLevel(coarse, f.first);
    Part("RimFrontLeft")->SetLevel(coarse, f.second);
    tyres->Update(nullptr);
    threads.RunSyncPoint();
    EXPECT_EQ(Rubber(DirtWheelBehaviour::kTreadSemantic), (std::vector<float>{f.second, 0, 0, 0}))
        << f.first << " " << f.second;
  }
}

TEST_F(TyreDirtTest, AMissingSidewallSourceOrFineTypeLeavesItsAmountsAtZero) {
  DirtWheelBehaviour* tyres = Tyres("Sand", "Tag=FrontWheel|TreadSource=TreadFrontLeft");
  tyres->Bind(&dirt);
  for (DirtyPart* part : {Part("TreadFrontLeft"), Part("RimFrontLeft")}) {
    part->SetLevel(fine, 0.4f);
    part->SetLevel(coarse, 0.6f);
  }
  tyres->Update(nullptr);
  threads.RunSyncPoint();
  EXPECT_EQ(tyres->GetTyre(0).sideWall, KIV::kEmptyNameHash64);
  EXPECT_EQ(Rubber(DirtWheelBehaviour::kTreadSemantic), (std::vector<float>{0.6f, 0, 0, 0})) << "no \"Sand\" dirt: no fine amount";
  EXPECT_EQ(Rubber(DirtWheelBehaviour::kSideWallSemantic), (std::vector<float>{0, 0, 0, 0}));
  // Unbound, every amount is 0.
  tyres->ClearGameObject();
  tyres->Update(nullptr);
  threads.RunSyncPoint();
  EXPECT_EQ(Rubber(DirtWheelBehaviour::kTreadSemantic), (std::vector<float>{0, 0, 0, 0}));
}

// ---- shirt flutter ------------------------------------------------------------------------------

// A material of a class of its own, which clones of a component share instead of copying.
class SharedClassMaterial : public KIV::Material {
 public:
  explicit SharedClassMaterial(const char* name) : KIV::Material(name) {}
};

class ShirtFlutterTest : public MaterialBehaviourTest {
 protected:
  // The shirt behaviour over one cloth object whose material (of the plain class, or of one of its
  // own) has the flutter parameter, from 2 m/s to half the amplitude at 12 m/s.
  ShirtMovementBehaviour* Shirt(bool plain = true) {
    auto* shirt = static_cast<ShirtMovementBehaviour*>(Add(ShirtMovementBehaviour::kClassId, "Shirt",
        {{"Amplitude", "0.5"}, {"Exponent", "2"}, {"MinSpeed", "2"}, {"MaxSpeed", "12"}}));
    KIV::Material* cloth = plain ? KIV::NewObject<KIV::Material>("Cloth") : KIV::NewObject<SharedClassMaterial>("Cloth");
    cloth->DeclareParam(ShirtMovementBehaviour::kSemantic, 4);
    materials.push_back(cloth);
    KIV::CMesh* mesh = KIV::CMeshManager::Create("ClothMesh");
    mesh->AddMaterial(cloth);
    Object("Cloth")->SetMesh(mesh);
    mesh->Release();
    Item(shirt, "Rider", {{"Cloth", "", nullptr, 0}});
    EXPECT_TRUE(shirt->Attach(component.get()));
    EXPECT_EQ(shirt->GetMaterials().GetCount(), 1);
    return shirt;
  }
  float Cloth() {
    float v = -1.0f;
    materials[0]->GetParamByIndex(materials[0]->GetParamIndex(ShirtMovementBehaviour::kSemantic), &v, sizeof v);
    return v;
  }
  // An update at the speed, the cloth marked before it, then the synchronisation: true when the
  // update's value reached the cloth over the mark.
  bool Written(ShirtMovementBehaviour* shirt, float speed) {
    const float marked = 9.0f;
    materials[0]->SetParamByIndex(materials[0]->GetParamIndex(ShirtMovementBehaviour::kSemantic), &marked, sizeof marked);
    RiderBehaviourInput rider(1);
    rider.m_Velocity[0] = speed;
    shirt->Update(&rider);
    threads.RunSyncPoint();
    EXPECT_TRUE(Cloth() == marked || Cloth() == shirt->GetLastValue()) << speed;
    return Cloth() != marked;
  }
};

// The flutter the cloth was given already is not queued again: a value written over it meanwhile
// stays until the flutter changes, a reset comes or the full queue refused the flutter.
TEST_F(ShirtFlutterTest, AnUnchangedFlutterIsQueuedAgainOnlyOnceItChangesOrAfterAResetOrARefusal) {
  ShirtMovementBehaviour* shirt = Shirt();
  const struct {
    const char* what;
    float speed;
    bool written;
  } steps[] = {{"a first flutter", 7.0f, true},        {"the same speed", 7.0f, false},
               {"a faster ride", 9.0f, true},          {"the top of the range", 12.0f, true},
               {"above the top, the same flutter", 30.0f, false}, {"standing still", 0.0f, true},
               {"still standing", 0.0f, false}};
  for (const auto& step : steps) EXPECT_EQ(Written(shirt, step.speed), step.written) << step.what;
  EXPECT_EQ(Cloth(), 9.0f) << "the mark stays over an unchanged flutter";
  shirt->Reset();
  EXPECT_TRUE(Written(shirt, 0.0f)) << "after a reset";
  for (KIV::uint32 i = 0; i < MaterialParamSync::kRingSlots; ++i) {
    QueueMaterialFloat(materials[0], materials[0]->GetParamIndex(ShirtMovementBehaviour::kSemantic), 9.0f);
  }
  EXPECT_FALSE(Written(shirt, 20.0f)) << "the full queue refuses the flutter";
  EXPECT_TRUE(Written(shirt, 20.0f)) << "after a refusal";
  EXPECT_EQ(Cloth(), 0.5f);
  EXPECT_EQ(shirt->GetWriteCount(), 10);
  EXPECT_EQ(shirt->GetQueuedCount(), 7);
}

// A cloth another writer may share takes the flutter at every update: one of a material class of its
// own, or beside a second shirt behaviour; a plain cloth of this behaviour alone does not.
class SharedClothTest : public ShirtFlutterTest {
 protected:
  // How many of two updates at an unchanged speed write the flutter over a mark.
  int UnchangedUpdatesWriting(bool plain, bool secondShirt) {
    if (secondShirt) {
      EXPECT_NE(Add(ShirtMovementBehaviour::kClassId, "OtherShirt"), nullptr);
    }
    ShirtMovementBehaviour* shirt = Shirt(plain);
    EXPECT_TRUE(Written(shirt, 7.0f));
    int written = 0;
    for (int update = 0; update < 2; ++update) written += Written(shirt, 7.0f) ? 1 : 0;
    return written;
  }
};

TEST_F(SharedClothTest, AMaterialOfItsOwnClassTakesEveryUpdate) { EXPECT_EQ(UnchangedUpdatesWriting(false, false), 2); }

TEST_F(SharedClothTest, ASecondShirtBehaviourMakesEveryUpdateWrite) { EXPECT_EQ(UnchangedUpdatesWriting(true, true), 2); }

TEST_F(SharedClothTest, APlainClothOfOneBehaviourLeavesTheSkip) { EXPECT_EQ(UnchangedUpdatesWriting(true, false), 0); }

// ---- body dirt ----------------------------------------------------------------------------------

class BodyDirtTest : public DamagePaintTest {
 protected:
  void SetUp() override {
    DamagePaintTest::SetUp();
    coarse = store.AddDirtType(CObjectId("Coarse"))->index;
    fine = store.AddDirtType(CObjectId("Fine"))->index;
    for (const char* name : {"RimFrontLeft", "RimRearLeft"}) {
      const int slot = store.AddPart(CObjectId(name))->index;
      dirt.SetPart(slot, MemNew<DirtyPart>(&store, nullptr));
    }
    // Eight weights for the front rim: six are kept. The rear rim's list is short: the missing
    // sectors weigh 0. The right rims have no parts.
    Influence("RimFrontLeft", {1.0f, 0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.9f, 0.9f});
    Influence("RimRearLeft", {0.0f, 0.0f, 0.5f, 1.0f});
    Influence("RimFrontRight", {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
  }
  void Influence(const char* part, std::vector<float> values) {
    store.GetInfluences().push_back(DirtInfluence{CObjectId(part), std::move(values)});
  }
  DirtyPart* Rim(const char* name) { return dirt.FindPart(store, CObjectId(name)); }
  // The body dirt over a sector item "Body", with the damage paint's records on the same item.
  DirtBehaviour* BodyDirt(std::vector<std::pair<const char*, const char*>> damage = {}) {
    auto* body = static_cast<DirtBehaviour*>(Add(DirtBehaviour::kClassId, "BodyDirt",
                                                 {{"FineDirtParam", "ColorRef=Nowhere/X|AlphaRef=DamageTestLook/Soft"},
                                                  {"CoarseDirtParam", "ColorRef=DamageTestLook/Half|Junk|AlphaRef"}}));
    paint = Paint(std::move(damage));
    component->LinkBehaviourToGraphicItem(body->GetId(), Id("Body"));
    EXPECT_TRUE(body->Attach(component.get()));
    return body;
  }
  std::vector<float> Sector(int s) { return Row(SectorBasedItem::kSectorSemantics[s]); }

  DirtPropertiesStore store;
  DirtComponent dirt{nullptr};
  int fine = -1, coarse = -1;
  DamageBehaviour* paint = nullptr;
};

TEST_F(BodyDirtTest, TheRimsDirtSpreadsOverTheSectorsByTheirWeights) {
  DirtBehaviour* body = BodyDirt();
  ASSERT_EQ(body->GetSectorItemCount(), 1);
  threads.RunSyncPoint();
  // The coarse colour and opacity go to the first channel at attach ("AlphaRef" without a value
  // finds nothing: 1).
  const std::vector<float> first = Row(SectorBasedItem::kChannelSemantics[0]);
  EXPECT_NEAR(first[0], 128.0f / 255.0f, 1e-5f);
  EXPECT_FLOAT_EQ(first[1], 1.0f);
  EXPECT_FLOAT_EQ(first[2], 0.0f);
  EXPECT_FLOAT_EQ(Row(SectorBasedItem::kAlphaSemantic)[0], 1.0f);
  EXPECT_FLOAT_EQ(body->GetFine().alpha, 0.25f);

  body->Bind(&dirt);
  EXPECT_GE(body->GetRim(0).slot, 0);
  EXPECT_EQ(body->GetRim(2).slot, -1) << "no RimFrontRight part: out of the sum whatever its weights";
  EXPECT_FLOAT_EQ(body->GetRim(0).weights[5], 0.0f) << "the seventh and eighth weights are dropped";
  Rim("RimFrontLeft")->SetLevel(coarse, 0.4f);
  Rim("RimFrontLeft")->SetLevel(fine, 0.2f);
  Rim("RimRearLeft")->SetLevel(coarse, 0.6f);
  body->Update(nullptr);
  threads.RunSyncPoint();
  const float expected[6][2] = {{0.4f, 0.2f}, {0.2f, 0.1f}, {0.4f, 0.05f}, {0.6f, 0.0f}, {0, 0}, {0, 0}};
  for (int s = 0; s < 6; ++s) {
    const std::vector<float> row = Sector(s);
    EXPECT_NEAR(row[0], expected[s][0], 1e-6f) << "coarse first, sector " << s;
    EXPECT_NEAR(row[1], expected[s][1], 1e-6f) << "fine second, sector " << s;
  }

  // A reset cleans the body until the next update; unbound, the body is clean.
  body->Reset();
  threads.RunSyncPoint();
  EXPECT_EQ(Sector(0), (std::vector<float>{0, 0, 0, 0}));
  body->Update(nullptr);
  threads.RunSyncPoint();
  EXPECT_NEAR(Sector(0)[0], 0.4f, 1e-6f);
  body->ClearGameObject();
  body->Update(nullptr);
  threads.RunSyncPoint();
  EXPECT_EQ(Sector(0), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(BodyDirtTest, WithoutAFineTypeOnlyTheCoarseDirtCounts) {
  DirtPropertiesStore coarseOnly;
  const int mud = coarseOnly.AddDirtType(CObjectId("Coarse"))->index;
  const int slot = coarseOnly.AddPart(CObjectId("RimRearLeft"))->index;
  DirtComponent other(nullptr);
  other.SetPart(slot, MemNew<DirtyPart>(&coarseOnly, nullptr));
  coarseOnly.GetInfluences().push_back(DirtInfluence{CObjectId("RimRearLeft"), {0, 0, 0, 0, 1, 1}});
  DirtBehaviour* body = BodyDirt();
  body->Bind(&other);
  EXPECT_EQ(body->GetFineType(), -1);
  other.GetPart(slot)->SetLevel(mud, 0.5f);
  other.GetPart(slot)->SetLevel(mud + 1, 0.9f);  // a level of no known type
  body->Update(nullptr);
  threads.RunSyncPoint();
  EXPECT_EQ(Sector(5), (std::vector<float>{0.5f, 0, 0, 0}));
}

TEST_F(BodyDirtTest, TheDamagePaintLeavesTheDirtChannelsAlone) {
  Part(u"Panel", u"Body", 0.5f);
  DirtBehaviour* body = BodyDirt({{"Body", "SectorMask=0x3F|Channel=A|ColorRef=DamageTestLook/Half"}});
  paint->Bind(&model, nullptr);
  body->Bind(&dirt);
  Rim("RimFrontLeft")->SetLevel(coarse, 0.4f);
  Rim("RimFrontLeft")->SetLevel(fine, 0.2f);
  body->Update(nullptr);
  paint->Update(nullptr);
  threads.RunSyncPoint();
  // Dirt in the first two components, damage in the fourth, and the coarse colour kept.
  EXPECT_EQ(Sector(0), (std::vector<float>{0.4f, 0.2f, 0, 0.5f}));
  EXPECT_NEAR(Row(SectorBasedItem::kChannelSemantics[0])[0], 128.0f / 255.0f, 1e-5f);
  EXPECT_FLOAT_EQ(Row(SectorBasedItem::kAlphaSemantic)[0], 1.0f);
  // A later damage step still leaves them.
  model.GetPublisher().Notify([](DamageObserver& o) { o.OnDamage(); });
  paint->Update(nullptr);
  threads.RunSyncPoint();
  EXPECT_EQ(Sector(0), (std::vector<float>{0.4f, 0.2f, 0, 0.5f}));
}

// ---- body deformation ----------------------------------------------------------------------------

class DeformationTest : public VehicleBehaviourTest {
 protected:
  void TearDown() override {
    bike.m_deformation.RemoveElements();
    VehicleBehaviourTest::TearDown();
  }
  DeformationBehaviour* Deformation() {
    auto* deformation = static_cast<DeformationBehaviour*>(Add(DeformationBehaviour::kClassId, "Deformation"));
    EXPECT_NE(deformation, nullptr) << "registered";
    return deformation;
  }
  // An object skinned over bones at the given rest positions, in an item of its own, with its element
  // kept by the bike's deformation data.
  KIV::CObject3d* Skinned(DeformationBehaviour* behaviour, const char* name, const std::vector<KIV::GVector3>& bones) {
    KIV::CObject3d* object = Single(behaviour, name);
    std::vector<float> xyz;
    for (const KIV::GVector3& b : bones) xyz.insert(xyz.end(), {b.x, b.y, b.z});
    auto* skin = KIV::NewObject<KIV::SkinController>();
    skin->SetSkeleton(0, xyz.data(), static_cast<int>(bones.size()));
    object->SetController(skin);
    skin->Release();
    DeformableElement* element = DeformableElement::Create(object);
    bike.m_deformation.AddElement(element);
    element->Release();
    return object;
  }
  // The translation each bone of the object is drawn moved by.
  static std::vector<KIV::GVector3> Moved(const KIV::CObject3d* object) {
    auto* skin = static_cast<KIV::SkinController*>(object->GetControllerById(KIV::SkinController::kClassId));
    const KIV::CSkeleton* skeleton = skin->GetSkeleton(0);
    std::vector<float> palette(static_cast<size_t>(skeleton->GetBoneCount()) * 16);
    skeleton->CompileSkinMatrixPalette(palette.data());
    std::vector<KIV::GVector3> out;
    for (int b = 0; b < skeleton->GetBoneCount(); ++b) {
      const float* m = &palette[static_cast<size_t>(b) * 16];
      out.push_back({m[12], m[13], m[14]});
    }
    return out;
  }
  void Offsets(std::vector<KIV::GVector3> offsets) {
    ASSERT_TRUE(bike.m_deformation.SetOffsets(offsets.data(), static_cast<int>(offsets.size())));
  }
  Physics::Vehicle bike{CObjectId("DentedBike")};
};

MATCHER_P3(Near, x, y, z, "") { return std::fabs(arg.x - x) < 1e-5f && std::fabs(arg.y - y) < 1e-5f && std::fabs(arg.z - z) < 1e-5f; }

TEST_F(DeformationTest, EachPointMovesItsNearestBoneWhenTheOffsetsChangeAndOnceAfterAReset) {
  DeformationBehaviour* dents = Deformation();
  // Bones at the front, the middle and the rear; the points are given from the reference position
  // (0, 1, 0): the first two lie by the rear bone, the third by the front one, none by the middle.
  KIV::CObject3d* body = Skinned(dents, "Body", {{0, 1, 1}, {0, 1, 0}, {0, 1, -1}});
  const KIV::GVector3 points[3] = {{0, 0.1f, -0.9f}, {0.1f, 0, -1.2f}, {0, 0, 0.8f}};
  bike.m_deformation.SetPoints(points, 3);
  bike.m_deformation.SetReferencePosition({0, 1, 0});
  ASSERT_TRUE(dents->Attach(component.get()));
  dents->SetVehicle(&bike);
  dents->BindDeformation(&bike.m_deformation);
  ASSERT_EQ(dents->GetElements().Count(), 1);
  const DeformableElement* element = dents->GetElements()[0];
  EXPECT_EQ(element->GetOwner(), &bike.m_deformation);
  ASSERT_EQ(element->GetBoneMapping().Count(), 3);
  EXPECT_EQ(element->GetBoneMapping()[0], 2);
  EXPECT_EQ(element->GetBoneMapping()[1], 2);
  EXPECT_EQ(element->GetBoneMapping()[2], 0);

  // The rear bone takes the mean of its two points; the middle one stays at rest.
  Offsets({{0, -0.1f, 0}, {0, -0.3f, 0.1f}, {0.05f, 0, 0}});
  dents->Update(nullptr);
  EXPECT_FALSE(bike.m_deformation.IsChanged()) << "the update takes the changed flag";
  std::vector<KIV::GVector3> moved = Moved(body);
  EXPECT_THAT(moved[0], Near(0.05f, 0.0f, 0.0f));
  EXPECT_THAT(moved[1], Near(0.0f, 0.0f, 0.0f));
  EXPECT_THAT(moved[2], Near(0.0f, -0.2f, 0.05f));

  // Unchanged offsets are not handed again: a pose set meanwhile stays.
  const float rest[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  element->GetSkeleton()->SetJointPose(0, rest);
  dents->Update(nullptr);
  EXPECT_THAT(Moved(body)[0], Near(0.0f, 0.0f, 0.0f));

  // A reset puts the body at rest, then the next update applies the current offsets once.
  dents->Reset();
  EXPECT_THAT(Moved(body)[2], Near(0.0f, 0.0f, 0.0f));
  EXPECT_TRUE(dents->IsRestartPending());
  dents->Update(nullptr);
  EXPECT_THAT(Moved(body)[0], Near(0.05f, 0.0f, 0.0f));
  EXPECT_THAT(Moved(body)[2], Near(0.0f, -0.2f, 0.05f));
  EXPECT_FALSE(dents->IsRestartPending());
}

TEST_F(DeformationTest, ASkeletonOfAnotherBoneCountEndsTheBinding) {
  DeformationBehaviour* dents = Deformation();
  Skinned(dents, "Fender", {{0, 0, 0}, {0, 0, 1}});
  Skinned(dents, "Tank", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}});
  Single(dents, "Seat");  // no element: skipped
  const KIV::GVector3 points[3] = {};
  bike.m_deformation.SetPoints(points, 3);
  ASSERT_TRUE(dents->Attach(component.get()));
  dents->SetVehicle(&bike);
  dents->BindDeformation(&bike.m_deformation);
  // The fender's element is bound but not mapped; the tank after it is not bound.
  ASSERT_EQ(dents->GetElements().Count(), 1);
  EXPECT_STREQ(dents->GetElements()[0]->GetObject3d()->GetName(), "Fender");
  EXPECT_EQ(dents->GetElements()[0]->GetBoneMapping().Count(), 0);
  // Binding no data keeps what is bound.
  dents->BindDeformation(nullptr);
  EXPECT_EQ(dents->GetElements().Count(), 1);
}

// The vehicle's set-up gives the data an element for each skinned object of the behaviour's items
// (once: a second set-up adds none), so that the binding finds the body the physics bends; an
// unskinned object gets none.
TEST_F(DeformationTest, TheSetUpGivesTheDataAnElementForEachSkinnedObjectOnce) {
  DeformationBehaviour* dents = Deformation();
  KIV::CObject3d* body = Skinned(dents, "Body", {{0, 1, 1}, {0, 1, -1}});
  bike.m_deformation.RemoveElements();  // the helper's element: the set-up makes its own
  Single(dents, "Seat");
  const KIV::GVector3 points[2] = {{0, 0, 0.9f}, {0, 0, -0.9f}};
  bike.m_deformation.SetPoints(points, 2);
  bike.m_deformation.SetReferencePosition({0, 1, 0});
  ASSERT_TRUE(dents->Attach(component.get()));
  dents->SetVehicle(&bike);
  EXPECT_EQ(dents->AddSkinnedObjects(&bike.m_deformation), 1);
  EXPECT_EQ(dents->AddSkinnedObjects(&bike.m_deformation), 0);
  EXPECT_EQ(dents->AddSkinnedObjects(nullptr), 0);
  ASSERT_EQ(bike.m_deformation.GetElementCount(), 1);
  ASSERT_NE(bike.m_deformation.FindElement(body), nullptr);
  dents->BindDeformation(&bike.m_deformation);
  ASSERT_EQ(dents->GetElements().Count(), 1);
  EXPECT_EQ(dents->GetElements()[0]->GetBoneMapping().Count(), 2);
  Offsets({{0, -0.05f, 0}, {0, 0, 0}});
  dents->Update(nullptr);
  EXPECT_THAT(Moved(body)[0], Near(0.0f, -0.05f, 0.0f));
}

TEST_F(DeformationTest, AResetPutsEveryBoneOfALargeSkeletonAtRest) {
  DeformationBehaviour* dents = Deformation();
  std::vector<KIV::GVector3> bones, offsets;
  for (int i = 0; i < 70; ++i) {
    bones.push_back({0, 0, 0.1f * static_cast<float>(i)});
    offsets.push_back({0, -0.01f, 0});
  }
  KIV::CObject3d* body = Skinned(dents, "Body", bones);
  bike.m_deformation.SetPoints(bones.data(), 70);
  ASSERT_TRUE(dents->Attach(component.get()));
  dents->SetVehicle(&bike);
  dents->BindDeformation(&bike.m_deformation);
  Offsets(offsets);
  dents->Update(nullptr);
  EXPECT_THAT(Moved(body)[69], Near(0.0f, -0.01f, 0.0f));
  dents->Reset();
  EXPECT_THAT(Moved(body)[69], Near(0.0f, 0.0f, 0.0f)) << "the seventieth bone too";
}

TEST(VehicleDeformation, OffsetsOfAnotherCountOrNotFiniteAreRefused) {
  Physics::VehicleDeformation data;
  const KIV::GVector3 points[2] = {{0, 0, 0}, {0, 0, 1}};
  data.SetPoints(points, 2);
  EXPECT_TRUE(data.TakeChanged()) << "new points are a change";
  const KIV::GVector3 one[1] = {{0, 1, 0}};
  const KIV::GVector3 bad[2] = {{0, std::nanf(""), 0}, {0, 0, 0}};
  const KIV::GVector3 good[2] = {{0, 0.1f, 0}, {0, 0, 0}};
  EXPECT_FALSE(data.SetOffsets(one, 1));
  EXPECT_FALSE(data.SetOffsets(bad, 2));
  EXPECT_FALSE(data.IsChanged());
  EXPECT_FLOAT_EQ(data.GetOffsets()[0].y, 0.0f);
  EXPECT_TRUE(data.SetOffsets(good, 2));
  EXPECT_TRUE(data.TakeChanged());
  EXPECT_FALSE(data.TakeChanged());
  EXPECT_FLOAT_EQ(data.GetOffsets()[0].y, 0.1f);
}

// ---- antennas -----------------------------------------------------------------------------------

class AntennaTest : public VehicleBehaviourTest {
 protected:
  // "AntennaA": a base 0.1 above its item and three bones 0.25 apart (chained); "AntennaB" has no
  // base; the root bone sits at (0, 1, -0.5).
  AntennaBehaviour* Antennas() {
    auto* antennas = static_cast<AntennaBehaviour*>(Add(AntennaBehaviour::kClassId, "Antennas"));
    Object("Base", 0.1f);
    for (const char* name : {"Mid", "Upper", "Tip"}) Object(name, 0.25f);
    Item(antennas, "AntennaA",
         {{"Base", "BONE_ANTENNA_00", nullptr, 0}, {"Mid", "BONE_ANTENNA_01", nullptr, 0},
          {"Upper", "BONE_ANTENNA_02", nullptr, 0}, {"Tip", "BONE_ANTENNA_03", nullptr, 0}});
    Object("Stray", 0.25f);
    Item(antennas, "AntennaB", {{"Stray", "BONE_ANTENNA_01", nullptr, 0}});
    KIV::CObject3d* root = Object("Mount", 1.0f);
    KIV::GMatrix m = KIV::GMatrix::IDENTITY;
    m.m[3][1] = 1.0f;
    m.m[3][2] = -0.5f;
    root->SetLocalMatrix(&m.m[0][0]);
    Item(antennas, "AntennaRoot", {{"Mount", "Bone", nullptr, 0}});
    EXPECT_TRUE(antennas->Attach(component.get()));
    return antennas;
  }
  // One frame of the vehicle at (x, 0, z), heading along +z.
  void Frame(AntennaBehaviour* antennas, float x, float z) {
    input.m_PhysicsMatrix = KIV::GMatrix::IDENTITY;
    input.m_PhysicsMatrix.m[3][0] = x;
    input.m_PhysicsMatrix.m[3][2] = z;
    input.m_fTimeStep = 1.0f / 60.0f;
    antennas->Update(&input);
    Sync();
  }
  static const float* Drawn(const AntennaBehaviour* antennas, int bone) {
    return antennas->GetAntenna(0).bones[bone]->GetLocalMatrix();
  }
  BehaviourInputVehicle input{1};
};

TEST_F(AntennaTest, TheAntennaBendsForwardOrSidewaysWithTheMoveAndBreaksOffPastHalfDamage) {
  AntennaBehaviour* antennas = Antennas();
  const AntennaBehaviour::Antenna& a = antennas->GetAntenna(0);
  ASSERT_TRUE(a.enabled);
  EXPECT_FALSE(antennas->GetAntenna(1).enabled) << "no base bone";
  EXPECT_FALSE(antennas->GetAntenna(2).enabled) << "no item";
  EXPECT_FLOAT_EQ(a.bend, 0.25f);
  EXPECT_NEAR(a.length, 0.75f, 1e-6f);
  EXPECT_NEAR(a.reference.y, 1.1f, 1e-6f) << "the root bone plus the base";
  EXPECT_NEAR(a.reference.z, -0.5f, 1e-6f);
  EXPECT_EQ(antennas->GetRootSwitch().GetItemCount(), 1) << "the root item is registered for the switch";

  // The first frame only starts the springs; a 1 cm move forward bends about X alone.
  Frame(antennas, 0, 0);
  EXPECT_FLOAT_EQ(Drawn(antennas, 3)[5], 1.0f) << "the rest pose";
  Frame(antennas, 0, 0.01f);
  EXPECT_NE(a.longitudinal.x, 0.0f);
  EXPECT_EQ(a.lateral.x, 0.0f);
  EXPECT_LE(std::fabs(a.longitudinal.x), a.longitudinal.b);
  const float* tip = Drawn(antennas, 3);
  EXPECT_FLOAT_EQ(tip[0], 1.0f) << "the side axis stays";
  const float pitch = std::atan2(a.longitudinal.x, 0.75f) * 0.25f;
  EXPECT_NEAR(std::fabs(tip[6]), std::fabs(std::sin(pitch)), 1e-5f);
  EXPECT_FLOAT_EQ(tip[13], 0.25f) << "each bone turns about its own joint";
  // A move sideways bends about the forward axis.
  for (int i = 0; i < 4; ++i) Frame(antennas, 0.01f * static_cast<float>(i + 1), 0.01f);
  EXPECT_NE(a.lateral.x, 0.0f);
  EXPECT_GT(std::fabs(Drawn(antennas, 3)[1]), 1e-6f);

  // "Damaged Antenna" at exactly half stays; beyond, the antennas are hidden and keep their pose.
  DamageComponent damage;
  DamageablePart* part = MemNew<DamageablePart>(&damage, u"Damaged Antenna", u"Body", 0.0f);
  damage.FrameParts.PushBack(part);
  antennas->BindDamage(&damage);
  const auto hidden = [this] {
    manager->ApplyHiddenView(0);
    return (component->FindObject3d(Id("Mount"))->GetFlags() & KIV::CObject3d::kFlagHidden) != 0;
  };
  part->SetDamage(0.5f);
  Frame(antennas, 0.05f, 0.02f);
  EXPECT_FALSE(antennas->IsDamaged());
  EXPECT_FALSE(hidden());
  part->SetDamage(0.51f);
  Frame(antennas, 0.05f, 0.02f);
  EXPECT_TRUE(antennas->IsDamaged());
  EXPECT_TRUE(hidden());
  const float frozen = Drawn(antennas, 3)[6];
  Frame(antennas, 0.05f, 0.5f);
  EXPECT_EQ(Drawn(antennas, 3)[6], frozen);
  // Repaired, it is shown again and sways on.
  part->SetDamage(0.0f);
  Frame(antennas, 0.05f, 0.6f);
  EXPECT_FALSE(hidden());
  EXPECT_NE(Drawn(antennas, 3)[6], frozen);
}

// The switch writes its items' hidden flags in both views, and only when its form changes: a writer
// in between (another behaviour showing an object) keeps what it wrote until the next change.
TEST_F(VehicleBehaviourTest, TheDamageSwitchHidesItsItemsInEveryViewOnlyWhenItsFormChanges) {
  KIV::CObject3d* mount = Object("Mount");
  KIV::CObject3d* whip = Object("Whip");
  KIV::CObject3d* stub = Object("Stub");
  GraphicItem* root = Item(nullptr, "Root", {{"Mount", "", nullptr, 0}, {"Whip", "", nullptr, 0}});
  GraphicItem* spare = Item(nullptr, "Spare", {{"Stub", "", nullptr, 0}});
  const auto hidden = [this](const KIV::CObject3d* object, int view) {
    manager->ApplyHiddenView(view);
    return (object->GetFlags() & KIV::CObject3d::kFlagHidden) != 0;
  };
  ItemDamageSwitch damageSwitch;
  damageSwitch.Register(root);
  damageSwitch.Register(root);
  damageSwitch.Register(nullptr);
  EXPECT_EQ(damageSwitch.GetItemCount(), 1);

  damageSwitch.ToDamaged();
  Sync();
  for (int view : {0, 1}) {
    EXPECT_TRUE(hidden(mount, view)) << "view " << view;
    EXPECT_TRUE(hidden(whip, view)) << "view " << view;
    EXPECT_FALSE(hidden(stub, view)) << "not registered";
  }
  // Registered while damaged: hidden at once.
  damageSwitch.Register(spare);
  Sync();
  EXPECT_TRUE(hidden(stub, 1));

  root->SetHidden(false, 0);
  damageSwitch.ToDamaged();
  Sync();
  EXPECT_FALSE(hidden(mount, 0)) << "no change of form, nothing written";

  damageSwitch.ToIntact();
  Sync();
  for (int view : {0, 1}) {
    for (const KIV::CObject3d* object : {mount, whip, stub}) EXPECT_FALSE(hidden(object, view)) << "view " << view;
  }
  damageSwitch.Clear();
  EXPECT_EQ(damageSwitch.GetItemCount(), 0);
  EXPECT_FALSE(damageSwitch.IsDamaged());
}

TEST_F(AntennaTest, TheTuningIsPublishedPerAntennaAndAnUnsoundMassKeepsTheLastOne) {
  AntennaBehaviour* antennas = Antennas();
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry("Physics.AntennaA");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_pObject, &antennas->GetAntenna(0).data);
  ASSERT_NE(KIV::MetadataRegistry::GetEntry("Physics.AntennaC"), nullptr);

  antennas->GetAntenna(0).data.Mass = 2.0f;
  Frame(antennas, 0, 0);
  EXPECT_FLOAT_EQ(antennas->GetAntenna(0).longitudinal.m, 2.0f);
  antennas->GetAntenna(0).data.Mass = 0.0f;
  antennas->Reset();
  Frame(antennas, 0, 0);
  EXPECT_FLOAT_EQ(antennas->GetAntenna(0).longitudinal.m, 2.0f) << "a mass of 0 keeps the last one";
  EXPECT_FLOAT_EQ(antennas->GetAntenna(0).data.Mass, 2.0f);

  // A second vehicle's antennas publish over the first's; the first going leaves them.
  {
    AntennaBehaviour other;
    EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Physics.AntennaB")->m_pObject, &other.GetAntenna(1).data);
    component.reset();
    manager->Synchronise();
    const KIV::MetadataRegistryContext::Entry* left = KIV::MetadataRegistry::GetEntry("Physics.AntennaB");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->m_pObject, &other.GetAntenna(1).data);
  }
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Physics.AntennaA"), nullptr);
}

}  // namespace vehicle_behaviour_tests
