// The virus challenge on the loop track: its damage script breaks the bike's damage model over the
// challenge's time and the outro wrecks the rider and ends the race; a repair kit ridden into mends
// part of it and is gone until the reset; a damaged script is refused naming file and field.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "challenges/VirusMechanic.h"
#include "challenges/tests/TrackObjectChallengeSupport.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "physics/data/CollisionCategoryTable.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"

namespace {

using trackchallenge::Raised;
using trackchallenge::Recorder;

constexpr const char* kScriptPath = "Data\\Challenges\\Virus.xml";

// Four parts of one group broken in order by the main sequence, after an intro that shakes the bike.
const std::string kGroups =
    "<DamagableGroups>"
    "<Group ID=\"Shake\" Type=\"Plain\"><DamagablePart ID=\"VibrateCar\"/></Group>"
    "<Group ID=\"Bike\" Type=\"Plain\"><DamagablePart ID=\"A\"/><DamagablePart ID=\"B\"/><DamagablePart ID=\"C\"/>"
    "<DamagablePart ID=\"D\"/></Group>"
    "</DamagableGroups>";

std::string Script(const std::string& groups = kGroups, const std::string& mainGroup = "Bike",
                   const std::string& weight = "1", const std::string& selection = "InOrder") {
  return "<?xml version=\"1.0\"?>\n<DamageSimulation_SimulationSettings MinDeformationPhysicsImpulse=\"1\" "
         "MaxDeformationPhysicsImpulse=\"2\" DetachedPartImpulse=\"1\">" +
         groups +
         "<SimulationFlow>"
         "<Sequence ID=\"I\" Type=\"Intro\" Selection=\"InOrder\"><ActionGroup ID=\"S\" Selection=\"InOrder\" "
         "DamageWeight=\"0\"><DamageAction Group=\"Shake\" DamageMode=\"SingleLinear\" Selection=\"InOrder\"/>"
         "</ActionGroup></Sequence>"
         "<Sequence ID=\"M\" Type=\"main\" Selection=\"InOrder\"><ActionGroup ID=\"G\" Selection=\"InOrder\" "
         "DamageWeight=\"" +
         weight + "\"><DamageAction Group=\"" + mainGroup + "\" DamageMode=\"SingleLinear\" Selection=\"" + selection +
         "\"/></ActionGroup></Sequence>"
         "<Sequence ID=\"O\" Type=\"Outro\" Selection=\"InOrder\"/>"
         "</SimulationFlow>"
         "<RepairSettings><RepairItem Group=\"Bike\"/></RepairSettings>"
         "</DamageSimulation_SimulationSettings>";
}

class VirusMechanicTest : public trackchallenge::TrackChallengeTest {
 protected:
  void SetUp() override {
    TrackChallengeTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(Physics::CollisionCategoryTable::FindOrAdd(CObjectId("TestKit")), nullptr);
    // The bike's damage model: four parts of the engine and one zone.
    ASSERT_TRUE(MakeImage("data/DamageModel.xml",
                          "<?xml version=\"1.0\"?>\n<DamageComponentSettings><DamageZones>"
                          "<Zone ID=\"ZONE_FRONT\" Min=\"0,0,0.5\" Max=\"1,1,1\"/></DamageZones><DamageablePartList>"
                          "<DamageablePart key=\"A\" area=\"Engine\" weigth=\"0.25\"/>"
                          "<DamageablePart key=\"B\" area=\"Engine\" weigth=\"0.25\"/>"
                          "<DamageablePart key=\"C\" area=\"Engine\" weigth=\"0.25\"/>"
                          "<DamageablePart key=\"D\" area=\"Engine\" weigth=\"0.25\"/>"
                          "</DamageablePartList></DamageComponentSettings>"));
    m_damage.LoadSettingsAndParts("data\\DamageModel.xml");
    ASSERT_NE(m_damage.FindPart(CObjectId("D")), nullptr);
    CZL_BaseVehicle& bike = *m_vehicle.vehicle.vehicle;
    m_damage.SetOwner(&bike);
    bike.SetDamageComponent(&m_damage);
  }
  void TearDown() override {
    m_vehicle.vehicle.play->DeletePlayElements();
    m_vehicle.vehicle.vehicle->SetDamageComponent(nullptr);
    TrackChallengeTest::TearDown();
  }

  VirusMechanic& BuildVirus(const std::string& script, float timeUntilDestroyed = 8.0f) {
    EXPECT_TRUE(MakeImage("Data/Challenges/Virus.xml", script));
    auto* params = MemNew<VirusMechanic::Params>();
    params->Id = CObjectId("Virus");
    params->CollisionBehaviour = CObjectId("TestKit");
    params->DamageSimulationFile = kScriptPath;
    params->DamageWarningThreshold = 0.5f;
    m_elementParams.Mechanics.PushBack(params);
    auto* settings = MemNew<VirusMechanic::Settings>();
    settings->Id = CObjectId("Virus");
    settings->RepairAmountFromKit = 0.25f;
    settings->TimeUntilDestroyed = timeUntilDestroyed;
    m_elementSettings.Mechanic.PushBack(settings);
    return Build<VirusMechanic>();
  }
  // Frames of 0.1 s until the predicate holds, at most the frames; the frames run.
  template <class Until>
  int Frames(VirusMechanic& virus, int frames, Until until) {
    int i = 0;
    for (; i < frames && !until(); ++i) virus.Update(0.1f);
    return i;
  }
  float Model(const char* part) const { return m_damage.GetPartDamage(CObjectId(part)); }

  DamageComponent m_damage;
};

TEST_F(VirusMechanicTest, TheScriptBreaksTheBikeOverItsTimeAndTheOutroWrecksTheRiderAndEndsTheRace) {
  VirusMechanic& virus = BuildVirus(Script());
  ASSERT_TRUE(virus.IsSimulationReady()) << virus.GetError();
  Raised warningStart(VirusMechanic::kWarningStartPath);
  CAbsVehicleResults& results = m_vehicle.vehicle.results;
  // Nothing breaks before the lights.
  Frames(virus, 20, [] { return false; });
  EXPECT_EQ(virus.GetTotalDamage(), 0.0f);
  EXPECT_EQ(virus.GetDamageSimulation().GetCurrentSequence(), nullptr);

  challengetest::Raise("Race/LifeTime/Start");
  StartRace();
  CIReference& body = m_vehicle.vehicle.physics->m_reference;
  body.m_inverseMass = 0.01f;
  // The intro: a push down at once and another half a second later; then the main sequence.
  virus.Update(0.1f);
  EXPECT_EQ(virus.GetDamageSimulation().GetPartDamage(CObjectId("VibrateCar")), 0.5f);
  EXPECT_LT(body.m_linearVelocity.y, 0.0f) << "the bike was pushed down";
  const DamageSimulation::Sequence* main = &virus.GetDamageSimulation().GetSettings()->Flow.Sequences[1];
  Frames(virus, 20, [&] { return virus.GetDamageSimulation().GetCurrentSequence() == main; });
  ASSERT_EQ(virus.GetDamageSimulation().GetCurrentSequence(), main) << "the intro hands over to \"main\"";
  EXPECT_EQ(virus.GetDamageSimulation().GetPartDamage(CObjectId("VibrateCar")), 1.0f);

  // Each part takes 2 s of the 8: the damage the player sees grows part after part.
  float last = -1.0f;
  int frames = 0;
  while (frames < 200 && !results.bWreck) {
    virus.Update(0.1f);
    ++frames;
    EXPECT_GE(virus.GetTotalDamage(), last);
    last = virus.GetTotalDamage();
    if (frames == 30) {
      EXPECT_FLOAT_EQ(Model("A"), 1.0f);
      EXPECT_NEAR(Model("B"), 0.5f, 0.051f);
      EXPECT_EQ(Model("C"), 0.0f) << "one part at a time";
      EXPECT_NEAR(virus.GetTotalDamage(), 0.375f, 0.02f);
      EXPECT_TRUE(warningStart.count == 0);
    }
  }
  ASSERT_TRUE(results.bWreck) << "the outro came";
  EXPECT_NEAR(frames * 0.1f, 8.0f, 0.25f) << "the bike was destroyed over TimeUntilDestroyed";
  EXPECT_EQ(results.eWreckReason, static_cast<EZL_WreckReason>(1));
  for (const char* part : {"A", "B", "C", "D"}) EXPECT_FLOAT_EQ(Model(part), 1.0f) << part;
  EXPECT_FLOAT_EQ(virus.GetTotalDamage(), 1.0f);
  EXPECT_EQ(warningStart.count, 1) << "once, at half damage";
  EXPECT_TRUE(m_race.race->EndRace);
  EXPECT_TRUE(virus.GetDamageSimulation().IsFinished());
}

TEST_F(VirusMechanicTest, ARepairKitMendsPartOfTheDamageAndIsGoneUntilTheReset) {
  KIV::CObject3d* kit = Place("Kit", {50.0f, 0.0f, 0.0f}, "TestKit");
  KIV::CObject3d* other = Place("Kit2", {50.0f, 0.0f, 6.0f}, "TestKit");
  VirusMechanic& virus = BuildVirus(Script());
  ASSERT_TRUE(virus.IsSimulationReady()) << virus.GetError();
  EXPECT_EQ(virus.GetReportedKits().Count(), 2) << "the processor reported them";
  Recorder<VirusMechanic::RepairKitTakenParams> repairs(VirusMechanic::kRepairKitTakenPath);
  Recorder<StartParticleEffectParams> particles("Race/Challenge/StartParticles");
  Raised warningEnd(VirusMechanic::kWarningEndPath);

  // A kit taken on a whole bike repairs nothing, and is gone all the same.
  Touch(virus, other);
  ASSERT_EQ(repairs.records.size(), 1u);
  EXPECT_EQ(repairs.records[0].RepairAmount, 0.0f);
  EXPECT_FALSE(Of(other)->IsVisible());

  challengetest::Raise("Race/LifeTime/Start");
  Frames(virus, 200, [&] { return virus.GetTotalDamage() >= 0.625f; });
  ASSERT_GE(virus.GetTotalDamage(), 0.625f);
  EXPECT_FLOAT_EQ(Model("A"), 1.0f);
  EXPECT_FLOAT_EQ(Model("B"), 1.0f);
  const int endsBefore = warningEnd.count;
  // A quarter of full damage: one broken part, 250 thousandths.
  Touch(virus, kit);
  ASSERT_EQ(repairs.records.size(), 2u);
  EXPECT_FLOAT_EQ(repairs.records[1].RepairAmount, 250.0f);
  EXPECT_EQ(Model("A"), 0.0f) << "the first part listed is mended";
  EXPECT_FLOAT_EQ(Model("B"), 1.0f);
  EXPECT_FALSE(Of(kit)->IsVisible());
  EXPECT_NE(kit->GetFlags() & KIV::CObject3d::kFlagHidden, 0u);
  ASSERT_FALSE(particles.records.empty());
  EXPECT_EQ(particles.records.back().m_oType, CObjectId("TestKit"));
  EXPECT_EQ(particles.records.back().m_fIntesity, 1.0f);
  virus.Update(0.1f);
  EXPECT_NEAR(virus.GetTotalDamage(), 0.4f, 0.03f) << "the player sees the repair";
  EXPECT_EQ(warningEnd.count, endsBefore + 1) << "below the warning's threshold again";
  // The script breaks the mended part again first.
  Frames(virus, 3, [] { return false; });
  EXPECT_GT(Model("A"), 0.0f);
  // Taken: the same kit repairs no more.
  Touch(virus, kit);
  EXPECT_EQ(repairs.records.size(), 2u);

  // The reset gives the kits back and starts the challenge again, whole.
  Raised virusTaken(VirusMechanic::kVirusTakenPath);
  const int endsAtReset = warningEnd.count;
  m_element->Reset();
  EXPECT_EQ(virusTaken.count, 1);
  EXPECT_EQ(warningEnd.count, endsAtReset + 1);
  EXPECT_TRUE(Of(kit)->IsVisible());
  EXPECT_TRUE(Of(other)->IsVisible());
  EXPECT_EQ(kit->GetFlags() & KIV::CObject3d::kFlagHidden, 0u);
  EXPECT_EQ(virus.GetTotalDamage(), 0.0f);
  EXPECT_EQ(virus.GetDamageSimulation().GetPartDamage(CObjectId("B")), 0.0f);
  EXPECT_TRUE(virus.GetTakenKits().IsEmpty());

  // After the race's end no kit is taken.
  virus.OnLifeTimeEnd();
  Touch(virus, kit);
  EXPECT_EQ(repairs.records.size(), 2u);
  EXPECT_TRUE(Of(kit)->IsVisible());
}

// The rates and the selections of the main sequence, and the repair's spending.
TEST_F(VirusMechanicTest, RatesStickySelectionAndRepairBudget) {
  // Weight 0.5 of 8 s for one action over four parts: 4 / (0.5 x 8) = 1 part a second.
  VirusMechanic& virus = BuildVirus(Script(kGroups, "Bike", "0.5", "RandomSticky"));
  ASSERT_TRUE(virus.IsSimulationReady()) << virus.GetError();
  DamageSimulation& simulation = virus.GetDamageSimulation();
  EXPECT_DOUBLE_EQ(simulation.GetSettings()->Flow.Sequences[1].ActionGroups[0].Actions[0].Rate, 1.0);
  EXPECT_EQ(simulation.Repair(0.25f), 0.0f) << "nothing to mend";
  simulation.SelectSequence("Main");
  // A sticky action keeps breaking the part it started until it is broken.
  simulation.Update(0.05f);
  int started = 0;
  CObjectId first;
  for (const char* part : {"A", "B", "C", "D"}) {
    if (simulation.GetPartDamage(CObjectId(part)) > 0.0f) {
      ++started;
      first = CObjectId(part);
    }
  }
  ASSERT_EQ(started, 1);
  for (int i = 0; i < 2; ++i) {
    simulation.Update(0.5f);
    for (const char* part : {"A", "B", "C", "D"}) {
      if (CObjectId(part) != first) {
        EXPECT_EQ(simulation.GetPartDamage(CObjectId(part)), 0.0f) << part;
      }
    }
  }
  EXPECT_FLOAT_EQ(simulation.GetPartDamage(first), 1.0f);
  EXPECT_EQ(simulation.GetTotalDamage(), 0.125f) << "one part of four, weight 0.5";
  // Weight 0.5 x 1000 / 1 action over four parts: a broken part costs 125, a half broken one 62.5.
  EXPECT_FLOAT_EQ(simulation.Repair(0.1f), 100.0f) << "all of the budget, spent on part of the broken part";
  EXPECT_NEAR(simulation.GetPartDamage(first), 0.2f, 1e-5f);
  EXPECT_NEAR(m_damage.GetPartDamage(first), 0.2f, 1e-5f) << "the damage model follows";
  EXPECT_FLOAT_EQ(simulation.Repair(0.5f), 25.0f) << "what was left to mend";
}

// A damaged script or challenge leaves the race without the virus, said with the file and the field.
TEST_F(VirusMechanicTest, ADamagedScriptIsRefusedNamingFileAndField) {
  const std::string unknownPart =
      "<DamagableGroups><Group ID=\"Shake\" Type=\"Plain\"><DamagablePart ID=\"VibrateCar\"/></Group>"
      "<Group ID=\"Bike\" Type=\"Plain\"><DamagablePart ID=\"A\"/><DamagablePart ID=\"Carburettor\"/></Group>"
      "</DamagableGroups>";
  struct Case {
    const char* name;
    std::string script;
    float time;
    const char* field;
  };
  const Case cases[] = {
      {"missing group", Script(kGroups, "Chassis"), 8.0f, "\"Group\" names no part group"},
      {"unknown part", Script(unknownPart), 8.0f, "\"DamagablePart\" 2 \"ID\" is no part"},
      {"NaN weight", Script(kGroups, "Bike", "nan"), 8.0f, "\"DamageWeight\""},
      {"NaN time", Script(), std::numeric_limits<float>::quiet_NaN(), "\"TimeUntilDestroyed\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirusMechanic& virus = BuildVirus(c.script, c.time);
    EXPECT_FALSE(virus.IsSimulationReady());
    EXPECT_NE(virus.GetError().find("Data\\Challenges\\Virus.xml"), std::string::npos) << virus.GetError();
    EXPECT_NE(virus.GetError().find(c.field), std::string::npos) << virus.GetError();
    challengetest::Raise("Race/LifeTime/Start");
    Frames(virus, 100, [] { return false; });
    EXPECT_EQ(virus.GetTotalDamage(), 0.0f);
    EXPECT_EQ(Model("A"), 0.0f);
    EXPECT_FALSE(m_vehicle.vehicle.results.bWreck);
    ClearTrack();
  }
}

}  // namespace
