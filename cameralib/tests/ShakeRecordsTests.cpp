// The shake, vibration and noise records as the camera files fill them, and the noise function the
// shake draws from.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cameralib/CameraData.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/ShakeBehaviours.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/Property.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace shakerecords_tests {

using namespace cameralib;
using KIV::Metadata::Class;

// Checks the shake records from their class descriptions through to values read from XML, then the
// noise function on its own. A table of cases compares names, parents, property order and ids; a
// file fixture parses short XML texts into records, and a second fixture steps noise functions on
// a context's clock. Records are made by their class's instancer and must go back to the same one.
// Noise functions carry their own time from call to call, so the order and number of evaluations
// matter.
struct RecordCase {
  const Class* cls;
  const char* name;
  ECameraType type;
  // The own properties in the camera files' order, spot-checked.
  int count;
  // Pairs of a position among the class's own properties and the name expected there.
  std::vector<std::pair<int, const char*>> places;
};

TEST(ShakeRecordClasses, EachNamesItsBehaviourAndListsItsPropertiesInTheFilesOrder) {
  const RecordCase cases[] = {
      {CZL_BehavProximityShaker::SZL_Params::GetMetadata(), "cameralib::CZL_BehavProximityShakerSZL_Params",
       ECameraType::BehavProximityShaker, 10, {{0, "m_ShakeType"}, {1, "m_bEnableMotionBlur"}, {2, "m_fTouchDistance"},
                                                {9, "m_fBlurMaxVelocity"}}},
      {CZL_BehavLandingShake::SZL_Params::GetMetadata(), "cameralib::CZL_BehavLandingShakeSZL_Params",
       ECameraType::BehavLandingShake, 9, {{0, "m_fMinDeltaSpeed"}, {2, "m_uiNumShakes"}, {8, "m_fDamping"}}},
      {CZL_BehavShake::SZL_Params::GetMetadata(), "cameralib::CZL_BehavShakeSZL_Params", ECameraType::BehavShake, 16,
       {{0, "m_bTargetVibration"}, {4, "m_sNoiseConfig"}, {8, "m_sAmplitudeDependency"}, {10, "m_fNoiseLinearity"},
        {11, "m_bFilterNoise"}, {15, "m_eCombineOperation"}}},
      {CZL_BehavVibration::SZL_Params::GetMetadata(), "cameralib::CZL_BehavVibrationSZL_Params",
       ECameraType::BehavVibration, 3, {{0, "vSpring"}, {2, "fDelayBeforeStart"}}},
      {CZL_BehavTargetNoise::SZL_Params::GetMetadata(), "cameralib::CZL_BehavTargetNoiseSZL_Params",
       ECameraType::BehavTargetNoise, 6, {{0, "m_fNoiseDeltaTime"}, {5, "m_fFriction"}}},
      {CZL_BehavWaveEffect::SZL_Params::GetMetadata(), "cameralib::CZL_BehavWaveEffectSZL_Params",
       ECameraType::BehavWaveEffect, 10, {{0, "m_Waves"}, {4, "m_sAmplitudeDependency"}, {9, "m_bUpVibration"}}},
  };
  const Class* base = CZL_Behaviour::SZL_Params::GetMetadata();
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.cls->GetName(), c.name);
    EXPECT_EQ(c.cls->GetParent(), base);
    // Asserted before the names are looked up, so that the positions below stay within the list.
    ASSERT_EQ(c.cls->GetPropertyCount(), c.count);
    for (const auto& [index, property] : c.places) EXPECT_STREQ(c.cls->GetPropertyAt(index)->GetName(), property);
    auto* record = static_cast<CZL_Behaviour::SZL_Params*>(c.cls->GetInstancer()->Create());
    ASSERT_NE(record, nullptr);
    // The id is asked through the shared base type, so it has to come from the record that was
    // really created.
    EXPECT_EQ(record->GetClassID(), GetCameraTypeId(c.type));
    EXPECT_EQ(base->FindInFamily(GetCameraTypeId(c.type).ToUInt64()), c.cls) << "camera files choose it by id";
    // Whatever an instancer creates is given back to it, not deleted directly.
    c.cls->GetInstancer()->Destroy(record);
  }
  const Class* vibration = CZL_BehavVibration::SZL_Params::GetMetadata();
  // The two springs are one property with two elements, which is why this class counts three
  // properties and not four.
  EXPECT_EQ(vibration->GetPropertyAt(0)->GetCount(), 2) << "two springs";
  const Class* wave = CZL_BehavWaveEffect::Wave::GetMetadata();
  EXPECT_STREQ(wave->GetName(), "CZL_BehavWaveEffectWave");
  // A wave has neither an instancer nor a parent: it lives as an element of the record's array and
  // is not created by itself through its class.
  EXPECT_EQ(wave->GetInstancer(), nullptr);
  EXPECT_EQ(wave->GetParent(), nullptr);
}

class ShakeRecordFile : public xmltest::XmlFolderTest {
 protected:
  // Parses the text and builds a record of type P from its root element. The cast holds because
  // P's own class is what the reader is given. The result is null if the parsing failed, so
  // callers assert on it first; otherwise the caller must pass it to Destroy.
  template <class P>
  P* Read(const std::string& element) {
    CZL_XmlDoc* doc = Parse("Data/Cameras/Shake.xml", element);
    if (doc == nullptr) return nullptr;
    XmlMetadataReader reader;
    return static_cast<P*>(reader.ReadElement(doc->GetRoot(), nullptr, P::GetMetadata()));
  }
  template <class P>
  void Destroy(P* record) {
    P::GetMetadata()->GetInstancer()->Destroy(record);
  }
};

// The elements carry no attributes and no children, so each value checked here can only be a
// default. Changing a default in a record changes what existing camera files mean wherever they
// leave that property out.
TEST_F(ShakeRecordFile, ElementsWithoutPropertiesKeepTheTablesDefaults) {
  auto* landing = Read<CZL_BehavLandingShake::SZL_Params>("<Landing/>");
  ASSERT_NE(landing, nullptr);
  EXPECT_EQ(landing->m_uiNumShakes, 4);
  EXPECT_FLOAT_EQ(landing->m_vMaxPerturbation.y, 2.0f);
  EXPECT_FLOAT_EQ(landing->m_fDamping, 0.5f);
  EXPECT_TRUE(landing->m_bEnabled);
  Destroy(landing);

  auto* shake = Read<CZL_BehavShake::SZL_Params>("<Shake/>");
  ASSERT_NE(shake, nullptr);
  EXPECT_EQ(shake->m_sNoiseConfig.m_eVibrationType, eWave);
  EXPECT_TRUE(shake->m_sNoiseConfig.m_bUseGameTime);
  EXPECT_FLOAT_EQ(shake->m_vMaxShift.y, 0.1f);
  EXPECT_EQ(shake->m_eCombineOperation, eAdditive);
  EXPECT_FLOAT_EQ(shake->m_sAmplitudeDependency.m_fInputEnd, 1.0f);
  Destroy(shake);

  auto* noise = Read<CZL_BehavTargetNoise::SZL_Params>("<Noise/>");
  ASSERT_NE(noise, nullptr);
  EXPECT_FLOAT_EQ(noise->m_fNoiseDeltaTime, 0.8f);
  EXPECT_FLOAT_EQ(noise->m_fFriction, 0.03f);
  Destroy(noise);

  auto* shaker = Read<CZL_BehavProximityShaker::SZL_Params>("<Shaker/>");
  ASSERT_NE(shaker, nullptr);
  EXPECT_EQ(shaker->m_ShakeType, Vibrate);
  EXPECT_FLOAT_EQ(shaker->m_fTouchDistance, 8.0f);
  EXPECT_FLOAT_EQ(shaker->m_fBlurMaxVelocity, 0.1f);
  Destroy(shaker);
}

// Plain values come from attributes, and a nested record from a child element named after the
// member. Enumerations are written by the name of their value.
TEST_F(ShakeRecordFile, NestedRecordsArraysAndEnumerationsReadByName) {
  auto* shake = Read<CZL_BehavShake::SZL_Params>(
      "<Shake m_eCombineOperation=\"eDirectEffect\" m_vMaxShift=\"0.1,0.2,0.3\">"
      "<m_sNoiseConfig m_eVibrationType=\"eWhiteNoise\" m_bUseGameTime=\"0\"/>"
      "<m_sAmplitudeDependency m_sInputName=\"Speed\" m_fInputEnd=\"30\"/>"
      "</Shake>");
  ASSERT_NE(shake, nullptr);
  EXPECT_EQ(shake->m_eCombineOperation, eDirectEffect);
  EXPECT_EQ(shake->m_sNoiseConfig.m_eVibrationType, eWhiteNoise);
  // The default is true, so this fails if the attribute of the nested element is ignored.
  EXPECT_FALSE(shake->m_sNoiseConfig.m_bUseGameTime);
  EXPECT_STREQ(shake->m_sAmplitudeDependency.m_sInputName.c_str(), "Speed");
  EXPECT_FLOAT_EQ(shake->m_sAmplitudeDependency.m_fInputEnd, 30.0f);
  EXPECT_TRUE(shake->m_sFrequencyDependency.m_sInputName.IsEmpty());
  EXPECT_FLOAT_EQ(shake->m_vMaxShift.z, 0.3f);
  Destroy(shake);

  // In an array attribute a semicolon parts the elements and commas part the components, so the
  // second spring is 20, 0.3, 1.
  auto* vibration = Read<CZL_BehavVibration::SZL_Params>("<Vibration vSpring=\"30,0.4,2;20,0.3,1\" fMaxVibTime=\"1.5\"/>");
  ASSERT_NE(vibration, nullptr);
  EXPECT_FLOAT_EQ(vibration->vSpring[0].x, 30.0f);
  EXPECT_FLOAT_EQ(vibration->vSpring[1].y, 0.3f);
  EXPECT_FLOAT_EQ(vibration->fMaxVibTime, 1.5f);
  Destroy(vibration);

  // For an array that can grow, each repeated child element appends one entry, in the order of the
  // file. An empty element still adds one.
  auto* wave = Read<CZL_BehavWaveEffect::SZL_Params>(
      "<Wave><m_Waves m_fFrequency=\"2\"/><m_Waves/>"
      "<m_sAmplitudeDependency m_sInputName=\"Speed\"/><m_sAmplitudeDependency m_MixMode=\"eAnd\"/></Wave>");
  ASSERT_NE(wave, nullptr);
  ASSERT_EQ(wave->m_Waves.Count(), 2);
  EXPECT_FLOAT_EQ(wave->m_Waves[0].m_fFrequency, 2.0f);
  EXPECT_FLOAT_EQ(wave->m_Waves[1].m_vAmplitude.x, 1.0f) << "a wave added by the file takes the defaults";
  EXPECT_FLOAT_EQ(wave->m_Waves[1].m_fLinearity, 1.0f);
  ASSERT_EQ(wave->m_sAmplitudeDependency.Count(), 2);
  // The first entry names no mix mode and so shows the default; the second sets it.
  EXPECT_EQ(wave->m_sAmplitudeDependency[0].m_MixMode, CompoundDependencyParams::eOr);
  EXPECT_EQ(wave->m_sAmplitudeDependency[1].m_MixMode, CompoundDependencyParams::eAnd);
  Destroy(wave);
}

TEST_F(ShakeRecordFile, TheWaveRecordsEditorActionsAddADefaultWaveAndRemoveTheLast) {
  const KIV::Metadata::ActionContainerBase* actions = CZL_BehavWaveEffect::SZL_Params::GetMetadata()->GetActionContainer();
  ASSERT_NE(actions, nullptr);
  const KIV::Metadata::Action* add = actions->FindAction("AddWave");
  const KIV::Metadata::Action* remove = actions->FindAction("RemoveWave");
  ASSERT_NE(add, nullptr);
  ASSERT_NE(remove, nullptr);

  // The file's wave has a frequency of 3 and a phase of 0.5, both unlike the defaults. An action
  // that copied the last wave instead of adding a default one would be caught below.
  auto* wave = Read<CZL_BehavWaveEffect::SZL_Params>("<Wave><m_Waves m_fFrequency=\"3\" m_fPhase=\"0.5\"/></Wave>");
  ASSERT_NE(wave, nullptr);
  ASSERT_TRUE(add->Invoke(wave));
  ASSERT_EQ(wave->m_Waves.Count(), 2);
  // This refers into the array, so it must not be used once the remove action has run.
  const CZL_BehavWaveEffect::Wave& added = wave->m_Waves[1];
  EXPECT_FLOAT_EQ(added.m_vAmplitude.x, 1.0f);
  EXPECT_FLOAT_EQ(added.m_vAmplitude.z, 1.0f);
  EXPECT_FLOAT_EQ(added.m_fPhase, 0.0f);
  EXPECT_FLOAT_EQ(added.m_fFrequency, 1.0f);
  EXPECT_FLOAT_EQ(added.m_fLinearity, 1.0f);
  // The added wave goes first, then the file's own. The third call finds the array empty and must
  // still report success.
  ASSERT_TRUE(remove->Invoke(wave));
  ASSERT_TRUE(remove->Invoke(wave));
  EXPECT_EQ(wave->m_Waves.Count(), 0) << "the file's own wave went second";
  ASSERT_TRUE(remove->Invoke(wave));
  EXPECT_EQ(wave->m_Waves.Count(), 0) << "nothing to remove is no fault";
  Destroy(wave);
}

// ---- the noise function -------------------------------------------------------------------------------

class NoiseFunctionTest : public ::testing::Test {
 protected:
  // n steps of dt on the game clock; the last value.
  float Run(CZL_NoiseFunction& noise, float frequency, float dt, int n) {
    // Sets only the game step, so a function on the real clock would not be moved by it. The step
    // stays in the context after the call. The function comes in by reference because its time
    // must carry over to the next call; with n at 0 the result is 0.
    context.m_fTimeStep = dt;
    float value = 0.0f;
    for (int i = 0; i < n; ++i) value = noise.Evaluate(context, frequency);
    return value;
  }
  // The other parameters keep their defaults, including the use of the game clock.
  static CZL_NoiseFunction Of(EZL_VibrationType type) {
    CZL_NoiseFunction::SZL_Params params;
    params.m_eVibrationType = type;
    return CZL_NoiseFunction(params);
  }
  SZL_CameraData context;
};

TEST_F(NoiseFunctionTest, PerlinNoiseAndUnknownTypesGiveZero) {
  // The cast lets the loop try numbers that name no type. The time moves on through 100
  // evaluations, so the zero is not just a starting value.
  for (int type : {4, 0, 6, -1}) {
    CZL_NoiseFunction noise = Of(static_cast<EZL_VibrationType>(type));
    for (int i = 0; i < 100; ++i) EXPECT_FLOAT_EQ(Run(noise, 3.0f, 0.01f, 1), 0.0f) << type;
  }
}

TEST_F(NoiseFunctionTest, WhiteNoiseHoldsEachValueForAWholePhaseAndDrawsWithinRange) {
  CZL_NoiseFunction noise = Of(eWhiteNoise);
  // Steps of 0.5 and 0.125 at a frequency of 2 are exact in binary, so the phase lands on whole
  // numbers without drift through all 2000 rounds. With steps such as 0.1 the draws could slip by
  // a step.
  float held = Run(noise, 2.0f, 0.5f, 1);  // phase 1: the first draw
  int changes = 0;
  for (int i = 0; i < 2000; ++i) {
    // Within a whole phase (half a second at frequency 2) the value stays.
    const float inside = Run(noise, 2.0f, 0.125f, 3);
    EXPECT_FLOAT_EQ(inside, held);
    // Three steps brought the phase on by 0.75; this fourth completes the whole and draws anew.
    const float next = Run(noise, 2.0f, 0.125f, 1);
    EXPECT_GE(next, -1.0f);
    EXPECT_LT(next, 0.9998f);
    if (next != held) ++changes;
    held = next;
  }
  // Two draws in a row may happen to be equal, so fewer than 2000 changes are allowed.
  EXPECT_GT(changes, 1900) << "a new value each half second";
}

TEST_F(NoiseFunctionTest, SawToothAndTriangleRampAlikeAndTheWaveIsTheCosineOfThePhase) {
  CZL_NoiseFunction saw = Of(eSawTooth);
  CZL_NoiseFunction triangle = Of(eTriangular);
  CZL_NoiseFunction wave = Of(eWave);
  for (int i = 1; i <= 50; ++i) {
    // Each function keeps its own time, so the three stay in step only because each is run once
    // per round. At i = 12 the phase is 0.05 x 12 x 1.7 = 1.02 and the ramp gives 0.02.
    const float a = Run(saw, 1.7f, 0.05f, 1);
    EXPECT_FLOAT_EQ(a, Run(triangle, 1.7f, 0.05f, 1));
    EXPECT_GE(a, 0.0f);
    EXPECT_LT(a, 1.0f);
    // The wave takes the phase directly as radians, with no factor of two pi, so its period is
    // about 6.28 phases where the ramp's is 1.
    EXPECT_NEAR(Run(wave, 1.7f, 0.05f, 1), std::cos(0.05f * i * 1.7f), 1e-4f);
  }
  CZL_NoiseFunction fresh;
  EXPECT_EQ(fresh.GetParams().m_eVibrationType, eWave) << "the default function is the wave";
}

TEST_F(NoiseFunctionTest, ANegativeStepMovesTheTimeAndThePhaseBack) {
  CZL_NoiseFunction saw = Of(eSawTooth);
  Run(saw, 1.0f, 0.3f, 1);
  EXPECT_NEAR(Run(saw, 1.0f, 0.3f, 1), 0.6f, 1e-6f);
  EXPECT_NEAR(Run(saw, 1.0f, -0.2f, 1), 0.4f, 1e-6f);
  // The time goes from 0.4 to -0.1, and the ramp gives -0.1 + 1 = 0.9. A plain remainder would
  // keep the sign and give -0.1.
  EXPECT_NEAR(Run(saw, 1.0f, -0.5f, 1), 0.9f, 1e-6f) << "below 0 the ramp wraps";
  // Only the value wraps; the time itself stays negative.
  EXPECT_NEAR(saw.GetTime(), -0.1f, 1e-6f);

  CZL_NoiseFunction real = Of(eSawTooth);
  CZL_NoiseFunction::SZL_Params params;
  params.m_eVibrationType = eSawTooth;
  params.m_bUseGameTime = false;
  real = CZL_NoiseFunction(params);
  context.m_fRealTimeStep = 0.25f;
  // With the game step at 0, the 0.25 can only have come from the real step.
  context.m_fTimeStep = 0.0f;
  EXPECT_FLOAT_EQ(real.Evaluate(context, 1.0f), 0.25f) << "on the real clock";
}

TEST_F(NoiseFunctionTest, ShapingRaisesTheMagnitudeAndKeepsTheSign) {
  // Saw tooth at frequency 1: the value equals the time; a wave gives negative values.
  CZL_NoiseFunction a = Of(eSawTooth), b = Of(eSawTooth);
  context.m_fTimeStep = 0.5f;
  // An exponent of 1 leaves the value as it is, so both give 0.5 x 3 = 1.5. Two functions are
  // needed because an evaluation moves its function's time on.
  EXPECT_FLOAT_EQ(a.EvaluateShaped(context, 1.0f, 3.0f, 1.0f), b.EvaluateScaled(context, 1.0f, 3.0f));
  CZL_NoiseFunction wave = Of(eWave);
  context.m_fTimeStep = 2.0943951f;  // cos = -0.5
  // The magnitude 0.5 is squared to 0.25, the minus sign is put back, and the amplitude 4 makes it
  // -1. Squaring the signed value would give +1 instead.
  EXPECT_NEAR(wave.EvaluateShaped(context, 1.0f, 4.0f, 2.0f), -0.25f * 4.0f, 1e-5f);
}

}  // namespace shakerecords_tests
