#pragma once
// The single-file objects of the database: the default options with the default race-option
// contexts of the game modes, the static values and the points per finishing position.
#include "db/ContentList.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CZL_XmlElement;

namespace DB {

// The race options a game-mode context starts with ("DefaultRaceOptionsContext").
struct DefaultRaceOptionsContext {
  CObjectId m_Key;  // "Context_Key"
  float m_RaceLengthPercentage = -1.0f;
  bool m_ForceIntLaps = false;
  KIV::int32 m_LapsCount = -1;
  CObjectId m_RaceSessions;
  KIV::int32 m_AiDifficulty = -1;
  CObjectId m_WeatherCondition;
  CObjectId m_BikeDamagePreset;
  bool m_TyreWearEnabled = false;
  bool m_DisciplinaryFlags = false;
};

void ReadDefaultRaceOptionsContext(DefaultRaceOptionsContext& record, CZL_XmlElement* element);

struct DefaultAudioOptions {
  KIV::int32 m_EngineVolume = -1;
  KIV::int32 m_MenuMusicVolume = -1;
  KIV::int32 m_RaceMusicVolume = -1;
  KIV::int32 m_SpecialEffectsVolume = -1;
  KIV::int32 m_EffectsVolume = -1;
  KIV::int32 m_SpeechVolume = -1;
  KIV::int32 m_MenuEffectsVolume = -1;
};

struct DefaultVideoOptions {
  KIV::int32 m_HudAlpha = -1;
  bool m_UnitsOfLengthMeters = false;
  bool m_UnitsOfTemperatureCelsius = false;
  bool m_DirectionalHelpMap = false;
  bool m_DirectionalHelpArrows = false;
  bool m_PositionIndicator = false;
  bool m_Timing = false;
  bool m_LapIndicator = false;
  bool m_Gauge = false;
  bool m_RiderName = false;
  bool m_InfoBox = false;
  bool m_RewindHud = false;
};

struct ValueRange {
  float m_MinValue = -1.0f;
  float m_MaxValue = -1.0f;
  float m_DefaultCorrection = -1.0f;
};

DefaultAudioOptions ReadDefaultAudioOptions(CZL_XmlElement* element);
DefaultVideoOptions ReadDefaultVideoOptions(CZL_XmlElement* element);
ValueRange ReadValueRange(CZL_XmlElement* element);

// "DB_DefaultOptions.xml": the contexts (replace rule, package "DEFAULT_PACKAGE_ID") and the
// options a new profile starts with.
class DefaultRaceOptionsContextList : public ContentList<DefaultRaceOptionsContext> {
 public:
  DefaultRaceOptionsContextList();

  void Read(CZL_XmlElement* root) { ReadDefaultOptions(root); }
  void ReadDefaultOptions(CZL_XmlElement* root);
  void ReadRaceOptions(CZL_XmlElement* element);
  void ReadContexts(CZL_XmlElement* element);

  CObjectId m_SimulationLevel;
  KIV::int32 m_AutoBrake = -1;
  bool m_JointBrakes = false;
  bool m_SteeringHelp = false;
  bool m_RiderWeightAuto = false;
  bool m_IdealTrajectoryEnabled = false;
  bool m_IdealTrajectoryAllTrack = false;
  bool m_TransmissionAuto = false;
  KIV::int32 m_RewindsCount = -1;
  DefaultAudioOptions m_Audio;
  DefaultVideoOptions m_Video;
  ValueRange m_Gamma;
};

// "DB_StaticValues.xml".
struct StaticValues {
  void Read(CZL_XmlElement* root);

  KIV::int32 m_AirTemperatureRandom = -1;
  KIV::int32 m_GroundTemperatureRandom = -1;
  KIV::int32 m_HumidityRandom = -1;
  KIV::int32 m_WindSpeedRandom = -1;
  KIV::int32 m_SpectatorVariationPerc = -1;
  float m_MaxDamageTimeInSec = -1.0f;
};

struct PositionPointsEntry {
  KIV::int32 m_Pos = -1;
  KIV::int32 m_Points = -1;
};

// "DB_PositionPoints.xml": the points of each finishing position (counted from 1), repeats kept.
struct PositionPoints {
  PositionPoints() = default;
  ~PositionPoints();
  PositionPoints(const PositionPoints&) = delete;
  PositionPoints& operator=(const PositionPoints&) = delete;

  void Read(CZL_XmlElement* root);
  // The first entry of the position; null when none.
  const PositionPointsEntry* Find(KIV::int32 position) const;

  KIV::int32 m_DefaultPoints = -1;
  KIV::int32 m_RetiredPoints = -1;
  KIV::CGrowableArray<PositionPointsEntry*> m_Entries;
  bool m_bRead = false;  // a document was read into the table
};

}  // namespace DB
