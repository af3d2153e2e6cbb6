// The reflected settings record of the second-order smoothing filters.
#include <gtest/gtest.h>

#include "gamelibs/filters/SecondOrderFilterConfig.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/Property.h"

namespace secondorderconfig_tests {

// Walks the reflection record of the settings: one shared class object, no parent, three
// properties in a fixed order, and an instance created through that record whose members must
// already hold their defaults.
TEST(SecondOrderFilterConfig, ClassNamesItsRealsInOrderAndCreatesDefaults) {
  const KIV::Metadata::Class* cls = filters::SecondOrderFilterConfig::GetMetadata();
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls, filters::SecondOrderFilterConfig::GetMetadata());
  EXPECT_STREQ(cls->GetName(), "SecondOrderFilterConfig");
  EXPECT_EQ(cls->GetParent(), nullptr);
  ASSERT_EQ(cls->GetPropertyCount(), 3);
  EXPECT_STREQ(cls->GetPropertyAt(0)->GetName(), "m_fNaturalFrequency");
  EXPECT_STREQ(cls->GetPropertyAt(1)->GetName(), "m_fCorrectionFactor");
  EXPECT_STREQ(cls->GetPropertyAt(2)->GetName(), "m_fViscousFrictionFactor");

  auto* made = static_cast<filters::SecondOrderFilterConfig*>(cls->CreateInstance());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->m_fNaturalFrequency, 1.0f);
  EXPECT_EQ(made->m_fCorrectionFactor, 0.6f);
  EXPECT_EQ(made->m_fViscousFrictionFactor, 0.0f);
  // The object came from the class's instancer, so it goes back through the same instancer rather
  // than through delete.
  cls->GetInstancer()->Destroy(made);
}

}  // namespace secondorderconfig_tests
