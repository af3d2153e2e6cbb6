// The smaller records of the camera files (track parameters, key frames, pan items, the global
// settings), the camera-switch event handle and the unique names of a loaded camera list.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cameralib/CameraMng.h"
#include "cameralib/CameraPieceRecords.h"
#include "cameralib/EventHandle.h"
#include "cameralib/GlobalSettings.h"
#include "cameralib/KeyFramedFunction.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/Property.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace piecerecords_tests {

using namespace cameralib;

class PieceRecordFile : public xmltest::XmlFolderTest {
 protected:
  // The root element read into `object` (made by the class when null).
  void* Read(const std::string& text, void* object, const KIV::Metadata::Class* cls) {
    // The text takes the whole path of a camera file, from parsing through the metadata reader to
    // the object's properties. A failed parse gives null, which the callers assert against.
    CZL_XmlDoc* doc = Parse("Data/Cameras/Pieces.xml", text);
    if (doc == nullptr) return nullptr;
    XmlMetadataReader reader;
    return reader.ReadElement(doc->GetRoot(), object, cls);
  }
};

TEST_F(PieceRecordFile, ATrackWithoutPropertiesKeepsEveryDistanceFocalAndPlaneUnsetAndALinearCurve) {
  PlaylistCameraTrackParams track;
  ASSERT_NE(Read("<Track/>", &track, PlaylistCameraTrackParams::GetMetadata()), nullptr);
  // -1 marks a value as not given. Zero would not do for this check, since it could be read as a
  // real distance or angle.
  for (float value : {track.m_fStartDegFocal, track.m_fEndDegFocal, track.m_fNearPlane, track.m_fFarPlane,
                      track.m_fStartTargetDist, track.m_fEndTargetDist}) {
    EXPECT_FLOAT_EQ(value, -1.0f);
  }
  EXPECT_EQ(track.m_eTimeFunction, eFunctionLinear);
  EXPECT_FLOAT_EQ(track.m_fSpeedFactor, 1.0f);
  EXPECT_STREQ(track.m_szNullObjectName, "");

  PlaylistCameraTrackParams named;
  // Only the named attributes are written: the far plane, left out here, still holds the -1 of the
  // constructor.
  ASSERT_NE(Read("<Track m_szNullObjectName=\"Crane\" m_eTimeFunction=\"eFunctionSShapedPolynomial\" m_fNearPlane=\"0.5\"/>",
                 &named, PlaylistCameraTrackParams::GetMetadata()),
            nullptr);
  EXPECT_STREQ(named.m_szNullObjectName, "Crane");
  EXPECT_EQ(named.m_eTimeFunction, eFunctionSShapedPolynomial);
  EXPECT_FLOAT_EQ(named.m_fNearPlane, 0.5f);
  EXPECT_FLOAT_EQ(named.m_fFarPlane, -1.0f);
  EXPECT_EQ(PlaylistCameraTrackParams::GetMetadata()->GetInstancer(), nullptr) << "held by its camera";
}

TEST_F(PieceRecordFile, TvKeyFramesReadTheirFocalInDegreesAndPanItemsStartAtIdentity) {
  TvCameraKeyFrame key;
  EXPECT_FLOAT_EQ(key.m_fRadFocal, 0.0f);
  // Vector components are separated by commas, while the list of focal widths further down is
  // separated by semicolons.
  ASSERT_NE(Read("<Key m_fSplinePos=\"120\" m_vPosition=\"1,2,3\" m_fRadFocal=\"45\"/>", &key, TvCameraKeyFrame::GetMetadata()),
            nullptr);
  EXPECT_FLOAT_EQ(key.m_fSplinePos, 120.0f);
  EXPECT_FLOAT_EQ(key.m_vPosition.z, 3.0f);
  // 45 * pi / 180 = 0.7853982. The conversion belongs to reading the property, so code that sets
  // the field directly must give radians.
  EXPECT_NEAR(key.m_fRadFocal, 0.7853982f, 1e-6f) << "degrees in the file, radians in memory";

  PanCameraItem item;
  // A diagonal and an off-diagonal element stand for the whole matrix: 1 and 0 as in the identity.
  EXPECT_FLOAT_EQ(item.mFrom.m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(item.mTo.m[3][3], 1.0f);
  EXPECT_FLOAT_EQ(item.mTo.m[0][1], 0.0f);
  EXPECT_FALSE(item.bFromFrameTarget);
  EXPECT_FLOAT_EQ(item.fDuration, 0.0f);

  InternalCameraVibration vibration;
  ASSERT_NE(Read("<Vibration m_fMinSpeedB=\"12\"/>", &vibration, InternalCameraVibration::GetMetadata()), nullptr);
  EXPECT_FLOAT_EQ(vibration.m_fMinSpeedB, 12.0f);
  EXPECT_FLOAT_EQ(vibration.m_fAmpMultLow, 0.0f);

  SplineTVCameraFocalSequence sequence;
  ASSERT_NE(Read("<FocalSequence m_FocalWidths=\"30;45;60\"/>", &sequence, SplineTVCameraFocalSequence::GetMetadata()),
            nullptr);
  ASSERT_EQ(sequence.m_FocalWidths.Count(), 3);
  EXPECT_FLOAT_EQ(sequence.m_FocalWidths[2], 60.0f);
}

TEST_F(PieceRecordFile, KeyFramedFunctionsStartWithTwoKeysAndTheFileReplacesThem) {
  KeyFramedFunction_GVector3 path;
  ASSERT_EQ(path.m_KeyFrames.Count(), 2);
  EXPECT_FLOAT_EQ(path.m_KeyFrames[1].m_fUnitParameter, 1.0f);
  EXPECT_FLOAT_EQ(path.m_KeyFrames[0].m_fTension, 1.0f);
  EXPECT_EQ(path.m_KeyFrames[0].m_TangentKind, eTangentFree);
  // Each child element named after the array is one key. The three keys of the file take the place
  // of the two built by the constructor, so the count becomes 3 and not 5.
  ASSERT_NE(Read("<Path><m_KeyFrames m_fUnitParameter=\"0\" m_Value=\"1,2,3\" m_TangentKind=\"Cardinal\"/>"
                 "<m_KeyFrames m_fUnitParameter=\"0.5\" m_Value=\"4,5,6\" m_fTension=\"0.3\"/>"
                 "<m_KeyFrames m_fUnitParameter=\"1\" m_RightTangentLength=\"2\"/></Path>",
                 &path, KeyFramedFunction_GVector3::GetMetadata()),
            nullptr);
  ASSERT_EQ(path.m_KeyFrames.Count(), 3);
  EXPECT_FLOAT_EQ(path.m_KeyFrames[0].m_Value.z, 3.0f);
  // The file writes this enumerator without its eTangent prefix, unlike the time function of a
  // track, which is written with its full name.
  EXPECT_EQ(path.m_KeyFrames[0].m_TangentKind, eTangentCardinal);
  EXPECT_FLOAT_EQ(path.m_KeyFrames[1].m_fTension, 0.3f);
  EXPECT_FLOAT_EQ(path.m_KeyFrames[2].m_RightTangentLength, 2.0f);
  // This key leaves its tension out and gets the 1 of a new key, not the 0.3 of the key before it.
  EXPECT_FLOAT_EQ(path.m_KeyFrames[2].m_fTension, 1.0f);

  const KIV::Metadata::Class* key = KeyFramedFunction_GReal::KeyFrame::GetMetadata();
  EXPECT_STREQ(key->GetName(), "KeyFramedFunction_GReal_KeyFrame");
  // Positions are checked as well as names, so adding, removing or reordering a property of the
  // key fails here.
  const char* order[] = {"m_fUnitParameter", "m_Value", "m_TangentKind", "m_fTension",
                         "m_LeftTangent", "m_RightTangent", "m_LeftTangentLength", "m_RightTangentLength"};
  ASSERT_EQ(key->GetPropertyCount(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_STREQ(key->GetPropertyAt(i)->GetName(), order[i]);
}

TEST(KeyFrameArrays, AFullArrayGrowsToTwiceItsCountAtLeast16AndAResizeToMoreIsExact) {
  KeyFramedFunction_GReal function;
  // The two initial keys have already caused the first growth, so the array starts with room for
  // fourteen more.
  EXPECT_EQ(function.m_KeyFrames.Capacity(), 16) << "the first growth takes 16";
  KeyFramedFunction_GReal::KeyFrame key;
  key.m_Value = 7.0f;
  while (function.m_KeyFrames.Count() < 16) ASSERT_TRUE(function.AppendKeyFrame(key));
  EXPECT_EQ(function.m_KeyFrames.Capacity(), 16);
  // The seventeenth key finds the array full at 16, and 2 * 16 = 32 is the new capacity.
  ASSERT_TRUE(function.AppendKeyFrame(key));
  EXPECT_EQ(function.m_KeyFrames.Capacity(), 32) << "twice the count";
  EXPECT_FLOAT_EQ(function.m_KeyFrames[16].m_Value, 7.0f) << "the copy is the last key";

  // Doubling from 32 would have given 64, so 45 shows that a resize does not follow the growth
  // rule of appending.
  ASSERT_TRUE(function.ResizeKeyFrames(45));
  EXPECT_EQ(function.m_KeyFrames.Capacity(), 45) << "a larger count exactly";
  EXPECT_FLOAT_EQ(function.m_KeyFrames[44].m_fTension, 1.0f) << "new keys default-constructed";
  ASSERT_TRUE(function.ResizeKeyFrames(3));
  EXPECT_EQ(function.m_KeyFrames.Count(), 3);
  EXPECT_EQ(function.m_KeyFrames.Capacity(), 45) << "a smaller count only lowers the count";

  KeyFramedFunction_GVector3::KeyFrame a;
  a.m_Value = {1.0f, 2.0f, 3.0f};
  a.m_RightTangent = {4.0f, 5.0f, 6.0f};
  a.m_TangentKind = eTangentSmooth;
  // The copy has to carry the tangents and their kind as well as the value.
  const KeyFramedFunction_GVector3::KeyFrame b = a;
  EXPECT_FLOAT_EQ(b.m_RightTangent.y, 5.0f);
  EXPECT_EQ(b.m_TangentKind, eTangentSmooth);
}

TEST(CameraNames, CamerasNamedAlikeEndWithDifferentNames) {
  KIV::CGrowableArray<CZL_Camera::SZL_Params*> cameras;
  const char* names[] = {"Chase", "Heli", "Chase", "Chase", "Gate", "Heli"};
  for (const char* name : names) {
    auto* record = MemNew<CZL_Camera::SZL_Params>();
    record->SetNameId(name);
    cameras.PushBack(record);
  }
  // A null entry has to be passed over without being counted or renamed.
  cameras.PushBack(nullptr);
  // Three cameras named Chase need two new names and two named Heli need one, which makes 3.
  EXPECT_EQ(MakeCameraNamesUnique(cameras), 3);
  std::set<KIV::uint64> seen;
  for (CZL_Camera::SZL_Params* record : cameras) {
    if (record != nullptr) {
      // The insertion reports false for an id already in the set, so two equal names fail here.
      EXPECT_TRUE(seen.insert(record->m_szCameraName.ToUInt64()).second);
    }
  }
  EXPECT_EQ(cameras[3]->m_szCameraName, CObjectId("Chase")) << "the last of its name keeps it";
  EXPECT_EQ(cameras[5]->m_szCameraName, CObjectId("Heli"));
  // A second pass finds nothing left to rename, so the call can be repeated on the same list.
  EXPECT_EQ(MakeCameraNamesUnique(cameras), 0);
  // The array holds plain pointers, and the test frees the records it made with MemNew.
  for (CZL_Camera::SZL_Params* record : cameras) MemDelete(record);
}

TEST(GlobalSettings, ViewsBeyondTheEntriesReadTheDefaultEntry) {
  CZL_GlobalSettings* settings = CZL_GlobalSettings::GetInstance();
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(settings->SetViewCount(2));
  // View 1 is made to differ from the default entry, so the reading for view 5 shows which of the
  // two it came from.
  settings->GetViewSettings(1)->m_VerticalAxisInversion = true;
  EXPECT_TRUE(settings->GetModeSettings(1).m_VerticalAxisInversion);
  const CZL_GlobalSettings::Settings& beyond = settings->GetModeSettings(5);
  // The addresses are compared: a view out of range gets the default entry itself, not an equal
  // copy.
  EXPECT_EQ(&beyond, &settings->GetDefaultSettings());
  EXPECT_EQ(beyond.m_LookToApex, CZL_GlobalSettings::eLookToApexDontCare);
  EXPECT_FALSE(beyond.m_VerticalAxisInversion);
  EXPECT_EQ(beyond.m_DefalultMode, MODE_NONE);
  // The settings are one shared instance, so the entries are dropped to keep the inversion set
  // above out of later tests.
  settings->SetViewCount(0);
}

TEST_F(PieceRecordFile, GlobalSettingsReadTheirEnumerationsByName) {
  CZL_GlobalSettings::Settings settings;
  // Attribute names have to match the property names letter for letter, including the spelling of
  // m_DefalultMode.
  ASSERT_NE(Read("<CamGlobalSettings m_LookToApex=\"False\" m_DefalultMode=\"MODE_COCKPIT\"/>", &settings,
                 CZL_GlobalSettings::Settings::GetMetadata()),
            nullptr);
  EXPECT_EQ(settings.m_LookToApex, CZL_GlobalSettings::eLookToApexFalse);
  EXPECT_EQ(settings.m_DefalultMode, MODE_COCKPIT);
  const KIV::Metadata::Property* apex = CZL_GlobalSettings::Settings::GetMetadata()->GetProperty("m_LookToApex");
  ASSERT_NE(apex, nullptr);
  EXPECT_EQ(apex->GetCount(), 1);
}

TEST(EventHandle, HoldsTheNamedEventWithTheSwitchRecordAsItsParametersAndLetsGo) {
  EventHandle handle;
  handle.SetEventName("Camera/Test/Switch");
  ASSERT_NE(handle.GetEvent(), nullptr);
  EXPECT_EQ(handle.GetEvent()->paramClass, CZL_CameraMng::CameraSwitchParams::GetMetadata());
  EXPECT_EQ(handle.GetEvent()->PathId, CObjectId("Camera/Test/Switch"));
  // The count is read while the handle still holds the node. After the next SetEventName the first
  // event may no longer exist.
  const int references = handle.GetEvent()->RefCount;
  // Taking a new name lets go of the event held before, and a null name lets go without taking
  // another.
  handle.SetEventName("Camera/Test/Other");
  EXPECT_EQ(handle.GetEvent()->PathId, CObjectId("Camera/Test/Other"));
  handle.SetEventName(nullptr);
  EXPECT_EQ(handle.GetEvent(), nullptr);
  EXPECT_GE(references, 1);
  // Null here shows that the handle was the last holder: the first event left the registry once
  // the handle moved on.
  EXPECT_EQ(EventRegistry::GetInstance()->AcquireNode("Camera/Test/Switch", 0, true), nullptr) << "released";
}

}  // namespace piecerecords_tests
