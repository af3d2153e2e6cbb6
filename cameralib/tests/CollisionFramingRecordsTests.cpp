// The collision, framing, focal and motion behaviours' records as the camera files fill them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cameralib/CameraTypeIds.h"
#include "cameralib/CollisionBehaviours.h"
#include "cameralib/FramingBehaviours.h"
#include "cameralib/KeyFramedFunction.h"
#include "cameralib/MotionRecords.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/Property.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace collisionframing_records_tests {

using namespace cameralib;
using KIV::Metadata::Class;

// One row per record class. The first test checks each row against the class metadata, and the
// file tests use the same rows to find a class by its name, so a new record class needs only a new
// row to join both.
struct RecordCase {
  const Class* cls;
  // Must match the metadata name exactly and be unique in the table: ReadAll uses it as a map key,
  // so a second row with the same name would replace the first one's class.
  const char* name;
  // Turned into an id by GetCameraTypeId. That id is expected from the record itself, from the
  // lookup in the class family and from the factory's table.
  ECameraType type;
  // The exact number of properties, so adding or removing one in a record means changing its row
  // here too.
  int count;
  // Spot checks of the property order the files are read in.
  std::vector<std::pair<int, const char*>> places;
  // Compared in both directions: a row holding false would fail if the factory table did have an
  // entry for the id.
  bool behaviourMade;  // the library's factory makes its behaviour
};

// The table is a function-local static, so the metadata is first asked for when a test calls this,
// not during static initialization. Later calls return the same table.
const std::vector<RecordCase>& Cases() {
  // Places are zero-based, so the last property sits at count - 1: the first row has 14 properties
  // and checks "m_bResolveCollisions" at 13. Properties between the listed places are covered by
  // the count alone.
  static const std::vector<RecordCase> cases{
      {CZL_BehavCollision::SZL_Params::GetMetadata(), "cameralib::CZL_BehavCollisionSZL_Params",
       ECameraType::BehavCollision, 14,
       {{0, "m_fCollTrackThreshold"}, {4, "m_fMinElevationFromTarget"}, {5, "m_fNearPlaneMargin"},
        {9, "m_fCompenetrationLengthForMaxElevation"}, {10, "m_bOneRayTest"}, {13, "m_bResolveCollisions"}},
       true},
      {CZL_BehavNearRectCollision::SZL_Params::GetMetadata(), "cameralib::CZL_BehavNearRectCollisionSZL_Params",
       ECameraType::BehavNearRectCollision, 5, {{3, "m_fMinAngleYDeg"}, {4, "m_fNearRectInflationPercent"}}, true},
      {CZL_BehavPhotoModeCollision::SZL_Params::GetMetadata(), "cameralib::CZL_BehavPhotoModeCollisionSZL_Params",
       ECameraType::BehavPhotoModeCollision, 16,
       {{0, "m_fMinHeightFromTerrain"}, {1, "m_fMaxHeightFromTerrain"}, {5, "m_fRayResolutionBias"},
        {7, "m_vTargetOffset"}, {8, "m_fNearPlaneMargin"}, {11, "m_bSplineBorderCollision"}, {15, "m_bPreciseNearRectTest"}},
       true},
      {CZL_BellEdgeEllipseCollision::SZL_Params::GetMetadata(), "cameralib::CZL_BellEdgeEllipseCollisionSZL_Params",
       ECameraType::BellEdgeEllipseCollision, 5, {{0, "m_vObstacleRadii"}, {4, "m_bCumulative"}}, true},
      {CZL_BehavObstacleReactor::SZL_Params::GetMetadata(), "cameralib::CZL_BehavObstacleReactorSZL_Params",
       ECameraType::BehavObstacleReactor, 3, {{0, "m_sReaction"}, {2, "fTransitionWidth"}}, true},
      {CZL_NearplaneAdjuster::SZL_Params::GetMetadata(), "cameralib::CZL_NearplaneAdjusterSZL_Params",
       ECameraType::NearplaneAdjuster, 3, {{0, "m_MinNearPlane"}, {2, "m_fNeutralDegFocal"}}, true},
      {CZL_BehavAutoFocal::SZL_Params::GetMetadata(), "cameralib::CZL_BehavAutoFocalSZL_Params",
       ECameraType::BehavAutoFocal, 2, {{0, "m_fFocalWidth"}, {1, "m_iTargetPartIndex"}}, true},
      {CZL_BehavSpeedToFocal::SZL_Params::GetMetadata(), "cameralib::CZL_BehavSpeedToFocalSZL_Params",
       ECameraType::BehavSpeedToFocal, 4, {{0, "MinSpeedFocal"}, {3, "MaxSpeed"}}, true},
      {CZL_BehavQuickWatch::SZL_Params::GetMetadata(), "cameralib::CZL_BehavQuickWatchSZL_Params",
       ECameraType::BehavQuickWatch, 15, {{0, "m_szInputScript"}, {8, "m_vLocalPosition"}, {14, "m_eTransitionType"}},
       true},
      {CZL_Behav2DQuickWatch::SZL_Params::GetMetadata(), "cameralib::CZL_Behav2DQuickWatchSZL_Params",
       ECameraType::Behav2DQuickWatch, 6, {{0, "m_Horizontal"}, {1, "m_FrontBack"}, {5, "m_bUseWorldUp"}}, true},
      {CZL_DirAlignCamBehav::SZL_Params::GetMetadata(), "CZL_DirAlignCamBehav", ECameraType::DirAlignCamBehav, 7,
       {{2, "m_sDirectionQuery"}, {3, "m_fCameraHeightFromTarget"}, {4, "m_bOpposite"}}, true},
      {CZL_BehavConstantRotation::SZL_Params::GetMetadata(), "cameralib::CZL_BehavConstantRotationSZL_Params",
       ECameraType::BehavConstantRotation, 3, {{0, "m_fDegreesPerSeconds"}, {2, "m_vOffset"}}, true},
      {CZL_BehavExtraFocal::SZL_Params::GetMetadata(), "cameralib::CZL_BehavExtraFocalSZL_Params",
       ECameraType::BehavExtraFocal, 2, {{1, "m_sDependency"}}, true},
      {CZL_BehavZoom::SZL_Params::GetMetadata(), "cameralib::CZL_BehavZoomSZL_Params", ECameraType::BehavZoom, 5,
       {{0, "m_sZoomControl"}, {1, "PreserveInitialValue"}}, true},
      {CZL_BehavReplayZoom::SZL_Params::GetMetadata(), "cameralib::CZL_BehavReplayZoomSZL_Params",
       ECameraType::BehavReplayZoom, 8, {{3, "m_vTargetShift"}, {7, "m_sZoomControl"}}, true},
      {CZL_BehavRotation::SZL_Params::GetMetadata(), "cameralib::CZL_BehavRotationSZL_Params",
       ECameraType::BehavRotation, 18,
       {{2, "m_sRollControl"}, {7, "m_bResetRoll"}, {12, "m_s90DegreeSwitch"}, {15, "m_ResetInterestOffset"},
        {17, "m_bOrbitMode"}},
       true},
      {CZL_BehavRoll::SZL_Params::GetMetadata(), "cameralib::CZL_BehavRollSZL_Params", ECameraType::BehavRoll, 9,
       {{6, "m_bLocalToTarget"}, {8, "m_s90DegreeSwitch"}}, true},
      {CZL_BehavMover::SZL_Params::GetMetadata(), "cameralib::CZL_BehavMoverSZL_Params", ECameraType::BehavMover, 8,
       {{3, "m_sFastModeConfig"}, {7, "m_bUseWorldUp"}}, true},
      {CZL_BehavCameraModifier::SZL_Params::GetMetadata(), "cameralib::CZL_BehavCameraModifierSZL_Params",
       ECameraType::BehavCameraModifier, 5, {{1, "m_sExtraDependency"}, {4, "m_fFocalDelta"}}, true},
      {CZL_BehavAnimOffset::SZL_Params::GetMetadata(), "AnimOffset", ECameraType::BehavAnimOffset, 2,
       {{0, "m_bLocalToTarget"}, {1, "m_pOffsetFunction"}}, true},
      {CZL_BehavAnimPosition::SZL_Params::GetMetadata(), "AnimPosition", ECameraType::BehavAnimPosition, 9,
       {{2, "m_pRollFunction"}, {6, "m_ePositionTargetType"}, {8, "m_CustomTarget"}}, true},
      {CZL_BehavAnimZoom::SZL_Params::GetMetadata(), "AnimZoom", ECameraType::BehavAnimZoom, 1,
       {{0, "m_pZoomFunction"}}, true},
  };
  return cases;
}

TEST(CollisionFramingRecordClasses, EachNamesItsBehaviourListsItsPropertiesInTheFilesOrderAndIsFoundById) {
  const Class* base = CZL_Behaviour::SZL_Params::GetMetadata();
  for (const RecordCase& c : Cases()) {
    // Adds the record's name to any failure inside this pass, since the checks below are the same
    // lines for every row.
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.cls->GetName(), c.name);
    EXPECT_EQ(c.cls->GetParent(), base);
    // Fatal on purpose: the indices below are only in range when the count is right. A mismatch
    // ends the test, so later rows go unchecked until it is mended.
    ASSERT_EQ(c.cls->GetPropertyCount(), c.count);
    for (const auto& [index, property] : c.places) EXPECT_STREQ(c.cls->GetPropertyAt(index)->GetName(), property);
    // The concrete class makes the record, but it is handled through the common base type, as
    // ReadAll does.
    auto* record = static_cast<CZL_Behaviour::SZL_Params*>(c.cls->GetInstancer()->Create());
    ASSERT_NE(record, nullptr);
    // Asked through the base pointer, so this shows that the concrete record answers with its own
    // id and not the base's.
    EXPECT_EQ(record->GetClassID(), GetCameraTypeId(c.type));
    // The search starts at the base class and must end at exactly this row's class. Two classes
    // sharing an id could not both pass.
    EXPECT_EQ(base->FindInFamily(GetCameraTypeId(c.type).ToUInt64()), c.cls) << "camera files choose it by id";
    EXPECT_EQ(CZL_BehaviourFactory::LibraryTable().Find(GetCameraTypeId(c.type)) != nullptr, c.behaviourMade);
    // Given back to the instancer that made it. The checks since the null test are non-fatal, so
    // this is reached even when some of them fail.
    c.cls->GetInstancer()->Destroy(record);
  }
}

// A camera file may leave attributes out, and the record then keeps what its constructor set.
// Changing a default therefore changes each camera whose file does not name that property.
TEST(CollisionFramingRecordClasses, NewRecordsHoldTheDefaultsCamerasRelyOn) {
  CZL_BehavObstacleReactor::SZL_Params reactor;
  EXPECT_STREQ(reactor.m_sReaction, "BLACK_SCREEN");
  EXPECT_FLOAT_EQ(reactor.m_vObstacleRadii.x, 4.0f);
  EXPECT_FLOAT_EQ(reactor.m_vObstacleRadii.y, 3.0f);
  EXPECT_FLOAT_EQ(reactor.m_vObstacleRadii.z, 10.0f);

  CZL_BehavPhotoModeCollision::SZL_Params photo;
  EXPECT_EQ(photo.m_fMaxDistFromTarget, 1000000000.0f);
  EXPECT_EQ(photo.m_vTargetOffset.x + photo.m_vTargetOffset.y + photo.m_vTargetOffset.z, 0.0f);
  EXPECT_FALSE(photo.m_bSuspended);

  CZL_BehavSpeedToFocal::SZL_Params speed;
  EXPECT_EQ(speed.MinSpeed, 0.0f);
  // 41.666668 is 150 / 3.6, that is 150 km/h expressed in metres per second.
  EXPECT_FLOAT_EQ(speed.MaxSpeed, 41.666668f);
  // Focals are held in radians: 1.0471976 is 60 degrees, and 1.3962634 below is 80 degrees.
  EXPECT_FLOAT_EQ(speed.MinSpeedFocal, 1.0471976f);
  EXPECT_FLOAT_EQ(speed.MaxSpeedFocal, 1.3962634f);

  // No input script or commands; destroying it frees nothing (the allocator sees no release of a text).
  auto* watch = static_cast<CZL_BehavQuickWatch::SZL_Params*>(
      CZL_BehavQuickWatch::SZL_Params::GetMetadata()->GetInstancer()->Create());
  ASSERT_NE(watch, nullptr);
  // The unset texts are null pointers and not empty strings, so code that uses them has to test
  // for null first.
  EXPECT_EQ(watch->m_szInputScript, nullptr);
  EXPECT_EQ(watch->m_szPositiveCommand, nullptr);
  EXPECT_EQ(watch->m_szNegativeCommand, nullptr);
  EXPECT_EQ(watch->m_eTransitionType, filters::eCylindricalInterpolation);
  CZL_BehavQuickWatch::SZL_Params::GetMetadata()->GetInstancer()->Destroy(watch);

  CZL_BehavRotation::SZL_Params rotation;
  CZL_BehavRoll::SZL_Params roll;
  // Rotation and roll use the same member names for their limits but differ in the defaults: 80
  // degrees either side of the horizon here, 89 for roll.
  EXPECT_EQ(rotation.m_fMaxDegAngleWithHorizon, 80.0f);
  EXPECT_EQ(rotation.m_fMinDegAngleWithHorizon, -80.0f);
  EXPECT_EQ(roll.m_fMaxDegAngleWithHorizon, 89.0f);
  EXPECT_EQ(roll.m_fMinDegAngleWithHorizon, -89.0f);

  CZL_BehavAnimPosition::SZL_Params anim;
  EXPECT_EQ(anim.m_CustomTarget.ToUInt64(), 0x33FF64F132C2B49Dull) << "the empty name's identifier";
  EXPECT_EQ(anim.m_pPositionFunction, nullptr);
  EXPECT_TRUE(anim.m_bInterestLocalToTarget);
}

TEST(CollisionFramingRecordClasses, TheAnimationTargetTypesKeepTheirOwnNameOrder) {
  const KIV::Metadata::Property* property =
      CZL_BehavAnimPosition::SZL_Params::GetMetadata()->GetPropertyAt(6);
  ASSERT_NE(property, nullptr);
  const KIV::Metadata::Enum* names = GetEnumMetadata(eTargetWorld);
  // Fatal because the loop below reads five items from the metadata's array.
  ASSERT_EQ(names->GetItemCount(), 5);
  // The two arrays run in parallel and the last two entries are swapped against their values:
  // position 3 is eTargetCustom with value 4, position 4 is eTargetRider with value 3. An item's
  // position therefore cannot stand in for its value.
  const char* order[] = {"eTargetWorld", "eTargetVehicle", "eTargetSpline", "eTargetCustom", "eTargetRider"};
  const int values[] = {0, 1, 2, 4, 3};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(names->GetItems()[i].name, order[i]);
    EXPECT_EQ(names->GetItems()[i].value, values[i]);
  }
}

// ---- read from a camera file --------------------------------------------------------------------------

std::string Fixture(const char* name) {
  // A file that cannot be opened is not reported here; the function then returns an empty string.
  std::ifstream in(std::string(CAMERALIB_TEST_DATA) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A missing attribute arrives as null and becomes an empty string. An element without "Record"
// thus matches no row and is reported as an unknown record.
std::string Narrow(const char16_t* text) { return text != nullptr ? xmltest::ToUtf8(text) : std::string(); }

// Owns the records it reads: ReadAll notes each one in m_made and TearDown destroys them, so the
// pointers in the returned map are good only until the test ends.
class CollisionFramingRecordFile : public xmltest::XmlFolderTest {
 protected:
  // Each "Behaviour" element read into a new record of the class its "Record" attribute names.
  std::map<std::string, CZL_Behaviour::SZL_Params*> ReadAll(const std::string& text) {
    std::map<std::string, const Class*> classes;
    for (const RecordCase& c : Cases()) classes[c.name] = c.cls;
    std::map<std::string, CZL_Behaviour::SZL_Params*> records;
    CZL_XmlDoc* doc = Parse("Data/Cameras/Behaviours.xml", text);
    // The empty map makes the caller's check of the record count fail.
    if (doc == nullptr) return records;
    for (CZL_XmlElement* e = doc->GetRoot()->GetFirstChild(); e != nullptr; e = e->GetNext()) {
      // Siblings can also be nodes that are not elements, which have no record to read.
      if (!e->IsElement()) continue;
      const auto it = classes.find(Narrow(e->GetAttributeW(u"Record")));
      if (it == classes.end()) {
        ADD_FAILURE() << "unknown record " << Narrow(e->GetAttributeW(u"Record"));
        // Goes on with the next element, so one bad name does not hide problems in the others.
        continue;
      }
      XmlMetadataReader reader;
      auto* record = static_cast<CZL_Behaviour::SZL_Params*>(reader.ReadElement(e, nullptr, it->second));
      if (record == nullptr) continue;
      // Keyed by the behaviour's own name. If two elements shared a name, the later would replace
      // the earlier here and lower the count, but m_made below keeps both, so both are still
      // destroyed.
      records[Narrow(e->GetAttributeW(u"m_szName"))] = record;
      m_made.push_back({record, it->second});
    }
    return records;
  }
  // Runs even when a fatal check has ended the test body early, so the records are released then
  // too. They go before the base fixture tears down its own state.
  void TearDown() override {
    for (auto& [record, cls] : m_made) cls->GetInstancer()->Destroy(record);
    XmlFolderTest::TearDown();
  }
  // The cast is unchecked: P must be the record type that the file's "Record" attribute names for
  // this element, or the fields read would be meaningless.
  template <class P>
  static const P& As(const std::map<std::string, CZL_Behaviour::SZL_Params*>& records, const char* name) {
    // Stands in for a record that was not read, so the test can go on after the failure. Value
    // checks that fail after "was not read" may simply be seeing these defaults.
    static const P s_missing{};
    const auto it = records.find(name);
    if (it == records.end()) {
      ADD_FAILURE() << name << " was not read";
      return s_missing;
    }
    return *static_cast<const P*>(it->second);
  }
  // Each record with the class whose instancer must destroy it.
  std::vector<std::pair<void*, const Class*>> m_made;
};

TEST_F(CollisionFramingRecordFile, EveryRecordReadsItsValuesAndKeepsTheDefaultsOfWhatItDoesNotName) {
  const auto records = ReadAll(Fixture("CollisionFramingBehaviours.xml"));
  // The table has 22 classes and the file gives 18 records. An element that was unknown,
  // unreadable or repeated a name would make this smaller.
  ASSERT_EQ(records.size(), 18u);

  const auto& photo = As<CZL_BehavPhotoModeCollision::SZL_Params>(records, "Photo");
  EXPECT_FLOAT_EQ(photo.m_fMinHeightFromTerrain, 0.8f);
  EXPECT_FLOAT_EQ(photo.m_fMaxDistFromTarget, 25.0f);
  EXPECT_FLOAT_EQ(photo.m_vTargetOffset.y, 1.0f);
  EXPECT_TRUE(photo.m_bResetPrevPos && photo.m_bSplineBorderCollision && photo.m_bPreciseNearRectTest);
  EXPECT_FALSE(photo.m_bSuspended) << "not in the files";
  EXPECT_FLOAT_EQ(photo.m_fNearPlaneMargin, 1.0f);
  EXPECT_FLOAT_EQ(photo.m_fSplineStartMargin, 3.0f);

  const auto& collision = As<CZL_BehavCollision::SZL_Params>(records, "Collision");
  EXPECT_FLOAT_EQ(collision.m_fCollTrackThreshold, 0.2f);
  EXPECT_TRUE(collision.m_bOnlyTerrain);
  EXPECT_FALSE(collision.m_bResolveCollisions);
  EXPECT_TRUE(collision.m_bUnleashFromVehicle);
  EXPECT_FLOAT_EQ(collision.m_fMinElevationFromTarget, 2.4f);

  const auto& reactor = As<CZL_BehavObstacleReactor::SZL_Params>(records, "Reactor");
  EXPECT_STREQ(reactor.m_sReaction, "FADE_OUT");
  EXPECT_FLOAT_EQ(reactor.fTransitionWidth, 4.0f);
  // Equal to the constructor's default, unlike the reaction above, which changes from
  // "BLACK_SCREEN" to "FADE_OUT".
  EXPECT_FLOAT_EQ(reactor.m_vObstacleRadii.z, 10.0f);

  const auto& ellipse = As<CZL_BellEdgeEllipseCollision::SZL_Params>(records, "Ellipse");
  EXPECT_FLOAT_EQ(ellipse.m_vObstacleRadii.z, 3.0f);
  EXPECT_FALSE(ellipse.m_bCumulative);
  EXPECT_FLOAT_EQ(ellipse.m_vObstacleLocalOffset.z, -0.5f);

  // Angles are degrees and speeds km/h in the files.
  const auto& speed = As<CZL_BehavSpeedToFocal::SZL_Params>(records, "SpeedFocal");
  // 50 degrees become about 0.8727 radians. The default is 60 degrees, so this value can only come
  // from the file.
  EXPECT_NEAR(speed.MinSpeedFocal, 50.0f * 0.017453292f, 1e-5f);
  EXPECT_NEAR(speed.MaxSpeed, 50.0f, 1e-4f);
  EXPECT_FLOAT_EQ(speed.MaxSpeedFocal, 1.3962634f);

  const auto& watch = As<CZL_BehavQuickWatch::SZL_Params>(records, "QuickWatch");
  ASSERT_NE(watch.m_szInputScript, nullptr);
  EXPECT_STREQ(watch.m_szInputScript, "OrbitScript");
  EXPECT_STREQ(watch.m_szNegativeCommand, "CAM_ROTATE_LEFT");
  EXPECT_FALSE(watch.m_bExclusive);
  EXPECT_FLOAT_EQ(watch.m_vLocalPosition.z, -4.0f);
  // The default is cylindrical, so spherical shows that the name in the file was parsed.
  EXPECT_EQ(watch.m_eTransitionType, filters::eSphericalInterpolation);

  const auto& watch2d = As<CZL_Behav2DQuickWatch::SZL_Params>(records, "QuickWatch2D");
  // Each axis is a nested record, so its command names are reached through the axis and read as
  // its own sub-properties.
  EXPECT_STREQ(watch2d.m_FrontBack.m_szPositiveCmdName.c_str(), "CAM_ROTATE_DOWN");
  EXPECT_STREQ(watch2d.m_Horizontal.m_szActionMap.c_str(), "OrbitScript");
  EXPECT_FLOAT_EQ(watch2d.m_fMaxFilteredAngleDeg, 100.0f);
  EXPECT_FLOAT_EQ(watch2d.m_vInterestOffset.y, 1.2f);

  const auto& align = As<CZL_DirAlignCamBehav::SZL_Params>(records, "DirAlign");
  EXPECT_STREQ(align.m_sDirectionQuery.c_str(), "Track.Direction");
  EXPECT_TRUE(align.m_bOpposite);
  EXPECT_FLOAT_EQ(align.m_fCameraHeightFromTarget, -1.0f);

  const auto& rotate = As<CZL_BehavRotation::SZL_Params>(records, "Rotate");
  EXPECT_FLOAT_EQ(rotate.m_fMaxDegAngleWithHorizon, 60.0f);
  EXPECT_STREQ(rotate.m_s90DegreeSwitch.m_szCommandName, "CAM_NEXT_CAMERA");
  EXPECT_FLOAT_EQ(rotate.m_sHorizontalConfig.m_fSpeed, 2.0f);

  const auto& zoom = As<CZL_BehavZoom::SZL_Params>(records, "Zoom");
  EXPECT_TRUE(zoom.PreserveInitialValue);
  EXPECT_FLOAT_EQ(zoom.m_sZoomControl.m_fMinValue, 0.5f);

  // The key-framed functions the file gives are made for the record (and freed with it).
  const auto& anim = As<CZL_BehavAnimPosition::SZL_Params>(records, "Anim");
  ASSERT_NE(anim.m_pPositionFunction, nullptr);
  // The default is a null function, and the last key frame is looked up by Count() - 1, so both
  // are settled by fatal checks first: with two frames, the one read is at index 1.
  ASSERT_GE(anim.m_pPositionFunction->m_KeyFrames.Count(), 2);
  EXPECT_FLOAT_EQ(anim.m_pPositionFunction->m_KeyFrames[anim.m_pPositionFunction->m_KeyFrames.Count() - 1].m_Value.z,
                  6.0f);
  EXPECT_NE(anim.m_pRollFunction, nullptr);
  EXPECT_EQ(anim.m_pInterestFunction, nullptr);
  // Shows that the name is looked up by its value: eTargetRider is fifth in the list but has value
  // 3. Taking the list position, 4, would give eTargetCustom.
  EXPECT_EQ(anim.m_ePositionTargetType, eTargetRider);
  EXPECT_EQ(anim.m_CustomTarget, CObjectId("StartLine"));
  // The zoom function is this record's only property, so a record is made and kept even when it
  // ends up with no function. Code using it has to expect null.
  EXPECT_EQ(As<CZL_BehavAnimZoom::SZL_Params>(records, "AnimZoom").m_pZoomFunction, nullptr);

  const auto& mover = As<CZL_BehavMover::SZL_Params>(records, "Mover");
  EXPECT_TRUE(mover.m_bTargetSpace);
  EXPECT_FLOAT_EQ(mover.m_fFastModeFactor, 6.0f);
}

}  // namespace collisionframing_records_tests
