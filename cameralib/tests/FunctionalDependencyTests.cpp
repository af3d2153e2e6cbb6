// Functional dependencies: camera parameters following a state variable of the followed rider (or
// of the target list) or a pulse of a global event, damped and normalised to [0, 1]; and their
// records as the camera files give them.
#include <gtest/gtest.h>

#include <cmath>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/FunctionalDependency.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace dependency_tests {

using cameralib::CompoundDependencyParams;
using cameralib::CZL_FunctionalDependency;
using Params = CZL_FunctionalDependency::SZL_Params;

// A state variable holding a value of the test's.
class Variable : public cameralib::BaseStateVar {
 public:
  // The name becomes the variable's id, and a dependency whose input name matches it finds the
  // variable through its holder.
  Variable(const char* name, float value) : BaseStateVar(CObjectId(name)), m_fValue(value) {}
  // Ignores the source it is read for and returns the public field, so a test changes the input
  // between evaluations by writing m_fValue.
  float GetValue(const cameralib::CZL_FunctionalDependencySource&) const override { return m_fValue; }
  float m_fValue;
};

class Targets : public cameralib::CZL_BaseTargetList {};

class DependencyTest : public ::testing::Test {
 protected:
  // Speed sits on the rider and Rewind on the list, so a lookup shows by its source which of the
  // two it came from. The game and real time steps are equal, so either clock gives the same
  // damping until a test changes one.
  void SetUp() override {
    rider.AddStateVar(&speed);
    list.AddStateVar(&rewind);
    context = &manager.GetCameraData();
    context->m_pTarget = &rider;
    context->m_fTimeStep = kStep;
    context->m_fRealTimeStep = kStep;
  }
  static constexpr float kStep = 1.0f / 60.0f;
  Variable speed{"Speed", 20.0f};
  Variable rewind{"Rewind", 1.0f};
  cameralib::CZL_BaseTarget rider;
  Targets list;
  // The manager takes the list's address, so the list is declared before it and is destroyed after
  // it.
  cameralib::CZL_CameraMng manager{"DependencyTest", 0, &list};
  cameralib::SZL_CameraData* context = nullptr;
};

TEST_F(DependencyTest, AVariableComesFromTheTargetElseFromTheListElseReadsZero) {
  const struct {
    const char* name;
    float value;
    const void* source;
  } cases[] = {{"Speed", 20.0f, &rider}, {"Rewind", 1.0f, &list}, {"Altitude", 0.0f, nullptr}, {"", 0.0f, nullptr}};
  for (const auto& c : cases) {
    Params record;
    record.m_sInputName = c.name;
    record.m_fInputEnd = 40.0f;
    CZL_FunctionalDependency dependency;
    dependency.SetParams(*context, &record);
    EXPECT_EQ(dependency.GetSource(), c.source) << c.name;
    EXPECT_FLOAT_EQ(dependency.ReadSource(*context), c.value) << c.name;
    EXPECT_FLOAT_EQ(dependency.Evaluate(*context), c.value / 40.0f) << c.name;
  }
}

TEST_F(DependencyTest, TheValueIsNormalisedBetweenStartAndEndClampedAndRaisedToTheExponent) {
  const struct {
    float start, end, exponent, value, expected;
  } cases[] = {
      {10.0f, 30.0f, 1.0f, 20.0f, 0.5f},  {10.0f, 30.0f, 2.0f, 20.0f, 0.25f},  {10.0f, 30.0f, 1.0f, 5.0f, 0.0f},
      {10.0f, 30.0f, 1.0f, 50.0f, 1.0f},  {30.0f, 10.0f, 1.0f, 25.0f, 0.25f},
      // Equal start and end: clamp(value - start, 0, 1) to the exponent.
      {19.5f, 19.5f, 1.0f, 20.0f, 0.5f},  {19.5f, 19.5f, 3.0f, 20.0f, 0.125f}, {25.0f, 25.0f, 1.0f, 20.0f, 0.0f},
      {10.0f, 10.0f, 1.0f, 20.0f, 1.0f},
      // A negative exponent of data stays within [0, 1].
      {30.0f, 40.0f, -1.0f, 20.0f, 1.0f},
  };
  // The value is mapped as (value - start) / (end - start), which also works with the ends
  // swapped: (25 - 30) / (10 - 30) = 0.25. In the last case (20 - 30) / 10 is clamped to 0, and 0
  // to the power -1 is infinite, so the result needs a second clamp after the power to come out as
  // 1.
  for (const auto& c : cases) {
    speed.m_fValue = c.value;
    Params record;
    record.m_sInputName = "Speed";
    record.m_fInputStart = c.start;
    record.m_fInputEnd = c.end;
    record.m_fInputExp = c.exponent;
    // A new dependency for each case takes its input whole on the first evaluation, so no damping
    // from the case before mixes into the result.
    CZL_FunctionalDependency dependency;
    dependency.SetParams(*context, &record);
    EXPECT_NEAR(dependency.Evaluate(*context), c.expected, 1e-6f) << c.start << " " << c.end << " " << c.value;
  }
}

TEST_F(DependencyTest, TheDampedValueRisesAndFallsWithItsOwnHalvingTimes) {
  Params record;
  record.m_sInputName = "Speed";
  record.m_fInputEnd = 100.0f;
  record.m_fRaisingErrorHalvingTime = 0.5f;
  record.m_fLowingErrorHalvingTime = 0.1f;
  CZL_FunctionalDependency dependency;
  dependency.SetParams(*context, &record);
  EXPECT_FLOAT_EQ(dependency.Evaluate(*context), 0.2f) << "the first evaluation takes its input";
  speed.m_fValue = 80.0f;
  dependency.Evaluate(*context);
  // The share of the gap closed in one step, 1 - 0.5^(1/30), is about 0.023. The damped value
  // moves from 20 to about 21.4, still in the input's own units; the normalising to [0, 1] comes
  // after the damping.
  const float rise = 1.0f - std::pow(0.5f, kStep / 0.5f);
  EXPECT_FLOAT_EQ(dependency.GetRiseFactor(), rise);
  EXPECT_NEAR(dependency.GetDampedValue(), 20.0f + 60.0f * rise, 1e-4f);
  // With the evaluation above this makes 30 steps of 1/60 s, exactly one rising halving time, so
  // the gap of 60 is down to 30 and the value is 50.
  for (int i = 0; i < 29; ++i) dependency.Evaluate(*context);
  EXPECT_NEAR(dependency.GetDampedValue(), 50.0f, 0.05f) << "half the gap after one rising halving time";
  speed.m_fValue = 0.0f;
  // Six steps are 0.1 s, one lowering halving time, and take the value from 50 to 25. The falling
  // side uses its own time: at the rising rate it would still be above 43.
  for (int i = 0; i < 6; ++i) dependency.Evaluate(*context);
  EXPECT_NEAR(dependency.GetDampedValue(), 25.0f, 0.05f) << "half way down after one lowering halving time";

  // Game time stops with the manager; real time does not.
  context->m_fTimeStep = 0.0f;
  const float held = dependency.GetDampedValue();
  // With a zero step the factor is 0, so the damped value stays near 25 although the input is 0.
  dependency.Evaluate(*context);
  EXPECT_FLOAT_EQ(dependency.GetDampedValue(), held);
}

TEST_F(DependencyTest, ANewTargetOfTheManagerRebindsTheDependency) {
  Variable otherSpeed{"Speed", 60.0f};
  cameralib::CZL_BaseTarget other;
  other.AddStateVar(&otherSpeed);
  Params record;
  record.m_sInputName = "Speed";
  record.m_fInputEnd = 100.0f;
  CZL_FunctionalDependency dependency;
  dependency.SetParams(*context, &record);
  EXPECT_EQ(dependency.GetBoundTarget(), &rider);
  // No evaluation runs between here and the next check, so the new binding has to come from
  // ApplyPendingTarget itself.
  context->m_pPendingTarget = &other;
  manager.ApplyPendingTarget();
  EXPECT_EQ(dependency.GetBoundTarget(), &other) << "told by the manager";
  EXPECT_EQ(dependency.GetSource(), &other);
  // A target set behind the manager's back is found at the next evaluation.
  context->m_pTarget = &rider;
  dependency.Evaluate(*context);
  EXPECT_EQ(dependency.GetBoundTarget(), &rider);
  // The list is still there but holds only Rewind, so without a target nothing provides Speed and
  // the variable becomes null.
  context->m_pTarget = nullptr;
  dependency.Evaluate(*context);
  EXPECT_EQ(dependency.GetStateVar(), nullptr) << "no target: nothing bound, the input reads 0";
}

TEST_F(DependencyTest, AGlobalEventPulsesToOneAndTheValueDecaysWithTheLoweringHalvingTime) {
  Params record;
  record.m_InputType = CZL_FunctionalDependency::GlobalEvent;
  record.m_sInputName = "Race/Test/Crash";
  record.m_fLowingErrorHalvingTime = 0.25f;
  CZL_FunctionalDependency dependency;
  dependency.SetParams(*context, &record);
  EXPECT_TRUE(dependency.IsListeningToEvent());
  EXPECT_FLOAT_EQ(dependency.Evaluate(*context), 0.0f) << "the event's input is 0";
  EventRegistry::GetInstance()->RaiseEvent("Race/Test/Crash", nullptr, nullptr);
  const float fall = 1.0f - std::pow(0.5f, kStep / 0.25f);
  // The pulse sets the damped value to 1, and this evaluation already takes one step of decay
  // towards the input of 0, giving 0.5^(1/15), about 0.955.
  EXPECT_FLOAT_EQ(dependency.Evaluate(*context), 1.0f - fall);
  // One evaluation above, 13 here and one in the check make 15 steps of 1/60 s, which is the
  // quarter second of one halving time.
  for (int i = 0; i < 13; ++i) dependency.Evaluate(*context);
  EXPECT_NEAR(dependency.Evaluate(*context), 0.5f, 1e-3f) << "a quarter second after the pulse";
  for (int i = 0; i < 600; ++i) dependency.Evaluate(*context);
  EXPECT_LT(dependency.Evaluate(*context), 1e-6f);

  // A pulse before the first evaluation is kept by it.
  CZL_FunctionalDependency early;
  // With such a slow decay one step loses almost nothing, so a result near 1 shows the pulse
  // survived. Had the first evaluation taken its input, as it does for a state variable, the
  // result would be 0.
  record.m_fLowingErrorHalvingTime = 100.0f;
  early.SetParams(*context, &record);
  EventRegistry::GetInstance()->RaiseEvent("Race/Test/Crash", nullptr, nullptr);
  EXPECT_GT(early.Evaluate(*context), 0.99f);
}

TEST_F(DependencyTest, ResetAndZeroFlagsChooseWhereTheDampedValueStarts) {
  Params record;
  record.m_sInputName = "Speed";
  CZL_FunctionalDependency dependency;
  dependency.SetParams(*context, &record);
  dependency.Evaluate(*context);
  // The damped value is read right after SetParams, so the flags act there and not at the next
  // evaluation. The reset flag keeps its default, which the record test below expects to be true,
  // so the zero flag wins when both are set.
  record.m_bZeroFilterOnEnter = true;
  dependency.SetParams(*context, &record);
  EXPECT_FLOAT_EQ(dependency.GetDampedValue(), 0.0f);
  record.m_bZeroFilterOnEnter = false;
  dependency.SetParams(*context, &record);
  EXPECT_FLOAT_EQ(dependency.GetDampedValue(), 20.0f) << "the current input";
}

// ---- records ----------------------------------------------------------------------------------------

class DependencyRecordFile : public xmltest::XmlFolderTest {};

TEST_F(DependencyRecordFile, RecordsKeepTheirDefaultsAndReadTheirEnumerationsByName) {
  CZL_XmlDoc* doc = Parse("Data/Cameras/Dependencies.xml",
                          "<Dependencies>"
                          "<Plain/>"
                          "<Event m_sInputName=\"Race/Start\" m_InputType=\"GlobalEvent\" m_fInputExp=\"2\"/>"
                          "<Compound m_sInputName=\"Speed\" m_MixMode=\"eAnd\" m_bUseGameTime=\"0\"/>"
                          "<CompoundDefault/>"
                          "</Dependencies>");
  ASSERT_NE(doc, nullptr);
  // The four elements are reached by stepping through siblings, so the order in the text above has
  // to match the reads below.
  CZL_XmlElement* e = doc->GetRoot()->GetFirstChild();
  const KIV::Metadata::Class* plainClass = Params::GetMetadata();
  const KIV::Metadata::Class* compoundClass = CompoundDependencyParams::GetMetadata();
  XmlMetadataReader reader;
  // The class passed in decides what is built, not the element's tag. A null instance makes the
  // reader create one, which the test then owns and has to destroy.
  auto* plain = static_cast<Params*>(reader.ReadElement(e, nullptr, plainClass));
  auto* event = static_cast<Params*>(reader.ReadElement(e->GetNext(), nullptr, plainClass));
  auto* compound = static_cast<CompoundDependencyParams*>(reader.ReadElement(e->GetNext()->GetNext(), nullptr, compoundClass));
  auto* compoundDefault =
      static_cast<CompoundDependencyParams*>(reader.ReadElement(e->GetNext()->GetNext()->GetNext(), nullptr, compoundClass));
  ASSERT_TRUE(plain && event && compound && compoundDefault);

  EXPECT_TRUE(plain->m_sInputName.IsEmpty());
  EXPECT_FLOAT_EQ(plain->m_fInputStart, 0.0f);
  EXPECT_FLOAT_EQ(plain->m_fInputEnd, 1.0f);
  EXPECT_FLOAT_EQ(plain->m_fInputExp, 1.0f);
  EXPECT_TRUE(plain->m_bUseGameTime);
  EXPECT_TRUE(plain->m_bResetFilterOnEnter);
  EXPECT_FALSE(plain->m_bZeroFilterOnEnter);
  EXPECT_EQ(plain->m_InputType, CZL_FunctionalDependency::TargetStateVar);
  // The type id comes from the camera type table here, while the compound record's id is checked
  // below against the hash of its class name.
  EXPECT_EQ(plain->GetClassID(), cameralib::GetCameraTypeId(cameralib::ECameraType::FunctionalDependencyParams));

  EXPECT_STREQ(event->m_sInputName.c_str(), "Race/Start");
  EXPECT_EQ(event->m_InputType, CZL_FunctionalDependency::GlobalEvent);
  EXPECT_FLOAT_EQ(event->m_fInputExp, 2.0f);

  EXPECT_EQ(compound->m_MixMode, CompoundDependencyParams::eAnd);
  // The attribute is declared on the base record, yet it is read through the compound class, which
  // works because that class has the plain one as its parent.
  EXPECT_FALSE(compound->m_bUseGameTime) << "the base record's properties belong to the compound one";
  EXPECT_EQ(compoundDefault->m_MixMode, CompoundDependencyParams::eOr);
  EXPECT_EQ(compound->GetClassID().ToUInt64(), KIV::Hash64("CompoundDependencyParams"));
  EXPECT_EQ(compoundClass->GetParent(), plainClass);

  // Each record goes back to the instancer of the class it was read with; the compound ones must
  // not go through the plain class.
  plainClass->GetInstancer()->Destroy(plain);
  plainClass->GetInstancer()->Destroy(event);
  compoundClass->GetInstancer()->Destroy(compound);
  compoundClass->GetInstancer()->Destroy(compoundDefault);
}

}  // namespace dependency_tests
