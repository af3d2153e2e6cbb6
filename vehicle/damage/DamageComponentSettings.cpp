/*
 * Registers the damage settings and their runtime counterpart with the metadata system by name,
 * offset and size, and holds the runtime scratch model. Setup resolves the settings once into
 * per-zone lists of effects, weights and material groups, asking FindEffectWeight about each zone
 * and effect pair. AddScratch then walks one zone's lists and raises the shared effect levels
 * without searching ids again. Zone and effect indices are the same in the settings and the
 * runtime record, so Setup has to run again after either settings list changes.
 */
#include "vehicle/damage/DamageComponentSettings.h"

#include <algorithm>
#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "physics/terrain/MaterialsCatalog.h"

// The count given to DescribeClass equals the number of properties added in the lambda, here and
// in the descriptions below; change the two together.
KIV::Metadata::Class* WreckControllerSettings::GetMetadata() {
  using S = WreckControllerSettings;
  return DescribeClass<S, 2>({"WreckControllerSettings"}, [](ClassProperties& p) {
    p.Add<GReal>("DamageAmount", offsetof(S, DamageAmount), sizeof(GReal));
    p.Add<GReal>("DamageThreshold", offsetof(S, DamageThreshold), sizeof(GReal));
  });
}

KIV::Metadata::Class* DamageComponentSettings::Zone::GetMetadata() {
  using Z = DamageComponentSettings::Zone;
  return DescribeClass<Z, 5>({"DamageComponentSettings::Zone"}, [](ClassProperties& p) {
    p.Add<CObjectId>("ID", offsetof(Z, ID), sizeof(CObjectId), true);
    p.Add<GVector3>("Min", offsetof(Z, Min), sizeof(GVector3));
    p.Add<GVector3>("Max", offsetof(Z, Max), sizeof(GVector3));
    p.Add<GReal>("Resistance", offsetof(Z, Resistance), sizeof(GReal));
    p.Add<GBool>("DrawDebugInfo", offsetof(Z, DrawDebugInfo), sizeof(GBool));
  });
}

KIV::Metadata::Class* DamageComponentSettings::DamageZones::GetMetadata() {
  using D = DamageComponentSettings::DamageZones;
  return DescribeClass<D, 1>({"DamageComponentSettings::DamageZones"}, [](ClassProperties& p) {
    p.AddArray<DamageComponentSettings::Zone>("Zone", offsetof(D, zones), sizeof(D::zones));
  });
}

KIV::Metadata::Class* DamageComponentSettings::GraphicsEffect::GetMetadata() {
  using G = DamageComponentSettings::GraphicsEffect;
  return DescribeClass<G, 4>({"DamageComponentSettings::GraphicsEffect"}, [](ClassProperties& p) {
    p.Add<CObjectId>("ID", offsetof(G, ID), sizeof(CObjectId), true);
    p.AddArray<CObjectId>("AffectedBy", offsetof(G, AffectedBy), sizeof(G::AffectedBy));
    p.AddArray<GReal>("Weights", offsetof(G, Weights), sizeof(G::Weights));
    p.Add<CObjectId>("MaterialsGroup", offsetof(G, MaterialsGroup), sizeof(CObjectId));
  });
}

KIV::Metadata::Class* DamageComponentSettings::Range::GetMetadata() {
  using R = DamageComponentSettings::Range;
  return DescribeClass<R, 2>({"DamageComponentSettings::Range"}, [](ClassProperties& p) {
    p.Add<GInt>("MaxDeltaSpeed", offsetof(R, MaxDeltaSpeed), sizeof(GInt));
    p.Add<GReal>("DamageMultiplier", offsetof(R, DamageMultiplier), sizeof(GReal));
  });
}

// The ranges are a fixed C array registered as a single property of array type, unlike the
// growable lists, which go through AddArray.
KIV::Metadata::Class* DamageComponentSettings::SpeedRange::GetMetadata() {
  using S = DamageComponentSettings::SpeedRange;
  return DescribeClass<S, 1>({"DamageComponentSettings::SpeedRange"}, [](ClassProperties& p) {
    p.Add<DamageComponentSettings::Range[kRangeCount]>("Range", offsetof(S, ranges), sizeof(S::ranges));
  });
}

// Returns the effect when its AffectedBy list names the zone's id, otherwise null with weight left
// untouched. The result points into ScratchEffect, so it is good only while that array stays
// unchanged.
const DamageComponentSettings::GraphicsEffect* DamageComponentSettings::FindEffectWeight(int effect, int zone,
                                                                                       float& weight) const {
  if (effect < 0 || effect >= ScratchEffect.Count() || zone < 0 || zone >= GetZoneCount()) return nullptr;
  const GraphicsEffect& e = ScratchEffect[effect];
  const CObjectId& zoneId = damageZones.zones[zone].ID;
  for (int k = 0; k < e.AffectedBy.Count(); ++k) {
    if (e.AffectedBy[k] == zoneId) {
      // Weights is matched to AffectedBy by position and may be shorter: with three zones and
      // Weights {0.5}, the first zone gets 0.5 and the other two 1. If a zone is listed twice, the
      // first entry wins.
      weight = k < e.Weights.Count() ? e.Weights[k] : 1.0f;
      return &e;
    }
  }
  return nullptr;
}

KIV::Metadata::Class* DamageComponentSettings::GetMetadata() {
  using S = DamageComponentSettings;
  // Properties are registered under these exact strings, so a lookup by name must match them
  // letter for letter, "DamageEvalutationThreshold" included.
  return DescribeClass<S, 12>({"DamageComponentSettings"}, [](ClassProperties& p) {
    p.Add<S::DamageZones>("DamageZones", offsetof(S, damageZones), sizeof(S::DamageZones));
    p.AddArray<S::GraphicsEffect>("ScratchEffect", offsetof(S, ScratchEffect), sizeof(S::ScratchEffect));
    p.Add<GReal>("ScratchMultiplier", offsetof(S, ScratchMultiplier), sizeof(GReal));
    p.Add<GReal>("VehicleImpulseMultiplier", offsetof(S, VehicleImpulseMultiplier), sizeof(GReal));
    p.Add<S::SpeedRange>("SpeedRanges", offsetof(S, SpeedRanges), sizeof(S::SpeedRange));
    p.Add<GBool>("ForceUpdate", offsetof(S, ForceUpdate), sizeof(GBool));
    p.Add<GReal>("DamageMaxValue", offsetof(S, DamageMaxValue), sizeof(GReal));
    p.Add<GReal>("ScratchMaxValue", offsetof(S, ScratchMaxValue), sizeof(GReal));
    p.Add<GReal>("MinImpulseThreshold", offsetof(S, MinImpulseThreshold), sizeof(GReal));
    p.Add<GReal>("MinRelSpeedThreshold", offsetof(S, MinRelSpeedThreshold), sizeof(GReal));
    p.Add<::WreckControllerSettings>("WreckControllerSettings", offsetof(S, wreckControllerSettings),
                                     sizeof(::WreckControllerSettings));
    p.Add<GReal>("DamageEvalutationThreshold", offsetof(S, DamageEvalutationThreshold), sizeof(GReal));
  });
}

// ---- runtime record

bool DamageDataManagement::ZoneData::Contains(const KIV::GVector3& p) const {
  // Bounds are inclusive, so a contact clamped onto the vehicle's box still counts for a zone
  // reaching that face, and a point on a face shared by two zones is in both. A NaN coordinate, or
  // a box with min above max on some axis, gives false.
  return p.x >= boxMin.x && p.x <= boxMax.x && p.y >= boxMin.y && p.y <= boxMax.y && p.z >= boxMin.z &&
         p.z <= boxMax.z;
}

// Only the effect indices and weights are described; the box and the material groups are not
// visible through the metadata.
KIV::Metadata::Class* DamageDataManagement::ZoneData::GetMetadata() {
  using Z = DamageDataManagement::ZoneData;
  return DescribeClass<Z, 2>({"ZoneData"}, [](ClassProperties& p) {
    p.AddArray<GInt>("ScratchEffectN.", offsetof(Z, ScratchEffectN), sizeof(Z::ScratchEffectN));
    p.AddArray<GReal>("ScratchWeights", offsetof(Z, ScratchWeights), sizeof(Z::ScratchWeights));
  });
}

// ScratchEffects stores bare floats but is described as an array of this record, so the record
// must stay exactly one float; another member would break the element layout.
KIV::Metadata::Class* DamageDataManagement::GraphicsData::GetMetadata() {
  using G = DamageDataManagement::GraphicsData;
  return DescribeClass<G, 1>({"GraphicsData"}, [](ClassProperties& p) {
    p.Add<GReal>("Level(0-100)", offsetof(G, level), sizeof(GReal));
  });
}

KIV::Metadata::Class* DamageDataManagement::GetMetadata() {
  using D = DamageDataManagement;
  return DescribeClass<D, 2>({"DamageDataManagement"}, [](ClassProperties& p) {
    p.AddArray<DamageDataManagement::ZoneData>("Zones", offsetof(D, Zones), sizeof(D::Zones));
    // A level is a float laid out as the one-member record that names it.
    p.AddArray<DamageDataManagement::GraphicsData, float>("ScratchEffects", offsetof(D, ScratchEffects),
                                                          sizeof(D::ScratchEffects));
  });
}

void DamageDataManagement::Clear() {
  Zones.Clear();
  ScratchEffects.Clear();
}

// Discards the earlier levels and zones, boxes included, and does not compute new boxes: they have
// to be sized again before Contains is meaningful.
void DamageDataManagement::Setup(const DamageComponentSettings& settings) {
  const int zoneCount = settings.GetZoneCount();
  const int effectCount = settings.ScratchEffect.Count();
  Zones.Clear();
  Zones.Resize(zoneCount);
  ScratchEffects.Clear();
  ScratchEffects.Resize(effectCount);
  for (float& level : ScratchEffects) level = 0.0f;
  CollisionLib::MaterialsCatalog* catalog = CollisionLib::MaterialsCatalog::GetInstance();
  for (int i = 0; i < Zones.Count(); ++i) {
    ZoneData& zone = Zones[i];
    for (int e = 0; e < effectCount; ++e) {
      float weight = 1.0f;
      const DamageComponentSettings::GraphicsEffect* effect = settings.FindEffectWeight(e, i, weight);
      if (effect == nullptr) continue;
      const CollisionLib::MaterialGroup* group = nullptr;
      // The group stays null when the effect names no group or there is no catalog, and AddScratch
      // takes null as "any material scratches". The pointer is kept raw, so the group must outlive
      // this record.
      if (!(effect->MaterialsGroup == CObjectId()) && catalog != nullptr) group = catalog->FindGroup(effect->MaterialsGroup);
      // These three lists are parallel: entry k of each belongs to the same effect, so they must
      // be pushed together.
      zone.ScratchEffectN.PushBack(e);
      zone.ScratchWeights.PushBack(weight);
      zone.materialGroups.PushBack(group);
    }
  }
}

void DamageDataManagement::AddScratch(int zone, float amount, float maxValue, const CollisionLib::Material* material) {
  // An id the settings do not define ends here too, since DamageComponent::FindZoneIndex returns
  // the zone count for it.
  if (zone < 0 || zone >= Zones.Count()) return;
  const ZoneData& data = Zones[zone];
  for (int k = 0; k < data.ScratchEffectN.Count(); ++k) {
    const CollisionLib::MaterialGroup* group = data.materialGroups[k];
    // Each material is a bit in the group's mask: members 0b0110 accept bit 0b0100 and skip
    // 0b1000. An effect with a group also skips a contact whose material is unknown (null).
    if (group != nullptr && (material == nullptr || (group->members & material->bit) == 0)) continue;
    const int effect = data.ScratchEffectN[k];
    if (effect < 0 || effect >= ScratchEffects.Count()) continue;
    // Levels are shared by all zones that drive the effect, so scratches add up across them. With
    // level 90, weight 0.5, amount 30 and maxValue 100, the sum 105 is stored as 100. The argument
    // order of min and max matters: a NaN sum passes through min, and max then returns its first
    // argument, 0.
    float& level = ScratchEffects[effect];
    // Within [0, maxValue]; a level that is no number falls to 0.
    level = std::max(0.0f, std::min(level + data.ScratchWeights[k] * amount, maxValue));
  }
}
