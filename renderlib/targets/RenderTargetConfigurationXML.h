#pragma once
// The records of "Data\RenderTargetConfiguration.xml": the render-target groups that the worlds share,
// sized and switched by group number. The property names are the file's element and attribute names;
// the group, size-behaviour and shadow-mode values read a name of their enumeration or a number.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/meta/BasicTypes.h"

namespace KIV::Metadata {
class Class;
class Enum;
}  // namespace KIV::Metadata

namespace RenderLib {

// Group numbers.
enum eRenderTargetGroup : KIV::int32 {
  kGroupEnvironment = 0,
  kGroupRearView = 1,
  kGroupBonnetReflection = 2,
  kGroupDynamicReflection = 3,
  kGroupMenuReflection = 4,
  kGroupNight = 5,
  kGroupScreenshot = 6,
  kGroupShadow = 7,
  kGroupLowResShadow = 8,
  kGroupAuxiliaryTargets = 9,
  kGroupHeightmap = 10,
  kGroupBloomAndDOF = 11,
  kGroupRadialGlow = 12,
  kGroupSSAO = 13,
  kGroupAfxGlows = 14,
  kGroupWindshieldDropsAndDirt = 15,
  kGroupRealTimeScreen = 16,
};

enum eSizeBehaviour : KIV::int32 {
  kSizeApplicationDefined = 0,
  kSizeAbsoluteValue = 1,
  kSizeScreenPercentage = 2,
  kSizeClosestPowerOf2OfScreenPercentage = 3,
};

enum eShadowmappingMode : KIV::int32 {
  kShadowUniform = 0,
  kShadowLiSPSM = 1,
  kShadowFocusedStableUniform = 2,
  kShadowCascadedUniform = 3,
};

// The enumerations as the reader knows them ("RenderTargetGroup", "SizeBehaviour", "ShadowmappingMode").
const KIV::Metadata::Enum* GetEnumMetadata(eRenderTargetGroup);
const KIV::Metadata::Enum* GetEnumMetadata(eSizeBehaviour);
const KIV::Metadata::Enum* GetEnumMetadata(eShadowmappingMode);

// "RenderTargetSection": one generic group.
struct sGenericRenderTargetSectionXML {
  eRenderTargetGroup RenderTargetGroup = kGroupEnvironment;
  KIV::GBool Enabled = false;
  eSizeBehaviour SizeBehaviour = kSizeApplicationDefined;
  KIV::GInt Width = 0;
  KIV::GInt Height = 0;
  static KIV::Metadata::Class* GetMetadata();
};

// "ShadowRenderTargetSection": one shadow-map group.
struct sShadowRenderTargetSectionXML {
  eRenderTargetGroup RenderTargetGroup = kGroupShadow;
  KIV::GBool Enabled = false;
  eSizeBehaviour SizeBehaviour = kSizeApplicationDefined;
  KIV::GInt Width = 0;
  KIV::GInt Height = 0;
  eShadowmappingMode ShadowmappingMode = kShadowCascadedUniform;
  KIV::GInt DepthBits = 24;
  KIV::GBool Blurring = false;
  KIV::int32 m_iBlurMode = 0;  // not read: 7 with "Blurring", else 0, set by the manager
  static KIV::Metadata::Class* GetMetadata();
};

// "HeightmapRenderTargetSection": the height-map group (always group 10 in the manager).
struct sHeightmapRenderTargetSectionXML {
  eRenderTargetGroup RenderTargetGroup = kGroupHeightmap;
  KIV::GBool Enabled = false;
  KIV::int32 m_iReserved = 0;  // not read from XML
  KIV::int32 m_iWidth = 0;     // not read: the manager's computed side
  KIV::int32 m_iHeight = 0;
  KIV::GInt CellsPerMeter = 0;
  KIV::GReal GridSize = 0.0f;
  KIV::GReal Range = 0.0f;
  KIV::GReal MediumResGridSwitch = 0.0f;
  KIV::GReal LowResGridSwitch = 0.0f;
  static KIV::Metadata::Class* GetMetadata();
};

// "RenderTargetConfig": the file's root element.
struct sRenderTargetConfigurationXML {
  KIV::CGrowableArray<sGenericRenderTargetSectionXML> RenderTargetSection;
  KIV::CGrowableArray<sShadowRenderTargetSectionXML> ShadowRenderTargetSection;
  sHeightmapRenderTargetSectionXML HeightmapRenderTargetSection;
  static KIV::Metadata::Class* GetMetadata();
};

}  // namespace RenderLib
