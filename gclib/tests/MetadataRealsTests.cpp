// Floats reached through the metadata registry by a query text.
#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>

#include "gclib/vehiclebehaviours/MetadataReals.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"

namespace {

// One float and one integer property, so a query can hit the right type and also a property that
// exists but is no float.
struct Lens {
  GReal fov = 55.0f;
  GInt zoomSteps = 3;

  static KIV::Metadata::Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    // The guard lets the first call alone fill the properties; later calls return the same static
    // class.
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::ActionContainer<Lens> s_actions;
    static KIV::Metadata::Class s_class(sizeof(Lens), nullptr, 0, "metadata_reals_tests::Lens", nullptr, 0, nullptr,
                                        nullptr, &s_actions);
    static KIV::Metadata::Property s_p[2];
    if (build.First()) {
      MakeProperty<GReal>(s_p[0], "Fov", offsetof(Lens, fov), sizeof(GReal), false);
      MakeProperty<GInt>(s_p[1], "ZoomSteps", offsetof(Lens, zoomSteps), sizeof(GInt), false);
      s_class.SetProperties(s_p, 2);
    }
    return &s_class;
  }
};

TEST(FindRealProperty, AFloatIsReachedByItsAddressAnythingElseIsNull) {
  Lens lens;
  // The entry holds the address of a local, so it is removed before the test ends.
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Tests.Lens", &lens, Lens::GetMetadata()));
  float* fov = FindRealProperty("Tests.Lens/Fov");
  ASSERT_EQ(fov, &lens.fov);
  *fov = 70.0f;  // the caller drives the value itself
  EXPECT_FLOAT_EQ(lens.fov, 70.0f);
  // In turn: an integer, an unknown property, an unknown entry, an empty text, a malformed one and
  // null. The list type is written out because nullptr among the literals defeats deduction.
  for (const char* text : std::initializer_list<const char*>{"Tests.Lens/ZoomSteps", "Tests.Lens/Aperture", "Tests.Missing/Fov", "", "Tests.Lens/[", nullptr}) {
    EXPECT_EQ(FindRealProperty(text), nullptr) << (text != nullptr ? text : "null");
  }
  KIV::MetadataRegistry::RemoveEntry("Tests.Lens");
  EXPECT_EQ(FindRealProperty("Tests.Lens/Fov"), nullptr) << "gone with its entry";
}

}  // namespace
