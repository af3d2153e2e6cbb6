// The correction behaviour that scales or shifts after-effect numbers by a multiplier, and the modifier
// that blends a category into the view.
#include <gtest/gtest.h>

#include <string>

#include "cameralib/AfxCategories.h"
#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/afx/AfxBehaviours.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/Property.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace afx_behaviours_tests {

using namespace cameralib;
using Correction = CZL_AfxCorrectionBehaviour;

// Builds a parameter for Dof.Intensity and sets only the name, the two multipliers and the two
// bounds. The delta and the no-clamp flag keep their defaults, 0 and false, so a test that needs
// them sets them on the result.
Correction::SZL_Params::Parameter DofIntensity(float minMultiplier, float maxMultiplier, float minValue,
                                               float maxValue) {
  Correction::SZL_Params::Parameter p;
  p.m_szParameterName = "Dof.Intensity";
  p.m_fMinMultiplier = minMultiplier;
  p.m_fMaxMultiplier = maxMultiplier;
  p.m_fMinValue = minValue;
  p.m_fMaxValue = maxValue;
  return p;
}

// One update of a behaviour over the record with the intensity at start and the multiplier m.
float Corrected(Correction::SZL_Params& record, float start, float m) {
  // A new behaviour for each call, so no multiplier is carried over from an earlier one. The
  // behaviour writes the multiplier it used back into the record, which is why the record is
  // passed as non-const and must outlive it.
  Correction behaviour;
  behaviour.SetParams(&record);
  SZL_CameraData context;
  behaviour.Activate(context);
  behaviour.SetNormalizedMultiplier(m);
  // Written after Activate, so the number that Update corrects is exactly start.
  context.m_AfterEffects.Dof.Intensity = start;
  behaviour.Update(context);
  return context.m_AfterEffects.Dof.Intensity;
}

TEST(AfxCorrection, ScalesAndClampsOrMovesTowardsTheValuesByTheMultiplier) {
  // The multiplier picks a factor between 1 and one of the two limits: above 0 towards the
  // maximum, below 0 towards the minimum. With limits 0.5 and 2, m = 0.5 gives the factor 1.5 and
  // 3 becomes 4.5, while m = -1 gives 0.5 and 1.5. The last case reaches 8 * 2 = 16 and is clamped
  // to the upper value 10.
  Correction::SZL_Params scaling;
  scaling.m_aParameters.PushBack(DofIntensity(0.5f, 2.0f, 0.0f, 10.0f));
  struct Case {
    float start, m, expected;
  } cases[] = {{3.0f, 1.0f, 6.0f}, {3.0f, -1.0f, 1.5f}, {3.0f, 0.5f, 4.5f}, {3.0f, 0.0f, 3.0f}, {8.0f, 1.0f, 10.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Corrected(scaling, c.start, c.m), c.expected) << c.start << " " << c.m;

  Correction::SZL_Params noClamp;
  // In no-clamp mode the two values are the ends to move towards, and the multiplier is the share
  // of the way: 4 + 0.25 * (8 - 4) = 5, and 4 + 0.5 * (0 - 4) = 2. Scaling by 0.9 to 1.1 would
  // keep the result between 3.6 and 4.4, so these numbers tell the two modes apart.
  Correction::SZL_Params::Parameter p = DofIntensity(0.9f, 1.1f, 0.0f, 8.0f);
  p.m_bNoClampMode = true;
  noClamp.m_aParameters.PushBack(p);
  EXPECT_FLOAT_EQ(Corrected(noClamp, 4.0f, 0.25f), 5.0f);
  EXPECT_FLOAT_EQ(Corrected(noClamp, 4.0f, -0.5f), 2.0f) << "towards the minimum";
  // A multiplier of 0 moves towards neither end, so the result shows the delta alone: 4 + 2 = 6.
  noClamp.m_aParameters[0].m_fDelta = 2.0f;
  EXPECT_FLOAT_EQ(Corrected(noClamp, 4.0f, 0.0f), 6.0f) << "the delta is added first";
}

TEST(AfxCorrection, OnlyPathsToARealResolve) {
  // A path must name a group and a number inside it. A flag, a group alone, an unknown name at
  // either level and a path that goes on past the number are all refused with a negative offset.
  struct Case {
    const char* path;
    bool resolves;
  } cases[] = {{"Dof.Intensity", true},      {"MotionBlur.TargetModeSpeed", false}, {"Dof", false},
               {"Dof.Nothing", false},       {"Nothing.Intensity", false},           {"", false},
               {"Dof.Intensity.More", false}, {"m_Id", false}};
  for (const Case& c : cases) EXPECT_EQ(Correction::ResolvePath(c.path) >= 0, c.resolves) << c.path;

  // A path that does not resolve leaves everything as it was, also a flag it names.
  Correction::SZL_Params record;
  // With multipliers and bounds of 0, a correction that was applied after all would turn its
  // target into 0. The flag is set to true below, so such a write would show.
  Correction::SZL_Params::Parameter flag = DofIntensity(0.0f, 0.0f, 0.0f, 0.0f);
  flag.m_szParameterName = "MotionBlur.TargetModeSpeed";
  record.m_aParameters.PushBack(flag);
  Correction behaviour;
  behaviour.SetParams(&record);
  SZL_CameraData context;
  behaviour.Activate(context);
  // An unresolved parameter still has its place in the offsets, marked by -1, so offsets and
  // parameters share the same index.
  EXPECT_EQ(behaviour.GetOffset(0), -1);
  context.m_AfterEffects.MotionBlur.TargetModeSpeed = true;
  // The copy is taken after the flag is set and before Update, so it is the exact state that
  // Update has to leave alone.
  const RenderLib::CZL_AfterEffectsConfig before = context.m_AfterEffects;
  behaviour.SetOverride(1.0f);
  behaviour.Update(context);
  EXPECT_TRUE(context.m_AfterEffects.MotionBlur.TargetModeSpeed);
  EXPECT_EQ(context.m_AfterEffects.Dof.Intensity, before.Dof.Intensity);
}

// The value source is the address of a function without arguments, so the value lives in a global
// that the test can change between two updates.
float g_brightness = 0.5f;
float Brightness() { return g_brightness; }

TEST(AfxCorrection, TheMultiplierComesFromTheOverrideElseTheGamesValue) {
  Correction::SZL_Params record;
  record.m_aParameters.PushBack(DofIntensity(0.5f, 2.0f, 0.0f, 10.0f));
  record.m_pValueSource = &Brightness;
  Correction behaviour;
  behaviour.SetParams(&record);
  SZL_CameraData context;
  behaviour.Activate(context);
  // No override is set yet, so the source's 0.5 is used: the factor is 1 + 0.5 * (2 - 1) = 1.5,
  // and 2 becomes 3.
  context.m_AfterEffects.Dof.Intensity = 2.0f;
  behaviour.Update(context);
  EXPECT_FLOAT_EQ(record.m_fCurrNormalizedMultiplier, 0.5f) << "the brightness option";
  EXPECT_FLOAT_EQ(context.m_AfterEffects.Dof.Intensity, 3.0f);
  // An override of 0 is a real override and not the same as having none. It is kept in the
  // behaviour until the next Update copies it into the record.
  behaviour.SetNormalizedMultiplier(0.0f);
  EXPECT_FLOAT_EQ(record.m_fCurrNormalizedMultiplier, 0.5f) << "the record changes on the next update";
  behaviour.Update(context);
  EXPECT_EQ(record.m_fCurrNormalizedMultiplier, 0.0f);
  // The source now differs from the override, so falling back to it would show as 1 in the record
  // instead of 0.
  g_brightness = 1.0f;
  behaviour.Update(context);
  EXPECT_EQ(record.m_fCurrNormalizedMultiplier, 0.0f) << "the override stays";
  EXPECT_TRUE(behaviour.HasOverride());
}

// Reads records from XML through their metadata and owns them until the end of the test, so the
// tests use plain pointers and never free them.
class AfxRecordFile : public xmltest::XmlFolderTest {
 protected:
  // P's metadata tells the reader which class to fill, and the cast relies on the same class. The
  // result is null when the text does not parse or no record is made, so callers check it before
  // use.
  template <class P>
  P* Read(const std::string& element) {
    CZL_XmlDoc* doc = Parse("Data/Cameras/Afx.xml", "<?xml version=\"1.0\"?>\n" + element);
    if (doc == nullptr) return nullptr;
    XmlMetadataReader reader;
    auto* record = static_cast<P*>(reader.ReadElement(doc->GetRoot(), nullptr, P::GetMetadata()));
    if (record != nullptr) m_made.push_back({record, P::GetMetadata()});
    return record;
  }
  // The records are held as untyped pointers, so each one is destroyed by the instancer of the
  // class stored with it. This also runs after a failed ASSERT has left the test body early.
  void TearDown() override {
    for (auto& [record, cls] : m_made) cls->GetInstancer()->Destroy(record);
    XmlFolderTest::TearDown();
  }
  std::vector<std::pair<void*, const KIV::Metadata::Class*>> m_made;
};

TEST_F(AfxRecordFile, TheCorrectionRecordReadsAndNewParametersTakeTheirDefaults) {
  // The second parameter gives just a name, and that name does not resolve. It shows both the
  // defaults of a new array element and what a bad path does next to a good one.
  auto* record = Read<Correction::SZL_Params>(
      "<AfxCorrectionBehaviour m_fNormalizedStep=\"0.1\">"
      "<m_aParameters m_szParameterName=\"Dof.Intensity\" m_fMaxMultiplier=\"2\"/>"
      "<m_aParameters m_szParameterName=\"BloomParams.Nothing\"/>"
      "</AfxCorrectionBehaviour>");
  ASSERT_NE(record, nullptr);
  EXPECT_FLOAT_EQ(record->m_fNormalizedStep, 0.1f);
  EXPECT_EQ(record->m_fCurrNormalizedMultiplier, 0.0f);
  ASSERT_EQ(record->m_aParameters.Count(), 2);
  EXPECT_FLOAT_EQ(record->m_aParameters[0].m_fMaxMultiplier, 2.0f);
  const Correction::SZL_Params::Parameter& fresh = record->m_aParameters[1];
  EXPECT_FLOAT_EQ(fresh.m_fMinMultiplier, 0.9f);
  EXPECT_FLOAT_EQ(fresh.m_fMaxMultiplier, 1.1f);
  // Bounds this wide leave ordinary values unclamped when a file gives no limits.
  EXPECT_FLOAT_EQ(fresh.m_fMinValue, -999999.0f);
  EXPECT_FLOAT_EQ(fresh.m_fMaxValue, 999999.0f);
  EXPECT_FALSE(fresh.m_bNoClampMode);
  EXPECT_EQ(fresh.m_fDelta, 0.0f);

  // The factory chooses the behaviour class from the record's class, which the cast checks. What
  // it creates goes back to it through Destroy, while the record stays with the fixture and
  // outlives the behaviour.
  CZL_Behaviour* made = CZL_BehaviourFactory::Instance()->Create(record);
  auto* correction = dynamic_cast<Correction*>(made);
  ASSERT_NE(correction, nullptr);
  SZL_CameraData context;
  correction->Activate(context);
  // One bad path does not stop the others: the first parameter has a real offset and the second
  // has -1.
  EXPECT_GE(correction->GetOffset(0), 0);
  EXPECT_EQ(correction->GetOffset(1), -1);
  CZL_BehaviourFactory::Instance()->Destroy(made);
}

// A rider whose one state variable reads 0.5.
class HalfVar : public BaseStateVar {
 public:
  HalfVar() : BaseStateVar(CObjectId("Wetness")) {}
  // The source is ignored, so the dependency's input is a constant and the expected weights can be
  // worked out by hand.
  float GetValue(const CZL_FunctionalDependencySource&) const override { return 0.5f; }
};
class WetRider : public CZL_BaseTarget {
 public:
  // Registers the address of its own member, which is already constructed when the constructor
  // body runs and lives as long as the rider.
  WetRider() { AddStateVar(&m_Var); }
  HalfVar m_Var;
};

TEST(AfxModifier, BlendsItsCategoryByTheControlAndItsDependencies) {
  CZL_AfxCategoryMng categories;
  CZL_AfxCategory* noir = categories.AddCategory("Noir");
  ASSERT_NE(noir, nullptr);
  noir->InitVariants();
  int index = -1;
  bool isRecord = false;
  // The index found for the group is also the slot of its nested value set, so it leads straight
  // to the set that takes the text value.
  ASSERT_NE(noir->GetContent().FindProperty("Dof", &index, &isRecord), nullptr);
  ASSERT_TRUE(noir->GetParamsVariant(index)->SetValueTextByName("Intensity", "8"));

  // The category holds the intensity 8 and the view starts at 0, so the result is 8 times the
  // weight: 4 at 0.5 and 8 at 1. Forcing the full effect passes over the 0.5 from the rider, and a
  // disabled effect has weight 0 and leaves the view at 0.
  struct Case {
    bool force, enabled;
    float weight, intensity;
  } cases[] = {{false, true, 0.5f, 4.0f}, {true, true, 1.0f, 8.0f}, {false, false, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    CZL_AfxModifier::SZL_Params record;
    record.m_sAfxCategory = "Noir";
    record.m_sInputConfig.m_fDefaultValue = 1.0f;  // the control at rest gives 1
    record.m_ForceFullEffect = c.force;
    record.m_bNoirEffectEnabled = c.enabled;
    CompoundDependencyParams wet;
    // Must match the id of the rider's state variable, since the dependency finds its input by
    // name. Combined with the control's 1, the variable's 0.5 becomes the weight.
    wet.m_sInputName = "Wetness";
    wet.m_MixMode = CompoundDependencyParams::eAnd;
    record.m_sDependency.PushBack(wet);

    CZL_AfxModifier modifier;
    modifier.SetParams(&record);
    // Binding looks the category up by the record's name, so the record is set first. It also
    // marks the category as driven by a modifier, which the check below reads.
    modifier.BindAfxCategory(categories);
    ASSERT_EQ(modifier.GetCategory(), noir);
    EXPECT_TRUE(noir->IsDrivenByModifier());
    EXPECT_EQ(modifier.GetDependencyCount(), 1);
    WetRider rider;
    SZL_CameraData context;
    context.m_pTarget = &rider;
    modifier.Activate(context);
    // Reset after Activate, so the blend starts from 0 whatever activation did to the view.
    context.m_AfterEffects.Dof.Intensity = 0.0f;
    modifier.Update(context);
    EXPECT_FLOAT_EQ(modifier.GetLastWeight(), c.weight) << c.force << c.enabled;
    EXPECT_FLOAT_EQ(context.m_AfterEffects.Dof.Intensity, c.intensity) << c.force << c.enabled;
  }

  // The manager holds no category of this name, so binding finds nothing. Activate and Update must
  // still be callable, here even without a target being set in the context.
  CZL_AfxModifier::SZL_Params missing;
  missing.m_sAfxCategory = "Sepia";
  CZL_AfxModifier inert;
  inert.SetParams(&missing);
  inert.BindAfxCategory(categories);
  SZL_CameraData context;
  context.m_AfterEffects.Dof.Intensity = 3.0f;
  inert.Activate(context);
  inert.Update(context);
  EXPECT_EQ(inert.GetCategory(), nullptr);
  EXPECT_FLOAT_EQ(context.m_AfterEffects.Dof.Intensity, 3.0f) << "a category that is not found leaves it inert";
}

}  // namespace afx_behaviours_tests
