// The reflected classes of the player options: member names are the save fields and the option
// pages' bindings, in save order.
#include <cstddef>

#include "gamedata/options/Options.h"
#include "genericlib/meta/DescribeClass.h"
#include "savesystem/stream/Serializable.h"

namespace GameData {

// The records mix public and private members; g++ gives their offsets all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* Options::SoundOptions::GetMetadata() {
  using T = SoundOptions;
  // Each string is the published name, while offsetof finds the member, so a C++ rename that keeps
  // the string leaves the saved name unchanged. The 7 matches the number of Add calls, as the
  // counts of the records below match theirs.
  return DescribeClass<T, 7>({"GameData::SoundOptions"}, [](ClassProperties& p) {
    // The size comes from GInt and not from the member, so a member of another width would be
    // described wrongly without a compile error. The same holds for the other plain values here.
    p.Add<GInt>("RaceEffectsVolume", offsetof(T, RaceEffectsVolume), sizeof(GInt));
    p.Add<GInt>("MenuEffectsVolume", offsetof(T, MenuEffectsVolume), sizeof(GInt));
    p.Add<GInt>("MusicRaceVolume", offsetof(T, MusicRaceVolume), sizeof(GInt));
    p.Add<GInt>("MusicMenuVolume", offsetof(T, MusicMenuVolume), sizeof(GInt));
    p.Add<GInt>("EngineVolume", offsetof(T, EngineVolume), sizeof(GInt));
    p.Add<GInt>("SpeechVolume", offsetof(T, SpeechVolume), sizeof(GInt));
    p.Add<GInt>("SpecialEffectsVolume", offsetof(T, SpecialEffectsVolume), sizeof(GInt));
  });
}

KIV::Metadata::Class* Options::WheelOptions::GetMetadata() {
  using T = WheelOptions;
  return DescribeClass<T, 6>({"GameData::WheelOptions"}, [](ClassProperties& p) {
    p.Add<GInt>("AccDeadzone", offsetof(T, AccDeadzone), sizeof(GInt));
    p.Add<GInt>("AccSensitivity", offsetof(T, AccSensitivity), sizeof(GInt));
    p.Add<GInt>("BrakeDeadzone", offsetof(T, BrakeDeadzone), sizeof(GInt));
    p.Add<GInt>("BrakeSensitivity", offsetof(T, BrakeSensitivity), sizeof(GInt));
    // Steering lists linearity before deadzone, while the pairs above put the deadzone first. As
    // this is the save order, do not rearrange it to match.
    p.Add<GInt>("SteeringLinearity", offsetof(T, SteeringLinearity), sizeof(GInt));
    p.Add<GInt>("SteeringDeadzone", offsetof(T, SteeringDeadzone), sizeof(GInt));
  });
}

KIV::Metadata::Class* Options::VideoOptions::GetMetadata() {
  using T = VideoOptions;
  // One GInt, eleven GBool and two GReal make the 14. The types are mixed because the fields
  // follow the save order; grouping them by type would change it.
  return DescribeClass<T, 14>({"GameData::VideoOptions"}, [](ClassProperties& p) {
    p.Add<GInt>("HudAlpha", offsetof(T, HudAlpha), sizeof(GInt));
    p.Add<GBool>("MeterUnit", offsetof(T, MeterUnit), sizeof(GBool));
    p.Add<GBool>("CelsiusUnit", offsetof(T, CelsiusUnit), sizeof(GBool));
    p.Add<GBool>("MapDirectional", offsetof(T, MapDirectional), sizeof(GBool));
    p.Add<GBool>("ArrowsDirectional", offsetof(T, ArrowsDirectional), sizeof(GBool));
    p.Add<GBool>("PositionIndicator", offsetof(T, PositionIndicator), sizeof(GBool));
    p.Add<GBool>("Timing", offsetof(T, Timing), sizeof(GBool));
    p.Add<GBool>("LapIndicator", offsetof(T, LapIndicator), sizeof(GBool));
    p.Add<GBool>("Gauge", offsetof(T, Gauge), sizeof(GBool));
    p.Add<GBool>("ShowPlayerIndicator", offsetof(T, ShowPlayerIndicator), sizeof(GBool));
    p.Add<GBool>("InfoBox", offsetof(T, InfoBox), sizeof(GBool));
    p.Add<GReal>("GammaCorrection", offsetof(T, GammaCorrection), sizeof(GReal));
    p.Add<GBool>("RewindHudEnabled", offsetof(T, RewindHudEnabled), sizeof(GBool));
    p.Add<GReal>("CustomCameraDist", offsetof(T, CustomCameraDist), sizeof(GReal));
  });
}

KIV::Metadata::Class* Options::RidingHelps::GetMetadata() {
  using T = RidingHelps;
  // PlayerOptions holds this record twice, as RidingHelps and as RidingHelpsOnline, so a field
  // added or renamed here changes both copies in the save.
  return DescribeClass<T, 10>({"GameData::RidingHelps"}, [](ClassProperties& p) {
    p.Add<CObjectId>("SimulationLevelId", offsetof(T, SimulationLevelId), sizeof(CObjectId));
    p.Add<GBool>("JointBrakes", offsetof(T, JointBrakes), sizeof(GBool));
    // A GInt among on/off switches: the value is a number, so it must not be described as GBool
    // like its neighbours.
    p.Add<GInt>("AutoBrake", offsetof(T, AutoBrake), sizeof(GInt));
    p.Add<GBool>("SteeringHelp", offsetof(T, SteeringHelp), sizeof(GBool));
    p.Add<GBool>("AutoRiderWeight", offsetof(T, AutoRiderWeight), sizeof(GBool));
    p.Add<GBool>("AutoTransmission", offsetof(T, AutoTransmission), sizeof(GBool));
    p.Add<GBool>("IdealTrajectoryEnabled", offsetof(T, IdealTrajectoryEnabled), sizeof(GBool));
    p.Add<GBool>("IdealTrajectoryAllTrackEnabled", offsetof(T, IdealTrajectoryAllTrackEnabled), sizeof(GBool));
    p.Add<GInt>("RewindsCount", offsetof(T, RewindsCount), sizeof(GInt));
    // Has its own name beside SimulationLevelId, so both levels exist in each copy of the record
    // and neither overwrites the other.
    p.Add<CObjectId>("OLSimulationLevelId", offsetof(T, OLSimulationLevelId), sizeof(CObjectId));
  });
}

KIV::Metadata::Class* Options::PlayerOptions::GetMetadata() {
  using T = PlayerOptions;
  return DescribeClass<T, 6>({"GameData::PlayerOptions"}, [](ClassProperties& p) {
    // The type needs the Options:: prefix: inside a member function of PlayerOptions, the bare
    // name VideoOptions finds the data member, which hides the type. The same goes for
    // WheelOptions and RidingHelps. The record is embedded by value, so its size is that of the
    // whole struct.
    p.Add<Options::VideoOptions>("VideoOptions", offsetof(T, VideoOptions), sizeof(Options::VideoOptions));
    p.Add<Options::WheelOptions>("WheelOptions", offsetof(T, WheelOptions), sizeof(Options::WheelOptions));
    p.Add<Options::RidingHelps>("RidingHelps", offsetof(T, RidingHelps), sizeof(Options::RidingHelps));
    p.Add<GInt>("CameraIndex", offsetof(T, CameraIndex), sizeof(GInt));
    p.Add<Options::RidingHelps>("RidingHelpsOnline", offsetof(T, RidingHelpsOnline), sizeof(Options::RidingHelps));
    // Published with its prefix, unlike the other names of this record; the string is the saved
    // name, so it has to stay as it is.
    p.Add<GBool>("m_bIsOnline", offsetof(T, m_bIsOnline), sizeof(GBool));
  });
}

KIV::Metadata::Class* Options::GetMetadata() {
  using T = Options;
  return DescribeClass<T, 3>({"GameData::Options"}, [](ClassProperties& p) {
    // A save with more players grows the array with records of the per-player defaults.
    p.AddArray<Options::PlayerOptions>("PlayerOptions", offsetof(T, m_PlayerOptions), sizeof(T::m_PlayerOptions));
    // Sound sits beside the player array and not in it, so there is one set of volumes for all
    // players.
    p.Add<Options::SoundOptions>("SoundOptions", offsetof(T, m_SoundOptions), sizeof(Options::SoundOptions));
    // The published name differs from the member m_pSavedControllerConfig, and a rename of the
    // member must leave the string alone. The value is a pointer to the Serializable base, so the
    // size is one pointer, whatever object it points to.
    p.Add<SaveSystem::Serializable*>("m_poControllerConfig", offsetof(T, m_pSavedControllerConfig), sizeof(void*));
  });
}

#pragma GCC diagnostic pop

// Built before main, as every reflected class of the game data.
extern const KIV::Metadata::Class* const g_PlayerOptionClasses[];
// Records come before those that contain them: the video, wheel and riding records before
// PlayerOptions, and Options last. A new record needs its own entry to be built along with these.
const KIV::Metadata::Class* const g_PlayerOptionClasses[] = {
    Options::SoundOptions::GetMetadata(), Options::WheelOptions::GetMetadata(), Options::VideoOptions::GetMetadata(),
    Options::RidingHelps::GetMetadata(),  Options::PlayerOptions::GetMetadata(), Options::GetMetadata(),
};

}  // namespace GameData
