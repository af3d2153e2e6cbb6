// The photo mode's extra effect: the chosen look-up texture and vignetting preset over the view, the
// camera's own values for an index out of range, and the textures handed to the category manager.
#include <gtest/gtest.h>

#include "cameralib/AfxCategories.h"
#include "cameralib/CameraData.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/race/PhotoModeExtraEffectBehaviour.h"
#include "kiv/core/Hash.h"

namespace photo_mode_effect_tests {

using namespace cameralib;
using Vignetting = RenderLib::VignettingRenderSection::VignettingParams;

// The record is a member, so it is still alive when the destructor's body hands the behaviour back
// to the factory that made it. The effect pointer is a second view of that same object and is not
// released on its own.
struct PhotoEffect {
  PhotoEffect() {
    record.m_PresetClutTextures.PushBack(KIV::GString("sepia.dds"));
    // An empty name still counts as a preset, hence the count of 2 in the test below, but choosing
    // it writes neither texture nor weight.
    record.m_PresetClutTextures.PushBack(KIV::GString(""));
    Vignetting round;
    round.VignettingActive = true;
    round.Start = 0.25f;
    record.m_VignetingPresets.PushBack(round);
    made = CZL_BehaviourFactory::Instance()->Create(&record);
    effect = dynamic_cast<PhotoModeExtraEffectBehaviour*>(made);
    // What the camera's category set.
    context.m_AfterEffects.Bloom.CLUT.CLUTTexture = "category.dds";
    context.m_AfterEffects.Bloom.CLUT.FirstTextureWeight = 0.4f;
    // The values set here differ from what the presets give (weight 0.4 against 1, start -0.1
    // against 0.25), so a field left alone can be told from one overwritten.
    context.m_AfterEffects.Vignetting.Start = -0.1f;
  }
  ~PhotoEffect() { CZL_BehaviourFactory::Instance()->Destroy(made); }
  PhotoModeExtraEffectBehaviour::SZL_Params record;
  CZL_Behaviour* made = nullptr;
  PhotoModeExtraEffectBehaviour* effect = nullptr;
  SZL_CameraData context;
};

TEST(PhotoModeExtraEffect, TheChosenPresetsLieOverTheViewAndOthersLeaveTheCamerasValues) {
  struct Case {
    const char* name;
    int clut;
    int vignetting;
    const char* texture;
    float weight;
    bool active;
    float start;
  } cases[] = {
      {"first presets", 0, 0, "sepia.dds", 1.0f, true, 0.25f},
      {"empty texture name", 1, 0, "category.dds", 0.4f, true, 0.25f},
      {"out of range", 2, 1, "category.dds", 0.4f, false, -0.1f},
      {"negative", -1, -1, "category.dds", 0.4f, false, -0.1f},
  };
  for (const Case& c : cases) {
    // Update writes into the context, so each case needs a fresh one: the "sepia.dds" left by the
    // first row would otherwise stand where the second expects "category.dds".
    PhotoEffect f;
    ASSERT_NE(f.effect, nullptr) << "the game's behaviour factory makes it";
    EXPECT_EQ(f.effect->GetClutPresetCount(), 2);
    EXPECT_EQ(f.effect->GetVignettingPresetCount(), 1);
    f.effect->SetClutPreset(c.clut);
    f.effect->SetVignettingPreset(c.vignetting);
    f.effect->Update(f.context);
    EXPECT_STREQ(f.context.m_AfterEffects.Bloom.CLUT.CLUTTexture.c_str(), c.texture) << c.name;
    EXPECT_FLOAT_EQ(f.context.m_AfterEffects.Bloom.CLUT.FirstTextureWeight, c.weight) << c.name;
    EXPECT_EQ(f.context.m_AfterEffects.Vignetting.VignettingActive, c.active) << c.name;
    EXPECT_FLOAT_EQ(f.context.m_AfterEffects.Vignetting.Start, c.start) << c.name;
  }
}

TEST(PhotoModeExtraEffect, BindingHandsEveryTextureToTheCategoriesOnceInOrder) {
  PhotoEffect f;
  f.record.m_PresetClutTextures.PushBack(KIV::GString("sepia.dds"));
  CZL_AfxCategoryMng categories;
  categories.AddClutTextureId(KIV::Hash64("track.dds"));
  f.effect->BindAfxCategory(categories);
  // The second call must add nothing. The record lists sepia, the empty name and sepia again;
  // together with the track's own id that leaves three different ids.
  f.effect->BindAfxCategory(categories);
  const KIV::CGrowableArray<KIV::uint64>& ids = categories.GetClutTextureIds();
  ASSERT_EQ(ids.Count(), 3) << "the track's, the sepia one once, and the empty name's";
  // Strictly rising ids rule out duplicates as well as a wrong order. The order is that of the
  // hash values, not of the record, so the two names are searched for rather than expected at
  // fixed places.
  EXPECT_LT(ids[0], ids[1]);
  EXPECT_LT(ids[1], ids[2]);
  bool empty = false, sepia = false;
  for (KIV::uint64 id : ids) {
    empty = empty || id == KIV::kEmptyNameHash64;
    sepia = sepia || id == KIV::Hash64("sepia.dds");
  }
  EXPECT_TRUE(empty && sepia);
}

}  // namespace photo_mode_effect_tests
