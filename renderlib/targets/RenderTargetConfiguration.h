#pragma once
// RenderLib::RenderTargetConfiguration: what the render-target manager is configured with: the scene
// and back-buffer sizes, the supersampling mode, the formats, and the groups by number (generic
// groups, shadow groups and the height-map group), from "Data\RenderTargetConfiguration.xml" or the
// built-in table.
#include <vector>

#include "kiv/core/Types.h"
#include "renderlib/targets/RenderTargetConfigurationXML.h"

namespace RenderLib {

// The values that choose and size one group's targets.
struct RenderTargetSectionEntry {
  KIV::int32 group = 0;
  bool Enabled = false;
  KIV::int32 SizeBehaviour = 0;
  KIV::int32 Width = 0;
  KIV::int32 Height = 0;
};

struct ShadowTargetSectionEntry : RenderTargetSectionEntry {
  KIV::int32 ShadowmappingMode = kShadowCascadedUniform;
  KIV::int32 DepthBits = 24;
  bool Blurring = false;
  KIV::int32 blurKind = 0;  // 7 with Blurring, else 0
};

// Group 10. Its Width and Height are the computed side; SizeBehaviour stays 0.
struct HeightmapTargetSection : RenderTargetSectionEntry {
  KIV::uint32 CellsPerMeter = 0;
  float GridSize = 0.0f;
  float Range = 0.0f;
  float MediumResGridSwitch = 0.0f;
  float LowResGridSwitch = 0.0f;
};

struct RenderTargetConfiguration {
  // The largest height-map side the manager makes a working texture for.
  static constexpr KIV::uint32 kMaxHeightmapSide = 8192;

  KIV::uint32 width = 1024;   // scene size W x H
  KIV::uint32 height = 576;
  KIV::uint32 supersampling = 2;
  bool wide = false;
  KIV::uint32 colourFormat = 2;
  KIV::uint32 depthFormat = 36;
  KIV::uint32 deviceWidth = 1024;  // back buffer W0 x H0
  KIV::uint32 deviceHeight = 576;
  HeightmapTargetSection heightmap;
  std::vector<RenderTargetSectionEntry> generic;  // sorted by group
  std::vector<ShadowTargetSectionEntry> shadow;   // sorted by group

  RenderTargetConfiguration() { heightmap.group = kGroupHeightmap; }

  // The height-map section for group 10, else the generic entry, else the shadow entry; null when the
  // group has none.
  const RenderTargetSectionEntry* FindTarget(KIV::int32 group) const;
  // The entry exists and is enabled.
  bool HasTarget(KIV::int32 group) const;
  // Sets the flag of an existing entry (in FindTarget's order); nothing for a group without one.
  void SetEnabled(KIV::int32 group, bool enabled);
  const RenderTargetSectionEntry* FindGeneric(KIV::int32 group) const;
  const ShadowTargetSectionEntry* FindShadow(KIV::int32 group) const;
  // Adds a disabled entry when the group has none (a shadow entry starts with mode 3 and 24 bits).
  RenderTargetSectionEntry& FindOrAddGeneric(KIV::int32 group);
  ShadowTargetSectionEntry& FindOrAddShadow(KIV::int32 group);

  // The size rule of a group: the initial (w, h) in, the group's size out.
  void ComputeSize(const RenderTargetSectionEntry& entry, KIV::uint32& w, KIV::uint32& h) const;

  // Replaces the groups with the built-in table (the height map disabled).
  void SetDefaults();
  // Takes the groups of a read file: sections in file order (a later one of a group wins), the
  // height map checked and sized, and "RadialGlow" bringing "AuxiliaryTargets" with it. `file` names
  // the file in messages.
  void ReadGroups(const sRenderTargetConfigurationXML& record, const char* file);
};

// 1 below 3; 2^31 from 2^31 on; else the nearer power of two (the lower one on a tie).
KIV::uint32 ClosestPowerOf2(KIV::uint32 n);
// ((value x side / 100 + 3) / 4) x 4 in unsigned 32-bit arithmetic.
KIV::uint32 PercentOfSide(KIV::uint32 value, KIV::uint32 side);

}  // namespace RenderLib
