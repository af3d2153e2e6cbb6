// How the smoothing behaviours' records are described to the reflection layer.
#include <cstddef>

#include "cameralib/BehaviourRecordClass.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/SmoothingBehaviours.h"
#include "genericlib/meta/DescribeClass.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace cameralib {

namespace {

// Expands to two arguments, the byte offset and the size of a member, so a property line names its
// member once and the pair cannot disagree. The reflection layer gets plain numbers from it, so
// the compiler cannot check that the type given to MakeProperty or Add fits the member; that has
// to be kept right by hand. The records have virtual functions and a base, for which offsetof is
// only conditionally supported, hence the silenced warning around the file. Being a macro, it
// ignores the unnamed namespace and lives until the #undef.
#define ZL_MEMBER(P, m) offsetof(P, m), sizeof(P::m)

}  // namespace

// Overrides the base record's method, so a record held through a base pointer still reports its
// own type. The enumerator here has to be the one passed to DescribeBehaviourRecord in GetMetadata
// below; otherwise the object and its described class would carry different types. Each record in
// this file repeats this pairing.
const CObjectId& CZL_BehavSmorzer::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavSmorzer);
}
CZL_BehavSmorzer::SZL_Params::~SZL_Params() = default;

// Describes the record by handing DescribeBehaviourRecord its name, its type and a lambda that
// fills the property slots. Only members declared in this record are listed. All of them are, so a
// new member stays unknown to reflection until it gets a line here.
KIV::Metadata::Class* CZL_BehavSmorzer::SZL_Params::GetMetadata() {
  using P = CZL_BehavSmorzer::SZL_Params;
  // The 22 is the number of slots the lambda fills, p[0] to p[21]. Adding or removing a property
  // means changing the count and keeping the indices dense and unique: a repeated index overwrites
  // an earlier property and leaves another slot unfilled.
  return DescribeBehaviourRecord<P, 22>("cameralib::CZL_BehavSmorzerSZL_Params", ECameraType::BehavSmorzer,
                                        [](ClassProperties& p) {
    MakeProperty<GReal>(p[0], "m_fNaturalFrequency", ZL_MEMBER(P, m_fNaturalFrequency), false);
    MakeProperty<GReal>(p[1], "m_fCorrectionFactor", ZL_MEMBER(P, m_fCorrectionFactor), false);
    MakeProperty<GReal>(p[2], "m_fViscousFrictionFactor", ZL_MEMBER(P, m_fViscousFrictionFactor), false);
    MakeProperty<GReal>(p[3], "m_fExtraNaturalFrequency", ZL_MEMBER(P, m_fExtraNaturalFrequency), false);
    MakeProperty<GReal>(p[4], "m_fExtraCorrectionFactor", ZL_MEMBER(P, m_fExtraCorrectionFactor), false);
    MakeProperty<GReal>(p[5], "m_fExtraViscousFrictionFactor", ZL_MEMBER(P, m_fExtraViscousFrictionFactor), false);
    MakeProperty<GReal>(p[6], "m_fMaxNoiseAmplitude", ZL_MEMBER(P, m_fMaxNoiseAmplitude), false);
    MakeProperty<GBool>(p[7], "m_bApplyOnPosition", ZL_MEMBER(P, m_bApplyOnPosition), false);
    MakeProperty<GBool>(p[8], "m_bApplyOnTarget", ZL_MEMBER(P, m_bApplyOnTarget), false);
    MakeProperty<GBool>(p[9], "m_bApplyOnUp", ZL_MEMBER(P, m_bApplyOnUp), false);
    MakeProperty<GBool>(p[10], "m_bInitialPositionVelAsTargetVel", ZL_MEMBER(P, m_bInitialPositionVelAsTargetVel), false);
    MakeProperty<GBool>(p[11], "m_bUseGameTime", ZL_MEMBER(P, m_bUseGameTime), false);
    MakeProperty<GBool>(p[12], "m_bMixTimes", ZL_MEMBER(P, m_bMixTimes), false);
    MakeProperty<GBool>(p[13], "m_bIgnoreTargetSpeed", ZL_MEMBER(P, m_bIgnoreTargetSpeed), false);
    MakeProperty<GBool>(p[14], "m_bClampLocalPosition", ZL_MEMBER(P, m_bClampLocalPosition), false);
    // The one vector among the scalars: the three clamping limits travel as a single GVector3
    // property, not as one property for each axis.
    MakeProperty<GVector3>(p[15], "m_vLocalPositionClamping", ZL_MEMBER(P, m_vLocalPositionClamping), false);
    MakeProperty<GBool>(p[16], "m_bWorkOnNegativeTime", ZL_MEMBER(P, m_bWorkOnNegativeTime), false);
    MakeProperty<GBool>(p[17], "m_bPositionApplyXAxis", ZL_MEMBER(P, m_bPositionApplyXAxis), false);
    MakeProperty<GBool>(p[18], "m_bPositionApplyYAxis", ZL_MEMBER(P, m_bPositionApplyYAxis), false);
    MakeProperty<GBool>(p[19], "m_bPositionApplyZAxis", ZL_MEMBER(P, m_bPositionApplyZAxis), false);
    // The slot order is not the declaration order: this member is declared eighth but sits in slot
    // 20. That is harmless to the layout, since every offset is taken by member name.
    MakeProperty<GReal>(p[20], "m_fMinDistFromInterest", ZL_MEMBER(P, m_fMinDistFromInterest), false);
    // A whole nested record published as one property, so its own fields are described by the
    // dependency's record type and not repeated here.
    MakeProperty<CZL_FunctionalDependency::SZL_Params>(p[21], "m_sDependency", ZL_MEMBER(P, m_sDependency), false);
  });
}

const CObjectId& CZL_BehavScreenSpaceSmorzer::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavScreenSpaceSmorzer);
}
CZL_BehavScreenSpaceSmorzer::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavScreenSpaceSmorzer::SZL_Params::GetMetadata() {
  using P = CZL_BehavScreenSpaceSmorzer::SZL_Params;
  using F = filters::SecondOrderFilterConfig;
  // Twelve slots, p[0] to p[11], one for each member the record declares.
  return DescribeBehaviourRecord<P, 12>("cameralib::CZL_BehavScreenSpaceSmorzerSZL_Params",
                                        ECameraType::BehavScreenSpaceSmorzer, [](ClassProperties& p) {
    // The three filters share one config type, so only the name and the offset tell them apart.
    // Exchanging two members here would still compile and would feed the roll settings to another
    // filter.
    MakeProperty<F>(p[0], "m_PositionFilter", ZL_MEMBER(P, m_PositionFilter), false);
    MakeProperty<F>(p[1], "m_RollFilter", ZL_MEMBER(P, m_RollFilter), false);
    MakeProperty<F>(p[2], "m_DistFilter", ZL_MEMBER(P, m_DistFilter), false);
    MakeProperty<GReal>(p[3], "m_fCameraMoveFactor", ZL_MEMBER(P, m_fCameraMoveFactor), false);
    MakeProperty<GBool>(p[4], "m_bFilterPos", ZL_MEMBER(P, m_bFilterPos), false);
    MakeProperty<GBool>(p[5], "m_bFilterRoll", ZL_MEMBER(P, m_bFilterRoll), false);
    MakeProperty<GBool>(p[6], "m_bFilterDist", ZL_MEMBER(P, m_bFilterDist), false);
    MakeProperty<GReal>(p[7], "m_fDistance", ZL_MEMBER(P, m_fDistance), false);
    MakeProperty<GBool>(p[8], "m_bInitialPositionVelAsTargetVel", ZL_MEMBER(P, m_bInitialPositionVelAsTargetVel), false);
    MakeProperty<GBool>(p[9], "m_bUseGameTime", ZL_MEMBER(P, m_bUseGameTime), false);
    MakeProperty<GBool>(p[10], "m_bIgnoreTargetSpeed", ZL_MEMBER(P, m_bIgnoreTargetSpeed), false);
    MakeProperty<GBool>(p[11], "m_bWorkOnNegativeTime", ZL_MEMBER(P, m_bWorkOnNegativeTime), false);
  });
}

// Sets the starting values of this record's filter in the constructor because the config type is
// shared: the TV record holds the same type and does not get these numbers. The ten members set
// here are the same ten that GetMetadata publishes flat, so a value absent from a camera file
// keeps what is written here.
CZL_BehavAngularSmorzer::SZL_Params::SZL_Params() {
  m_FilterParams.TorqueMultiplier = 120.0f;
  m_FilterParams.TorqueLinearity = 1.0f;
  m_FilterParams.CorrectionMultiplier = 2.0f;
  m_FilterParams.CorrectionLinearity = 1.0f;
  m_FilterParams.SpeedHalvingTime = 0.1f;
  m_FilterParams.ZeroVelocityOnReset = false;
  m_FilterParams.InternalTimeStep = 0.001f;
  m_FilterParams.PreciseInterstepInterpolation = true;
  m_FilterParams.AnticipationTime = 0.2f;
  m_FilterParams.MaxAngleDegError = -1.0f;
}
const CObjectId& CZL_BehavAngularSmorzer::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavAngularSmorzer);
}
CZL_BehavAngularSmorzer::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavAngularSmorzer::SZL_Params::GetMetadata() {
  using P = CZL_BehavAngularSmorzer::SZL_Params;
  using C = filters::SphericalSecondOrder::Config;
  // Eleven slots: the whole filter config in p[0] and its ten flat names in p[1] to p[10].
  return DescribeBehaviourRecord<P, 11>("cameralib::CZL_BehavAngularSmorzerSZL_Params",
                                        ECameraType::BehavAngularSmorzer, [](ClassProperties& p) {
    // ZL_MEMBER cannot name a member of the nested config as a member of P, so the flat properties
    // add two offsets. If the config began at byte 16 of the record and a member lay 4 bytes into
    // it, its property would point at byte 20.
    const size_t base = offsetof(P, m_FilterParams);
    // Since this property and the flat ones below cover the same storage, a record given both
    // forms ends up with whichever value is written last.
    MakeProperty<C>(p[0], "m_FilterParams", ZL_MEMBER(P, m_FilterParams), false);
    // The filter's members under their own names: they write the same members as m_FilterParams.
    auto alias = [&](KIV::Metadata::Property& property) { property.SetFlag(KIV::Metadata::kPropertyOwned, true); };
    // MakeProperty returns the property by reference, so alias can set the flag on it directly.
    // Slot 0 does not go through alias, which keeps the whole config distinguishable from its flat
    // names.
    alias(MakeProperty<GReal>(p[1], "TorqueMultiplier", base + offsetof(C, TorqueMultiplier), sizeof(GReal), false));
    alias(MakeProperty<GReal>(p[2], "MaxAngleDegError", base + offsetof(C, MaxAngleDegError), sizeof(GReal), false));
    alias(MakeProperty<GReal>(p[3], "CorrectionMultiplier", base + offsetof(C, CorrectionMultiplier), sizeof(GReal), false));
    alias(MakeProperty<GReal>(p[4], "AnticipationTime", base + offsetof(C, AnticipationTime), sizeof(GReal), false));
    alias(MakeProperty<GReal>(p[5], "SpeedHalvingTime", base + offsetof(C, SpeedHalvingTime), sizeof(GReal), false));
    alias(MakeProperty<GReal>(p[6], "TorqueLinearity", base + offsetof(C, TorqueLinearity), sizeof(GReal), false));
    alias(MakeProperty<GReal>(p[7], "CorrectionLinearity", base + offsetof(C, CorrectionLinearity), sizeof(GReal), false));
    alias(MakeProperty<GReal>(p[8], "InternalTimeStep", base + offsetof(C, InternalTimeStep), sizeof(GReal), false));
    // The last two flat properties are booleans. Type and size are spelled out by hand on these
    // lines, so both must change together if the config member changes its type.
    alias(MakeProperty<GBool>(p[9], "ZeroVelocityOnReset", base + offsetof(C, ZeroVelocityOnReset), sizeof(GBool), false));
    alias(MakeProperty<GBool>(p[10], "PreciseInterstepInterpolation", base + offsetof(C, PreciseInterstepInterpolation),
                              sizeof(GBool), false));
  });
}

const CObjectId& CZL_BehavLinearSmorzer::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavLinearSmorzer);
}
CZL_BehavLinearSmorzer::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavLinearSmorzer::SZL_Params::GetMetadata() {
  using P = CZL_BehavLinearSmorzer::SZL_Params;
  // Here the properties are appended with Add, which takes no index, so their order is the order
  // of the calls. The count of 8 must still match the number of calls.
  return DescribeBehaviourRecord<P, 8>("cameralib::CZL_BehavLinearSmorzerSZL_Params", ECameraType::BehavLinearSmorzer,
                                       [](ClassProperties& p) {
    p.Add<GReal>("m_fVerticalFactor", ZL_MEMBER(P, m_fVerticalFactor));
    p.Add<GReal>("m_fVerticalLowerLimit", ZL_MEMBER(P, m_fVerticalLowerLimit));
    p.Add<GReal>("m_fVerticalUpperLimit", ZL_MEMBER(P, m_fVerticalUpperLimit));
    p.Add<GReal>("m_fInterestFactor", ZL_MEMBER(P, m_fInterestFactor));
    p.Add<GReal>("m_fInterestLowerLimit", ZL_MEMBER(P, m_fInterestLowerLimit));
    p.Add<GReal>("m_fInterestUpperLimit", ZL_MEMBER(P, m_fInterestUpperLimit));
    // Both start heights are ordinary numbers to reflection. Their default is kUnsetHeight, so
    // writing exactly -1000000 in a file means the same as leaving the value out, while 0 is a
    // real height.
    p.Add<GReal>("m_fStartPositionHeight", ZL_MEMBER(P, m_fStartPositionHeight));
    p.Add<GReal>("m_fStartInterestHeight", ZL_MEMBER(P, m_fStartInterestHeight));
  });
}

const CObjectId& CZL_BehavInterestSmorzer::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavInterestSmorzer);
}
CZL_BehavInterestSmorzer::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavInterestSmorzer::SZL_Params::GetMetadata() {
  using P = CZL_BehavInterestSmorzer::SZL_Params;
  return DescribeBehaviourRecord<P, 2>("cameralib::CZL_BehavInterestSmorzerSZL_Params",
                                       ECameraType::BehavInterestSmorzer, [](ClassProperties& p) {
    // X and Y name the axes of rotation, not screen directions: the X factor governs pitch and the
    // Y factor yaw. By the rule given for BlendFactor, a lag of 0.5 with a dt of 0.02 blends by 20
    // x 0.02 x 0.5 = 0.2, while the default of 1 blends fully.
    p.Add<GReal>("m_fXFactor", ZL_MEMBER(P, m_fXFactor));
    p.Add<GReal>("m_fYFactor", ZL_MEMBER(P, m_fYFactor));
  });
}

const CObjectId& CZL_BehavAnticipation::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavAnticipation);
}
CZL_BehavAnticipation::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavAnticipation::SZL_Params::GetMetadata() {
  using P = CZL_BehavAnticipation::SZL_Params;
  return DescribeBehaviourRecord<P, 2>("cameralib::CZL_BehavAnticipationSZL_Params", ECameraType::BehavAnticipation,
                                       [](ClassProperties& p) {
    p.Add<GReal>("m_fMultMax", ZL_MEMBER(P, m_fMultMax));
    p.Add<GReal>("m_fMultInit", ZL_MEMBER(P, m_fMultInit));
  });
}

const CObjectId& CZL_RealTvBehaviour::SZL_Params::GetClassID() const {
  // The enumerator is RealTvCamBehaviour, although the class is CZL_RealTvBehaviour; searching for
  // the class name alone will not find it.
  return GetCameraTypeId(ECameraType::RealTvCamBehaviour);
}
CZL_RealTvBehaviour::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_RealTvBehaviour::SZL_Params::GetMetadata() {
  using P = CZL_RealTvBehaviour::SZL_Params;
  using C = filters::SphericalSecondOrder::Config;
  // Twenty slots for twenty data members. The three m_iReserved integers are left out on purpose
  // of the list, as they are working values, so reflection can neither read nor set them.
  return DescribeBehaviourRecord<P, 20>("cameralib::CZL_RealTvBehaviourSZL_Params", ECameraType::RealTvCamBehaviour,
                                        [](ClassProperties& p) {
    MakeProperty<GBool>(p[0], "m_bComputeInterest", ZL_MEMBER(P, m_bComputeInterest), false);
    MakeProperty<GBool>(p[1], "m_bFilterInterest", ZL_MEMBER(P, m_bFilterInterest), false);
    MakeProperty<GBool>(p[2], "m_bComputeFocal", ZL_MEMBER(P, m_bComputeFocal), false);
    MakeProperty<GBool>(p[3], "m_bComputeDof", ZL_MEMBER(P, m_bComputeDof), false);
    MakeProperty<GReal>(p[4], "m_fBeginFramedHalvingTime", ZL_MEMBER(P, m_fBeginFramedHalvingTime), false);
    MakeProperty<GReal>(p[5], "m_fExitFramedHalvingTime", ZL_MEMBER(P, m_fExitFramedHalvingTime), false);
    MakeProperty<GReal>(p[6], "m_fSingleTargetRadius", ZL_MEMBER(P, m_fSingleTargetRadius), false);
    MakeProperty<GReal>(p[7], "m_fMinDistToUseForFocal", ZL_MEMBER(P, m_fMinDistToUseForFocal), false);
    MakeProperty<GReal>(p[8], "m_fMaxDistToUseForFocal", ZL_MEMBER(P, m_fMaxDistToUseForFocal), false);
    MakeProperty<GReal>(p[9], "m_fMinDegFocal", ZL_MEMBER(P, m_fMinDegFocal), false);
    MakeProperty<GReal>(p[10], "m_fMaxDegFocal", ZL_MEMBER(P, m_fMaxDegFocal), false);
    // The same config type as in the angular record, but published only as a whole: its members
    // have no flat names here.
    MakeProperty<C>(p[11], "m_RotationalFilter", ZL_MEMBER(P, m_RotationalFilter), false);
    MakeProperty<GReal>(p[12], "m_fTeleportDetectionFactor", ZL_MEMBER(P, m_fTeleportDetectionFactor), false);
    MakeProperty<GReal>(p[13], "m_fTeleportFadeDuration", ZL_MEMBER(P, m_fTeleportFadeDuration), false);
    MakeProperty<GReal>(p[14], "m_fVelocityAnticipationTime", ZL_MEMBER(P, m_fVelocityAnticipationTime), false);
    MakeProperty<GReal>(p[15], "m_fLimitImportance", ZL_MEMBER(P, m_fLimitImportance), false);
    MakeProperty<GReal>(p[16], "m_fDofMargin", ZL_MEMBER(P, m_fDofMargin), false);
    MakeProperty<GReal>(p[17], "m_fDofFadeRange", ZL_MEMBER(P, m_fDofFadeRange), false);
    MakeProperty<GReal>(p[18], "m_fFocalChangeTime", ZL_MEMBER(P, m_fFocalChangeTime), false);
    // The string is spelled exactly like the member. It is the name under which the value is
    // published, so changing it would leave data written under this name unmatched.
    MakeProperty<GReal>(p[19], "m_fFocalChangeThereshold", ZL_MEMBER(P, m_fFocalChangeThereshold), false);
  });
}

KIV::Metadata::Class* CZL_RealTvBehaviour::TargetInfo::GetMetadata() {
  using P = CZL_RealTvBehaviour::TargetInfo;
  // Uses DescribeClass because TargetInfo is plain per-target state: it does not derive from the
  // behaviour record and has no camera type id. Only three of its nine members are published; the
  // target pointer, importance, weight, damper and the two flags stay private to the behaviour's
  // working.
  return DescribeClass<P, 3, kNotCreatable>({"RealTvBehaviourTargetInfo", nullptr, 0, nullptr}, [](ClassProperties& p) {
    p.Add<GReal>("m_fTeleportTimer", ZL_MEMBER(P, m_fTeleportTimer));
    p.Add<GVector3>("m_PrevPos", ZL_MEMBER(P, m_PrevPos));
    p.Add<GVector3>("m_PrevVelocity", ZL_MEMBER(P, m_PrevVelocity));
  });
}

#undef ZL_MEMBER

}  // namespace cameralib

#pragma GCC diagnostic pop

// Every smoothing record's class exists before the first camera file is read.
KIV::Metadata::Class* g_pBehavSmorzerParamsMetadata = cameralib::CZL_BehavSmorzer::SZL_Params::GetMetadata();
// These initialisers run in the order written within this file, but C++ fixes no order between
// source files. Start-up code elsewhere should therefore call GetMetadata rather than read one of
// these pointers, which may still be null. They stand outside the namespace, so their names must
// be unique in the whole program.
KIV::Metadata::Class* g_pBehavScreenSpaceSmorzerParamsMetadata =
    cameralib::CZL_BehavScreenSpaceSmorzer::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavAngularSmorzerParamsMetadata = cameralib::CZL_BehavAngularSmorzer::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavLinearSmorzerParamsMetadata = cameralib::CZL_BehavLinearSmorzer::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavInterestSmorzerParamsMetadata =
    cameralib::CZL_BehavInterestSmorzer::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavAnticipationParamsMetadata = cameralib::CZL_BehavAnticipation::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pRealTvBehaviourParamsMetadata = cameralib::CZL_RealTvBehaviour::SZL_Params::GetMetadata();
// The only pointer in this group that is for run-time state and not for a parameter record.
KIV::Metadata::Class* g_pRealTvBehaviourTargetInfoMetadata = cameralib::CZL_RealTvBehaviour::TargetInfo::GetMetadata();
