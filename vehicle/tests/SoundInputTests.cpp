// The vehicle's sound input and its provider: the wheel filler of each wheel count, splashes, the
// strongest collision of a frame, the engine record's rpm and gear event, and the turbo blow-off.
#include <gtest/gtest.h>

#include <memory>

#include "physics/data/Terrain.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/drivetrain/Engine.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/wheels/Wheel.h"
#include "genericlib/MemoryHelpers.h"
#include "sound/game/SoundInput.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/VehicleTuningCatalog.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "vehicle/sound/SoundInputProvider.h"
#include "vehicle/sound/VehicleSoundServices.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace sound_input_tests {

// The two ids tie the tests together: Make passes them to the physics component, and SetUp writes
// a tuning file named after each. A new vehicle here needs its id in that loop as well.
constexpr const char* kCatalog = R"(<?xml version="1.0"?>
<VehiclePropertiesCollection>
  <vehicle numWheels="2" defaultVehicleTuningFile="SB" overridingVehicleTuningFile="">
    <physics id="SB" type="Bike" mass="100" inertia="10,10,5">
      <collisionShapeProperties type="Box" size="0.5,0.7,1.8"/>
    </physics>
  </vehicle>
  <vehicle numWheels="4" defaultVehicleTuningFile="SC" overridingVehicleTuningFile="">
    <physics id="SC" type="Car" mass="1000" inertia="100,100,50">
      <collisionShapeProperties type="Box" size="1.8,1.4,4"/>
    </physics>
  </vehicle>
</VehiclePropertiesCollection>)";

// The sound component of the vehicles: a real sound input, the optional sounds switched on by test.
class FakeSound : public VehicleSoundServices::ISoundAccess {
 public:
  bool HasSoundComponent(CZL_BaseVehicle&) override { return true; }
  CodriverVoiceInput* GetCodriverVoiceInput(CZL_BaseVehicle&) override { return nullptr; }
  bool IsVoiceKindEnabled(CZL_BaseVehicle&, int) override { return false; }
  bool GetCodriverVoiceTiming(CZL_BaseVehicle&, float (&)[5]) override { return false; }
  // The pointer is lent, since the fake keeps ownership. It becomes stale as soon as Make puts a
  // new record in input.
  IVehicleSoundInput* GetSoundInput(CZL_BaseVehicle&) override { return input.get(); }
  // The array is read at each call, so a test can switch a feature between two frames. It is
  // indexed directly by the enum value, so its size must cover each feature that is asked for.
  bool HasFeature(CZL_BaseVehicle&, EFeature feature) override { return features[feature]; }
  float GetRpmOffset(CZL_BaseVehicle&) override { return rpmOffset; }
  // The mapped listener's space: points 100 further along x, directions with x reversed.
  void MapToListener(int listener, KIV::GVector3& value, bool direction) override {
    if (listener == mappedListener) value.x = direction ? -value.x : value.x + 100.0f;
  }
  bool IsWorldSpace(int listener) override { return listener != mappedListener; }

  std::unique_ptr<SoundInput> input;
  bool features[9] = {};
  float rpmOffset = 0.0f;
  // With -1 no real listener matches, so all of them count as being in world space and
  // MapToListener leaves values untouched.
  int mappedListener = -1;
};

// The provider is given the address of the vehicle member, so an object of this type must stay
// where it was built. The fixture therefore holds it through a unique_ptr, and growth of the
// vector moves only the pointers.
struct SoundVehicle {
  CZL_PhysicsComponent& physics;  // made here, the vehicle's
  CZL_BaseVehicle vehicle;
  std::unique_ptr<SoundInputProvider> provider;

  SoundVehicle(const char* id, int wheels) : physics(*MemNew<CZL_PhysicsComponent>(CObjectId(id), false)) {
    // Tuning is loaded and the component put in the world before the provider is built, so the
    // first Update already finds a vehicle that is in the world.
    physics.LoadTuning(false);
    physics.AddToWorld();
    vehicle.SetPhysicsComponent(&physics);
    provider = std::make_unique<SoundInputProvider>(&vehicle, wheels);
  }
  // The provider goes first, while the vehicle it points to still exists. The physics member is a
  // reference, so nothing is deleted through it here.
  ~SoundVehicle() { provider.reset(); }
};

// Each test gets its own image files, properties catalogue and sound access. The fake sound
// component is shared by all vehicles of a test and holds one input record at a time, the one of
// the vehicle made last.
class SoundInputTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    ASSERT_TRUE(MakeImage("Data/Physics/VehicleProperties.xml", kCatalog));
    // The image was made under a path with forward slashes and is loaded with backslashes, so both
    // spellings have to lead to the same file.
    ASSERT_TRUE(Physics::VehiclePropertiesCatalog::GetInstance().Load("Data\\Physics\\VehicleProperties.xml"));
    // The limiter of 10000 is what the rpm test measures its offset against, and the turbo flag
    // gives the engine the charger that the blow-off test requires. Both vehicles share this
    // block.
    const char* engine = "<Engine><iNumGears>6</iNumGears><fRpmLimiter>10000</fRpmLimiter><bHasTurbo>true</bHasTurbo></Engine>";
    for (const char* name : {"SB", "SC"}) {
      ASSERT_TRUE(MakeImage(std::string("Data/Physics/Vehicles/PlayerData/") + name + ".xml",
                            "<?xml version=\"1.0\"?>\n<" + std::string(name) + "><Vehicle><fMass>100</fMass></Vehicle>" + engine +
                                "</" + name + ">"));
    }
    VehicleSoundServices::SetSoundAccess(&m_sound);
  }
  void TearDown() override {
    // Vehicles are destroyed before the sound access is withdrawn and the catalogues are emptied,
    // so their providers and physics components go while everything they were set up with is still
    // in place.
    m_vehicles.clear();
    VehicleSoundServices::SetSoundAccess(nullptr);
    VehicleTuningCatalog::DestroyInstance();
    Physics::VehiclePropertiesCatalog::GetInstance().Clear();
    XmlFolderTest::TearDown();
  }
  // The new record must exist before the provider is built and started. It replaces the record of
  // any vehicle made earlier, so references taken from Input() before this call must not be used
  // after it. The returned vehicle lives until TearDown.
  SoundVehicle& Make(const char* id, int wheels) {
    m_sound.input = std::make_unique<SoundInput>(wheels);
    m_vehicles.push_back(std::make_unique<SoundVehicle>(id, wheels));
    m_vehicles.back()->provider->Start();
    return *m_vehicles.back();
  }
  // The x of the contact point serves as a label: a test reads it back from the delivered record
  // to see which of several hits got through.
  static Physics::CollisionInfo Hit(float impulse, float x) {
    Physics::CollisionInfo c;
    c.impulse = impulse;
    c.contactPoint = {x, 0.0f, 0.0f};
    return c;
  }
  IVehicleSoundInput& Input() { return *m_sound.input; }

  FakeSound m_sound;
  std::vector<std::unique_ptr<SoundVehicle>> m_vehicles;
};

TEST(SoundInputRecordTest, DefaultsAndRequestBytes) {
  SoundInput input(4);
  EXPECT_EQ(input.GetWheelCount(), 4);
  EXPECT_EQ(input.GetView(), -1);
  EXPECT_EQ(input.GetMotion()[9], -1.0f);
  EXPECT_EQ(input.GetMotion()[11], 1.0f);
  // Four wheels have the indices 0 to 3, so index 4 is the first one out of range and yields null.
  EXPECT_EQ(input.GetWheelStatus(4), nullptr);
  for (int b = 0; b < IVehicleSoundInput::kRequestBytes; ++b) EXPECT_TRUE(input.GetRequests()[b]) << b;
  // Index 5 is byte 6; byte 5 has no index; other indices do nothing.
  input.SetRequest(5, false);
  EXPECT_FALSE(input.GetRequests()[6]);
  EXPECT_TRUE(input.GetRequests()[5]);
  input.SetRequest(7, false);
  EXPECT_FALSE(input.GetRequests()[8]);
  // Indices just past either end must be ignored. The checks that follow also show that no stray
  // write reached byte 5, and that IsRequested(5) reads byte 6 as SetRequest(5) wrote it.
  input.SetRequest(8, false);
  input.SetRequest(-1, false);
  EXPECT_TRUE(input.GetRequests()[5]);
  EXPECT_FALSE(input.IsRequested(5));
  EXPECT_TRUE(input.IsRequested(4));
}

// Glass goes to damage event 0 under request 1, lights to event 1 under request 2. The tables are
// indexed by the broken part's code: glass code 1 gives kind 5, and light code 4 gives kind 3. A
// code that maps to kind 0 still marks its event as pending.
TEST(SoundInputCollisionObserverTest, BrokenGlassAndLightsBecomeTheTwoDamageEventsWhileRequested) {
  const int glassKinds[] = {0, 5, 1, 4, 2, 3, 0};
  const int lightKinds[] = {0, 1, 2, 0, 3, 0};
  for (int code = 0; code < 7; ++code) {
    // Storing an event clears its request, so each code needs a new record with its requests still
    // raised.
    SoundInput input(2);
    SoundInputCollisionObserver observer(&input);
    observer.OnGlassBroken(code);
    EXPECT_EQ(input.GetDamageEvent(0)->kind, glassKinds[code]) << code;
    EXPECT_TRUE(input.GetDamageEvent(0)->pending);
    EXPECT_FALSE(input.IsRequested(1));
    // The light table has six entries against seven for glass, so code 6 is tried on glass alone.
    if (code < 6) {
      observer.OnLightBroken(code);
      EXPECT_EQ(input.GetDamageEvent(1)->kind, lightKinds[code]) << code;
      EXPECT_FALSE(input.IsRequested(2));
    }
  }
  // Without the request nothing is stored.
  SoundInput input(2);
  input.SetRequest(1, false);
  input.SetRequest(2, false);
  SoundInputCollisionObserver observer(&input);
  observer.OnGlassBroken(1);
  observer.OnLightBroken(1);
  EXPECT_FALSE(input.GetDamageEvent(0)->pending);
  EXPECT_FALSE(input.GetDamageEvent(1)->pending);
}

TEST_F(SoundInputTest, ABikeUsesTheBikeFillerWhoseFrontWheelNeverSlips) {
  SoundVehicle& bike = Make("SB", 2);
  ASSERT_NE(dynamic_cast<WheelsSoundFillInputBike*>(bike.provider->GetWheelsFiller()), nullptr);
  // Both wheels get the same slip, so the 0 at the front and the 0.4 at the rear can come only
  // from the filler.
  for (int i = 0; i < 2; ++i) bike.physics.GetWheel(static_cast<KIV::uint32>(i))->m_fSlip = 0.4f;
  bike.physics.GetWheel(1)->m_groundDistance = 0.25f;
  bike.physics.m_fSpeed = 10.0f;
  bike.provider->Update(1.0f / 60.0f);
  EXPECT_EQ(Input().GetWheelStatus(0)->input, 0.0f);
  EXPECT_EQ(Input().GetWheelStatus(1)->input, 0.4f);
  EXPECT_EQ(Input().GetWheelStatus(1)->distanceFromLand, 0.25f);
  EXPECT_FLOAT_EQ(Input().GetMotion()[0], 36.0f);  // km/h
  EXPECT_TRUE(Input().GetVehicleFlags()[3] == false);

  // Out of the world: the status says so and nothing else is written.
  bike.physics.RemoveFromWorld();
  // The speed is doubled so that a write would show: the record would read 72 km/h instead of the
  // 36 left by the previous frame.
  bike.physics.m_fSpeed = 20.0f;
  bike.provider->Update(1.0f / 60.0f);
  EXPECT_TRUE(Input().GetVehicleFlags()[3]);
  EXPECT_FLOAT_EQ(Input().GetMotion()[0], 36.0f);

  EXPECT_EQ(bike.provider->GetDamageCollisionObserver(), nullptr) << "no damage component";
  // This call replaces the bike's sound record, so from here on the bike must not be updated. For
  // the car only the kind of filler is checked.
  SoundVehicle& car = Make("SC", 4);
  EXPECT_NE(dynamic_cast<WheelsSoundFillInputCar*>(car.provider->GetWheelsFiller()), nullptr);
}

// A group holds a material when its members mask contains the material's bit. The wheel status
// reports the bits of all such groups in groupMask, but names a single one by id and index.
TEST_F(SoundInputTest, AWheelsGroupsFollowItsMaterialAndTheGroupsAddedToTheCatalogue) {
  SoundVehicle& bike = Make("SB", 2);
  CollisionLib::MaterialsCatalog& catalog = *CollisionLib::MaterialsCatalog::GetInstance();
  const CollisionLib::Material* mud = catalog.AddMaterial(CObjectId("SI_MUD"));
  const CollisionLib::Material* sand = catalog.AddMaterial(CObjectId("SI_SAND"));
  CollisionLib::MaterialGroup* soft = catalog.AddGroup(CObjectId("SI_SOFT"));
  ASSERT_TRUE(mud != nullptr && sand != nullptr && soft != nullptr);
  soft->members = mud->bit | sand->bit;
  Physics::Terrain ground;
  // The material is assigned by value into the terrain record. The test can thus change what lies
  // under the wheel later without changing the wheel's terrain pointer.
  ground.material = *mud;
  Physics::Wheel& rear = *bike.physics.GetWheel(1);
  rear.m_terrain = &ground;
  // The reference stays good over the updates below, because the record is replaced only by
  // another Make.
  const SoundWheelStatus& status = *Input().GetWheelStatus(1);
  bike.provider->Update(1.0f / 60.0f);
  EXPECT_EQ(status.groupMask, soft->bit);
  EXPECT_EQ(status.groupId, soft->id);

  // A group added later that holds the material is the one named, the same material under the wheel.
  CollisionLib::MaterialGroup* wet = catalog.AddGroup(CObjectId("SI_WET"));
  ASSERT_NE(wet, nullptr);
  wet->members = mud->bit;
  bike.provider->Update(1.0f / 60.0f);
  EXPECT_EQ(status.groupMask, soft->bit | wet->bit);
  EXPECT_EQ(status.groupId, wet->id);
  EXPECT_EQ(status.groupIndex, static_cast<KIV::int32>(wet->index));

  // Another material in the same terrain record, then no terrain.
  ground.material = *sand;
  bike.provider->Update(1.0f / 60.0f);
  EXPECT_EQ(status.groupMask, soft->bit);
  EXPECT_EQ(status.groupId, soft->id);
  rear.m_terrain = nullptr;
  bike.provider->Update(1.0f / 60.0f);
  EXPECT_EQ(status.groupMask, 0u);
  // Index 64 stands for no group and goes with an empty mask.
  EXPECT_EQ(status.groupIndex, 64);
  // Terrain and material are the same as before the wheel lost contact, so the groups have to be
  // found again and not taken as unchanged.
  rear.m_terrain = &ground;
  bike.provider->Update(1.0f / 60.0f);
  EXPECT_EQ(status.groupMask, soft->bit) << "back on the sand";
}

// A splash needs two things in the same frame: the wheel was dry in the frame before, and the
// speed is above 35. It is reported for that one frame. The last wheel is used, so the three dry
// wheels are filled before it.
TEST_F(SoundInputTest, ACarWheelSplashesOnceOnEnteringWaterAboveThirtyFiveMetresPerSecond) {
  SoundVehicle& car = Make("SC", 4);
  const auto fill = [&car] { car.provider->Update(1.0f / 60.0f); };
  Physics::Wheel& last = *car.physics.GetWheel(3);
  car.physics.m_fSpeed = 40.0f;
  // This frame records the wheel as dry. Without it there would be no earlier state from which the
  // wheel could enter the water.
  fill();  // every wheel dry
  EXPECT_EQ(Input().GetWheelStatus(3)->splash, false);
  last.m_sContact.m_waterHeight = 0.2f;
  fill();
  EXPECT_EQ(Input().GetWheelStatus(3)->splash, true);
  // Still in the water and the record refilled for the dry wheels first: no new splash starts.
  fill();
  EXPECT_EQ(Input().GetWheelStatus(3)->splash, false);
  // Out and in again at 35 m/s: nothing; out and in at speed: a splash.
  last.m_sContact.m_waterHeight = 0.0f;
  // A dry frame in between arms the wheel again. The speed drops only afterwards, so the next
  // frame tests the limit itself: exactly 35 is not enough.
  fill();
  car.physics.m_fSpeed = 35.0f;
  last.m_sContact.m_waterHeight = 0.2f;
  fill();
  EXPECT_EQ(Input().GetWheelStatus(3)->splash, false);
  last.m_sContact.m_waterHeight = 0.0f;
  fill();
  car.physics.m_fSpeed = 36.0f;
  last.m_sContact.m_waterHeight = 0.2f;
  fill();
  EXPECT_EQ(Input().GetWheelStatus(3)->splash, true);
}

// A car wheel in the water rolls on the ford of the catalogue in force: none before the catalogue has
// one, then its record, and after the catalogue is made anew the new one's, at another place.
TEST_F(SoundInputTest, ACarWheelInTheWaterTakesTheFordOfTheCatalogueInForce) {
  // The catalogue is a singleton that outlives a test, so it is dropped first to be sure that no
  // ford is left in it.
  KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
  SoundVehicle& car = Make("SC", 4);
  car.physics.GetWheel(3)->m_sContact.m_waterHeight = 0.2f;
  const SoundWheelStatus& status = *Input().GetWheelStatus(3);
  // Adds the given materials first and the ford after them, so the list decides the ford's place
  // in the catalogue. The list ends with a null entry. The group is returned even if it is null,
  // and the callers assert on it.
  const auto wade = [](const char* const* before, const char* group) {
    CollisionLib::MaterialsCatalog& catalog = *CollisionLib::MaterialsCatalog::GetInstance();
    for (const char* const* name = before; *name != nullptr; ++name) catalog.AddMaterial(CObjectId(*name));
    const CollisionLib::Material* ford = catalog.AddMaterial(CObjectId("R_Ford"));
    CollisionLib::MaterialGroup* water = catalog.AddGroup(CObjectId(group));
    if (ford != nullptr && water != nullptr) water->members = ford->bit;
    return water;
  };

  car.provider->Update(1.0f / 60.0f);
  EXPECT_EQ(status.groupIndex, 64) << "no ford yet";
  const char* const none[] = {nullptr};
  const CollisionLib::MaterialGroup* shallow = wade(none, "SI_SHALLOW");
  ASSERT_NE(shallow, nullptr);
  car.provider->Update(1.0f / 60.0f);
  EXPECT_EQ(status.groupId, shallow->id);
  EXPECT_EQ(status.groupMask, shallow->bit);

  // The shallow group belonged to the catalogue destroyed here, so its pointer is not used below.
  // In the new catalogue two materials come before the ford, so a place or bit remembered from the
  // old one would no longer fit.
  KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
  const char* const first[] = {"SI_GRAVEL", "SI_ROCK", nullptr};
  const CollisionLib::MaterialGroup* deep = wade(first, "SI_DEEP");
  ASSERT_NE(deep, nullptr);
  car.provider->Update(1.0f / 60.0f);
  EXPECT_EQ(status.groupId, deep->id);
  EXPECT_EQ(status.groupMask, deep->bit);
  // Leaves no test materials or groups behind for the tests that run next.
  KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
}

// Each filler writes its wheels in the space the provider's frame found: mapped for a listener that is
// not the world's (its points 100 further along x), as they are otherwise.
TEST_F(SoundInputTest, EachWheelFillerWritesItsWheelsInTheProvidersListenerSpace) {
  const struct {
    const char* id;
    int wheels;
  } vehicles[] = {{"SB", 2}, {"SC", 4}};
  for (const auto& v : vehicles) {
    SoundVehicle& vehicle = Make(v.id, v.wheels);
    for (int i = 0; i < v.wheels; ++i) {
      // Each wheel gets its own x, so a status written for the wrong wheel would show. Wheel 2 of
      // the car stands at 3, or at 103 when mapped.
      vehicle.physics.GetWheel(static_cast<KIV::uint32>(i))->m_vPos = {1.0f + static_cast<float>(i), 0.5f, 7.0f};
    }
    // The same vehicle runs unmapped first and mapped second, so a space remembered from the first
    // frame would fail in the second.
    for (const int mapped : {-1, 1}) {
      m_sound.mappedListener = mapped;
      vehicle.provider->Update(1.0f / 60.0f);
      for (int i = 0; i < v.wheels; ++i) {
        const SoundWheelStatus& status = *Input().GetWheelStatus(i);
        EXPECT_EQ(status.position.x, 1.0f + static_cast<float>(i) + (mapped == 1 ? 100.0f : 0.0f))
            << v.id << " listener " << mapped << " wheel " << i;
        EXPECT_EQ(status.position.y, 0.5f) << v.id << " wheel " << i;
        EXPECT_EQ(status.position.z, 7.0f) << v.id << " wheel " << i;
      }
    }
  }
}

// Points and directions have to be mapped differently: the fake shifts a point by 100 but reverses
// a direction's x. With listener 1 mapped, the position x of 3 becomes 103 and the velocity x of 2
// becomes -2. The y and z values must come through unchanged.
TEST_F(SoundInputTest, PointsAndDirectionsReachTheInputInTheListenersSpaceAndAsTheyAreInTheWorlds) {
  SoundVehicle& bike = Make("SB", 2);
  bike.physics.m_reference.m_position = {3.0f, 4.0f, 5.0f};
  bike.physics.m_reference.m_linearVelocity = {2.0f, 0.0f, 1.0f};
  bike.physics.GetWheel(1)->m_vPos = {6.0f, 0.5f, 7.0f};
  struct Case {
    int mappedListener;  // the provider hears its vehicle through listener 1
    float offset, sign;
  };
  for (const Case& c : {Case{-1, 0.0f, 1.0f}, Case{1, 100.0f, -1.0f}}) {
    // The mapping is chosen before the hit is reported as well as before the update, so the
    // collision and the frame see the same listener space.
    m_sound.mappedListener = c.mappedListener;
    Physics::CollisionInfo hit = Hit(2.0f, 8.0f);
    hit.contactVelocity = {1.5f, 0.0f, 0.0f};
    hit.contactNormal = {0.5f, 1.0f, 0.0f};
    bike.provider->OnCollision(hit);
    // The first round's delivery answers this request, so it is raised again, or the second hit
    // would stay waiting.
    Input().SetRequest(0, true);
    bike.provider->Update(1.0f / 60.0f);
    const float* motion = Input().GetMotion();
    EXPECT_EQ(motion[1], 2.0f * c.sign) << c.mappedListener << ": velocity";
    EXPECT_EQ(motion[3], 1.0f) << c.mappedListener;
    EXPECT_EQ(motion[4], 3.0f + c.offset) << c.mappedListener << ": position";
    EXPECT_EQ(motion[5], 4.0f) << c.mappedListener;
    EXPECT_EQ(Input().GetWheelStatus(1)->position.x, 6.0f + c.offset) << c.mappedListener << ": wheel";
    EXPECT_EQ(Input().GetWheelStatus(1)->position.z, 7.0f) << c.mappedListener;
    ASSERT_EQ(Input().GetCollisionCount(), 1) << c.mappedListener;
    const SoundCollisionRecord& record = Input().GetCollision(0);
    // The 8 must become 108, which also shows that the point is mapped once: a second mapping
    // would give 208.
    EXPECT_EQ(record.point[0], 8.0f + c.offset) << c.mappedListener << ": collision";
    EXPECT_EQ(record.velocity[0], 1.5f * c.sign) << c.mappedListener;
    EXPECT_EQ(record.normal[0], 0.5f * c.sign) << c.mappedListener;
    EXPECT_EQ(record.normal[1], 1.0f) << c.mappedListener;
  }
}

// The impulses are 5, 9, 3 and 9. The second hit replaces the first, the third is weaker, and the
// fourth equals the best so far and takes its place, so the point read back is 4.
TEST_F(SoundInputTest, OnlyTheStrongestCollisionOfAFrameReachesTheInputATieGoingToTheLater) {
  SoundVehicle& bike = Make("SB", 2);
  bike.provider->OnCollision(Hit(5.0f, 1.0f));
  bike.provider->OnCollision(Hit(9.0f, 2.0f));
  bike.provider->OnCollision(Hit(3.0f, 3.0f));
  bike.provider->OnCollision(Hit(9.0f, 4.0f));
  bike.provider->Update(1.0f / 60.0f);
  EXPECT_EQ(Input().GetCollisionCount(), 1);
  EXPECT_EQ(Input().GetCollision(0).impulse, 9.0f);
  EXPECT_EQ(Input().GetCollision(0).point[0], 4.0f);
  EXPECT_FALSE(Input().IsRequested(0)) << "delivered: the request is answered";
  EXPECT_FALSE(bike.provider->HasPendingCollision());

  // While the request is not raised again the collisions wait.
  bike.provider->OnCollision(Hit(1.0f, 5.0f));
  bike.provider->Update(1.0f / 60.0f);
  EXPECT_EQ(Input().GetCollision(0).point[0], 4.0f);
  Input().SetRequest(0, true);
  bike.provider->Update(1.0f / 60.0f);
  EXPECT_EQ(Input().GetCollision(0).point[0], 5.0f);
  // A raised request with nothing waiting empties the record, so an old collision is not heard
  // twice.
  Input().SetRequest(0, true);
  bike.provider->Update(1.0f / 60.0f);
  EXPECT_EQ(Input().GetCollisionCount(), 0);
}

TEST_F(SoundInputTest, TheEngineRecordsRpmWithItsOffsetUnderTheLimiterAndGearEventsWithoutDamage) {
  SoundVehicle& bike = Make("SB", 2);
  // The feature is on, so the zero for the damaged engine comes from the missing damage component
  // and not from a switched-off sound.
  m_sound.features[VehicleSoundServices::ISoundAccess::kDamagedEngineSound] = true;
  Physics::Engine& engine = bike.physics.GetEngine();
  m_sound.rpmOffset = 500.0f;
  struct Case {
    float rps, rpm;
  };
  // The factor 9.549296 is 60 / (2 * pi), from radians per second to rpm. The first row gives
  // about 955 + 500 = 1455. The second gives about 9740, and as 10240 would pass the limiter of
  // 10000 the offset is left out altogether, not cut down to fit.
  const Case cases[] = {{100.0f, 100.0f * 9.549296f + 500.0f}, {1020.0f, 1020.0f * 9.549296f}};  // with the offset past the limiter
  for (const Case& c : cases) {
    engine.m_sData.fRps = c.rps;
    bike.provider->Update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Input().GetEngineState().rpm, c.rpm) << c.rps;
    EXPECT_EQ(Input().GetEngineState().damagedEngine, 0.0f) << "no damage component";
  }
  // Gear events without a damage component: 1 after a change, else 0.
  bike.provider->OnGearSkipped();
  bike.provider->Update(1.0f / 60.0f);
  EXPECT_EQ(Input().GetEngineState().gearEvent, 1);
  EXPECT_FALSE(Input().IsRequested(6));
  Input().SetRequest(6, true);
  // Twenty frames are run instead of one, so a gear event that turned up only now and then would
  // be noticed.
  for (int i = 0; i < 20; ++i) {
    bike.provider->Update(1.0f / 60.0f);
    EXPECT_EQ(Input().GetEngineState().gearEvent, 0);
  }
}

// The features are read once a frame: one switched between frames is heard from the next frame on.
TEST_F(SoundInputTest, AFeatureSwitchedBetweenFramesIsReadInTheNextFrame) {
  using Access = VehicleSoundServices::ISoundAccess;
  SoundVehicle& bike = Make("SB", 2);
  bike.physics.GetEngine().m_antiLagIntervention = 0.6f;
  struct Frame {
    bool antiLag, auxiliary;
    float expectedAntiLag, expectedWind;
  };
  // Each row differs from the one before in a single feature, and the last returns to the first.
  // Both features are therefore seen going on and off again, with the other one unchanged.
  const Frame frames[] = {{false, false, 0.0f, 3.0f}, {true, false, 0.6f, 3.0f}, {true, true, 0.6f, 0.0f},
                          {false, true, 0.0f, 0.0f}, {false, false, 0.0f, 3.0f}};
  int n = 0;
  for (const Frame& f : frames) {
    m_sound.features[Access::kAntiLag] = f.antiLag;
    m_sound.features[Access::kAuxiliaryLevel] = f.auxiliary;
    // The auxiliary level sets the wind to 0 in the record itself, so the wind is written anew
    // before each frame. Otherwise the last row would start from the 0 of the row before.
    Input().SetWind(3.0f);
    bike.provider->Update(1.0f / 60.0f);
    EXPECT_EQ(Input().GetEngineState().antiLag, f.expectedAntiLag) << n;
    EXPECT_EQ(Input().GetWind(), f.expectedWind) << n;
    ++n;
  }
}

// Two conditions guard the flag: the backfire feature and request 4. The observer is called
// directly here, so the first part shows that a reported backfire is dropped while the feature is
// off.
TEST_F(SoundInputTest, ABackfireIsHandedOverOnceWhenRequestedAndOnlyWithBackfireSounds) {
  SoundVehicle& bike = Make("SB", 2);
  bike.provider->GetBackfireObserver().OnBackfire();
  bike.provider->Update(1.0f / 60.0f);
  EXPECT_FALSE(Input().GetEngineState().backfire) << "no backfire sounds";

  m_sound.features[VehicleSoundServices::ISoundAccess::kBackfireSounds] = true;
  bike.provider->Start();  // subscribes to the exhaust now
  bike.provider->GetBackfireObserver().OnBackfire();
  bike.provider->Update(1.0f / 60.0f);
  EXPECT_TRUE(Input().GetEngineState().backfire);
  EXPECT_FALSE(Input().IsRequested(4));
  // Not requested: the value last written stays; requested again without a backfire: none.
  bike.provider->Update(1.0f / 60.0f);
  EXPECT_TRUE(Input().GetEngineState().backfire);
  // A raised request with no new backfire clears the flag but is not used up. It stays raised, so
  // the next backfire can still be delivered.
  Input().SetRequest(4, true);
  bike.provider->Update(1.0f / 60.0f);
  EXPECT_FALSE(Input().GetEngineState().backfire);
  EXPECT_TRUE(Input().IsRequested(4));
}

// The blow-off compares the throttle with that of the previous frame, so each case takes two
// updates: one to record the throttle before and one to see the change. The boost is reported
// whether or not the valve opens.
TEST_F(SoundInputTest, TheTurboBlowsOffOnAFallingThrottleAboveFifteenMetresPerSecond) {
  SoundVehicle& car = Make("SC", 4);
  m_sound.features[VehicleSoundServices::ISoundAccess::kTurboSounds] = true;
  Physics::Engine& engine = car.physics.GetEngine();
  ASSERT_NE(engine.m_turboCharger, nullptr);
  // Pressures are set as a share of full boost, so the expected boost equals the table's number
  // whatever pressure the charger was given.
  const float range = engine.m_turboCharger->m_fullBoostPressure;
  struct Case {
    const char* what;
    float speed, before, after, boost;
    bool triggered;
  };
  const Case cases[] = {
      {"rising throttle", 20.0f, 0.2f, 0.8f, 0.5f, false},
      {"falling at 15", 15.0f, 0.8f, 0.2f, 0.5f, false},
      {"falling above 15", 16.0f, 0.8f, 0.2f, 0.5f, true},
      {"limited to 1", 16.0f, 0.8f, 0.2f, 0.9f, true},
  };
  for (const Case& c : cases) {
    // A blow-off in one case must not leave the next without a request. The first update of a
    // later case keeps or raises the throttle, for example from 0.2 to 0.8, so it does not set off
    // a blow-off of its own.
    Input().SetRequest(5, true);
    car.physics.m_fSpeed = c.speed;
    engine.m_fThrottle = c.before;
    car.provider->Update(1.0f / 60.0f);
    engine.m_fThrottle = c.after;
    engine.m_intakeManifoldPressure = c.boost * range;
    car.provider->Update(1.0f / 60.0f);
    const SoundTurboEvent& event = Input().GetTurboEvent();
    EXPECT_EQ(event.triggered, c.triggered) << c.what;
    EXPECT_FLOAT_EQ(event.boost, c.boost) << c.what;
    if (c.triggered) {
      // The valve follows one and a half times the boost, up to 1: a boost of 0.5 gives 0.75,
      // while 0.9 would give 1.35 and is held at 1.
      EXPECT_FLOAT_EQ(event.dumpValve, std::min(c.boost * 1.5f, 1.0f)) << c.what;
    }
  }
}

}  // namespace sound_input_tests
