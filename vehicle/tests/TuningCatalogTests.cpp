// Vehicle tuning files: the catalogue's base and layered entries, the keys of every section and their
// conversions, the record's reset and copy, and refused paths.
#include <gtest/gtest.h>

#include <cmath>

#include <cctype>
#include <string>

#include "genericlib/MemoryHelpers.h"
#include "physics/wheels/Damper.h"
#include "vehicle/physics/GameVehicleProperties.h"
#include "vehicle/physics/VehicleTuningCatalog.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace tuningcatalog_tests {

using Physics::PLX09Damper;

// Writes small XML tuning files into a test game folder and checks the records the tuning
// catalogue builds from them. Tuning stores a file and returns its game path, which a test passes
// to the catalogue directly or through Base. The catalogue is a singleton that holds the records
// it hands out, so TearDown destroys it and a record pointer must not outlive its test; the entry
// counts checked here rely on that fresh start. A record keeps its address across reloads, which
// lets a test hold one pointer while it rewrites the file beneath it.
class TuningCatalogTest : public xmltest::XmlFolderTest {
 protected:
  // The singleton goes before the base class cleans up the folder, and the next test starts with
  // no entries.
  void TearDown() override {
    VehicleTuningCatalog::DestroyInstance();
    XmlFolderTest::TearDown();
  }
  // A tuning file in the game folder from the elements of its root; the game path is returned.
  std::string Tuning(const std::string& folder, const std::string& name, const std::string& body) {
    // EXPECT_TRUE, because ASSERT_TRUE works only in a function that returns void. The root
    // element takes the file's name, which the catalogue requires: a K.xml whose root is Tuning is
    // refused.
    EXPECT_TRUE(MakeImage("Data/Physics/Vehicles/" + folder + "/" + name + ".xml",
                          "<?xml version=\"1.0\"?>\n<" + name + ">" + body + "</" + name + ">"));
    return "Data\\Physics\\Vehicles\\" + folder + "\\" + name + ".xml";
  }
  // With false, an entry that was read before comes back without a new read; true would read the
  // file again.
  GameVehicleProperties* Base(const std::string& path) {
    return VehicleTuningCatalog::GetInstance().GetBaseRecord(path.c_str(), false);
  }
};

TEST_F(TuningCatalogTest, WheelsApplyToBothAndFrontOrRearToOne) {
  GameVehicleProperties* r = Base(Tuning("PlayerData", "W", R"(
    <Wheels><fSpringStiffness>30000</fSpringStiffness><fMass>12</fMass><DefaultTyre>MXSoft</DefaultTyre>
      <fTraction>0</fTraction></Wheels>
    <Front><fMass>9</fMass></Front>)"));
  ASSERT_NE(r, nullptr);
  EXPECT_FLOAT_EQ(r->m_front.suspension.m_springStiffness, 30000.0f);
  EXPECT_FLOAT_EQ(r->m_rear.suspension.m_springStiffness, 30000.0f);
  // Wheels gives 12 to both, then Front puts 9 over its own, so the rear keeps 12.
  EXPECT_FLOAT_EQ(r->m_front.fMass, 9.0f);
  EXPECT_FLOAT_EQ(r->m_rear.fMass, 12.0f);
  EXPECT_EQ(r->m_rear.tyre, CObjectId("MXSoft"));
  EXPECT_FALSE(r->m_front.bTractive);
  EXPECT_FLOAT_EQ(r->m_front.fInertia, 3.0f);  // absent: the default
}

TEST_F(TuningCatalogTest, ADamperUnderWheelsGivesEachWheelItsOwnCopy) {
  GameVehicleProperties* r = Base(Tuning("PlayerData", "D", R"(
    <Wheels><Damper type="PLX09" fCompressionSlope="7"/></Wheels>)"));
  ASSERT_NE(r, nullptr);
  auto* front = r->m_front.suspension.m_damperProperties;
  auto* rear = r->m_rear.suspension.m_damperProperties;
  ASSERT_NE(front, nullptr);
  ASSERT_NE(rear, nullptr);
  EXPECT_NE(front, rear);
  // The static_casts below check nothing at run time, so the class is confirmed first.
  ASSERT_EQ(front->GetClassID(), PLX09Damper::Properties::GetStaticClassID());
  EXPECT_FLOAT_EQ(static_cast<PLX09Damper::Properties*>(rear)->fCompressionSlope, 7.0f);
  // Setting the front to 1 must leave the rear at 7, so a change to one wheel's damper cannot
  // reach the other.
  static_cast<PLX09Damper::Properties*>(front)->fCompressionSlope = 1.0f;
  EXPECT_FLOAT_EQ(static_cast<PLX09Damper::Properties*>(rear)->fCompressionSlope, 7.0f);
}

TEST_F(TuningCatalogTest, KeysAreConvertedAsTheirTablesSay) {
  GameVehicleProperties* r = Base(Tuning("PlayerData", "K", R"(
    <Vehicle><fMaxSteerAngle>30</fMaxSteerAngle><FMASS>250</FMASS><UseQuadCollision>false</UseQuadCollision>
      <TyresCatalog>MX</TyresCatalog><fSlipstreamFactor>0.5</fSlipstreamFactor>
      <Transmission><FrontDifferential><Balance>0.7</Balance></FrontDifferential>
        <RearDifferential><Balance>0.6</Balance><ReleaseBalance>0.2</ReleaseBalance></RearDifferential>
        <SideDifferential><Balance>0.1</Balance></SideDifferential></Transmission></Vehicle>
    <Engine><iNumGears>5</iNumGears><afGearRatios><v>-3</v><v>0</v><v>2.5</v></afGearRatios>
      <engineMapping index="2"><v>0.5</v><v>0.55</v></engineMapping><engineMapping index="4"><v>9</v></engineMapping>
      <changeUpPoints><toThird>0.7</toThird></changeUpPoints>
      <TurboCharger><RPMLossPercentageAtLimiter>150</RPMLossPercentageAtLimiter>
        <maxThrottlePercentageForAntiLag>-10</maxThrottlePercentageForAntiLag></TurboCharger></Engine>
    <fDriftMinAngle>12</fDriftMinAngle><EngineNoiseFactor>2</EngineNoiseFactor><Unknown>3</Unknown>)"));
  ASSERT_NE(r, nullptr);
  // Degrees in the file, radians in the record: 30 * pi / 180 = 0.5235988.
  EXPECT_NEAR(r->m_vehicle.fMaxSteerAngle, 0.5235988f, 1e-6f);
  // The default does not pass through that conversion; -1 taken as degrees would have become about
  // -0.01745.
  EXPECT_FLOAT_EQ(r->m_vehicle.fMaxBackSteerAngle, -1.0f);  // absent: stays "none"
  EXPECT_FLOAT_EQ(r->m_vehicle.fMass, 250.0f);              // names ignore case
  EXPECT_FALSE(r->m_vehicle.bUseQuadCollision);
  EXPECT_EQ(r->m_vehicle.tyreType, CObjectId("MX"));
  EXPECT_FLOAT_EQ(r->m_vehicle.fSlipstreamStrength, 0.5f);
  // The front gives no ReleaseBalance, so it follows its Balance of 0.7; the rear states both and
  // keeps 0.2. The 0.1 of SideDifferential must not reach the central one, which stays at 0.5.
  EXPECT_FLOAT_EQ(r->m_vehicle.FrontDifferential.ReleaseBalance, 0.7f);
  EXPECT_FLOAT_EQ(r->m_vehicle.RearDifferential.ReleaseBalance, 0.2f);
  EXPECT_FLOAT_EQ(r->m_vehicle.CentralDifferential.Balance, 0.5f);
  EXPECT_EQ(r->m_engine.iNumGears, 5);
  EXPECT_FLOAT_EQ(r->m_engine.afGearRatios[2], 2.5f);
  EXPECT_FLOAT_EQ(r->m_engine.afGearRatios[3], 3.0f);  // beyond the list: the default
  // The index attribute counts from 1: index 2 fills row 1, whose second value is 0.55. Row 0 is
  // not named in the file and keeps its default of 0.66.
  EXPECT_FLOAT_EQ(r->m_engine.engineMappings[1][1], 0.55f);
  EXPECT_FLOAT_EQ(r->m_engine.engineMappings[0][0], 0.66f);
  EXPECT_FLOAT_EQ(r->m_engine.changeUpPoints[2], 0.7f);
  // Percentages become fractions with limits: 150 would be 1.5 and is held at 1, and -10 would be
  // -0.1 and is held at 0.
  EXPECT_FLOAT_EQ(r->m_engine.turboCharger.m_RPMLossAtLimiter, 1.0f);
  EXPECT_FLOAT_EQ(r->m_engine.turboCharger.m_maxThrottleForAntiLag, 0.0f);
  // Taken as written, without the change to radians that the steering angle gets. The Unknown key
  // beside it does not stop the file from loading.
  EXPECT_FLOAT_EQ(r->minDriftAngle, 12.0f);
  EXPECT_FLOAT_EQ(r->EngineNoiseFactor, 2.0f);
}

TEST_F(TuningCatalogTest, InputFilterBlocksByDeviceAndAxis) {
  GameVehicleProperties* r = Base(Tuning("PlayerData", "F", R"(
    <InputFilter>
      <Settings device="pad"><fSteerK>100</fSteerK><fOverSteerMultiplier>0.5</fOverSteerMultiplier>
        <AxisFilter name="steer"><lowDeadzone>0.1</lowDeadzone><linearity>2</linearity></AxisFilter>
        <AxisFilter name="clutch"><lowDeadzone>0.9</lowDeadzone></AxisFilter></Settings>
      <Settings device="steeringWheel"><fRealigningOverSteerMultiplier>0.3</fRealigningOverSteerMultiplier></Settings>
      <Settings device="joystick"><fSteerK>1</fSteerK></Settings>
    </InputFilter>)"));
  ASSERT_NE(r, nullptr);
  const InputFilter::Properties& pad = r->inputFilter[InputFilter::kPad];
  EXPECT_FLOAT_EQ(pad.SteerK, 100.0f);
  EXPECT_FLOAT_EQ(pad.RealigningOverSteerMultiplier, 0.5f);  // unset: follows the oversteer multiplier
  EXPECT_FLOAT_EQ(pad.AxesProperties[InputFilter::kSteer].LowDeadZone, 0.1f);
  EXPECT_FLOAT_EQ(pad.AxesProperties[InputFilter::kSteer].Linearity, 2.0f);
  // The file asks for a dead zone of 0.9 on a clutch axis. No pad axis may show it, so a name that
  // matches no axis is dropped and does not land in another slot.
  for (int a = 0; a < InputFilter::kAxisCount; ++a) {
    if (a != InputFilter::kSteer) {
      EXPECT_FLOAT_EQ(pad.AxesProperties[a].LowDeadZone, 0.0f) << a;
    }
  }
  EXPECT_FLOAT_EQ(r->inputFilter[InputFilter::kSteeringWheel].RealigningOverSteerMultiplier, 0.3f);
  const InputFilter::Properties& keyboard = r->inputFilter[InputFilter::kKeyboard];
  // The joystick block matches none of the devices checked here, so its fSteerK of 1 must not
  // appear. Defaults depend on the device: 9000 for the keyboard, 0 for the motion controller.
  EXPECT_FLOAT_EQ(keyboard.SteerK, 9000.0f);
  EXPECT_FLOAT_EQ(keyboard.SteerBrakeMultiplier, 1.2f);
  EXPECT_FLOAT_EQ(r->inputFilter[InputFilter::kMotionController].SteerK, 0.0f);
  EXPECT_FLOAT_EQ(r->inputFilter[InputFilter::kMotionController].OverSteerMultiplier, 1.0f);
}

TEST_F(TuningCatalogTest, AnElementOfTheSameIdTakesTheEarliersPlace) {
  GameVehicleProperties* r = Base(Tuning("PlayerData", "E", R"(
    <VehicleElement ID="Rider" Enabled="true"/><VehicleElement ID="ABS"/>
    <VehicleElement ID="Rider" Enabled="false"/>)"));
  ASSERT_NE(r, nullptr);
  // Three elements leave two: the second Rider replaces the first in slot 0, so Enabled="false"
  // wins while ABS stays in slot 1. This holds for a repeat of the same class; under another class
  // the file is refused.
  ASSERT_EQ(r->m_elements.Count(), 2);
  EXPECT_EQ(r->m_elements[0]->id, CObjectId("Rider"));
  EXPECT_FALSE(r->m_elements[0]->enabled);
  EXPECT_EQ(r->m_elements[1]->id, CObjectId("ABS"));
}

TEST_F(TuningCatalogTest, LayeredEntriesCopyTheirBaseAndReadTheOverride) {
  const std::string base = Tuning("Standard", "Bike", R"(<Vehicle><fMass>120</fMass></Vehicle>
    <VehicleElement ID="Rider"/>)");
  const std::string over = Tuning("Standard", "BikeWet", R"(<Vehicle><fCGHeight>0.6</fCGHeight></Vehicle>)");
  VehicleTuningCatalog& catalog = VehicleTuningCatalog::GetInstance();
  // Asking for the layered record also brings in its base: the base values are copied and the
  // override is read on top, giving 120 from one file and 0.6 from the other.
  GameVehicleProperties* layered = catalog.GetLayeredRecord(base.c_str(), over.c_str(), false);
  ASSERT_NE(layered, nullptr);
  EXPECT_FLOAT_EQ(layered->m_vehicle.fMass, 120.0f);
  EXPECT_FLOAT_EQ(layered->m_vehicle.fCGHeight, 0.6f);
  GameVehicleProperties* b = catalog.GetBaseRecord(base.c_str(), false);
  // 0.1 is the default, so the override went into the copy and left the base alone.
  EXPECT_FLOAT_EQ(b->m_vehicle.fCGHeight, 0.1f);
  ASSERT_EQ(layered->m_elements.Count(), 1);
  EXPECT_NE(layered->m_elements[0], b->m_elements[0]);  // the copy owns its own records

  // No override file: the entry equals its base.
  GameVehicleProperties* plain = catalog.GetLayeredRecord(base.c_str(), "Data\\Physics\\Vehicles\\Standard\\.xml", false);
  EXPECT_FLOAT_EQ(plain->m_vehicle.fMass, 120.0f);
  EXPECT_FLOAT_EQ(plain->m_vehicle.fCGHeight, 0.1f);
  // Both layered entries share one base entry and are told apart by their override path.
  EXPECT_EQ(catalog.GetBaseCount(), 1);
  EXPECT_EQ(catalog.GetLayeredCount(), 2);

  // Letter case does not make another entry.
  std::string upper = base;
  // toupper is undefined for a negative char, hence the step through unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(catalog.GetBaseRecord(upper.c_str(), false), b);
}

TEST_F(TuningCatalogTest, ReloadRereadsAndAMissingFileKeepsTheDefaults) {
  const std::string path = Tuning("PlayerData", "R", "<Vehicle><fMass>90</fMass></Vehicle>");
  VehicleTuningCatalog& catalog = VehicleTuningCatalog::GetInstance();
  GameVehicleProperties* r = catalog.GetBaseRecord(path.c_str(), false);
  // A mark the file does not contain. It survives a plain request, and a reload replaces it with
  // 90 in the same record, so pointers already held stay valid.
  r->m_vehicle.fMass = 1.0f;
  EXPECT_EQ(catalog.GetBaseRecord(path.c_str(), false), r);
  EXPECT_FLOAT_EQ(r->m_vehicle.fMass, 1.0f);  // read once
  EXPECT_EQ(catalog.GetBaseRecord(path.c_str(), true), r);
  EXPECT_FLOAT_EQ(r->m_vehicle.fMass, 90.0f);

  // A missing file yields a record full of defaults, not null, so a caller cannot detect it from
  // the pointer.
  GameVehicleProperties* missing = catalog.GetBaseRecord("Data\\Physics\\Vehicles\\PlayerData\\None.xml", false);
  ASSERT_NE(missing, nullptr);
  EXPECT_FLOAT_EQ(missing->m_vehicle.fMass, 2000.0f);
  EXPECT_FLOAT_EQ(missing->TerrainFrictionMinDistanceFromTrack, 1000.0f);
  EXPECT_FLOAT_EQ(missing->TerrainFrictionMaxDistanceFromTrack, 10000.0f);
  EXPECT_FLOAT_EQ(missing->FakeStartHelpIntensityForFirst, 0.0f);
  EXPECT_FLOAT_EQ(missing->m_front.brake.parkingBrakeForce, 3500.0f);
}

// Each bad body replaces the file of a record that is already loaded and is then read in two ways:
// reloaded through the catalogue, which must keep the earlier tuning, and read into a scratch
// record, which must keep its defaults.
TEST_F(TuningCatalogTest, AFileNoBikeCanRideIsRefusedAndTheTuningStays) {
  std::string many;
  // The ids all differ, so replacement by id cannot bring the count down.
  for (int i = 0; i < 3000; ++i) many += "<VehicleElement ID=\"Extra" + std::to_string(i) + "\"/>";
  const struct {
    const char* what;
    std::string body;
  } refused[] = {
      {"a mass that is not a number", "<Vehicle><fMass>nan</fMass></Vehicle>"},
      {"an infinite torque", "<Engine><fMaxTorque>inf</fMaxTorque></Engine>"},
      {"a mass beyond any vehicle", "<Vehicle><fMass>1e38</fMass></Vehicle>"},
      {"a negative mass", "<Front><fMass>-12</fMass></Front>"},
      {"a wheel key that is not a number", "<Wheels><fRadius>nan</fRadius></Wheels>"},
      // A word where a number belongs used to be read as 0 (a bike of no mass).
      {"a word for the mass", "<Vehicle><fMass>heavy</fMass></Vehicle>"},
      {"a torque with a word after it", "<Engine><fMaxTorque>8 Nm</fMaxTorque></Engine>"},
      {"3000 extra element records", many},
      {"an identifier under another class",
       "<VehicleElement ID=\"Rider\"/><VehicleElement ClassID=\"TyreDecay::Properties\" ID=\"Rider\"/>"},
  };
  VehicleTuningCatalog& catalog = VehicleTuningCatalog::GetInstance();
  const std::string good = "<Vehicle><fMass>90</fMass></Vehicle><VehicleElement ID=\"Rider\"/>";
  const std::string path = Tuning("PlayerData", "K", good);
  GameVehicleProperties* r = catalog.GetBaseRecord(path.c_str(), false);
  ASSERT_NE(r, nullptr);
  ASSERT_FLOAT_EQ(r->m_vehicle.fMass, 90.0f);
  for (const auto& c : refused) {
    Tuning("PlayerData", "K", c.body);
    EXPECT_EQ(catalog.GetBaseRecord(path.c_str(), true), r) << c.what;
    EXPECT_FLOAT_EQ(r->m_vehicle.fMass, 90.0f) << c.what;
    // The mass of -12 stands under Front, so applying it would make the two wheels differ.
    EXPECT_FLOAT_EQ(r->m_front.fMass, r->m_rear.fMass) << c.what;
    EXPECT_TRUE(std::isfinite(r->m_engine.fMaxTorque)) << c.what;
    // ASSERT, because the next check indexes element 0.
    ASSERT_EQ(r->m_elements.Count(), 1) << c.what;
    EXPECT_EQ(r->m_elements[0]->id, CObjectId("Rider")) << c.what;
    // Read on its own, the file fails and leaves the record it was read into as it was.
    GameVehicleProperties scratch;
    // Sets the mass to a known 2000, a value none of the refused bodies contains, so finding it
    // after the read shows that the mass was not written.
    scratch.ResetToDefaults();
    bool wasRefused = false;
    EXPECT_FALSE(VehicleTuningCatalog::ReadFile(path.c_str(), scratch, &wasRefused)) << c.what;
    EXPECT_TRUE(wasRefused) << c.what;
    EXPECT_FLOAT_EQ(scratch.m_vehicle.fMass, 2000.0f) << c.what;
  }
  // A document of another root is not this vehicle's tuning.
  ASSERT_TRUE(MakeImage("Data/Physics/Vehicles/PlayerData/K.xml",
                        "<?xml version=\"1.0\"?>\n<Tuning><Vehicle><fMass>70</fMass></Vehicle></Tuning>"));
  // The Vehicle section is sound here; the root name alone keeps the mass at 90 instead of 70.
  // MakeImage is called directly because Tuning would have named the root K.
  catalog.GetBaseRecord(path.c_str(), true);
  EXPECT_FLOAT_EQ(r->m_vehicle.fMass, 90.0f);
  // A sound file is taken again.
  Tuning("PlayerData", "K", "<Vehicle><fMass>95</fMass></Vehicle>");
  catalog.GetBaseRecord(path.c_str(), true);
  EXPECT_FLOAT_EQ(r->m_vehicle.fMass, 95.0f);
}

TEST_F(TuningCatalogTest, APathLongerThanTheLimitIsRefused) {
  const std::string name(300, 'x');
  char path[VehicleTuningEntry::kPathSize];
  // On refusal the buffer holds an empty string, so no cut-off path is left in it.
  EXPECT_FALSE(VehicleTuningCatalog::MakeTuningPath(path, "PlayerData", name.c_str()));
  EXPECT_STREQ(path, "");
  const std::string longPath = "Data\\" + name + ".xml";
  VehicleTuningCatalog& catalog = VehicleTuningCatalog::GetInstance();
  // The path has 5 + 300 + 4 = 309 characters. A record with defaults comes back, but no entry is
  // stored for it, hence the count of 0.
  GameVehicleProperties* r = catalog.GetBaseRecord(longPath.c_str(), false);
  ASSERT_NE(r, nullptr);
  EXPECT_FLOAT_EQ(r->m_vehicle.fMass, 2000.0f);
  EXPECT_EQ(catalog.GetBaseCount(), 0);
  const std::string base = Tuning("PlayerData", "L", "<Vehicle><fMass>70</fMass></Vehicle>");
  // When the override path is too long the base's own record is returned, not a copy, so writing
  // through this pointer would change the base itself.
  GameVehicleProperties* layered = catalog.GetLayeredRecord(base.c_str(), longPath.c_str(), false);
  EXPECT_EQ(layered, catalog.GetBaseRecord(base.c_str(), false));
  EXPECT_EQ(catalog.GetLayeredCount(), 0);
}

TEST(GameVehiclePropertiesTest, ResetKeepsWhatItDoesNotOwnAndCopyClones) {
  GameVehicleProperties record;
  record.m_vehicle.fSlipstreamDistanceFactor = 0.9f;
  record.m_vehicle.fMass = 5.0f;
  record.inputFilter[0].ThrottleMaxDeltaPerSecondUp = 3.0f;
  record.inputFilter[0].SteerK = 1.0f;
  record.m_engine.turboCharger.m_maxRPM = 7.0f;
  record.m_engine.fRpmLimiter = 1.0f;
  record.m_elements.PushBack(MemNew<Physics::VehicleElement::Properties>());
  // The fields come in pairs, one kept and one reset: 0.9 stays while 5 returns to 2000, 3 stays
  // while 1 returns to 9000, and 7 stays while 1 returns to 8500. Code that reuses a record must
  // set the kept ones itself.
  record.ResetToDefaults();
  EXPECT_FLOAT_EQ(record.m_vehicle.fSlipstreamDistanceFactor, 0.9f);
  EXPECT_FLOAT_EQ(record.m_vehicle.fMass, 2000.0f);
  EXPECT_FLOAT_EQ(record.inputFilter[0].ThrottleMaxDeltaPerSecondUp, 3.0f);
  EXPECT_FLOAT_EQ(record.inputFilter[0].SteerK, 9000.0f);
  EXPECT_FLOAT_EQ(record.m_engine.turboCharger.m_maxRPM, 7.0f);
  EXPECT_FLOAT_EQ(record.m_engine.fRpmLimiter, 8500.0f);
  EXPECT_EQ(record.m_elements.Count(), 0);

  auto* tree = MemNew<Physics::Differential::Properties>();
  // The record takes over the tree, so CopyFrom has to clone it; two records holding the same one
  // would both release it.
  record.m_vehicle.Transmission = tree;
  record.m_elements.PushBack(MemNew<Physics::VehicleElement::Properties>());
  GameVehicleProperties copy;
  copy.CopyFrom(record);
  ASSERT_NE(copy.m_vehicle.Transmission, nullptr);
  EXPECT_NE(copy.m_vehicle.Transmission, tree);
  ASSERT_EQ(copy.m_elements.Count(), 1);
  EXPECT_NE(copy.m_elements[0], record.m_elements[0]);
  copy.CopyFrom(record);  // again: the earlier copies are released, not leaked
  EXPECT_EQ(copy.m_elements.Count(), 1);
}

}  // namespace tuningcatalog_tests
