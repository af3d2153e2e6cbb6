#pragma once
// Track reverb zones: the track's reverb file lays zones along the main spline, each naming a preset
// of the game's presets file; as the followed vehicle passes from zone to zone the "Reverb" effect of
// the mixer's "ReverbLine" takes that zone's preset (or goes, for an unknown preset).
#include <utility>
#include <vector>

#include "kiv/audio/AudioDevice.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "genericlib/CObjectId.h"

class CZL_PlayComponent;

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

// One preset of the presets file: its name and its reverberation values.
struct ReverbPresetRecord {
  CObjectId Id;
  float RoomGain = -10.0f;
  float DecayTime = 1.5f;
  float ReflectionsDelay = 0.007f;
  float ReverbDelay = 0.011f;
  float Diffusion = 100.0f;
  float Density = 100.0f;
  float WetDryMix = 50.0f;
  KIV::ReverberationParameters Parameters() const;
  static KIV::Metadata::Class* GetMetadata();  // "ReverbPreset"
};

// The presets file ("Media\Audio\rodezoRiziroRurire.qdl").
struct ReverbConfig {
  KIV::CGrowableArray<ReverbPresetRecord> ReverbPreset;
  static KIV::Metadata::Class* GetMetadata();  // "ReverbConfig"
};

class SfxReverbController {
 public:
  static constexpr const char* kPresetsFile = "Media\\Audio\\rodezoRiziroRurire.qdl";
  static constexpr int kReservedPoints = 100;
  // The track file is walked through this many children at most.
  static constexpr int kMaxChildren = 101;
  // The zones start this far behind the vehicle's measure along the track.
  static constexpr float kPositionOffset = 100.0f;

  struct Point {
    KIV::uint64 preset = CObjectId("INVALID_REVERB").ToUInt64();
    float distance = 0.0f;
  };

  SfxReverbController();
  virtual ~SfxReverbController() = default;
  SfxReverbController(const SfxReverbController&) = delete;
  SfxReverbController& operator=(const SfxReverbController&) = delete;

  // The presets file into the preset table, then the track's zones. Null: 0; empty: nothing (1).
  // Returns whether the track file read.
  int Load(const char* trackReverbFile);
  // Follows the vehicle from the first zone (its preset applied at once when loaded).
  void SetVehicle(const CZL_PlayComponent* vehicle);
  // At most one zone forward or back per call; the zone's preset applied when it changed.
  int Update();

  static KIV::Metadata::Class* GetMetadata();  // "SfxReverbController"

  bool IsLoaded() const { return m_presetLoaded; }
  const CZL_PlayComponent* GetVehicle() const { return m_vehicle; }
  int GetCurrentPoint() const { return m_currentPoint; }
  const std::vector<Point>& GetPoints() const { return m_points; }
  const std::vector<std::pair<KIV::uint64, KIV::ReverberationParameters>>& GetPresets() const { return m_presets; }
  // The mixer's reverb line now (looked up at construction and at each load).
  KIV::IDSPLine* GetReverbLine() const { return m_reverbLine; }
  void SetReverbLine(KIV::IDSPLine* line) { m_reverbLine = line; }

 protected:
  // The followed vehicle's measure along the track's main spline.
  virtual float TrackPositionOf(const CZL_PlayComponent& vehicle) const;

 private:
  void ApplyPoint(int index);
  void LoadPresets();

  bool m_presetLoaded = false;
  KIV::IDSPLine* m_reverbLine = nullptr;  // the mixer's, not owned
  const CZL_PlayComponent* m_vehicle = nullptr;
  float m_currPosOnSpline = 0.0f;
  int m_currentPoint = 0;
  std::vector<Point> m_points;
  std::vector<std::pair<KIV::uint64, KIV::ReverberationParameters>> m_presets;  // sorted by id
};
