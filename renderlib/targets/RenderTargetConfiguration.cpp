/*
 * Turns group sections into usable target sizes. The groups come from SetDefaults or from
 * ReadGroups, which writes over whatever entries are present; lookups then go by group number, and
 * ComputeSize turns an entry into pixels. The generic and shadow vectors must stay sorted by
 * group, because lookup and insertion both use binary search. Adding an entry can move the others,
 * so references and pointers into a vector last only until the next insertion.
 */
#include "renderlib/targets/RenderTargetConfiguration.h"

#include <algorithm>
#include <cmath>

#include "renderlib/RenderLibLog.h"

namespace RenderLib {

namespace {

template <class Entry>
auto LowerBound(std::vector<Entry>& entries, KIV::int32 group) {
  return std::lower_bound(entries.begin(), entries.end(), group,
                          [](const Entry& e, KIV::int32 g) { return e.group < g; });
}

template <class Entry>
const Entry* Find(const std::vector<Entry>& entries, KIV::int32 group) {
  auto it = std::lower_bound(entries.begin(), entries.end(), group,
                             [](const Entry& e, KIV::int32 g) { return e.group < g; });
  // The match test is needed because lower_bound returns the next higher group when the number is
  // absent: with 6 and 9 present, a search for 7 lands on 9 and must yield null.
  return it != entries.end() && it->group == group ? &*it : nullptr;
}

template <class Entry>
Entry& FindOrAdd(std::vector<Entry>& entries, KIV::int32 group) {
  auto it = LowerBound(entries, group);
  if (it != entries.end() && it->group == group) return *it;
  Entry entry;
  entry.group = group;
  return *entries.insert(it, entry);
}

RenderTargetSectionEntry Generic(KIV::int32 group, bool enabled, KIV::int32 size, KIV::int32 w, KIV::int32 h) {
  RenderTargetSectionEntry e;
  e.group = group;
  e.Enabled = enabled;
  e.SizeBehaviour = size;
  e.Width = w;
  e.Height = h;
  return e;
}

}  // namespace

KIV::uint32 ClosestPowerOf2(KIV::uint32 n) {
  if (n < 3) return 1;
  // Without this exit the loop would never end: p would reach 2^31, double to 0 in 32 bits and
  // stay there.
  if (n >= 0x80000000u) return 0x80000000u;
  KIV::uint32 p = 1;
  while (p * 2 <= n) p *= 2;
  // 340 lies 84 above 256, not more than 128, so it gives 256; 192 is exactly halfway between 128
  // and 256 and goes down to 128.
  return n - p > p / 2 ? p * 2 : p;
}

// The division drops the fraction, then the result goes up to a multiple of 4: 33 percent of 1024
// is 33792 / 100 = 337, which becomes 340. The product wraps once value x side reaches 2^32.
KIV::uint32 PercentOfSide(KIV::uint32 value, KIV::uint32 side) { return (value * side / 100 + 3) / 4 * 4; }

const RenderTargetSectionEntry* RenderTargetConfiguration::FindGeneric(KIV::int32 group) const {
  return Find(generic, group);
}

const ShadowTargetSectionEntry* RenderTargetConfiguration::FindShadow(KIV::int32 group) const {
  return Find(shadow, group);
}

// The height map is a member, so group 10 never gives null, even while disabled. A number present
// in both vectors resolves to the generic entry, which hides the shadow one.
const RenderTargetSectionEntry* RenderTargetConfiguration::FindTarget(KIV::int32 group) const {
  if (group == kGroupHeightmap) return &heightmap;
  if (const RenderTargetSectionEntry* entry = FindGeneric(group)) return entry;
  return FindShadow(group);
}

bool RenderTargetConfiguration::HasTarget(KIV::int32 group) const {
  const RenderTargetSectionEntry* entry = FindTarget(group);
  return entry != nullptr && entry->Enabled;
}

void RenderTargetConfiguration::SetEnabled(KIV::int32 group, bool enabled) {
  if (RenderTargetSectionEntry* entry = const_cast<RenderTargetSectionEntry*>(FindTarget(group))) entry->Enabled = enabled;
}

RenderTargetSectionEntry& RenderTargetConfiguration::FindOrAddGeneric(KIV::int32 group) { return FindOrAdd(generic, group); }

ShadowTargetSectionEntry& RenderTargetConfiguration::FindOrAddShadow(KIV::int32 group) { return FindOrAdd(shadow, group); }

void RenderTargetConfiguration::ComputeSize(const RenderTargetSectionEntry& entry, KIV::uint32& w, KIV::uint32& h) const {
  const auto width = static_cast<KIV::uint32>(entry.Width);
  const auto height = static_cast<KIV::uint32>(entry.Height);
  switch (entry.SizeBehaviour) {
    case kSizeAbsoluteValue:
      w = width;
      h = height;
      break;
    case kSizeScreenPercentage:
      // The percentage is of the scene size; this-> is needed because the locals hide the members.
      // 50 x 50 on a 1024 x 576 scene gives 512 x 288.
      w = PercentOfSide(width, this->width);
      h = PercentOfSide(height, this->height);
      break;
    case kSizeClosestPowerOf2OfScreenPercentage:
      w = ClosestPowerOf2(PercentOfSide(width, this->width));
      h = ClosestPowerOf2(PercentOfSide(height, this->height));
      break;
    default:
      break;  // the initial size stays
  }
}

void RenderTargetConfiguration::SetDefaults() {
  // The rows must stay in ascending group order, as nothing sorts them afterwards; shadow groups 7
  // and 8 and height map 10 are held elsewhere.
  generic = {
      Generic(kGroupEnvironment, true, kSizeAbsoluteValue, 128, 128),
      Generic(kGroupRearView, true, kSizeAbsoluteValue, 256, 256),
      Generic(kGroupBonnetReflection, false, kSizeScreenPercentage, 50, 50),
      Generic(kGroupDynamicReflection, true, kSizeClosestPowerOf2OfScreenPercentage, 33, 33),
      Generic(kGroupMenuReflection, false, kSizeClosestPowerOf2OfScreenPercentage, 100, 100),
      Generic(kGroupNight, false, kSizeAbsoluteValue, 256, 128),
      Generic(kGroupScreenshot, true, kSizeAbsoluteValue, 320, 176),
      Generic(kGroupAuxiliaryTargets, true, kSizeScreenPercentage, 50, 50),
      Generic(kGroupBloomAndDOF, true, kSizeClosestPowerOf2OfScreenPercentage, 50, 50),
      Generic(kGroupRadialGlow, true, kSizeClosestPowerOf2OfScreenPercentage, 50, 50),
      Generic(kGroupSSAO, false, kSizeScreenPercentage, 100, 100),
      Generic(kGroupAfxGlows, true, kSizeAbsoluteValue, 512, 256),
      Generic(kGroupWindshieldDropsAndDirt, true, kSizeClosestPowerOf2OfScreenPercentage, 33, 33),
      Generic(kGroupRealTimeScreen, true, kSizeAbsoluteValue, 512, 256),
  };
  shadow.clear();
  ShadowTargetSectionEntry& hiRes = FindOrAddShadow(kGroupShadow);
  hiRes.Enabled = true;
  hiRes.SizeBehaviour = kSizeAbsoluteValue;
  hiRes.Width = 2304;
  hiRes.Height = 768;
  hiRes.ShadowmappingMode = kShadowCascadedUniform;
  hiRes.DepthBits = 24;
  // hiRes must be finished with before this call, since the insertion may reallocate the vector
  // and leave it dangling.
  ShadowTargetSectionEntry& lowRes = FindOrAddShadow(kGroupLowResShadow);
  lowRes.Enabled = true;
  lowRes.SizeBehaviour = kSizeAbsoluteValue;
  lowRes.Width = 512;
  lowRes.Height = 512;
  lowRes.ShadowmappingMode = kShadowLiSPSM;
  lowRes.DepthBits = 24;
  lowRes.Blurring = true;
  lowRes.blurKind = 7;
  heightmap = HeightmapTargetSection();
  heightmap.group = kGroupHeightmap;
}

// Nothing is cleared first, so a generic or shadow group the record does not name keeps its entry,
// while the height-map settings are overwritten on every call.
void RenderTargetConfiguration::ReadGroups(const sRenderTargetConfigurationXML& record, const char* file) {
  for (int i = 0; i < record.RenderTargetSection.Count(); ++i) {
    const sGenericRenderTargetSectionXML& section = record.RenderTargetSection[i];
    RenderTargetSectionEntry& entry = FindOrAddGeneric(section.RenderTargetGroup);
    entry.Enabled = section.Enabled;
    entry.SizeBehaviour = section.SizeBehaviour;
    entry.Width = section.Width;
    entry.Height = section.Height;
  }
  for (int i = 0; i < record.ShadowRenderTargetSection.Count(); ++i) {
    const sShadowRenderTargetSectionXML& section = record.ShadowRenderTargetSection[i];
    ShadowTargetSectionEntry& entry = FindOrAddShadow(section.RenderTargetGroup);
    entry.Enabled = section.Enabled;
    entry.SizeBehaviour = section.SizeBehaviour;
    entry.Width = section.Width;
    entry.Height = section.Height;
    entry.ShadowmappingMode = section.ShadowmappingMode;
    entry.DepthBits = section.DepthBits;
    entry.Blurring = section.Blurring;
    entry.blurKind = section.Blurring ? 7 : 0;
  }

  const sHeightmapRenderTargetSectionXML& map = record.HeightmapRenderTargetSection;
  heightmap.Enabled = map.Enabled;
  heightmap.CellsPerMeter = static_cast<KIV::uint32>(map.CellsPerMeter);
  heightmap.GridSize = map.GridSize;
  heightmap.Range = map.Range;
  heightmap.MediumResGridSwitch = map.MediumResGridSwitch;
  heightmap.LowResGridSwitch = map.LowResGridSwitch;
  if (heightmap.Enabled) {
    // A NaN Range passes this comparison and is stopped by the isfinite test below.
    if (heightmap.Range < 0.001f || heightmap.CellsPerMeter == 0) {
      heightmap.Enabled = false;
    } else {
      // Computed wide so that a huge or non-finite side is caught before it becomes a texture size.
      const double side = (static_cast<double>(heightmap.GridSize) * 2.0 + heightmap.Range) * heightmap.CellsPerMeter;
      if (!std::isfinite(side) || side < 0.0 || side > kMaxHeightmapSide) {
        RenderLibLog().Error("%s: HeightmapRenderTargetSection: a side of (2 x GridSize + Range) x CellsPerMeter = %g "
                             "is not a size from 0 to %u; the height map is disabled",
                             file != nullptr ? file : "", side, kMaxHeightmapSide);
        heightmap.Enabled = false;
      } else {
        const auto whole = static_cast<KIV::uint32>(side);
        // Rounds up to a multiple of 4: GridSize 10.5, Range 20 and 3 cells per metre give (21 +
        // 20) x 3 = 123, stored as 124. The limit is itself a multiple of 4, so rounding cannot
        // exceed it.
        const KIV::uint32 rounded = (whole + 3) / 4 * 4;
        heightmap.Width = static_cast<KIV::int32>(rounded);
        heightmap.Height = static_cast<KIV::int32>(rounded);
      }
    }
  }

  // The radial glow draws through the auxiliary targets.
  const RenderTargetSectionEntry* glow = FindGeneric(kGroupRadialGlow);
  // This runs after all sections are in, so their order in the file does not matter, and an
  // auxiliary group the file disabled is switched on again. An existing group keeps its own size;
  // only a missing one takes the glow's.
  if (glow != nullptr && glow->Enabled) {
    if (FindGeneric(kGroupAuxiliaryTargets) == nullptr) {
      // Copied by value because the insertion below may move the entries that glow points into.
      const RenderTargetSectionEntry copy = *glow;
      RenderTargetSectionEntry& aux = FindOrAddGeneric(kGroupAuxiliaryTargets);
      aux.Enabled = copy.Enabled;
      aux.SizeBehaviour = copy.SizeBehaviour;
      aux.Width = copy.Width;
      aux.Height = copy.Height;
    } else {
      SetEnabled(kGroupAuxiliaryTargets, true);
    }
  }
}

}  // namespace RenderLib
