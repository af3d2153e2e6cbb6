// How the framing, focal, zoom and motion behaviours' records are described to the reflection layer.
#include <cstddef>

#include "cameralib/BehaviourRecordClass.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/FramingBehaviours.h"
#include "cameralib/KeyFramedFunction.h"
#include "cameralib/MotionRecords.h"
#include "cameralib/RecordInstancers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/TypeHandlers.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace cameralib {

namespace {

// Expands to two arguments, the offset and the size of a field, so one use fills both parameters
// of an Add call. P has to name the record in the enclosing function. The records have virtual
// methods and are therefore not standard-layout types, for which offsetof is only conditionally
// supported; that is the warning turned off above.
#define ZL_MEMBER(P, m) offsetof(P, m), sizeof(P::m)

// A key-framed function the reader made for a record goes back through its class.
template <class F>
void DestroyKeyFramedFunction(F*& function) {
  // The pointer is taken by reference so that the record's own field is cleared at the end. A null
  // field has nothing to release, and a second call on the same field does nothing.
  if (function == nullptr) return;
  // F is deduced from the field, so a vector function and a scalar function each go back to the
  // instancer of their own class rather than to a plain delete.
  const KIV::Metadata::Instancer* instancer = F::GetMetadata()->GetInstancer();
  if (instancer != nullptr) instancer->Destroy(function);
  function = nullptr;
}

}  // namespace

// The parameter has no name because only its type matters: it selects this overload among the enum
// descriptions.
const KIV::Metadata::Enum* GetEnumMetadata(EZL_AnimTargetType) {
  // Each row carries both the text and the value, so the order of the rows is free. The table is
  // static because the enum description below is built from it and lives until the program ends.
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"eTargetWorld", eTargetWorld},   {"eTargetVehicle", eTargetVehicle}, {"eTargetSpline", eTargetSpline},
      {"eTargetCustom", eTargetCustom}, {"eTargetRider", eTargetRider},
  };
  // The 5 is the number of rows above and has to change with them. The description is built on the
  // first call and shared by later ones.
  static const KIV::Metadata::Enum s_enum("cameralib::EZL_AnimTargetType", kItems, 5);
  return &s_enum;
}

// ---- framing behaviours -------------------------------------------------------------------------------

const CObjectId& CZL_BehavAutoFocal::SZL_Params::GetClassID() const {
  // This is the same id under which the behaviour's creator is registered with the factory, so
  // record and behaviour share one type id.
  return GetCameraTypeId(ECameraType::BehavAutoFocal);
}
// The record's own fields are an int and a float, so nothing needs releasing by hand.
CZL_BehavAutoFocal::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavAutoFocal::SZL_Params::GetMetadata() {
  using P = CZL_BehavAutoFocal::SZL_Params;
  // The 2 matches the number of properties added in the lambda; a property added or removed has to
  // change both. The class name is a literal, in which the behaviour's name and SZL_Params stand
  // without a separator, so renaming the C++ type does not change it.
  return DescribeBehaviourRecord<P, 2>("cameralib::CZL_BehavAutoFocalSZL_Params", ECameraType::BehavAutoFocal,
                                     [](ClassProperties& p) {
    // The order here need not follow the declaration: the width comes first although the part
    // index is declared first, because each property brings its own offset.
    p.Add<GReal>("m_fFocalWidth", ZL_MEMBER(P, m_fFocalWidth));
    p.Add<GInt>("m_iTargetPartIndex", ZL_MEMBER(P, m_iTargetPartIndex));
  });
}

const CObjectId& CZL_BehavSpeedToFocal::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavSpeedToFocal);
}
CZL_BehavSpeedToFocal::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavSpeedToFocal::SZL_Params::GetMetadata() {
  using P = CZL_BehavSpeedToFocal::SZL_Params;
  return DescribeBehaviourRecord<P, 4>("cameralib::CZL_BehavSpeedToFocalSZL_Params", ECameraType::BehavSpeedToFocal,
                                     [](ClassProperties& p) {
    // The two focals are held in radians, 1.0471976 being 60 degrees, and are marked as angles.
    // Update writes their blend straight into the field of view without a conversion.
    p.AddUnit<GReal>("MinSpeedFocal", ZL_MEMBER(P, MinSpeedFocal), KIV::Metadata::kXmlAngle);
    p.AddUnit<GReal>("MaxSpeedFocal", ZL_MEMBER(P, MaxSpeedFocal), KIV::Metadata::kXmlAngle);
    // The speeds are held in metres per second and marked as speeds: the default maximum of
    // 41.666668 is 150 km/h. They have to be in the unit of the context's target speed, which
    // Update subtracts them from.
    p.AddUnit<GReal>("MinSpeed", ZL_MEMBER(P, MinSpeed), KIV::Metadata::kXmlSpeed);
    p.AddUnit<GReal>("MaxSpeed", ZL_MEMBER(P, MaxSpeed), KIV::Metadata::kXmlSpeed);
  });
}

const CObjectId& CZL_NearplaneAdjuster::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::NearplaneAdjuster);
}
CZL_NearplaneAdjuster::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_NearplaneAdjuster::SZL_Params::GetMetadata() {
  using P = CZL_NearplaneAdjuster::SZL_Params;
  return DescribeBehaviourRecord<P, 3>("cameralib::CZL_NearplaneAdjusterSZL_Params", ECameraType::NearplaneAdjuster,
                                     [](ClassProperties& p) {
    p.Add<GReal>("m_MinNearPlane", ZL_MEMBER(P, m_MinNearPlane));
    p.Add<GReal>("m_MaxNearPlane", ZL_MEMBER(P, m_MaxNearPlane));
    // This angle is in degrees and is added as a plain number, unlike the focals of the speed
    // record. Update converts the field of view to degrees before dividing by it.
    p.Add<GReal>("m_fNeutralDegFocal", ZL_MEMBER(P, m_fNeutralDegFocal));
  });
}

const CObjectId& CZL_BehavQuickWatch::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavQuickWatch);
}
CZL_BehavQuickWatch::SZL_Params::~SZL_Params() {
  // The record owns these three texts. Its copy constructor and assignment are deleted, so two
  // records cannot end up freeing the same text.
  KIV::Metadata::FreeText(m_szInputScript);
  KIV::Metadata::FreeText(m_szPositiveCommand);
  KIV::Metadata::FreeText(m_szNegativeCommand);
}

KIV::Metadata::Class* CZL_BehavQuickWatch::SZL_Params::GetMetadata() {
  using P = CZL_BehavQuickWatch::SZL_Params;
  return DescribeBehaviourRecord<P, 15>("cameralib::CZL_BehavQuickWatchSZL_Params", ECameraType::BehavQuickWatch,
                                      [](ClassProperties& p) {
    // For the texts the size is that of the pointer in the record, not the length of the text.
    p.Add<GChar*>("m_szInputScript", ZL_MEMBER(P, m_szInputScript));
    p.Add<GChar*>("m_szPositiveCommand", ZL_MEMBER(P, m_szPositiveCommand));
    p.Add<GChar*>("m_szNegativeCommand", ZL_MEMBER(P, m_szNegativeCommand));
    p.Add<GBool>("m_bSmooth", ZL_MEMBER(P, m_bSmooth));
    p.Add<GBool>("m_bExclusive", ZL_MEMBER(P, m_bExclusive));
    p.Add<GBool>("m_bRelativePosition", ZL_MEMBER(P, m_bRelativePosition));
    p.Add<GBool>("m_bRelativeInterest", ZL_MEMBER(P, m_bRelativeInterest));
    p.Add<GReal>("m_fInputExponent", ZL_MEMBER(P, m_fInputExponent));
    p.Add<GVector3>("m_vLocalPosition", ZL_MEMBER(P, m_vLocalPosition));
    p.Add<GVector3>("m_vTargetAtOffset", ZL_MEMBER(P, m_vTargetAtOffset));
    // The focal and the two planes default to -1, which Update reads as keep the current value. A
    // record that leaves them out therefore changes only where the camera stands and looks.
    p.Add<GReal>("m_fDegFocal", ZL_MEMBER(P, m_fDegFocal));
    p.Add<GReal>("m_fNearPlane", ZL_MEMBER(P, m_fNearPlane));
    p.Add<GReal>("m_fFarPlane", ZL_MEMBER(P, m_fFarPlane));
    p.Add<GReal>("m_fTransitionHalvingTime", ZL_MEMBER(P, m_fTransitionHalvingTime));
    // The default, cylindrical, is handled by the default branch of the transition switch in
    // Update, so a value outside the named types swings about the target's up axis as well.
    p.AddEnum<filters::EInterpolationType>("m_eTransitionType", ZL_MEMBER(P, m_eTransitionType));
  });
}

const CObjectId& CZL_Behav2DQuickWatch::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::Behav2DQuickWatch);
}
// The two input records release their names with their own destructors.
CZL_Behav2DQuickWatch::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_Behav2DQuickWatch::SZL_Params::GetMetadata() {
  using P = CZL_Behav2DQuickWatch::SZL_Params;
  return DescribeBehaviourRecord<P, 6>("cameralib::CZL_Behav2DQuickWatchSZL_Params", ECameraType::Behav2DQuickWatch,
                                     [](ClassProperties& p) {
    // Each input is a whole record stored inside this one, so offset and size cover the nested
    // structure and no pointer is involved.
    p.Add<CZL_Input::SZL_Params>("m_Horizontal", ZL_MEMBER(P, m_Horizontal));
    p.Add<CZL_Input::SZL_Params>("m_FrontBack", ZL_MEMBER(P, m_FrontBack));
    p.Add<GVector3>("m_vInterestOffset", ZL_MEMBER(P, m_vInterestOffset));
    p.Add<GReal>("m_fRotationFilterHalvingTime", ZL_MEMBER(P, m_fRotationFilterHalvingTime));
    // This limit is in degrees; Update converts it to radians for the comparison with the angle
    // still to turn.
    p.Add<GReal>("m_fMaxFilteredAngleDeg", ZL_MEMBER(P, m_fMaxFilteredAngleDeg));
    p.Add<GBool>("m_bUseWorldUp", ZL_MEMBER(P, m_bUseWorldUp));
  });
}

const CObjectId& CZL_DirAlignCamBehav::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::DirAlignCamBehav);
}
// The query text is a string object and releases its memory itself, unlike the raw texts of the
// quick watch record, so the default destructor is enough.
CZL_DirAlignCamBehav::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_DirAlignCamBehav::SZL_Params::GetMetadata() {
  using P = CZL_DirAlignCamBehav::SZL_Params;
  // This class is described under the bare behaviour name, without the namespace or the SZL_Params
  // ending that the framing records above carry.
  return DescribeBehaviourRecord<P, 7>("CZL_DirAlignCamBehav", ECameraType::DirAlignCamBehav, [](ClassProperties& p) {
    p.Add<GReal>("m_fCameraDistance", ZL_MEMBER(P, m_fCameraDistance));
    p.Add<GReal>("m_fTargetDistance", ZL_MEMBER(P, m_fTargetDistance));
    p.Add<GString>("m_sDirectionQuery", ZL_MEMBER(P, m_sDirectionQuery));
    // The sign matters here: 0 or more sets the height above the target, while a negative value
    // leaves the camera's height to the placement.
    p.Add<GReal>("m_fCameraHeightFromTarget", ZL_MEMBER(P, m_fCameraHeightFromTarget));
    p.Add<GBool>("m_bOpposite", ZL_MEMBER(P, m_bOpposite));
    p.Add<GBool>("m_bChangeSideOnCollision", ZL_MEMBER(P, m_bChangeSideOnCollision));
    // Seconds that have to pass between two side changes. OnCollision compares them with time
    // summed in Update, so time in which the behaviour is not updated does not count.
    p.Add<GReal>("m_fSidePersistencyTime", ZL_MEMBER(P, m_fSidePersistencyTime));
  });
}

const CObjectId& CZL_BehavConstantRotation::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavConstantRotation);
}
CZL_BehavConstantRotation::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavConstantRotation::SZL_Params::GetMetadata() {
  using P = CZL_BehavConstantRotation::SZL_Params;
  return DescribeBehaviourRecord<P, 3>("cameralib::CZL_BehavConstantRotationSZL_Params",
                                     ECameraType::BehavConstantRotation, [](ClassProperties& p) {
    // The rate is in degrees per second of real time. A negative rate turns the other way, and 0
    // leaves the camera where it is while the up vector is still reset.
    p.Add<GReal>("m_fDegreesPerSeconds", ZL_MEMBER(P, m_fDegreesPerSeconds));
    p.Add<GVector3>("m_vAxis", ZL_MEMBER(P, m_vAxis));
    // The offset is given in the target's axes, so the pivot turns with the target while the
    // rotation axis above is used as it stands.
    p.Add<GVector3>("m_vOffset", ZL_MEMBER(P, m_vOffset));
  });
}

// ---- records of the behaviours that run with the cameras ------------------------------------------------

const CObjectId& CZL_BehavExtraFocal::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavExtraFocal);
}
// The nested dependency record is a member by value, so it is destroyed together with this one.
CZL_BehavExtraFocal::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavExtraFocal::SZL_Params::GetMetadata() {
  using P = CZL_BehavExtraFocal::SZL_Params;
  return DescribeBehaviourRecord<P, 2>("cameralib::CZL_BehavExtraFocalSZL_Params", ECameraType::BehavExtraFocal,
                                     [](ClassProperties& p) {
    p.Add<GReal>("m_fExtraDegFocal", ZL_MEMBER(P, m_fExtraDegFocal));
    // The dependency is described as one nested property; its own fields belong to the description
    // of its type and do not count towards the 2 above.
    p.Add<CZL_FunctionalDependency::SZL_Params>("m_sDependency", ZL_MEMBER(P, m_sDependency));
  });
}

const CObjectId& CZL_BehavZoom::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::BehavZoom); }
CZL_BehavZoom::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavZoom::SZL_Params::GetMetadata() {
  using P = CZL_BehavZoom::SZL_Params;
  return DescribeBehaviourRecord<P, 5>("cameralib::CZL_BehavZoomSZL_Params", ECameraType::BehavZoom,
                                     [](ClassProperties& p) {
    p.Add<CZL_ExtendedInput::SZL_Params>("m_sZoomControl", ZL_MEMBER(P, m_sZoomControl));
    // The quoted name follows the field exactly, here without the usual prefix. Text and field are
    // tied together by hand, so renaming the field alone leaves the old name in the description.
    p.Add<GBool>("PreserveInitialValue", ZL_MEMBER(P, PreserveInitialValue));
    p.Add<GBool>("m_bChangeDofIntensity", ZL_MEMBER(P, m_bChangeDofIntensity));
    p.Add<GReal>("m_fZoomedDofIntensity", ZL_MEMBER(P, m_fZoomedDofIntensity));
    p.Add<GReal>("m_fZoomedDofRange", ZL_MEMBER(P, m_fZoomedDofRange));
  });
}

const CObjectId& CZL_BehavReplayZoom::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavReplayZoom);
}
CZL_BehavReplayZoom::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavReplayZoom::SZL_Params::GetMetadata() {
  using P = CZL_BehavReplayZoom::SZL_Params;
  // Several fields share their names with the zoom record, yet they are described again: the
  // offsets depend on P, and the same field lies at a different place in another record.
  return DescribeBehaviourRecord<P, 8>("cameralib::CZL_BehavReplayZoomSZL_Params", ECameraType::BehavReplayZoom,
                                     [](ClassProperties& p) {
    p.Add<GReal>("m_fTargetHalfSize", ZL_MEMBER(P, m_fTargetHalfSize));
    p.Add<GReal>("m_fNominalNearPlane", ZL_MEMBER(P, m_fNominalNearPlane));
    p.Add<GReal>("m_fNominalDegFocal", ZL_MEMBER(P, m_fNominalDegFocal));
    p.Add<GVector3>("m_vTargetShift", ZL_MEMBER(P, m_vTargetShift));
    p.Add<GBool>("m_bChangeDofIntensity", ZL_MEMBER(P, m_bChangeDofIntensity));
    p.Add<GReal>("m_fZoomedDofIntensity", ZL_MEMBER(P, m_fZoomedDofIntensity));
    p.Add<GReal>("m_fZoomedDofRange", ZL_MEMBER(P, m_fZoomedDofRange));
    p.Add<CZL_ExtendedInput::SZL_Params>("m_sZoomControl", ZL_MEMBER(P, m_sZoomControl));
  });
}

const CObjectId& CZL_BehavRotation::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavRotation);
}
CZL_BehavRotation::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavRotation::SZL_Params::GetMetadata() {
  using P = CZL_BehavRotation::SZL_Params;
  using X = CZL_ExtendedInput::SZL_Params;
  // The count of 18 covers the nested input records as one property each, however many fields they
  // have themselves.
  return DescribeBehaviourRecord<P, 18>("cameralib::CZL_BehavRotationSZL_Params", ECameraType::BehavRotation,
                                      [](ClassProperties& p) {
    // X is the extended input record, used for the three controls. The type given to Add has to be
    // the type of the field, since the offset and size alone do not tell how to read it.
    p.Add<X>("m_sHorizontalConfig", ZL_MEMBER(P, m_sHorizontalConfig));
    p.Add<X>("m_sVerticalConfig", ZL_MEMBER(P, m_sVerticalConfig));
    p.Add<X>("m_sRollControl", ZL_MEMBER(P, m_sRollControl));
    p.Add<GReal>("m_fForceInterestDist", ZL_MEMBER(P, m_fForceInterestDist));
    p.Add<GReal>("m_fMaxDegAngleWithHorizon", ZL_MEMBER(P, m_fMaxDegAngleWithHorizon));
    p.Add<GReal>("m_fMinDegAngleWithHorizon", ZL_MEMBER(P, m_fMinDegAngleWithHorizon));
    p.Add<GVector3>("m_vTargetOffset", ZL_MEMBER(P, m_vTargetOffset));
    p.Add<GBool>("m_bResetRoll", ZL_MEMBER(P, m_bResetRoll));
    p.Add<GBool>("m_bRotateAroundTarget", ZL_MEMBER(P, m_bRotateAroundTarget));
    p.Add<GReal>("m_fInterpolationDuration", ZL_MEMBER(P, m_fInterpolationDuration));
    p.Add<GBool>("m_bForceUp", ZL_MEMBER(P, m_bForceUp));
    p.Add<GReal>("m_fInterestFilter", ZL_MEMBER(P, m_fInterestFilter));
    // The switch and the reset control below have input record types of their own, so the alias X
    // does not fit them.
    p.Add<CZL_ToogleInput::SZL_Params>("m_s90DegreeSwitch", ZL_MEMBER(P, m_s90DegreeSwitch));
    p.Add<GReal>("m_fNormalSpeedDegFocal", ZL_MEMBER(P, m_fNormalSpeedDegFocal));
    p.Add<CZL_Input::SZL_Params>("m_sResetInterestConfig", ZL_MEMBER(P, m_sResetInterestConfig));
    p.Add<GVector3>("m_ResetInterestOffset", ZL_MEMBER(P, m_ResetInterestOffset));
    p.Add<GReal>("m_ResetInterestMinDist", ZL_MEMBER(P, m_ResetInterestMinDist));
    p.Add<GBool>("m_bOrbitMode", ZL_MEMBER(P, m_bOrbitMode));
  });
}

const CObjectId& CZL_BehavRoll::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::BehavRoll); }
// The input records are members by value and clean up after themselves, so nothing is written out
// here.
CZL_BehavRoll::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavRoll::SZL_Params::GetMetadata() {
  using P = CZL_BehavRoll::SZL_Params;
  using X = CZL_ExtendedInput::SZL_Params;
  // The first three controls and the horizon limits have the same names as in the rotation record,
  // but the two records are separate types. A property added to one does not appear in the other.
  return DescribeBehaviourRecord<P, 9>("cameralib::CZL_BehavRollSZL_Params", ECameraType::BehavRoll,
                                     [](ClassProperties& p) {
    p.Add<X>("m_sHorizontalConfig", ZL_MEMBER(P, m_sHorizontalConfig));
    p.Add<X>("m_sVerticalConfig", ZL_MEMBER(P, m_sVerticalConfig));
    p.Add<X>("m_sRollControl", ZL_MEMBER(P, m_sRollControl));
    p.Add<GReal>("m_fForceInterestDist", ZL_MEMBER(P, m_fForceInterestDist));
    p.Add<GReal>("m_fMaxDegAngleWithHorizon", ZL_MEMBER(P, m_fMaxDegAngleWithHorizon));
    p.Add<GReal>("m_fMinDegAngleWithHorizon", ZL_MEMBER(P, m_fMinDegAngleWithHorizon));
    p.Add<GBool>("m_bLocalToTarget", ZL_MEMBER(P, m_bLocalToTarget));
    p.Add<GBool>("m_bForceUp", ZL_MEMBER(P, m_bForceUp));
    p.Add<CZL_ToogleInput::SZL_Params>("m_s90DegreeSwitch", ZL_MEMBER(P, m_s90DegreeSwitch));
  });
}

const CObjectId& CZL_BehavMover::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::BehavMover); }
CZL_BehavMover::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavMover::SZL_Params::GetMetadata() {
  using P = CZL_BehavMover::SZL_Params;
  using X = CZL_ExtendedInput::SZL_Params;
  return DescribeBehaviourRecord<P, 8>("cameralib::CZL_BehavMoverSZL_Params", ECameraType::BehavMover,
                                     [](ClassProperties& p) {
    p.Add<X>("m_sVerticalMoveConfig", ZL_MEMBER(P, m_sVerticalMoveConfig));
    p.Add<X>("m_sHorizontalMoveConfig", ZL_MEMBER(P, m_sHorizontalMoveConfig));
    p.Add<X>("m_sFrontMoveConfig", ZL_MEMBER(P, m_sFrontMoveConfig));
    // The fast mode takes the plain input record, while the three move controls above take the
    // extended one.
    p.Add<CZL_Input::SZL_Params>("m_sFastModeConfig", ZL_MEMBER(P, m_sFastModeConfig));
    // Position and interest have separate switches, so a record can describe moving one of them,
    // both or neither.
    p.Add<GBool>("m_bApplyOnPosition", ZL_MEMBER(P, m_bApplyOnPosition));
    p.Add<GBool>("m_bApplyOnInterest", ZL_MEMBER(P, m_bApplyOnInterest));
    p.Add<GBool>("m_bTargetSpace", ZL_MEMBER(P, m_bTargetSpace));
    p.Add<GBool>("m_bUseWorldUp", ZL_MEMBER(P, m_bUseWorldUp));
  });
}

const CObjectId& CZL_BehavCameraModifier::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavCameraModifier);
}
CZL_BehavCameraModifier::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavCameraModifier::SZL_Params::GetMetadata() {
  using P = CZL_BehavCameraModifier::SZL_Params;
  using D = CZL_FunctionalDependency::SZL_Params;
  return DescribeBehaviourRecord<P, 5>("cameralib::CZL_BehavCameraModifierSZL_Params", ECameraType::BehavCameraModifier,
                                     [](ClassProperties& p) {
    // Both dependencies have the same type and differ only in their offset and name.
    p.Add<D>("m_sDependency", ZL_MEMBER(P, m_sDependency));
    p.Add<D>("m_sExtraDependency", ZL_MEMBER(P, m_sExtraDependency));
    p.Add<GVector3>("m_vPositionDelta", ZL_MEMBER(P, m_vPositionDelta));
    p.Add<GVector3>("m_vAtDelta", ZL_MEMBER(P, m_vAtDelta));
    p.Add<GReal>("m_fFocalDelta", ZL_MEMBER(P, m_fFocalDelta));
  });
}

const CObjectId& CZL_BehavAnimOffset::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavAnimOffset);
}
// The function hangs on a raw pointer that the record owns, so a default destructor would leave it
// behind.
CZL_BehavAnimOffset::SZL_Params::~SZL_Params() { DestroyKeyFramedFunction(m_pOffsetFunction); }

KIV::Metadata::Class* CZL_BehavAnimOffset::SZL_Params::GetMetadata() {
  using P = CZL_BehavAnimOffset::SZL_Params;
  // The three animation records go by short names without namespace or class prefix.
  return DescribeBehaviourRecord<P, 2>("AnimOffset", ECameraType::BehavAnimOffset, [](ClassProperties& p) {
    p.Add<GBool>("m_bLocalToTarget", ZL_MEMBER(P, m_bLocalToTarget));
    // The property type includes the asterisk: the record stores a pointer, so the size is that of
    // the pointer and the function object lives elsewhere until the destructor gives it back.
    p.Add<KeyFramedFunction_GVector3*>("m_pOffsetFunction", ZL_MEMBER(P, m_pOffsetFunction));
  });
}

const CObjectId& CZL_BehavAnimPosition::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavAnimPosition);
}
CZL_BehavAnimPosition::SZL_Params::~SZL_Params() {
  // The three functions are released independently of each other. One that was not set is null and
  // is passed over, so a record may have any combination of them.
  DestroyKeyFramedFunction(m_pPositionFunction);
  DestroyKeyFramedFunction(m_pInterestFunction);
  DestroyKeyFramedFunction(m_pRollFunction);
}

KIV::Metadata::Class* CZL_BehavAnimPosition::SZL_Params::GetMetadata() {
  using P = CZL_BehavAnimPosition::SZL_Params;
  return DescribeBehaviourRecord<P, 9>("AnimPosition", ECameraType::BehavAnimPosition, [](ClassProperties& p) {
    p.Add<KeyFramedFunction_GVector3*>("m_pPositionFunction", ZL_MEMBER(P, m_pPositionFunction));
    p.Add<KeyFramedFunction_GVector3*>("m_pInterestFunction", ZL_MEMBER(P, m_pInterestFunction));
    // The roll is a single number over time and uses the scalar function, while position and
    // interest use the vector one. DestroyKeyFramedFunction therefore runs with two different
    // types for this record.
    p.Add<KeyFramedFunction_GReal*>("m_pRollFunction", ZL_MEMBER(P, m_pRollFunction));
    p.Add<GBool>("m_bPositionLocalToTarget", ZL_MEMBER(P, m_bPositionLocalToTarget));
    p.Add<GBool>("m_bInterestLocalToTarget", ZL_MEMBER(P, m_bInterestLocalToTarget));
    p.Add<GInt>("m_iTargetPartIndex", ZL_MEMBER(P, m_iTargetPartIndex));
    // Position and interest each have their own target type, so one may follow the vehicle while
    // the other stays in the world. Both fields use the enum described at the top of the
    // namespace.
    p.AddEnum<EZL_AnimTargetType>("m_ePositionTargetType", ZL_MEMBER(P, m_ePositionTargetType));
    p.AddEnum<EZL_AnimTargetType>("m_eInterestTargetType", ZL_MEMBER(P, m_eInterestTargetType));
    // The custom target is kept as an object id by value, so the record holds no pointer to that
    // object and has nothing to release for it.
    p.Add<CObjectId>("m_CustomTarget", ZL_MEMBER(P, m_CustomTarget));
  });
}

const CObjectId& CZL_BehavAnimZoom::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavAnimZoom);
}
// The zoom function is the record's one owned object and goes back the same way as those of the
// other animation records.
CZL_BehavAnimZoom::SZL_Params::~SZL_Params() { DestroyKeyFramedFunction(m_pZoomFunction); }

KIV::Metadata::Class* CZL_BehavAnimZoom::SZL_Params::GetMetadata() {
  using P = CZL_BehavAnimZoom::SZL_Params;
  return DescribeBehaviourRecord<P, 1>("AnimZoom", ECameraType::BehavAnimZoom, [](ClassProperties& p) {
    p.Add<KeyFramedFunction_GReal*>("m_pZoomFunction", ZL_MEMBER(P, m_pZoomFunction));
  });
}

#undef ZL_MEMBER

}  // namespace cameralib

#pragma GCC diagnostic pop

// Every framing and motion record's class exists before the first camera file is read.
KIV::Metadata::Class* g_pBehavAutoFocalParamsMetadata = cameralib::CZL_BehavAutoFocal::SZL_Params::GetMetadata();
// These globals are filled during static initialisation, in the order written here. The order
// relative to globals in other source files is not fixed by the language, so code that runs before
// main cannot count on these pointers being set.
KIV::Metadata::Class* g_pBehavSpeedToFocalParamsMetadata = cameralib::CZL_BehavSpeedToFocal::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pNearplaneAdjusterParamsMetadata = cameralib::CZL_NearplaneAdjuster::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavQuickWatchParamsMetadata = cameralib::CZL_BehavQuickWatch::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehav2DQuickWatchParamsMetadata = cameralib::CZL_Behav2DQuickWatch::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pDirAlignCamBehavParamsMetadata = cameralib::CZL_DirAlignCamBehav::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavConstantRotationParamsMetadata =
    cameralib::CZL_BehavConstantRotation::SZL_Params::GetMetadata();
// The calls matter as much as the pointers, because they get the classes described at start-up. A
// new record type needs a line of its own in this list.
KIV::Metadata::Class* g_pBehavExtraFocalParamsMetadata = cameralib::CZL_BehavExtraFocal::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavZoomParamsMetadata = cameralib::CZL_BehavZoom::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavReplayZoomParamsMetadata = cameralib::CZL_BehavReplayZoom::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavRotationParamsMetadata = cameralib::CZL_BehavRotation::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavRollParamsMetadata = cameralib::CZL_BehavRoll::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavMoverParamsMetadata = cameralib::CZL_BehavMover::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavCameraModifierParamsMetadata =
    cameralib::CZL_BehavCameraModifier::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavAnimOffsetParamsMetadata = cameralib::CZL_BehavAnimOffset::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavAnimPositionParamsMetadata = cameralib::CZL_BehavAnimPosition::SZL_Params::GetMetadata();
// The pointers are not const and so have external linkage; each name has to be unique in the whole
// program.
KIV::Metadata::Class* g_pBehavAnimZoomParamsMetadata = cameralib::CZL_BehavAnimZoom::SZL_Params::GetMetadata();
