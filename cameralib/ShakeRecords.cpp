// How the shake, vibration and noise records are described to the reflection layer.
#include <cstddef>

#include "cameralib/BehaviourRecordClass.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/ShakeBehaviours.h"
#include "genericlib/meta/DescribeClass.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace cameralib {

namespace {

// Expands to two arguments, the member's offset and its size, so one member name feeds both.
// Neither carries the member's type: the type given to Add is written by hand and has to be chosen
// to fit the field. The records have virtual functions, for which offsetof is only conditionally
// supported, hence the warning switched off above.
#define ZL_MEMBER(P, m) offsetof(P, m), sizeof(P::m)

}  // namespace

// Describes the generator's settings as a class of their own, so that the shake record below can
// hold them as one nested property. No camera type is given, because these settings are part of a
// record and not a behaviour.
KIV::Metadata::Class* CZL_NoiseFunction::SZL_Params::GetMetadata() {
  using P = CZL_NoiseFunction::SZL_Params;
  // Static, because the class description is handed its address and outlives this call.
  static const RecordInstancer<P> s_instancer;
  // The 2 equals the number of properties the lambda describes; a new member needs both a line
  // there and a higher count.
  return DescribeClass<P, 2>({"CZL_NoiseFunction::SZL_Params", nullptr, 0, nullptr, &s_instancer},
                             [](ClassProperties& p) {
    // An enumeration goes through AddEnum with its own C++ type, while plain values use the
    // engine's reflected types such as GBool and GReal.
    p.AddEnum<EZL_VibrationType>("m_eVibrationType", ZL_MEMBER(P, m_eVibrationType));
    p.Add<GBool>("m_bUseGameTime", ZL_MEMBER(P, m_bUseGameTime));
  });
}

// ---- proximity shaker -------------------------------------------------------------------------------

const CObjectId& CZL_BehavProximityShaker::SZL_Params::GetClassID() const {
  // Virtual, so a record held through its base still tells which behaviour it configures.
  // GetMetadata below passes the same enumerator, and the two have to agree.
  return GetCameraTypeId(ECameraType::BehavProximityShaker);
}
CZL_BehavProximityShaker::SZL_Params::~SZL_Params() = default;

// The properties are listed in another order than the fields are declared: the blur switch comes
// second here but eighth in the struct. That does not affect where a value lands, since each
// offset is taken from the member itself.
KIV::Metadata::Class* CZL_BehavProximityShaker::SZL_Params::GetMetadata() {
  using P = CZL_BehavProximityShaker::SZL_Params;
  return DescribeBehaviourRecord<P, 10>("cameralib::CZL_BehavProximityShakerSZL_Params", ECameraType::BehavProximityShaker,
                                    [](ClassProperties& p) {
    // ShakeType is the behaviour's alias for EZL_ProximityShakeType; it is found without a
    // qualifier because this record is nested in that class.
    p.AddEnum<ShakeType>("m_ShakeType", ZL_MEMBER(P, m_ShakeType));
    p.Add<GBool>("m_bEnableMotionBlur", ZL_MEMBER(P, m_bEnableMotionBlur));
    p.Add<GReal>("m_fTouchDistance", ZL_MEMBER(P, m_fTouchDistance));
    p.Add<GReal>("m_fTouchMinSpeed", ZL_MEMBER(P, m_fTouchMinSpeed));
    p.Add<GReal>("m_fDuration", ZL_MEMBER(P, m_fDuration));
    p.Add<GReal>("m_fAmplitudeMultiplier", ZL_MEMBER(P, m_fAmplitudeMultiplier));
    p.Add<GReal>("m_fFrequency", ZL_MEMBER(P, m_fFrequency));
    p.Add<GReal>("m_fTurnCount", ZL_MEMBER(P, m_fTurnCount));
    p.Add<GReal>("m_fBlurStrength", ZL_MEMBER(P, m_fBlurStrength));
    p.Add<GReal>("m_fBlurMaxVelocity", ZL_MEMBER(P, m_fBlurMaxVelocity));
  });
}

// ---- landing shake ----------------------------------------------------------------------------------

const CObjectId& CZL_BehavLandingShake::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavLandingShake);
}
CZL_BehavLandingShake::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavLandingShake::SZL_Params::GetMetadata() {
  using P = CZL_BehavLandingShake::SZL_Params;
  // The 9 counts the properties added below, here in the order of declaration.
  return DescribeBehaviourRecord<P, 9>("cameralib::CZL_BehavLandingShakeSZL_Params", ECameraType::BehavLandingShake,
                                   [](ClassProperties& p) {
    p.Add<GReal>("m_fMinDeltaSpeed", ZL_MEMBER(P, m_fMinDeltaSpeed));
    p.Add<GReal>("m_fMaxDeltaSpeed", ZL_MEMBER(P, m_fMaxDeltaSpeed));
    // The field is a signed int whatever its prefix suggests, so GInt is the matching type.
    p.Add<GInt>("m_uiNumShakes", ZL_MEMBER(P, m_uiNumShakes));
    p.Add<GReal>("m_fShakeDuration", ZL_MEMBER(P, m_fShakeDuration));
    p.Add<GVector3>("m_vMinPerturbation", ZL_MEMBER(P, m_vMinPerturbation));
    p.Add<GVector3>("m_vMaxPerturbation", ZL_MEMBER(P, m_vMaxPerturbation));
    p.Add<GBool>("m_bAffectPosition", ZL_MEMBER(P, m_bAffectPosition));
    p.Add<GBool>("m_bAffectInterest", ZL_MEMBER(P, m_bAffectInterest));
    p.Add<GReal>("m_fDamping", ZL_MEMBER(P, m_fDamping));
  });
}

// ---- shake --------------------------------------------------------------------------------------------

CZL_BehavShake::SZL_Params::SZL_Params() {
  // Both values repeat the defaults of the noise settings themselves. Because they are set again
  // here, a change of those defaults would not reach the shake record.
  m_sNoiseConfig.m_eVibrationType = eWave;
  m_sNoiseConfig.m_bUseGameTime = true;
}
const CObjectId& CZL_BehavShake::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::BehavShake); }
// The two dependency records release their names with their own destructors.
CZL_BehavShake::SZL_Params::~SZL_Params() = default;

// Three of the sixteen properties are whole records: the noise settings and the two dependencies.
// They sit inside this record by value, so their offsets count from its start.
KIV::Metadata::Class* CZL_BehavShake::SZL_Params::GetMetadata() {
  using P = CZL_BehavShake::SZL_Params;
  using D = CZL_FunctionalDependency::SZL_Params;
  return DescribeBehaviourRecord<P, 16>("cameralib::CZL_BehavShakeSZL_Params", ECameraType::BehavShake,
                                    [](ClassProperties& p) {
    p.Add<GBool>("m_bTargetVibration", ZL_MEMBER(P, m_bTargetVibration));
    p.Add<GBool>("m_bCameraVibration", ZL_MEMBER(P, m_bCameraVibration));
    p.Add<GBool>("m_bUpVibration", ZL_MEMBER(P, m_bUpVibration));
    p.Add<GBool>("m_bDisableOnLookBack", ZL_MEMBER(P, m_bDisableOnLookBack));
    // The size covers the complete nested record; its own members are described by its own
    // GetMetadata above.
    p.Add<CZL_NoiseFunction::SZL_Params>("m_sNoiseConfig", ZL_MEMBER(P, m_sNoiseConfig));
    p.Add<GVector3>("m_vMaxShift", ZL_MEMBER(P, m_vMaxShift));
    p.Add<GReal>("m_fMaxFrequency", ZL_MEMBER(P, m_fMaxFrequency));
    // The string is the property's reflected name and is separate from the C++ identifier.
    // Renaming the member alone would leave the reflected name as it is.
    p.Add<GBool>("m_bForceMaxVivration", ZL_MEMBER(P, m_bForceMaxVivration));
    p.Add<D>("m_sAmplitudeDependency", ZL_MEMBER(P, m_sAmplitudeDependency));
    p.Add<D>("m_sFrequencyDependency", ZL_MEMBER(P, m_sFrequencyDependency));
    p.Add<GReal>("m_fNoiseLinearity", ZL_MEMBER(P, m_fNoiseLinearity));
    p.Add<GBool>("m_bFilterNoise", ZL_MEMBER(P, m_bFilterNoise));
    p.Add<GReal>("m_fFilterNaturalFrequency", ZL_MEMBER(P, m_fFilterNaturalFrequency));
    p.Add<GReal>("m_fFilterCorrectionFactor", ZL_MEMBER(P, m_fFilterCorrectionFactor));
    p.Add<GReal>("m_fFilterViscousFrictionFactor", ZL_MEMBER(P, m_fFilterViscousFrictionFactor));
    p.AddEnum<EZL_ComibineOperation>("m_eCombineOperation", ZL_MEMBER(P, m_eCombineOperation));
  });
}

// ---- vibration ----------------------------------------------------------------------------------------

const CObjectId& CZL_BehavVibration::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavVibration);
}
CZL_BehavVibration::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavVibration::SZL_Params::GetMetadata() {
  using P = CZL_BehavVibration::SZL_Params;
  return DescribeBehaviourRecord<P, 3>("cameralib::CZL_BehavVibrationSZL_Params", ECameraType::BehavVibration,
                                   [](ClassProperties& p) {
    // One property for the whole array: sizeof covers both springs, twice the size of a single
    // vector. The count of 3 above therefore counts the array once.
    p.Add<GVector3[2]>("vSpring", ZL_MEMBER(P, vSpring));
    p.Add<GReal>("fMaxVibTime", ZL_MEMBER(P, fMaxVibTime));
    p.Add<GReal>("fDelayBeforeStart", ZL_MEMBER(P, fDelayBeforeStart));
  });
}

// ---- target noise -------------------------------------------------------------------------------------

const CObjectId& CZL_BehavTargetNoise::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavTargetNoise);
}
CZL_BehavTargetNoise::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavTargetNoise::SZL_Params::GetMetadata() {
  using P = CZL_BehavTargetNoise::SZL_Params;
  // The 6 counts the properties added below.
  return DescribeBehaviourRecord<P, 6>("cameralib::CZL_BehavTargetNoiseSZL_Params", ECameraType::BehavTargetNoise,
                                   [](ClassProperties& p) {
    p.Add<GReal>("m_fNoiseDeltaTime", ZL_MEMBER(P, m_fNoiseDeltaTime));
    p.Add<GReal>("m_fAmplitudeBase", ZL_MEMBER(P, m_fAmplitudeBase));
    p.Add<GReal>("m_fFrequencyBase", ZL_MEMBER(P, m_fFrequencyBase));
    p.Add<GReal>("m_fAmplitudeRange", ZL_MEMBER(P, m_fAmplitudeRange));
    p.Add<GReal>("m_fFrequencyRange", ZL_MEMBER(P, m_fFrequencyRange));
    p.Add<GReal>("m_fFriction", ZL_MEMBER(P, m_fFriction));
  });
}

// ---- wave effect --------------------------------------------------------------------------------------

KIV::Metadata::Class* CZL_BehavWaveEffect::Wave::GetMetadata() {
  using W = CZL_BehavWaveEffect::Wave;
  // Only a name is given, with no instancer, and the class is marked as not creatable. Waves live
  // by value inside the record's m_Waves, where AddWave puts them.
  return DescribeClass<W, 4, kNotCreatable>({"CZL_BehavWaveEffectWave"}, [](ClassProperties& p) {
    p.Add<GVector3>("m_vAmplitude", ZL_MEMBER(W, m_vAmplitude));
    p.Add<GReal>("m_fPhase", ZL_MEMBER(W, m_fPhase));
    p.Add<GReal>("m_fFrequency", ZL_MEMBER(W, m_fFrequency));
    p.Add<GReal>("m_fLinearity", ZL_MEMBER(W, m_fLinearity));
  });
}

const CObjectId& CZL_BehavWaveEffect::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavWaveEffect);
}
// Runs the destructors of the three growable arrays: the waves and the two lists of dependency
// entries.
CZL_BehavWaveEffect::SZL_Params::~SZL_Params() = default;

// The new wave takes its values from Wave's member initialisers, so changing those changes what
// the editor action adds.
void CZL_BehavWaveEffect::SZL_Params::AddWave() { m_Waves.PushBack(Wave()); }

void CZL_BehavWaveEffect::SZL_Params::RemoveWave() {
  // The editor can ask for a removal when the list is already empty; the count check keeps PopBack
  // from running then.
  if (m_Waves.Count() > 0) m_Waves.PopBack();
}

// The wave record: a behaviour record whose editor actions add and remove waves.
KIV::Metadata::Class* CZL_BehavWaveEffect::SZL_Params::GetMetadata() {
  // constinit makes the flag ready before any dynamic initialisation, so the globals at the end
  // can call this function in whatever order they are initialised.
  static constinit KIV::Metadata::BuildOnce s_built;
  // The guard has to be a named object: it lives until the function returns, so it spans the
  // construction and the filling of everything below.
  const KIV::Metadata::BuildGuard build(s_built);
  using P = CZL_BehavWaveEffect::SZL_Params;
  // An action ties a name to a member function of the record. Both are static because the list
  // below keeps pointers to them.
  static KIV::Metadata::ActionImpl<P> s_add("AddWave", &P::AddWave);
  static KIV::Metadata::ActionImpl<P> s_remove("RemoveWave", &P::RemoveWave);
  static const KIV::Metadata::Action* const s_list[] = {&s_add, &s_remove};
  // The 2 is the length of s_list and grows with it.
  static KIV::Metadata::ActionContainer<P> s_actions(s_list, 2);
  static const RecordInstancer<P> s_instancer;
  static const char* const kName = "cameralib::CZL_BehavWaveEffectSZL_Params";
  // Built by hand here because the actions are passed to the constructor as its last argument.
  // Asking the base record for its metadata in the same call means the base class is described
  // before this one.
  static KIV::Metadata::Class s_class(sizeof(P), nullptr, 0, kName, CZL_Behaviour::SZL_Params::GetMetadata(),
                                      GetCameraTypeId(ECameraType::BehavWaveEffect).ToUInt64(), nullptr, &s_instancer,
                                      &s_actions);
  // Static storage, since the class is given a pointer to this array and not to a local copy.
  static KIV::Metadata::Property s_properties[10];
  // Only the first call fills the array; later calls skip the block and return the finished class.
  if (build.First()) {
    // The 10 must equal the array's length and leave room for every Add below, which at present
    // uses all ten entries.
    ClassProperties p(s_properties, 10, kName);
    // AddArray names the element type, while offset and size are those of the array object in the
    // record and not of the elements it holds.
    p.AddArray<Wave>("m_Waves", ZL_MEMBER(P, m_Waves));
    p.Add<GVector3>("m_vAmplitudeMultiplier", ZL_MEMBER(P, m_vAmplitudeMultiplier));
    p.Add<GReal>("m_fFrequencyMultiplier", ZL_MEMBER(P, m_fFrequencyMultiplier));
    p.Add<GBool>("m_bUseGameTime", ZL_MEMBER(P, m_bUseGameTime));
    p.AddArray<CompoundDependencyParams>("m_sAmplitudeDependency", ZL_MEMBER(P, m_sAmplitudeDependency));
    p.AddArray<CompoundDependencyParams>("m_sFrequencyDependency", ZL_MEMBER(P, m_sFrequencyDependency));
    p.Add<GBool>("m_bForceMaxVivration", ZL_MEMBER(P, m_bForceMaxVivration));
    p.Add<GBool>("m_bTargetVibration", ZL_MEMBER(P, m_bTargetVibration));
    p.Add<GBool>("m_bCameraVibration", ZL_MEMBER(P, m_bCameraVibration));
    p.Add<GBool>("m_bUpVibration", ZL_MEMBER(P, m_bUpVibration));
    // Comes after the last Add, because the count passed is the number of properties added so far.
    s_class.SetProperties(s_properties, p.Count());
  }
  // The same address on every call, so callers may keep it.
  return &s_class;
}

#undef ZL_MEMBER

}  // namespace cameralib

#pragma GCC diagnostic pop

// Every shake record's class exists before the first camera file is read.
KIV::Metadata::Class* g_pNoiseFunctionParamsMetadata = cameralib::CZL_NoiseFunction::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavProximityShakerParamsMetadata =
    cameralib::CZL_BehavProximityShaker::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavLandingShakeParamsMetadata = cameralib::CZL_BehavLandingShake::SZL_Params::GetMetadata();
// Globals of one source file are initialised from top to bottom, so the noise settings that this
// record nests have been described by now.
KIV::Metadata::Class* g_pBehavShakeParamsMetadata = cameralib::CZL_BehavShake::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavVibrationParamsMetadata = cameralib::CZL_BehavVibration::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavTargetNoiseParamsMetadata = cameralib::CZL_BehavTargetNoise::SZL_Params::GetMetadata();
// Placed before the wave record, whose m_Waves has this class as its element type.
KIV::Metadata::Class* g_pBehavWaveEffectWaveMetadata = cameralib::CZL_BehavWaveEffect::Wave::GetMetadata();
KIV::Metadata::Class* g_pBehavWaveEffectParamsMetadata = cameralib::CZL_BehavWaveEffect::SZL_Params::GetMetadata();
