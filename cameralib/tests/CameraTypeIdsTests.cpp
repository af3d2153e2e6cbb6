// Type identifiers of the camera library.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cameralib/CameraTypeIds.h"

namespace cameratypeids_tests {

using cameralib::ECameraType;
using cameralib::GetCameraTypeId;
using cameralib::GetCameraTypeName;

// Count stands one past the last real type, so a loop from 0 to kCount - 1 reaches every
// identifier as long as the enumerators stay contiguous from 0.
constexpr int kCount = static_cast<int>(ECameraType::Count);

TEST(CameraTypeIds, EveryIdentifierIsTheHashOfItsNameAndStaysTheSameObject) {
  std::set<KIV::uint64> values;
  std::set<std::string> names;
  for (int i = 0; i < kCount; ++i) {
    const auto type = static_cast<ECameraType>(i);
    const CObjectId& id = GetCameraTypeId(type);
    // Addresses are compared here, not values: two calls for one type must return the same object,
    // so a caller may keep the reference.
    EXPECT_EQ(&GetCameraTypeId(type), &id) << GetCameraTypeName(type);
    EXPECT_EQ(id.ToUInt64(), KIV::Hash64(GetCameraTypeName(type))) << GetCameraTypeName(type);
    EXPECT_NE(id.ToUInt64(), 0u);
    values.insert(id.ToUInt64());
    names.insert(GetCameraTypeName(type));
  }
  // A set drops duplicates, so its size equals kCount only when all the inserted values differ.
  EXPECT_EQ(static_cast<int>(values.size()), kCount) << "no two types share an identifier";
  EXPECT_EQ(static_cast<int>(names.size()), kCount);
  // The loop compares the identifiers with Hash64 itself and would still pass if the hash function
  // changed. This fixed value catches such a change.
  EXPECT_EQ(GetCameraTypeId(ECameraType::CamBehaviour).ToUInt64(), 0x24BF011E71DDC67FULL);
}

TEST(CameraTypeIds, NamesThatDoNotFollowTheClasses) {
  EXPECT_STREQ(GetCameraTypeName(ECameraType::TvCameraSet), "TvCameraSet");
  EXPECT_EQ(&TypeIdOfTvCameraSet(), &GetCameraTypeId(ECameraType::TvCameraSet));
  EXPECT_STREQ(GetCameraTypeName(ECameraType::Camera), "cameralib_Camera");
  EXPECT_STREQ(GetCameraTypeName(ECameraType::CameraMng), "cameralib_CameraMng");
  EXPECT_STREQ(GetCameraTypeName(ECameraType::RealTvCamBehaviour), "RealTvCamBehaviour");
  EXPECT_STREQ(GetCameraTypeName(ECameraType::FunctionalDependencyParams), "FunctionalDependencyParams");
  EXPECT_STREQ(GetCameraTypeName(ECameraType::Count), "");
  // Count is no type and gets the identifier 0, a value the first test forbids for every real one.
  EXPECT_EQ(GetCameraTypeId(ECameraType::Count).ToUInt64(), 0u);
}

TEST(CameraTypeIds, TypeTestsAreExact) {
  const CObjectId& set = GetCameraTypeId(ECameraType::CameraSet);
  const CObjectId& splineSet = GetCameraTypeId(ECameraType::SplineCameraSet);
  EXPECT_TRUE(cameralib::IsCameraType(&splineSet, splineSet));
  EXPECT_FALSE(cameralib::IsCameraType(&splineSet, set)) << "a derived kind does not match its base";
  EXPECT_FALSE(cameralib::IsCameraType(&set, splineSet));
  // Without a record the identifier is 0: no type, not even the empty name.
  for (int i = 0; i < kCount; ++i) {
    EXPECT_FALSE(cameralib::IsCameraType(nullptr, GetCameraTypeId(static_cast<ECameraType>(i))));
  }
  EXPECT_FALSE(cameralib::IsCameraType(nullptr, CObjectId()));
  // Halves compared separately: same low half, other high half.
  CObjectId forged = set;
  forged.m_high ^= 1u;
  EXPECT_FALSE(cameralib::IsCameraType(&forged, set));
}

}  // namespace cameratypeids_tests
