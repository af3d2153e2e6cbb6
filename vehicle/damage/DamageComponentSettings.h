#pragma once
// The damage settings of a race vehicle ("data\DamageComponentSettings.xml"): the damage zones (boxes
// given as fractions of the vehicle's bounding box), the graphics effects that receive scratch
// levels, the collision thresholds and the damage multipliers by change of speed. The metadata reader
// fills the record by property name; the damage component reads the damageable parts of the same
// file itself.
//
// DamageDataManagement is the runtime record built from the settings: per zone its collision
// intensity of the current step, its box and the graphics effects its scratches reach; one scratch
// level per graphics effect.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV
namespace CollisionLib {
struct Material;
struct MaterialGroup;
}  // namespace CollisionLib

inline constexpr const char* kDamageSettingsFile = "data\\DamageComponentSettings.xml";

// Read with the file; the wreck logic does not use it.
struct WreckControllerSettings {
  float DamageAmount = 0.0f;
  float DamageThreshold = 0.0f;
  static KIV::Metadata::Class* GetMetadata();
};

class DamageComponentSettings {
 public:
  struct Zone {
    CObjectId ID;
    KIV::GVector3 Min{0.0f, 0.0f, 0.0f};
    KIV::GVector3 Max{0.0f, 0.0f, 0.0f};
    float Resistance = 0.0f;
    bool DrawDebugInfo = false;
    static KIV::Metadata::Class* GetMetadata();
  };
  struct DamageZones {
    KIV::CGrowableArray<Zone> zones;  // "Zone"
    static KIV::Metadata::Class* GetMetadata();
  };
  struct GraphicsEffect {
    CObjectId ID;
    KIV::CGrowableArray<CObjectId> AffectedBy;
    KIV::CGrowableArray<float> Weights;
    CObjectId MaterialsGroup;
    static KIV::Metadata::Class* GetMetadata();
  };
  struct Range {
    KIV::int32 MaxDeltaSpeed = 0;  // km/h of change of speed, exclusive
    float DamageMultiplier = 0.0f;
    static KIV::Metadata::Class* GetMetadata();
  };
  static constexpr int kRangeCount = 6;
  struct SpeedRange {
    Range ranges[kRangeCount];  // "Range"
    static KIV::Metadata::Class* GetMetadata();
  };

  // When graphics effect `effect` lists zone `zone` at position k of "AffectedBy": weight = "Weights"[k]
  // (1 without that position) and the effect is returned; otherwise null.
  const GraphicsEffect* FindEffectWeight(int effect, int zone, float& weight) const;
  // The same lookup under the name the damage setup code uses.
  const GraphicsEffect* GetEffectWeight(int effect, int zone, float& weight) const {
    return FindEffectWeight(effect, zone, weight);
  }
  int GetZoneCount() const { return damageZones.zones.Count(); }

  static KIV::Metadata::Class* GetMetadata();

  DamageZones damageZones;  // "DamageZones"
  KIV::CGrowableArray<GraphicsEffect> ScratchEffect;
  float ScratchMultiplier = 0.0f;
  float VehicleImpulseMultiplier = 0.0f;
  SpeedRange SpeedRanges;
  bool ForceUpdate = false;
  float DamageMaxValue = 100.0f;
  float ScratchMaxValue = 100.0f;
  float MinImpulseThreshold = 0.0f;
  float MinRelSpeedThreshold = 0.0f;
  ::WreckControllerSettings wreckControllerSettings;  // "WreckControllerSettings"
  float DamageEvalutationThreshold = 1.0f;
};

class DamageDataManagement {
 public:
  struct ZoneData {
    float intensity = 0.0f;  // the collision intensity of the current step
    KIV::GVector3 boxMin{0.0f, 0.0f, 0.0f};
    KIV::GVector3 boxMax{0.0f, 0.0f, 0.0f};
    KIV::CGrowableArray<KIV::int32> ScratchEffectN;
    KIV::CGrowableArray<float> ScratchWeights;
    KIV::CGrowableArray<const CollisionLib::MaterialGroup*> materialGroups;  // null: no filter

    bool Contains(const KIV::GVector3& p) const;
    static KIV::Metadata::Class* GetMetadata();
  };
  // The reflected view of one scratch level.
  struct GraphicsData {
    float level = 0.0f;
    static KIV::Metadata::Class* GetMetadata();
  };

  // One zone record per settings zone, one level (0) per graphics effect, and the routing of each
  // zone's scratches.
  void Setup(const DamageComponentSettings& settings);
  void Build(const DamageComponentSettings& settings) { Setup(settings); }  // Setup by its other name
  // Walks the zone's routing: every effect whose material group admits the material gains
  // weight x amount, its level kept within [0, maxValue].
  void AddScratch(int zone, float amount, float maxValue, const CollisionLib::Material* material);
  void Clear();

  int GetZoneCount() const { return Zones.Count(); }
  int GetScratchCount() const { return ScratchEffects.Count(); }

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<ZoneData> Zones;
  KIV::CGrowableArray<float> ScratchEffects;
};
