// After-effect categories: values resolved down the parent chain, the manager's prefixed lookup,
// and the colour look-up keys along the track blended by position.
#include <gtest/gtest.h>

#include <string>

#include "cameralib/AfxCategories.h"
#include "cameralib/AfxSplineSamples.h"
#include "kiv/meta/Class.h"
#include "renderlib/afx/ZL_Bloom.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace afx_category_tests {

using cameralib::AfxSplineSampleKey;
using cameralib::BlendSplineSampleKeys;
using cameralib::CZL_AfxCategory;
using cameralib::CZL_AfxCategoryMng;
using RenderLib::CZL_AfterEffectsConfig;

// Sets a value of one group of the category's own content.
void SetGroupValue(CZL_AfxCategory& category, const char* group, const char* name, const char* value) {
  // FindProperty fills in the slot of the group, and the nested set of that group has the same
  // index. A failed ASSERT leaves this helper but not the calling test, which then goes on without
  // the value.
  int index = -1;
  bool isRecord = false;
  ASSERT_NE(category.GetContent().FindProperty(group, &index, &isRecord), nullptr) << group;
  cameralib::CZL_VariantParamsSet* set = category.GetParamsVariant(index);
  ASSERT_NE(set, nullptr) << group;
  // The value is given as text, as it would stand in a file, and the set converts it to the type
  // of the property.
  ASSERT_TRUE(set->SetValueTextByName(name, value)) << name;
}

TEST(AfxCategories, EveryGroupHasANestedSet) {
  // A new category already has its nested sets, so values can be set without any loading.
  CZL_AfxCategory category(CObjectId("Chase"));
  const auto* cls = CZL_AfterEffectsConfig::GetMetadata();
  ASSERT_EQ(category.GetContent().GetClass(), cls);
  // One slot for each group of the configuration. A group added to or removed from the
  // configuration changes this number and the loop below.
  ASSERT_EQ(category.GetContent().GetSlotCount(), 15);
  for (int i = 0; i < 15; ++i) {
    ASSERT_EQ(category.GetContent().GetChildCount(i), 1) << i;
    // The set must have the class of the property it stands for, otherwise its values would be
    // applied to the wrong kind of group.
    EXPECT_EQ(category.GetParamsVariant(i)->GetClass(), category.GetContent().GetProperty(i)->GetClass()) << i;
  }
  // The slots run from 0 to 14, so 15 is the first index out of range and gives null.
  EXPECT_EQ(category.GetParamsVariant(15), nullptr);
  EXPECT_EQ(category.FindClut(), nullptr);
}

TEST(AfxCategories, ResolveDownTheParentChain) {
  CZL_AfxCategoryMng manager;
  CZL_AfxCategory* root = manager.AddCategory("Root");
  CZL_AfxCategory* tv = manager.AddCategory("TV", root);
  CZL_AfxCategory* heli = manager.AddCategory("Heli", tv);
  SetGroupValue(*tv, "Haze", "NearStrength", "0.7");
  SetGroupValue(*tv, "Haze", "FarDist", "250");
  SetGroupValue(*heli, "Haze", "FarDist", "400");
  // Stores a complete configuration in each category. For Heli the chain is applied from the root
  // down: the defaults, then 0.7 and 250 from TV, then its own 400, which leaves 0.7 and 400.
  manager.ResolveAll();

  const CZL_AfterEffectsConfig defaults;
  EXPECT_TRUE(root->IsResolved());
  // Exact equality is right here, because a category without values must hold the default itself
  // and not a computed number.
  EXPECT_EQ(root->GetParams().Haze.NearStrength, defaults.Haze.NearStrength) << "no values: the defaults";
  EXPECT_EQ(root->GetParams().Haze.FarDist, defaults.Haze.FarDist);
  EXPECT_FLOAT_EQ(tv->GetParams().Haze.NearStrength, 0.7f);
  EXPECT_FLOAT_EQ(heli->GetParams().Haze.NearStrength, 0.7f) << "inherited";
  EXPECT_FLOAT_EQ(heli->GetParams().Haze.FarDist, 400.0f) << "own value over the parent's";
  EXPECT_FLOAT_EQ(tv->GetParams().Haze.FarDist, 250.0f);

  // A resolved category answers from its stored configuration.
  SetGroupValue(*heli, "Haze", "FarDist", "999");
  CZL_AfterEffectsConfig out;
  // The 999 was set after resolving and does not show: the answer is the stored 400. A value
  // changed later has no effect through this call alone.
  heli->ResolveParams(out);
  EXPECT_FLOAT_EQ(out.Haze.FarDist, 400.0f);
}

TEST(AfxCategories, ParentLoopsResolveOnceRound) {
  CZL_AfxCategoryMng manager;
  CZL_AfxCategory* a = manager.AddCategory("A");
  CZL_AfxCategory* b = manager.AddCategory("B", a);
  CZL_AfxCategory* c = manager.AddCategory("C", b);
  // A parent can be changed after creation, so the order in which categories are added does not
  // rule out loops. A walk up the parents has to notice when it comes round again, or it would
  // never end.
  a->SetParent(c);  // a -> c -> b -> a
  CZL_AfxCategory* self = manager.AddCategory("Self");
  self->SetParent(self);
  SetGroupValue(*a, "Haze", "NearStrength", "0.1");
  SetGroupValue(*b, "Haze", "NearStrength", "0.2");
  SetGroupValue(*c, "Haze", "FarDist", "123");
  CZL_AfterEffectsConfig out;
  // The walk goes c, b, a and stops before c comes up a second time. The values are then applied
  // from the far end: 0.1 from a, 0.2 from b over it, and 123 from c.
  c->ResolveParams(out);
  EXPECT_FLOAT_EQ(out.Haze.FarDist, 123.0f);
  EXPECT_FLOAT_EQ(out.Haze.NearStrength, 0.2f) << "b applies over a, c last";
  // Also covers the category that is its own parent, the shortest possible loop.
  manager.ResolveAll();
  for (int i = 0; i < manager.GetCategoryCount(); ++i) EXPECT_TRUE(manager.GetCategory(i)->IsResolved());
}

TEST(AfxCategories, CopyCategoryParamsPrefersThePrefixedName) {
  CZL_AfxCategoryMng manager;
  // The manager adds _AFX to the given prefix, so a lookup of Chase tries SampleTrack_AFXChase
  // first and the plain name after that.
  manager.SetNamePrefix("SampleTrack");
  EXPECT_STREQ(manager.GetNamePrefix(), "SampleTrack_AFX");
  SetGroupValue(*manager.AddCategory("SampleTrack_AFXChase"), "Haze", "FarDist", "111");
  SetGroupValue(*manager.AddCategory("Chase"), "Haze", "FarDist", "222");
  SetGroupValue(*manager.AddCategory("Crash"), "Haze", "FarDist", "333");
  // Long enough that a prefixed name cut to a fixed length would no longer match its category.
  const std::string longName(1500, 'n');
  SetGroupValue(*manager.AddCategory(("SampleTrack_AFX" + longName).c_str()), "Haze", "FarDist", "444");
  manager.ResolveAll();

  struct Case {
    // Chase exists under both names and the prefixed one wins with 111. Crash has just the plain
    // name and falls back to it. An empty or null name is answered with false, like an unknown
    // one.
    const char* name;
    bool found;
    float farDist;
  } cases[] = {
      {"Chase", true, 111.0f}, {"Crash", true, 333.0f}, {longName.c_str(), true, 444.0f},
      {"Missing", false, 0.0f}, {"", false, 0.0f},     {nullptr, false, 0.0f},
  };
  for (const Case& c : cases) {
    CZL_AfterEffectsConfig out;
    // The null name is replaced in the message, since a null character pointer must not be written
    // to the stream.
    EXPECT_EQ(manager.CopyCategoryParams(c.name, out), c.found) << (c.name ? c.name : "null");
    if (c.found) {
      EXPECT_FLOAT_EQ(out.Haze.FarDist, c.farDist) << c.name;
    }
  }
}

// A key at a position with its own colour look-up texture name (so that a blend towards it shows
// as the second texture and the first texture's weight, 1 - factor).
struct Key : AfxSplineSampleKey {
  // Sets directly what otherwise comes from a file and from placing the key on the spline, so the
  // blend can be tested alone. Apart from the texture name, the configuration stays as the base
  // constructor leaves it.
  Key(float position, float fade, bool forward, const char* texture)
      : AfxSplineSampleKey(CZL_AfterEffectsConfig::GetMetadata()) {
    m_fSplinePosition = position;
    m_fFadeZone = fade;
    m_bForward = forward;
    m_Params.Bloom.CLUT.CLUTTexture = texture;
  }
};


TEST(AfxSplineSamples, BlendOfTwoKeys) {
  // For keys laid along the spline the fade zone of the second key counts, and it ends at that
  // key: from 190 to 200 here. At 195 the weight of b is (195 - 190) / 10 = 0.5 and at 199 it is
  // 0.9, while at 120 and still at 190 a stands alone.
  const Key a(100.0f, 10.0f, true, "a.dds");
  const Key b(200.0f, 10.0f, true, "b.dds");
  struct Case {
    float x;
    float weightOfB;  // 0: a's configuration as it is
  } cases[] = {{120.0f, 0.0f}, {190.0f, 0.0f}, {195.0f, 0.5f}, {199.0f, 0.9f}};
  for (const Case& c : cases) {
    CZL_AfterEffectsConfig out;
    ASSERT_TRUE(BlendSplineSampleKeys(&a, &b, c.x, out)) << c.x;
    EXPECT_STREQ(out.Bloom.CLUT.CLUTTexture.c_str(), "a.dds") << c.x;
    // Without a blend the second texture must stay unset and the first keep its full weight, so
    // a's look is not mixed with anything.
    if (c.weightOfB == 0.0f) {
      EXPECT_EQ(out.Bloom.CLUT.FirstTextureWeight, 1.0f) << c.x;
      EXPECT_STREQ(out.Bloom.CLUT.CLUTSecondTexture.c_str(), "") << c.x;
    } else {
      EXPECT_NEAR(out.Bloom.CLUT.FirstTextureWeight, 1.0f - c.weightOfB, 1e-5f) << c.x;
      EXPECT_STREQ(out.Bloom.CLUT.CLUTSecondTexture.c_str(), "b.dds") << c.x;
    }
  }
  // Keys laid against the spline: b's configuration fades into a's over a's fade zone.
  const Key ra(100.0f, 10.0f, false, "a.dds");
  const Key rb(200.0f, 10.0f, false, "b.dds");
  CZL_AfterEffectsConfig out;
  ASSERT_TRUE(BlendSplineSampleKeys(&ra, &rb, 105.0f, out));
  EXPECT_STREQ(out.Bloom.CLUT.CLUTTexture.c_str(), "b.dds");
  EXPECT_NEAR(out.Bloom.CLUT.FirstTextureWeight, 0.5f, 1e-5f);

  // Two keys at one position have no stretch between them to blend over, so the call returns
  // false.
  const Key same(100.0f, 10.0f, true, "same.dds");
  EXPECT_FALSE(BlendSplineSampleKeys(&a, &same, 100.0f, out)) << "two keys at one position";
}

TEST(AfxSplineSamples, LoneKeys) {
  // For a lone key the direction decides on which side it holds fully. On the other side it fades
  // within its zone: at 105 the weight is 1 - 5 / 10 = 0.5, and at 95 it is (95 - 90) / 10 = 0.5.
  // A zone of 0 gives no result even at the key's own position.
  struct Case {
    bool before;  // the key is a (the position lies after it) or b
    bool forward;
    float fade;
    float x;
    bool result;
    float weight;  // -1: a copy of the key's configuration
  } cases[] = {
      {true, true, 10.0f, 500.0f, true, -1.0f},   // forward key behind: its configuration
      {true, false, 10.0f, 105.0f, true, 0.5f},   // against the spline: fades out after it
      {true, false, 10.0f, 80.0f, false, 0.0f},   // before its fade zone
      {true, false, 0.0f, 100.0f, false, 0.0f},   // no fade zone
      {false, true, 10.0f, 95.0f, true, 0.5f},    // forward key ahead: fades in before it
      {false, true, 10.0f, 80.0f, false, 0.0f},
      {false, false, 10.0f, 20.0f, true, -1.0f},  // against the spline: its configuration
  };
  for (const Case& c : cases) {
    const Key key(100.0f, c.fade, c.forward, "k.dds");
    CZL_AfterEffectsConfig out;
    // A recognisable texture already in the output shows what happened: a full copy replaces it,
    // while a fade keeps it as the first texture and mixes the key in as the second.
    out.Bloom.CLUT.CLUTTexture = "out.dds";
    const bool result = c.before ? BlendSplineSampleKeys(&key, nullptr, c.x, out)
                                 : BlendSplineSampleKeys(nullptr, &key, c.x, out);
    EXPECT_EQ(result, c.result) << c.before << c.forward << " " << c.x;
    // When nothing applies, just the return value is tested and the output is not looked at.
    if (!c.result) continue;
    // The marker -1 has to be sorted out first, because as a weight it would ask for a first
    // texture weight of 2.
    if (c.weight < 0.0f) {
      EXPECT_STREQ(out.Bloom.CLUT.CLUTTexture.c_str(), "k.dds");
    } else {
      EXPECT_STREQ(out.Bloom.CLUT.CLUTTexture.c_str(), "out.dds");
      EXPECT_NEAR(out.Bloom.CLUT.FirstTextureWeight, 1.0f - c.weight, 1e-5f);
    }
  }
  CZL_AfterEffectsConfig out;
  // With no key on either side there is nothing to apply, so a caller can pass both as null.
  EXPECT_FALSE(BlendSplineSampleKeys(nullptr, nullptr, 0.0f, out));
}

TEST(AfxSplineSamples, PathHelpers) {
  // The folder is the text between the last two separators, of either kind, so a path that ends in
  // a separator works too. Data\Afx.xml has a single separator and yields nothing.
  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"Data\\Tracks\\SampleTrack\\SampleTrack.xml", "SampleTrack"},
      {"Data/Tracks/SampleTrack/", "SampleTrack"},
      {"Data\\Afx.xml", "unchanged"},
      {"Afx.xml", "unchanged"},
      {"", "unchanged"},
  };
  for (const Case& c : cases) {
    // Filled beforehand, because a path without such a folder must leave the output untouched and
    // not clear it.
    KIV::GString out("unchanged");
    cameralib::FolderNameOfPath(c.path, out);
    EXPECT_STREQ(out.c_str(), c.folder) << c.path;
  }
}

class AfxSplineSampleFile : public xmltest::XmlFolderTest {};

// A category tree whose child holds two keys read from its file; the colour look-up group follows
// the track position between them.
TEST_F(AfxSplineSampleFile, KeysReadFromDataBlendByPosition) {
  // Two good samples and one with a fade zone that is no number and a position of two values. The
  // second sample has no direction.
  CZL_XmlDoc* doc = Parse("Data/Afx/Keys.xml",
                          "<Keys>"
                          "<SplineSample SplineSampleFadeZone=\"40\" SplineSamplePosition=\"0,0,100\""
                          " SplineSampleDirection=\"0,0,1\" CLUTTexture=\"dawn.dds\" Contrast=\"0.8\"/>"
                          "<SplineSample SplineSampleFadeZone=\"20\" SplineSamplePosition=\"0,0,300\""
                          " CLUTTexture=\"dusk.dds\" Contrast=\"0.6\"/>"
                          "<SplineSample SplineSampleFadeZone=\"x\" SplineSamplePosition=\"1,2\"/>"
                          "</Keys>");
  ASSERT_NE(doc, nullptr);
  CZL_AfxCategoryMng manager;
  CZL_AfxCategory* root = manager.AddCategory("Root");
  CZL_AfxCategory* tv = manager.AddCategory("TV", root);
  SetGroupValue(*root, "Haze", "FarDist", "250");
  // Must come before the keys are made, because they start as copies of the category's resolved
  // configuration.
  manager.ResolveAll();
  EXPECT_FLOAT_EQ(tv->GetParams().Haze.FarDist, 250.0f);

  CZL_XmlElement* element = doc->GetRoot()->GetFirstChild();
  // Stops after two samples and leaves element on the third, the malformed one, which is read
  // further down.
  for (int i = 0; i < 2; ++i, element = element->GetNext()) {
    ASSERT_NE(element, nullptr);
    AfxSplineSampleKey* key = tv->AddSplineSampleKey();
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->ReadXml(element, nullptr)) << i;
    // The keys start from the category's configuration; placing them on the spline is the
    // loader's (here the positions along a straight spline from z = 0).
    key->m_Params = tv->GetParams();
    key->m_fSplinePosition = key->m_vSamplePosition.z;
    key->m_bForward = true;
  }
  // A key of its own, outside the category, so the failed read cannot affect the blends below.
  AfxSplineSampleKey bad(CZL_AfterEffectsConfig::GetMetadata());
  EXPECT_FALSE(bad.ReadXml(element, nullptr)) << "a vector of two values";
  EXPECT_EQ(bad.m_fFadeZone, 10.0f) << "an unreadable fade zone keeps the default";

  AfxSplineSampleKey* dawn = tv->GetSplineSampleKey(0);
  AfxSplineSampleKey* dusk = tv->GetSplineSampleKey(1);
  EXPECT_FLOAT_EQ(dawn->m_fFadeZone, 40.0f);
  EXPECT_FLOAT_EQ(dusk->m_vSampleDirection.x, 0.0f) << "absent: 0";
  // Puts the colour look-up values read from each sample over the configuration the key started
  // with. It has to follow the copy of the category's parameters, which would otherwise overwrite
  // them.
  tv->ApplySplineSampleSets();
  EXPECT_STREQ(dawn->m_Params.Bloom.CLUT.CLUTTexture.c_str(), "dawn.dds");
  EXPECT_FLOAT_EQ(dusk->m_Params.Bloom.CLUT.Contrast, 0.6f);
  EXPECT_FLOAT_EQ(dusk->m_Params.Haze.FarDist, 250.0f) << "the other groups stay the category's";

  CZL_AfterEffectsConfig view;
  // Dusk's fade zone is 20 long and begins at 280, so at 200 dawn stands alone. Dawn's own zone of
  // 40 plays no part between two forward keys.
  ASSERT_TRUE(BlendSplineSampleKeys(dawn, dusk, 200.0f, view));
  EXPECT_STREQ(view.Bloom.CLUT.CLUTTexture.c_str(), "dawn.dds");
  EXPECT_FLOAT_EQ(view.Bloom.CLUT.Contrast, 0.8f);
  // Half of the zone is passed, (290 - 280) / 20 = 0.5, and the contrast lies midway between the
  // keys: 0.8 + 0.5 * (0.6 - 0.8) = 0.7.
  ASSERT_TRUE(BlendSplineSampleKeys(dawn, dusk, 290.0f, view));
  EXPECT_NEAR(view.Bloom.CLUT.Contrast, 0.7f, 1e-5f);
  EXPECT_STREQ(view.Bloom.CLUT.CLUTSecondTexture.c_str(), "dusk.dds");
  // Past the last key there is no second one, and a forward key behind the position holds fully at
  // any distance.
  ASSERT_TRUE(BlendSplineSampleKeys(dusk, nullptr, 400.0f, view));
  EXPECT_FLOAT_EQ(view.Bloom.CLUT.Contrast, 0.6f);
}

}  // namespace afx_category_tests
