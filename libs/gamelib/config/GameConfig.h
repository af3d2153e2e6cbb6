#pragma once
// The game constants of "Data\GameConfig.xml" (spline width, event thresholds, the damage model,
// replay skip and rewind timings, co-driver pace-note icons), the per-vehicle cockpit gauge ranges
// of "Data\Game_Vehicles.xml" and the per-track game settings of a track's extra data. Each block
// reads the children of its element by name; a missing child keeps the current value.
#include <map>

#include "genericlib/CObjectId.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "genericlib/math/GVector.h"

class CZL_XmlElement;

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

struct GameConfigSpline {
  float SplineWidth = 0.5f;
  float SplineTrackOffset = 0.1f;
  void Read(CZL_XmlElement* element);
};

struct GameConfigThresholds {
  float WheelieThreshold = 0.35f;
  float StoppieThreshold = 0.35f;
  float PowerSlideThreshold = 1.3f;
  float LeadingThreshold = 1.0f;
  float DraftingThreshold = 1.0f;
  float OvertakeValid = 0.0f;
  float HeadToHead_seconds = 1.0f;
  void Read(CZL_XmlElement* element);
};

struct GameConfigSkipButton {
  float SkipBtnTimeout = 1.0f;
  void Read(CZL_XmlElement* element);
};

// The damage model's constants. The defaults are in the file's units; reading a block converts
// every value, given or default, to the stored units (speeds to m/s, angles to their cosine).
struct GameConfigDamage {
  float HiAngleCollisionSpeed = 30.0f;
  float BikeBikeCollisionDiffSpeed = 27.0f;
  float BikeBikeCollisionSideSpeed = 8.0f;
  float BikeVsFallenBikeSpeedThreshold = 10.0f;
  float SceneCollisionAngle = 35.0f;
  float BikeCollisionAngle = 50.0f;
  float BikeBikeCollisionImpulse = 1.7f;
  KIV::GVector3 BikeBikeCollisionArmMultiplier{1.0f, 1.0f, 1.0f};
  float HumanMaxDamage = 100.0f;
  float LowSideBaseVehicleDamage = 20.0f;
  float HighSideBaseVehicleDamage = 40.0f;
  float VehicleDamageSpeedMultiplier = 2.0f;
  float LowSideBaseDriverDamage = 50.0f;
  float HighSideBaseDriverDamage = 60.0f;
  float DriverDamageSpeedMultiplier = 2.0f;
  float EngineDamageMinFraction = 0.1f;
  float BrakeDamageMinFraction = 0.1f;
  float DamperDamageMinFraction = 0.1f;
  float VehicleMaxDamage = 100.0f;
  float OutOfTrackBaseDamage = 5.0f;
  float OutOfTrackDamageMult = 2.0f;
  float TorqueMaxDamage = 0.15f;
  float BrakeMaxDamage = 0.15f;
  float DamperMaxDamage = 0.1f;
  float VisualSpeedThreshold = 40.0f;
  float FallDuration = 3.5f;
  void Read(CZL_XmlElement* element);
};

struct GameConfigRewind {
  float EnteringTimeout = 1.0f;
  float OpeningSpeed = 0.5f;
  float PlayForwardFadeSpeed = 0.05f;
  float PauseFadeSpeed = 0.5f;
  float EnterFadeSpeed = 0.1f;
  float ExitFadeSpeed = 0.1f;
  void Read(CZL_XmlElement* element);
};

// Gauge ranges of a vehicle's cockpit.
struct GameConfigCockpit {
  KIV::int32 MaxRPM = 1;
  KIV::int32 FloorRPM = 0;
  KIV::int32 MaxAngle = 1;
  KIV::int32 FloorAngle = 0;
  // Reads only an element that has children.
  void Read(CZL_XmlElement* element);
};

// The camera of the result screen's background.
struct GameConfigCameraList {
  KIV::GVector3 Position{0.0f, 10.0f, 0.0f};
  KIV::GVector3 Interest{0.0f, 0.0f, 0.0f};
  KIV::GVector3 Up{1.0f, 0.0f, 0.0f};
  float Focal = 60.0f;
  // Reads only an element that has children.
  void Read(CZL_XmlElement* element);
};

struct GameConfigRespawn {
  float RespawnDistance = 0.0f;
  void Read(CZL_XmlElement* element);
};

struct GameConfigStartClock {
  KIV::int32 StartClockHour = 12;
  void Read(CZL_XmlElement* element);
};

class CZL_GameConfig {
 public:
  // The rewind block seen through the metadata.
  struct SZL_Rewind : GameConfigRewind {
    static KIV::Metadata::Class* GetMetadata();
  };

  struct VehicleRecord {
    KIV::uint32 m_KeyHash = 0;  // 32-bit hash of the "key" attribute
    GameConfigCockpit m_Cockpit;
  };

  // The game settings of one track ("Game" elements of its extra data).
  struct TrackGame {
    GameConfigCameraList m_ResultBackgroundCamera;
    GameConfigRespawn m_Respawn;
    GameConfigStartClock m_StartClock;
  };

  CZL_GameConfig();

  // Dispatches the children of a "GameConfig" element to their blocks.
  void Read(CZL_XmlElement* element);
  void ReadPaceNoteIconConfig(CZL_XmlElement* element);
  // Dispatches the children of a track's "Game" element into its settings.
  static void ReadTrackGame(CZL_XmlElement* element, TrackGame& track);
  // Thresholds, damage, skip button and rewind back to their defaults; the pace-note values too,
  // with the three maps emptied. The spline block keeps its values.
  void Reset();

  // The bitmap of a pace-note type, or null.
  const KIV::TString<char>* FindPaceNoteIcon(KIV::int32 type) const;
  // The note type of a key, or -1.
  KIV::int32 FindPaceNoteIndex(const CObjectId& key) const;
  // The delay of a note key, or 0.
  KIV::int32 FindNoteDelay(KIV::uint32 key) const;

  KIV::uint32 m_NotesSpecialDistance = 100;
  float m_fHideDistanceFromEnd = 50.0f;
  // Each map keeps the first element of a key.
  std::map<KIV::int32, KIV::TString<char>> m_PaceNoteIcons;
  std::map<CObjectId, KIV::int32, CObjectIdLess> m_PaceNoteIndexes;
  std::map<KIV::uint32, KIV::int32> m_NoteDelays;
  GameConfigThresholds m_Thresholds;
  GameConfigDamage m_Damage;
  GameConfigSpline m_Spline;
  GameConfigSkipButton m_SkipButton;
  SZL_Rewind m_Rewind;
};
