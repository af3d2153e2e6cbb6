// Damper laws chosen by their record's "type", and the wheel brake's demand, damage and disc heat.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "physics/drivetrain/Brake.h"
#include "physics/wheels/Damper.h"
#include "physics/wheels/Suspension.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace damper_brake_tests {

using namespace Physics;

// Checks the forces and states of dampers, wheel brakes and suspensions against values worked out
// by hand. A damper is created by its record and computes its force from the record it currently
// points to, so a record must outlive its use and edits to it take effect at once. The brake turns
// demands into a torque, and that torque heats its disc. The suspension adds spring and damper
// force to a load, which the integration step then turns into compression speed and travel.
struct DamperDeleter {
  void operator()(Damper* d) const { MemDelete(d); }
};
using DamperPtr = std::unique_ptr<Damper, DamperDeleter>;

// An input and its expected result; the disc heat test reuses it with a temperature in speed and a
// heat fraction in force.
struct SpeedForce {
  float speed;
  float force;
};

TEST(DamperTest, DoubleSpeedSwitchesRatesContinuouslyAndClamps) {
  DoubleSpeedDamper::Properties record;
  record.fCompressionSpeedThreshold = 0.1f;
  record.fSlowCompressionForceRate = 3000.0f;
  record.fFastCompressionForceRate = 1000.0f;
  record.fCompressionMaxForce = 5000.0f;
  record.fExtensionSpeedThreshold = 0.2f;
  record.fSlowExtensionForceRate = 2000.0f;
  record.fFastExtensionForceRate = 500.0f;
  record.fReboundMaxForce = 1000.0f;
  DamperPtr damper(record.CreateDamper());
  ASSERT_NE(damper, nullptr);
  EXPECT_EQ(damper->GetClassID(), CObjectId("DOUBLE_SPEED_DAMPER"));
  EXPECT_EQ(damper->GetProperties(), &record);
  // Past the threshold only the excess runs at the fast rate: at 0.5 the force is 0.1 * 3000 + 0.4
  // * 1000 = 700, at -0.4 it is -(0.2 * 2000 + 0.2 * 500) = -500. At 10 the sum would be 10200 and
  // at -5 it would be -2800, so the limits of 5000 and 1000 apply.
  const SpeedForce cases[] = {{0.05f, 150.0f}, {0.1f, 300.0f},  {0.5f, 700.0f},    {10.0f, 5000.0f},
                              {0.0f, 0.0f},    {-0.1f, -200.0f}, {-0.2f, -400.0f}, {-0.4f, -500.0f},
                              {-5.0f, -1000.0f}};
  for (const SpeedForce& c : cases) EXPECT_NEAR(damper->ComputeForce(c.speed), c.force, 0.01f) << c.speed;
  // Both sides of a threshold meet.
  EXPECT_NEAR(damper->ComputeForce(0.1001f), damper->ComputeForce(0.1f), 0.2f);
  EXPECT_NEAR(damper->ComputeForce(-0.2001f), damper->ComputeForce(-0.2f), 0.2f);
  // The speed clamp acts before the rates.
  record.fMaxSpeed = 0.3f;
  // Lifted out of the way, so that only the speed clamp can hold the force down.
  record.fCompressionMaxForce = 1e6f;
  // 10 is cut to 0.3, which gives 0.1 * 3000 + 0.2 * 1000 = 500. The damper was created before
  // these edits, so it reads the record on each call and keeps no copy of the values.
  EXPECT_NEAR(damper->ComputeForce(10.0f), 500.0f, 0.01f);
}

// A damper given another record uses it from then on; a record of another law, or none, gives no force.
TEST(DamperTest, DoubleSpeedFollowsTheRecordItIsGiven) {
  DoubleSpeedDamper::Properties soft, hard;
  for (DoubleSpeedDamper::Properties* r : {&soft, &hard}) {
    r->fCompressionMaxForce = r->fReboundMaxForce = 1e6f;
    // Equal slow and fast rates make the force a plain rate * speed wherever the threshold lies:
    // 50 and 2000 at 0.5.
    r->fSlowCompressionForceRate = r->fFastCompressionForceRate = r == &soft ? 100.0f : 4000.0f;
  }
  // Given real values, so that the zero expected below comes from the mismatch of laws and not
  // from an empty record.
  SobrandDamper::Properties otherLaw;
  otherLaw.fCompressionMaxForce = 2000.0f;
  otherLaw.fCompressionSlope = 5.0f;
  DamperPtr damper(soft.CreateDamper());
  ASSERT_NE(damper, nullptr);
  const struct {
    Damper::Properties* record;
    float force;
  } cases[] = {{&soft, 50.0f}, {&hard, 2000.0f}, {&otherLaw, 0.0f}, {nullptr, 0.0f}, {&soft, 50.0f}};
  // Ends on the first record again: after a foreign record and a null one the damper must still
  // work.
  for (const auto& c : cases) {
    damper->SetProperties(c.record);
    EXPECT_EQ(damper->GetProperties(), c.record);
    EXPECT_NEAR(damper->ComputeForce(0.5f), c.force, 0.01f) << c.force;
  }
}

TEST(DamperTest, DefaultLimitsGiveNoForce) {
  DoubleSpeedDamper::Properties record;
  record.fSlowCompressionForceRate = record.fFastCompressionForceRate = 1000.0f;
  record.fSlowExtensionForceRate = record.fFastExtensionForceRate = 1000.0f;
  DamperPtr damper(record.CreateDamper());
  // The rates are set but the force limits are left at their defaults, which clamp everything to
  // zero. A record has to set its limits before its damper does anything.
  for (float v : {-3.0f, -0.05f, 0.05f, 3.0f}) EXPECT_EQ(damper->ComputeForce(v), 0.0f);
}

TEST(DamperTest, SobrandAndPlx09Laws) {
  SobrandDamper::Properties sobrand;
  sobrand.fCompressionMaxForce = 2000.0f;
  sobrand.fCompressionSlope = 5.0f;
  sobrand.fReboundMaxForce = 1000.0f;
  sobrand.fReboundSlope = 5.0f;
  DamperPtr s(sobrand.CreateDamper());
  // The force approaches its limit exponentially: 2000 * (1 - exp(-5 * 0.2)) = 1264.24. Rebound
  // uses its own limit and slope and is negative.
  EXPECT_NEAR(s->ComputeForce(0.2f), 1264.24f, 0.01f);
  EXPECT_NEAR(s->ComputeForce(-0.2f), -632.12f, 0.01f);
  EXPECT_EQ(s->ComputeForce(0.0f), 0.0f);

  PLX09Damper::Properties plx;
  plx.fCompressionMaxForce = 2000.0f;
  plx.fCompressionSlope = 10.0f;
  plx.fReboundMaxForce = 1500.0f;
  plx.fReboundSlope = 10.0f;
  DamperPtr p(plx.CreateDamper());
  // At slope * speed = 1 the force is 5/9 of the limit, 1111.11 of 2000 and 833.33 of 1500. At 3
  // it reaches the limit and stays there for higher speeds.
  const SpeedForce cases[] = {{0.1f, 1111.11f}, {0.3f, 2000.0f}, {2.0f, 2000.0f}, {-0.1f, -833.33f}, {0.0f, 0.0f}};
  for (const SpeedForce& c : cases) EXPECT_NEAR(p->ComputeForce(c.speed), c.force, 0.01f) << c.speed;
  // This law reports the base class's id, as the Sobrand one does, so a damper's class id can't
  // tell the two apart; the record's id can.
  EXPECT_EQ(p->GetClassID(), Damper::GetStaticClassID());
}

TEST(DamperTest, BaseRecordCreatesNoDamperAndCloneKeepsOrMakesTheTarget) {
  Damper::Properties base;
  // Null is a regular result of CreateDamper, so callers have to check for it.
  EXPECT_EQ(base.CreateDamper(), nullptr);

  SobrandDamper::Properties source;
  source.fCompressionSlope = 7.0f;
  source.fReboundMaxForce = 30.0f;
  SobrandDamper::Properties sameClass;
  EXPECT_EQ(source.Clone(&sameClass), &sameClass);
  EXPECT_EQ(sameClass.fCompressionSlope, 7.0f);
  EXPECT_EQ(sameClass.fReboundMaxForce, 30.0f);

  PLX09Damper::Properties otherClass;
  // A target of another class is left untouched and a new record of the source's class is
  // returned. The caller must therefore use the returned pointer, not the target, and owns it when
  // the two differ.
  Damper::Properties* made = source.Clone(&otherClass);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, &otherClass);
  EXPECT_EQ(otherClass.fCompressionSlope, 0.0f);
  ASSERT_NE(dynamic_cast<SobrandDamper::Properties*>(made), nullptr);
  EXPECT_EQ(static_cast<SobrandDamper::Properties*>(made)->fCompressionSlope, 7.0f);
  MemDelete(made);
}

class DamperReadTest : public xmltest::XmlFolderTest {};

// A suspension record names its damper by "type"; an unknown type gives the base record, which
// makes no damper (the suspension then runs undamped).
TEST_F(DamperReadTest, TypeSelectsTheRecordClass) {
  struct Case {
    const char* type;
    bool made;
    // For the unknown type this only labels the failure message, as no damper is made.
    const char* damperClass;
  };
  const Case cases[] = {{"DOUBLE_SPEED", true, "DOUBLE_SPEED_DAMPER"}, {"SOBRAND", true, "Damper"},
                        {"PLX09", true, "Damper"}, {"NO_SUCH_DAMPER", false, "Damper::Properties"}};
  int file = 0;
  for (const Case& c : cases) {
    // One text serves all three laws: they share the force limit, the two-rate law takes its force
    // from the slow rate, and the other two need the slope.
    const std::string text = std::string("<damper type=\"") + c.type +
                             "\" fCompressionMaxForce=\"900\" fSlowCompressionForceRate=\"100\" fCompressionSlope=\"4\"/>";
    CZL_XmlDoc* doc = Parse("Data/Damper" + std::to_string(file++) + ".xml", text);
    ASSERT_NE(doc, nullptr);
    XmlMetadataReader reader;
    // With no target given, the reader creates the record itself, of the class that "type"
    // selects; it is freed by hand at the end of the loop body.
    void* read = reader.ReadElement(doc->GetRoot(), nullptr, Damper::Properties::GetMetadata());
    auto* record = static_cast<Damper::Properties*>(read);
    if (!c.made) {
      // The family's root has no instancer: a law nobody knows gives no record at all.
      EXPECT_EQ(record, nullptr) << c.damperClass;
      continue;
    }
    ASSERT_NE(record, nullptr) << c.type;
    EXPECT_EQ(record->fCompressionMaxForce, 900.0f);
    EXPECT_EQ(record->GetClassID(), CObjectId(c.type));
    DamperPtr damper(record->CreateDamper());
    ASSERT_NE(damper, nullptr);
    EXPECT_EQ(damper->GetClassID(), CObjectId(c.damperClass));
    EXPECT_GT(damper->ComputeForce(0.5f), 0.0f) << c.type;
    // The damper still points to this record until the iteration ends, so no force may be computed
    // after this.
    MemDelete(record);
  }
}

// ---- Brake

class BrakeTest : public ::testing::Test {
 protected:
  // 0.3 is the lever arm that turns a brake force into a torque: 1000 gives 300.
  void SetUp() override { brake.Bind(reinterpret_cast<Wheel*>(&wheelStandIn), &record, 0.3f); }
  int wheelStandIn = 0;  // the brake only remembers its wheel
  Brake::Properties record;
  Brake brake;
};

TEST_F(BrakeTest, UnboundBrakeDoesNothing) {
  Brake unbound;
  // Before Bind there is no record to read, and Apply must leave torque and modulation at zero.
  EXPECT_FALSE(unbound.Apply(1.0f, 1.0f));
  EXPECT_EQ(unbound.m_brakeTorque, 0.0f);
  EXPECT_EQ(unbound.m_modulation, 0.0f);
  EXPECT_EQ(unbound.GetDiscHeat(), 0.0f);
}

TEST_F(BrakeTest, DemandsAreClampedAndWeightedByTheirEfficiencies) {
  record.brakeForce = 1000.0f;
  record.parkingBrakeForce = 400.0f;
  brake.m_sData.parkingBrakeEfficiency = 0.5f;
  // The demand of 2 is cut to 1. The return value tells whether the parking brake is acting.
  EXPECT_TRUE(brake.Apply(2.0f, 1.0f));
  EXPECT_EQ(brake.m_modulation, 1.0f);
  // The sum of both demands, each weighted by its efficiency: 1 * 1 + 1 * 0.5. It can therefore
  // exceed 1, unlike the modulation.
  EXPECT_FLOAT_EQ(brake.m_brakeIntensity, 1.5f);
  EXPECT_FLOAT_EQ(brake.m_brakeTorque, (1000.0f + 0.5f * 400.0f) * 0.3f);
  // A negative parking demand counts as zero and doesn't reduce the main brake's 500 * 0.3 = 150.
  EXPECT_FALSE(brake.Apply(0.5f, -1.0f));
  EXPECT_FLOAT_EQ(brake.m_brakeTorque, 500.0f * 0.3f);
  // Fully damaged main brake: only the secondary one works.
  brake.m_sData.brakeEfficiency = 0.0f;
  brake.Apply(1.0f, 1.0f);
  EXPECT_FLOAT_EQ(brake.m_brakeTorque, 0.5f * 400.0f * 0.3f);
  // The same record on a larger wheel: a larger torque, the same force at the tyre.
  Brake large;
  large.Bind(brake.m_wheel, &record, 0.6f);
  large.Apply(1.0f, 0.0f);
  // Undoes the damage set above, so that the two brakes differ only in their radius: 600 against
  // 300.
  brake.m_sData.brakeEfficiency = 1.0f;
  brake.Apply(1.0f, 0.0f);
  EXPECT_FLOAT_EQ(large.m_brakeTorque, 2.0f * brake.m_brakeTorque);
}

TEST_F(BrakeTest, NoParkingForceNeverReportsTheParkingBrake) {
  record.parkingBrakeForce = 0.0f;
  // Full parking demand, but with no force behind it the brake must not claim to be in use.
  EXPECT_FALSE(brake.Apply(0.0f, 1.0f));
  EXPECT_FALSE(brake.m_isUsingParkingBrake);
}

TEST_F(BrakeTest, DamageLowersBothEfficienciesWithinRange) {
  brake.ReduceEfficiency(0.3f);
  EXPECT_FLOAT_EQ(brake.m_sData.brakeEfficiency, 0.7f);
  EXPECT_FLOAT_EQ(brake.m_sData.parkingBrakeEfficiency, 0.7f);
  brake.ReduceEfficiency(5.0f);
  EXPECT_EQ(brake.m_sData.brakeEfficiency, 0.0f);
  // A negative reduction repairs. From 0 it would reach 9 and is held at 1, so the efficiency
  // stays within 0 to 1 in both directions.
  brake.ReduceEfficiency(-9.0f);
  EXPECT_EQ(brake.m_sData.parkingBrakeEfficiency, 1.0f);
}

TEST_F(BrakeTest, DiscHeatBetweenTheThresholds) {
  // With the default record the heat rises linearly from 0 at 450 to 1 at 660: (555 - 450) / 210 =
  // 0.5.
  const SpeedForce cases[] = {{300.0f, 0.0f}, {450.0f, 0.0f}, {555.0f, 0.5f}, {660.0f, 1.0f}, {900.0f, 1.0f}};
  for (const SpeedForce& c : cases) {
    brake.m_sData.temperature = c.speed;
    EXPECT_NEAR(brake.GetDiscHeat(), c.force, 1e-6f) << c.speed;
  }
  // Equal thresholds leave no range to divide by, so the ramp becomes a step: 0 below 500 and 1
  // from 500 on.
  record.optimalDiscTemperature = record.maxDiscTemperature = 500.0f;
  brake.m_sData.temperature = 499.0f;
  EXPECT_EQ(brake.GetDiscHeat(), 0.0f);
  brake.m_sData.temperature = 500.0f;
  EXPECT_EQ(brake.GetDiscHeat(), 1.0f);
}

TEST_F(BrakeTest, DiscHeatsWhileBrakingAndCoolsFasterAtSpeed) {
  record.brakeForce = 1000.0f;
  brake.Apply(1.0f, 0.0f);  // 300 N m
  brake.m_sData.temperature = 20.0f;
  // The disc starts at the surrounding temperature of 20, so cooling contributes nothing and the
  // rise is due to braking alone: 2400 / 2640, about 0.91 degrees in one second.
  brake.UpdateTemperature(10.0f, 0.0f, 20.0f, 1.0f);
  EXPECT_NEAR(brake.m_sData.temperature, 20.0f + 300.0f * 10.0f * 0.8f / (3.0f * 880.0f), 1e-4f);
  // Spinning backwards heats the disc too.
  brake.m_sData.temperature = 20.0f;
  brake.UpdateTemperature(-10.0f, 0.0f, 20.0f, 1.0f);
  EXPECT_GT(brake.m_sData.temperature, 20.0f);

  // Releasing the brake removes the heating, so the two copies below show cooling alone.
  brake.Apply(0.0f, 0.0f);
  Brake slow = brake, fast = brake;
  slow.m_sData.temperature = fast.m_sData.temperature = 400.0f;
  slow.UpdateTemperature(0.0f, 0.0f, 20.0f, 1.0f);
  fast.UpdateTemperature(0.0f, 200.0f, 20.0f, 1.0f);
  // Cooling is proportional to the excess over the surroundings, 400 - 20 = 380, and takes about
  // 2.6 degrees off in a second at standstill. The next check expects 1.2 times that at a speed of
  // 200.
  EXPECT_NEAR(400.0f - slow.m_sData.temperature, 380.0f * 95.0f * 0.19f / 2640.0f, 1e-3f);
  EXPECT_NEAR(400.0f - fast.m_sData.temperature, 1.2f * (400.0f - slow.m_sData.temperature), 1e-3f);
}

// Properties are looked up by index here, so inserting or moving a key in the record's
// registration must be matched in this list.
TEST(BrakeRecordTest, KeysAreRegisteredInTheirOrder) {
  const char* const keys[] = {"discSurface",        "discMass",
                              "discHeatingPercentage", "dissipationMultiplier",
                              "optimalDiscTemperature", "damageStartDiscTemperature",
                              "maxDiscTemperature",  "brakeForce",
                              "parkingBrakeForce"};
  KIV::Metadata::Class* meta = Brake::Properties::GetMetadata();
  ASSERT_EQ(meta->GetPropertyCount(), 9);
  for (int i = 0; i < 9; ++i) EXPECT_STREQ(meta->GetPropertyAt(i)->GetName(), keys[i]);
}

}  // namespace damper_brake_tests

namespace suspension_tests {

using namespace Physics;

class SuspensionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record.m_springStiffness = 10000.0f;
    record.m_preloadCompression = 0.02f;
    record.m_maxCompression = 0.3f;
    record.m_maxSpeed = 2.0f;
    suspension.SetProperties(&record);
  }
  // Declared before the suspension, which keeps a pointer to it, so that it is destroyed after it.
  Suspension::Properties record;
  CarVerticalSuspension suspension;
};

TEST_F(SuspensionTest, SpringPushesPastThePreloadAndPullsWhenExtended) {
  suspension.SetRestLoad(2000.0f);
  // The compression at which the spring alone carries the load: 2000 / 10000.
  EXPECT_FLOAT_EQ(suspension.m_restCompression, 0.2f);
  EXPECT_FLOAT_EQ(suspension.m_maxCompression, 0.3f);
  struct Case {
    float compression, load;
  };
  // Past the preload only the excess counts: (0.17 - 0.02) * 10000 = 1500. Between zero and the
  // preload the spring gives nothing, and below zero it pulls with the full extension, -0.05 *
  // 10000.
  const Case cases[] = {{0.17f, 1500.0f}, {0.01f, 0.0f}, {-0.05f, -500.0f}};
  for (const Case& c : cases) {
    // AddSpringAndDamperLoad adds to the load already there, so it has to be cleared before each
    // use.
    suspension.m_load = 0.0f;
    suspension.m_backupable.m_compression = c.compression;
    suspension.AddSpringAndDamperLoad();
    EXPECT_NEAR(suspension.m_load, c.load, 0.01f) << c.compression;
  }
  EXPECT_EQ(suspension.GetDamper(), nullptr);  // no damper record: undamped
  // Damage weakens the spring.
  suspension.SetSpringDamage(0.25f);
  suspension.m_load = 0.0f;
  suspension.m_backupable.m_compression = 0.12f;
  suspension.AddSpringAndDamperLoad();
  // (0.12 - 0.02) * 10000 * (1 - 0.25) = 750.
  EXPECT_NEAR(suspension.m_load, 750.0f, 0.01f);
  EXPECT_NEAR(suspension.m_force.y, 750.0f, 0.01f);
  suspension.Reset();
  // Reset returns to the rest compression, not to zero, so the spring starts out carrying its rest
  // load.
  EXPECT_FLOAT_EQ(suspension.m_backupable.m_compression, 0.2f);
  EXPECT_EQ(suspension.m_load, 0.0f);
}

TEST_F(SuspensionTest, DamperIsKeptForTheSameLawAndReplacedForAnother) {
  auto* damperRecord = MemNew<SobrandDamper::Properties>();
  damperRecord->fCompressionMaxForce = 2000.0f;
  damperRecord->fCompressionSlope = 5.0f;
  // The suspension record takes over the damper record, so the test never frees it.
  record.ReplaceDamperProperties(damperRecord);
  // Binds again, since the record had no damper when SetUp bound it.
  suspension.SetProperties(&record);
  Damper* first = suspension.GetDamper();
  ASSERT_NE(first, nullptr);
  Suspension::Properties same = record;  // a copy with its own damper record of the same law
  ASSERT_NE(same.m_damperProperties, record.m_damperProperties);
  suspension.SetProperties(&same);
  // The damper object survives and is only pointed at the new record; it is rebuilt when the law
  // changes.
  EXPECT_EQ(suspension.GetDamper(), first);
  EXPECT_EQ(first->GetProperties(), same.m_damperProperties);

  Suspension::Properties other;
  other.ReplaceDamperProperties(MemNew<DoubleSpeedDamper::Properties>());
  suspension.SetProperties(&other);
  ASSERT_NE(suspension.GetDamper(), nullptr);
  EXPECT_EQ(suspension.GetDamper()->GetClassID(), DoubleSpeedDamper::GetStaticClassID());
  // Assigning a record of another law replaces the damper record.
  same = other;
  EXPECT_NE(dynamic_cast<DoubleSpeedDamper::Properties*>(same.m_damperProperties), nullptr);

  suspension.SetProperties(&record);
  // Together with zero compression this keeps the spring out of the result, so the load below is
  // the damper's alone.
  suspension.SetRestLoad(0.0f);
  suspension.m_load = 0.0f;
  suspension.m_backupable.m_compression = 0.0f;
  suspension.m_backupable.m_compressionSpeed = 0.2f;
  suspension.SetDamperDamage(0.5f);
  suspension.AddSpringAndDamperLoad();
  // The damper force is stored before damage is applied; only the share added to the load is
  // halved, to 632.12.
  EXPECT_NEAR(suspension.m_damperForce, 1264.24f, 0.01f);
  EXPECT_NEAR(suspension.m_load, 632.12f, 0.01f);
}

// A bound suspension's record is assigned another: the damper follows the record it now holds
// (its old damper record, when of another law or none, is freed by the assignment) and gives the
// force of a suspension bound to that record afresh.
TEST_F(SuspensionTest, DamperFollowsItsRecordWhenTheRecordIsAssigned) {
  // Both lambdas return the base type, so that one table can hold either law. Ownership passes to
  // the suspension record that each result is given to, so every entry can be used only once.
  const auto twoRate = [](float slowRate, float fastRate) {
    auto* r = MemNew<DoubleSpeedDamper::Properties>();
    r->fSlowCompressionForceRate = slowRate;
    r->fFastCompressionForceRate = fastRate;
    r->fCompressionMaxForce = 10000.0f;
    return static_cast<Damper::Properties*>(r);
  };
  const auto sobrand = [] {
    auto* r = MemNew<SobrandDamper::Properties>();
    r->fCompressionMaxForce = 2000.0f;
    r->fCompressionSlope = 5.0f;
    return static_cast<Damper::Properties*>(r);
  };
  struct Case {
    const char* name;
    Damper::Properties* before;  // the bound record's damper record
    Damper::Properties* after;   // the assigned record's
    float force;                 // at 0.5 m/s, past the two-rate threshold of 0.1 m/s
  };
  // The expected forces tell the new record from the old one: the assigned two-rate record gives
  // 0.1 * 3000 + 0.4 * 500 = 500, while the old one would give 180. The Sobrand record gives 2000
  // * (1 - exp(-2.5)) = 1835.83.
  const Case cases[] = {
      {"another law", twoRate(1000.0f, 200.0f), sobrand(), 1835.83f},
      {"the same law written in place", twoRate(1000.0f, 200.0f), twoRate(3000.0f, 500.0f), 500.0f},
      {"no damper", twoRate(1000.0f, 200.0f), nullptr, 0.0f},
      {"a damper where there was none", nullptr, twoRate(3000.0f, 500.0f), 500.0f},
  };
  for (const Case& c : cases) {
    Suspension::Properties bound = record;
    bound.ReplaceDamperProperties(c.before);
    Suspension::Properties assigned = record;
    assigned.ReplaceDamperProperties(c.after);
    CarVerticalSuspension held;
    held.SetProperties(&bound);
    const Damper* damper = held.GetDamper();
    // Has to be worked out before the assignment, which may free the old damper record that
    // c.before points to.
    const bool sameLaw =
        c.before != nullptr && c.after != nullptr && c.before->GetClassID() == c.after->GetClassID();
    // SetProperties isn't called again on purpose of the test: the suspension must notice the
    // changed damper record by itself when it next computes its load.
    bound = assigned;
    held.m_backupable.m_compressionSpeed = 0.5f;
    held.AddSpringAndDamperLoad();
    // Only the damper's own force is compared, so whatever the spring adds to the load doesn't
    // matter here.
    EXPECT_NEAR(held.m_damperForce, c.force, 0.01f) << c.name;
    EXPECT_EQ(held.GetDamper() != nullptr, c.after != nullptr) << c.name;
    if (held.GetDamper() == nullptr) continue;
    EXPECT_EQ(held.GetDamper()->GetProperties(), bound.m_damperProperties) << c.name;
    // A damper of the same law is kept, bound to the written record.
    if (sameLaw) {
      EXPECT_EQ(held.GetDamper(), damper) << c.name;
    }
  }
}

TEST_F(SuspensionTest, CompressionIntegratesUnderTheLoadWithinTheSpeedLimit) {
  const float dt = 0.01f;
  // Load pushing the wheel out: the compression speed falls by load / mass.
  suspension.m_load = 100.0f;
  suspension.m_backupable.m_compressionSpeed = -0.5f;
  suspension.IntegrateCompression(dt, 10.0f);
  EXPECT_NEAR(suspension.m_backupable.m_compressionSpeed, -0.6f, 1e-6f);
  // The travel is the mean of the old and new speed times the step: (-0.5 - 0.6) / 2 * 0.01 =
  // -0.0055.
  EXPECT_NEAR(suspension.m_backupable.m_compression, (0.5f * -10.0f * dt - 0.5f) * dt, 1e-7f);
  // A speed change of sign stops at zero for the step.
  suspension.m_backupable.m_compression = 0.0f;
  // The load would take 0.1 off the speed and turn 0.05 into -0.05, so the speed stops at zero.
  suspension.m_backupable.m_compressionSpeed = 0.05f;
  suspension.IntegrateCompression(dt, 10.0f);
  EXPECT_EQ(suspension.m_backupable.m_compressionSpeed, 0.0f);
  // The travel uses the speed after the stop: (0.05 + 0) / 2 * 0.01 = 0.00025.
  EXPECT_NEAR(suspension.m_backupable.m_compression, 0.00025f, 1e-8f);
  // The speed limit.
  suspension.m_load = -100000.0f;
  // The load would add 100 to the speed in this step; the record's limit of 2 holds it.
  suspension.m_backupable.m_compressionSpeed = 1.9f;
  suspension.IntegrateCompression(dt, 10.0f);
  EXPECT_EQ(suspension.m_backupable.m_compressionSpeed, 2.0f);
  // No wheel mass: no acceleration.
  suspension.m_backupable.m_compressionSpeed = 1.0f;
  // The large load is still set, but a zero mass can't be divided by, so the speed is left as it
  // was.
  suspension.IntegrateCompression(dt, 0.0f);
  EXPECT_EQ(suspension.m_backupable.m_compressionSpeed, 1.0f);
}

TEST_F(SuspensionTest, NoStiffnessGivesNoRestCompression) {
  record.m_springStiffness = 0.0f;
  record.m_preloadCompression = -1.0f;
  // The record is edited after binding, and SetRestLoad picks up the new values. Zero stiffness
  // gives a rest compression of 0 in place of a division by zero, and the negative preload is
  // raised to 0.
  suspension.SetRestLoad(2000.0f);
  EXPECT_EQ(suspension.m_restCompression, 0.0f);
  EXPECT_EQ(suspension.m_preloadCompression, 0.0f);
  const SuspensionGeometry geometry;
  EXPECT_EQ(geometry.radius, -1.0f);
  EXPECT_EQ(geometry.width, 0.1f);
}

}  // namespace suspension_tests
