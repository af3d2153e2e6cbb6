// The damage model: the settings file and its two passes, collisions turned into damage, zone
// intensities and scratches, the wreck, damage by name, the replay state, the damageable parts with
// their effects on the vehicle and the condition trees that drive them.
#include <gtest/gtest.h>
#include <fstream>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "collidables/DeformableSkeletonVehicleElement.h"
#include "collidables/tests/SkeletonTestSupport.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/tests/LogCapture.h"
#include "net/BitStream.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/wheels/Suspension.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/damage/DamageConditions.h"
#include "vehicle/damage/DamageEffects.h"
#include "vehicle/damage/DamageablePart.h"
#include "vehicle/physics/VehicleTuningCatalog.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace damage_tests {

constexpr const char* kCatalog = R"(<?xml version="1.0"?>
<VehiclePropertiesCollection>
  <vehicle numWheels="2" defaultVehicleTuningFile="DB" overridingVehicleTuningFile=""
           deformableSkeletonFile="Data\Physics\DB.skl">
    <physics id="DB" type="Bike" mass="100" inertia="10,10,5">
      <collisionShapeProperties type="Box" size="0.5,0.7,1.8"/>
    </physics>
  </vehicle>
  <vehicle numWheels="4" defaultVehicleTuningFile="DC" overridingVehicleTuningFile="">
    <physics id="DC" type="Car" mass="1000" inertia="100,100,50">
      <collisionShapeProperties type="Box" size="1.8,1.4,4"/>
    </physics>
  </vehicle>
</VehiclePropertiesCollection>)";

// Five zones: the rider's, then front, rear, left and right; two graphics effects.
constexpr const char* kZones = R"(
  <DamageZones>
    <Zone ID="ZONE_RIDER" Min="0.2,0.6,0.3" Max="0.8,1,0.7" Resistance="0.5"/>
    <Zone ID="ZONE_FRONT" Min="0,0,0.5" Max="1,1,1"/>
    <Zone ID="ZONE_REAR" Min="0,0,0" Max="1,1,0.5"/>
    <Zone ID="ZONE_LEFT" Min="0,0,0" Max="0.5,1,1"/>
    <Zone ID="ZONE_RIGHT" Min="0.5,0,0" Max="1,1,1"/>
  </DamageZones>
  <ScratchEffect ID="SCRATCH_A" AffectedBy="ZONE_FRONT;ZONE_LEFT" Weights="0.5"/>
  <ScratchEffect ID="SCRATCH_B" AffectedBy="ZONE_FRONT"/>
  <SpeedRanges>
    <Range MaxDeltaSpeed="10" DamageMultiplier="0.1"/>
    <Range MaxDeltaSpeed="20" DamageMultiplier="0.2"/>
    <Range MaxDeltaSpeed="40" DamageMultiplier="0.3"/>
    <Range MaxDeltaSpeed="60" DamageMultiplier="0.4"/>
    <Range MaxDeltaSpeed="80" DamageMultiplier="0.5"/>
    <Range MaxDeltaSpeed="0" DamageMultiplier="0.6"/>
  </SpeedRanges>)";

class DamageEvents {
 public:
  DamageEvents() {
    m_damage.Subscribe("Race/Damage", DamageComponent::DamageEventParams::GetMetadata());
    m_damage.Bind(this, &DamageEvents::OnDamage);
    m_wreck.Subscribe("Race/Vehicle/Wreck", CAbsRace::VehicleEventParams::GetMetadata());
    m_wreck.Bind(this, &DamageEvents::OnWreck);
  }
  void OnDamage(DamageComponent::DamageEventParams& params) { quotes.push_back(params.m_fDamageQuote); }
  void OnWreck(CAbsRace::VehicleEventParams& params) { wrecks.push_back(params.m_iVehicleIndex); }
  std::vector<float> quotes;
  std::vector<int> wrecks;

 private:
  RegistryMethodHandler<DamageEvents, DamageComponent::DamageEventParams> m_damage;
  RegistryMethodHandler<DamageEvents, CAbsRace::VehicleEventParams> m_wreck;
};

class RecordingObserver : public DamageObserver {
 public:
  void OnGlassBroken(const int& glass) override { calls.push_back("glass" + std::to_string(glass)); }
  void OnLightBroken(const int& light) override { calls.push_back("light" + std::to_string(light)); }
  void OnDamage() override { calls.push_back("damage"); }
  void OnScratch() override { calls.push_back("scratch"); }
  void OnDamageChanged() override { calls.push_back("changed"); }
  void OnWreck() override { calls.push_back("wreck"); }
  int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
  std::vector<std::string> calls;
};


// A vehicle of the catalogue with its physics component and a damage component read from the
// settings file the test writes.
struct DamagedVehicle {
  CZL_PhysicsComponent& physics;  // made here, the vehicle's
  DamageComponent damage;
  CZL_BaseVehicle vehicle;
  RecordingObserver observer;
  SubscriberHelper<DamageObserver> subscription{&observer};

  explicit DamagedVehicle(const char* catalogId) : physics(*MemNew<CZL_PhysicsComponent>(CObjectId(catalogId), false)) {
    physics.m_uiFlags = CZL_PhysicsComponent::kFlagHuman;
    physics.LoadTuning(false);
    physics.Index = 7;
    vehicle.SetPhysicsComponent(&physics);
    vehicle.m_poDamageComponent = &damage;
    vehicle.SetDamageComponent(&damage);
    damage.SetOwner(&vehicle);
    physics.SetOwner(&vehicle);
    subscription.Subscribe(&damage.GetPublisher());
  }

  // Zone i's box made the cube [lo, hi]^3.
  void SetBox(int zone, float lo, float hi) {
    damage.GetDamageData().Zones[zone].boxMin = {lo, lo, lo};
    damage.GetDamageData().Zones[zone].boxMax = {hi, hi, hi};
  }
  DamageablePart& Part(const char* key) {
    DamageablePart* part = damage.FindPart(CObjectId(key));
    EXPECT_NE(part, nullptr) << key;
    return *part;
  }
  Physics::CollisionInfo Collision(float impulse, const KIV::GVector3& velocity, const KIV::GVector3& normal,
                                   const KIV::GVector3& point = {0.5f, 0.5f, 0.5f}) {
    Physics::CollisionInfo c;
    c.Set(point, point, velocity, normal, impulse, 0, Physics::NoCollisionMaterial(), nullptr, nullptr);
    return c;
  }
};

// Conditions and effects come from the engine allocator.
struct EngineDelete {
  template <class T>
  void operator()(T* object) const {
    MemDelete(object);
  }
};
template <class T>
using Owned = std::unique_ptr<T, EngineDelete>;

class DamageTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    ASSERT_TRUE(MakeImage("Data/Physics/VehicleProperties.xml", kCatalog));
    ASSERT_TRUE(Physics::VehiclePropertiesCatalog::GetInstance().Load("Data\\Physics\\VehicleProperties.xml"));
    Tuning("DB", "<Engine><iNumGears>6</iNumGears><fRpmLimiter>10000</fRpmLimiter><fRpmOverRev>12000</fRpmOverRev>"
                 "</Engine>");
    Tuning("DC", "<Engine><iNumGears>6</iNumGears><bHasTurbo>true</bHasTurbo></Engine>");
  }
  void TearDown() override {
    m_vehicles.clear();
    VehicleTuningCatalog::DestroyInstance();
    Physics::VehiclePropertiesCatalog::GetInstance().Clear();
    XmlFolderTest::TearDown();
  }
  void Tuning(const std::string& name, const std::string& body, bool enableDamages = true) {
    const std::string vehicle = std::string("<Vehicle><fMass>100</fMass><fWheelbase>1.5</fWheelbase><EnableDamages>") +
                                (enableDamages ? "true" : "false") + "</EnableDamages></Vehicle>";
    ASSERT_TRUE(MakeImage("Data/Physics/Vehicles/PlayerData/" + name + ".xml",
                          "<?xml version=\"1.0\"?>\n<" + name + ">" + vehicle + body + "</" + name + ">"));
  }
  // The settings file: the attributes of the root, its children (zones, parts).
  void Settings(const std::string& attributes, const std::string& children) {
    ASSERT_TRUE(MakeImage("data/DamageComponentSettings.xml",
                          "<?xml version=\"1.0\"?>\n<DamageComponentSettings " + attributes + ">" + children +
                              "</DamageComponentSettings>"));
  }
  static std::string PartList(const std::string& parts) { return "<DamageablePartList>" + parts + "</DamageablePartList>"; }
  DamagedVehicle& Make(const char* catalogId = "DB") {
    m_vehicles.push_back(std::make_unique<DamagedVehicle>(catalogId));
    m_vehicles.back()->damage.Init();
    return *m_vehicles.back();
  }
  // The condition built from XML text by the vehicle's component (owned by the caller).
  Owned<GenericFunction> Condition(DamagedVehicle& v, const std::string& xml) {
    CZL_XmlDoc* doc = Parse("condition.xml", "<?xml version=\"1.0\"?>\n" + xml);
    if (doc == nullptr) return nullptr;
    return Owned<GenericFunction>(v.damage.CreateCondition(doc->GetRoot()));
  }
  Owned<DamageEffect> Effect(DamagedVehicle& v, const std::string& xml) {
    CZL_XmlDoc* doc = Parse("effect.xml", "<?xml version=\"1.0\"?>\n" + xml);
    if (doc == nullptr) return nullptr;
    return Owned<DamageEffect>(v.damage.CreateEffect(doc->GetRoot()));
  }

  std::vector<std::unique_ptr<DamagedVehicle>> m_vehicles;
};

// ---- the settings file

TEST_F(DamageTest, BothPassesOfTheSettingsFile) {
  Settings("ScratchMultiplier=\"2\" MinImpulseThreshold=\"5\" DamageEvalutationThreshold=\"0.7\"",
           std::string(kZones) +
               PartList(R"(<DamageablePart key="Engine" area="Engine" weigth="0.25" repairName="ENG" repairID="12">
                             <DecayFunction type="step"/><FrameTimeCheck/></DamageablePart>
                           <DamageablePart key="" area="Engine"/>
                           <DamageablePart key="NoArea"/>
                           <DamageablePart key="Damaged Turbo" area="Engine"><FrameTimeCheck/></DamageablePart>)") +
               "<Other/>" + PartList(R"(<Anything key="Brakes" area="Brakes" skipMultiplier="TRUE"/>)"));
  DamagedVehicle& bike = Make("DB");
  const DamageComponentSettings& s = *bike.damage.GetSettings();
  EXPECT_FLOAT_EQ(s.ScratchMultiplier, 2.0f);
  EXPECT_FLOAT_EQ(s.MinImpulseThreshold, 5.0f);
  EXPECT_FLOAT_EQ(s.DamageEvalutationThreshold, 0.7f);
  EXPECT_FLOAT_EQ(s.ScratchMaxValue, 100.0f);
  ASSERT_EQ(s.GetZoneCount(), 5);
  EXPECT_EQ(bike.damage.FindZoneIndex(CObjectId("ZONE_REAR")), 2);
  EXPECT_EQ(bike.damage.FindZoneIndex(CObjectId("ZONE_TOP")), 5);  // not defined: the zone count
  EXPECT_FLOAT_EQ(s.damageZones.zones[0].Max.y, 1.0f);
  EXPECT_FLOAT_EQ(s.SpeedRanges.ranges[5].DamageMultiplier, 0.6f);

  // "Weights" with one value: ZONE_FRONT takes it, ZONE_LEFT weighs 1.
  float weight = 0.0f;
  EXPECT_NE(s.FindEffectWeight(0, 1, weight), nullptr);
  EXPECT_FLOAT_EQ(weight, 0.5f);
  EXPECT_NE(s.FindEffectWeight(0, 3, weight), nullptr);
  EXPECT_FLOAT_EQ(weight, 1.0f);
  EXPECT_EQ(s.FindEffectWeight(0, 2, weight), nullptr);
  EXPECT_EQ(s.FindEffectWeight(9, 1, weight), nullptr);
  // ZONE_FRONT routes to both effects, in their order.
  const DamageDataManagement::ZoneData& front = bike.damage.GetDamageData().Zones[1];
  ASSERT_EQ(front.ScratchEffectN.Count(), 2);
  EXPECT_EQ(front.ScratchEffectN[0], 0);
  EXPECT_EQ(front.ScratchEffectN[1], 1);
  EXPECT_FLOAT_EQ(front.ScratchWeights[0], 0.5f);
  EXPECT_FLOAT_EQ(front.ScratchWeights[1], 1.0f);
  EXPECT_EQ(bike.damage.GetDamageData().GetScratchCount(), 2);
  EXPECT_EQ(bike.damage.FindScratchEffectIndex(CObjectId("SCRATCH_B")), 1);
  EXPECT_EQ(bike.damage.FindScratchEffectIndex(CObjectId("SCRATCH_C")), -1);

  // Both part lists; empty keys or areas make nothing; the turbo part is skipped without a turbo.
  ASSERT_EQ(bike.damage.GetFrameParts().Count(), 1);
  ASSERT_EQ(bike.damage.GetCollisionParts().Count(), 1);
  const DamageablePart& engine = bike.Part("Engine");
  EXPECT_EQ(engine.Area, CObjectId("Engine"));
  EXPECT_FLOAT_EQ(engine.GetWeight(), 0.25f);
  EXPECT_EQ(engine.GetDecayFunction(), DamageablePart::kDecayStep);
  EXPECT_STREQ(engine.RepairPartName.c_str(), "ENG");
  EXPECT_EQ(engine.RepairPartID, 12);
  EXPECT_EQ(bike.damage.GetCollisionParts()[0]->ID, CObjectId("Brakes"));
  EXPECT_EQ(bike.damage.GetCollisionParts()[0]->GetDecayFunction(), DamageablePart::kDecayLinear);
  ASSERT_EQ(bike.damage.GetSkippedPartIds().Count(), 1);
  EXPECT_EQ(bike.damage.GetSkippedPartIds()[0], CObjectId("Damaged Turbo"));
  EXPECT_EQ(bike.damage.FindPart(CObjectId("Damaged Turbo")), nullptr);

  // A car with a turbocharger keeps the turbo part as an ordinary one.
  DamagedVehicle& car = Make("DC");
  ASSERT_NE(car.physics.GetEngine().m_turboCharger, nullptr);
  EXPECT_NE(car.damage.FindPart(CObjectId("Damaged Turbo")), nullptr);
  EXPECT_EQ(car.damage.GetSkippedPartIds().Count(), 0);
  // Later starts keep the settings and the parts: the file is read once (a changed file is not read).
  Settings("ScratchMultiplier=\"3\"", kZones);
  car.damage.Init();
  EXPECT_EQ(car.damage.GetFrameParts().Count(), 2);
  EXPECT_FLOAT_EQ(car.damage.GetSettings()->ScratchMultiplier, 2.0f);
}

// An effect names the materials group it scratches on; one that names none has no group (it scratches
// every material), even when the catalogue holds a group under the empty name.
TEST_F(DamageTest, AnEffectWithoutMaterialsGroupHasNoGroup) {
  CollisionLib::MaterialsCatalog* catalog = CollisionLib::MaterialsCatalog::GetInstance();
  ASSERT_NE(catalog->AddGroup(CObjectId()), nullptr);
  const CollisionLib::MaterialGroup* soft = catalog->AddGroup(CObjectId("SOFT"));
  ASSERT_NE(soft, nullptr);
  Settings("", R"(<DamageZones><Zone ID="ZONE_FRONT" Min="0,0,0" Max="1,1,1"/></DamageZones>
                  <ScratchEffect ID="SCRATCH_ANY" AffectedBy="ZONE_FRONT" MaterialsGroup=""/>
                  <ScratchEffect ID="SCRATCH_SOFT" AffectedBy="ZONE_FRONT" MaterialsGroup="SOFT"/>)");
  DamagedVehicle& bike = Make("DB");
  const DamageDataManagement::ZoneData& front = bike.damage.GetDamageData().Zones[0];
  ASSERT_EQ(front.materialGroups.Count(), 2);
  EXPECT_EQ(front.materialGroups[0], nullptr);
  EXPECT_EQ(front.materialGroups[1], catalog->FindGroup(CObjectId("SOFT")));
  KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
}

TEST_F(DamageTest, FewerThanSixRangesAndAMissingFile) {
  Settings("", "<SpeedRanges><Range MaxDeltaSpeed=\"10\" DamageMultiplier=\"0.5\"/>"
               "<Range MaxDeltaSpeed=\"20\" DamageMultiplier=\"0.7\"/></SpeedRanges>");
  DamagedVehicle& v = Make();
  const DamageComponentSettings::SpeedRange& r = v.damage.GetSettings()->SpeedRanges;
  EXPECT_FLOAT_EQ(r.ranges[1].DamageMultiplier, 0.7f);
  for (int i = 2; i < 6; ++i) {
    EXPECT_EQ(r.ranges[i].MaxDeltaSpeed, 0) << i;
    EXPECT_FLOAT_EQ(r.ranges[i].DamageMultiplier, 0.0f) << i;
  }
  ASSERT_EQ(std::remove("data/DamageComponentSettings.bml"), 0);
  ASSERT_EQ(std::remove("data/DamageComponentSettings.xml"), 0);
  DamagedVehicle& bare = Make();
  ASSERT_NE(bare.damage.GetSettings(), nullptr);
  EXPECT_EQ(bare.damage.GetSettings()->GetZoneCount(), 0);
  EXPECT_FLOAT_EQ(bare.damage.GetSettings()->ScratchMaxValue, 100.0f);
  EXPECT_FLOAT_EQ(bare.damage.GetSettings()->DamageEvalutationThreshold, 1.0f);
  EXPECT_EQ(bare.damage.FindZoneIndex(CObjectId("ZONE_FRONT")), 0);
  // A condition on a zone the settings lack reads intensity 0.
  auto colliding = Condition(bare, "<IsColliding Zone=\"ZONE_FRONT\" MinIntensity=\"-1\" MaxIntensity=\"1\"/>");
  ASSERT_NE(colliding, nullptr);
  EXPECT_TRUE(colliding->IsTrue());
  EXPECT_FLOAT_EQ(colliding->Value(), 0.5f);
  bare.damage.OnCollision(bare.Collision(1000.0f, {0, 0, -20}, {0, 0, 1}));
  bare.damage.Update(1.0f / 60.0f);  // no zones, no parts: nothing to break
  EXPECT_FLOAT_EQ(bare.damage.GetDamageEvaluation(), 0.0f);
}

// A number of either layer that reads back but is not finite refuses the file: the vehicle runs on
// the default settings without parts, as on a file that cannot be read, and the check the race load
// makes names the file and the value.
TEST_F(DamageTest, ANumberThatIsNotFiniteRefusesTheSettingsFile) {
  const std::string part = "<DamageablePart key=\"Engine\" area=\"Engine\" weigth=\"0.5\"><DamageCause>"
                           "<IsColliding Zone=\"ZONE_FRONT\" MinIntensity=\"0\" MaxIntensity=\"10\"/></DamageCause>"
                           "<Effects><Performances key=\"Engine Power\" Value=\"20\"/></Effects></DamageablePart>";
  const std::string zone = "<DamageZones><Zone ID=\"ZONE_FRONT\" Min=\"0,0,0.5\" Max=\"1,1,1\"/></DamageZones>";
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string text = part;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    const char* what;
    std::string attributes;
    std::string children;
    const char* refusal;  // after the file's name; "" when sound
  } cases[] = {
      {"sound", "ScratchMultiplier=\"2\"", zone + PartList(part), ""},
      {"the root's multiplier", "ScratchMultiplier=\"nan\"", zone + PartList(part),
       "\"DamageComponentSettings\" property \"ScratchMultiplier\" is not a finite number"},
      {"a zone's resistance", "", "<DamageZones><Zone ID=\"ZONE_FRONT\" Resistance=\"inf\"/></DamageZones>" + PartList(part),
       "\"DamageComponentSettings\" property \"DamageZones/Zone/Resistance\" is not a finite number"},
      {"a part's weight", "", zone + PartList(with("weigth=\"0.5\"", "weigth=\"inf\"")),
       "\"DamageablePart\" attribute \"weigth\" is not a finite number"},
      {"an effect's value", "", zone + PartList(with("Value=\"20\"", "Value=\"nan\"")),
       "\"Performances\" attribute \"Value\" is not a finite number"},
      {"a condition's intensity", "", zone + PartList(with("MaxIntensity=\"10\"", "MaxIntensity=\"-inf\"")),
       "\"IsColliding\" attribute \"MaxIntensity\" is not a finite number"},
      {"huge but finite", "ScratchMultiplier=\"1e30\"", zone + PartList(with("weigth=\"0.5\"", "weigth=\"1e30\"")), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Settings(c.attributes, c.children);
    const std::string refusal = DamageComponent::CheckSettingsFile("data\\DamageComponentSettings.xml");
    DamagedVehicle& v = Make();
    ASSERT_NE(v.damage.GetSettings(), nullptr);
    if (c.refusal[0] == '\0') {
      EXPECT_EQ(refusal, "");
      EXPECT_EQ(v.damage.GetSettings()->GetZoneCount(), 1);
      EXPECT_EQ(v.damage.GetCollisionParts().Count(), 1);
    } else {
      EXPECT_EQ(refusal, std::string("\"data\\DamageComponentSettings.xml\" ") + c.refusal);
      EXPECT_EQ(v.damage.GetSettings()->GetZoneCount(), 0);
      EXPECT_FLOAT_EQ(v.damage.GetSettings()->ScratchMaxValue, 100.0f);
      EXPECT_EQ(v.damage.GetCollisionParts().Count() + v.damage.GetFrameParts().Count(), 0);
    }
  }
  // A file that cannot be read is not refused: its defaults stand.
  ASSERT_EQ(std::remove("data/DamageComponentSettings.bml"), 0);
  EXPECT_EQ(DamageComponent::CheckSettingsFile("data\\DamageComponentSettings.xml"), "");
}

// ---- collisions

TEST_F(DamageTest, CollisionThresholdsSpeedRangesAndTheEvent) {
  Settings("VehicleImpulseMultiplier=\"1\" MinImpulseThreshold=\"100\" MinRelSpeedThreshold=\"2\" ScratchMultiplier=\"1\"",
           kZones);
  DamagedVehicle& v = Make();
  DamageEvents events;
  const float mass = v.physics.m_reference.m_mass;
  ASSERT_GT(mass, 0.0f);
  // Impulse and speed exactly at the thresholds: ignored.
  v.damage.OnCollision(v.Collision(100.0f, {0, 0, -2}, {0, 0, 1}));
  EXPECT_TRUE(events.quotes.empty());
  EXPECT_FALSE(v.damage.m_collisionHappened);

  struct Case {
    float kmh;         // change of speed
    float multiplier;  // of the range it falls in
  };
  const Case cases[] = {{5.0f, 0.1f}, {30.0f, 0.3f}, {79.0f, 0.5f}, {80.0f, 0.6f}, {200.0f, 0.6f}};
  for (const Case& c : cases) {
    events.quotes.clear();
    const float w = c.kmh / 3.6f;
    const float impulse = w * mass;
    // Head-on along the normal at 10 m/s: h = -10, L = 10.
    v.damage.OnCollision(v.Collision(impulse, {0, 0, -10}, {0, 0, 1}));
    ASSERT_EQ(events.quotes.size(), 1u) << c.kmh;
    const float q = std::fabs(-10.0f * (impulse / mass) * 10.0f);
    EXPECT_NEAR(events.quotes[0], c.multiplier * q, 1e-3f * q) << c.kmh;
  }
  EXPECT_TRUE(v.damage.m_damageNotification);

  // Almost no relative velocity: no damage and no event, but the tangential part still scratches.
  Settings("VehicleImpulseMultiplier=\"1\" MinImpulseThreshold=\"0\" ScratchMultiplier=\"1\"", kZones);
  DamagedVehicle& w = Make();
  w.SetBox(1, 0.0f, 1.0f);
  events.quotes.clear();
  w.damage.OnCollision(w.Collision(500.0f, {0.09f, 0, 0}, {0, 0, 1}));
  EXPECT_TRUE(events.quotes.empty());
  EXPECT_FALSE(w.damage.m_damageNotification);
  EXPECT_TRUE(w.damage.m_scratchNotification);
  EXPECT_FLOAT_EQ(w.damage.GetZoneIntensity(1), 0.0f);
  EXPECT_NEAR(w.damage.GetScratchLevel(1), 0.09f, 1e-6f);  // SCRATCH_B, weight 1
  EXPECT_NEAR(w.damage.GetScratchLevel(0), 0.045f, 1e-6f);  // SCRATCH_A, weight 0.5 from the front
}

TEST_F(DamageTest, ZoneIntensitiesScratchesAndTheUpdate) {
  Settings("VehicleImpulseMultiplier=\"2\" ScratchMultiplier=\"1000\" ScratchMaxValue=\"100\"", kZones);
  DamagedVehicle& v = Make();
  v.SetBox(1, 0.0f, 1.0f);   // front: holds the contact point
  v.SetBox(2, 2.0f, 3.0f);   // rear: does not
  v.damage.OnCollision(v.Collision(10.0f, {0, 0, -10}, {0, 0, 1}));
  v.damage.OnCollision(v.Collision(30.0f, {0, 0, -10}, {0, 0, 1}));
  EXPECT_FLOAT_EQ(v.damage.GetZoneIntensity(1), 0.05f * 20.0f + 0.05f * 60.0f);
  EXPECT_FLOAT_EQ(v.damage.GetZoneIntensity(2), 0.0f);
  // Scratches stop at the ceiling; a negative amount stops at 0.
  EXPECT_FLOAT_EQ(v.damage.GetScratchLevel(1), 100.0f);
  v.damage.GetDamageData().AddScratch(1, -1e6f, 100.0f, nullptr);
  EXPECT_FLOAT_EQ(v.damage.GetScratchLevel(1), 0.0f);

  // The skip flag: the next update does nothing at all.
  v.damage.SkipNextUpdate();
  v.damage.Update(0.1f);
  EXPECT_FLOAT_EQ(v.damage.GetZoneIntensity(1), 4.0f);
  EXPECT_TRUE(v.observer.calls.empty() || v.observer.calls.back() == "changed");
  v.observer.calls.clear();
  v.damage.Update(0.1f);
  EXPECT_FLOAT_EQ(v.damage.GetZoneIntensity(1), 0.0f);
  EXPECT_EQ(v.observer.Count("damage"), 1);
  EXPECT_EQ(v.observer.Count("scratch"), 1);
  v.damage.Update(0.1f);  // the notifications were cleared
  EXPECT_EQ(v.observer.Count("damage"), 1);

  // Damages off in the tuning: collisions and updates leave everything alone.
  Tuning("DB", "", false);
  VehicleTuningCatalog::DestroyInstance();
  DamagedVehicle& off = Make();
  off.SetBox(1, 0.0f, 1.0f);
  off.damage.OnCollision(off.Collision(10.0f, {0, 0, -10}, {0, 0, 1}));
  EXPECT_FLOAT_EQ(off.damage.GetZoneIntensity(1), 0.0f);
  EXPECT_FLOAT_EQ(off.damage.GetScratchLevel(1), 0.0f);
}

// The body's collision shell stands a margin outside the box the zones are fractions of: contacts
// on it count for the zones of the face they touch, contacts inside keep their place.
TEST_F(DamageTest, ContactsOnTheBodysShellCountForTheZonesOfTheirFace) {
  Settings("VehicleImpulseMultiplier=\"1\"", kZones);
  DamagedVehicle& v = Make();
  // Before the zones are sized the point is taken as it comes.
  EXPECT_FLOAT_EQ(v.damage.ZonePoint({0.0f, 0.0f, 5.0f}).z, 5.0f);
  v.damage.SizeZones({-0.2f, -0.3f, -0.9f}, {0.2f, 0.4f, 0.9f});
  ASSERT_TRUE(v.damage.HasVehicleBox());
  EXPECT_FLOAT_EQ(v.damage.GetDamageData().Zones[1].boxMin.z, 0.0f);  // front: the forward half
  EXPECT_FLOAT_EQ(v.damage.GetDamageData().Zones[1].boxMax.z, 0.9f);
  struct Case {
    KIV::GVector3 point;
    float rider, front, rear, left, right;
  };
  const Case cases[] = {
      {{0.1f, -0.1f, 0.94f}, 0, 1, 0, 0, 1},    // the nose, 4 cm out on the shell
      {{-0.1f, -0.1f, -0.94f}, 0, 0, 1, 1, 0},  // the tail
      {{0.24f, 0.0f, 0.3f}, 0, 1, 0, 0, 1},     // the right flank
      {{0.0f, 0.44f, 0.0f}, 1, 1, 1, 1, 1},     // the seat's top, on the middle plane of every half
      {{-0.1f, 0.0f, -0.3f}, 0, 0, 1, 1, 0},    // inside the box: where it is
  };
  for (const Case& c : cases) {
    v.damage.Update(0.0f);  // intensities back to 0
    v.damage.OnCollision(v.Collision(100.0f, {0, 0, -10}, {0, 0, 1}, c.point));
    const float unit = 0.05f * 100.0f;
    const std::string at = std::to_string(c.point.x) + " " + std::to_string(c.point.y) + " " + std::to_string(c.point.z);
    EXPECT_FLOAT_EQ(v.damage.GetZoneIntensity(0), c.rider * unit) << at;
    EXPECT_FLOAT_EQ(v.damage.GetZoneIntensity(1), c.front * unit) << at;
    EXPECT_FLOAT_EQ(v.damage.GetZoneIntensity(2), c.rear * unit) << at;
    EXPECT_FLOAT_EQ(v.damage.GetZoneIntensity(3), c.left * unit) << at;
    EXPECT_FLOAT_EQ(v.damage.GetZoneIntensity(4), c.right * unit) << at;
  }
  // A box without volume sizes the zones but moves no point.
  v.damage.SizeZones({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
  EXPECT_FALSE(v.damage.HasVehicleBox());
  EXPECT_FLOAT_EQ(v.damage.ZonePoint({0.0f, 0.0f, 5.0f}).z, 5.0f);
}

TEST_F(DamageTest, TheWreckComesOnceFromTheEvaluation) {
  Settings("DamageEvalutationThreshold=\"0.5\"",
           PartList(R"(<DamageablePart key="A" area="X" weigth="0.5"><FrameTimeCheck/></DamageablePart>
                       <DamageablePart key="B" area="X" weigth="0.5"/>)"));
  DamagedVehicle& v = Make();
  DamageEvents events;
  v.Part("A").SetDamage(1.0f);  // 0.5 x 1: exactly the threshold
  v.damage.Update(0.1f);
  EXPECT_FLOAT_EQ(v.damage.GetDamageEvaluation(), 0.5f);
  EXPECT_FALSE(v.damage.IsWrecked());
  EXPECT_TRUE(events.wrecks.empty());
  v.Part("B").SetDamage(0.2f);
  v.damage.Update(0.1f);
  EXPECT_TRUE(v.damage.IsWrecked());
  ASSERT_EQ(events.wrecks.size(), 1u);
  EXPECT_EQ(events.wrecks[0], 7);
  EXPECT_EQ(v.observer.Count("wreck"), 1);
  v.damage.Update(0.1f);
  EXPECT_EQ(events.wrecks.size(), 1u);
  EXPECT_EQ(v.observer.Count("wreck"), 1);
  EXPECT_NEAR(v.damage.GetAverageDamage(CObjectId("X")), 0.6f, 1e-6f);
  EXPECT_TRUE(v.damage.IsDamaged(0.0f));
  v.damage.ResetDamage(false);
  EXPECT_FALSE(v.damage.IsWrecked());
  EXPECT_FALSE(v.damage.IsDamaged(0.0f));
  v.Part("A").SetDamage(1.0f);
  v.Part("B").SetDamage(1.0f);
  v.damage.Update(0.1f);
  EXPECT_EQ(events.wrecks.size(), 2u);
}

// After each step the evaluation is the weighted sum of the parts' damage, however the parts came to
// it: a step, a direct set, a state read, a part added or taken out, a reset.
TEST_F(DamageTest, TheEvaluationFollowsEveryChangeOfTheParts) {
  Settings("DamageEvalutationThreshold=\"2\"",
           PartList(R"(<DamageablePart key="A" area="X" weigth="0.5"><FrameTimeCheck/></DamageablePart>
                       <DamageablePart key="B" area="X" weigth="0.25"/>)"));
  DamagedVehicle& v = Make();
  DamagedVehicle& other = Make();
  other.Part("A").SetDamage(0.2f);
  other.Part("B").SetDamage(0.8f);
  NET::BitStream otherState;
  other.damage.WriteState(otherState);
  KIV::CGrowableArray<DamageablePart*>& parts = v.damage.FrameParts;
  const int count = parts.Count();

  struct Step {
    const char* name;
    std::function<void()> change;
    float evaluation;
  };
  const Step steps[] = {
      {"nothing", [] {}, 0.0f},
      {"a set", [&] { v.Part("A").SetDamage(0.5f); }, 0.25f},
      {"nothing again", [] {}, 0.25f},
      {"a set of the other part", [&] { v.Part("B").SetDamage(1.0f); }, 0.5f},
      {"a state read", [&] { otherState.SetPosition(0); v.damage.ReadState(otherState); }, 0.3f},
      {"a part added", [&] {
         parts.PushBack(MemNew<DamageablePart>(&v.damage, u"Extra", u"X", 0.5f));
         parts[parts.Count() - 1]->SetDamage(1.0f);
       }, 0.8f},
      {"the part taken out", [&] {
         MemDelete(parts[parts.Count() - 1]);
         parts.PopBack();
       }, 0.3f},
      {"a reset", [&] { v.damage.ResetDamage(false); }, 0.0f},
  };
  for (const Step& step : steps) {
    step.change();
    v.damage.Update(0.1f);
    EXPECT_NEAR(v.damage.GetDamageEvaluation(), step.evaluation, 1e-6f) << step.name;
  }
  EXPECT_EQ(parts.Count(), count);
}

// Each pending notification is told alone, once, and a step with none pending tells nothing.
TEST_F(DamageTest, EachPendingNotificationIsToldOnItsOwn) {
  Settings("", PartList(R"(<DamageablePart key="A" area="X"/>)"));
  DamagedVehicle& v = Make();
  DamageComponent& d = v.damage;
  struct Case {
    std::string call;
    bool* flag;
  };
  std::vector<Case> cases = {{"damage", &d.m_damageNotification}, {"scratch", &d.m_scratchNotification}};
  for (int i = 0; i < DamageComponent::kGlassCount; ++i) cases.push_back({"glass" + std::to_string(i), &d.m_glassNotifications[i]});
  for (int i = 0; i < DamageComponent::kLightCount; ++i) cases.push_back({"light" + std::to_string(i), &d.m_lightNotifications[i]});
  cases.push_back({"wreck", &d.m_wreckNotification});  // last: it leaves the vehicle wrecked
  for (const Case& c : cases) {
    v.observer.calls.clear();
    *c.flag = true;
    d.NotifyObservers();
    EXPECT_EQ(v.observer.calls, std::vector<std::string>{c.call}) << c.call;
    EXPECT_FALSE(*c.flag) << c.call;
    d.NotifyObservers();
    EXPECT_EQ(v.observer.calls.size(), 1u) << c.call;
  }
}

// ---- damage by name and the state

TEST_F(DamageTest, DamageByNameScratchesAndTheSkeleton) {
  std::ofstream("Data/Physics/DB.skl", std::ios::binary)
      << skeltest::SkeletonBytes::Of(skeltest::PanelPoints(), skeltest::PanelLinks()).bytes;
  // Immediate sphere dents: nothing steps a vehicle's skeleton.
  Tuning("DB",
         "<VehicleElement ClassID=\"DeformableSkeletonVehicleElement::Properties\" ID=\"DeformableSkeletonVehicleElement\">"
         "<SkeletonSettings CollisionType=\"eSphere\" PersistentCollisionMinDuration=\"-1\"/></VehicleElement>");
  Settings("ScratchMaxValue=\"50\"", std::string(kZones) + PartList(R"(<DamageablePart key="Engine" area="E"/>)"));
  DamagedVehicle& v = Make();
  PhysicsAnimators::DeformableSkeletonVehicleElement* skeleton = v.physics.GetDeformableSkeleton();
  ASSERT_NE(skeleton, nullptr);
  const CObjectId skeletonPart("DeformableSkeletonVehicleElement");
  EXPECT_EQ(skeleton->GetPartId(), skeletonPart);
  v.observer.calls.clear();
  v.damage.SetPartDamage(CObjectId("Nothing"), 0.5f, false);
  EXPECT_EQ(v.observer.calls, std::vector<std::string>{"changed"});
  v.damage.SetPartDamage(CObjectId("SCRATCH_B"), 0.5f, false);
  EXPECT_FLOAT_EQ(v.damage.GetScratchLevel(1), 25.0f);
  EXPECT_FLOAT_EQ(v.damage.GetPartDamage(CObjectId("SCRATCH_B")), 0.25f);  // level / 100
  v.damage.SetPartDamage(CObjectId("Engine"), 0.4f, false);
  EXPECT_FLOAT_EQ(v.damage.GetPartDamage(CObjectId("Engine")), 0.4f);
  EXPECT_FLOAT_EQ(v.damage.GetPartDamage(skeletonPart), 0.0f);
  EXPECT_FLOAT_EQ(v.damage.GetPartDamage(CObjectId("Nothing")), 0.0f);

  // A hard hit at a point of the body's skeleton: the damage model reads the skeleton's level.
  const KIV::GVector3 at = skeleton->DeformableSkeleton.BasePoints[2];
  Physics::CollisionInfo hit;
  hit.Set(at, at, {0, 0, -10}, {0, 0, 1}, 8000.0f, 0, Physics::NoCollisionMaterial(), nullptr, nullptr);
  skeleton->OnCollision(hit);
  const float level = skeleton->GetDamageLevel();
  ASSERT_GT(level, 0.0f);
  EXPECT_FLOAT_EQ(v.damage.GetPartDamage(skeletonPart), level);

  KIV::CGrowableArray<DamageComponent::PartDamage> entries;
  entries.PushBack({skeletonPart, 0.5f});
  v.observer.calls.clear();
  v.damage.SetPartsDamage(entries, false);
  EXPECT_FLOAT_EQ(skeleton->GetDamageLevel(), level) << "only 0 restores the skeleton";
  EXPECT_EQ(v.observer.Count("changed"), 1);
  entries[0].value = 0.0f;
  entries.PushBack({CObjectId("SCRATCH_A"), 1.0f});
  v.damage.SetPartsDamage(entries, false);
  EXPECT_FLOAT_EQ(skeleton->GetDamageLevel(), 0.0f);
  EXPECT_EQ(skeleton->DeformableSkeleton.Points[2].z, skeleton->DeformableSkeleton.BasePoints[2].z);
  EXPECT_FLOAT_EQ(v.damage.GetScratchLevel(0), 50.0f);
}

// A look-up by id finds the first part of the id, frame parts before collision parts, and follows
// the lists as parts are added to either (their blocks growing into new memory included).
TEST_F(DamageTest, ALookUpByIdFindsTheFirstPartOfTheIdAsTheListsGrow) {
  Settings("", std::string(kZones) + PartList(R"(<DamageablePart key="Engine" area="E"/>
                                               <DamageablePart key="Chain" area="E"><FrameTimeCheck/></DamageablePart>)"));
  DamagedVehicle& v = Make();
  // The first part of the id in the lists as they stand, one part after the other.
  const auto firstOf = [&v](const CObjectId& id) -> DamageablePart* {
    for (DamageablePart* part : v.damage.GetFrameParts()) {
      if (part->ID == id) return part;
    }
    for (DamageablePart* part : v.damage.GetCollisionParts()) {
      if (part->ID == id) return part;
    }
    return nullptr;
  };
  ASSERT_EQ(v.damage.GetCollisionParts().Count(), 1);
  EXPECT_EQ(v.damage.FindPart(CObjectId("Engine")), v.damage.GetCollisionParts()[0]);
  EXPECT_EQ(v.damage.FindPart(CObjectId("Chain")), v.damage.GetFrameParts()[0]);
  EXPECT_EQ(v.damage.FindPart(CObjectId("PA")), nullptr);
  // A frame part of the engine's id comes first from now on, for its damage too.
  auto* shadow = MemNew<DamageablePart>(&v.damage, u"Engine", u"E", 0.0f);
  v.damage.FrameParts.PushBack(shadow);
  shadow->SetDamage(0.75f);
  EXPECT_EQ(v.damage.FindPart(CObjectId("Engine")), shadow);
  EXPECT_FLOAT_EQ(v.damage.GetPartDamage(CObjectId("Engine")), 0.75f);
  // Twenty ids, each given to two parts, in turn to either list.
  for (int i = 0; i < 40; ++i) {
    const std::u16string key = u"P" + std::u16string(1, static_cast<char16_t>(u'A' + i % 20));
    auto* part = MemNew<DamageablePart>(&v.damage, key.c_str(), u"E", 0.0f);
    (i % 3 == 0 ? v.damage.FrameParts : v.damage.CollisionParts).PushBack(part);
    for (int k = 0; k < 20; ++k) {
      const std::string id = std::string("P") + static_cast<char>('A' + k);
      EXPECT_EQ(v.damage.FindPart(CObjectId(id.c_str())), firstOf(CObjectId(id.c_str()))) << id << " after " << i + 1;
    }
  }
  EXPECT_EQ(v.damage.FindPart(CObjectId("Engine")), shadow);
  EXPECT_EQ(v.damage.FindPart(CObjectId("PZ")), nullptr);
}

TEST_F(DamageTest, TheStateRoundTripsAndAShortStreamChangesNothing) {
  Settings("ScratchMaxValue=\"100\"",
           std::string(kZones) + PartList(R"(<DamageablePart key="Engine" area="E"><DamageCause>
                 <TimedAfterCollision Zone="ZONE_FRONT" TriggerIntensity="1" TimeToLive="4"/></DamageCause>
                 <Effects><Performances key="Engine Power" Value="30"/></Effects></DamageablePart>)"));
  DamagedVehicle& v = Make();
  v.damage.GetDamageData().ScratchEffects[0] = 37.5f;
  v.damage.GetDamageData().ScratchEffects[1] = 100.0f;
  v.damage.SetPartDamage(CObjectId("Engine"), 0.5f, false);
  v.damage.SetHasTechnicalProblems();
  NET::BitStream stream;
  v.damage.WriteState(stream);
  ASSERT_FALSE(stream.HasFailed());

  DamagedVehicle& w = Make();
  stream.SetPosition(0);
  w.observer.calls.clear();
  w.damage.ReadState(stream);
  EXPECT_FALSE(stream.HasFailed());
  EXPECT_FLOAT_EQ(w.damage.GetScratchLevel(0), 37.5f);
  EXPECT_FLOAT_EQ(w.damage.GetScratchLevel(1), 100.0f);
  EXPECT_FLOAT_EQ(w.Part("Engine").GetDamage(), 0.5f);
  EXPECT_TRUE(w.damage.GetHasTechnicalProblems());
  EXPECT_EQ(w.observer.Count("changed"), 1);

  // Every truncation of the record leaves the reader as it was.
  const KIV::uint32 bits = stream.GetLength();
  for (KIV::uint32 cut = 0; cut + 1 < (bits + 7) / 8; ++cut) {
    DamagedVehicle& x = Make();
    x.damage.GetDamageData().ScratchEffects[0] = 5.0f;
    NET::BitStream shortStream = NET::BitStream::BitStreamOnBuffer(stream.GetData(), cut);
    x.observer.calls.clear();
    x.damage.ReadState(shortStream);
    EXPECT_FLOAT_EQ(x.damage.GetScratchLevel(0), 5.0f) << cut;
    EXPECT_FLOAT_EQ(x.Part("Engine").GetDamage(), 0.0f) << cut;
    EXPECT_FALSE(x.damage.GetHasTechnicalProblems()) << cut;
    EXPECT_TRUE(x.observer.calls.empty()) << cut;
    m_vehicles.pop_back();
  }
}

// An unusable record leaves the state the component has at that read, every time: the state saved at
// one read is not the one a later read falls back to. 40 more parts (eight bytes each) make the saved
// state longer than the backup's first 256 bytes, so that each read grows its buffer, the first into
// new memory and the second into the one it keeps.
TEST_F(DamageTest, EachUnusableReadRestoresTheStateOfItsOwnTime) {
  Settings("ScratchMaxValue=\"100\"", std::string(kZones) + PartList(R"(<DamageablePart key="Engine" area="E"/>)"));
  constexpr int kExtraParts = 40;
  const auto addParts = [](DamagedVehicle& x) {
    for (int i = 0; i < kExtraParts; ++i)
      x.damage.FrameParts.PushBack(MemNew<DamageablePart>(&x.damage, u"Extra", u"S", 0.0f));
  };
  DamagedVehicle& v = Make();
  addParts(v);
  v.damage.GetDamageData().ScratchEffects[0] = 10.0f;
  NET::BitStream record;
  v.damage.WriteState(record);
  ASSERT_FALSE(record.HasFailed());
  ASSERT_GT(record.GetByteLength(), 256u);
  const KIV::uint32 shortBytes = record.GetByteLength() - 2;

  DamagedVehicle& w = Make();
  addParts(w);
  KIV::CGrowableArray<DamageablePart*>& parts = w.damage.FrameParts;
  const int first = parts.Count() - kExtraParts;
  const auto extra = [](int i, float level) { return level / 100.0f - 0.001f * float(i % 10); };
  for (const float level : {30.0f, 60.0f}) {
    w.damage.GetDamageData().ScratchEffects[0] = level;
    w.damage.SetPartDamage(CObjectId("Engine"), level / 100.0f, false);
    for (int i = 0; i < kExtraParts; ++i) parts[first + i]->SetDamage(extra(i, level));
    NET::BitStream cut = NET::BitStream::BitStreamOnBuffer(record.GetData(), shortBytes);
    w.damage.ReadState(cut);
    EXPECT_TRUE(cut.HasFailed()) << level;
    EXPECT_FLOAT_EQ(w.damage.GetScratchLevel(0), level);
    EXPECT_FLOAT_EQ(w.Part("Engine").GetDamage(), level / 100.0f);
    for (int i = 0; i < kExtraParts; ++i) {
      EXPECT_FLOAT_EQ(parts[first + i]->GetDamage(), extra(i, level)) << level << " part " << i;
    }
  }
}

namespace {

// A damage record as its fields written one by one: the parts, the scratch levels over 100 as one
// run of 32-bit fields, then the last five fields.
void WriteFieldByField(DamageComponent& d, NET::BitStream& stream) {
  d.WritePartsState(stream);
  std::vector<KIV::uint32> levels;
  for (float level : d.GetDamageData().ScratchEffects) levels.push_back(std::bit_cast<KIV::uint32>(level / 100.0f));
  stream.WriteUInt32s(levels.data(), static_cast<KIV::uint32>(levels.size()));
  stream.WriteBit(d.IsEnabled());
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(d.DamageEvalutation));
  stream.WriteBit(d.IsWrecked());
  stream.WriteBit(d.GetHasTechnicalProblems());
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(d.WreckControllerRecord.Health));
}

}  // namespace

// A record that runs out of room writes what its fields written one by one would: the scratch levels
// as one block or not at all, the fields after them each by its own write. At every capacity up to
// the whole record the bytes, the position and the failure are those of that field by field record.
TEST_F(DamageTest, AShortRecordWritesWhatItsFieldsOneByOneWould) {
  Settings("ScratchMaxValue=\"100\"", std::string(kZones) + PartList(R"(<DamageablePart key="Engine" area="E"/>)"));
  DamagedVehicle& v = Make();
  DamageComponent& d = v.damage;
  d.GetDamageData().ScratchEffects[0] = 37.5f;
  d.GetDamageData().ScratchEffects[1] = 100.0f;
  d.SetPartDamage(CObjectId("Engine"), 0.5f, false);
  ASSERT_EQ(d.GetDamageData().GetScratchCount(), 2);
  d.DamageEvalutation = 0.375f;
  d.WreckControllerRecord.Health = 0.625f;
  struct Written {
    std::vector<KIV::uint8> bytes;
    KIV::uint32 position;
    bool failed;
  };
  // Written after three bits, as a record is: no field starts on a byte.
  const auto write = [](KIV::uint32 capacity, const std::function<void(NET::BitStream&)>& fields) {
    Written w{std::vector<KIV::uint8>(capacity, 0xA5), 0, false};
    NET::BitStream stream = NET::BitStream::BitStreamOnWritableBuffer(w.bytes.data(), capacity);
    stream.WriteUIntBits(5, 3);
    fields(stream);
    w.position = stream.GetPosition();
    w.failed = stream.HasFailed();
    return w;
  };
  const auto record = [&d](NET::BitStream& stream) { d.WriteState(stream); };
  const auto fieldByField = [&d](NET::BitStream& stream) { WriteFieldByField(d, stream); };
  NET::BitStream parts;
  parts.WriteUIntBits(5, 3);
  d.WritePartsState(parts);
  const KIV::uint32 partsEnd = parts.GetPosition();
  const KIV::uint32 levelsEnd = partsEnd + 2 * 32;
  const KIV::uint32 recordEnd = levelsEnd + 1 + 32 + 1 + 1 + 32;

  // Two sets of the three flags, every pair of them unequal in one set: no two change places unseen.
  struct Flags {
    bool enabled, wrecked, technicalProblems;
  };
  for (const Flags& flags : {Flags{true, false, true}, Flags{false, true, true}}) {
    d.SetEnabled(flags.enabled);
    d.VehicleWrecked = flags.wrecked;
    d.HasTechnicalProblems = flags.technicalProblems;
    const std::string name = flags.enabled ? "enabled" : "wrecked";
    const auto compare = [&](KIV::uint32 capacity) {
      const Written got = write(capacity, record);
      const Written expected = write(capacity, fieldByField);
      EXPECT_EQ(got.bytes, expected.bytes) << name << " " << capacity;
      EXPECT_EQ(got.position, expected.position) << name << " " << capacity;
      EXPECT_EQ(got.failed, expected.failed) << name << " " << capacity;
      if (capacity * 8 < levelsEnd) {
        EXPECT_EQ(got.position, partsEnd) << name << " " << capacity;
      }
    };
    for (KIV::uint32 capacity = (partsEnd + 7) / 8; capacity <= (recordEnd + 7) / 8; ++capacity) compare(capacity);
    // The short buffers leave the last fields to their single writes; the first buffer the state is
    // written into has the room to gather them.
    compare(512);
    // With room for it all the record is whole, its levels after the parts.
    const Written whole = write((recordEnd + 7) / 8, record);
    EXPECT_FALSE(whole.failed) << name;
    EXPECT_EQ(whole.position, recordEnd) << name;
    NET::BitStream reader = NET::BitStream::BitStreamOnBuffer(whole.bytes.data(), KIV::uint32(whole.bytes.size()));
    reader.SetPosition(partsEnd);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(reader.ReadUInt32()), 0.375f) << name;
    EXPECT_FLOAT_EQ(std::bit_cast<float>(reader.ReadUInt32()), 1.0f) << name;
  }
}

// The bits of a stream from `from` on, as text.
std::string StreamBits(const NET::BitStream& stream, KIV::uint32 from, KIV::uint32 to) {
  NET::BitStream reader = NET::BitStream::BitStreamOnBuffer(stream.GetData(), stream.GetByteLength());
  reader.SetPosition(from);
  std::string bits;
  for (KIV::uint32 i = from; i < to; ++i) bits += reader.ReadBit() ? '1' : '0';
  return bits;
}

// The record kept whole goes out again only while none of its fields changed: after a change of
// any one of them alone (and of none) the record is the fields written one by one, over a buffer
// of other bytes (the bits after the record's last one kept) with room to spare and with none.
TEST_F(DamageTest, TheKeptRecordIsMadeAgainWhenAnyOfItsFieldsChanges) {
  Settings("ScratchMaxValue=\"100\"", std::string(kZones) + PartList(R"(<DamageablePart key="Engine" area="E"/>)"));
  DamagedVehicle& v = Make();
  DamageComponent& d = v.damage;
  ASSERT_EQ(d.GetDamageData().GetScratchCount(), 2);
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"nothing", [] {}},
      {"the first scratch level", [&] { d.GetDamageData().ScratchEffects[0] = 37.5f; }},
      {"the last scratch level", [&] { d.GetDamageData().ScratchEffects[1] = 100.0f; }},
      {"nothing again", [] {}},
      {"the enabled flag", [&] { d.SetEnabled(!d.IsEnabled()); }},
      {"the evaluation", [&] { d.DamageEvalutation = 0.375f; }},
      {"the wreck", [&] { d.VehicleWrecked = !d.VehicleWrecked; }},
      {"the technical problems", [&] { d.HasTechnicalProblems = !d.HasTechnicalProblems; }},
      {"the health", [&] { d.WreckControllerRecord.Health = 0.625f; }},
      {"the evaluation to zero", [&] { d.DamageEvalutation = 0.0f; }},
      {"the evaluation's sign only", [&] { d.DamageEvalutation = -0.0f; }},
      {"a part", [&] { d.SetPartDamage(CObjectId("Engine"), 0.5f, false); }},
  };
  // Written after a few bits, as a record is: the kept record then lies off a byte boundary, at the
  // same offset again and at others.
  const auto write = [](KIV::uint32 lead, KIV::uint32 capacity, const std::function<void(NET::BitStream&)>& fields) {
    std::vector<KIV::uint8> bytes(capacity, 0xA5);
    NET::BitStream stream = NET::BitStream::BitStreamOnWritableBuffer(bytes.data(), capacity);
    stream.WriteUIntBits(5, lead);
    fields(stream);
    EXPECT_FALSE(stream.HasFailed());
    bytes.push_back(static_cast<KIV::uint8>(stream.GetPosition()));
    return bytes;
  };
  for (const Change& change : changes) {
    change.apply();
    NET::BitStream measure;
    WriteFieldByField(d, measure);
    for (KIV::uint32 lead : {3u, 3u, 6u, 8u, 3u}) {
      for (KIV::uint32 capacity : {512u, (measure.GetPosition() + lead + 7) / 8}) {
        EXPECT_EQ(write(lead, capacity, [&d](NET::BitStream& s) { d.WriteState(s); }),
                  write(lead, capacity, [&d](NET::BitStream& s) { WriteFieldByField(d, s); }))
            << change.name << " after " << lead << " bits, " << capacity;
      }
    }
  }
}

// The component keeps its parts' encoded state between changes: after every kind of change the
// record carries exactly what encoding the parts afresh gives, and it does change.
TEST_F(DamageTest, AChangedDamageStateIsEncodedAgain) {
  Settings("VehicleImpulseMultiplier=\"1\" MinImpulseThreshold=\"1\" ScratchMultiplier=\"1\"",
           std::string(kZones) + PartList(R"(
      <DamageablePart key="Fork" area="S"><DamageCause>
        <TimedAfterCollision Zone="ZONE_FRONT" TriggerIntensity="1" TimeToLive="4"/></DamageCause>
        <Effects><Performances key="Engine Power" Value="30"/></Effects><FrameTimeCheck/></DamageablePart>
      <DamageablePart key="Follower" area="S"><DamageCause><And><IsBroken key="Fork"/><Not><IsNotRespawning/></Not></And>
        </DamageCause><FrameTimeCheck/></DamageablePart>
      <DamageablePart key="Later" area="S"><DamageCause><TimeAfterBreak key="Fork" BrokenTime="1000"/></DamageCause>
        <FrameTimeCheck/></DamageablePart>
      <DamageablePart key="Fairing" area="F"><DamageCause>
        <IsColliding Zone="ZONE_FRONT" MinIntensity="0" MaxIntensity="100000"/></DamageCause></DamageablePart>)"));
  DamagedVehicle& v = Make();
  DamagedVehicle& other = Make();
  v.SetBox(1, 0.0f, 1.0f);
  other.damage.SetPartDamage(CObjectId("Fairing"), 0.75f, false);
  other.damage.SetPartDamage(CObjectId("Fork"), 0.25f, false);
  NET::BitStream otherState;
  other.damage.WriteState(otherState);

  struct Step {
    const char* name;
    std::function<void()> change;
    bool changesParts;
  };
  const Step steps[] = {
      {"nothing", [] {}, false},
      {"a collision", [&] { v.damage.OnCollision(v.Collision(5000.0f, {0, 0, -10}, {0, 0, 1})); v.damage.Update(0.1f); }, true},
      {"the fork's timer", [&] { v.damage.Update(0.1f); }, true},
      {"nothing again", [] {}, false},
      // The fork broken anew (its cause reset): the follower and the timer after the break look at it.
      {"a break", [&] { v.damage.SetPartDamage(CObjectId("Fork"), 0.5f, true); }, true},
      {"the first update after it", [&] { v.damage.Update(0.1f); }, true},
      {"only the time after the break", [&] { v.damage.Update(0.1f); }, true},
      {"SetValue", [&] { v.damage.SetPartDamage(CObjectId("Fairing"), 0.5f, false); }, true},
      // 70 more parts (eight bytes each) grow the kept buffer past its first 512 bytes; without them
      // the shorter encoding goes into the grown buffer.
      {"a shorter encoding in a grown buffer", [&] {
         KIV::CGrowableArray<DamageablePart*>& parts = v.damage.FrameParts;
         const int count = parts.Count();
         for (int i = 0; i < 70; ++i) parts.PushBack(MemNew<DamageablePart>(&v.damage, u"Extra", u"S", 0.0f));
         NET::BitStream grown;
         v.damage.WriteState(grown);
         EXPECT_GT(grown.GetByteLength(), 512u);
         while (parts.Count() > count) {
           MemDelete(parts[parts.Count() - 1]);
           parts.PopBack();
         }
         v.damage.SetPartDamage(CObjectId("Fairing"), 0.25f, false);
       }, true},
      {"a state read", [&] { otherState.SetPosition(0); v.damage.ReadState(otherState); }, true},
      {"a reset", [&] { v.damage.ResetDamage(false); }, true},
      {"damage, then a repair", [&] { v.damage.SetPartDamage(CObjectId("Fork"), 1.0f, false); v.damage.RepairAll(); }, true},
  };
  std::string previous;
  for (const Step& step : steps) {
    step.change();
    // Appended after three bits, as a record does: no byte boundary to lean on.
    NET::BitStream record;
    record.WriteUIntBits(5, 3);
    v.damage.WriteState(record);
    NET::BitStream fresh;
    fresh.WriteUIntBits(5, 3);
    v.damage.WritePartsState(fresh);
    ASSERT_FALSE(record.HasFailed() || fresh.HasFailed()) << step.name;
    const std::string parts = StreamBits(fresh, 3, fresh.GetPosition());
    EXPECT_EQ(StreamBits(record, 3, fresh.GetPosition()), parts) << step.name;
    if (!previous.empty()) {
      EXPECT_EQ(parts != previous, step.changesParts) << step.name;
    }
    previous = parts;
    // What a rewind restores from the record is the state itself.
    DamagedVehicle& copy = Make();
    record.SetPosition(3);
    copy.damage.ReadState(record);
    NET::BitStream copied;
    copy.damage.WritePartsState(copied);
    EXPECT_EQ(StreamBits(copied, 0, copied.GetPosition()), parts) << step.name;
  }
  EXPECT_FLOAT_EQ(v.Part("Fork").GetDamage(), 0.0f);  // repaired last
}

// Records written while the parts change between every two of them (a running timer), while they
// stand still and when they change again after standing: every record, written two and three times
// in a row at bit offsets of their own, is the fields written one by one, and never what an earlier
// record held.
TEST_F(DamageTest, RecordsBetweenWhichThePartsKeepChangingAreTheirFields) {
  Settings("ScratchMaxValue=\"100\"", std::string(kZones) + PartList(R"(
      <DamageablePart key="Fork" area="S"/>
      <DamageablePart key="Later" area="S"><DamageCause><TimeAfterBreak key="Fork" BrokenTime="1000"/></DamageCause>
        <FrameTimeCheck/></DamageablePart>)"));
  DamagedVehicle& v = Make();
  DamageComponent& d = v.damage;
  d.SetPartDamage(CObjectId("Fork"), 0.5f, false);
  struct Step {
    const char* name;
    std::function<void()> change;  // none: nothing changes
    int writes;                    // records written after the change
  };
  const auto tick = [&d] { d.Update(0.1f); };  // the timer after the fork's break runs on
  const Step steps[] = {
      {"the timer", tick, 1},          {"the timer again", tick, 1},
      {"the timer a third time", tick, 2}, {"nothing", nullptr, 3},
      {"the timer after standing", tick, 1}, {"nothing after it", nullptr, 1},
      {"the timer and a scratch", [&] { tick(); d.GetDamageData().ScratchEffects[0] = 12.5f; }, 2},
      {"the fork", [&] { d.SetPartDamage(CObjectId("Fork"), 0.75f, false); }, 1},
      {"the timer once more", tick, 3},
  };
  const auto write = [](KIV::uint32 lead, const std::function<void(NET::BitStream&)>& fields) {
    std::vector<KIV::uint8> bytes(512, 0xA5);
    NET::BitStream stream = NET::BitStream::BitStreamOnWritableBuffer(bytes.data(), 512);
    stream.WriteUIntBits(5, lead);
    fields(stream);
    EXPECT_FALSE(stream.HasFailed());
    bytes.push_back(static_cast<KIV::uint8>(stream.GetPosition()));
    return bytes;
  };
  std::vector<KIV::uint8> previous;
  KIV::uint32 lead = 3;
  for (const Step& step : steps) {
    if (step.change != nullptr) step.change();
    const std::vector<KIV::uint8> fields = write(3, [&d](NET::BitStream& s) { WriteFieldByField(d, s); });
    if (step.change != nullptr) {
      EXPECT_NE(fields, previous) << step.name;
    }
    for (int i = 0; i < step.writes; ++i, lead = lead % 7 + 2) {
      EXPECT_EQ(write(lead, [&d](NET::BitStream& s) { d.WriteState(s); }),
                write(lead, [&d](NET::BitStream& s) { WriteFieldByField(d, s); }))
          << step.name << ", record " << i << " after " << lead << " bits";
    }
    previous = fields;
  }
}

// ---- parts and effects

TEST_F(DamageTest, ProportionalEffectsAddTheirShare) {
  Settings("", PartList(R"(
      <DamageablePart key="P1" area="E"><Effects><Performances key="Engine Power" Value="30"/></Effects></DamageablePart>
      <DamageablePart key="P2" area="E"><Effects><Performances key="engine power" Value="20"/></Effects></DamageablePart>
      <DamageablePart key="P3" area="E"><Effects><Performances key="Engine Power" Value="10"/></Effects></DamageablePart>)"));
  DamagedVehicle& v = Make();
  const float& efficiency = v.physics.GetEngine().m_sData.fTorqueEfficiency;
  v.damage.SetPartDamage(CObjectId("P1"), 0.5f, false);
  EXPECT_NEAR(efficiency, 0.85f, 1e-6f);
  v.damage.SetPartDamage(CObjectId("P1"), 1.0f, false);
  EXPECT_NEAR(efficiency, 0.7f, 1e-6f);
  // Lowering without restore leaves the vehicle; with restore the effect starts again from intact.
  v.damage.SetPartDamage(CObjectId("P1"), 0.5f, false);
  EXPECT_NEAR(efficiency, 0.7f, 1e-6f);
  v.damage.SetPartDamage(CObjectId("P1"), 0.5f, true);
  EXPECT_NEAR(efficiency, 0.85f, 1e-6f);
  v.damage.ResetDamage(true);
  EXPECT_FLOAT_EQ(efficiency, 1.0f);
  // Two effects share the property.
  v.damage.SetPartDamage(CObjectId("P2"), 1.0f, false);
  v.damage.SetPartDamage(CObjectId("P3"), 1.0f, false);
  EXPECT_NEAR(efficiency, 0.7f, 1e-6f);
}

TEST_F(DamageTest, StepPartsIntensityAndTunableEffects) {
  Settings("", PartList(R"(
      <DamageablePart key="Step" area="E"><DecayFunction type="STEP"/>
        <Effects><Performances key="GearsEngage" Value="50"/><BreakGlass Glass="GLASS_RR"/></Effects></DamageablePart>
      <DamageablePart key="Tunable" area="E"><Effects><Performances key="Engine Power" Value="50"/></Effects>
        <DamageCause><IsNotRespawning/></DamageCause></DamageablePart>
      <DamageablePart key="Light" area="E"><Effects><BreakLight Light="LIGHT_RC"/></Effects></DamageablePart>
      <DamageablePart key="TunableLight" area="E"><Effects><BreakLight Light="LIGHT_RR" Tunable="On"/></Effects></DamageablePart>
      <DamageablePart key="Glass" area="E"><Effects><BreakGlass Glass="GLASS_F"/></Effects></DamageablePart>)"));
  DamagedVehicle& v = Make();
  const float& synchroniser = v.physics.GetEngine().m_sData.gearboxSynchronizerDamage;
  v.damage.SetPartDamage(CObjectId("Step"), 0.9f, false);
  EXPECT_FLOAT_EQ(synchroniser, 0.0f);
  EXPECT_FLOAT_EQ(v.damage.GetGlassDamage(4), 0.0f);
  v.damage.SetPartDamage(CObjectId("Step"), 1.0f, false);
  EXPECT_FLOAT_EQ(synchroniser, 0.5f);
  EXPECT_FLOAT_EQ(v.damage.GetGlassDamage(4), 1.0f);

  // Multiplier 0: the part of tunable effects only is disabled and takes no damage.
  v.damage.SetPerformanceDamagesMultiplier(0.0f);
  EXPECT_TRUE(v.Part("Tunable").IsDisabled());
  EXPECT_FALSE(v.Part("Light").IsDisabled());
  v.damage.m_collisionHappened = true;
  v.Part("Tunable").Update(1.0f);
  EXPECT_FLOAT_EQ(v.Part("Tunable").GetDamage(), 0.0f);
  // At 0.3 an untunable light breaks, a tunable one does not.
  v.damage.SetPerformanceDamagesMultiplier(0.3f);
  EXPECT_FALSE(v.Part("Tunable").IsDisabled());
  v.observer.calls.clear();
  v.damage.SetPartDamage(CObjectId("Light"), 1.0f, false);
  v.damage.SetPartDamage(CObjectId("TunableLight"), 1.0f, false);
  EXPECT_TRUE(v.damage.IsLightBroken(3));
  EXPECT_FALSE(v.damage.IsLightBroken(4));
  // The glass follows the part's damage (untunable: the intensity does not scale it).
  v.damage.SetPartDamage(CObjectId("Glass"), 0.4f, false);
  EXPECT_FLOAT_EQ(v.damage.GetGlassDamage(0), 0.4f);
  v.damage.NotifyObservers();
  EXPECT_EQ(v.observer.Count("light3"), 1);
  EXPECT_EQ(v.observer.Count("light4"), 0);
  EXPECT_EQ(v.observer.Count("glass0"), 1);
  // Restoring applications tell nobody.
  v.damage.SetPartDamage(CObjectId("Glass"), 0.6f, true);
  v.damage.NotifyObservers();
  EXPECT_EQ(v.observer.Count("glass0"), 1);
  EXPECT_FLOAT_EQ(v.damage.GetGlassDamage(0), 0.6f);
  // Clamped multipliers.
  v.damage.SetImpulseMultiplier(3.0f);
  v.damage.SetGraphicsMultiplier(-1.0f);
  EXPECT_FLOAT_EQ(v.damage.GetImpulseMultiplier(), 1.0f);
  EXPECT_FLOAT_EQ(v.damage.GetGraphicsMultiplier(), 0.0f);
}

TEST_F(DamageTest, WheelAndSuspensionIndices) {
  Settings("", "");
  DamagedVehicle& car = Make("DC");
  DamagedVehicle& bike = Make("DB");
  ASSERT_EQ(car.physics.GetNumSuspensions(), 4);
  ASSERT_EQ(bike.physics.GetNumSuspensions(), 2);
  struct Case {
    const char16_t* id;
    int index;
  };
  const Case cases[] = {{u"FL", 0}, {u"fr", 2}, {u"RL", 1}, {u"RR", 3}, {u"F", 0}, {u"R", 1}, {u"X", 0}, {u"", 0}};
  for (const Case& c : cases) EXPECT_EQ(DamageWheelIndex(c.id), c.index);

  auto spring = Effect(car, "<Performances key=\"SpringStiffness\" springId=\"RR\" Value=\"40\"/>");
  ASSERT_NE(spring, nullptr);
  spring->Apply(0.5f, false);
  EXPECT_FLOAT_EQ(car.physics.GetSuspension(3)->m_backupable.m_efficiency, 0.8f);
  EXPECT_FLOAT_EQ(car.physics.GetSuspension(0)->m_backupable.m_efficiency, 1.0f);
  spring->Restore();
  EXPECT_FLOAT_EQ(car.physics.GetSuspension(3)->m_backupable.m_efficiency, 1.0f);
  // A bike has no suspension or wheel 2 or 3: those effects are not made.
  EXPECT_EQ(Effect(bike, "<Performances key=\"SpringStiffness\" springId=\"RR\" Value=\"40\"/>"), nullptr);
  EXPECT_EQ(Effect(bike, "<Performances key=\"FlatTire\" wheelId=\"FR\" Value=\"40\"/>"), nullptr);
  auto rear = Effect(bike, "<Performances key=\"DamperCompression\" damperId=\"R\" Value=\"40\"/>");
  ASSERT_NE(rear, nullptr);
  rear->Apply(1.0f, false);
  EXPECT_FLOAT_EQ(bike.physics.GetSuspension(1)->m_backupable.m_damperEfficiency, 0.6f);
  auto tyre = Effect(bike, "<Performances key=\"FlatTire\" wheelId=\"R\" Value=\"100\"/>");
  tyre->Apply(0.6f, false);
  EXPECT_FLOAT_EQ(bike.physics.GetWheel(1)->m_fFlatLevel, 0.6f);
  auto brake = Effect(bike, "<Performances key=\"BrakingPower\" brakeId=\"F\" Value=\"50\"/>");
  brake->Apply(1.0f, false);
  EXPECT_FLOAT_EQ(bike.physics.GetWheel(0)->m_brake.m_sData.brakeEfficiency, 0.5f);
  EXPECT_FLOAT_EQ(bike.physics.GetWheel(0)->m_brake.m_sData.parkingBrakeEfficiency, 0.5f);
  brake->Restore();
  EXPECT_FLOAT_EQ(bike.physics.GetWheel(0)->m_brake.m_sData.brakeEfficiency, 1.0f);
  auto turbo = Effect(car, "<Performances key=\"TurboEfficiency\" Value=\"20\"/>");
  turbo->Apply(1.0f, false);
  EXPECT_FLOAT_EQ(car.physics.GetEngine().m_turboCharger->GetEfficiency(), 0.8f);
  // Unknown kinds and missing names build nothing.
  for (const char* xml : {"<Performances key=\"Wings\" Value=\"5\"/>", "<Explode/>", "<BreakLight/>",
                          "<RaiseEvent eventName=\"\"/>", "<DetachPart id=\"Mirror\"/>", "<ResetDamageablePart/>"}) {
    EXPECT_EQ(Effect(bike, xml), nullptr) << xml;
  }
  EXPECT_EQ(DamageComponent::FindGlassIndex(CObjectId("GLASS_X")), 6);
  EXPECT_EQ(DamageComponent::FindLightIndex(CObjectId("GLASS_F")), 5);
  EXPECT_EQ(DamageComponent::FindLightIndex(CObjectId("LIGHT_RR")), 4);
}

TEST_F(DamageTest, ABentSteeringKeepsItsSideAndGearsAreBlocked) {
  Settings("", "");
  DamagedVehicle& v = Make();
  ASSERT_GT(v.physics.GetNumSteeringWheels(), 0);
  v.physics.GetSteeringWheel(0)->m_sData.fSteer = -0.2f;
  auto steering = Effect(v, "<Performances key=\"Steering Angle\" Value=\"0.1\" Sign=\"yes\"/>");
  ASSERT_NE(steering, nullptr);
  steering->Apply(0.5f, false);
  EXPECT_FLOAT_EQ(v.physics.m_sData.steerDamage, -0.05f);
  v.physics.GetSteeringWheel(0)->m_sData.fSteer = 0.3f;  // steering the other way now
  steering->Apply(1.0f, false);
  EXPECT_FLOAT_EQ(v.physics.m_sData.steerDamage, -0.1f);
  steering->Restore();
  EXPECT_FLOAT_EQ(v.physics.m_sData.steerDamage, 0.0f);

  // Six gears: a highest allowed gear from 2 to 5, the draw deciding.
  const float draws[] = {0.0f, 0.25f, 0.26f, 0.5f, 0.51f, 0.75f, 0.76f, 0.9999f};
  const int gears[] = {2, 2, 3, 3, 4, 4, 5, 5};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(DamageEffectUpGearsBlocked::GearForDraw(draws[i], 6), gears[i]) << draws[i];
  EXPECT_EQ(DamageEffectUpGearsBlocked::GearForDraw(0.7f, 3), 2);
  auto gearsBlocked = Effect(v, "<Performances key=\"UpGearsBlocked\"/>");
  v.physics.m_sData.iRandSeed = 1234;
  gearsBlocked->Apply(1.0f, false);
  const int blocked = v.physics.GetEngine().GetBrokenGear();
  EXPECT_GE(blocked, 2);
  EXPECT_LE(blocked, 5);
  gearsBlocked->Restore();
  EXPECT_EQ(v.physics.GetEngine().GetBrokenGear(), 0);
  v.physics.m_sData.iRandSeed = 1234;  // the same seed, the same gear
  gearsBlocked->Apply(1.0f, false);
  EXPECT_EQ(v.physics.GetEngine().GetBrokenGear(), blocked);
}

// ---- conditions

// A leaf that answers what it is told and counts the questions.
class ScriptedCondition : public GenericFunction {
 public:
  ScriptedCondition(bool holds, float value, int* asked) : m_holds(holds), m_value(value), m_asked(asked) {}
  bool IsTrue() override {
    ++*m_asked;
    return m_holds;
  }
  float Value() override { return m_value; }

 private:
  bool m_holds;
  float m_value;
  int* m_asked;
};

// A part steps the cause it holds at the time: a replaced cause is no longer asked (it went with its
// holder), and without a cause the damage stays where it is.
TEST_F(DamageTest, APartStepsTheCauseItHoldsNow) {
  int asked[2] = {};
  DamageablePart part(nullptr, u"Gearbox", u"G", 1.0f);
  part.Update(0.1f);
  EXPECT_FLOAT_EQ(part.GetDamage(), 0.0f);
  part.SetCause(MemNew<DamageCauseHolder>(MemNew<ScriptedCondition>(true, 0.25f, &asked[0])));
  part.Update(0.1f);
  EXPECT_FLOAT_EQ(part.GetDamage(), 0.25f);
  part.SetCause(MemNew<DamageCauseHolder>(MemNew<ScriptedCondition>(true, 0.5f, &asked[1])));
  part.Update(0.1f);
  EXPECT_FLOAT_EQ(part.GetDamage(), 0.75f);
  EXPECT_EQ(asked[0], 1);
  EXPECT_EQ(asked[1], 1);
  part.SetCause(nullptr);
  part.Update(0.1f);
  EXPECT_FLOAT_EQ(part.GetDamage(), 0.75f);
  EXPECT_EQ(asked[1], 1);
  EXPECT_EQ(part.GetCauseRoot(), nullptr);
}

TEST_F(DamageTest, AndOrNotAndTheZoneConditions) {
  int asked[3] = {};
  AndFunction all;
  all.AddChild(MemNew<ScriptedCondition>(true, 0.5f, &asked[0]));
  all.AddChild(MemNew<ScriptedCondition>(false, 0.4f, &asked[1]));
  all.AddChild(MemNew<ScriptedCondition>(true, 0.5f, &asked[2]));
  EXPECT_FALSE(all.IsTrue());
  EXPECT_EQ(asked[2], 0);  // not asked after the first false
  EXPECT_FLOAT_EQ(all.Value(), 0.1f);
  OrFunction none;
  EXPECT_FALSE(none.IsTrue());
  EXPECT_FLOAT_EQ(none.Value(), 0.0f);
  EXPECT_TRUE(AndFunction().IsTrue());

  Settings("", kZones);
  DamagedVehicle& v = Make();
  auto either = Condition(v, R"(<or><IsColliding Zone="ZONE_FRONT" MinIntensity="0" MaxIntensity="10"/>
                                   <Unknown/><IsColliding Zone="ZONE_REAR" MinIntensity="2" MaxIntensity="6"/></or>)");
  ASSERT_NE(either, nullptr);
  EXPECT_EQ(static_cast<OrFunction*>(either.get())->GetChildCount(), 2);
  EXPECT_FALSE(either->IsTrue());
  v.damage.GetDamageData().Zones[1].intensity = 5.0f;
  v.damage.GetDamageData().Zones[2].intensity = 5.0f;
  EXPECT_TRUE(either->IsTrue());
  EXPECT_FLOAT_EQ(either->Value(), 0.5f + 0.75f);

  // Not of IsSteering holds while driving straight and gives 1 - the steering value.
  auto straight = Condition(v, "<Not><IsSteering/></Not>");
  ASSERT_NE(straight, nullptr);
  v.physics.m_fMaxSteer = IsSteering::kThreshold + 0.2f;
  EXPECT_TRUE(straight->IsTrue());
  EXPECT_FLOAT_EQ(straight->Value(), 1.0f);
  v.physics.GetSteeringWheel(0)->m_sData.fSteer = -(IsSteering::kThreshold + 0.1f);
  EXPECT_FALSE(straight->IsTrue());
  EXPECT_NEAR(straight->Value(), 0.5f, 1e-5f);
  // A maximum at or below the threshold gives 1 while it holds.
  v.physics.m_fMaxSteer = IsSteering::kThreshold;
  auto steering = Condition(v, "<IsSteering/>");
  EXPECT_TRUE(steering->IsTrue());
  EXPECT_FLOAT_EQ(steering->Value(), 1.0f);

  // Conditions that cannot be built.
  for (const char* xml : {"<IsColliding/>", "<TimedAfterCollision MinIntensity=\"1\"/>", "<IsBroken/>",
                          "<TimeAfterBreak BrokenTime=\"1\"/>", "<Not/>", "<Not><Nothing/></Not>", "<Sometimes/>"}) {
    EXPECT_EQ(Condition(v, xml), nullptr) << xml;
  }
  // A part that does not exist: IsBroken never holds, TimeAfterBreak keeps 0.
  auto broken = Condition(v, "<IsBroken key=\"Nobody\"/>");
  broken->Update(1.0f);
  EXPECT_FALSE(broken->IsTrue());
  auto after = Condition(v, "<TimeAfterBreak key=\"Nobody\" BrokenTime=\"0.5\"/>");
  after->Update(1.0f);
  EXPECT_FALSE(after->IsTrue());
  EXPECT_FLOAT_EQ(after->Value(), 0.0f);
}

TEST_F(DamageTest, TimedConditionsThroughTheirPart) {
  Settings("", std::string(kZones) + PartList(R"(
      <DamageablePart key="Shock" area="S"><DamageCause>
        <TimedAfterCollision Zone="ZONE_REAR" TriggerIntensity="2" TimeToLive="4"/></DamageCause><FrameTimeCheck/></DamageablePart>
      <DamageablePart key="Instant" area="S"><DamageCause>
        <TimedAfterCollision Zone="ZONE_REAR" TriggerIntensity="2" TimeToLive="0"/></DamageCause><FrameTimeCheck/></DamageablePart>
      <DamageablePart key="Follower" area="S"><DamageCause><IsBroken key="Shock"/></DamageCause><FrameTimeCheck/></DamageablePart>
      <DamageablePart key="Later" area="S"><DamageCause><TimeAfterBreak key="Shock" BrokenTime="1"/></DamageCause>
        <FrameTimeCheck/></DamageablePart>)"));
  DamagedVehicle& v = Make();
  DamageablePart& shock = v.Part("Shock");
  v.damage.GetDamageData().Zones[2].intensity = 2.0f;  // at the trigger: nothing
  v.damage.Update(0.1f);
  EXPECT_FLOAT_EQ(shock.GetDamage(), 0.0f);
  v.damage.GetDamageData().Zones[2].intensity = 2.1f;  // triggers; this update adds the old value, 0
  v.damage.Update(0.1f);
  EXPECT_FLOAT_EQ(shock.GetDamage(), 0.0f);
  // A time to live of 0: full damage at the first triggered update, never an infinite value.
  v.damage.Update(0.1f);
  EXPECT_FLOAT_EQ(v.Part("Instant").GetDamage(), 1.0f);
  for (int i = 1; i < 40; ++i) v.damage.Update(0.1f);
  EXPECT_NEAR(shock.GetDamage(), 1.0f, 1e-4f);  // four seconds later
  EXPECT_NEAR(v.Part("Follower").GetDamage(), shock.GetDamage(), 1e-4f);
  EXPECT_GT(v.Part("Later").GetDamage(), 0.0f);
  EXPECT_LT(v.Part("Later").GetDamage(), 0.001f);  // elapsed x 0.00001 per update

  // Over-revving: nothing at the limiter, a share of dt / time to live beyond it.
  auto overRev = Condition(v, "<TimedInOverRev TimeToLive=\"2\"/>");
  Physics::Engine& engine = v.physics.GetEngine();
  ASSERT_NE(engine.m_psProperties, nullptr);
  engine.m_sData.fRps = 1000.0f;
  engine.m_psProperties->fRpmLimiter = engine.m_sData.fRps * Physics::Engine::kRpsToRpm;
  engine.m_psProperties->fRpmOverRev = engine.m_psProperties->fRpmLimiter + 2000.0f;
  overRev->Update(0.5f);
  EXPECT_FALSE(overRev->IsTrue());
  EXPECT_FLOAT_EQ(overRev->Value(), 0.0f);
  engine.m_sData.fRps = (engine.m_psProperties->fRpmLimiter + 500.0f) / Physics::Engine::kRpsToRpm;
  overRev->Update(0.5f);
  EXPECT_TRUE(overRev->IsTrue());
  EXPECT_NEAR(overRev->Value(), 0.25f * 0.25f, 1e-3f);  // a quarter into the band, dt / time to live 0.25
  auto turbo = Condition(v, "<HasPhysicalPart key=\"turbocharger\"/>");
  EXPECT_FALSE(turbo->IsTrue());  // the bike has none
  DamagedVehicle& car = Make("DC");
  EXPECT_TRUE(Condition(car, "<HasPhysicalPart key=\"Turbocharger\"/>")->IsTrue());
  EXPECT_FALSE(Condition(car, "<HasPhysicalPart key=\"Engine\"/>")->IsTrue());
}

// The update logs a part each time its damage passes a thousandth, and says nothing of the parts that
// did not change.
TEST_F(DamageTest, APartIsLoggedAtEachThousandthItsDamagePasses) {
  Settings("", std::string(kZones) + PartList(R"(
      <DamageablePart key="Slow" area="S"><DamageCause>
        <TimedAfterCollision Zone="ZONE_REAR" TriggerIntensity="2" TimeToLive="1000"/></DamageCause>
        <FrameTimeCheck/></DamageablePart>
      <DamageablePart key="Idle" area="S"><DamageCause>
        <TimedAfterCollision Zone="ZONE_FRONT" TriggerIntensity="2" TimeToLive="1"/></DamageCause>
        <FrameTimeCheck/></DamageablePart>)"));
  DamagedVehicle& v = Make();
  kivtest::LogCapture capture("/GAME/VEHICLES/DAMAGE");
  v.damage.Update(0.1f);  // nothing triggered: no part changes
  v.damage.GetDamageData().Zones[2].intensity = 2.1f;
  // 0.0001 a step after the triggering one: about 0.0024 after 25 steps, past 0.001 and 0.002.
  for (int i = 0; i < 25; ++i) v.damage.Update(0.1f);
  const std::string log = capture.Take();
  EXPECT_NEAR(v.Part("Slow").GetDamage(), 0.0024f, 1e-5f);
  EXPECT_FLOAT_EQ(v.Part("Idle").GetDamage(), 0.0f);
  auto count = [&log](const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("part \"Slow\" damaged from"), 2) << log;
  EXPECT_EQ(count("part \"Idle\""), 0) << log;
}

TEST_F(DamageTest, TechnicalProblemsDrawFromTheSharedGenerator) {
  Settings("", "");
  DamagedVehicle& v = Make();
  TechnicalProblem reliable(&v.vehicle, 0.02f, 0.5f, 0.5f, 1.0f);
  reliable.SetEnabled(true);
  TechnicalProblem::SetSharedState(0);
  reliable.Reset();
  EXPECT_FALSE(reliable.WillHappen());
  TechnicalProblem fragile(&v.vehicle, 0.02f, 0.5f, 0.5f, 1.0f);
  fragile.SetEnabled(true);
  fragile.SetReliability(0);
  TechnicalProblem::SetSharedState(0);
  fragile.Reset();
  EXPECT_TRUE(fragile.WillHappen());
  EXPECT_NEAR(fragile.GetTriggerFraction(), 0.5067341f, 1e-6f);
  // Without a race there is no progress: it does not strike yet.
  fragile.Update(0.1f);
  EXPECT_FALSE(fragile.IsTrue());
  // The state carries the outcome of the draw; reading it draws nothing.
  NET::BitStream stream;
  fragile.WriteState(stream);
  stream.SetPosition(0);
  const KIV::int32 state = TechnicalProblem::GetSharedState();
  reliable.ReadState(stream);
  EXPECT_TRUE(reliable.WillHappen());
  EXPECT_EQ(TechnicalProblem::GetSharedState(), state);
  // A problem that was not enabled never draws.
  TechnicalProblem off(&v.vehicle, 0.02f, 0.5f, 0.5f, 1.0f);
  off.Configure();  // no realism settings
  EXPECT_FALSE(off.IsEnabled());
  off.Reset();
  EXPECT_EQ(TechnicalProblem::GetSharedState(), state);
  EXPECT_FALSE(off.IsTrue());
}

}  // namespace damage_tests
