/*
 * Checks the reflection data of PhotoInfo: the properties its metadata class lists, their order,
 * and that the class's instancer can make and destroy a zeroed record.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/director/PhotoInfo.h"
#include "kiv/core/Allocator.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/Property.h"

TEST(DirectorPhotoInfoTest, TheClassListsItsFourteenPropertiesHashesFirst) {
  const KIV::Metadata::Class* photo = PhotoInfo::GetMetadata();
  ASSERT_NE(photo, nullptr);
  // A second call must hand back the same class object, so its address can serve as the identity
  // of the class.
  EXPECT_EQ(photo, PhotoInfo::GetMetadata());
  EXPECT_STREQ(photo->GetName(), "PhotoInfo");
  EXPECT_EQ(photo->GetParent(), nullptr);
  const char* const order[] = {"m_uiPilotHash", "m_uiCategoryHash", "m_uiTrackHash", "m_uiTeamHash",
                               "m_uiVehicleHash", "m_uiChecksum", "m_uiDay", "m_uiDayOfWeek",
                               "m_uiMonth", "m_uiYear", "m_uiHour", "m_uiMinute",
                               "m_uiSecond", "m_wszCustomPilotTexts"};
  ASSERT_EQ(photo->GetPropertyCount(), 14);
  // Names are compared by index, so a property inserted or moved shows up at every position it
  // shifts.
  for (int i = 0; i < 14; ++i) EXPECT_STREQ(photo->GetPropertyAt(i)->GetName(), order[i]) << i;
  EXPECT_EQ(photo->GetProperty("m_uiYear")->GetXmlType(), KIV::Metadata::kXmlInt16);
  EXPECT_EQ(photo->GetProperty("m_wszCustomPilotTexts")->GetCount(), 128);
}

TEST(DirectorPhotoInfoTest, TheInstancerMakesAnEmptyRecord) {
  const KIV::Metadata::Instancer* instancer = PhotoInfo::GetMetadata()->GetInstancer();
  ASSERT_NE(instancer, nullptr);
  auto* record = static_cast<PhotoInfo*>(instancer->Create());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_uiPilotHash, 0u);
  EXPECT_EQ(record->m_uiVehicleHash, 0u);
  EXPECT_EQ(record->m_uiChecksum, 0);
  EXPECT_EQ(record->m_uiYear, 0);
  for (char16_t c : record->m_wszCustomPilotTexts) EXPECT_EQ(c, u'\0');
  // The record came from the instancer's Create, so the same instancer takes it back.
  instancer->Destroy(record);
}
